#include "DataHead.h"

#include "Gbk.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
const char* const PagingFormat = " ROWS (%d - 1) * %d + 1 TO %d * %d";
// What an empty date field holds, and the date it stands for.
const QString EmptyDateMask = QStringLiteral("    -  -  ");
const QString EmptyDateMaskUnderline = QStringLiteral("____-__-__");

QDate EmptyDate()
{
    return QDate(1900, 1, 1);
}
}   // namespace

QString PagingClause(int pageIndex, int pageSize)
{
    return QString::asprintf(PagingFormat, pageIndex, pageSize, pageIndex, pageSize);
}

const QStringList SexNames = {QStringLiteral("男"), QStringLiteral("女")};

QString CodeName(const QStringList& names, int code)
{
    return (code >= 0 && code < names.size()) ? names[code] : QString::number(code);
}

QString QuotedStr(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString TextRefusal(const QString& field, const QString& text, int maxChars)
{
    if (!Gbk::Fits(text))
        return QStringLiteral("%1 含有无法保存的字符：%2").arg(field, Gbk::Unfit(text));
    const int chars = Gbk::CharLength(text);
    if (maxChars > 0 && chars > maxChars)
        return QStringLiteral("%1 最多 %2 个字，现在 %3 个字。").arg(field).arg(maxChars).arg(chars);
    return QString();
}

namespace {
constexpr qint64 IntegerLimit = 2147483647;   // an INTEGER column
constexpr int MoneyDigits = 13;   // NUMERIC(15,2): digits before the point
}   // namespace

QString AmountRefusal(const QString& field, const QString& text, qint64* value, TAmountRule rule)
{
    static const QRegularExpression money(QStringLiteral("^([0-9]+)(?:\\.([0-9]{1,2}))?$"));
    static const QRegularExpression whole(QStringLiteral("^([0-9]+)$"));
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (!rule.EmptyIsZero)
            return QStringLiteral("请填写%1。").arg(field);
        if (value)
            *value = 0;
        return QString();
    }
    const QRegularExpressionMatch m = (rule.Whole ? whole : money).match(t);
    if (!m.hasMatch())
        return rule.Whole ? QStringLiteral("%1 只能是整数：%2").arg(field, t)
                          : QStringLiteral("%1 只能是数字，最多两位小数：%2").arg(field, t);
    QString digits = m.captured(1);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const int most = rule.Whole ? 10 : MoneyDigits;
    qint64 v = digits.size() <= most ? digits.toLongLong() : -1;
    if (v >= 0 && rule.Whole && v > IntegerLimit)
        v = -1;
    if (v >= 0 && rule.Most > 0 && v > rule.Most)
        v = -1;
    if (v < 0) {
        const qint64 limit = rule.Most > 0 ? rule.Most : rule.Whole ? IntegerLimit : 0;
        return limit > 0 ? QStringLiteral("%1 不能大于 %2：%3").arg(field).arg(limit).arg(t)
                         : QStringLiteral("%1 太大：%2").arg(field, t);
    }
    if (!rule.Whole)
        v = v * 100 + m.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    if (value)
        *value = v;
    return QString();
}

QString UnquotedStr(const QString& literal)
{
    if (literal.size() < 2 || !literal.startsWith(QLatin1Char('\'')) || !literal.endsWith(QLatin1Char('\'')))
        return literal;
    QString t = literal.mid(1, literal.size() - 2);
    t.replace(QStringLiteral("''"), QStringLiteral("'"));
    return t;
}

namespace {

const QString KeyField = QStringLiteral("ID");

bool SameParams(const QVector<TFbValue>& a, const QVector<TFbValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].Type() != b[i].Type() || a[i].AsString() != b[i].AsString())
            return false;
    return true;
}

}   // namespace

TData::TData() = default;
TData::~TData() = default;

void TData::Execute(TStoredProc*, TExecMode, TSPResultInfo&)
{
    throw std::logic_error("TData::Execute: a list source without a save procedure was asked to save");
}

QString TData::EditRefusal(TConPool&, const QString&) const
{
    return QString();
}

QString TData::DeleteRefusal(TConPool&, const QString&) const
{
    return QString();
}

QString TData::TableName() const
{
    return QString();
}

// ---- Filter and texts -------------------------------------------------------------------

