// The operation log's writers against a real database: every list save and delete, the
// company data, a password change, an employee's rights and each login add exactly one row
// naming the function, the action, the record and what changed, in the transaction of the
// write (a write that fails or is rolled back leaves none); a password digest never reaches
// the log; a write the operator has no right to is refused before anything is written. The
// log list shows the newest row first, the last days by default, and its filters narrow it.
#include "Bills.h"
#include "ConPool.h"
#include "DbFixture.h"
#include "FbClient.h"
#include "FunctionList.h"
#include "ListSave.h"
#include "OpLog.h"
#include "Rights.h"
#include "Session.h"
#include "clsEmployee.h"
#include "clsOpLog.h"
#include "clsRepair.h"
#include "clsTool.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr qint64 Clerk = 2;
const QString ClerkName = QStringLiteral("王师傅");

// One row of TB_OPLOG as the tests compare it.
struct TLogRow {
    QString EmployeeId;   // "<null>" when none
    QString EmployeeName;
    QString Function;
    QString Action;
    QString Record;
    QString Changes;
};

TOperator ClerkWith(TFunction f, TRights grants)
{
    TOperator op;
    op.Id = Clerk;
    op.Name = ClerkName;
    op.Grants[RightIndex(f)] = grants;
    return op;
}

}   // namespace

class TestOpLog : public QObject {
    Q_OBJECT
    TDbFixture Db;

    TConPool& P() { return Db.Pool(); }

    qint64 Scalar(const QString& sql, const QVector<TFbValue>& params = {})
    {
        return Db.Look().Execute(sql, params).At(0, 0).AsInt64();
    }
    qint64 LogCount() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG")); }

