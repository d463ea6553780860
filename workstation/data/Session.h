#pragma once
// The session's records and the queries the login, the main window and the password window
// run on them. Plain functions over the pool: a test calls them without a window.
#include "FunctionList.h"

#include <QString>
#include <QVector>

class TConPool;

// ---- Permissions ------------------------------------------------------------------
enum class TRight { rtRead = 0, rtAppend = 1, rtAlter = 2, rtDelete = 3 };
constexpr TRight rtRead = TRight::rtRead;
constexpr TRight rtAppend = TRight::rtAppend;
constexpr TRight rtAlter = TRight::rtAlter;
constexpr TRight rtDelete = TRight::rtDelete;
using TRights = unsigned char;   // bit n stands for TRight value n
// A value outside the four kinds (cast from a stored number) stands for no right at all.
constexpr TRights RightBit(TRight r)
{
    return unsigned(r) <= 3u ? TRights(1u << unsigned(r)) : TRights(0);
}
constexpr TRights AllRights = RightBit(rtRead) | RightBit(rtAppend) | RightBit(rtAlter) | RightBit(rtDelete);
inline bool HasRight(TRights s, TRight r)
{
    return RightBit(r) != 0 && (s & RightBit(r)) != 0;
}

struct TRightInfo {
    QString FunctionName;
    TRights Grants = 0;
};

// RightCount, the number of entries, comes with the function list.

// Who works at the desk, as the data layer knows him: set at login (TConPool::SetOperator).
// Every data function that writes checks his right first and signs the operation log with
// him, so that a right holds whichever window, or none, calls it.
struct TOperator {
    qint64 Id = 0;   // 0: nobody logged in, who may write nothing
    QString Name;
    bool Administrator = false;   // holds every right, as at the desk
    TRights Grants[RightCount] = {};   // in the order of the function list

    bool LoggedIn() const { return Id > 0; }
    bool Holds(TFunction f, TRight r) const
    {
        if (!LoggedIn())
            return false;
        if (Administrator)
            return true;
        const int i = RightIndex(f);
        return i >= 0 && HasRight(Grants[i], r);
    }
};
// The administrator (the seed's employee 1) as the operator: what a program that writes without
// a login signs with, a benchmark or a test's second desk.
TOperator AdministratorOperator();
// The operator for an employee and the grants read for him (TSymbol's form).
TOperator MakeOperator(const QString& id, const QString& name, const TRightInfo (&rights)[RightCount]);

struct TUserInfo {
    QString ID;
    QString UserName;
};

struct TTheUnit {
    QString TheUnitName;
    QString PerInChar;
    QString Phone;
    QString Address;
};

// ---- Queries ----------------------------------------------------------------------
// The login, checked by the database (SP_LOGIN): the password is digested here as the database
// says for that name and only the digest is sent. Logged in, the pool carries the session's
// token from now on, and an old MD5 digest has been replaced by a salted hash. The database
// writes 登录 or 登录失败 to the operation log, with the desk's address; after 5 wrong passwords
// in a row the name waits (Waiting, WaitSeconds) and nothing is checked meanwhile.
enum class TLoginOutcome { Wrong, LoggedIn, Departed, Waiting };
struct TLogin {
    TLoginOutcome Outcome = TLoginOutcome::Wrong;
    QString UserId;
    int WaitSeconds = 0;   // Waiting: how long yet; Wrong: the wait this failure began, if any
    bool MustChange = false;   // given the default password: he chooses his own now
    bool DefaultPassword = false;   // the password typed is the default one
};
TLogin LogIn(TConPool& pool, const QString& userName, const QString& password);
// Ends the pool's database session (SP_LOGOUT); nothing without one.
void LogOut(TConPool& pool);

// The company data: the first row of TB_THEUNIT, empty texts when the table is empty.
TTheUnit ReadTheUnit(TConPool& pool);
// What the columns of TB_THEUNIT hold, in characters.
constexpr int TheUnitNameChars = 64;
constexpr int PerInCharChars = 16;
constexpr int TheUnitPhoneChars = 32;
constexpr int TheUnitAddressChars = 128;
// Stores the company data, all four texts bound, in one statement: the row is updated, or
// created when the table has none; one operation-log row says what changed, in the same
// transaction. The operator needs 修改 on 本单位 (TBillRefused "权限不足！" otherwise).
// A text too long or with a character outside GBK is refused first (TValueRefused, naming
// the field); database errors are thrown.
void SaveTheUnit(TConPool& pool, const TTheUnit& unit);

// Adds one TB_RIGHT row's grants ("1" grants) to info; a set without read permission is
// emptied, whatever the row says.
void ApplyRightRow(TRightInfo& info, const QString& read, const QString& append, const QString& alter,
                   const QString& del);
// The operator's grants: every entry emptied, then the TB_RIGHT rows of userId applied in
// result order to the entries whose name they carry (letter case ignored).
void ReadRights(TConPool& pool, const QString& userId, TRightInfo (&rights)[RightCount]);

// The session's own employee chooses a new password: false, and nothing written, when the old
// one is wrong. The database logs 修改密码 (never the password).
bool ChangeOwnPassword(TConPool& pool, const QString& userName, const QString& oldPassword,
                       const QString& newPassword);
// Gives the employee the default password, which he must change at his next login, and ends
// his running sessions; 人事档案 修改 (TBillRefused otherwise). False when he is gone.
bool ResetPassword(TConPool& pool, qint64 employeeId);

// ---- Stock carry-forward ---------------------------------------------------------------
// How many stock lots hold nothing now: what a carry-forward would delete if it ran at once.
qint64 CountEmptyStockLots(TConPool& pool);
// The stock carry-forward: deletes the lots that still hold nothing when it runs (a lot sold
// from or received into since it was counted stays) and writes one operation-log row naming
// them, in the same transaction. Returns the number really deleted; none deleted writes no row.
// Throws TBillRefused(NoRightText) unless the operator may alter 库存结转; TFbError.
qint64 CarryForwardStock(TConPool& pool);
// The log row's changes for the lots deleted: their number and IDs, the list cut at a whole ID
// when it would not fit the column.
QString CarryForwardChanges(const QVector<qint64>& ids);
