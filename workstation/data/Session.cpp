/*
 * Holds the session's database work: the login, the operator's rights, the company data, password
 * changes and the stock carry-forward. LogIn asks SP_LOGIN_SALT how to digest the typed password,
 * sends only the digest to SP_LOGIN, and from then on the pool carries the returned session token.
 * ReadRights fills the TRightInfo entries through ApplyRightRow, and MakeOperator copies their
 * grants into a TOperator. Each function here that writes first calls RequireRight and then does
 * its writes and its operation-log row inside one pool.RunInUnit, so the data and the log commit
 * or roll back together.
 */
#include "Session.h"

#include "DataHead.h"
#include "Administrator.h"

#include "ConPool.h"
#include "FbClient.h"
#include "Gbk.h"
#include "OpLog.h"
#include "Passwords.h"

namespace {

// The digest of password for the employee of this name, made as the database asks.
QString ProofFor(TConPool& pool, const QString& userName, const QString& password, THashKind* kind = nullptr)
{
    // The procedure's row carries the hash kind in column 0, the salt in column 1 and the round
    // count in column 2.
    const TFbResult s =
        pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_LOGIN_SALT(?)"), {TFbValue::FromText(userName)});
    // Only 1 selects MD5; any other value, including NULL read as 0, selects PBKDF2.
    const THashKind k = s.At(0, 0).AsInt64() == 1 ? THashKind::Md5 : THashKind::Pbkdf2;
    if (kind)
        *kind = k;
    return PasswordProof(password, k, s.At(0, 1).AsString().trimmed(), int(s.At(0, 2).AsInt64()));
}

}   // namespace

TLogin LogIn(TConPool& pool, const QString& userName, const QString& password)
{
    TLogin login;
    // A name GBK cannot hold belongs to no employee (and cannot be written in the log).
    if (userName.isEmpty() || !Gbk::Fits(userName) || userName.size() > 64)
        return login;
    // The token is cleared first, so no earlier session's token travels with the salt and login
    // calls.
    pool.SetSessionToken(QString());
    const QString proof = ProofFor(pool, userName, password);
    const TFbResult r = pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_LOGIN(?, ?)"),
                                     {TFbValue::FromText(userName), TFbValue::FromText(proof)});
    // Columns of SP_LOGIN: 0 the result, 1 the session token, 2 the employee ID, 3 the wait, 4 the
    // must-change flag, 5 whether the stored digest is the old one.
    const int result = int(r.At(0, 0).AsInt64());
    // Read before the switch, so a Wrong or Waiting outcome also carries the wait.
    login.WaitSeconds = int(r.At(0, 3).AsInt64());
    switch (result) {
    case 0: login.Outcome = TLoginOutcome::LoggedIn; break;
    case 2: login.Outcome = TLoginOutcome::Departed; return login;
    case 3: login.Outcome = TLoginOutcome::Waiting; return login;
    default: login.Outcome = TLoginOutcome::Wrong; return login;
    }
    login.UserId = r.At(0, 2).AsString().trimmed();
    login.MustChange = r.At(0, 4).AsInt64() == 1;
    login.DefaultPassword = password == DefaultPassword;
    // The token is set before the rehash below, so that SP_PASSWORD_OWN runs inside this
    // employee's session.
    pool.SetSessionToken(r.At(0, 1).AsString().trimmed());
    if (r.At(0, 5).AsInt64() == 1) {
        // The old unsalted digest is replaced now, while the password is at hand.
        const TPasswordHash h = MakePasswordHash(password);
        // The proof just accepted serves as the old password; the new salt, rounds and hash
        // replace the stored digest.
        pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_PASSWORD_OWN(?, ?, ?, ?, 1)"),
                     {TFbValue::FromText(proof), TFbValue::FromText(h.Salt), TFbValue::FromInt(h.Rounds),
                      TFbValue::FromText(h.Hash)});
    }
    return login;
}

void LogOut(TConPool& pool)
{
    // Without a session or a connection there is nothing to end. If SP_LOGOUT throws, the token is
    // left set.
    if (!pool.HasSession() || !pool.Connected())
        return;
    pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_LOGOUT"));
    pool.SetSessionToken(QString());
}

TTheUnit ReadTheUnit(TConPool& pool)
{
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT THEUNIT_NAME, PER_IN_CHAR, PHONE, ADDRESS FROM TB_THEUNIT"));
    TTheUnit unit;
    // Only the first row is read; an empty table leaves every text empty.
    if (r.RowCount() > 0) {
        unit.TheUnitName = r.At(0, 0).AsString();
        unit.PerInChar = r.At(0, 1).AsString();
        unit.Phone = r.At(0, 2).AsString();
        unit.Address = r.At(0, 3).AsString();
    }
    return unit;
}

