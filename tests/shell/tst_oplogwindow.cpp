// The operation log as the administrator reads it in the main window: chosen in the tree it
// lists the newest row first, its 查询 window narrows it by function and employee, it takes no
// 新增/修改; an operator without its grant is refused. A delete that meets a record another
// desk deleted says so, and logs nothing.
#include "ConPool.h"
#include "DataTool.h"
#include "DeskFixture.h"
#include "OpLog.h"
#include "FbClient.h"
#include "FunctionList.h"
#include "ListGrid.h"
#include "Mdi.h"
#include "OpLogFilter.h"
#include "Recorder.h"
#include "Session.h"
#include "StringGrid.h"
#include "WindowHead.h"
#include "Workstation.h"
#include "clsOpLog.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QtTest>

// Drives the main window through TDeskFixture, and reads every message box the window raises from
// the recorder that Rec points at.
class TestOpLogWindow : public QObject {
    Q_OBJECT

    TDeskFixture Desk;
    // Rec points into Desk's recorder. It is set in init and cleared in cleanup, so it is valid
    // only while a test runs.
    TRecorder* Rec = nullptr;
    // Each test builds Frm afresh in Session, and cleanup destroys it before the next test.
    std::unique_ptr<TfrmMdi> Frm;
    const QString LogName = FunctionName(TFunction::OpLog);

    // Returns the first cell of the first row as a 64-bit integer. A query that yields no row
    // reads as 0.
    qint64 Scalar(const QString& sql)
    {
        const TFbResult r = Desk.Look().Execute(sql);
        return r.Cells.empty() ? 0 : r.Cells[0].AsInt64();
    }

    // Logs in, grants logGrants on the log function and builds the window. The grant is written
    // before the window is built and again after it is shown, so the rights in force when the test
    // acts are logGrants. Passing 0 grants nothing.
    void Session(const QString& id, const QString& name, TRights logGrants = AllRights)
    {
        Desk.LogIn(id, name);
        Desk.Grant(LogName, logGrants);
        Frm = std::make_unique<TfrmMdi>(Desk.FolderPath());
        QVERIFY(Frm->Created());
        Frm->FormShow();
        Frm->show();
        Desk.Grant(LogName, logGrants);
    }

