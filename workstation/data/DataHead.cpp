/*
 * Serves a list as pages read from a SQL query, and holds the values of one record for saving
 * through a stored procedure. The query text is built from the base SELECT, its base condition and
 * the user's filter, each ANDed in brackets. Pages are read by key, after the sort value and ID of
 * a row already shown, rather than by offset. A separate server-side COUNT gives the page count,
 * taken when Open runs or later on demand. DataSet holds the current page, and PageIndex,
 * PageCount, TotalCount, FCounted and FMoreAfter track where it lies, so every paging call needs
 * Open first. The Add… methods check each column's typed text, throwing TValueRefused, before
 * binding it as an input, and RunProc reads the SUCESS output.
 */
#include "DataHead.h"

#include "Gbk.h"
#include "PartSearch.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
// The key column every source selects: it breaks ties in every ORDER BY and is the second half of
// a paging place.
const QString KeyField = QStringLiteral("ID");
// A 1-based page counted by the server: page 3 of 20 gives ROWS (3 - 1) * 20 + 1 TO 3 * 20, that
// is rows 41 to 60.
const char* const PagingFormat = " ROWS (%d - 1) * %d + 1 TO %d * %d";
// What an empty date field holds, and the date it stands for.
const QString EmptyDateMask = QStringLiteral("    -  -  ");
// The same empty date, as a mask drawn with underscores shows it.
const QString EmptyDateMaskUnderline = QStringLiteral("____-__-__");

// Stands for no date: GetDateValue returns it for an empty or unreadable field, and FieldText
// shows it as an empty text.
QDate EmptyDate()
{
    return QDate(1900, 1, 1);
}
}   // namespace

// Example: page 2 of size 50 gives " ROWS (2 - 1) * 50 + 1 TO 2 * 50".
QString PagingClause(int pageIndex, int pageSize)
{
    return QString::asprintf(PagingFormat, pageIndex, pageSize, pageIndex, pageSize);
}

// Indexed by the stored code: 0 and 1, for use with CodeName.
const QStringList SexNames = {QStringLiteral("男"), QStringLiteral("女")};

// A code outside the list, such as -1 or 5, is shown as its number rather than refused.
QString CodeName(const QStringList& names, int code)
{
    return (code >= 0 && code < names.size()) ? names[code] : QString::number(code);
}