    // The rows written after the one of ID after, oldest first.
    QVector<TLogRow> LogSince(qint64 after)
    {
        const TFbResult r = Db.Look().Execute(
            QStringLiteral("SELECT EMPLOYEE_ID, EMPLOYEE_NAME, FUNCTION_NAME, ACTION_NAME, RECORD_KEY, CHANGES "
                           "FROM TB_OPLOG WHERE ID > ? ORDER BY ID"),
            {TFbValue::FromInt(after)});
        QVector<TLogRow> rows;
        for (int k = 0; k < r.RowCount(); ++k) {
            auto cell = [&](int c) { return r.At(k, c).IsNull() ? QStringLiteral("<null>") : r.At(k, c).AsString().trimmed(); };
            rows.push_back({cell(0), cell(1), cell(2), cell(3), cell(4), cell(5)});
        }
        return rows;
    }
    qint64 LastLogId() { return Scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM TB_OPLOG")); }

    void AsAdministrator()
    {
        P().SetOperator(AdministratorOperator());
    }

    static void FillTool(TTool& t, const QString& id, const QString& name, const QString& count)
    {
        t.ClearValues();
        t.SetValue(QStringLiteral("ID"), id);
        t.SetValue(QStringLiteral("TOOL_NAME"), name);
        t.SetValue(QStringLiteral("TOOL_COUNT"), count);
        t.SetValue(QStringLiteral("BUY_DATE"), QStringLiteral("2024-03-01"));
        t.SetValue(QStringLiteral("MANUFACTURER"), QStringLiteral("世达"));
    }

    // A new tool saved as the operator; its ID.
    qint64 NewTool(const QString& name)
    {
        TTool t;
        FillTool(t, QStringLiteral("0"), name, QStringLiteral("2"));
        TSPResultInfo r;
        SaveListRecord(P(), t, TFunction::Tool, TExecMode::New, r);
        return r.Success ? r.Result : 0;
    }

    // Moves a log row back in time, as only an upgrade script run by SYSDBA may.
    void Age(qint64 id, int days)
    {
        Db.Look().Execute(QStringLiteral("EXECUTE BLOCK AS BEGIN "
                                         "RDB$SET_CONTEXT('USER_TRANSACTION', 'SCHEMA_UPGRADE', '1'); "
                                         "UPDATE TB_OPLOG SET LOG_TIME = DATEADD(-%1 DAY TO LOG_TIME) WHERE ID = %2; END")
                              .arg(days)
                              .arg(id));
    }

private slots:
    void initTestCase() { QVERIFY2(Db.SetUp(), qPrintable(Db.Error())); }
    void cleanupTestCase() { Db.TearDown(); }

    void init()
    {
        AsAdministrator();
        Db.Look().Execute(QStringLiteral("UPDATE OR INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS, PW) "
                                         "VALUES (2, '王师傅', 0, 'e10adc3949ba59abbe56e057f20f883e') MATCHING (ID)"));
        // Keys drawn later go past the one given here.
        Db.Look().Execute(QStringLiteral("SELECT GEN_ID(GEN_EMPLOYEE_ID, 10) FROM RDB$DATABASE"));
    }

    // 新增, 修改 and 删除 of a list record: one row each, with the record's ID and the fields
    // that changed under the list's captions.
    void listSaveAndDeleteLogOneRowEach()
    {
        const qint64 mark = LastLogId();
        const qint64 id = NewTool(QStringLiteral("扭力扳手"));
        QVERIFY(id > 0);
        TTool t;
        FillTool(t, QString::number(id), QStringLiteral("套筒扳手"), QStringLiteral("2"));
        TSPResultInfo r;
        SaveListRecord(P(), t, TFunction::Tool, TExecMode::Edit, r);
        QVERIFY(r.Success);
        t.ClearValues();
        t.SetValue(QStringLiteral("ID"), QString::number(id));
        SaveListRecord(P(), t, TFunction::Tool, TExecMode::Delete, r);
        QVERIFY(r.Success);

        const QVector<TLogRow> rows = LogSince(mark);
        QCOMPARE(rows.size(), 3);
        const QString key = QString::number(id);
        const QStringList actions = {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除")};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(rows[k].Function, QStringLiteral("工具管理"));
            QCOMPARE(rows[k].Action, actions[k]);
            QCOMPARE(rows[k].Record, key);
            QCOMPARE(rows[k].EmployeeId, QStringLiteral("1"));
            QCOMPARE(rows[k].EmployeeName, QStringLiteral("管理员"));
        }
        QVERIFY2(rows[0].Changes.contains(QStringLiteral("工具名称： → 扭力扳手")), qPrintable(rows[0].Changes));
        QVERIFY2(rows[0].Changes.contains(QStringLiteral("生产厂家： → 世达")), qPrintable(rows[0].Changes));
        // An edit names only what changed.
        QCOMPARE(rows[1].Changes, QStringLiteral("工具名称：扭力扳手 → 套筒扳手"));
        QVERIFY2(rows[2].Changes.contains(QStringLiteral("工具名称：套筒扳手 → ")), qPrintable(rows[2].Changes));
    }

    // A new employee's default password digest is a change the log names but never shows.
    void passwordDigestNeverLogged()
    {
        const qint64 mark = LastLogId();
        TEmployee e;
        e.SetValue(QStringLiteral("ID"), QStringLiteral("0"));
        e.SetValue(QStringLiteral("EMPLOYEE_NAME"), QStringLiteral("钱七"));
        e.SetValue(QStringLiteral("SEX"), QStringLiteral("1"));
        e.SetValue(QStringLiteral("STATUS"), QStringLiteral("0"));
        TSPResultInfo r;
        SaveListRecord(P(), e, TFunction::Employee, TExecMode::New, r);
        QVERIFY(r.Success);
        const qint64 id = r.Result;
        // The new employee has the default password, salted and hashed, to change at his first
        // login; his password is nowhere in the log or in his row.
        QCOMPARE(Scalar(QStringLiteral("SELECT KIND * 10 + MUST_CHANGE FROM TB_PASSWORD WHERE EMPLOYEE_ID = ?"),
                        {TFbValue::FromInt(id)}),
                 qint64(21));
        const TLogin first = LogIn(P(), QStringLiteral("钱七"), QStringLiteral("123456"));
        QCOMPARE(int(first.Outcome), int(TLoginOutcome::LoggedIn));
        QVERIFY(first.MustChange);
        QVERIFY(!ChangeOwnPassword(P(), QStringLiteral("钱七"), QStringLiteral("654321"), QStringLiteral("七的密码")));
        QVERIFY(ChangeOwnPassword(P(), QStringLiteral("钱七"), QStringLiteral("123456"), QStringLiteral("七的密码")));
        LogOut(P());

        QVector<TLogRow> rows = LogSince(mark);
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const TLogRow& r) { return r.Action == QStringLiteral("登录"); }),
                   rows.end());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].Function, QStringLiteral("人事档案"));
        QCOMPARE(rows[0].Action, QStringLiteral("新增"));
        QCOMPARE(rows[0].Record, QString::number(id));
        QVERIFY2(rows[0].Changes.contains(QStringLiteral("姓名： → 钱七")), qPrintable(rows[0].Changes));
        QCOMPARE(rows[1].Function, QStringLiteral("修改密码"));
        QCOMPARE(rows[1].Action, QStringLiteral("修改密码"));
        QCOMPARE(rows[1].Record, QString::number(id));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE CHANGES CONTAINING ? OR CHANGES CONTAINING ?"),
                        {TFbValue::FromText(QStringLiteral("123456")), TFbValue::FromText(QStringLiteral("七的密码"))}),
                 qint64(0));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE PW IS NOT NULL")), qint64(0));
    }

    // A save the procedure refuses, and one whose unit is rolled back after it, leave no row;
    // a record another desk deleted meanwhile is said so.
    void failedWritesLeaveNoRow()
    {
        const qint64 id = NewTool(QStringLiteral("千斤顶"));
        QVERIFY(id > 0);
        Db.Look().Execute(QStringLiteral("DELETE FROM TB_TOOL WHERE ID = ?"), {TFbValue::FromInt(id)});
        const qint64 before = LogCount();
        for (TExecMode mode : {TExecMode::Edit, TExecMode::Delete}) {
            TTool t;
            FillTool(t, QString::number(id), QStringLiteral("千斤顶二"), QStringLiteral("1"));
            TSPResultInfo r;
            SaveListRecord(P(), t, TFunction::Tool, mode, r);
            QVERIFY(!r.Success);
            QCOMPARE(ListSaveFailure(P(), t, mode, QString::number(id)), RecordGoneText);
        }
        QCOMPARE(LogCount(), before);

        // The row goes with the write: a unit undone after the save takes both back.
        const qint64 tools = Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_TOOL"));
        QVERIFY_THROWS_EXCEPTION(TFbError, P().RunInTransaction([&] {
            QVERIFY(NewTool(QStringLiteral("举升机")) > 0);
            throw TFbError(QStringLiteral("后面的一步失败了"));
        }));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_TOOL")), tools);
        QCOMPARE(LogCount(), before);

        // A record that is still there but refused says why, not that it is gone.
        Db.Look().Execute(QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE, IS_PAY) "
                                         "VALUES (777, '浙A77777', '张三', '1', 1)"));
        TRepair order;
        QCOMPARE(ListSaveFailure(P(), order, TExecMode::Delete, QStringLiteral("777")),
                 order.DeleteRefusal(P(), QStringLiteral("777")));
        QVERIFY(!order.DeleteRefusal(P(), QStringLiteral("777")).isEmpty());
    }

    // Each mode needs its own right; without it nothing is written, not even the log.
    void listSaveNeedsTheRight_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("grants");
        QTest::addColumn<bool>("allowed");
        const TRights read = RightBit(rtRead);
        QTest::newRow("新增 without 新增") << int(TExecMode::New) << int(read | RightBit(rtAlter)) << false;
        QTest::newRow("新增 with 新增") << int(TExecMode::New) << int(read | RightBit(rtAppend)) << true;
        QTest::newRow("修改 without 修改") << int(TExecMode::Edit) << int(AllRights & ~RightBit(rtAlter)) << false;
        QTest::newRow("修改 with 修改") << int(TExecMode::Edit) << int(read | RightBit(rtAlter)) << true;
        QTest::newRow("删除 without 删除") << int(TExecMode::Delete) << int(AllRights & ~RightBit(rtDelete)) << false;
        QTest::newRow("删除 with 删除") << int(TExecMode::Delete) << int(read | RightBit(rtDelete)) << true;
        QTest::newRow("nothing at all") << int(TExecMode::Edit) << 0 << false;
    }

    void listSaveNeedsTheRight()
    {
        QFETCH(int, mode);
        QFETCH(int, grants);
        QFETCH(bool, allowed);
        const qint64 id = NewTool(QStringLiteral("气动扳手"));
        QVERIFY(id > 0);
        const qint64 tools = Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_TOOL"));
        const qint64 mark = LastLogId();
        P().SetOperator(ClerkWith(TFunction::Tool, TRights(grants)));
        TTool t;
        FillTool(t, TExecMode(mode) == TExecMode::New ? QStringLiteral("0") : QString::number(id),
                 QStringLiteral("电动扳手"), QStringLiteral("3"));
        TSPResultInfo r;
        if (!allowed) {
            QVERIFY_THROWS_EXCEPTION(TBillRefused, SaveListRecord(P(), t, TFunction::Tool, TExecMode(mode), r));
            QVERIFY(!r.Success);
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_TOOL")), tools);
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_TOOL WHERE ID = ? AND TOOL_NAME = '气动扳手'"),
                            {TFbValue::FromInt(id)}),
                     qint64(1));
            QCOMPARE(LogSince(mark).size(), 0);
            return;
        }
        SaveListRecord(P(), t, TFunction::Tool, TExecMode(mode), r);
        QVERIFY(r.Success);
        const QVector<TLogRow> rows = LogSince(mark);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].EmployeeId, QString::number(Clerk));
        QCOMPARE(rows[0].EmployeeName, ClerkName);
    }

    // 本单位: the administrator's save is logged with what changed; a clerk without 修改 on it
    // is refused and nothing is written.
    void theUnitSaveLogsAndNeedsItsRight()
    {
        Db.Look().Execute(QStringLiteral("DELETE FROM TB_THEUNIT"));
        Db.Look().Execute(QStringLiteral("INSERT INTO TB_THEUNIT (THEUNIT_NAME, PER_IN_CHAR, PHONE, ADDRESS) "
                                         "VALUES ('文澜汽修', '周师傅', '0571-1', '文一路')"));
        const qint64 mark = LastLogId();
        SaveTheUnit(P(), {QStringLiteral("文澜汽车修理厂"), QStringLiteral("周师傅"), QStringLiteral("0571-2"),
                          QStringLiteral("文一路")});
        QVector<TLogRow> rows = LogSince(mark);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Function, QStringLiteral("本单位"));
        QCOMPARE(rows[0].Action, QStringLiteral("修改"));
        QCOMPARE(rows[0].Changes, QStringLiteral("单位名称：文澜汽修 → 文澜汽车修理厂；联系电话：0571-1 → 0571-2"));

        for (TRights grants : {TRights(0), TRights(RightBit(rtRead) | RightBit(rtAppend) | RightBit(rtDelete))}) {
            P().SetOperator(ClerkWith(TFunction::TheUnit, grants));
            const qint64 again = LastLogId();
            try {
                SaveTheUnit(P(), {QStringLiteral("别人的厂"), QString(), QString(), QString()});
                QFAIL("a clerk without 修改 on 本单位 saved it");
            } catch (const TBillRefused& e) {
                QCOMPARE(e.Text(), QStringLiteral("权限不足！"));
            }
            QCOMPARE(ReadTheUnit(P()).TheUnitName, QStringLiteral("文澜汽车修理厂"));
            QCOMPARE(LogSince(again).size(), 0);
        }
        // With the right, a clerk may.
        P().SetOperator(ClerkWith(TFunction::TheUnit, RightBit(rtRead) | RightBit(rtAlter)));
        SaveTheUnit(P(), {QStringLiteral("文澜汽修"), QStringLiteral("周师傅"), QString(), QString()});
        rows = LogSince(mark);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].EmployeeName, ClerkName);
    }

    // An employee's rights: the administrator's save is one row naming the employee and each
    // flag that changed; anyone else is refused and nothing changes.
    void rightsSaveLogsTheChangedFlags()
    {
        const QString sales = FunctionName(TFunction::Sales);
        QVector<TRightRow> rows = LoadEmployeeRights(P(), QString::number(Clerk), FunctionNames());
        for (TRightRow& row : rows) {
            row.IsRead = row.IsAppend = row.IsAlter = row.IsDelete = QStringLiteral("0");
        }
        QVERIFY(SaveEmployeeRights(P(), QString::number(Clerk), rows).Ok());
        const qint64 mark = LastLogId();
        for (TRightRow& row : rows)
            if (row.FunctionName.trimmed() == sales) {
                row.IsRead = QStringLiteral("1");
                row.IsAlter = QStringLiteral("1");
            }
        QVERIFY(SaveEmployeeRights(P(), QString::number(Clerk), rows).Ok());
        QVector<TLogRow> log = LogSince(mark);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].Function, QStringLiteral("权限管理"));
        QCOMPARE(log[0].Action, QStringLiteral("保存"));
        QCOMPARE(log[0].Record, QString::number(Clerk));
        QCOMPARE(log[0].Changes,
                 QStringLiteral("员工：王师傅；配件销售.浏览：0 → 1；配件销售.修改：0 → 1"));

        // Saved again unchanged: still one row, naming only the employee.
        QVERIFY(SaveEmployeeRights(P(), QString::number(Clerk), rows).Ok());
        log = LogSince(mark);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[1].Changes, QStringLiteral("员工：王师傅"));

        P().SetOperator(ClerkWith(TFunction::Sales, AllRights));
        for (TRightRow& row : rows)
            row.IsDelete = QStringLiteral("1");
        const TRightSaveReport refused = SaveEmployeeRights(P(), QString::number(Clerk), rows);
        QCOMPARE(refused.Error, QStringLiteral("权限不足！"));
        QCOMPARE(LogSince(mark).size(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT WHERE USER_ID = ? AND IS_DELETE = 1"),
                        {TFbValue::FromInt(Clerk)}),
                 qint64(0));
    }

    // A login is signed with the employee; a failed one with the name typed and nobody's ID.
    void loginsAreLogged()
    {
        const qint64 mark = LastLogId();
        QCOMPARE(int(LogIn(P(), QStringLiteral("管理员"), QStringLiteral("123456")).Outcome), int(TLoginOutcome::LoggedIn));
        LogOut(P());
        QCOMPARE(int(LogIn(P(), QStringLiteral("不存在的人"), QStringLiteral("x")).Outcome), int(TLoginOutcome::Wrong));
        const QVector<TLogRow> rows = LogSince(mark);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].Function, QStringLiteral("登录"));
        QCOMPARE(rows[0].Action, QStringLiteral("登录"));
        QCOMPARE(rows[0].EmployeeId, QStringLiteral("1"));
        QCOMPARE(rows[0].EmployeeName, QStringLiteral("管理员"));
        QCOMPARE(rows[1].Function, QStringLiteral("登录"));
        QCOMPARE(rows[1].Action, QStringLiteral("登录失败"));
        QCOMPARE(rows[1].EmployeeId, QStringLiteral("<null>"));
        QCOMPARE(rows[1].EmployeeName, QStringLiteral("不存在的人"));
    }

    // The list: newest first, the last days unless a range is chosen, narrowed by employee and
    // function; the count stays within the range.
    void logListNewestFirstAndFiltered()
    {
        const qint64 a = NewTool(QStringLiteral("甲"));
        const qint64 aLog = LastLogId();
        WriteOpLogAs(P(), Clerk, ClerkName, {OpAction::Login, OpAction::Login, QString::number(Clerk), QString()});
        const qint64 loginLog = LastLogId();
        const qint64 b = NewTool(QStringLiteral("乙"));
        const qint64 bLog = LastLogId();
        QVERIFY(a > 0 && b > 0);
        Age(aLog, 30);   // a month old

        TDataSetLoan set(&P());
        TOpLogList list;
        OpenOpLog(list, set.get(), TOpLogFilter());
        // What the default view counts is what the last seven days hold.
        QCOMPARE(qint64(list.TotalCount),
                 Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE LOG_TIME >= DATEADD(-6 DAY TO CURRENT_DATE)")));
        QVERIFY(list.CountSQL().contains(QStringLiteral("LOG_TIME >=")));
        const QVector<QStringList> page = list.PageRows();
        QVERIFY(page.size() >= 2);
        QCOMPARE(page[0][0], QString::number(bLog));
        for (int k = 1; k < page.size(); ++k)
            QVERIFY(page[k - 1][0].toLongLong() > page[k][0].toLongLong());
        for (const QStringList& row : page)
            QVERIFY(row[0] != QString::number(aLog));

        const QDate today = DatabaseToday(P());
        TOpLogFilter month;
        month.From = today.addDays(-40);
        month.To = today;
        OpenOpLog(list, set.get(), month);
        QCOMPARE(qint64(list.TotalCount), LogCount());

        TOpLogFilter tools = month;
        tools.Function = FunctionName(TFunction::Tool);
        OpenOpLog(list, set.get(), tools);
        QCOMPARE(qint64(list.TotalCount),
                 Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE FUNCTION_NAME = '工具管理'")));
        for (const QStringList& row : list.PageRows())
            QCOMPARE(row[4], QStringLiteral("工具管理"));

        TOpLogFilter clerk = month;
        clerk.EmployeeId = Clerk;
        clerk.To = today.addDays(-1);   // a range that ends before today holds none of today's
        OpenOpLog(list, set.get(), clerk);
        QCOMPARE(list.TotalCount, 0);
        clerk.To = today;
        OpenOpLog(list, set.get(), clerk);
        QVERIFY(list.TotalCount >= 1);
        QVERIFY(list.PageRows().size() >= 1);
        QCOMPARE(list.PageRows()[0][0], QString::number(loginLog));
        list.Close();
    }
};

QTEST_GUILESS_MAIN(TestOpLog)
#include "tst_oplog.moc"
