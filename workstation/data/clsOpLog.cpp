/*
 * Builds the operation log list and the choices its filter offers. OpLogCondition turns a
 * TOpLogFilter into a bound condition that always starts with a LOG_TIME lower bound. SetLogFilter
 * hands that condition to the list, and OpenOpLog closes, rebinds and reopens the list in that
 * order. DatabaseToday, OpLogEmployees and OpLogFunctionNames read what a filter window offers.
 */
#include "clsOpLog.h"

#include "ConPool.h"
#include "FbClient.h"
#include "FunctionList.h"
#include "OpLog.h"

TCondition OpLogCondition(const TOpLogFilter& filter)
{
    TCondition c;
    // Each text part is pushed together with its value, so the ? marks and c.Params stay in the
    // same order.
    QStringList parts;
    // The range comes first: it is what IX_OPLOG_TIME finds the rows by.
    if (filter.From.isValid()) {
        parts << QStringLiteral("LOG_TIME >= ?");
        c.Params << TFbValue::FromTimestamp(QDateTime(filter.From, QTime(0, 0)));
    } else {
        // Without From, 1 - 7 = -6 gives CURRENT_DATE minus six days: today and the six days
        // before, seven days in all, by the database's date.
        parts << QStringLiteral("LOG_TIME >= DATEADD(%1 DAY TO CURRENT_DATE)").arg(1 - OpLogRecentDays);
    }
    if (filter.To.isValid()) {
        parts << QStringLiteral("LOG_TIME < ?");
        // To becomes an exclusive bound at the next midnight. A To of the 10th keeps every row of
        // the 10th and none of the 11th.
        c.Params << TFbValue::FromTimestamp(QDateTime(filter.To.addDays(1), QTime(0, 0)));
    }
    // 0 or a negative id adds no employee test.
    if (filter.EmployeeId > 0) {
        parts << QStringLiteral("EMPLOYEE_ID = ?");
        c.Params << TFbValue::FromInt(filter.EmployeeId);
    }
    // A function name of only blanks is treated as none.
    if (!filter.Function.trimmed().isEmpty()) {
        parts << QStringLiteral("FUNCTION_NAME = ?");
        c.Params << TFbValue::FromText(filter.Function.trimmed());
    }
    c.Text = parts.join(QStringLiteral(" AND "));
    return c;
}

TOpLogList::TOpLogList()
{
    BaseSQL = QStringLiteral("SELECT ID, LOG_TIME, EMPLOYEE_NAME, CLIENT_ADDRESS, FUNCTION_NAME, ACTION_NAME, "
                             "RECORD_KEY, CHANGES FROM V_OPLOG");
    // Newest first, the key deciding between rows of one moment: the order IX_OPLOG_TIME
    // holds them in, so the page is read from the index instead of sorting the range.
    SortField = QStringLiteral("LOG_TIME");
    SortDescending = true;
    Columns.reserve(8);
    AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 18, 60);
    AddColumn(QStringLiteral("LOG_TIME"), QStringLiteral("时间"), 24, 150);
    AddColumn(QStringLiteral("EMPLOYEE_NAME"), QStringLiteral("操作员"), 16, 70);
    AddColumn(QStringLiteral("CLIENT_ADDRESS"), QStringLiteral("工作站"), 64, 100);
    AddColumn(QStringLiteral("FUNCTION_NAME"), QStringLiteral("功能"), 32, 80);
    AddColumn(QStringLiteral("ACTION_NAME"), QStringLiteral("操作"), 16, 60);
    AddColumn(QStringLiteral("RECORD_KEY"), QStringLiteral("记录"), 64, 70);
    AddColumn(QStringLiteral("CHANGES"), QStringLiteral("内容"), OpLogChangesLength, 400);
    // Binds the default filter at once, so a list opened before any SetLogFilter call still has
    // its recent-days bound.
    SetLogFilter(TOpLogFilter());
}

void TOpLogList::SetLogFilter(const TOpLogFilter& filter)
{
    const TCondition c = OpLogCondition(filter);
    SetFilter(c.Text, c.Params);
}

QDate DatabaseToday(TConPool& pool)
{
    return pool.Execute(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).At(0, 0).AsDate();
}

QVector<TOpLogEmployee> OpLogEmployees(TConPool& pool)
{
    const TFbResult r = pool.Execute(QStringLiteral("SELECT ID, EMPLOYEE_NAME FROM TB_EMPLOYEE ORDER BY ID"));
    QVector<TOpLogEmployee> out;
    out.reserve(r.RowCount());
    for (int k = 0; k < r.RowCount(); ++k)
        out.push_back({r.At(k, 0).AsInt64(), r.At(k, 1).AsString().trimmed()});
    return out;
}

QStringList OpLogFunctionNames()
{
    QStringList names = FunctionNames();
    // The right-management function name and the login and password actions are appended after
    // FunctionNames().
    names << FunctionName(TFunction::Right) << OpAction::Login << OpAction::Password;
    return names;
}

void OpenOpLog(TOpLogList& list, TDataSet* dataSet, const TOpLogFilter& filter)
{
    // Closing first lets the data set and the filter be replaced before Open reads the first page.
    list.Close();
    list.SetDataSet(dataSet);
    list.SetLogFilter(filter);
    list.Open();
}