void SaveTheUnit(TConPool& pool, const TTheUnit& unit)
{
    // The right is checked before any text, so an operator without it never learns which field
    // would be refused.
    RequireRight(pool, TFunction::TheUnit, rtAlter);
    const struct {
        const char* Caption;
        const QString& Text;
        int Chars;
    } texts[] = {{"单位名称", unit.TheUnitName, TheUnitNameChars},
                 {"负责人", unit.PerInChar, PerInCharChars},
                 {"联系电话", unit.Phone, TheUnitPhoneChars},
                 {"联系地址", unit.Address, TheUnitAddressChars}};
    // The fields are checked in table order, and the first refusal is thrown, naming that field.
    for (const auto& t : texts) {
        const QString wrong = TextRefusal(QString::fromUtf8(t.Caption), t.Text, t.Chars);
        if (!wrong.isEmpty())
            throw TValueRefused(wrong);
    }
    // The reads before and after the MERGE are in the same unit as the write, so the logged
    // differences are the ones this transaction made.
    pool.RunInUnit([&] {
        const TTheUnit before = ReadTheUnit(pool);
        // The table is meant to hold one row; every row it has is updated so that whichever
        // the reading finds first shows what was saved. A database without the row gets it here.
        pool.Execute(QStringLiteral("MERGE INTO TB_THEUNIT T "
                                    "USING (SELECT CAST(? AS VARCHAR(64)) AS N, CAST(? AS VARCHAR(16)) AS P, "
                                    "CAST(? AS VARCHAR(32)) AS H, CAST(? AS VARCHAR(128)) AS A FROM RDB$DATABASE) S "
                                    "ON (1 = 1) "
                                    "WHEN MATCHED THEN UPDATE SET THEUNIT_NAME = S.N, PER_IN_CHAR = S.P, PHONE = S.H, "
                                    "ADDRESS = S.A "
                                    "WHEN NOT MATCHED THEN INSERT (THEUNIT_NAME, PER_IN_CHAR, PHONE, ADDRESS) "
                                    "VALUES (S.N, S.P, S.H, S.A)"),
                     {TFbValue::FromText(unit.TheUnitName), TFbValue::FromText(unit.PerInChar),
                      TFbValue::FromText(unit.Phone), TFbValue::FromText(unit.Address)});
        // Re-read rather than taken from unit, so the log shows what the database really stored.
        const TTheUnit after = ReadTheUnit(pool);
        QVector<TFieldChange> changes;
        const struct {
            QString Caption;
            QString Before;
            QString After;
        } fields[] = {{QStringLiteral("单位名称"), before.TheUnitName, after.TheUnitName},
                      {QStringLiteral("负责人"), before.PerInChar, after.PerInChar},
                      {QStringLiteral("联系电话"), before.Phone, after.Phone},
                      {QStringLiteral("联系地址"), before.Address, after.Address}};
        // Values are compared trimmed: "123 " and "123" count as unchanged.
        for (const auto& f : fields)
            if (f.Before.trimmed() != f.After.trimmed())
                changes.push_back({f.Caption, f.Before.trimmed(), f.After.trimmed()});
        // Written even when nothing changed, with an empty change list.
        WriteOpLog(pool, {FunctionName(TFunction::TheUnit), OpAction::Edit, QString(), ChangesText(changes)});
    });
}

void ApplyRightRow(TRightInfo& info, const QString& read, const QString& append, const QString& alter,
                   const QString& del)
{
    // Only the text "1" grants; "0", an empty text or any other number grants nothing.
    const auto one = [](const QString& t) { return t.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0; };
    // Grants are OR-ed, so several rows with the same function name add up.
    if (one(read))
        info.Grants |= RightBit(rtRead);
    if (one(append))
        info.Grants |= RightBit(rtAppend);
    if (one(alter))
        info.Grants |= RightBit(rtAlter);
    if (one(del))
        info.Grants |= RightBit(rtDelete);
    // Applied after the OR, so a set without read is emptied, including what earlier rows granted.
    // For example, read=0 and alter=1 leaves 0, while an earlier row with read=1 keeps that later
    // alter.
    if (!HasRight(info.Grants, rtRead))
        info.Grants = 0;
}

void ReadRights(TConPool& pool, const QString& userId, TRightInfo (&rights)[RightCount])
{
    for (TRightInfo& info : rights)
        info.Grants = 0;
    bool ok = false;
    // An ID that is not a number leaves every entry empty and queries nothing.
    const qint64 id = userId.toLongLong(&ok);
    if (!ok)
        return;
    const TFbResult r =
        pool.Execute(QStringLiteral(
                         "SELECT FUNCTION_NAME,IS_READ,IS_APPEND,IS_ALTER,IS_DELETE FROM TB_RIGHT WHERE USER_ID=?"),
                     {TFbValue::FromInt(id)});
    for (int row = 0; row < r.RowCount(); ++row) {
        const QString name = r.At(row, 0).AsString();
        // A row is applied to every entry whose name matches.
        for (TRightInfo& info : rights)
            if (info.FunctionName.compare(name, Qt::CaseInsensitive) == 0)
                ApplyRightRow(info, r.At(row, 1).AsString(), r.At(row, 2).AsString(), r.At(row, 3).AsString(),
                              r.At(row, 4).AsString());
    }
}

