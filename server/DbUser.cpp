/*
 * Sets up the database user that workstations attach as, and checks the server's master password.
 * PrepareWorkstationUser validates the name and password first, then attaches through the local
 * server as SYSDBA and runs two parameterised statements: the create-or-alter block, then the
 * grants script. Each statement gets the name upper-cased. The two warning functions return an
 * empty string when nothing is wrong, so callers test emptiness rather than a flag.
 */
#include "DbUser.h"

#include "DbAccount.h"
#include "FbClient.h"
#include "GrantsScript.h"

// GrantsScriptText holds UTF-8 bytes, so they are decoded as UTF-8 rather than Latin-1.
QString GrantsScript()
{
    return QString::fromUtf8(GrantsScriptText);
}

QString WorkstationUserProblem(const QString& user, const QString& password)
{
    // The name is checked before the password, so a bad name is the only problem reported even
    // when the password is also empty.
    if (!DbAccount::IsWorkstationUserName(user))
        return QStringLiteral("数据库用户名“%1”不可用：须以字母开头，只含字母、数字、_ 和 $，至多 31 个字符，且不能是 SYSDBA。")
            .arg(user);
    if (password.isEmpty())
        return QStringLiteral("数据库用户 %1 没有设置密码（dbpassword）。").arg(user);
    return QString();
}

namespace {

// DDL takes no parameters: the name and the password go in as values of a block that
// quotes them itself, so neither ever becomes part of the statement's text.
const char* const CreateOrAlter =
    "EXECUTE BLOCK (U VARCHAR(63) CHARACTER SET UNICODE_FSS = ?, P VARCHAR(1000) CHARACTER SET UTF8 = ?) AS "
    "BEGIN "
    "  EXECUTE STATEMENT 'CREATE OR ALTER USER \"' || REPLACE(U, '\"', '\"\"') || '\" PASSWORD ''' "
    "    || REPLACE(P, '''', '''''') || ''' USING PLUGIN Srp'; "
    "END";

// The EXISTS test makes dropping a user who is not in SEC$USERS do nothing rather than fail.
const char* const Drop =
    "EXECUTE BLOCK (U VARCHAR(63) CHARACTER SET UNICODE_FSS = ?) AS "
    "BEGIN "
    "  IF (EXISTS (SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = :U)) THEN "
    "    EXECUTE STATEMENT 'DROP USER \"' || REPLACE(U, '\"', '\"\"') || '\" USING PLUGIN Srp'; "
    "END";

}   // namespace

void CreateOrAlterWorkstationUser(TFbConnection& db, const QString& user, const QString& password)
{
    // All three statements get the same upper-cased name, so the quoted identifier created here is
    // the one the grants and the drop refer to; for example, "clerk" becomes "CLERK" in every
    // statement.
    db.Execute(QString::fromLatin1(CreateOrAlter), {TFbValue::FromText(user.toUpper()), TFbValue::FromText(password)});
}

void GrantWorkstationRights(TFbConnection& db, const QString& user)
{
    db.Execute(GrantsScript(), {TFbValue::FromText(user.toUpper())});
}

void DropWorkstationUser(TFbConnection& db, const QString& user)
{
    db.Execute(QString::fromLatin1(Drop), {TFbValue::FromText(user.toUpper())});
}

bool PrepareWorkstationUser(const QString& dataFile, const QString& user, const QString& password, QString* error)
{
    // Validation runs before any attachment, so an unusable name never reaches the server.
    const QString problem = WorkstationUserProblem(user, password);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    try {
        // Through the server, which alone may change its security database.
        TFbConnection db;
        db.Attach(QStringLiteral("localhost:") + dataFile, DbAccount::UserName(), DbAccount::MasterPassword());
        // If the create step succeeds and the grants fail, the user stays created; the catch only
        // reports.
        CreateOrAlterWorkstationUser(db, user, password);
        GrantWorkstationRights(db, user);
    } catch (const TFbError& e) {
        if (error)
            *error = QStringLiteral("无法设置工作站的数据库用户 %1：%2").arg(user.toUpper(), e.Text());
        return false;
    }
    return true;
}

QString MasterPasswordWarning(const QString& password, const QString& file)
{
    // An empty password is taken to mean the password file could not be read.
    if (password.isEmpty())
        return QStringLiteral("读不到数据库管理员（SYSDBA）的密码文件 %1，服务端无法连接数据库。"
                              "请以 root 身份运行 scripts/setup。")
            .arg(file);
    if (DbAccount::IsOldFixedPassword(password))
        return QStringLiteral("数据库管理员（SYSDBA）仍在使用早期版本统一的固定密码，任何见过该密码的人都能连接本机数据库。"
                              "请在服务器上以 root 身份运行一次 scripts/setup --new-master-password 更换为本机专用的随机密码。");
    return QString();
}
