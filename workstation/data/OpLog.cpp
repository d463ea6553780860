/*
 * Checks an operator's right before a write, writes operation-log rows and builds the change text
 * they carry. RequireRight asks the login held in memory first, then, when a session exists, the
 * database. RowChanges compares two one-row results column by column, and ChangesText joins the
 * differences. ReadRow fetches such a row by ID.
 */
#include "OpLog.h"

#include "ConPool.h"

void RequireRight(TConPool& pool, TFunction f, TRight r)
{
    if (!pool.Operator().Holds(f, r))
        throw TBillRefused(NoRightText);
    if (!pool.HasSession())
        return;
    // The database has the last word: rights taken away, or the employee gone, since the
    // login. A session that has ended raises E_SESSION_ENDED, which the user reads as such.
    const TFbResult may = pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_SESSION_MAY(?, ?, NULL)"),
                                       {TFbValue::FromText(FunctionName(f)), TFbValue::FromInt(int(r))});
    // The procedure answers in its third column; no row, or any value but 1, refuses the same as a
    // missing right.
    if (may.RowCount() == 0 || may.At(0, 2).AsInt64() != 1)
        throw TBillRefused(NoRightText);
}

void RequireAdministrator(const TConPool& pool)
{
    if (!pool.Operator().LoggedIn() || !pool.Operator().Administrator)
        throw TBillRefused(NoRightText);
}

void WriteOpLog(TConPool& pool, const TOpLogEntry& entry)
{
    WriteOpLogAs(pool, pool.Operator().Id, pool.Operator().Name, entry);
}

void WriteOpLogAs(TConPool& pool, qint64 employeeId, const QString& employeeName, const TOpLogEntry& entry)
{
    // ID, time and address come from the table's trigger.
    const QString changes = entry.Changes.size() > OpLogChangesLength
                                ? entry.Changes.left(OpLogChangesLength - 1) + QStringLiteral("…")
                                : entry.Changes;
    pool.RunInUnit([&] {
        pool.Execute(QStringLiteral("INSERT INTO TB_OPLOG (EMPLOYEE_ID, EMPLOYEE_NAME, FUNCTION_NAME, ACTION_NAME, "
                                    "RECORD_KEY, CHANGES) VALUES (?, ?, ?, ?, ?, ?)"),
                     {employeeId > 0 ? TFbValue::FromInt(employeeId) : TFbValue(), TFbValue::FromText(employeeName.left(16)),
                      TFbValue::FromText(entry.Function.left(32)), TFbValue::FromText(entry.Action.left(16)),
                      TFbValue::FromText(entry.Record.left(64)), TFbValue::FromText(changes)});
    });
}

QString ChangesText(const QVector<TFieldChange>& changes)
{
    QStringList parts;
    for (const TFieldChange& c : changes)
        parts << QStringLiteral("%1：%2 → %3").arg(c.Field, c.Before, c.After);
    QString text = parts.join(QStringLiteral("；"));
    if (text.size() > OpLogChangesLength)
        text = text.left(OpLogChangesLength - 1) + QStringLiteral("…");
    return text;
}

QVector<TFieldChange> RowChanges(const TFbResult& before, const TFbResult& after, const QStringList& hidden)
{
    // An empty string stands for no row, an unknown column or NULL, and values are trimmed, so
    // padding alone never counts as a change.
    auto valueOf = [](const TFbResult& r, const QString& name) {
        const int c = r.ColumnIndex(name);
        return r.RowCount() > 0 && c >= 0 && !r.At(0, c).IsNull() ? r.At(0, c).AsString().trimmed() : QString();
    };
    QStringList names;
    for (const TFbColumn& c : after.Columns)
        names << c.Name;
    // Columns found only in the earlier row are added too, with names matched case-insensitively.
    for (const TFbColumn& c : before.Columns)
        if (!names.contains(c.Name, Qt::CaseInsensitive))
            names << c.Name;
    QVector<TFieldChange> changes;
    for (const QString& name : names) {
        const QString was = valueOf(before, name);
        const QString now = valueOf(after, name);
        if (was == now)
            continue;
        // A hidden column logs an empty before and "（已修改）", so neither value reaches the log.
        if (hidden.contains(name, Qt::CaseInsensitive))
            changes.push_back({name, QString(), QStringLiteral("（已修改）")});
        else
            changes.push_back({name, was, now});
    }
    return changes;
}

TFbResult ReadRow(TConPool& pool, const QString& table, qint64 id)
{
    // The table name is put into the SQL text; only the ID is bound.
    return pool.Execute(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table), {TFbValue::FromInt(id)});
}
