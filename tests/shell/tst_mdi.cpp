// The main window as an operator uses it: permissions, choosing lists, paging, find,
// export, delete, the address-book chooser, carry-forward and the exit question.
#include "Bills.h"
#include "ConPool.h"
#include "ListGrid.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Dic.h"
#include "FbClient.h"
#include "Filter.h"
#include "Find.h"
#include "Functions.h"
#include "Gbk.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Mdi.h"
#include "PartSearch.h"
#include "Password.h"
#include "Payment.h"
#include "Recorder.h"
#include "Repair.h"
#include "Sales.h"
#include "Storage.h"
#include "StringGrid.h"
#include "DeskFixture.h"
#include "Workstation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Operator name the administrator logs in with; the address-book case also checks that no row
// holds it.
const QString Admin = QStringLiteral("管理员");

// Reads a file as UTF-8 lines split on CRLF and returns an empty list when the file cannot be
// opened.
QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QStringList lines = QString::fromUtf8(all).split(QStringLiteral("\r\n"));   // ASCII-safe split
    // A file that ends with CRLF leaves one empty piece after the split, so dropping it makes the
    // count equal the number of written lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The export's lines as the user's spreadsheet reads them: GBK.
QStringList ReadGbkLines(const QString& path)
{
    // Same as ReadLines, except the bytes go through the GBK decoder before the split, so the
    // Chinese header cells compare equal.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Splitting happens after decoding, so a CRLF is only looked for in the decoded text.
    QStringList lines = Gbk::Decode(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}   // namespace

// Drives the real main window against a test database. Qt Test runs the slots in declaration
// order, so later cases see the rows, rights and lots that earlier cases leave behind.
class TestMdi : public QObject {
    Q_OBJECT

    TDeskFixture Desk;   // its Look() looks at what the window wrote
    TRecorder* Rec = nullptr;   // the fixture's, for the case running
    // Owned here and reset in cleanup before recording stops, so any message shown while the
    // window goes away is still recorded.
    std::unique_ptr<TfrmMdi> Frm;

    // Returns the first cell of the query's result as text, or an empty string when there are no
    // rows. The callers compare that against "0", "1" or an ID.
    QString Scalar(const QString& sql)
    {
        const TFbResult r = Desk.Look().Execute(sql);
        // An empty result is how a missing row shows up, so checks like !id.isEmpty() depend on
        // this branch.
        return r.Cells.empty() ? QString() : r.Cells[0].AsString();
    }

    // The first row of the shown page whose order is still open: a settled one is neither
    // edited nor deleted.
    int OpenOrderRow()
    {
        for (int r = 1; r < Frm->strgrdMain()->RowCount(); ++r) {
            const QString id = Frm->strgrdMain()->Cells(0, r).trimmed();
            if (!id.isEmpty() && Scalar(QStringLiteral("SELECT IS_PAY FROM TB_REPAIR WHERE ID = %1").arg(id)) == "0")
                return r;
        }
        return 0;
    }

    // A logged-in session of the given operator (ID and name).
    void Session(const QString& id, const QString& name)
    {
        Desk.LogIn(id, name);
        // The window is built on the case's own program folder, which init made fresh.
        Frm = std::make_unique<TfrmMdi>(Desk.FolderPath());
        // Its start took the settings' account; a lost attachment is made again with the pool's
        // account, and the test database knows only the tests' own.
        WorkAsOwner();
        // Creation is checked before FormShow and show, because showing a window whose start
        // failed would only hide the real fault.
        QVERIFY(Frm->Created());
        Frm->FormShow();
        Frm->show();
    }

    // Adds a stock lot of the given count for the lowest commodity ID and returns the new lot's
    // ID. The carry-forward cases change and check that lot through the ID.
    qint64 AddLot(int count)
    {
        // RETURNING hands back the generated ID as the single cell of the result, which At(0, 0)
        // reads.
        return Desk.Look()
            .Execute(QStringLiteral("INSERT INTO TB_STOCK (ID, COMMODITY_ID, STOCK_COUNT) VALUES (NEXT VALUE FOR "
                                    "GEN_STOCK_ID, (SELECT MIN(ID) FROM TB_COMMODITY), ?) RETURNING ID"),
                     {TFbValue::FromInt(count)})
            .At(0, 0)
            .AsInt64();
    }

private slots:
    // Builds the data shared by every case: the orders, a second operator with limited rights, and
    // a catalogue part.
    void initTestCase()
    {
        // Without the fixture nothing else can run, so its error text is the failure message.
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        // 250 orders, the first 40 settled; one owner with a quote in the name.
        Desk.Look().Execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 250) DO BEGIN "
            "INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE, IS_PAY, ACCEPTER_ID, OPERATOR_ID) VALUES "
            "(NEXT VALUE FOR GEN_REPAIR_ID, '京A' || LPAD(:I, 5, '0'), IIF(:I = 7, 'O''Brien', '车主' || :I), '139', "
            "IIF(:I <= 40, 1, 0), 1, 1); I = I + 1; END END"));
        // An operator who may read the repairs but not the suppliers.
        Desk.Look().Execute(
            QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, PW) VALUES (NEXT VALUE FOR GEN_EMPLOYEE_ID, "
                           "'Li', 'e10adc3949ba59abbe56e057f20f883e')"));
        // Li's ID comes from the database because the generator chose it; the rights rows below
        // need it as USER_ID.
        const QString li = Scalar(QStringLiteral("SELECT ID FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = 'Li'"));
        // Repair registration is readable and deletable for Li, but he cannot append or alter,
        // which the refusal case relies on.
        Desk.Look().Execute(
            QStringLiteral("INSERT INTO TB_RIGHT (ID, USER_ID, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, IS_DELETE) "
                           "VALUES (NEXT VALUE FOR GEN_RIGHT_ID, %1, '送修登记', 1, 0, 0, 1)")
                .arg(li));
        // The supplier row has every grant except read, and readRights shows that a row without
        // read grants nothing, so choosing 供应商 is refused.
        Desk.Look().Execute(
            QStringLiteral("INSERT INTO TB_RIGHT (ID, USER_ID, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, IS_DELETE) "
                           "VALUES (NEXT VALUE FOR GEN_RIGHT_ID, %1, '供应商', 0, 1, 1, 1)")
                .arg(li));
        // A part of the catalogue for the lots of the carry-forward.
        Desk.Look().Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES ('测试配件')"));
    }

    void init()
    {
        QVERIFY(Desk.NewFolder());   // a program folder of its own for every case
        // Points at the fixture's recorder for this case; messages, answers and file names go
        // through it.
        Rec = &Desk.Record();
    }

    void cleanup()
    {
        // A Yes is queued so that any question asked while the window is destroyed gets an answer
        // instead of waiting.
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        // Dropping the window before StopRecording keeps its teardown messages inside this case's
        // record.
        Frm.reset();
        Desk.StopRecording();
        Rec = nullptr;
    }

    void cleanupTestCase() { Desk.TearDown(); }

    // Checks the window right after login, before any list is chosen.
    void startState()
    {
        Session(QStringLiteral("1"), Admin);
        QCOMPARE(Frm->windowTitle(), QStringLiteral("汽修管理系统"));
        QCOMPARE(Frm->lblTip()->text(), QStringLiteral("业务导航"));
        // With no list open, only refresh, new and export are enabled.
        QCOMPARE(Frm->dtbMain()->Enableds(), OptionBit(opRefresh) | OptionBit(opNew) | OptionBit(opExport));
        // Panel 0 is the narrow empty one; then version, operator and server address.
        QCOMPARE(Frm->MainText(0), QString());
        QVERIFY(Frm->MainText(1).startsWith(QStringLiteral("文件版本：")));
        QCOMPARE(Frm->MainText(2), QStringLiteral("操作员:管理员"));
        QCOMPARE(Frm->MainText(3), QStringLiteral("服务器IP：127.0.0.1"));
        QCOMPARE(Frm->PageText(0), QStringLiteral("共   条记录"));
        QVERIFY(Frm->mnuRight->isEnabled());
        // The administrator is given every grant for every function.
        for (const TRightInfo& info : Symbol.Rights)
            QCOMPARE(info.Grants, AllRights);
        QVERIFY(!Symbol.TheUnit.TheUnitName.isEmpty());
        // A root node does nothing.
        QVERIFY(Frm->ChooseNode(QStringLiteral("维修业务")));
        // Choosing a root node leaves no data set open and shows no message.
        QVERIFY(Frm->CurrentData() == nullptr);
        QVERIFY(Rec->Messages.isEmpty());
    }

    // The paging counts come from 250 orders at 100 a page: pages of 100, 100 and 50, so there are
    // 3 pages and the first page's grid has 101 rows including the header.
    void pagesThroughTwoHundredFiftyOrders()
    {
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        QVERIFY(Frm->CurrentData());
        QCOMPARE(Symbol.ModuleName, QStringLiteral("送修登记"));
        QCOMPARE(Frm->lblTip()->text(), QStringLiteral("业务导航：维修业务->送修登记"));
        // The count is filled in after the rows, so the test waits for it instead of reading it at
        // once.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 250 条记录"));
        QCOMPARE(Frm->PageText(1), QStringLiteral("当前页有 100 条记录"));
        // The page count comes with the record count, so it is waited for as well.
        QTRY_COMPARE(Frm->PageText(3), QStringLiteral("共有 3 页"));
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 1 页"));
        const TOptions e = Frm->dtbMain()->Enableds();
        QVERIFY(HasOption(e, opFind) && HasOption(e, opNext) && HasOption(e, opLast) && HasOption(e, opNew));
        QVERIFY(!HasOption(e, opFirst) && !HasOption(e, opPrevious));
        // Row 0 of the grid is the header, so 100 records take 101 rows.
        QCOMPARE(Frm->strgrdMain()->RowCount(), 101);

        // The last page holds 250 - 200 = 50 orders, which gives 51 grid rows, and next is
        // disabled there.
        Click(Frm->dtbMain(), opLast);
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 3 页"));
        // 50 records plus the header row.
        QCOMPARE(Frm->strgrdMain()->RowCount(), 51);
        QVERIFY(!HasOption(Frm->dtbMain()->Enableds(), opNext));
        Click(Frm->dtbMain(), opPrevious);
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 2 页"));
        Click(Frm->dtbMain(), opFirst);
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 1 页"));

        // The history: settled orders only, no new or edit.
        QVERIFY(Frm->ChooseNode(QStringLiteral("维修历史")));
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 40 条记录"));
        QVERIFY(!HasOption(Frm->dtbMain()->Enableds(), opNew));
        QVERIFY(HasOption(Frm->dtbMain()->Enableds(), opFind));
        QVERIFY(Rec->Messages.isEmpty());
    }

    // Each row gives the tree node, the value typed into the find dialog, and the record count
    // expected after the find.
    void findQuotesAndKeepsTheHistoryRestriction_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("count");
        // Only O'Brien holds a quote, and the dialog lambda picks the owner field for it, so =
        // finds exactly order 7.
        QTest::newRow("quote in the value") << "送修登记"
                                            << "O'Brien" << 1;
        // The plate field with = and this text matches no plate; a value that became part of the
        // statement would have matched every row.
        QTest::newRow("no injection") << "送修登记"
                                      << "x' OR '1'='1" << 0;
        // Every plate contains 京A, but the history keeps only the 40 settled orders, so the count
        // is 40 and not 250.
        QTest::newRow("history keeps settled only") << "维修历史"
                                                    << "京A" << 40;
        // 包含 takes a typed % as itself: no plate holds one.
        QTest::newRow("percent as itself") << "送修登记"
                                           << "京A%" << 0;
        // Order 100 is unsettled because only orders 1 to 40 are settled, so the history finds
        // nothing even though that plate exists.
        QTest::newRow("history, unsettled owner") << "维修历史"
                                                  << "京A00100" << 0;
        // Words the list text is made of, inside a value: the value never reaches the text.
        QTest::newRow("words of the statement") << "送修登记"
                                                << "x ROWS 1 WHERE FROM" << 0;
        // Bound, a value of any length is only a value that matches nothing.
        QTest::newRow("64 KB") << "送修登记" << QString(65536, QLatin1Char('x')) << 0;
    }

    // Runs one find through the real dialog and checks the count and how the value is passed.
    void findQuotesAndKeepsTheHistoryRestriction()
    {
        QFETCH(QString, node);
        QFETCH(QString, value);
        QFETCH(int, count);
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(node));
        // Registered before the find button is pressed, because the press returns only after this
        // handler has filled in and closed the dialog.
        OnNextDialog([value](QWidget* w) {
            auto* find = qobject_cast<TfrmFind*>(w);
            QVERIFY(find);
            // Only the value with a quote goes to field index 1, the owner; every other value
            // searches field 0, the plate.
            const bool owner = value.contains(QLatin1Char('\''));
            find->cbbField->setCurrentIndex(owner ? 1 : 0);
            // A plate is found by a fragment (包含, the window's first relation), the rest by =.
            find->cbbSymbol->setCurrentText(value.startsWith(QStringLiteral("京A")) ? FindContains
                                                                                  : QStringLiteral("="));
            // QLineEdit cuts text at its maximum length, which is 32767 by default, so the limit
            // is raised above the value's length or the 64 KB row would be shortened.
            find->edtValueStr->setMaxLength(value.size() + 1);
            find->edtValueStr->setText(value);
            Click(find->dtbFind, opFind);
        });
        // Opens the find dialog, which the handler above fills in and submits.
        Click(Frm->dtbMain(), opFind);
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        // The count arrives after the rows, so the test waits for it.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 %1 条记录").arg(count));
        // The value travels bound, beside the condition, never inside it.
        QVERIFY(!Frm->CurrentData()->Filter.contains(value));
        // Exactly one bound parameter is expected for the single condition.
        QCOMPARE(Frm->CurrentData()->FilterParams().size(), 1);
        const QString bound = Frm->CurrentData()->FilterParams()[0].AsString();
        // For 包含 the parameter is the pattern that ContainsPattern builds from the typed text. For
        // = it is the text itself.
        QCOMPARE(bound, value.startsWith(QStringLiteral("京A")) ? ContainsPattern(value) : value);
    }

    // 新增, 编辑 and 删除 on the repair list: the list shows each change at once, the record
    // saved chosen, the count right, 新增 at hand again; 刷新 counts again.
    void listShowsWhatJustHappened()
    {
        // The other cases count the 250 orders: this one's order goes again, whatever happens.
        struct TRemove {
            // Connection the guard's destructor uses for its delete.
            TFbConnection* Db;
            // The destructor runs when the function returns for any reason, including an early
            // return from a failed QVERIFY or QCOMPARE. It removes 京N99999, 京N99998 and 京N99997,
            // which this case creates.
            ~TRemove() { Db->Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE CAR_NO STARTING WITH '京N9999'")); }
        } remove{&Desk.Look()};
        // The counts below start from the 250 orders made in initTestCase.
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        QVERIFY(Frm->CountPending());   // the rows first, the count after them
        // Waits for the count, which follows the rows.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 250 条记录"));
        // Newest first.
        QCOMPARE(Frm->strgrdMain()->Cells(2, 1), QStringLiteral("京A00250"));
        // The new-order dialog must open with no order ID; the handler fills in owner, phone and
        // plate, turns printing off and saves.
        OnNextDialog([](QWidget* w) {
            auto* repair = qobject_cast<TfrmRepair*>(w);
            QVERIFY(repair);
            // An order ID of 0 marks a new record.
            QCOMPARE(repair->OrderId(), 0);
            repair->chkPrint->setChecked(false);
            repair->edtCarOwner->setText(QStringLiteral("新客户"));
            repair->edtPhone->setText(QStringLiteral("13500000000"));
            repair->edtCarNo->setText(QStringLiteral("京N99999"));
            Click(repair->dtbRepair, opSave);
        });
        // On return the dialog is closed and the list must already show the saved order.
        Click(Frm->dtbMain(), opNew);
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        // The ID the database gave the new order, read directly so the grid can be compared with
        // it.
        const QString id = Scalar(QStringLiteral("SELECT ID FROM TB_REPAIR WHERE CAR_NO = '京N99999'"));
        QVERIFY(!id.isEmpty());
        // The saved record is the chosen row, and row 1 is where the newest order goes.
        QCOMPARE(Frm->strgrdMain()->Row(), 1);
        QCOMPARE(Frm->strgrdMain()->Cells(0, 1), id);
        QCOMPARE(Frm->strgrdMain()->Cells(2, 1), QStringLiteral("京N99999"));
        QCOMPARE(Frm->strgrdMain()->Cells(13, 1), QStringLiteral("未结账"));   // 结账 as a word
        // 250 + 1 orders, while the first page still shows 100 rows.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 251 条记录"));
        QCOMPARE(Frm->PageText(1), QStringLiteral("当前页有 100 条记录"));
        QVERIFY(HasOption(Frm->dtbMain()->Enableds(), opNew));

        // Edited from page 2's view of things: the new values show on the row, still chosen.
        Click(Frm->dtbMain(), opNext);
        // After going to page 2 and back to page 1, row 1 is chosen again and clicked so that edit
        // acts on the new order.
        Click(Frm->dtbMain(), opFirst);
        // Moves the selection to the new order's row.
        Frm->strgrdMain()->SetRow(1);
        // The click handler is called by hand so the window takes in the selection.
        Frm->strgrdMainClick();
        // The edit dialog must open on the chosen order, and its ID is compared as text with the
        // grid's ID.
        OnNextDialog([id](QWidget* w) {
            auto* repair = qobject_cast<TfrmRepair*>(w);
            QVERIFY(repair);
            // The dialog's ID must equal the one the database gave the new order.
            QCOMPARE(QString::number(repair->OrderId()), id);
            repair->chkPrint->setChecked(false);
            repair->edtCarNo->setText(QStringLiteral("京N99998"));
            Click(repair->dtbRepair, opSave);
        });
        // The handler changes the plate and saves before this returns.
        Click(Frm->dtbMain(), opEdit);
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        // After the edit the same row stays chosen and shows the new plate.
        QCOMPARE(Frm->strgrdMain()->Row(), 1);
        QCOMPARE(Frm->strgrdMain()->Cells(2, 1), QStringLiteral("京N99998"));
        QVERIFY(HasOption(Frm->dtbMain()->Enableds(), opNew));   // not left grey after an edit

        // Deleted: gone from the list, the count one less.
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        // The queued Yes answers the delete question; the last message is then the success text.
        Click(Frm->dtbMain(), opDelete);
        // The last message must be the success text.
        QCOMPARE(Rec->Last(), Texts::OperationOk);
        // The database no longer has the order.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE ID = %1").arg(id)), QStringLiteral("0"));
        // Row 1 now holds a different order, so the grid dropped the deleted one at once.
        QVERIFY(Frm->strgrdMain()->Cells(0, 1) != id);
        // 251 - 1 gives 250 again.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 250 条记录"));

        // Written at another desk: 刷新 shows it and counts it.
        Desk.Look().Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, ACCEPTER_ID, "
                                           "OPERATOR_ID) VALUES ('京N99997', '别处', '1', 0, 1, 1)"));
        // The row written directly into the database is newest, so after refresh it is at the top
        // and the count is 251.
        Click(Frm->dtbMain(), opRefresh);
        QCOMPARE(Frm->strgrdMain()->Cells(2, 1), QStringLiteral("京N99997"));
        // Waits for the count of 251.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 251 条记录"));

        // The last page holds what it shows, counted right; a header click sorts, a second
        // reverses.
        Click(Frm->dtbMain(), opLast);
        // 251 orders give pages of 100, 100 and 51, so the last page shows 51 records.
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 3 页"));
        // 51 records on the last page, counted from that page and not copied from the first.
        QCOMPARE(Frm->PageText(1), QStringLiteral("当前页有 51 条记录"));
        // The list is newest first, so the oldest order 京A00001 is the last of the 51 rows.
        QCOMPARE(Frm->strgrdMain()->Cells(2, 51), QStringLiteral("京A00001"));
        // Sorting moves back to page 1. Ascending by plate puts 京A00001 first; the second sort is
        // descending, so 京N99997 comes first because N sorts after A.
        Frm->SortByColumn(2);
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 1 页"));
        QCOMPARE(Frm->strgrdMain()->Cells(2, 1), QStringLiteral("京A00001"));
        // Clicking the same column again reverses the order.
        Frm->SortByColumn(2);
        QCOMPARE(Frm->strgrdMain()->Cells(2, 1), QStringLiteral("京N99997"));
    }

    // The sales windows open from the tree, from the bill list's edit and from the repair
    // list's pop-up, each on what the user chose.
    void salesWindowsOpenOnTheChosenRecord()
    {
        // Removes the sale line this case adds, found by its price, whatever the outcome of the
        // case.
        struct TRemove {
            TFbConnection* Db;
            // The price is unusual enough to find only this line.
            ~TRemove() { Db->Execute(QStringLiteral("DELETE FROM TB_SALES WHERE OUT_PRICE = 12.34")); }
        } remove{&Desk.Look()};
        // One sale line of the lowest commodity at price 12.34, so the bill opened from the detail
        // list has one known line.
        Desk.Look().Execute(QStringLiteral(
            "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, SALES_TYPE) VALUES "
            "(NEXT VALUE FOR GEN_SALES_BILL_NO, (SELECT MIN(ID) FROM TB_COMMODITY), 1, 12.34, 1, 0)"));
        // The same flag records each of the three openings, and it is reset before each one.
        Session(QStringLiteral("1"), Admin);
        bool opened = false;
        // Choosing 配件销售 opens the sales window right away, editable, for a new sale.
        OnNextDialog([&opened](QWidget* w) {
            auto* sale = qobject_cast<TfrmSales*>(w);
            QVERIFY(sale);
            opened = true;
            // An editable frame is what a new sale shows.
            QVERIFY(!sale->fraSales->ReadOnly());   // a new sale
            sale->reject();
        });
        // Choosing the node opens the dialog and returns only after the handler closes it.
        QVERIFY(Frm->ChooseNode(QStringLiteral("配件销售")));
        QVERIFY(opened);

        // The detail list's first row is the bill the double click will open.
        QVERIFY(Frm->ChooseNode(QStringLiteral("销售明细")));
        // Row 1 is chosen before the double click.
        Frm->strgrdMain()->SetRow(1);
        const QString bill = Frm->strgrdMain()->Cells(0, 1);
        opened = false;
        // The bill opens read-only, with a header row and the one line added above at its price.
        OnNextDialog([&opened](QWidget* w) {
            auto* sale = qobject_cast<TfrmSales*>(w);
            QVERIFY(sale);
            opened = true;
            // A saved bill is shown read-only.
            QVERIFY(sale->fraSales->ReadOnly());
            // Header row plus the one sale line.
            QCOMPARE(sale->fraSales->strgrdList->RowCount(), 2);
            QCOMPARE(sale->fraSales->strgrdList->Cells(TfraSales::colPrice, 1), QStringLiteral("12.34"));
            sale->reject();
        });
        // The double-click handler is called directly on the chosen row.
        Frm->strgrdMainDblClick();
        QVERIFY(opened);
        QVERIFY(!bill.isEmpty());

        // On the repair list, the checkout pop-up item must open the payment window for the order
        // on the chosen row.
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // Row 3 is chosen so the window's order can be told apart from the first ones.
        Frm->strgrdMain()->SetRow(3);
        const QString order = Frm->strgrdMain()->Cells(0, 3);
        opened = false;
        // The payment window must carry the order ID taken from the chosen row.
        OnNextDialog([&opened, order](QWidget* w) {
            auto* checkout = qobject_cast<TfrmPayment*>(w);
            QVERIFY(checkout);
            opened = true;
            QCOMPARE(checkout->RepairId(), order);
            checkout->reject();
        });
        // Calls the pop-up menu's handler directly.
        Frm->popPaymentClick();
        QVERIFY(opened);
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
    }

    // 权限管理 opens the permission window for the administrator; the list shown before stays.
    void permissionWindowOpens()
    {
        // Only the administrator has the permission menu enabled.
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->mnuRight->isEnabled());
        QVERIFY(Frm->ChooseNode(QStringLiteral("供应商")));
        // Kept to prove that opening and closing the permission window leaves the current list
        // object in place.
        TData* before = Frm->CurrentData();
        QString shown;
        // The window is only identified by its title and closed again.
        OnNextDialog([&shown](QWidget* w) {
            shown = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
        });
        // The menu handler opens the dialog and returns after the handler closes it.
        Frm->mnuRightClick();
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        QCOMPARE(shown, QStringLiteral("权限管理"));
        // The same data set object is still current.
        QCOMPARE(Frm->CurrentData(), before);
    }

    // The four record windows open from their lists: 新增 empty, a double click on the
    // selected record.
    void recordWindowsOpenFromTheirLists_data()
    {
        // Each row gives the tree node, the title the record window must show, and an insert that
        // gives the list a row to double-click.
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("caption");
        // An empty insert means the list already has a row.
        QTest::addColumn<QString>("insert");   // one record for the list to show
        QTest::newRow("供应商") << "供应商"
                                << "供应商"
                                << "INSERT INTO TB_SUPPLIER (SUPPLIER_NAME) VALUES ('恒通汽配')";
        QTest::newRow("人事档案") << "人事档案"
                                  << "人事档案"
                                  << "INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('赵工', '')";
        // The commodity list already holds the part inserted in initTestCase.
        QTest::newRow("商品字典") << "商品字典"
                                  << "商品信息"
                                  << "";   // the test part of the carry-forward
        QTest::newRow("工具管理") << "工具管理"
                                  << "工具管理"
                                  << "INSERT INTO TB_TOOL (TOOL_NAME) VALUES ('扭力扳手')";
    }

    // Opens each record window twice: once new and once on the chosen row.
    void recordWindowsOpenFromTheirLists()
    {
        QFETCH(QString, node);
        QFETCH(QString, caption);
        QFETCH(QString, insert);
        // Runs the row's insert only when it has one.
        if (!insert.isEmpty())
            Desk.Look().Execute(insert);
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(node));
        QString shown;
        // -1 tells apart "not read" from the 0 a new record reports.
        int opened = -1;
        // RecordId is called through the meta-object, so every one of these dialog classes must
        // expose it as an invokable method that returns an int.
        const auto look = [&shown, &opened](QWidget* w) {
            shown = w->windowTitle();
            // A failed invoke fails the case, since it means the dialog does not offer RecordId.
            QVERIFY(QMetaObject::invokeMethod(w, "RecordId", Qt::DirectConnection, Q_RETURN_ARG(int, opened)));
            static_cast<QDialog*>(w)->reject();
        };
        // First opening: 新增 with an empty record.
        OnNextDialog(look);
        Click(Frm->dtbMain(), opNew);
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        QCOMPARE(shown, caption);
        // A new record reports 0.
        QCOMPARE(opened, 0);
        QVERIFY(HasOption(Frm->dtbMain()->Enableds(), opNew));   // ready for the next record
        shown.clear();
        // Choosing and clicking row 1 tells the window which record the double click is for.
        Frm->strgrdMain()->SetRow(1);
        Frm->strgrdMainClick();
        // IDs may come padded in the grid, so they are trimmed before comparing with the dialog's
        // number.
        const QString firstId = Frm->strgrdMain()->Cells(0, 1).trimmed();
        QVERIFY(!firstId.isEmpty());
        OnNextDialog(look);
        // Second opening: the double click on the chosen row.
        Frm->strgrdMainDblClick();
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        QCOMPARE(shown, caption);
        // The window opened on the same record as the chosen row.
        QCOMPARE(QString::number(opened), firstId);
    }

    // 数据字典 opens the dictionary window modally, listing the four dictionaries; the list
    // shown before stays.
    void dictionaryWindowOpens()
    {
        // A list is open first, so the test can show that the dictionary node does not replace it.
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // The current list and tip text are kept so they can be compared after the dialog closes.
        TData* before = Frm->CurrentData();
        const QString tip = Frm->lblTip()->text();
        QStringList names;
        // Collects the dictionary tree's top-level names before closing it.
        OnNextDialog([&names](QWidget* w) {
            auto* dic = qobject_cast<TfrmDic*>(w);
            QVERIFY(dic);
            for (int i = 0; i < dic->tvDictionary->topLevelItemCount(); ++i)
                names << dic->tvDictionary->topLevelItem(i)->text(0);
            dic->reject();
        });
        // The dictionary node opens the dialog and returns after the handler closes it.
        QVERIFY(Frm->ChooseNode(QStringLiteral("数据字典")));
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        // The four dictionaries, in this order.
        QCOMPARE(names, (QStringList{"部门", "职位", "单位", "规格"}));
        QCOMPARE(Frm->CurrentData(), before);
        QCOMPARE(Frm->lblTip()->text(), tip);
    }

    // 配件入库 opens a new stock-in bill; a double click on a bill of 进货明细 shows that bill.
    void stockInWindowsOpen()
    {
        // The repair list stays current while the stock-in windows come and go.
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        TData* before = Frm->CurrentData();
        // -1 and true are starting values that the handler must overwrite for the checks to pass.
        qint64 shown = -1;
        // Starts true so the new-bill check passes only when the handler saw an editable window.
        bool readOnly = true;
        // Records the bill number and read-only state of the stock-in window, then closes it.
        auto look = [&shown, &readOnly](QWidget* w) {
            auto* storage = qobject_cast<TfrmStorage*>(w);
            QVERIFY(storage);
            shown = storage->BillNo();
            readOnly = storage->ReadOnly();
            storage->reject();
        };
        // First opening: the node itself.
        OnNextDialog(look);
        QVERIFY(Frm->ChooseNode(QStringLiteral("配件入库")));
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        // A new bill has bill number 0 and is editable.
        QCOMPARE(shown, qint64(0));
        QVERIFY(!readOnly);
        QCOMPARE(Frm->CurrentData(), before);

        // One stock-in line for the lowest commodity, saved through the pool without any window,
        // so the detail list has a known bill.
        TStorageBill bill;
        bill.BuyerId = 1;
        bill.OperatorId = 1;
        bill.Lines = {{Scalar(QStringLiteral("SELECT MIN(ID) FROM TB_COMMODITY")).toLongLong(), QStringLiteral("3"),
                       QStringLiteral("10"), QStringLiteral("15")}};
        // The saved bill's number is what the detail list is searched for.
        const TStorageSaved saved = SaveStorageBill(*Pool, bill);
        QVERIFY(Frm->ChooseNode(QStringLiteral("进货明细")));
        // The last row whose first cell equals the bill number; 0 means it was not found.
        int row = 0;
        for (int r = 1; r < Frm->strgrdMain()->RowCount(); ++r)
            if (Frm->strgrdMain()->Cells(0, r) == QString::number(saved.BillNo))
                row = r;
        // The new bill must be on the page shown.
        QVERIFY(row > 0);
        Frm->strgrdMain()->SetRow(row);
        OnNextDialog(look);
        // The double click opens the saved bill read-only.
        Frm->strgrdMainDblClick();
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        QCOMPARE(shown, saved.BillNo);
        // A saved bill is shown read-only.
        QVERIFY(readOnly);
    }

    // A database error on a click reaches the user in Chinese with the database's own text
    // as the detail, and the window goes on working.
    void lostAttachmentIsReported()
    {
        // A list is open so that refresh has something to reload after the break.
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // CURRENT_CONNECTION gives the ID of the pool's own attachment.
        const qint64 mine =
            Pool->Execute(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).At(0, 0).AsInt64();
        // In Firebird, deleting a row from MON$ATTACHMENTS ends that attachment, so the pool's
        // next call fails.
        Desk.Look().Execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(mine));
        // The refresh hits the dead attachment.
        Click(Frm->dtbMain(), opRefresh);
        // Exactly one message is shown, captioned 错误, with the database's text in its detail.
        QCOMPARE(Rec->Messages.size(), 1);
        QCOMPARE(Rec->Messages[0].Caption, QStringLiteral("错误"));
        QVERIFY2(Rec->Last().contains(QStringLiteral("连接已断开")), qPrintable(Rec->Last()));
        QVERIFY(!Rec->Messages[0].Detail.isEmpty());
        // The list shown before the failed refresh is still there with its count.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 250 条记录"));
        // The next action attaches again and works.
        Click(Frm->dtbMain(), opNext);
        // Paging works with no new message, and the pool now runs on a new attachment with a
        // different ID.
        QCOMPARE(Rec->Messages.size(), 1);
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 2 页"));
        // A different attachment ID shows the pool attached again.
        QVERIFY(Pool->Execute(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).At(0, 0).AsInt64()
                != mine);
    }

    // Each row gives a find value the database cannot store and the words the error must contain.
    void refusedFindKeepsTheList_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("says");
        // An emoji in the value, with 不能保存的字符 expected in the error.
        QTest::newRow("emoji") << QStringLiteral("京A😀") << QStringLiteral("不能保存的字符");
    }

    // Runs a find the database refuses, starting from page 2, and checks that the list is still
    // usable afterwards.
    void refusedFindKeepsTheList()
    {
        QFETCH(QString, value);
        QFETCH(QString, says);
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // Page 2 is shown before the find.
        Click(Frm->dtbMain(), opNext);
        OnNextDialog([value](QWidget* w) {
            auto* find = qobject_cast<TfrmFind*>(w);
            QVERIFY(find);
            find->cbbField->setCurrentIndex(0);
            find->cbbSymbol->setCurrentText(QStringLiteral("="));
            // The limit is raised so the text is not cut before it reaches the window.
            find->edtValueStr->setMaxLength(value.size() + 1);
            find->edtValueStr->setText(value);
            Click(find->dtbFind, opFind);
        });
        // The handler fills in and submits the dialog before this returns.
        Click(Frm->dtbMain(), opFind);
        // The refusal is the only message.
        QCOMPARE(Rec->Messages.size(), 1);
        QCOMPARE(Rec->Messages[0].Caption, QStringLiteral("错误"));
        QVERIFY2(Rec->Last().contains(says), qPrintable(Rec->Last()));
        // The list the find would have replaced is shown and works: refresh and paging.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 250 条记录"));
        // A full first page of 100 rows plus the header.
        QCOMPARE(Frm->strgrdMain()->RowCount(), 101);
        // Refresh and paging still work on the kept list: the last page again has 50 orders.
        Click(Frm->dtbMain(), opRefresh);
        // The last page has 50 orders, 51 grid rows.
        Click(Frm->dtbMain(), opLast);
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 3 页"));
        QCOMPARE(Frm->strgrdMain()->RowCount(), 51);
        // None of these steps added a message.
        QCOMPARE(Rec->Messages.size(), 1);
    }

    // Each row string gives the four flags of one rights row in the order read, append, alter,
    // delete; grants is the expected sum of rights bits.
    void readRights_data()
    {
        // Several row strings stand for several rights rows of the same function.
        QTest::addColumn<QStringList>("rows");   // "read,append,alter,delete" per row
        QTest::addColumn<int>("grants");
        // A single row with read and delete gives exactly those two bits.
        QTest::newRow("read and delete") << QStringList{"1,0,0,1"} << int(RightBit(rtRead) | RightBit(rtDelete));
        QTest::newRow("no read, nothing") << QStringList{"0,1,1,1"} << 0;
        QTest::newRow("rows add up") << QStringList{"1,1,0,0", "1,0,1,0"}
                                     << int(RightBit(rtRead) | RightBit(rtAppend) | RightBit(rtAlter));
        // The first row has no read, so it adds nothing. The second adds read only, which gives
        // read alone and not read with append, alter and delete.
        QTest::newRow("a row without read adds nothing lasting")
            << QStringList{"0,1,1,1", "1,0,0,0"} << int(RightBit(rtRead));
        // A later row with all flags 0 removes nothing already granted.
        QTest::newRow("read already held stays") << QStringList{"1,1,1,1", "0,0,0,0"} << int(AllRights);
    }

    // Calls ReadRights once per row on one TRightInfo, so each call must add to what the earlier
    // calls gave.
    void readRights()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, grants);
        // Starts with no grants.
        TRightInfo info;
        for (const QString& row : rows) {
            const QStringList v = row.split(QLatin1Char(','));
            // Passes the four flag texts of one row.
            TfrmMdi::ReadRights(info, v[0], v[1], v[2], v[3]);
        }
        // Compares the combined grants with the expected bits.
        QCOMPARE(int(info.Grants), grants);
    }

    // Logs in as Li, whose rights come from initTestCase.
    void operatorWithoutReadIsRefused()
    {
        const QString li = Scalar(QStringLiteral("SELECT ID FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = 'Li'"));
        Session(li, QStringLiteral("Li"));
        // The permission menu is disabled for Li, who is not the administrator.
        QVERIFY(!Frm->mnuRight->isEnabled());
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // Li may read the repairs, so that list loads with no message.
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 250 条记录"));
        QVERIFY(Rec->Messages.isEmpty());
        // No read on 供应商, so choosing it gives a warning and the repair list stays current.
        QVERIFY(Frm->ChooseNode(QStringLiteral("供应商")));
        QCOMPARE(Rec->Last(), QStringLiteral("权限不足！"));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("警告"));
        // The module name stays that of the list shown before.
        QCOMPARE(Symbol.ModuleName, QStringLiteral("送修登记"));   // the old list stays
        QTRY_COMPARE(Frm->PageText(0), QStringLiteral("共有 250 条记录"));
        // No new without the append grant, no checkout without its read grant: the pop-up
        // offers only the printouts of the orders he may read.
        Rec->Clear();
        // Li has no append grant on the repair list, so a new record is refused.
        Frm->NewRecord(QStringLiteral("送修登记"));
        QCOMPARE(Rec->Last(), QStringLiteral("权限不足！"));
        // Row 1 is chosen before the right click.
        Frm->strgrdMain()->SetRow(1);
        // Cleared so the next check sees only the right click's messages.
        Rec->Clear();
        // The right click shows the pop-up without a message. Checkout is hidden and the slip
        // printout shown.
        QVERIFY(Frm->strgrdMainRightClick(QPoint(), false));
        QVERIFY(Rec->Messages.isEmpty());
        // The checkout item is hidden for Li.
        QVERIFY(!Frm->popPayment->isVisible());
        QVERIFY(Frm->popPrintSlip->isVisible());
        // Calling the checkout handler directly is refused too, not only hidden from the menu.
        Frm->popPaymentClick();
        QCOMPARE(Rec->Last(), QStringLiteral("权限不足！"));
    }

    // Finds an order the window may delete and answers the delete question No, then Yes.
    void deleteAsksFirst()
    {
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // An order that may go: open, no money taken, no parts recorded.
        int row = 1;
        // Walks the page from row 1 until the query counts 1 for the row's ID: unsettled, PAID 0,
        // and no sales line whose SALES_TYPE equals the order ID.
        while (row < Frm->strgrdMain()->RowCount()
               && Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR R WHERE R.ID = %1 AND R.IS_PAY = 0 AND R.PAID = 0 "
                                        "AND NOT EXISTS (SELECT 1 FROM TB_SALES L WHERE L.SALES_TYPE = R.ID)")
                             .arg(Frm->strgrdMain()->Cells(0, row)))
                      != QLatin1String("1"))
            ++row;
        // Reaching RowCount means no row qualified.
        QVERIFY(row < Frm->strgrdMain()->RowCount());
        Frm->strgrdMain()->SetRow(row);
        Frm->strgrdMainClick();
        QVERIFY(HasOption(Frm->dtbMain()->Enableds(), opDelete));
        // The deleted order's ID and the table's row count are kept for the checks that follow.
        const QString id = Frm->strgrdMain()->Cells(0, row);
        // Total order count, compared after the refused delete.
        const QString count = Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR"));

        // No is queued before the click so the question gets it.
        Rec->Answers.enqueue(TMsgAnswer::No);
        Click(Frm->dtbMain(), opDelete);
        // The only message is the question, captioned 询问 and marked as a question.
        QCOMPARE(Rec->Messages.size(), 1);
        QCOMPARE(Rec->Messages[0].Caption, QStringLiteral("询问"));
        // The message is flagged as a question.
        QVERIFY(Rec->Messages[0].Question);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR")), count);

        // With Yes the delete goes through.
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Click(Frm->dtbMain(), opDelete);
        QCOMPARE(Rec->Last(), QStringLiteral("操作成功！"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE ID = %1").arg(id)), QStringLiteral("0"));
        // The row that held the order now holds another.
        QVERIFY(Frm->strgrdMain()->Cells(0, row) != id);   // gone at once
        // Put the order back for the other tests.
        Desk.Look().Execute(
            QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, IS_PAY) VALUES (%1, '京A', '车主', 0)")
                .arg(id));
    }

    // Opens the address-book chooser from page 2 of the repair list, first cancelling it and then
    // confirming it.
    void chooserClosedWithoutAChoiceKeepsTheList()
    {
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // Page 2 is shown before the chooser opens.
        Click(Frm->dtbMain(), opNext);
        // The list, page and toolbar state before the chooser, compared after cancel.
        TData* before = Frm->CurrentData();
        // Toolbar state compared after cancel.
        const TOptions enableds = Frm->dtbMain()->Enableds();
        // Cancel is clicked as a user would, on the button.
        OnNextDialog([](QWidget* w) {
            auto* chooser = qobject_cast<TfrmFilter*>(w);
            QVERIFY(chooser);
            QTest::mouseClick(chooser->btnCancel, Qt::LeftButton);
        });
        // The node returns after the chooser closes; with cancel, the repair list and page 2 stay.
        QVERIFY(Frm->ChooseNode(QStringLiteral("通讯录")));
        QCOMPARE(Frm->CurrentData(), before);
        QCOMPARE(Symbol.ModuleName, QStringLiteral("送修登记"));
        // Still page 2.
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 2 页"));
        QCOMPARE(Frm->dtbMain()->Enableds(), enableds);
        // Page 2 moves to 3.
        Click(Frm->dtbMain(), opNext);   // the toolbar goes on working on the old list
        QCOMPARE(Frm->PageText(4), QStringLiteral("当前第 3 页"));

        // Confirmed untouched, the chooser answers the staff address book, without the administrator.
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        // OK is clicked without changing anything in the chooser.
        OnNextDialog([](QWidget* w) {
            auto* chooser = qobject_cast<TfrmFilter*>(w);
            QVERIFY(chooser);
            QTest::mouseClick(chooser->btnOK, Qt::LeftButton);
        });
        // Confirmed, the address book becomes current; it offers no new, and no row holds the
        // administrator's name.
        QVERIFY(Frm->ChooseNode(QStringLiteral("通讯录")));
        QCOMPARE(Symbol.ModuleName, QStringLiteral("通讯录"));
        // New is not offered on the address book.
        QVERIFY(!HasOption(Frm->dtbMain()->Enableds(), opNew));
        // Row 0 is the header, so the data rows start at 1.
        for (int r = 1; r < Frm->strgrdMain()->RowCount(); ++r)
            QVERIFY(!Frm->strgrdMain()->RowTexts(r).contains(Admin));
    }

    // The export writes every page of the filtered list, not only the one shown; a file that
    // is there is replaced only when the user says so; a cancelled export writes nothing.
    void exportEveryPage()
    {
        // Removes the 250 export rows whatever the outcome.
        struct TRemove {
            TFbConnection* Db;
            // Deletes by the 导X prefix.
            ~TRemove() { Db->Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE CAR_NO STARTING WITH '导X'")); }
        } remove{&Desk.Look()};
        // 250 orders with plates 导X1 to 导X250, so a filtered list spans three pages of 100.
        Desk.Look().Execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 250) DO BEGIN "
            "INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES ('导X' || :N, '车主' || :N, '1'); "
            "N = N + 1; END END"));
        // The repair list is reopened below with a filter on these rows.
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        TData* list = Frm->CurrentData();
        // The list is closed before its page size and filter change, then opened again and put in
        // the grid.
        list->Close();
        // 100 rows a page, so 250 rows need three pages.
        list->PageSize = 100;
        // The prefix is bound as a parameter rather than written into the condition.
        list->SetFilter(QStringLiteral("CAR_NO STARTING WITH ?"), {TFbValue::FromText(QStringLiteral("导X"))});
        list->Open();
        // Fills the grid from the reopened list.
        FillGrid(*list, Frm->strgrdMain());
        // One page of 100 plus the header.
        QCOMPARE(Frm->strgrdMain()->RowCount(), 101);   // one page shown
        const QStringList shown = Frm->strgrdMain()->RowTexts(1);

        // No suffix is given; the file dialog's default suffix, xls, adds it.
        const QString file = Desk.FilePath(QStringLiteral("导出"));
        // The name the export writes to once the suffix is added.
        const QString xls = file + QStringLiteral(".xls");
        Rec->Clear();
        // The queued name answers the export's file dialog.
        Rec->FileNames.enqueue(file);
        Click(Frm->dtbMain(), opExport);
        QCOMPARE(Rec->Last(), QStringLiteral("操作成功！"));
        // The file dialog was asked with xls as its default suffix.
        QCOMPARE(Rec->FileRequests.last().DefaultSuffix, QStringLiteral("xls"));
        QStringList lines = ReadGbkLines(xls);
        // 251 lines: the header and all 250 rows, though only 100 are shown.
        QCOMPARE(lines.size(), 251);
        QVERIFY(lines[0].contains(QStringLiteral("车牌号码")));
        QSet<QString> plates;
        // The plate column is found from the grid's header row, so a change in column order does
        // not break the check.
        const int plate = Frm->strgrdMain()->RowTexts(0).indexOf(QStringLiteral("车牌号码"));
        for (int k = 1; k < lines.size(); ++k)
            plates << lines[k].split(QLatin1Char('\t')).value(plate);
        // 250 distinct plates, from both ends of the range.
        QCOMPARE(plates.size(), 250);
        QVERIFY(plates.contains(QStringLiteral("导X1")) && plates.contains(QStringLiteral("导X250")));
        // GBK on disk.
        QFile f(xls);
        // The raw bytes are kept to prove that the refused replace below leaves the file as it is.
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray first = f.readAll();
        f.close();
        QVERIFY(first.contains(QByteArray("\xb3\xb5\xd6\xf7")));   // 车主
        // The page shown is still the one shown.
        QCOMPARE(list->PageRecordCount, 100);
        // The export did not move the list: still 100 records on the page, with the same first
        // row.
        FillGrid(*list, Frm->strgrdMain());
        QCOMPARE(Frm->strgrdMain()->RowTexts(1), shown);

        // The file is there: 否 leaves it as it was.
        Rec->Clear();
        // The same name again, now with the file there.
        Rec->FileNames.enqueue(xls);
        // No answers the replace question.
        Rec->Answers.enqueue(TMsgAnswer::No);
        Click(Frm->dtbMain(), opExport);
        // The replace question is the only message.
        QCOMPARE(Rec->Messages.size(), 1);
        QVERIFY2(Rec->Last().contains(QStringLiteral("已经存在，是否替换")), qPrintable(Rec->Last()));
        // Byte for byte the same as before.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), first);
        f.close();

        // 是 replaces it, with what the list holds now, never appended to.
        Desk.Look().Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE CAR_NO = '导X250'"));
        // Before the replace one plate is deleted, so 250 lines (header and 249 rows) show the
        // file was written anew and not appended to.
        Rec->Clear();
        Rec->FileNames.enqueue(xls);
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Click(Frm->dtbMain(), opExport);
        QCOMPARE(Rec->Last(), QStringLiteral("操作成功！"));
        // Header and 249 rows.
        QCOMPARE(ReadGbkLines(xls).size(), 250);
        // Only 导出.xls is left, with no second file or leftover beside it.
        QCOMPARE(QDir(QFileInfo(xls).path()).entryList(QDir::Files).filter(QStringLiteral("导出")),
                 QStringList{QStringLiteral("导出.xls")});
    }

    // 导出 to .xlsx: a real spreadsheet of every page, dates in date cells, texts as texts.
    void exportSpreadsheet()
    {
        // Removes the 150 spreadsheet rows whatever the outcome.
        struct TRemove {
            TFbConnection* Db;
            ~TRemove() { Db->Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE CAR_NO STARTING WITH '导Z'")); }
        } remove{&Desk.Look()};
        // 150 orders that share one date and a phone with a leading 0.
        Desk.Look().Execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 150) DO BEGIN "
            "INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, REPAIR_DATE) VALUES ('导Z' || :N, '车主', '0755', "
            "DATE '2026-12-13'); N = N + 1; END END"));
        // The repair list is reopened below on these rows.
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        TData* list = Frm->CurrentData();
        list->Close();
        list->PageSize = 100;
        // Filter on the 导Z prefix, bound.
        list->SetFilter(QStringLiteral("CAR_NO STARTING WITH ?"), {TFbValue::FromText(QStringLiteral("导Z"))});
        list->Open();
        FillGrid(*list, Frm->strgrdMain());
        // The grid's header names give the sheet columns to check.
        const QStringList captions = Frm->strgrdMain()->RowTexts(0);

        // The .xlsx suffix picks the spreadsheet format.
        const QString file = Desk.FilePath(QStringLiteral("导出.xlsx"));
        Rec->Clear();
        Rec->FileNames.enqueue(file);
        Click(Frm->dtbMain(), opExport);
        QCOMPARE(Rec->Last(), QStringLiteral("操作成功！"));
        // The file dialog offered *.xlsx.
        QVERIFY(Rec->FileRequests.last().Filter.contains(QStringLiteral("*.xlsx")));
        // An .xlsx file is a zip archive; Python's zipfile prints the first worksheet's XML to
        // standard output.
        QProcess unzip;
        unzip.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))"),
                     file});
        // Waits at most 30 seconds for the unzip to finish.
        QVERIFY(unzip.waitForFinished(30000));
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        // Returns the whole XML element of one cell, either self-closed or up to its </c>, or
        // empty when the sheet has no such cell.
        const auto cell = [&](int row, int column) {
            // The reference is one letter plus the row, so only columns A to Z (0 to 25) can be
            // named; this is why the columns are checked below 26.
            const QString ref = QString(QChar(u'A' + column)) + QString::number(row);
            // The lazy .*? stops at the cell's own </c> and not a later one.
            return QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref)).match(sheet).captured(0);
        };
        // Every page: the header and 150 rows.
        QVERIFY2(cell(151, 0).size() > 0 && cell(152, 0).isEmpty(), qPrintable(sheet.right(300)));
        // Header names give the column indexes of date, plate and phone.
        const int date = int(captions.indexOf(QStringLiteral("送修日期")));
        const int plate = int(captions.indexOf(QStringLiteral("车牌号码")));
        const int phone = int(captions.indexOf(QStringLiteral("联系电话")));
        // Each column must exist and fit the single-letter references.
        QVERIFY(date >= 0 && date < 26 && plate >= 0 && plate < 26 && phone >= 0 && phone < 26);
        QVERIFY(cell(1, date).contains(QStringLiteral("送修日期")));
        // Spreadsheet dates are day numbers counted from the epoch the test builds with QDate;
        // this is the number the date cell must hold.
        const qint64 serial = QDate(1899, 12, 30).daysTo(QDate(2026, 12, 13));
        // The date is stored as a day number and not as text.
        QVERIFY2(cell(2, date).contains(QStringLiteral("<v>%1</v>").arg(serial)), qPrintable(cell(2, date)));
        QVERIFY(cell(2, plate).contains(QStringLiteral("导Z")));
        QVERIFY2(cell(2, phone).contains(QStringLiteral("0755")), qPrintable(cell(2, phone)));   // a text, leading 0 kept
    }

    // 取消 on the progress: no file, nor any part of one; a file replaced stays as it was.
    void exportCancelled_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("new file") << false << "xls";
        QTest::newRow("replacing a file") << true << "xls";
        QTest::newRow("new spreadsheet") << false << "xlsx";
        QTest::newRow("replacing a spreadsheet") << true << "xlsx";
    }

    // Cancels the export as soon as its progress dialog shows and checks that nothing is written
    // or left behind.
    void exportCancelled()
    {
        QFETCH(bool, existing);
        QFETCH(QString, suffix);
        // Removes the 250 rows whatever the outcome.
        struct TRemove {
            TFbConnection* Db;
            ~TRemove() { Db->Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE CAR_NO STARTING WITH '导Y'")); }
        } remove{&Desk.Look()};
        // 250 rows so the export runs long enough to show progress.
        Desk.Look().Execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 250) DO BEGIN "
            "INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES ('导Y' || :N, '车主', '1'); "
            "N = N + 1; END END"));
        Session(QStringLiteral("1"), Admin);
        QVERIFY(Frm->ChooseNode(QStringLiteral("送修登记")));
        TData* list = Frm->CurrentData();
        list->Close();
        list->PageSize = 100;
        list->SetFilter(QStringLiteral("CAR_NO STARTING WITH ?"), {TFbValue::FromText(QStringLiteral("导Y"))});
        list->Open();
        FillGrid(*list, Frm->strgrdMain());

        // A directory of its own, so the file listing below holds only what the export left.
        QTemporaryDir dir;
        // 取消 plus the row's suffix, xls or xlsx.
        const QString xls = dir.filePath(QStringLiteral("取消.") + suffix);
        // An existing file with known content, to show it survives a cancelled replace.
        if (existing) {
            QFile old(xls);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Content that ReadGbkLines reads back as the single line "old".
            old.write("old\r\n");
        }
        // The user presses 取消 as soon as the progress shows.
        QTimer press;
        // An interval of 0 fires on every pass of the event loop, including the passes run while
        // the progress dialog is up during the export.
        press.setInterval(0);
        // Makes sure cancel is pressed only once however often the timer fires.
        bool pressed = false;
        // Looks for a visible progress dialog among the top-level windows, checks its label and
        // button text, and clicks its cancel button.
        connect(&press, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && !pressed) {
                    QCOMPARE(p->labelText().contains(QStringLiteral("正在导出")), true);
                    // The progress dialog's only push button is its cancel button.
                    QPushButton* cancel = p->findChild<QPushButton*>();
                    QVERIFY(cancel);
                    QCOMPARE(cancel->text(), QStringLiteral("取消"));
                    pressed = true;
                    // Pressed from inside the export's own event loop.
                    cancel->click();
                }
        });
        // Started before the export so it runs during the export.
        press.start();
        Rec->Clear();
        // The name answers the file dialog and Yes answers the replace question when the file
        // exists.
        Rec->FileNames.enqueue(xls);
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        // Starts the export that the timer cancels.
        Click(Frm->dtbMain(), opExport);
        // Stopped so it does not fire after the case.
        press.stop();
        QVERIFY(pressed);
        // The cancel reports that no file was written.
        QCOMPARE(Rec->Last(), QStringLiteral("导出已取消，没有写入文件。"));
        // Hidden files are listed too: a cancelled new export leaves nothing, and a cancelled
        // replace leaves only the old file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{QStringLiteral("取消.") + suffix} : QStringList{});
        // The replaced file keeps its old content.
        if (existing)
            QCOMPARE(ReadGbkLines(xls), QStringList{"old"});
    }

    // Each row gives the cells of one row and the text line ExportLine must build from them.
    void exportLines_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringList{"1", "京A12345", ""} << "1\t京A12345\t";
        // A cell with a blank is put in double quotes.
        QTest::newRow("blank") << QStringList{"张 三", "x"} << "\"张 三\"\tx";
        QTest::newRow("comma") << QStringList{"a,b", "c"} << "\"a\tb\"\tc";
        // A double quote inside a quoted cell is doubled, so 5" becomes "5""".
        QTest::newRow("quote") << QStringList{"5\"", "c"} << "\"5\"\"\"\tc";
        QTest::newRow("tab") << QStringList{"a\tb"} << "\"a\tb\"";
        // A lone empty cell is written as "" so the line is not empty.
        QTest::newRow("one empty cell") << QStringList{""} << "\"\"";
        // Five empty cells are only their four tab separators.
        QTest::newRow("five empty cells") << QStringList{"", "", "", "", ""} << "\t\t\t\t";
    }

    // Checks ExportLine alone, without a window or file.
    void exportLines()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, line);
        // Compares the built line with the expected one.
        QCOMPARE(ExportLine(cells), line);
    }

    // Exports with no list chosen.
    void exportBeforeAnyList()
    {
        Session(QStringLiteral("1"), Admin);
        // The name includes .xls, so the file is read back under the same name.
        const QString file = Desk.FilePath(QStringLiteral("empty.xls"));
        Rec->FileNames.enqueue(file);
        Click(Frm->dtbMain(), opExport);
        // The file holds two lines of four tabs each, that is five empty cells per line.
        QCOMPARE(ReadLines(file), (QStringList{"\t\t\t\t", "\t\t\t\t"}));
    }

    // The question says what will go; No keeps everything, Yes deletes and says how many went.
    void carryForward()
    {
        // Two empty lots and one of 5; other cases may leave more empty lots, so the count is read
        // back instead of assumed to be 2.
        AddLot(0);
        AddLot(0);
        AddLot(5);
        const QString empty = Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE STOCK_COUNT = 0"));
        // At least the two lots just added.
        QVERIFY(empty.toInt() >= 2);
        Session(QStringLiteral("1"), Admin);
        // The administrator has the carry-forward item enabled.
        QVERIFY(Frm->mnuClearStock->isEnabled());
        QCOMPARE(Frm->mnuClearStock->text(), QStringLiteral("库存结转"));

        // No keeps every lot; the question names the number about to go.
        Rec->Answers.enqueue(TMsgAnswer::No);
        Frm->mnuClearStock->trigger();
        // One message: the question.
        QCOMPARE(Rec->Messages.size(), 1);
        QVERIFY(Rec->Messages[0].Question);
        // The question gives the number of empty lots counted.
        QCOMPARE(Rec->Last(), QStringLiteral("将删除 %1 个数量为 0 的库存批次，是否继续？").arg(empty));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE STOCK_COUNT = 0")), empty);

        // With Yes the empty lots go, the lot of 5 stays, and one operation-log row is written.
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Frm->mnuClearStock->trigger();
        // The earlier question, this question and the result give 3 messages.
        QCOMPARE(Rec->Messages.size(), 3);
        QCOMPARE(Rec->Last(), QStringLiteral("已删除 %1 个数量为 0 的库存批次。").arg(empty));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("提示"));
        // No empty lot is left.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE STOCK_COUNT = 0")), QStringLiteral("0"));
        // The lot of 5 is kept.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE STOCK_COUNT = 5")), QStringLiteral("1"));
        // One log entry for the carry-forward.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE FUNCTION_NAME = '库存结转'")),
                 QStringLiteral("1"));

        // Nothing left: told so, and not asked.
        Frm->mnuClearStock->trigger();
        // A fourth message, an information and not a question, because no empty lot is left.
        QCOMPARE(Rec->Messages.size(), 4);
        QVERIFY(!Rec->Messages.last().Question);
        QCOMPARE(Rec->Last(), QStringLiteral("没有数量为 0 的库存批次，不需要结转。"));
    }

    // A lot received into while the question was up stays, and the report gives what went.
    void carryForwardWhileAnotherDeskWorks()
    {
        // Two empty lots; the previous case removed all the others, so the question says 2.
        AddLot(0);
        // The second lot is the one that gets stock while the question is up.
        const qint64 received = AddLot(0);
        Session(QStringLiteral("1"), Admin);
        // SetMessageHandler returns the handler it replaces, here the recorder's, which the
        // wrapper below still calls.
        const TMessageHandler recorder = SetMessageHandler(nullptr);
        // The wrapper acts for another desk: when the question comes, lot `received` gets a count
        // of 2, then the recorder answers as usual.
        SetMessageHandler([&](const TMessageRequest& r) {
            // Only questions trigger the change.
            if (r.Question)
                Desk.Look().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = 2 WHERE ID = ?"),
                                    {TFbValue::FromInt(received)});
            // Forwards to the recorder, which returns the queued answer.
            return recorder(r);
        });
        // Yes is queued before the trigger.
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Frm->mnuClearStock->trigger();
        // The recorder is restored, so later cases do not run the wrapper.
        SetMessageHandler(recorder);
        // The question said 2, but only 1 went, and the report names the lot that was kept.
        QCOMPARE(Rec->Texts(), (QStringList{"将删除 2 个数量为 0 的库存批次，是否继续？",
                                            "已删除 1 个数量为 0 的库存批次。另有 1 个批次在此期间有了进货或销售，已保留。"}));
        // The kept lot has the count the other desk gave it.
        QCOMPARE(Scalar(QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = %1").arg(received)),
                 QStringLiteral("2"));
    }

    // A clerk without the right finds the item disabled, and one with it may run it.
    void carryForwardIsTheAdministrators()
    {
        // Li's rights from initTestCase hold no carry-forward row.
        const QString li = Scalar(QStringLiteral("SELECT ID FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = 'Li'"));
        Session(li, QStringLiteral("Li"));
        // Without that right the item is disabled.
        QVERIFY(!Frm->mnuClearStock->isEnabled());
        // The window is dropped before the right is granted, because the next session reads the
        // rights again at login.
        Frm.reset();
        // MATCHING on user and function keeps Li to a single rights row for the carry-forward.
        Desk.Look().Execute(
            QStringLiteral("UPDATE OR INSERT INTO TB_RIGHT (ID, USER_ID, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, "
                           "IS_DELETE) VALUES (NEXT VALUE FOR GEN_RIGHT_ID, %1, '库存结转', 1, 0, 1, 0) "
                           "MATCHING (USER_ID, FUNCTION_NAME)")
                .arg(li));
        // A new session picks up the new right.
        Session(li, QStringLiteral("Li"));
        QVERIFY(Frm->mnuClearStock->isEnabled());
        // One empty lot for Li to remove.
        AddLot(0);
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Frm->mnuClearStock->trigger();
        // The one empty lot went.
        QCOMPARE(Rec->Last(), QStringLiteral("已删除 1 个数量为 0 的库存批次。"));
        // The newest log entry of the carry-forward names Li as the operator.
        QCOMPARE(Scalar(QStringLiteral("SELECT FIRST 1 EMPLOYEE_NAME FROM TB_OPLOG WHERE FUNCTION_NAME = '库存结转' "
                                       "ORDER BY ID DESC")),
                 QStringLiteral("Li"));
        // The right is taken away again so later cases see Li as initTestCase left him.
        Desk.Look().Execute(
            QStringLiteral("DELETE FROM TB_RIGHT WHERE USER_ID = %1 AND FUNCTION_NAME = '库存结转'").arg(li));
    }

    // Makes an employee Zhao with a password row and changes the password several times in one
    // session.
    void changesPassword()
    {
        // Zhao starts with the same stored digest as Li.
        Desk.Look().Execute(
            QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, PW) VALUES (NEXT VALUE FOR GEN_EMPLOYEE_ID, "
                           "'Zhao', 'e10adc3949ba59abbe56e057f20f883e')"));
        // Zhao's ID comes from the database because the generator chose it.
        const QString id = Scalar(QStringLiteral("SELECT ID FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = 'Zhao'"));
        // The password row with KIND 1 and the same digest.
        Desk.Look().Execute(QStringLiteral("INSERT INTO TB_PASSWORD (EMPLOYEE_ID, KIND, HASH) VALUES (%1, 1, "
                                           "'e10adc3949ba59abbe56e057f20f883e')").arg(id));
        // Zhao's session.
        Session(id, QStringLiteral("Zhao"));
        // The password is the database's to check: a real login, with its session.
        QCOMPARE(int(LogIn(*Pool, QStringLiteral("Zhao"), QStringLiteral("123456")).Outcome), int(TLoginOutcome::LoggedIn));
        // Each case gives the old, new and confirmation texts, as UTF-8, and the message expected.
        struct TCase {
            const char* old;
            const char* fresh;
            const char* confirm;
            const char* message;
        };
        // Refused cases come first, then a success, then a second change from the new password to
        // an empty one.
        const TCase cases[] = {
            {"123456", "Secret", "secret", "两次输入的新密码不一致!"},
            // Characters the digest would turn into "?" are refused, not stored as "??".
            {"123456", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
             "密码中有不能使用的字符（例如表情符号或不常用的外文字母）。请只用字母、数字、标点和汉字。"},
            {"wrong", "Secret", "Secret", "密码错误！"},
            {"123456", "Secret", "Secret", "密码修改成功！"},
            {"Secret", "", "", "密码修改成功！"},   // again, in the same session; empty is allowed
        };
        // A fresh dialog for each case.
        for (const TCase& c : cases) {
            // Built on the stack with the main window as parent, so each case starts with an empty
            // dialog.
            TfrmPassword dlg(Frm.get());
            // Shown so that isVisible below tells whether the save closed it.
            dlg.show();
            dlg.edtOle->setText(QString::fromUtf8(c.old));
            dlg.edtNew->setText(QString::fromUtf8(c.fresh));
            dlg.edtConfirm->setText(QString::fromUtf8(c.confirm));
            // Saving runs the checks and shows the result message.
            Click(dlg.dtbPassWord, opSave);
            QCOMPARE(Rec->Last(), QString::fromUtf8(c.message));
            // A refused attempt can be corrected and saved again.
            QCOMPARE(dlg.isVisible(), QByteArray(c.message) != QByteArray("密码修改成功！"));
            // A refused dialog stays open with save enabled.
            if (dlg.isVisible())
                QVERIFY(HasOption(dlg.dtbPassWord->Enableds(), opSave));
        }
        // After the changes the password row's KIND is 2.
        QCOMPARE(Scalar(QStringLiteral("SELECT KIND FROM TB_PASSWORD WHERE EMPLOYEE_ID = %1").arg(id)), QStringLiteral("2"));
        // Logs out so the next login starts fresh.
        LogOut(*Pool);
        // The last change left an empty password, so logging in with an empty one gives Zhao's ID.
        QCOMPARE(LogIn(*Pool, QStringLiteral("Zhao"), QString()).UserId, id);
        LogOut(*Pool);
    }

    // The exit item asks first: No keeps the window, and Yes lets close hide it.
    void exitAsks()
    {
        Session(QStringLiteral("1"), Admin);
        // No is queued for the question.
        Rec->Answers.enqueue(TMsgAnswer::No);
        Frm->mnuExitSys->trigger();
        // After No the window is still shown.
        QVERIFY(Frm->isVisible());
        QCOMPARE(Rec->Last(), QStringLiteral("你确定要退出系统吗？"));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("询问"));
        // Yes is queued before close, which asks the same question.
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        // With Yes the window closes and is hidden.
        Frm->close();
        QVERIFY(!Frm->isVisible());
    }
};

// Creates the application object the widgets need and runs the private slots, with init and
// cleanup around each one.
QTEST_MAIN(TestMdi)
#include "tst_mdi.moc"
