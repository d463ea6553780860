// What the database itself enforces, tried with the workstations' own database user as a
// desk, and as someone who copied its password from configure.xml would: logins and their
// throttle, sessions that follow the employee, money and rights written only through the
// procedures that check the session, passwords nobody can read back.
#include "DbErrors.h"
#include "DbFixture.h"
#include "DbUser.h"
#include "Money.h"
#include "OpLog.h"
#include "Passwords.h"
#include "Rights.h"
#include "ServerState.h"
#include "Session.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtTest>

namespace {

const QString ClerkName = QStringLiteral("收银员甲");
const QString ClerkPassword = QStringLiteral("甲的密码1");
const QString GoneText = QStringLiteral("您的权限已变更，请重新登录。");

// The text of the error work throws; empty when it throws none.
template <class F> QString ErrorOf(F work)
{
    try {
        work();
    } catch (const std::exception& e) {
        const TErrorText t = DescribeError(e);
        return t.Text + QLatin1Char('|') + t.Detail + QLatin1Char('|') + FbErrorText(e);
    }
    return QString();
}

}   // namespace

// The slots share one fixture database, one workstation user and one clerk, and QtTest runs them
// in declaration order. The state each slot leaves behind matters: login failures cleared, the
// clerk active, his right to 收款 and his password put back.
class TestDbGuard : public QObject {
    Q_OBJECT

    TDbFixture Db;
    // The process id keeps the user name apart from other runs on the same server. The password is
    // a random 64-bit number written in base 36, at most 13 characters.
    QString User = QStringLiteral("TWT_%1").arg(QCoreApplication::applicationPid());
    QString UserPassword = QString::number(QRandomGenerator::system()->generate64(), 36);
    // Stays 0 until initTestCase stores the id that the INSERT returns.
    qint64 Clerk = 0;

    // Runs on the fixture's own connection, so the grants that bind the desks do not apply here.
    // It yields -1 when there is no row, so a missing row fails the comparison instead of
    // throwing.
    qint64 Scalar(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Db.Look().Execute(sql, params);
        return r.RowCount() ? r.At(0, 0).AsInt64() : -1;
    }

    // A desk as the program runs it: the installation's user, not SYSDBA.
    std::unique_ptr<TConPool> Desk()
    {
        // Each call attaches a separate pool with its own session, so an administrator desk and a
        // clerk desk can be logged in side by side.
        auto pool = std::make_unique<TConPool>();
        pool->SetAccount(User, UserPassword);
        pool->Open(Db.Location());
        return pool;
    }
    void AsOperator(TConPool& pool, qint64 id, const QString& name)
    {
        // The rights are read through the desk, as the workstation user. Employee 1 still gets
        // AdministratorOperator whatever was read; every other id gets an operator built from the
        // rights just loaded.
        TRightInfo rights[RightCount];
        for (int i = 0; i < RightCount; ++i)
            rights[i].FunctionName = FunctionNames()[i];
        ReadRights(pool, QString::number(id), rights);
        pool.SetOperator(id == 1 ? AdministratorOperator() : MakeOperator(QString::number(id), name, rights));
    }
    void SetRight(qint64 user, const QString& function, int read)
    {
        // Upserts only IS_READ. A row it inserts has append, alter and delete set to 0. It runs on
        // the fixture connection, so it does not go through SP_RIGHT_SET's session check; the
        // tests use it to give back a right they took away.
        Db.Look().Execute(QStringLiteral("MERGE INTO TB_RIGHT R USING (SELECT CAST(? AS INTEGER) AS U, "
                                         "CAST(? AS VARCHAR(32)) AS F, CAST(? AS SMALLINT) AS K FROM RDB$DATABASE) S "
                                         "ON R.USER_ID = S.U AND R.FUNCTION_NAME = S.F "
                                         "WHEN MATCHED THEN UPDATE SET IS_READ = S.K "
                                         "WHEN NOT MATCHED THEN INSERT (ID, USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ, "
                                         "IS_APPEND, IS_ALTER, IS_DELETE) "
                                         "VALUES (NEXT VALUE FOR GEN_RIGHT_ID, S.U, '命令按钮', S.F, S.K, 0, 0, 0)"),
                          {TFbValue::FromInt(user), TFbValue::FromText(function), TFbValue::FromInt(read)});
    }
    // An order settled with money owed, made behind the desks' backs.
    qint64 OwingOrder(const QString& due)
    {
        // IS_PAY 1 with PAID and EARNEST 0 makes a settled order that still owes all of DUE. For
        // example, due "100" owes 100 until a payment of 30 brings PAID to 30.
        return Db.Look()
            .Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, IS_PAY, DUE, PAID, EARNEST, SETTLE_TIME) "
                                    "VALUES ('京A10001', '车主', 1, ?, 0, 0, CURRENT_TIMESTAMP) RETURNING ID"),
                     {TFbValue::FromText(due)})
            .At(0, 0)
            .AsInt64();
    }

