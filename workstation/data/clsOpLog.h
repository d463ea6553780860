#pragma once
// List source of the operation log (TB_OPLOG), newest first. Nothing is saved through it: the
// log is only ever added to by the writes it records.
//
// The list is always narrowed by the time of its rows (IX_OPLOG_TIME): a page counts its rows
// first, and a count over millions of rows would keep the first page waiting. Without a
// chosen range it shows the last OpLogRecentDays days by the database's own date, which is
// the date the rows are stamped with.
#include "DataHead.h"

#include <QDate>
#include <QString>
#include <QVector>

constexpr int OpLogRecentDays = 7;

// What the log list is narrowed to.
struct TOpLogFilter {
    QDate From;   // first day shown; invalid: the last OpLogRecentDays days
    QDate To;   // last day shown, whole; invalid: up to now
    qint64 EmployeeId = 0;   // 0: every employee (and the failed logins, which have none)
    QString Function;   // a FUNCTION_NAME; empty: every function
};

// The filter as a list condition, every value bound. Days are whole: From at 0:00, To up to
// the next day's 0:00.
TCondition OpLogCondition(const TOpLogFilter& filter);

class TOpLogList : public TData {
public:
    TOpLogList();
    // Replaces the filter with this one (Open shows it).
    void SetLogFilter(const TOpLogFilter& filter);
};

// The database's date today: what the log's rows are stamped by. Throws TFbError.
QDate DatabaseToday(TConPool& pool);

// One employee the log can be narrowed to.
struct TOpLogEmployee {
    qint64 Id = 0;
    QString Name;
};
// Every employee, the administrator and those who left included, ordered by ID.
QVector<TOpLogEmployee> OpLogEmployees(TConPool& pool);
// The function names a row can carry: the functions, then 登录 and 修改密码.
QStringList OpLogFunctionNames();

// Opens the list's first page at that filter on a data set of the pool (what the main window
// does when the log is chosen, and what a benchmark times). The list keeps the data set until
// it is closed; the caller hands it back. Throws TFbError.
void OpenOpLog(TOpLogList& list, TDataSet* dataSet, const TOpLogFilter& filter);