    QStringList Column(int col)
    {
        QStringList out;
        // Row 0 is skipped, and so is any row whose column 0 is empty; the values kept are
        // trimmed.
        for (int r = 1; r < Frm->strgrdMain()->RowCount(); ++r)
            if (!Frm->strgrdMain()->Cells(0, r).isEmpty())
                out << Frm->strgrdMain()->Cells(col, r).trimmed();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        // Seeds one employee, three log rows and one tool. These rows are shared by every test in
        // the class.
        Desk.Look().Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS, PW) VALUES "
                                           "(NEXT VALUE FOR GEN_EMPLOYEE_ID, '王师傅', 0, 'x')"));
        // A few days' rows: logins and failed logins, of two people.
        const auto login = [](qint64 id, const QString& name) {
            // An id of 0 is written with an empty id text rather than "0".
            WriteOpLogAs(*Pool, id, name, {OpAction::Login, OpAction::Login, id ? QString::number(id) : QString(), QString()});
        };
        login(1, QStringLiteral("管理员"));
        // A failed login under a name that has no employee row.
        WriteOpLogAs(*Pool, 0, QStringLiteral("张三"), {OpAction::Login, OpAction::LoginFailed, QString(), QStringLiteral("用户名或密码错误")});
        // The employee's id comes from the generator, so it is read back before his login is
        // written.
        const qint64 clerk = Scalar(QStringLiteral("SELECT ID FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = '王师傅'"));
        login(clerk, QStringLiteral("王师傅"));
        // Gives the delete test a row to select in the tool list.
        Desk.Look().Execute(QStringLiteral("INSERT INTO TB_TOOL (TOOL_NAME) VALUES ('千斤顶')"));
    }

    void init()
    {
        // Each test starts from a fresh folder.
        QVERIFY(Desk.NewFolder());
        Rec = &Desk.Record();
    }

    void cleanup()
    {
        Frm.reset();
        Desk.StopRecording();
        Rec = nullptr;
    }

    void cleanupTestCase() { Desk.TearDown(); }

    void listsNewestFirstAndFilters()
    {
        Session(QStringLiteral("1"), QStringLiteral("管理员"));
        QVERIFY(Frm->ChooseNode(LogName));
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        QVERIFY(dynamic_cast<TOpLogList*>(Frm->CurrentData()));
        const QStringList ids = Column(0);
        QVERIFY(ids.size() >= 3);
        // The first row holds the largest id, which is the newest record.
        QCOMPARE(ids[0].toLongLong(), Scalar(QStringLiteral("SELECT MAX(ID) FROM TB_OPLOG")));
        // Ids must fall strictly from row to row, so the list holds no duplicates and no
        // out-of-order rows.
        for (int k = 1; k < ids.size(); ++k)
            QVERIFY(ids[k - 1].toLongLong() > ids[k].toLongLong());
        // QTRY is used because the page text may be set after the list fills; it must equal the
        // table's total row count.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 %1 条记录").arg(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG"))));
        // Read only: nothing to add or edit.
        QVERIFY(!HasOption(Frm->dtbMain()->Enableds(), opNew));
        QVERIFY(HasOption(Frm->dtbMain()->Enableds(), opFind));

        // 查询: only the failed logins.
        OnNextDialog([](QWidget* w) {
            auto* f = qobject_cast<TfrmOpLogFilter*>(w);
            QVERIFY(f);
            // The default range must start before it ends.
            QVERIFY(f->dtpFrom->date() < f->dtpTo->date());
            f->cbbFunction->setCurrentText(QStringLiteral("登录"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        Click(Frm->dtbMain(), opFind);
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        const QStringList actions = Column(5);
        // Filtering on the 登录 function keeps successful and failed logins alike, so the list
        // length equals the rows with that function name.
        QCOMPARE(actions.size(), int(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE FUNCTION_NAME = '登录'"))));
        QVERIFY(actions.contains(QStringLiteral("登录失败")));
        for (const QString& f : Column(4))
            QCOMPARE(f, QStringLiteral("登录"));

        // And by one employee: his login alone.
        OnNextDialog([](QWidget* w) {
            auto* f = qobject_cast<TfrmOpLogFilter*>(w);
            QVERIFY(f);
            f->cbbEmployee->setCurrentText(QStringLiteral("王师傅"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        Click(Frm->dtbMain(), opFind);
        QCOMPARE(Column(2), QStringList{QStringLiteral("王师傅")});
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 1 条记录"));

        // A range backwards is refused in the window; cancelled, the list stays as it was.
        OnNextDialog([this](QWidget* w) {
            auto* f = qobject_cast<TfrmOpLogFilter*>(w);
            QVERIFY(f);
            // Setting From to one day after To makes the range run backwards.
            f->dtpFrom->setDate(f->dtpTo->date().addDays(1));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
            // After OK the window is still open and exactly one message has been recorded, so the
            // range was refused inside the window.
            QVERIFY(f->isVisible());
            QCOMPARE(Rec->Messages.size(), 1);
            f->reject();
        });
        Click(Frm->dtbMain(), opFind);
        // After the cancel, the list still holds the previous filter's single row.
        QCOMPARE(Column(2), QStringList{QStringLiteral("王师傅")});
    }

    // The 系统 menu's item chooses the same list.
    void menuItemChoosesTheList()
    {
        Session(QStringLiteral("1"), QStringLiteral("管理员"));
        QVERIFY(Frm->mnuOpLog);
        Frm->mnuOpLog->trigger();
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        QVERIFY(dynamic_cast<TOpLogList*>(Frm->CurrentData()));
    }

    void refusedWithoutItsGrant()
    {
        // This session has no grant on the log function.
        Session(QStringLiteral("1"), QStringLiteral("王师傅"), 0);
        QVERIFY(Frm->ChooseNode(LogName));
        QCOMPARE(Rec->Last(), QStringLiteral("权限不足！"));
        QVERIFY(!dynamic_cast<TOpLogList*>(Frm->CurrentData()));
    }

    // A delete of a record another desk deleted meanwhile says so, and logs nothing.
    void deleteOfAGoneRecordSaysSo()
    {
        Session(QStringLiteral("1"), QStringLiteral("管理员"));
        QVERIFY(Frm->ChooseNode(FunctionName(TFunction::Tool)));
        QVERIFY(Frm->strgrdMain()->RowCount() > 1);
        Frm->strgrdMain()->SetRow(1);
        // The click on row 1 makes it the current record that the delete acts on.
        Frm->strgrdMainClick();
        const QString id = Frm->strgrdMain()->Cells(0, 1).trimmed();
        // The row is deleted straight through the database, so the window still lists it.
        Desk.Look().Execute(QStringLiteral("DELETE FROM TB_TOOL WHERE ID = %1").arg(id));
        const qint64 logs = Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG"));
        // Answers the delete confirmation with Yes, so the delete goes ahead and meets the missing
        // row.
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Click(Frm->dtbMain(), opDelete);
        QCOMPARE(Rec->Last(), QStringLiteral("这条记录已被其他工作站删除，请刷新列表后再试。"));
        // The log count is unchanged, so the failed delete wrote no log row.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG")), logs);
    }
};

QTEST_MAIN(TestOpLogWindow)
#include "tst_oplogwindow.moc"