TOperator AdministratorOperator()
{
    TOperator op;
    // Grants stay empty; Holds answers true for the administrator before looking at them.
    op.Id = 1;
    op.Name = AdministratorName;
    op.Administrator = true;
    return op;
}

TOperator MakeOperator(const QString& id, const QString& name, const TRightInfo (&rights)[RightCount])
{
    TOperator op;
    // An ID that does not parse gives 0, which LoggedIn treats as nobody.
    op.Id = id.trimmed().toLongLong();
    op.Name = name;
    // Administrator status comes from the name, not from the ID.
    op.Administrator = IsAdministrator(name);
    for (int i = 0; i < RightCount; ++i)
        op.Grants[i] = rights[i].Grants;
    return op;
}

bool ChangeOwnPassword(TConPool& pool, const QString& userName, const QString& oldPassword, const QString& newPassword)
{
    // The old proof is built the way the database asks for this name, as at login.
    const QString old = ProofFor(pool, userName, oldPassword);
    const TPasswordHash h = MakePasswordHash(newPassword);
    // The database checks the old password against the session's own employee and logs
    // 修改密码 (never the password); the new one is digested here, never sent.
    const TFbResult r = pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_PASSWORD_OWN(?, ?, ?, ?, 0)"),
                                     {TFbValue::FromText(old), TFbValue::FromText(h.Salt), TFbValue::FromInt(h.Rounds),
                                      TFbValue::FromText(h.Hash)});
    // True only when the procedure returns a row whose first column is 1.
    return r.RowCount() > 0 && r.At(0, 0).AsInt64() == 1;
}

bool ResetPassword(TConPool& pool, qint64 employeeId)
{
    RequireRight(pool, TFunction::Employee, rtAlter);
    // A fresh salt every time, so two reset employees do not share a stored hash.
    const TPasswordHash h = MakePasswordHash(DefaultPassword);
    const TFbResult r = pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_PASSWORD_RESET(?, ?, ?, ?)"),
                                     {TFbValue::FromInt(employeeId), TFbValue::FromText(h.Salt),
                                      TFbValue::FromInt(h.Rounds), TFbValue::FromText(h.Hash)});
    return r.RowCount() > 0 && r.At(0, 0).AsInt64() == 1;
}

qint64 CountEmptyStockLots(TConPool& pool)
{
    return pool.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE STOCK_COUNT = 0")).At(0, 0).AsInt64();
}

QString CarryForwardChanges(const QVector<qint64>& ids)
{
    // Example: IDs {5, 12} give the head, then "5", then ", 12". Lengths are counted in UTF-16
    // units.
    const QString head = QStringLiteral("删除数量为 0 的库存批次 %1 个，编号：").arg(ids.size());
    // Room for the tail that says the list goes on, so that no ID is cut in half.
    const QString more = QStringLiteral("…（共 %1 个）").arg(ids.size());
    QString text = head;
    for (int k = 0; k < ids.size(); ++k) {
        const QString item = (k ? QStringLiteral(", ") : QString()) + QString::number(ids[k]);
        // Room for the tail is kept at every step, so the tail always fits once it is needed. When
        // every ID fits, no tail is added. An empty list gives the head alone.
        if (text.size() + item.size() + more.size() > OpLogChangesLength) {
            text += more;
            return text;
        }
        text += item;
    }
    return text;
}

qint64 CarryForwardStock(TConPool& pool)
{
    RequireRight(pool, TFunction::CarryForward, rtAlter);
    QVector<qint64> ids;
    // The IDs are kept outside the unit, so the count returned is the one from the attempt that
    // committed.
    pool.RunInUnit([&] {
        ids.clear();   // a retried unit starts again
        // Each lot goes only while it still holds nothing, so one a sale or a stock-in changed
        // since the user was told the count stays. Firebird 3 returns from one row only, so the
        // block hands back the keys of the rows it did delete.
        const TFbResult r = pool.Execute(
            QStringLiteral("EXECUTE BLOCK RETURNS (ID INTEGER) AS "
                           "BEGIN "
                           "  FOR SELECT S.ID FROM TB_STOCK S WHERE S.STOCK_COUNT = 0 ORDER BY S.ID INTO :ID DO "
                           "  BEGIN "
                           "    DELETE FROM TB_STOCK T WHERE T.ID = :ID AND T.STOCK_COUNT = 0; "
                           "    IF (ROW_COUNT > 0) THEN SUSPEND; "
                           "  END "
                           "END"));
        for (int row = 0; row < r.RowCount(); ++row)
            ids.push_back(r.At(row, 0).AsInt64());
        if (!ids.isEmpty())
            WriteOpLog(pool,
                       {FunctionName(TFunction::CarryForward), OpAction::CarryForward, QString(),
                        CarryForwardChanges(ids)});
    });
    return ids.size();
}