// Makes a SQL text literal by doubling each single quote: it's becomes 'it''s'.
QString QuotedStr(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// An empty result means the text may be saved. Characters GBK cannot hold are checked first and
// named in the message; the length is counted by Gbk::CharLength, and a maxChars of 0 or less sets
// no limit.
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

// Returns an empty text on success and writes the value through value when it is given: cents for
// money, the number itself for Whole. Example: "12.5" matches with digits "12" and fraction "5",
// giving 12 * 100 + 50 = 1250. Signs, spaces inside the number and more than two decimals never
// match.
QString AmountRefusal(const QString& field, const QString& text, qint64* value, TAmountRule rule)
{
    static const QRegularExpression money(QStringLiteral("^([0-9]+)(?:\\.([0-9]{1,2}))?$"));
    static const QRegularExpression whole(QStringLiteral("^([0-9]+)$"));
    const QString t = text.trimmed();
    // An empty field is either required or taken as 0, by rule.EmptyIsZero.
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
    // Leading zeros are dropped so that the digit count measures the size: "0007" counts as one
    // digit, while "0" stays "0".
    QString digits = m.captured(1);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const int most = rule.Whole ? 10 : MoneyDigits;
    // More digits than the column holds is marked -1 before toLongLong, which could not hold 20 or
    // more digits.
    qint64 v = digits.size() <= most ? digits.toLongLong() : -1;
    if (v >= 0 && rule.Whole && v > IntegerLimit)
        v = -1;
    // rule.Most bounds the whole part, compared before the cents are added: with Most 100,
    // "100.99" passes and "101" does not.
    if (v >= 0 && rule.Most > 0 && v > rule.Most)
        v = -1;
    if (v < 0) {
        // The limit named in the message: rule.Most, else the INTEGER limit for whole numbers,
        // else none, and then only "太大" is said.
        const qint64 limit = rule.Most > 0 ? rule.Most : rule.Whole ? IntegerLimit : 0;
        return limit > 0 ? QStringLiteral("%1 不能大于 %2：%3").arg(field).arg(limit).arg(t)
                         : QStringLiteral("%1 太大：%2").arg(field, t);
    }
    // The fraction is padded on the right: ".5" counts as 50 cents, ".05" as 5.
    if (!rule.Whole)
        v = v * 100 + m.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    if (value)
        *value = v;
    return QString();
}

// Undoes QuotedStr: 'it''s' gives it's. A text shorter than 2 characters, or not wrapped in single
// quotes, comes back as it is.
QString UnquotedStr(const QString& literal)
{
    if (literal.size() < 2 || !literal.startsWith(QLatin1Char('\'')) || !literal.endsWith(QLatin1Char('\'')))
        return literal;
    QString t = literal.mid(1, literal.size() - 2);
    t.replace(QStringLiteral("''"), QStringLiteral("'"));
    return t;
}

namespace {

// Two parameter lists are the same when each value has the same type and the same text form, in
// the same place.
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

// Only sources with a save procedure override this; reaching the base means a save was asked of a
// list that cannot save.
void TData::Execute(TStoredProc*, TExecMode, TSPResultInfo&)
{
    throw std::logic_error("TData::Execute: a list source without a save procedure was asked to save");
}

// An empty text means the edit is allowed; the base allows every record.
QString TData::EditRefusal(TConPool&, const QString&) const
{
    return QString();
}

// An empty text means the delete is allowed; the base allows every record.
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
    // Only stored: the rows are read again by the next Open or paging call.
    Filter = filter;
    FFilterParams = params;
}

// Replaces the base condition and its parameters; AddBaseCondition adds to them.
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
    // Example: base "A" plus "B" becomes "(A) AND (B)". The parameters are appended in the same
    // order as their marks.
    BaseCondition = BaseCondition.isEmpty()
                        ? condition.Text
                        : QStringLiteral("(") + BaseCondition + QStringLiteral(") AND (") + condition.Text + QLatin1Char(')');
    FBaseParams += condition.Params;
}