void TData::SetFilter(const QString& filter, const QVector<TFbValue>& params)
{
    // Compared exactly: the database tells letter cases apart in these columns, so a find that
    // changes only the case of a value is another filter.
    if (Filter == filter && SameParams(FFilterParams, params))
        return;
    Filter = filter;
    FFilterParams = params;
}

void TData::SetBaseSQL(const QString& sql, const TCondition& condition)
{
    BaseSQL = sql;
    BaseCondition = condition.Text;
    FBaseParams = condition.Params;
}

void TData::AddBaseCondition(const TCondition& condition)
{
    if (condition.IsEmpty())
        return;
    BaseCondition = BaseCondition.isEmpty()
                        ? condition.Text
                        : QStringLiteral("(") + BaseCondition + QStringLiteral(") AND (") + condition.Text + QLatin1Char(')');
    FBaseParams += condition.Params;
}

namespace {

// The WHERE clause of the source's own condition and the filter; the filter is bracketed
// behind the base condition, so that an OR in it can never widen it (the employee list would
// show the administrator).
QString WhereClause(const QString& base, const QString& filter)
{
    if (base.isEmpty() && filter.isEmpty())
        return QString();
    if (filter.isEmpty())
        return QStringLiteral(" WHERE ") + base;
    if (base.isEmpty())
        return QStringLiteral(" WHERE ") + filter;
    return QStringLiteral(" WHERE ") + base + QStringLiteral(" AND (") + filter + QLatin1Char(')');
}

}   // namespace

QString TData::ListSQL() const
{
    return BaseSQL + WhereClause(BaseCondition, Filter) + OrderClause;
}

QString TData::CountSQL() const
{
    // Counted by the server over the same FROM and WHERE: only one number crosses the network.
    // The FROM is looked for in the base SELECT only, which is the program's own text.
    const int from = BaseSQL.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    if (from < 0)
        return QStringLiteral("SELECT COUNT(*) FROM (") + ListSQL() + QLatin1Char(')');
    return QStringLiteral("SELECT COUNT(*)") + BaseSQL.mid(from) + WhereClause(BaseCondition, Filter);
}

// ---- Opening and paging -----------------------------------------------------------------

void TData::OpenPage(const QString& sql)
{
    DataSet->Close();
    DataSet->SetCommandText(sql);
    DataSet->SetParams(FBaseParams + FFilterParams);   // the base condition comes first in the text
    DataSet->Open();
}

void TData::Open()
{
    if (!DataSet)
        return;
    QString list = ListSQL();
    PageCount = 1;

    OpenPage(CountSQL());
    const qint64 counted = DataSet->RecordCount() > 0 ? DataSet->Result().At(0, 0).AsInt64() : 0;
    const int n = int(qMin<qint64>(counted, std::numeric_limits<int>::max()));

    FListSQL = list;
    if (n > PageSize) {
        PageCount = n / PageSize + (n % PageSize > 0 ? 1 : 0);
        list += PagingClause(PageIndex, PageSize);
    }
    TotalCount = n;

    OpenPage(list);
    PageRecordCount = DataSet->RecordCount();
    if (PageRecordCount > 0)
        RecordIndex = 1;
}

void TData::Close()
{
    if (DataSet)
        DataSet->Close();
    PageCount = 0;
    TotalCount = 0;
    PageRecordCount = 0;
    RecordIndex = 0;
    PageIndex = 1;
    FListSQL.clear();
}

void TData::MovePage(int newIndex)
{
    // The clause goes behind the list text kept from Open, never behind a text searched for
    // "ROWS": a filter value may itself contain that word.
    if (!DataSet || newIndex == PageIndex || FListSQL.isEmpty())
        return;
    PageIndex = newIndex;
    OpenPage(FListSQL + PagingClause(PageIndex, PageSize));
}

void TData::FirstPage()
{
    if (PageIndex != 1)
        MovePage(1);
}

void TData::PriorPage()
{
    if (PageIndex != 1)
        MovePage(PageIndex - 1);
}

void TData::NextPage()
{
    if (PageIndex != PageCount)
        MovePage(PageIndex + 1);
}

void TData::LastPage()
{
    if (PageIndex != PageCount)
        MovePage(PageCount);
}

bool TData::Refresh()
{
    if (!DataSet || !DataSet->Active())
        return false;
    DataSet->Refresh();
    return true;
}

// ---- What the grid shows ----------------------------------------------------------------

QVector<TData::TGridColumn> TData::GridColumns() const
{
    QVector<TGridColumn> out;
    for (const TRecInfo& col : Columns)
        if (col.Visible)
            out.push_back({col.Caption, col.Width});
    return out;
}

