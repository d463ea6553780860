#pragma once
// The operation log and the right check every write makes first. A write that changes money,
// stock, rights, employees, passwords or settings checks the operator's right (so that a right
// holds whichever window, or none, calls the function) and adds one TB_OPLOG row in its own
// transaction: the row goes with the write it records, or with nothing. The database stamps
// the row's time and workstation address itself and never lets it be changed.
#include "Bills.h"
#include "FbClient.h"
#include "FunctionList.h"
#include "Session.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TConPool;

// What a refused right says; nothing was written.
inline const QString NoRightText = QStringLiteral("权限不足！");

// Throws TBillRefused(NoRightText) unless the pool's operator holds the right for the function,
// and, with a database session, unless the database says he holds it still (a session ended
// since raises E_SESSION_ENDED: "您的权限已变更，请重新登录。").
void RequireRight(TConPool& pool, TFunction f, TRight r);
// Throws TBillRefused(NoRightText) unless the operator is the administrator.
void RequireAdministrator(const TConPool& pool);

// The actions a log row names.
namespace OpAction {
inline const QString New = QStringLiteral("新增");
inline const QString Edit = QStringLiteral("修改");
inline const QString Delete = QStringLiteral("删除");
inline const QString Save = QStringLiteral("保存");
inline const QString Settle = QStringLiteral("结账");
inline const QString Reverse = QStringLiteral("反结账");
inline const QString Collect = QStringLiteral("收款");
inline const QString Void = QStringLiteral("作废");
inline const QString Return = QStringLiteral("退货");
inline const QString CarryForward = QStringLiteral("结转");
inline const QString Restore = QStringLiteral("恢复");
inline const QString Login = QStringLiteral("登录");
inline const QString LoginFailed = QStringLiteral("登录失败");
inline const QString Password = QStringLiteral("修改密码");
}   // namespace OpAction

// What the log row says beside who, when and where.
struct TOpLogEntry {
    QString Function;   // the function's name (FunctionName), or 登录 for a login
    QString Action;   // one of OpAction
    QString Record;   // the record's key: an ID, a bill number
    QString Changes;   // what changed, as text (ChangesText)
};

// The column's length: a longer text is cut, ending in "…".
constexpr int OpLogChangesLength = 4000;

// Adds the entry, signed with the pool's operator, to the unit of work open on the pool, or in
// one of its own when none is. Throws TFbError.
void WriteOpLog(TConPool& pool, const TOpLogEntry& entry);
// The same signed with an employee named here: a login, before the operator is set, or a failed
// one (employeeId 0 and the name typed).
void WriteOpLogAs(TConPool& pool, qint64 employeeId, const QString& employeeName, const TOpLogEntry& entry);

// One field's text before and after a write; an empty Before is a new record's field, an empty
// After a deleted one's.
struct TFieldChange {
    QString Field;
    QString Before;
    QString After;
};
// "字段：前 → 后；…" of the changes, cut to OpLogChangesLength.
QString ChangesText(const QVector<TFieldChange>& changes);
// The fields of one row read before a write and after it (ReadRow), by column name, whose text
// differs. A reading without a row (a record new or deleted) counts as every field empty. The
// values of the columns named in hidden (a password digest) never reach the log: such a field
// shows "（已修改）".
QVector<TFieldChange> RowChanges(const TFbResult& before, const TFbResult& after, const QStringList& hidden = {});
// Every column of the row of that ID; no row when there is none. table is a name of ours, never
// typed. Throws TFbError.
TFbResult ReadRow(TConPool& pool, const QString& table, qint64 id);