namespace {

// The WHERE clause of the source's own condition, the filter and a page's own condition; the
// filter is bracketed behind the base condition, so that an OR in it can never widen it (the
// employee list would show the administrator).
QString WhereClause(const QString& base, const QString& filter, const QString& extra = QString())
{
    // A part is bracketed only when another part joins it. Base X = 1 with filter a OR b gives "
    // WHERE (X = 1) AND (a OR b)".
    QStringList parts;
    if (!base.isEmpty())
        parts << (filter.isEmpty() && extra.isEmpty() ? base : QLatin1Char('(') + base + QLatin1Char(')'));
    if (!filter.isEmpty())
        parts << (base.isEmpty() && extra.isEmpty() ? filter : QLatin1Char('(') + filter + QLatin1Char(')'));
    if (!extra.isEmpty())
        parts << QLatin1Char('(') + extra + QLatin1Char(')');
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

}   // namespace

// With no sort chosen the list is ordered by key.
QString TData::SortColumn() const
{
    return SortField.isEmpty() ? KeyField : SortField;
}

QString TData::OrderBy(bool ascending) const
{
    const QString dir = ascending ? QString() : QStringLiteral(" DESC");
    const QString s = SortColumn();
    // By another column the key follows in the same direction, so rows with equal sort values keep
    // one fixed order; a paging place depends on that order being unique.
    if (s.compare(KeyField, Qt::CaseInsensitive) == 0)
        return QStringLiteral(" ORDER BY ") + KeyField + dir;
    return QStringLiteral(" ORDER BY ") + s + dir + QStringLiteral(", ") + KeyField + dir;
}

QString TData::ListSQL() const
{
    return BaseSQL + WhereClause(BaseCondition, Filter);
}

QString TData::OrderedSQL() const
{
    return ListSQL() + OrderBy(!SortDescending);
}

QString TData::CountSQL() const
{
    // Counted by the server over the same FROM and WHERE: only one number crosses the network.
    // The FROM is looked for in the base SELECT only, which is the program's own text.
    const int from = BaseSQL.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    // A base with no " FROM " set off by spaces is counted as a derived table around the whole
    // listing.
    if (from < 0)
        return QStringLiteral("SELECT COUNT(*) FROM (") + ListSQL() + QLatin1Char(')');
    // The count uses the same WHERE text, so Count binds the same base and filter parameters.
    return QStringLiteral("SELECT COUNT(*)") + BaseSQL.mid(from) + WhereClause(BaseCondition, Filter);
}

// ---- Opening and paging -----------------------------------------------------------------
//
// A page is read by key: the rows after a place in the order (the sort value and the key of
// the last row shown), so that reading page 1000 costs what page 1 does. In an ascending
// order records without a sort value come first, in a descending one last (as the database
// orders them), so the order is two runs: those without a value by key, and those with one by
// value and key. A place lies in one run; the rows after it are the rest of its run and then
// the runs after it, each read as a range of the index on (value, key).

TFbResult TData::ReadAfter(TDataSet* set, const TPlace& place, bool forward, int count) const
{
    // The order of this read: a backward read of an ascending list runs descending, taking the
    // nearest rows first.
    const bool ascending = forward != SortDescending;
    const QString s = SortColumn();
    const bool byKey = s.compare(KeyField, Qt::CaseInsensitive) == 0;
    const QString after = ascending ? QStringLiteral(">") : QStringLiteral("<");
    // Inclusive, used by Refresh, takes the place's own row as well, with >= or <=.
    const QString keyAfter = place.Inclusive ? after + QLatin1Char('=') : after;
    QVector<bool> runs;   // true: the run without a sort value
    if (byKey)
        runs = {false};
    else if (ascending)
        runs = {true, false};
    else
        runs = {false, true};
    // -1 when reading from the start, so every run is read. Otherwise it is the run of the place's
    // value: a null value lies in the run without one.
    const int placeRun = place.Start ? -1 : (byKey ? 0 : int(runs.indexOf(place.Value.IsNull())));

    TFbResult out;
    // One row more than asked for tells ReadPage whether more rows follow.
    int need = count + 1;
    for (int i = 0; i < runs.size() && need > 0; ++i) {
        if (placeRun > i)
            continue;
        const bool nulls = runs[i];
        QString cond;
        QVector<TFbValue> params;
        if (placeRun == i) {
            if (byKey) {
                cond = KeyField + QLatin1Char(' ') + keyAfter + QStringLiteral(" ?");
            } else if (nulls) {
                // Inside the run without a value only the key orders the rows.
                cond = s + QStringLiteral(" IS NULL AND ") + KeyField + QLatin1Char(' ') + keyAfter + QStringLiteral(" ?");
            } else {
                // (S, ID) after (v, k), written so that the first term bounds the index range.
                cond = QStringLiteral("%1 %2= ? AND (%1 %2 ? OR %3 %4 ?)").arg(s, after, KeyField, keyAfter);
                params << place.Value << place.Value;
            }
            params << place.Key;
        } else if (!byKey) {
            cond = s + (nulls ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        }
        set->Close();
        set->SetCommandText(BaseSQL + WhereClause(BaseCondition, Filter, cond) + OrderBy(ascending)
                            + QStringLiteral(" ROWS ") + QString::number(need));
        // Base, filter and then the page's marks: the order WhereClause writes them in.
        set->SetParams(FBaseParams + FFilterParams + params);   // in the order of their marks
        set->Open();
        const TFbResult& r = set->Result();
        // The columns are taken from the first run read; every run has the same SELECT.
        if (out.Columns.isEmpty()) {
            out.Columns = r.Columns;
            out.HasCursor = true;
        }
        out.Cells.insert(out.Cells.end(), r.Cells.begin(), r.Cells.end());
        need -= r.RowCount();
    }
    // The set is left closed; the caller assigns the rows it wants shown.
    set->Close();
    return out;
}

bool TData::ReadPage(const TPlace& place, bool forward, int count)
{
    TFbResult r = ReadAfter(DataSet, place, forward, count);
    const int cols = r.Columns.size();
    // The extra row came back, so there are more rows; it is cut off before the page is shown.
    const bool more = r.RowCount() > count;
    if (more)
        r.Cells.resize(size_t(count) * size_t(cols));
    // A backward read arrives nearest first; rows are swapped end for end so the page shows in the
    // list's order.
    if (!forward && cols > 0) {   // read nearest first: shown in the list's order
        const int n = r.RowCount();
        for (int a = 0, b = n - 1; a < b; ++a, --b)
            for (int c = 0; c < cols; ++c)
                std::swap(r.Cells[size_t(a) * cols + c], r.Cells[size_t(b) * cols + c]);
    }
    DataSet->Assign(std::move(r));
    PageRecordCount = DataSet->RecordCount();
    if (PageRecordCount > 0)
        RecordIndex = 1;
    FAnchor = place;
    FAnchorForward = forward;
    // After a backward read the rows that were shown still follow, so there is always more after.
    FMoreAfter = forward ? more : true;
    return more;
}

// The place of a 0-based row of the current page. A row outside the page, or a result lacking the
// sort or key column, gives the default place, which ReadPage reads from the start.
TData::TPlace TData::PlaceOfRow(int row) const
{
    TPlace p;
    const TFbResult& r = DataSet->Result();
    const int s = r.ColumnIndex(SortColumn());
    const int k = r.ColumnIndex(KeyField);
    if (row < 0 || row >= r.RowCount() || s < 0 || k < 0)
        return p;
    p.Start = false;
    p.Value = r.At(row, s);
    p.Key = r.At(row, k);
    return p;
}

namespace {
// Never less than one page: 0 rows gives 1, and 45 rows of 20 gives 3.
int PagesOf(int total, int size)
{
    return qMax(1, total / size + (total % size > 0 ? 1 : 0));
}
}   // namespace

void TData::Open()
{
    // The rows are read before the count, so the page shows without waiting for COUNT.
    OpenRows();
    Count();
}

void TData::OpenRows()
{
    if (!DataSet)
        return;
    FCounted = false;
    TotalCount = 0;
    PageIndex = 1;
    ReadPage(TPlace(), true, PageSize);
    FOpen = true;
    // Until counted, the page count is a guess: 2 when more rows follow the first page, else 1.
    PageCount = FMoreAfter ? 2 : 1;
}

void TData::Count()
{
    if (!DataSet || !FOpen)
        return;
    const TFbResult r = DataSet->Pool()->Execute(CountSQL(), FBaseParams + FFilterParams);
    const qint64 counted = r.RowCount() > 0 ? r.At(0, 0).AsInt64() : 0;
    // Capped at the largest int, so a huge count cannot wrap negative.
    TotalCount = int(qMin<qint64>(counted, std::numeric_limits<int>::max()));
    FCounted = true;
    PageCount = PagesOf(TotalCount, PageSize);
    // Records written since the page was read keep the buttons going where the rows are.
    if (!FMoreAfter)
        PageIndex = qMin(PageIndex, PageCount);
    else if (PageIndex >= PageCount)
        PageCount = PageIndex + 1;
}

// Resets every paging field, so paging calls do nothing until the next Open.
void TData::Close()
{
    if (DataSet)
        DataSet->Close();
    PageCount = 0;
    TotalCount = 0;
    PageRecordCount = 0;
    RecordIndex = 0;
    PageIndex = 1;
    FOpen = false;
    FCounted = false;
    FMoreAfter = false;
}

void TData::FirstPage()
{
    if (!DataSet || !FOpen)
        return;
    PageIndex = 1;
    ReadPage(TPlace(), true, PageSize);
    if (!FCounted)
        PageCount = FMoreAfter ? 2 : 1;
}

void TData::PriorPage()
{
    if (!DataSet || !FOpen || PageIndex <= 1)
        return;
    // An empty page has no row to read before, so the list starts over.
    if (PageRecordCount == 0) {
        FirstPage();
        return;
    }
    // Reads a page backward from the first row shown; true means rows lie before even those.
    const bool before = ReadPage(PlaceOfRow(0), false, PageSize);
    // Nothing before the rows read: they are the first page, or, short of one, the start of it.
    if (!before && PageRecordCount < PageSize) {
        FirstPage();
        return;
    }
    // With more rows before, this is at least page 2; without, it is the first page.
    PageIndex = before ? qMax(2, PageIndex - 1) : 1;
}

void TData::NextPage()
{
    // Needs a last row to read after and known rows beyond it.
    if (!DataSet || !FOpen || !FMoreAfter || PageRecordCount == 0)
        return;
    ReadPage(PlaceOfRow(PageRecordCount - 1), true, PageSize);
    ++PageIndex;
    // Uncounted, the page count grows as pages are walked: one beyond the current page while more
    // follow.
    if (!FCounted)
        PageCount = PageIndex + (FMoreAfter ? 1 : 0);
    else if (!FMoreAfter)
        PageCount = PageIndex;
    else if (PageIndex >= PageCount)
        PageCount = PageIndex + 1;
}

void TData::LastPage()
{
    if (!DataSet || !FOpen)
        return;
    if (!FCounted)
        Count();
    // Rows on the last page: 45 rows of 20 leave 45 - 2 * 20 = 5, read backward from the end of
    // the list.
    const int rest = TotalCount - (PageCount - 1) * PageSize;
    // When every row fits on one page, or the count leaves no rest, the last page is the first.
    if (TotalCount <= PageSize || rest <= 0) {
        FirstPage();
        return;
    }
    ReadPage(TPlace(), false, rest);
    // The backward read reported more after; after the last page there is nothing.
    FMoreAfter = false;
    PageIndex = PageCount;
}

bool TData::Refresh()
{
    if (!DataSet || !FOpen)
        return false;
    // The first page, or a page left empty, is read again from the start.
    if (PageIndex <= 1 || PageRecordCount == 0) {
        FirstPage();
        return true;
    }
    // From the page's first record on, that record included: what was written or deleted on
    // the page shows, and the page does not move.
    TPlace from = PlaceOfRow(0);
    from.Inclusive = true;
    ReadPage(from, true, PageSize);
    // Every row from the page's first on was deleted, so the list goes back to the start.
    if (PageRecordCount == 0)
        FirstPage();
    return true;
}

void TData::SetSort(const QString& field, bool descending)
{
    // An unknown field changes nothing. An empty field, or the key, clears SortField, so the list
    // is ordered by key.
    const TRecInfo* c = field.isEmpty() ? nullptr : Column(field);
    if (!field.isEmpty() && !c)
        return;
    SortField = !c || c->FieldName.compare(KeyField, Qt::CaseInsensitive) == 0 ? QString() : c->FieldName;
    SortDescending = descending;
    // Places depend on the order, so an open list starts again at its first page.
    if (FOpen)
        FirstPage();
}

void TData::SortBy(const QString& field)
{
    const TRecInfo* c = Column(field);
    if (!c)
        return;
    // Choosing the sorted column again flips the direction; another column starts ascending.
    const bool same = c->FieldName.compare(SortColumn(), Qt::CaseInsensitive) == 0;
    SetSort(c->FieldName, same ? !SortDescending : false);
}

// The 1-based row of the key in the current page; 0 when it is not on the page or the set is
// closed.
int TData::RowOfKey(qint64 key) const
{
    if (!DataSet || !DataSet->Active())
        return 0;
    const TFbResult& r = DataSet->Result();
    const int k = r.ColumnIndex(KeyField);
    if (k < 0)
        return 0;
    for (int row = 0; row < r.RowCount(); ++row)
        if (!r.At(row, k).IsNull() && r.At(row, k).AsInt64() == key)
            return row + 1;
    return 0;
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

// Each visible column's kind follows its result type: a decimal of scale -2 becomes an amount,
// other numbers Number, and dates and timestamps Date and DateTime. Columns not in the result, and
// every column of a closed set, stay text.
QVector<TXlsxColumn> TData::SpreadsheetColumns() const
{
    QVector<TXlsxColumn> out;
    const bool open = DataSet && DataSet->Active();
    const TFbResult empty;
    const TFbResult& result = open ? DataSet->Result() : empty;
    for (const TRecInfo& col : Columns) {
        if (!col.Visible)
            continue;
        TXlsxColumn c{col.Caption, TXlsxColumn::Text};
        const int i = result.ColumnIndex(col.FieldName);
        if (i >= 0) {
            switch (result.Columns[i].Type) {
            case TFbType::Decimal:
                c.Kind = result.Columns[i].Scale == -2 ? TXlsxColumn::Amount : TXlsxColumn::Number;
                break;
            case TFbType::Integer:
            case TFbType::Double: c.Kind = TXlsxColumn::Number; break;
            case TFbType::Date: c.Kind = TXlsxColumn::Date; break;
            case TFbType::Timestamp: c.Kind = TXlsxColumn::DateTime; break;
            default: break;
            }
        }
        out.push_back(c);
    }
    return out;
}

QVector<QStringList> TData::PageRows() const
{
    // One list of texts per record, visible columns only, in column order, made by GetFieldText as
    // the grid shows them.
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
    // Field names match without regard to letter case; the first match wins.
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

// An empty field or an empty mask gives 1900-01-01. The text is read as yyyy-MM-dd first, then in
// the system's short format; a text neither reads gives the empty date too.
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
    // A key that is no number, or is empty, counts as 0.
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
    return DataSet ? FieldText(*DataSet, fieldName) : QString();
}

// A null value shows empty, as do the empty date and the empty date at midnight.
QString FieldText(const TDataSet& set, const QString& fieldName)
{
    const TField f = set.FieldByName(fieldName);   // throws for a field the set lacks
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

// An empty key gives 0 and true, a record not yet saved. A key that is no whole number gives
// false, and the save and delete paths then run nothing.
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
    // A key that is no number: the result is left as a fresh TSPResultInfo and no procedure runs.
    if (!KeyValue(&id)) {
        result = TSPResultInfo();
        return;
    }
    BeginProc(proc, name);
    AddInput(proc, TFieldType::ftInteger, KeyField, TFbValue::FromInt(id));
    RunProc(proc, result);
}

// Delete is run completely here and returns false. New and Edit with a valid key start the save
// procedure with its ID input and return true, for the caller to add the fields and call RunProc.
// Any other mode returns false, doing nothing.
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
        // Checked against the column's caption and length, so the value is refused, never cut,
        // before it is bound.
        const QString wrong = TextRefusal(c->Caption, v, c->MaxLength);
        if (!wrong.isEmpty())
            throw TValueRefused(wrong);
    }
    AddInput(proc, TFieldType::ftString, fieldName, TFbValue::FromText(v));
}

void TData::AddInteger(TStoredProc* proc, const QString& fieldName) const
{
    // Codes and counts: the amount rule for whole numbers, an empty text standing for 0.
    const TRecInfo* c = Column(fieldName);
    TAmountRule rule;
    rule.Whole = true;
    rule.EmptyIsZero = true;
    // Rejects a count that is no whole number or exceeds the INTEGER limit, so IntValue below
    // never falls back to 0 for bad text.
    const QString wrong = AmountRefusal(c ? c->Caption : fieldName, GetValue(fieldName), nullptr, rule);
    if (!wrong.isEmpty())
        throw TValueRefused(wrong);
    AddInput(proc, TFieldType::ftInteger, fieldName, TFbValue::FromInt(IntValue(fieldName)));
}

void TData::AddDecimal(TStoredProc* proc, const QString& fieldName) const
{
    const TRecInfo* c = Column(fieldName);
    TAmountRule rule;
    rule.EmptyIsZero = true;
    // Money rules with empty as 0: at most two decimals and 13 digits before the point.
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

// The procedure reports through its SUCESS output; any value other than 0 counts as success and is
// kept in Result.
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

const QString FindContains = QStringLiteral("包含");

// 包含 is listed first; the others are used as SQL comparison signs as they stand.
const QStringList& FindRelations()
{
    static const QStringList relations = {FindContains,        QStringLiteral("="),  QStringLiteral("<"),
                                          QStringLiteral(">"),  QStringLiteral("<>"), QStringLiteral("<="),
                                          QStringLiteral(">=")};
    return relations;
}

// Terms whose field is not offered or whose relation is not listed are skipped. Each term joins
// the one before with OR or AND, unbracketed, so SQL's own precedence applies. A text term on NAME
// 包含 followed by OR CODE = 7 gives "NAME LIKE CAST(? AS VARCHAR(255)) ESCAPE '\' OR CODE = ?".
TCondition FindCondition(const QVector<TFindTerm>& terms, const QVector<TFindField>& fields)
{
    TCondition c;
    for (const TFindTerm& t : terms) {
        const bool known = std::any_of(fields.begin(), fields.end(), [&t](const TFindField& f) { return f.Field == t.Field; });
        if (!known || !FindRelations().contains(t.Relation))
            continue;
        // 包含 takes the text as typed, anywhere in the field: the pattern is made here, the
        // user's own % and _ matched as themselves. The mark is cast to a text of its own, so
        // that a pattern longer than the column is no error.
        const bool contains = t.Relation == FindContains;
        const QString pattern = contains ? ContainsPattern(t.Value) : t.Value;
        // A pattern of 300 characters is cast to VARCHAR(300); any pattern under 255 gets 255, and
        // 8191 is the most.
        const int room = qBound(255, int(pattern.size()), 8191);   // the longest text a mark may hold
        const QString one = contains ? t.Field + QStringLiteral(" LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(room)
                                     : t.Field + QLatin1Char(' ') + t.Relation + QStringLiteral(" ?");
        if (c.Text.isEmpty())
            c.Text = one;
        else
            c.Text += (t.Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + one;
        // Every value is bound as text, with one parameter per mark in term order.
        c.Params.append(TFbValue::FromText(pattern));
    }
    return c;
}

// ---- Every row, for the export ----------------------------------------------------------

bool TData::ForEachRow(const std::function<bool(const QStringList&)>& each, int batchSize)
{
    // Hands each row, as the grid's texts, to each in list order; returns false when each stopped
    // the walk early.
    if (!DataSet || !FOpen || batchSize < 1)
        return true;
    // Batches are read by key into the list's own data set, so that PageRows (and what a source
    // adds to it) makes the texts exactly as the grid shows them; the page is put back after.
    const TFbResult page = DataSet->Result();
    const bool wasActive = DataSet->Active();
    const int recNo = DataSet->RecNo();
    // Puts back the page and current record that were shown, on success and on an exception alike.
    const auto giveBack = [&] {
        DataSet->Close();
        if (wasActive) {
            DataSet->Assign(page);
            if (recNo > 0)
                DataSet->SetRecNo(recNo);
        }
    };
    bool whole = true;
    try {
        TPlace place;
        for (;;) {
            TFbResult r = ReadAfter(DataSet, place, true, batchSize);
            // At most batchSize rows go to each; the extra row only tells whether another batch
            // follows.
            const int n = qMin(r.RowCount(), batchSize);
            const bool more = r.RowCount() > batchSize;
            if (more)
                r.Cells.resize(size_t(n) * size_t(r.Columns.size()));
            DataSet->Assign(std::move(r));
            const QVector<QStringList> rows = PageRows();
            for (const QStringList& row : rows)
                if (!each(row)) {
                    whole = false;
                    break;
                }
            // The walk ends when each stops it, when no rows follow, or when a batch comes back
            // empty.
            if (!whole || !more || n == 0)
                break;
            // The next batch starts after the last row of this one.
            place = PlaceOfRow(n - 1);
        }
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
    return whole;
}

QVector<TFindField> TData::FindFields() const
{
    // One find field per visible column, named by its caption, so a find can only use columns the
    // grid shows.
    QVector<TFindField> out;
    for (const TRecInfo& col : Columns)
        if (col.Visible)
            out.push_back({col.Caption, col.FieldName});
    return out;
}