QVector<QStringList> TData::PageRows() const
{
    QVector<QStringList> rows;
    if (!DataSet || !DataSet->Active())
        return rows;
    const int n = DataSet->RecordCount();
    rows.reserve(n);
    const int keep = DataSet->RecNo();
    DataSet->First();
    for (int r = 0; r < n; ++r) {
        QStringList texts;
        for (const TRecInfo& col : Columns)
            if (col.Visible)
                texts << GetFieldText(col.FieldName);
        rows.push_back(texts);
        DataSet->Next();
    }
    DataSet->SetRecNo(keep);   // reading the page leaves the current record where it was
    return rows;
}

// ---- Values -----------------------------------------------------------------------------

TRecInfo* TData::Column(const QString& fieldName)
{
    for (TRecInfo& c : Columns)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TRecInfo* TData::Column(const QString& fieldName) const
{
    for (const TRecInfo& c : Columns)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void TData::AddColumn(const QString& fieldName, const QString& caption, int maxLength, int width)
{
    TRecInfo c;
    c.MaxLength = maxLength;
    c.Width = width;
    c.FieldName = fieldName;
    c.Caption = caption;
    c.Visible = true;
    Columns.push_back(c);
}

void TData::SetValue(const QString& fieldName, const QString& text)
{
    // Kept as typed: values are bound, so no character needs taking out, and a value the
    // column cannot hold is refused when it is saved (AddText), never cut here.
    if (TRecInfo* c = Column(fieldName))
        c->Value = text;
}

int TData::MaxLengthOf(const QString& fieldName) const
{
    const TRecInfo* c = Column(fieldName);
    return c ? c->MaxLength : 0;
}

QString TData::GetValue(const QString& fieldName) const
{
    const TRecInfo* c = Column(fieldName);
    return c ? c->Value : QString();
}

QDate TData::GetDateValue(const QString& fieldName) const
{
    const QString v = GetValue(fieldName);
    if (v.isEmpty() || v.compare(EmptyDateMask, Qt::CaseInsensitive) == 0
        || v.compare(EmptyDateMaskUnderline, Qt::CaseInsensitive) == 0)
        return EmptyDate();
    QDate d = QDate::fromString(v.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QLocale::system().toDate(v.trimmed(), QLocale::ShortFormat);
    return d.isValid() ? d : EmptyDate();
}

void TData::SetKey(const QString& fieldName, const QString& key)
{
    if (TRecInfo* c = Column(fieldName))
        c->Key = key;
}

int TData::GetKey(const QString& fieldName) const
{
    const TRecInfo* c = Column(fieldName);
    if (!c)
        return 0;
    bool ok = false;
    const int k = c->Key.trimmed().toInt(&ok);
    return ok ? k : 0;
}

void TData::ClearValues()
{
    for (TRecInfo& c : Columns) {
        c.Key.clear();
        c.Value.clear();
    }
}

QString TData::GetFieldText(const QString& fieldName) const
{
    if (!DataSet)
        return QString();
    const TField f = DataSet->FieldByName(fieldName);   // throws for a field the set lacks
    if (f.IsNull())
        return QString();
    if (f.DataType() == TFieldType::ftDate && f.AsDate() == EmptyDate())
        return QString();
    if (f.DataType() == TFieldType::ftDateTime && f.Value()->AsDateTime() == QDateTime(EmptyDate(), QTime(0, 0)))
        return QString();
    return f.AsString();
}

int TData::IntValue(const QString& fieldName) const
{
    bool ok = false;
    const int v = GetValue(fieldName).trimmed().toInt(&ok);
    return ok ? v : 0;
}

TFbValue TData::DecimalValue(const QString& fieldName) const
{
    TFbValue v;
    if (!TFbValue::ParseDecimal(GetValue(fieldName).trimmed(), &v))
        v = TFbValue::FromScaled(0, 0);
    return v;
}

bool TData::KeyValue(int* id) const
{
    const QString v = GetValue(KeyField).trimmed();
    *id = 0;
    if (v.isEmpty())
        return true;
    bool ok = false;
    const int k = v.toInt(&ok);
    if (!ok)
        return false;
    *id = k;
    return true;
}

void TData::BeginProc(TStoredProc* proc, const QString& name)
{
    proc->SetStoredProcName(name);
    proc->ClearParams();
}

void TData::AddInput(TStoredProc* proc, TFieldType type, const QString& name, const TFbValue& value)
{
    proc->CreateParam(type, name, TParamType::ptInput).Value = value;
}

void TData::RunDelete(TStoredProc* proc, const QString& name, TSPResultInfo& result)
{
    int id = 0;
    if (!KeyValue(&id)) {
        result = TSPResultInfo();
        return;
    }
    BeginProc(proc, name);
    AddInput(proc, TFieldType::ftInteger, KeyField, TFbValue::FromInt(id));
    RunProc(proc, result);
}

bool TData::BeginSave(TStoredProc* proc, TExecMode mode, const QString& saveProc, const QString& deleteProc,
                      TSPResultInfo& result)
{
    if (mode == ExecDelete) {
        RunDelete(proc, deleteProc, result);
        return false;
    }
    if (mode != TExecMode::New && mode != TExecMode::Edit)
        return false;
    int id = 0;
    if (!KeyValue(&id)) {
        result = TSPResultInfo();
        return false;
    }
    BeginProc(proc, saveProc);
    AddInput(proc, TFieldType::ftInteger, KeyField, TFbValue::FromInt(id));
    return true;
}

void TData::AddText(TStoredProc* proc, const QString& fieldName) const
{
    const TRecInfo* c = Column(fieldName);
    const QString v = GetValue(fieldName);
    if (c) {
        const QString wrong = TextRefusal(c->Caption, v, c->MaxLength);
        if (!wrong.isEmpty())
            throw TValueRefused(wrong);
    }
    AddInput(proc, TFieldType::ftString, fieldName, TFbValue::FromText(v));
}

void TData::AddInteger(TStoredProc* proc, const QString& fieldName) const
{
    const QString v = GetValue(fieldName).trimmed();
    bool ok = v.isEmpty();
    if (!ok)
        v.toInt(&ok);
    if (!ok) {
        const TRecInfo* c = Column(fieldName);
        throw TValueRefused(QStringLiteral("%1 只能是整数：%2").arg(c ? c->Caption : fieldName, v));
    }
    AddInput(proc, TFieldType::ftInteger, fieldName, TFbValue::FromInt(IntValue(fieldName)));
}

void TData::AddDecimal(TStoredProc* proc, const QString& fieldName) const
{
    const TRecInfo* c = Column(fieldName);
    TAmountRule rule;
    rule.EmptyIsZero = true;
    const QString wrong = AmountRefusal(c ? c->Caption : fieldName, GetValue(fieldName), nullptr, rule);
    if (!wrong.isEmpty())
        throw TValueRefused(wrong);
    AddInput(proc, TFieldType::ftBCD, fieldName, DecimalValue(fieldName));
}

void TData::AddDate(TStoredProc* proc, const QString& fieldName) const
{
    AddInput(proc, TFieldType::ftDate, fieldName, TFbValue::FromDate(GetDateValue(fieldName)));
}

void TData::AddKey(TStoredProc* proc, const QString& paramName, const QString& lookupField) const
{
    AddInput(proc, TFieldType::ftInteger, paramName, TFbValue::FromInt(GetKey(lookupField)));
}

void TData::RunProc(TStoredProc* proc, TSPResultInfo& result)
{
    proc->CreateParam(TFieldType::ftInteger, QStringLiteral("SUCESS"), TParamType::ptOutput);
    proc->Prepare();
    proc->ExecProc();
    TSPResultInfo fresh;
    fresh.Result = proc->ParamByName(QStringLiteral("SUCESS")).Value.AsInt64();
    fresh.Success = fresh.Result != 0;
    result = fresh;
}

// ---- Finds ----------------------------------------------------------------------------

const QStringList& FindRelations()
{
    static const QStringList relations = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                          QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                          QStringLiteral("LIKE")};
    return relations;
}

TCondition FindCondition(const QVector<TFindTerm>& terms, const QVector<TFindField>& fields)
{
    TCondition c;
    for (const TFindTerm& t : terms) {
        const bool known = std::any_of(fields.begin(), fields.end(), [&t](const TFindField& f) { return f.Field == t.Field; });
        if (!known || !FindRelations().contains(t.Relation))
            continue;
        const QString one = t.Field + QLatin1Char(' ') + t.Relation + QStringLiteral(" ?");
        if (c.Text.isEmpty())
            c.Text = one;
        else
            c.Text += (t.Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + one;
        c.Params.append(TFbValue::FromText(t.Value));
    }
    return c;
}