private slots:
    void initTestCase()
    {
        // On failure QVERIFY2 leaves initTestCase early; cleanupTestCase checks IsSetUp before it
        // drops anything.
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        // Made and granted as Haskett makes the installation's user.
        TFbConnection& dba = Db.Look();
        // The account is created or altered before the grants, since there must be a user to grant
        // to.
        CreateOrAlterWorkstationUser(dba, User, UserPassword);
        GrantWorkstationRights(dba, User);

        // STATUS 0 is the value the tests restore after setting 1, which LogIn reports as
        // Departed.
        Clerk = dba.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, STATUS) VALUES (?, 0) RETURNING ID"),
                            {TFbValue::FromText(ClerkName)})
                    .At(0, 0)
                    .AsInt64();
        // The clerk starts on KIND 2, the kind the administrator's row is upgraded to on its first
        // login, so no upgrade happens for him.
        const TPasswordHash h = MakePasswordHash(ClerkPassword);
        dba.Execute(QStringLiteral("INSERT INTO TB_PASSWORD (EMPLOYEE_ID, KIND, SALT, ROUNDS, HASH) VALUES (?, 2, ?, ?, ?)"),
                    {TFbValue::FromInt(Clerk), TFbValue::FromText(h.Salt), TFbValue::FromInt(h.Rounds),
                     TFbValue::FromText(h.Hash)});
        // Read on 收款 is the clerk's only right. The refusal test relies on this: his token may
        // take a payment on an order and nothing else.
        SetRight(Clerk, QStringLiteral("收款"), 1);
    }

    void cleanupTestCase()
    {
        // If set-up failed there is nothing to drop. A failing drop is swallowed so that TearDown
        // still runs.
        if (!Db.IsSetUp())
            return;
        try {
            DropWorkstationUser(Db.Look(), User);
        } catch (const TFbError&) {
        }
        Db.TearDown();
    }

    // Right, wrong, unknown and departed; the old MD5 digest once, then a salted hash.
    void logsInThroughTheDatabase()
    {
        auto desk = Desk();
        // The administrator's row starts as KIND 1. The first login with the default password must
        // rewrite it as KIND 2, and the second login shows the new hash still accepts the same
        // password.
        QCOMPARE(Scalar(QStringLiteral("SELECT KIND FROM TB_PASSWORD WHERE EMPLOYEE_ID = 1")), 1);
        TLogin a = LogIn(*desk, QStringLiteral("管理员"), QStringLiteral("123456"));
        QCOMPARE(int(a.Outcome), int(TLoginOutcome::LoggedIn));
        QVERIFY(a.DefaultPassword);
        QVERIFY(desk->HasSession());
        QCOMPARE(Scalar(QStringLiteral("SELECT KIND FROM TB_PASSWORD WHERE EMPLOYEE_ID = 1")), 2);
        QCOMPARE(int(LogIn(*desk, QStringLiteral("管理员"), QStringLiteral("123456")).Outcome),
                 int(TLoginOutcome::LoggedIn));

        // Each case also checks HasSession. After the first case succeeds, each wrong case must
        // leave no session, so a failed login does not keep the previous one's. Names with a quote
        // or an emoji must come back as Wrong, not as an error.
        const struct {
            QString Name;
            QString Password;
            TLoginOutcome Outcome;
        } cases[] = {{ClerkName, ClerkPassword, TLoginOutcome::LoggedIn},
                     {ClerkName, QStringLiteral("123456"), TLoginOutcome::Wrong},
                     {QStringLiteral("nobody"), ClerkPassword, TLoginOutcome::Wrong},
                     {QStringLiteral("x' OR '1'='1"), ClerkPassword, TLoginOutcome::Wrong},
                     {QStringLiteral("😀"), ClerkPassword, TLoginOutcome::Wrong}};
        for (const auto& c : cases) {
            const TLogin l = LogIn(*desk, c.Name, c.Password);
            QVERIFY2(l.Outcome == c.Outcome, qPrintable(c.Name + QLatin1Char('/') + c.Password));
            QCOMPARE(desk->HasSession(), c.Outcome == TLoginOutcome::LoggedIn);
        }
        // The STATUS is set back right after the check. The DELETE drops this test's failures for
        // the clerk so that wrongPasswordsSlowDown starts its count at one.
        Db.Look().Execute(QStringLiteral("UPDATE TB_EMPLOYEE SET STATUS = 1 WHERE ID = ?"), {TFbValue::FromInt(Clerk)});
        QCOMPARE(int(LogIn(*desk, ClerkName, ClerkPassword).Outcome), int(TLoginOutcome::Departed));
        Db.Look().Execute(QStringLiteral("UPDATE TB_EMPLOYEE SET STATUS = 0 WHERE ID = ?"), {TFbValue::FromInt(Clerk)});
        Db.Look().Execute(QStringLiteral("DELETE FROM TB_LOGIN_FAIL"));
        // Nobody's password is readable where the employees are: the column stays empty.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE PW IS NOT NULL")), 0);
    }

    // Five wrong passwords in a row make the name wait, longer each time; a right one resets it.
    void wrongPasswordsSlowDown()
    {
        auto desk = Desk();
        const QString name = ClerkName;
        // Failures one to four give no wait; only the fifth in a row sets one.
        for (int k = 1; k <= 4; ++k) {
            const TLogin l = LogIn(*desk, name, QStringLiteral("wrong%1").arg(k));
            QCOMPARE(int(l.Outcome), int(TLoginOutcome::Wrong));
            QCOMPARE(l.WaitSeconds, 0);
        }
        TLogin fifth = LogIn(*desk, name, QStringLiteral("wrong5"));
        QCOMPARE(int(fifth.Outcome), int(TLoginOutcome::Wrong));
        QCOMPARE(fifth.WaitSeconds, 30);
        // Waiting, even the right password is not tried.
        TLogin waiting = LogIn(*desk, name, ClerkPassword);
        QCOMPARE(int(waiting.Outcome), int(TLoginOutcome::Waiting));
        // The wait comes back as the time still left, so it is checked to be in the range 1 to 31
        // seconds rather than equal to 30.
        QVERIFY(waiting.WaitSeconds > 0 && waiting.WaitSeconds <= 31);
        QVERIFY(!desk->HasSession());
        // Another name is not held up by this one.
        QCOMPARE(int(LogIn(*desk, QStringLiteral("管理员"), QStringLiteral("123456")).Outcome),
                 int(TLoginOutcome::LoggedIn));

        // Moving WAIT_UNTIL one second into the past ends the wait without sleeping. The sixth
        // failure then waits 60 seconds, up from 30.
        Db.Look().Execute(QStringLiteral("UPDATE TB_LOGIN_FAIL SET WAIT_UNTIL = DATEADD(-1 SECOND TO CURRENT_TIMESTAMP)"));
        QCOMPARE(LogIn(*desk, name, QStringLiteral("wrong6")).WaitSeconds, 60);
        Db.Look().Execute(QStringLiteral("UPDATE TB_LOGIN_FAIL SET WAIT_UNTIL = DATEADD(-1 SECOND TO CURRENT_TIMESTAMP)"));
        // With the wait over, the right password logs in and the name's TB_LOGIN_FAIL row is gone,
        // which resets the count.
        QCOMPARE(int(LogIn(*desk, name, ClerkPassword).Outcome), int(TLoginOutcome::LoggedIn));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_LOGIN_FAIL WHERE LOGIN_NAME = ?"), {TFbValue::FromText(name)}), 0);
        // Every failure is in the log with the desk's address, never the password.
        QVERIFY(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE ACTION_NAME = '登录失败' AND EMPLOYEE_NAME = ? "
                                      "AND CLIENT_ADDRESS IS NOT NULL AND CHANGES NOT CONTAINING 'wrong'"),
                       {TFbValue::FromText(name)})
                >= 6);
        // Across the whole log, exactly one row records the 30-second wait.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE CHANGES CONTAINING '等待 30 秒'")), 1);
    }

    // With the workstations' credentials and nothing else, or a made-up or a clerk's token.
    void refusesWhatTheDesksCredentialsAloneWouldDo()
    {
        // This order owes 100. The payment statements below aim at it, and the clerk's own payment
        // of 30 lands on it at the end.
        const qint64 order = OwingOrder(QStringLiteral("100"));
        // The state is written on the fixture connection so the raw connection can be shown to
        // read it but not change it.
        WriteServerState(Db.Look(), ServerState::Damaged, QStringLiteral("索引损坏"));   // as Haskett, SYSDBA
        // Attached with only the workstation credentials and no login, so no session token is set
        // on this connection.
        TFbConnection raw;
        raw.Attach(Db.Location(), User, UserPassword);
        const QString o = QString::number(order);
        // These statements are refused with a valid session as well as without one, and the
        // clerk's loop below checks them again. TB_OPLOG cannot be counted directly, while V_OPLOG
        // can be read but shows no rows.
        const QStringList always = {
            QStringLiteral("SELECT HASH FROM TB_PASSWORD"),
            QStringLiteral("SELECT TOKEN FROM TB_SESSION"),
            QStringLiteral("SELECT PW FROM V_EMPLOYEE"),
            QStringLiteral("UPDATE TB_RIGHT SET IS_READ = 1, IS_ALTER = 1"),
            QStringLiteral("INSERT INTO TB_RIGHT (ID, USER_ID, FUNCTION_NAME, IS_READ) VALUES (99999, 2, '权限管理', 1)"),
            QStringLiteral("UPDATE TB_EMPLOYEE SET STATUS = 0"),
            QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME) VALUES ('新人')"),
            QStringLiteral("DELETE FROM TB_EMPLOYEE WHERE ID = 2"),
            QStringLiteral("UPDATE TB_PASSWORD SET HASH = 'x'"),
            QStringLiteral("INSERT INTO TB_PAYMENT (REPAIR_ID, KIND, METHOD_ID, AMOUNT) VALUES (%1, 2, 1, 100)").arg(o),
            QStringLiteral("UPDATE TB_PAYMENT SET AMOUNT = 0"),
            QStringLiteral("DELETE FROM TB_PAYMENT"),
            QStringLiteral("INSERT INTO TB_REPAIR_REVERSAL (REPAIR_ID, OPERATOR_ID, REASON, PARTS_BEFORE, LABOUR_BEFORE, "
                           "DISCOUNT_BEFORE, DUE_BEFORE, PAID_BEFORE) VALUES (%1, 1, 'x', 0, 0, 0, 0, 0)").arg(o),
            QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG"),
            QStringLiteral("UPDATE TB_OPLOG SET CHANGES = ''"),
            QStringLiteral("DELETE FROM TB_OPLOG"),
            QStringLiteral("UPDATE TB_REPAIR SET PAID = 100 WHERE ID = %1").arg(o),
            QStringLiteral("INSERT INTO TB_SERVER_STATE (NAME, VAL) VALUES ('DAMAGED', '')"),
            QStringLiteral("UPDATE TB_SERVER_STATE SET VAL = ''"),
            QStringLiteral("DELETE FROM TB_SERVER_STATE"),
        };
        // Procedures that check the session, plus an IS_PAY change, also checked. Without a
        // session they fail, with a made-up token they fail with GoneText, and with the clerk's
        // token they fail for lack of right. Entry 1 is replaced in notHis.
        const QStringList checked = {
            QStringLiteral("EXECUTE PROCEDURE SP_RIGHT_SET(%1, '权限管理', 1, 1, 1, 1)").arg(Clerk),
            QStringLiteral("EXECUTE PROCEDURE SP_PAYMENT_ADD(%1, NULL, 2, 1, 100, 1, NULL, NULL)").arg(o),
            QStringLiteral("EXECUTE PROCEDURE SP_REVERSAL_ADD(%1, 1, 'x', 0, 0, 0, 0, 0, NULL)").arg(o),
            QStringLiteral("EXECUTE PROCEDURE SP_PASSWORD_RESET(1, 'abcdef', 6000, 'abcdef')"),
            QStringLiteral("UPDATE TB_REPAIR SET IS_PAY = 0 WHERE ID = %1").arg(o),
        };
        // Empty text means the statement succeeded, so every refusal check asks for non-empty
        // text.
        const auto refused = [&](const QString& sql) { return ErrorOf([&] { raw.Execute(sql); }); };
        for (const QString& sql : always + checked)
            QVERIFY2(!refused(sql).isEmpty(), qPrintable(QStringLiteral("no session: ") + sql));
        QCOMPARE(raw.Execute(QStringLiteral("SELECT COUNT(*) FROM V_OPLOG")).At(0, 0).AsInt64(), 0);
        // What the server tells the desks they read, and cannot write themselves.
        QCOMPARE(ReadServerState(raw).value(ServerState::Damaged), QStringLiteral("索引损坏"));
        QVERIFY(!ErrorOf([&] { WriteServerState(raw, ServerState::Damaged, QString()); }).isEmpty());

        // Puts 64 'a' characters in TW_SESSION, a token no login issued. The checked statements
        // must then say GoneText, not merely fail.
        raw.Execute(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'TW_SESSION', ?) FROM RDB$DATABASE"),
                    {TFbValue::FromText(QString(64, QLatin1Char('a')))});
        for (const QString& sql : checked)
            QVERIFY2(refused(sql).contains(GoneText), qPrintable(QStringLiteral("made-up token: ") + sql));

        // The clerk's own session (he may only collect): his token opens nothing else.
        const TFbResult salt = raw.Execute(QStringLiteral("EXECUTE PROCEDURE SP_LOGIN_SALT(?)"), {TFbValue::FromText(ClerkName)});
        const QString proof =
            PasswordProof(ClerkPassword, THashKind::Pbkdf2, salt.At(0, 1).AsString().trimmed(), int(salt.At(0, 2).AsInt64()));
        const TFbResult in = raw.Execute(QStringLiteral("EXECUTE PROCEDURE SP_LOGIN(?, ?)"),
                                         {TFbValue::FromText(ClerkName), TFbValue::FromText(proof)});
        QCOMPARE(in.At(0, 0).AsInt64(), 0);
        // He may take payments on orders, not on counter sales.
        QStringList notHis = checked;
        // NULL for the order and 1 in the next place is the counter-sale form. The clerk's right
        // covers only orders, so every entry of notHis, this one included, must fail with 权限不足.
        notHis[1] = QStringLiteral("EXECUTE PROCEDURE SP_PAYMENT_ADD(NULL, 1, 2, 1, 100, 1, NULL, NULL)");
        for (const QString& sql : notHis)
            QVERIFY2(refused(sql).contains(QStringLiteral("权限不足")), qPrintable(QStringLiteral("clerk's token: ") + sql));
        for (const QString& sql : always)
            QVERIFY2(!refused(sql).isEmpty(), qPrintable(QStringLiteral("clerk's token: ") + sql));
        QCOMPARE(raw.Execute(QStringLiteral("SELECT COUNT(*) FROM V_OPLOG")).At(0, 0).AsInt64(), 0);
        // What he may do, he does as himself: the payment names him, whoever the desk said.
        const TFbResult paid = raw.Execute(QStringLiteral("EXECUTE PROCEDURE SP_PAYMENT_ADD(%1, NULL, 2, 1, 30, 1, NULL, NULL)").arg(o));
        QCOMPARE(Scalar(QStringLiteral("SELECT OPERATOR_ID FROM TB_PAYMENT WHERE ID = ?"), {paid.At(0, 0)}), Clerk);
        QCOMPARE(Scalar(QStringLiteral("SELECT CAST(PAID AS INTEGER) FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(order)}), 30);
        raw.Detach();
    }

    // Rights taken away, a departure or a reset password reach a desk that is logged in.
    void sessionsFollowTheEmployee()
    {
        // Two desks, two sessions: the administrator changes the clerk while the clerk's session
        // is open.
        auto admin = Desk();
        QCOMPARE(int(LogIn(*admin, QStringLiteral("管理员"), QStringLiteral("123456")).Outcome), int(TLoginOutcome::LoggedIn));
        AsOperator(*admin, 1, QStringLiteral("管理员"));
        auto clerk = Desk();
        QCOMPARE(int(LogIn(*clerk, ClerkName, ClerkPassword).Outcome), int(TLoginOutcome::LoggedIn));
        AsOperator(*clerk, Clerk, ClerkName);
        // A baseline: the right passes before anything changes, so the failures that follow come
        // from the changes.
        RequireRight(*clerk, TFunction::Collect, rtRead);

        // The administrator takes 收款 away: the clerk's next use of it is stopped.
        QVector<TRightRow> rows = LoadEmployeeRights(*admin, QString::number(Clerk), FunctionNames());
        // Only 收款 loses read. Saving through the administrator's desk ends the clerk's session, so
        // his next check meets GoneText rather than a stale yes.
        for (TRightRow& row : rows)
            if (row.FunctionName.trimmed() == QStringLiteral("收款"))
                row.IsRead = QStringLiteral("0");
        QCOMPARE(SaveEmployeeRights(*admin, QString::number(Clerk), rows).Error, QString());
        QVERIFY(ErrorOf([&] { RequireRight(*clerk, TFunction::Collect, rtRead); }).startsWith(GoneText));
        // Logged in again with the rights he had in mind, the database still says no.
        QCOMPARE(int(LogIn(*clerk, ClerkName, ClerkPassword).Outcome), int(TLoginOutcome::LoggedIn));
        // After logging in again the rights come from the database, so the same check now fails
        // with NoRightText, and CollectPayment fails too. SetRight then restores the right for the
        // steps that follow.
        QVERIFY(ErrorOf([&] { RequireRight(*clerk, TFunction::Collect, rtRead); }).startsWith(NoRightText));
        const qint64 order = OwingOrder(QStringLiteral("80"));
        QVERIFY(!ErrorOf([&] { CollectPayment(*clerk, order, {{CashMethodId, QStringLiteral("10")}}, Clerk); }).isEmpty());
        SetRight(Clerk, QStringLiteral("收款"), 1);

        // Set to 离职 while logged in: his next save stops.
        Db.Look().Execute(QStringLiteral("UPDATE TB_EMPLOYEE SET STATUS = 1 WHERE ID = ?"), {TFbValue::FromInt(Clerk)});
        // Departure ends the session too. The log write and the payment both stop with GoneText
        // until STATUS goes back to 0.
        QVERIFY(ErrorOf([&] { WriteOpLog(*clerk, {QStringLiteral("收款"), OpAction::Collect, QString(), QString()}); })
                    .startsWith(GoneText));
        QVERIFY(ErrorOf([&] { CollectPayment(*clerk, order, {{CashMethodId, QStringLiteral("10")}}, Clerk); })
                    .startsWith(GoneText));
        Db.Look().Execute(QStringLiteral("UPDATE TB_EMPLOYEE SET STATUS = 0 WHERE ID = ?"), {TFbValue::FromInt(Clerk)});

        // A reset password ends his session; the default one then must be changed.
        QCOMPARE(int(LogIn(*clerk, ClerkName, ClerkPassword).Outcome), int(TLoginOutcome::LoggedIn));
        // A reset also ends the session. The old password is then Wrong, and the default one logs
        // in with MustChange set.
        QVERIFY(ResetPassword(*admin, Clerk));
        QVERIFY(ErrorOf([&] { RequireRight(*clerk, TFunction::Collect, rtRead); }).startsWith(GoneText));
        QCOMPARE(int(LogIn(*clerk, ClerkName, ClerkPassword).Outcome), int(TLoginOutcome::Wrong));
        const TLogin fresh = LogIn(*clerk, ClerkName, QStringLiteral("123456"));
        QCOMPARE(int(fresh.Outcome), int(TLoginOutcome::LoggedIn));
        QVERIFY(fresh.MustChange);
        // A wrong current password leaves the password unchanged. The right one sets ClerkPassword
        // again, which clears MustChange and leaves the clerk as the later tests expect.
        QVERIFY(!ChangeOwnPassword(*clerk, ClerkName, QStringLiteral("not it"), ClerkPassword));
        QVERIFY(ChangeOwnPassword(*clerk, ClerkName, QStringLiteral("123456"), ClerkPassword));
        const TLogin again = LogIn(*clerk, ClerkName, ClerkPassword);
        QCOMPARE(int(again.Outcome), int(TLoginOutcome::LoggedIn));
        QVERIFY(!again.MustChange);
        // Salted: the same password twice is two different hashes.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(DISTINCT HASH) FROM TB_PASSWORD")),
                 Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PASSWORD")));
    }

    // The money functions of the program work as a desk with a session, and sign as it.
    void moneyIsWrittenAsTheSession()
    {
        // CollectPayment and ReverseCheckout both receive Clerk as their last argument, yet the
        // rows name employee 1. The operator comes from the session, not from that argument.
        auto admin = Desk();
        QCOMPARE(int(LogIn(*admin, QStringLiteral("管理员"), QStringLiteral("123456")).Outcome), int(TLoginOutcome::LoggedIn));
        AsOperator(*admin, 1, QStringLiteral("管理员"));
        const qint64 order = OwingOrder(QStringLiteral("100"));
        const QVector<qint64> ids = CollectPayment(*admin, order, {{CashMethodId, QStringLiteral("40")}}, Clerk);
        QCOMPARE(ids.size(), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT OPERATOR_ID FROM TB_PAYMENT WHERE ID = ?"), {TFbValue::FromInt(ids[0])}), 1);
        // 40 collected on an order owing 100 gives PAID 40; the reversal then sets IS_PAY back to
        // 0.
        QCOMPARE(Scalar(QStringLiteral("SELECT CAST(PAID AS INTEGER) FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(order)}), 40);
        ReverseCheckout(*admin, order, QStringLiteral("收错了"), Clerk);
        QCOMPARE(Scalar(QStringLiteral("SELECT OPERATOR_ID FROM TB_REPAIR_REVERSAL WHERE REPAIR_ID = ?"), {TFbValue::FromInt(order)}), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT IS_PAY FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(order)}), 0);
        // The log names the session's employee too, and the administrator may read it.
        QCOMPARE(admin->Execute(QStringLiteral("SELECT FIRST 1 EMPLOYEE_ID FROM V_OPLOG WHERE ACTION_NAME = ? ORDER BY ID DESC"),
                                {TFbValue::FromText(OpAction::Reverse)})
                     .At(0, 0)
                     .AsInt64(),
                 1);
        // After LogOut the same desk sees an empty V_OPLOG, since the view shows rows only to a
        // session.
        LogOut(*admin);
        QVERIFY(!admin->HasSession());
        QCOMPARE(admin->Execute(QStringLiteral("SELECT COUNT(*) FROM V_OPLOG")).At(0, 0).AsInt64(), 0);
    }
};

// GUI-less main, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestDbGuard)
#include "tst_dbguard.moc"
