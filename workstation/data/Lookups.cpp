/*
 * Builds and runs the lookup statements for a word. The word is always checked with IsLookupWord
 * before it is pasted into SQL, and every value is bound. Full lists and keyword searches run in a
 * borrowed TDataSet through ReadEntries, while a single name is read through the pool. For
 * EMPLOYEE, both list forms add the staff filter and bind the administrator's name to it.
 */
#include "Lookups.h"

#include "ConPool.h"
#include "FbClient.h"
#include "Administrator.h"
#include "PartSearch.h"

#include <QRegularExpression>

namespace {

// Column 0 is read as the ID and column 1 as the name, matching the select order of every
// statement passed in.
QVector<TLookupEntry> ReadEntries(TDataSet& set, const QString& sql, const QVector<TFbValue>& params)
{
    // Closed first in case the window left it open. It is closed again at the end so it goes back
    // closed.
    set.Close();
    set.SetCommandText(sql);
    set.SetParams(params);
    set.Open();
    const TFbResult& r = set.Result();
    QVector<TLookupEntry> entries;
    entries.reserve(r.RowCount());
    for (int row = 0; row < r.RowCount(); ++row)
        entries.push_back({r.At(row, 0).AsInt64(), r.At(row, 1).AsString()});
    set.Close();
    return entries;
}

}   // namespace

bool IsLookupWord(const QString& word)
{
    // Compiled once and anchored at both ends. "EMPLOYEE" matches, but "employee", "_X", "X Y" and
    // the empty word do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return plain.match(word).hasMatch();
}

namespace {

// Staff who have left, and the administrator, who is no member of staff, are not offered for
// a new choice; a record that names one still shows the name (ReadLookupName).
bool OffersStaff(const QString& word)
{
    // An exact, case-sensitive comparison, so only this one word adds the staff filter.
    return word == QLatin1String("EMPLOYEE");
}
// Starts with a space so it can follow either " WHERE" or " AND". Its one placeholder takes the
// administrator's name.
const QString StaffOffered = QStringLiteral(" STATUS = 0 AND EMPLOYEE_NAME <> ?");

}   // namespace

QString LookupListStatement(const QString& word)
{
    if (!IsLookupWord(word))
        return QString();
    // For DEPARTMENT this gives "SELECT ID,DEPARTMENT_NAME FROM TB_DEPARTMENT".
    const QString all = QStringLiteral("SELECT ID,%1_NAME FROM TB_%1").arg(word);
    return OffersStaff(word) ? all + QStringLiteral(" WHERE") + StaffOffered : all;
}

QVector<TLookupEntry> ReadLookupEntries(TDataSet& set, const QString& word)
{
    const QString sql = LookupListStatement(word);
    if (sql.isEmpty())
        return {};
    // Exactly one bound value goes with the statement when the staff filter was appended, and none
    // otherwise.
    return ReadEntries(set, sql,
                       OffersStaff(word) ? QVector<TFbValue>{TFbValue::FromText(AdministratorName)} : QVector<TFbValue>{});
}

QVector<TLookupEntry> FindLookupEntries(TDataSet& set, const QString& word, const QString& keyword)
{
    if (!IsLookupWord(word))
        return {};
    // %1 is filled three times from the same checked word. Only the keyword pattern is bound.
    QString sql = QStringLiteral("SELECT ID,%1_NAME FROM TB_%1 WHERE %1_NAME LIKE ? ESCAPE '\\'").arg(word);
    QVector<TFbValue> params{TFbValue::FromText(ContainsPattern(keyword))};
    if (OffersStaff(word)) {
        sql += QStringLiteral(" AND") + StaffOffered;
        params << TFbValue::FromText(AdministratorName);
    }
    return ReadEntries(set, sql, params);
}

std::optional<QString> ReadLookupName(TConPool& pool, const QString& word, qint64 id)
{
    if (!IsLookupWord(word))
        return std::nullopt;
    // No staff filter is applied here, so an order naming a departed employee or the administrator
    // still reads the name.
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT %1_NAME FROM TB_%1 WHERE ID = ?").arg(word), {TFbValue::FromInt(id)});
    if (r.RowCount() == 0)
        return std::nullopt;
    return r.At(0, 0).AsString();
}
