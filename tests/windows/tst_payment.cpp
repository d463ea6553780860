// The repair checkout window against a real database, driven as a user drives it: parts and
// labour recorded with 暂存 and the order settled later with a split payment and change; a
// balance left owed only when the user agrees, an order of 0 settled only when he agrees; a
// settled order shown for reading with its payments; saved lines taken back (their parts
// return to their lots); a labour line filled from the usual items; and every refusal keeping
// what was typed.
#include "Bills.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Labour.h"
#include "Modules.h"
#include "Money.h"
#include "PayShares.h"
#include "Payment.h"
#include "Recorder.h"
#include "Sales.h"
#include "SalesTest.h"
#include "StringGrid.h"
#include "DeskFixture.h"
#include "Values.h"
#include "clsRepair.h"
#include "Workstation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace SalesTest;
using TestValues::I;

namespace {

// Types into a field as a user does, replacing what it held.
void Type(QLineEdit* e, const QString& text)
{
    // Clears the field by selecting all and pressing Delete, as a user would, so the field's edit
    // signals fire before anything else is typed.
    e->selectAll();
    // Empty text leaves the field cleared and sends nothing more.
    QTest::keyClick(e, Qt::Key_Delete);
    if (!text.isEmpty())   // as one key that gives the text: Chinese too
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
}

// The entry of a labour line, then 加入. amount: typed only when not null.
void AddLabour(TfraLabour* f, const QString& item, const QString& hours, const QString& rate,
               const QString& amount = QString(), const QString& worker = QString())
{
    // Worker index 0 is the blank entry. A null amount leaves the amount field to whatever hours
    // and rate fill in.
    f->cmbItem->setEditText(item);
    f->edtHours->setText(hours);
    f->edtRate->setText(rate);
    if (!amount.isNull())
        f->edtAmount->setText(amount);
    f->cmbWorker->setCurrentIndex(worker.isEmpty() ? 0 : f->cmbWorker->findText(worker));
    Click(f->dtbSub, opAddToList);
}

void ClickLabourLine(TfraLabour* f, int row)
{
    // Grid rows are counted from 1, as the grid's Row() reports them, so row 1 is table row 0. The
    // click lands on the centre of the line's first cell, which selects the line as a mouse would.
    QTableWidgetItem* item = f->strgrdList->item(row - 1, 0);
    QVERIFY(item);
    QTest::mouseClick(f->strgrdList->viewport(), Qt::LeftButton, {}, f->strgrdList->visualItemRect(item).center());
    QCOMPARE(f->strgrdList->Row(), row);
}

// The amount edit of one payment method, found by the method's caption.
TLabeledEdit* Share(const TfrmPayment* w, const char* method)
{
    return w->grdShares->AmountEdit(QString::fromUtf8(method));
}

}   // namespace

// All slots share one database through Desk, and QtTest runs them in declaration order.
// settledOrderIsReadOnly reads order 7 as settled by stashThenSettleWithSplitPayment, and the
// stock counts carry over from slot to slot, which is why the tests compare lot counts against
// values read beforehand.
class TestPayment : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    // Gone is given status 1, so the worker list leaves it out, while Clerk and Fitter, at status
    // 0, are offered.
    qint64 Clerk = 0, Fitter = 0, Gone = 0;
    qint64 Filter = 0, Pads = 0, Belt = 0;   // lots: 机油滤清器 20, 刹车片 20, 正时皮带 2

    // The first column of the first row, as a 64-bit integer.
    qint64 Scalar(const QString& sql, const QVector<TFbValue>& params = {})
    {
        return Desk.Look().Execute(sql, params).At(0, 0).AsInt64();
    }
    qint64 Held(qint64 lot)
    {
        return Scalar(QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = ?"), {I(lot)});
    }
    // The order's money as it stands: settled, discount, due, paid, mileage.
    QString Order(qint64 id)
    {
        // Rows joins the columns with | and the rows with ;, and shows a null as nothing. So an
        // open order with no mileage reads as 0|0.00|0.00|0.00|.
        return Rows(Desk.Look(),
                    QStringLiteral("SELECT IS_PAY, DISCOUNT, DUE, PAID, MILEAGE FROM TB_REPAIR WHERE ID = ?"), {I(id)});
    }
    QString Parts(qint64 id)
    {
        // A repair's part lines are the sales rows whose SALES_TYPE holds the order's id.
        return Rows(Desk.Look(),
                    QStringLiteral(
                        "SELECT STOCK_ID, OUT_COUNT, OUT_PRICE FROM TB_SALES WHERE SALES_TYPE = ? ORDER BY ID"),
                    {I(id)});
    }
    QString Labour(qint64 id)
    {
        return Rows(Desk.Look(),
                    QStringLiteral("SELECT ITEM_NAME, HOURS, RATE, AMOUNT, WORKER_ID FROM TB_LABOUR "
                                   "WHERE REPAIR_ID = ? ORDER BY ID"),
                    {I(id)});
    }
    // Kind, method and amount of each payment.
    QString Payments(qint64 id)
    {
        // In these tests, kind 2 is a receipt and kind 3 a refund, with a negative amount. Method
        // 1 is cash and method 2 WeChat.
        return Rows(Desk.Look(),
                    QStringLiteral("SELECT KIND, METHOD_ID, AMOUNT FROM TB_PAYMENT WHERE REPAIR_ID = ? ORDER BY ID"),
                    {I(id)});
    }
    // Everything a refused checkout could have touched.
    QString State()
    {
        // One row covering the counts of part, labour and payment rows, every lot's count, and
        // every order's settled flag, paid sum and mileage. If this text is equal before and after
        // an action, that action wrote nothing.
        return Rows(Desk.Look(),
                    QStringLiteral("SELECT (SELECT COUNT(*) FROM TB_SALES), (SELECT COUNT(*) FROM TB_LABOUR), "
                                   "(SELECT COUNT(*) FROM TB_PAYMENT), "
                                   "(SELECT LIST(ID || ':' || STOCK_COUNT) FROM TB_STOCK), "
                                   "(SELECT LIST(ID || ':' || IS_PAY || ':' || PAID || ':' || COALESCE(MILEAGE, '')) "
                                   "FROM TB_REPAIR) FROM RDB$DATABASE"));
    }
    // A fresh open order with no lines. Its id comes from the generator advanced in initTestCase,
    // so it never meets order 7.
    qint64 NewOrder()
    {
        return Pool
            ->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES "
                                     "('京A00001', '王先生', '139') RETURNING ID"))
            .At(0, 0)
            .AsInt64();
    }
    // The sum rule and the stock audit hold after every path.
    void Audited()
    {
        // Each audit returns the problems it finds, and an empty list means the books agree.
        QCOMPARE(AuditMoney(*Pool), QStringList());
        QCOMPARE(AuditStock(*Pool), QStringList());
    }

    // The window is shown and made active, because focus, and so the focus checks, only go to
    // widgets of the active window.
    std::unique_ptr<TfrmPayment> Checkout(qint64 order)
    {
        auto w = std::make_unique<TfrmPayment>();
        w->Prepare(QString::number(order));
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        // Status 0 is in service and status 1 has left, as the worker list in
        // labourItemFillsHoursAndRate shows.
        const auto employee = [](const char* name, int status) {
            return Pool
                ->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW, STATUS) VALUES (?, '', ?) "
                                         "RETURNING ID"),
                          {TestValues::T(QString::fromUtf8(name)), I(status)})
                .At(0, 0)
                .AsInt64();
        };
        Clerk = employee("赵收银", 0);
        Fitter = employee("钱师傅", 0);
        Gone = employee("孙离职", 1);
        // Rows written through the windows are recorded under this operator.
        Desk.LogIn(Clerk, QStringLiteral("赵收银"));
        const qint64 supplier =
            Pool->Execute(QStringLiteral("INSERT INTO TB_SUPPLIER (SUPPLIER_NAME) VALUES ('恒达配件') RETURNING ID"))
                .At(0, 0)
                .AsInt64();
        // The lot ids come back in the order given: 20 filters at 45, 20 pads at 150 and 2 belts
        // at 260. The belt lot holds exactly 2, so savedLinesTakenBack can empty it.
        const QVector<qint64> lots = StockIn(*Pool, supplier, Clerk,
                                             {{MakePart(*Pool, QStringLiteral("机油滤清器")), 20, "45"},
                                              {MakePart(*Pool, QStringLiteral("刹车片")), 20, "150"},
                                              {MakePart(*Pool, QStringLiteral("正时皮带")), 2, "260"}});
        Filter = lots[0];
        Pads = lots[1];
        Belt = lots[2];
        // labourItemFillsHoursAndRate relies on these two usual items and on this order: 常规保养
        // first, 更换刹车片 second.
        Pool->Execute(QStringLiteral("INSERT INTO TB_LABOUR_ITEM (LABOUR_ITEM_NAME, HOURS, RATE) VALUES "
                                     "('常规保养', 1, 80)"));
        Pool->Execute(QStringLiteral("INSERT INTO TB_LABOUR_ITEM (LABOUR_ITEM_NAME, HOURS, RATE) VALUES "
                                     "('更换刹车片', 1, 120)"));
        // Order 7 gets a fixed id, a quote of 400 and the fitter as accepter, which the checkout
        // shows as 400.00 and by the fitter's name.
        Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE, QUOTE, ACCEPTER_ID) VALUES "
                                     "(7, '京A12345', '张三', '13800000000', 400, ?)"),
                      {I(Fitter)});
        // NewOrder leaves the id to the generator, and moving the generator on by 100 keeps those
        // ids from reaching the fixed one.
        Pool->Execute(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 100) FROM RDB$DATABASE"));   // past 7
    }

    void cleanupTestCase() { Desk.TearDown(); }

    // Parts and labour recorded with 暂存; reopened, the order is settled with a discount and a
    // payment split over cash and WeChat, the cash tendered beyond the balance given back.
    void stashThenSettleWithSplitPayment()
    {
        TRecorder rec;
        // The lot counts are read first, because earlier slots may have changed them.
        const qint64 filter = Held(Filter), pads = Held(Pads);
        {
            // The inner scope destroys the first window before the database is read.
            auto w = Checkout(7);
            QVERIFY(w->OrderFound());
            QVERIFY(!w->OrderPaid());
            QCOMPARE(w->edtOrderId->text(), QStringLiteral("7"));
            QCOMPARE(w->edtCarNo->text(), QStringLiteral("京A12345"));
            QCOMPARE(w->edtCarOwner->text(), QStringLiteral("张三"));
            QCOMPARE(w->edtAccepter->text(), QStringLiteral("钱师傅"));
            QCOMPARE(w->edtQuote->text(), QStringLiteral("400.00"));
            QVERIFY(w->fraSales->StockOpen());
            ChooseLot(w->fraSales, QStringLiteral("机油滤清器"), Filter);
            // Parts come to 2 × 45 + 1 × 150 = 240. The labour line below, 1 hour at 120, brings
            // the total to 360.
            AddLine(w->fraSales, QStringLiteral("2"), QStringLiteral("45"));
            ChooseLot(w->fraSales, QStringLiteral("刹车片"), Pads);
            AddLine(w->fraSales, QStringLiteral("1"), QStringLiteral("150"));
            w->tabLines->setCurrentIndex(1);
            AddLabour(w->fraLabour, QStringLiteral("更换刹车片"), QStringLiteral("1"), QStringLiteral("120"), QString(),
                      QStringLiteral("钱师傅"));
            QCOMPARE(w->edtParts->text(), QStringLiteral("240.00"));
            QCOMPARE(w->edtLabour->text(), QStringLiteral("120.00"));
            QCOMPARE(w->edtTotal->text(), QStringLiteral("360.00"));
            QCOMPARE(w->edtDue->text(), QStringLiteral("360.00"));
            QCOMPARE(Share(w.get(), "现金")->text(), QStringLiteral("360.00"));   // the whole balance in cash
            Type(w->edtMileage, QStringLiteral("12345"));
            // Stashing asks no question and closes the window as accepted.
            Click(w->dtbPayment, opSaveAll);   // 暂存
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            QCOMPARE(w->result(), int(QDialog::Accepted));
        }
        // The order is still unpaid, with 0.00 paid and the mileage saved.
        QVERIFY2(Order(7).startsWith(QStringLiteral("0|")), qPrintable(Order(7)));   // still open
        QVERIFY2(Order(7).endsWith(QStringLiteral("|0.00|12345")), qPrintable(Order(7)));
        QCOMPARE(Parts(7), QStringLiteral("%1|2|45.00;%2|1|150.00").arg(Filter).arg(Pads));
        QCOMPARE(Labour(7), QStringLiteral("更换刹车片|1.00|120.00|120.00|%1").arg(Fitter));
        QCOMPARE(Payments(7), QString());
        // The parts leave their lots at stash time: the filter lot is 2 lower and the pad lot 1
        // lower.
        QCOMPARE(Held(Filter), filter - 2);
        QCOMPARE(Held(Pads), pads - 1);
        Audited();

        auto w = Checkout(7);
        // The saved lines come back with their record numbers, and count in the totals.
        const qint64 firstPart = Scalar(QStringLiteral("SELECT MIN(ID) FROM TB_SALES WHERE SALES_TYPE = 7"));
        const qint64 line = Scalar(QStringLiteral("SELECT MIN(ID) FROM TB_LABOUR WHERE REPAIR_ID = 7"));
        QCOMPARE(w->fraSales->strgrdList->Cells(TfraSales::colRecord, 1), QString::number(firstPart));
        QCOMPARE(w->fraSales->strgrdList->Cells(TfraSales::colStock, 2), QString::number(Pads));
        QCOMPARE(w->fraLabour->strgrdList->Cells(TfraLabour::colRecord, 1), QString::number(line));
        QCOMPARE(w->fraLabour->strgrdList->Cells(TfraLabour::colWorker, 1), QStringLiteral("钱师傅"));
        QCOMPARE(w->edtMileage->text(), QStringLiteral("12345"));
        QCOMPARE(w->edtTotal->text(), QStringLiteral("360.00"));
        // A discount of 10 makes the amount due 360 − 10 = 350, and the cash share follows it.
        Type(w->edtDiscount, QStringLiteral("10"));
        QCOMPARE(w->edtDue->text(), QStringLiteral("350.00"));
        QCOMPARE(Share(w.get(), "现金")->text(), QStringLiteral("350.00"));
        // 250 in cash plus 150 by WeChat is 400 against 350 due, so 50 is given back and nothing
        // is owed.
        Type(Share(w.get(), "现金"), QStringLiteral("250"));
        Type(Share(w.get(), "微信"), QStringLiteral("150"));
        QCOMPARE(w->grdShares->edtChange->text(), QStringLiteral("50.00"));
        QCOMPARE(w->edtOwed->text(), QStringLiteral("0.00"));
        rec.Answers.enqueue(TMsgAnswer::Yes);   // the slip, printed
        Click(w->dtbPayment, opSave);
        // Nothing owed: no question but the slip's.
        QVERIFY2(rec.Messages.size() >= 2, qPrintable(rec.Last()));
        QCOMPARE(rec.Messages[0].Text, QStringLiteral("打印结算单？"));
        QVERIFY2(rec.Messages.last().Text.contains(QStringLiteral("结算单")), qPrintable(rec.Last()));
        QCOMPARE(rec.Messages.last().Caption, QStringLiteral("提示"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // Settled, with discount 10 and both due and paid at 350, not the 400 tendered.
        QCOMPARE(Order(7), QStringLiteral("1|10.00|350.00|350.00|12345"));
        QCOMPARE(Payments(7), QStringLiteral("2|1|200.00;2|2|150.00"));   // cash less the change
        QCOMPARE(Parts(7), QStringLiteral("%1|2|45.00;%2|1|150.00").arg(Filter).arg(Pads));   // not taken twice
        QCOMPARE(Held(Filter), filter - 2);
        Audited();
    }

    // Opened again from the list of orders, as the pop-up does: for reading, with its payments.
    void settledOrderIsReadOnly()
    {
        TRecorder rec;
        // A list of repairs narrowed to order 7, opened on a data set borrowed from the pool, as
        // the order list would hand it to the module.
        TRepair list;
        TDataSetLoan set(Pool);
        list.SetDataSet(set.get());
        list.SetFilter(QStringLiteral("ID = ?"), {I(7)});
        list.Open();
        bool seen = false;
        // The checks run inside the callback on the next dialog shown. A failure there returns
        // only from the callback, so seen proves it ran at all.
        OnNextDialog([&](QWidget* dialog) {
            auto* w = qobject_cast<TfrmPayment*>(dialog);
            QVERIFY(w);
            seen = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("结账"));
            QCOMPARE(w->RepairId(), QStringLiteral("7"));
            QVERIFY(w->OrderPaid());
            TfraSales* f = w->fraSales;
            QVERIFY(f->ReadOnly());
            QVERIFY(!f->StockOpen());
            QCOMPARE(f->strgrdList->Cells(TfraSales::colName, 1), QStringLiteral("机油滤清器"));
            QCOMPARE(f->strgrdList->Cells(TfraSales::colStock, 2), QString::number(Pads));
            QVERIFY(w->fraLabour->ReadOnly());
            QCOMPARE(w->fraLabour->strgrdList->Cells(TfraLabour::colItem, 1), QStringLiteral("更换刹车片"));
            QVERIFY(!w->fraLabour->cmbItem->isEnabled());
            QVERIFY(!w->fraLabour->dtbSub->Button(opAddToList)->isEnabled());
            QCOMPARE(w->edtDue->text(), QStringLiteral("350.00"));
            QCOMPARE(w->edtPaid->text(), QStringLiteral("350.00"));
            QCOMPARE(w->edtDiscount->text(), QStringLiteral("10.00"));
            QVERIFY(w->edtDiscount->isReadOnly());
            QVERIFY(w->edtMileage->isReadOnly());
            QVERIFY(Share(w, "现金")->isReadOnly());
            // A settled order has nothing left to collect, so the cash share is empty.
            QCOMPARE(Share(w, "现金")->text(), QString());
            // The payments, listed.
            QCOMPARE(w->strgrdPayments->RowCount(), 3);
            QCOMPARE(w->strgrdPayments->Cells(TfrmPayment::payKind, 1), QStringLiteral("收款"));
            QCOMPARE(w->strgrdPayments->Cells(TfrmPayment::payMethod, 1), QStringLiteral("现金"));
            QCOMPARE(w->strgrdPayments->Cells(TfrmPayment::payAmount, 1), QStringLiteral("200.00"));
            QCOMPARE(w->strgrdPayments->Cells(TfrmPayment::payMethod, 2), QStringLiteral("微信"));
            QCOMPARE(w->strgrdPayments->Cells(TfrmPayment::payAmount, 2), QStringLiteral("150.00"));
            QVERIFY(!w->dtbPayment->Button(opSave)->isEnabled());
            QVERIFY(!w->dtbPayment->Button(opSaveAll)->isEnabled());
            // In a read-only parts frame, typing in the find field brings up no lookup grid.
            f->edtFind->setText(QStringLiteral("刹车"));
            QVERIFY(f->dbgrdFind->isHidden());
            // Rejecting closes the dialog, so the module's Window call can return.
            w->reject();
        });
        const TModule* module = FindModule(TFunction::Payment);
        QVERIFY(module && module->Window);
        // ModeNew is passed, yet the window opens for reading because the order is already paid.
        module->Window(ModeNew, &list);
        QVERIFY(seen);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        list.Close();
    }

    // Money left owed is asked about; No keeps the window as it was, Yes settles with the
    // balance owed.
    void owedAskedThenKept()
    {
        TRecorder rec;
        const qint64 order = NewOrder();
        auto w = Checkout(order);
        w->tabLines->setCurrentIndex(1);
        // Only an amount is given, so the line keeps null hours, rate and worker.
        AddLabour(w->fraLabour, QStringLiteral("钣金修复"), QString(), QString(), QStringLiteral("500"));
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(w->edtLabour->text(), QStringLiteral("500.00"));
        // 200 in cash against 500 due leaves 300 owed.
        Type(Share(w.get(), "现金"), QStringLiteral("200"));
        QCOMPARE(w->edtOwed->text(), QStringLiteral("300.00"));
        const QString before = State();
        rec.Answers.enqueue(TMsgAnswer::No);
        Click(w->dtbPayment, opSave);
        QCOMPARE(rec.Messages.size(), 1);
        // The question names the amount left owed.
        QCOMPARE(rec.Messages[0].Text, QStringLiteral("本单还欠 300.00 元，确认挂账？"));
        QVERIFY(rec.Messages[0].Question);
        QCOMPARE(State(), before);
        QVERIFY(w->isVisible());
        QVERIFY(HasOption(w->dtbPayment->Enableds(), opSave));
        // The typed 200 is kept as typed, not reformatted to 200.00.
        QCOMPARE(Share(w.get(), "现金")->text(), QStringLiteral("200"));
        QCOMPARE(w->fraLabour->strgrdList->Cells(TfraLabour::colItem, 1), QStringLiteral("钣金修复"));
        rec.Answers.enqueue(TMsgAnswer::Yes);
        Click(w->dtbPayment, opSave);
        // The messages are the refused owed question, the accepted one, and the print question,
        // which gets No because the queue is empty.
        QCOMPARE(rec.Messages.size(), 3);
        QCOMPARE(rec.Last(), QStringLiteral("打印结算单？"));   // answered No: nothing printed
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(Order(order), QStringLiteral("1|0.00|500.00|200.00|"));
        QCOMPARE(Payments(order), QStringLiteral("2|1|200.00"));
        QCOMPARE(Labour(order), QStringLiteral("钣金修复|||500.00|"));
        // The receivables view reports the 300 left unpaid.
        QCOMPARE(Rows(Desk.Look(), QStringLiteral("SELECT OWED FROM V_RECEIVABLE WHERE ID = ?"), {I(order)}),
                 QStringLiteral("300.00"));
        Audited();
    }

    // Nothing due is asked about as well.
    void zeroDueAsked()
    {
        TRecorder rec;
        const qint64 order = NewOrder();
        auto w = Checkout(order);
        QCOMPARE(w->edtDue->text(), QStringLiteral("0.00"));
        // With nothing due, no cash share is filled in.
        QCOMPARE(Share(w.get(), "现金")->text(), QString());
        const QString before = State();
        Click(w->dtbPayment, opSave);   // the recorder answers No
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Last(), QStringLiteral("本单应收金额为 0，确认结账？"));
        QCOMPARE(State(), before);
        QVERIFY(HasOption(w->dtbPayment->Enableds(), opSave));
        rec.Answers.enqueue(TMsgAnswer::Yes);
        Click(w->dtbPayment, opSave);
        // The messages are the refused zero question, the accepted one, and the print question.
        QCOMPARE(rec.Messages.size(), 3);
        QCOMPARE(rec.Last(), QStringLiteral("打印结算单？"));
        QCOMPARE(Order(order), QStringLiteral("1|0.00|0.00|0.00|"));
        // Settling an order of 0 writes no payment row.
        QCOMPARE(Payments(order), QString());
        Audited();
    }

    // Reopened (反结账) and corrected to less than was paid: the excess is given back by the
    // method chosen, and the order settles with nothing owed.
    void refundAfterReversal()
    {
        TRecorder rec;
        const qint64 order = NewOrder();
        // The order is settled directly through SaveCheckout, with 500 of labour paid in cash, and
        // then reversed with a reason.
        TCheckout first;
        first.RepairId = order;
        first.OperatorId = Clerk;
        first.Settle = true;
        first.NewLabour = {{QStringLiteral("钣金喷漆"), QString(), QString(), QStringLiteral("500"), 0}};
        first.Payments = {{CashMethodId, QStringLiteral("500")}};
        SaveCheckout(*Pool, first);
        ReverseCheckout(*Pool, order, QStringLiteral("价格填错"), Clerk);
        auto w = Checkout(order);
        QVERIFY(!w->OrderPaid());
        QCOMPARE(w->edtPaid->text(), QStringLiteral("500.00"));
        // The refund field stays hidden while the 500 paid equals the 500 due.
        QVERIFY(w->edtRefund->isHidden());
        w->tabLines->setCurrentIndex(1);
        // Selects the labour line, takes it back into the entry, lowers its amount to 300 and adds
        // it again.
        ClickLabourLine(w->fraLabour, 1);
        Click(w->fraLabour->dtbSub, opEdit);
        w->fraLabour->edtAmount->setText(QStringLiteral("300"));
        Click(w->fraLabour->dtbSub, opAddToList);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(w->edtDue->text(), QStringLiteral("300.00"));
        QVERIFY(w->edtRefund->isVisible());
        // 500 paid − 300 due = 200 to give back, and nothing is owed.
        QCOMPARE(w->edtRefund->text(), QStringLiteral("200.00"));
        QCOMPARE(w->edtOwed->text(), QStringLiteral("0.00"));
        QCOMPARE(Share(w.get(), "现金")->text(), QString());   // nothing to take
        QVERIFY(w->cmbRefundMethod->isVisible());
        w->cmbRefundMethod->setCurrentIndex(w->cmbRefundMethod->findText(QStringLiteral("微信")));
        Click(w->dtbPayment, opSave);
        QCOMPARE(rec.Texts(), QStringList{QStringLiteral("打印结算单？")});
        QCOMPARE(Order(order), QStringLiteral("1|0.00|300.00|300.00|"));
        // The first receipt is kept. The refund is a separate kind-3 row by WeChat for −200, so
        // the order's paid sum is 500 − 200 = 300.
        QCOMPARE(Payments(order), QStringLiteral("2|1|500.00;3|2|-200.00"));
        QCOMPARE(Labour(order), QStringLiteral("钣金喷漆|||300.00|"));
        Audited();
    }

    // Saved lines of an open order taken back: a removed part returns to its lot; a part line
    // entered anew gives its count back before it takes the new one.
    void savedLinesTakenBack()
    {
        TRecorder rec;
        const qint64 order = NewOrder();
        const qint64 pads = Held(Pads);
        QCOMPARE(Held(Belt), qint64(2));
        {
            auto w = Checkout(order);
            ChooseLot(w->fraSales, QStringLiteral("刹车片"), Pads);
            // Parts come to 3 × 150 + 2 × 260 = 450 + 520 = 970. The belt line empties its lot.
            AddLine(w->fraSales, QStringLiteral("3"), QStringLiteral("150"));
            ChooseLot(w->fraSales, QStringLiteral("正时皮带"), Belt);
            AddLine(w->fraSales, QStringLiteral("2"), QStringLiteral("260"));
            w->tabLines->setCurrentIndex(1);
            AddLabour(w->fraLabour, QStringLiteral("拆装"), QString(), QString(), QStringLiteral("30"));
            AddLabour(w->fraLabour, QStringLiteral("检查"), QString(), QString(), QStringLiteral("20"));
            Click(w->dtbPayment, opSaveAll);
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        }
        QCOMPARE(Held(Pads), pads - 3);
        QCOMPARE(Held(Belt), qint64(0));
        // The id of the later labour line, 检查, which must still be the same row after the second
        // save.
        const qint64 checkLine =
            Scalar(QStringLiteral("SELECT MAX(ID) FROM TB_LABOUR WHERE REPAIR_ID = ?"), {I(order)});
        auto w = Checkout(order);
        TfraSales* f = w->fraSales;
        QCOMPARE(w->edtParts->text(), QStringLiteral("970.00"));
        // Deleting the pad line leaves only the belt, 520, which moves up to row 1.
        ClickLine(f, 1);
        Click(f->dtbSub, opDelete);
        QCOMPARE(w->edtParts->text(), QStringLiteral("520.00"));
        QCOMPARE(f->strgrdList->Cells(TfraSales::colStock, 1), QString::number(Belt));
        // The belt's lot holds none now: the 2 the line gives back are what it takes again.
        ClickLine(f, 1);
        // Taking the belt line back returns its 2 to the empty lot, so adding 2 at 250 succeeds.
        // Parts then come to 2 × 250 = 500.
        Click(f->dtbSub, opEdit);
        AddLine(f, QStringLiteral("2"), QStringLiteral("250"));
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(f->strgrdList->Cells(TfraSales::colRecord, 1), QString());   // a new line now
        QCOMPARE(w->edtParts->text(), QStringLiteral("500.00"));
        w->tabLines->setCurrentIndex(1);
        // Removes 拆装, leaving 20 of labour.
        ClickLabourLine(w->fraLabour, 1);
        Click(w->fraLabour->dtbSub, opDelete);
        QCOMPARE(w->edtLabour->text(), QStringLiteral("20.00"));
        Click(w->dtbPayment, opSaveAll);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        // The pad lot is full again. The belt lot is back at 0, because the new line took the 2
        // that were returned.
        QCOMPARE(Held(Pads), pads);
        QCOMPARE(Held(Belt), qint64(0));
        QCOMPARE(Parts(order), QStringLiteral("%1|2|250.00").arg(Belt));
        QCOMPARE(Labour(order), QStringLiteral("检查|||20.00|"));
        // The labour line that was left alone keeps its row instead of being written anew.
        QCOMPARE(Scalar(QStringLiteral("SELECT ID FROM TB_LABOUR WHERE REPAIR_ID = ?"), {I(order)}), checkLine);
        Audited();
    }

    // A usual item picked from the list fills 工时 and 单价; 金额 follows them.
    void labourItemFillsHoursAndRate()
    {
        TRecorder rec;
        auto w = Checkout(NewOrder());
        TfraLabour* f = w->fraLabour;
        w->tabLines->setCurrentIndex(1);
        // The two usual items inserted in initTestCase.
        QCOMPARE(f->cmbItem->count(), 2);
        QCOMPARE(f->cmbItem->itemText(0), QStringLiteral("常规保养"));
        QStringList workers;
        for (int k = 0; k < f->cmbWorker->count(); ++k)
            workers << f->cmbWorker->itemText(k);
        QCOMPARE(workers,
                 (QStringList{QString(), QStringLiteral("赵收银"), QStringLiteral("钱师傅")}));   // in service only
        f->cmbItem->setFocus();
        // Two Down presses land on the second item, which fills hours and rate.
        QTest::keyClick(f->cmbItem, Qt::Key_Down);
        QTest::keyClick(f->cmbItem, Qt::Key_Down);
        QCOMPARE(f->cmbItem->currentText(), QStringLiteral("更换刹车片"));
        QCOMPARE(f->edtHours->text(), QStringLiteral("1.00"));
        QCOMPARE(f->edtRate->text(), QStringLiteral("120.00"));
        QCOMPARE(f->edtAmount->text(), QStringLiteral("120.00"));
        QVERIFY(f->edtAmount->isReadOnly());   // hours × rate
        // 1.5 × 120 = 180.
        Type(f->edtHours, QStringLiteral("1.5"));
        QCOMPARE(f->edtAmount->text(), QStringLiteral("180.00"));
        Click(f->dtbSub, opAddToList);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        // Hours show as typed, 1.5, while rate and amount show with two decimals. The worker and
        // the sixth column are empty.
        QCOMPARE(f->strgrdList->RowTexts(1).mid(0, 6),
                 (QStringList{"更换刹车片", "1.5", "120.00", "180.00", QString(), QString()}));
        QCOMPARE(w->edtLabour->text(), QStringLiteral("180.00"));
        // A rate cleared: the amount is the user's to type again.
        f->edtHours->setText(QStringLiteral("2"));
        f->edtRate->setText(QStringLiteral("100"));
        QCOMPARE(f->edtAmount->text(), QStringLiteral("200.00"));
        // Clearing the rate empties the amount and makes it editable again.
        f->edtRate->clear();
        QCOMPARE(f->edtAmount->text(), QString());
        QVERIFY(!f->edtAmount->isReadOnly());
        // Taken back, the line keeps its own hours and rate.
        ClickLabourLine(f, 1);
        Click(f->dtbSub, opEdit);
        QCOMPARE(f->cmbItem->currentText(), QStringLiteral("更换刹车片"));
        QCOMPARE(f->edtHours->text(), QStringLiteral("1.5"));
        QCOMPARE(f->edtAmount->text(), QStringLiteral("180.00"));
    }

    // A labour line the entry cannot make is refused naming its row; nothing typed is lost.
    void labourLineRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("says");   // the message, or its start
        QTest::addColumn<QString>("focus");
        // Each refused line would be row 2, because the slot first adds one good line. The focus
        // column names the field expected to hold focus afterwards.
        QTest::newRow("no item") << ""
                                 << "1"
                                 << "80"
                                 << ""
                                 << "工时第 2 行没有填写项目"
                                 << "项目";
        QTest::newRow("no amount") << "洗车"
                                   << ""
                                   << ""
                                   << ""
                                   << "工时第 2 行没有填写金额"
                                   << "金额";
        // Without hours no amount is computed, so the refusal is for the missing amount.
        QTest::newRow("rate without hours") << "洗车"
                                            << ""
                                            << "20"
                                            << ""
                                            << "工时第 2 行没有填写金额"
                                            << "金额";
        // Only the start of this message is checked.
        QTest::newRow("hours too many") << "大修"
                                        << "1000"
                                        << "80"
                                        << ""
                                        << "工时"
                                        << "工时";
        QTest::newRow("negative rate") << "大修"
                                       << "1"
                                       << "-5"
                                       << ""
                                       << "单价 只能是数字，最多两位小数：-5"
                                       << "单价";
        QTest::newRow("amount three decimals") << "洗车"
                                               << ""
                                               << ""
                                               << "1.234"
                                               << "金额 只能是数字，最多两位小数：1.234"
                                               << "金额";
    }

    void labourLineRefused()
    {
        QFETCH(QString, item);
        QFETCH(QString, hours);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, says);
        QFETCH(QString, focus);
        auto w = Checkout(NewOrder());
        TfraLabour* f = w->fraLabour;
        w->tabLines->setCurrentIndex(1);
        // The good line is added before the recorder exists, so the recorder sees only the refused
        // line's messages.
        AddLabour(f, QStringLiteral("检查"), QString(), QString(), QStringLiteral("20"));
        TRecorder rec;
        AddLabour(f, item, hours, rate, amount);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        QVERIFY2(rec.Last().startsWith(says), qPrintable(rec.Last()));
        QCOMPARE(f->strgrdList->RowCount(), 2);   // the first line only
        QCOMPARE(f->cmbItem->currentText(), item);
        QCOMPARE(f->edtHours->text(), hours);
        QCOMPARE(f->edtRate->text(), rate);
        if (!amount.isEmpty())
            QCOMPARE(f->edtAmount->text(), amount);
        // Maps the caption in the focus column to its widget in the entry.
        QWidget* field = focus == QStringLiteral("项目") ? static_cast<QWidget*>(f->cmbItem)
            : focus == QStringLiteral("工时")            ? static_cast<QWidget*>(f->edtHours)
            : focus == QStringLiteral("单价")            ? static_cast<QWidget*>(f->edtRate)
                                                         : static_cast<QWidget*>(f->edtAmount);
        // Focus may sit on a child of the field, such as the combo's line edit. QTRY waits because
        // the focus change can arrive after the click returns.
        QTRY_VERIFY(QApplication::focusWidget() == field || field->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(w->edtLabour->text(), QStringLiteral("20.00"));
    }

    // A checkout refused, by the window or by the writer: nothing written, every line and
    // figure typed still there, 保存 back.
    void refusalsKeepTheTypedLines_data()
    {
        QTest::addColumn<QString>("field");   // what is typed wrong, or what happens elsewhere
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");   // the message's start
        // Every row starts from 265 due: one filter at 45 plus 2 hours at 110, which is 220.
        QTest::newRow("discount letters") << "优惠"
                                          << "十元"
                                          << "优惠 只能是数字，最多两位小数：十元";
        QTest::newRow("discount negative") << "优惠"
                                           << "-5"
                                           << "优惠 只能是数字，最多两位小数：-5";
        QTest::newRow("discount above total") << "优惠"
                                              << "1000"
                                              << "优惠 1000.00 元超过合计 265.00 元";
        QTest::newRow("share three decimals") << "微信"
                                              << "1.234"
                                              << "微信 只能是数字，最多两位小数：1.234";
        // A non-cash share above the amount due is refused, while cash above it is given back as
        // change.
        QTest::newRow("non-cash above balance") << "微信"
                                                << "300"
                                                << "微信合计 300.00 元，超过本次应收 265.00 元";
        QTest::newRow("mileage not whole") << "里程"
                                           << "12.5"
                                           << "里程 只能是整数：12.5";
        // These two rows leave the entry fields alone. Another connection settles the order, or
        // sells the last unit of the lot, before Save is pressed.
        QTest::newRow("settled at another desk") << "elsewhere"
                                                 << ""
                                                 << "已经结账";
        QTest::newRow("lot sold out meanwhile") << "sold out"
                                                << ""
                                                << "库存数量不足";
    }

    void refusalsKeepTheTypedLines()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, says);
        TRecorder rec;
        const qint64 order = NewOrder();
        // A lot of its own where another desk is to sell it out.
        const bool soldOut = field == QStringLiteral("sold out");
        // The sold-out case gets a lot of one unit, so a single sale elsewhere empties it.
        const qint64 lot =
            soldOut ? StockIn(*Pool, 0, Clerk, {{MakePart(*Pool, QStringLiteral("空气滤芯")), 1, "45"}})[0] : Filter;
        auto w = Checkout(order);
        ChooseLot(w->fraSales, soldOut ? QStringLiteral("空气滤芯") : QStringLiteral("机油滤清器"), lot);
        AddLine(w->fraSales, QStringLiteral("1"), QStringLiteral("45"));
        w->tabLines->setCurrentIndex(1);
        AddLabour(w->fraLabour, QStringLiteral("更换机油"), QStringLiteral("2"), QStringLiteral("110"));
        QCOMPARE(w->edtDue->text(), QStringLiteral("265.00"));
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        TLabeledEdit* edit = field == QStringLiteral("优惠") ? w->edtDiscount
            : field == QStringLiteral("里程")                ? w->edtMileage
            : field == QStringLiteral("微信")                ? Share(w.get(), "微信")
                                                             : nullptr;
        if (edit)
            Type(edit, typed);
        if (field == QStringLiteral("elsewhere") || soldOut) {
            // A second pool on the same database, under the same operator. It writes and closes
            // before the window saves, so the conflict only shows when the window writes.
            TConPool desk;
            desk.SetOperator(Pool->Operator());   // the same operator at another desk
            desk.Open(Desk.Location());
            if (field == QStringLiteral("elsewhere")) {
                TCheckout other;
                other.RepairId = order;
                other.OperatorId = Clerk;
                other.Settle = true;
                other.NewLabour = {{QStringLiteral("诊断"), QString(), QString(), QStringLiteral("99"), 0}};
                other.Payments = {{CashMethodId, QStringLiteral("99")}};
                SaveCheckout(desk, other);
            } else {
                TSalesBill other;
                other.OperatorId = Clerk;
                other.Lines = {{lot, QStringLiteral("1"), QStringLiteral("45")}};
                SaveSalesBill(desk, other, {{CashMethodId, QStringLiteral("45")}});
            }
            desk.Close();
        }
        // The snapshot is taken after the other connection's write, so only the window's refused
        // save is measured.
        const QString before = State();
        Click(w->dtbPayment, opSave);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        // A typed-field refusal must start with the expected text. A refusal from the writer need
        // only contain it.
        QVERIFY2(rec.Last().startsWith(says) || (!edit && rec.Last().contains(says)), qPrintable(rec.Last()));
        QCOMPARE(State(), before);
        QVERIFY(w->isVisible());
        QVERIFY(HasOption(w->dtbPayment->Enableds(), opSave));
        // Both lines, and the 220 labour amount, survive the refusal.
        QCOMPARE(w->fraSales->strgrdList->Cells(TfraSales::colStock, 1), QString::number(lot));
        QCOMPARE(w->fraLabour->strgrdList->Cells(TfraLabour::colItem, 1), QStringLiteral("更换机油"));
        QCOMPARE(w->fraLabour->strgrdList->Cells(TfraLabour::colAmount, 1), QStringLiteral("220.00"));
        if (edit) {
            QCOMPARE(edit->text(), typed);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        }
    }

    // Parts recorded for an order that was never settled (an older program wrote the lines and
    // failed on the payment): shown as its saved lines, not taken again; 保存 settles.
    void linesWithoutPayment()
    {
        TRecorder rec;
        const qint64 order = NewOrder();
        // Writes a part line by hand, tied to the order through SALES_TYPE, and takes its unit
        // from the filter lot. The order thus has a saved line but no payment.
        Desk.Look().Execute(QStringLiteral(
                                "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, "
                                "OPERATOR_ID, SALES_TYPE, STOCK_ID) SELECT NEXT VALUE FOR GEN_SALES_BILL_NO, "
                                "COMMODITY_ID, 1, 45, ?, ?, ID FROM TB_STOCK WHERE ID = ?"),
                            {I(Clerk), I(order), I(Filter)});
        Desk.Look().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = STOCK_COUNT - 1 WHERE ID = ?"),
                            {I(Filter)});
        const qint64 filter = Held(Filter);
        auto w = Checkout(order);
        QVERIFY(!w->OrderPaid());
        QVERIFY(!w->fraSales->ReadOnly());
        QCOMPARE(w->fraSales->strgrdList->Cells(TfraSales::colStock, 1), QString::number(Filter));
        QCOMPARE(w->edtDue->text(), QStringLiteral("45.00"));
        Click(w->dtbPayment, opSave);
        QCOMPARE(rec.Texts(), QStringList{QStringLiteral("打印结算单？")});
        QCOMPARE(Order(order), QStringLiteral("1|0.00|45.00|45.00|"));
        // Settling does not take the unit a second time.
        QCOMPARE(Held(Filter), filter);
    }

    void missingOrder()
    {
        TRecorder rec;
        // An id far beyond those used, so no such order exists.
        auto w = Checkout(99999);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        QVERIFY2(rec.Last().contains(QStringLiteral("不存在")), qPrintable(rec.Last()));
        QVERIFY(!w->OrderFound());
        QVERIFY(!w->dtbPayment->Button(opSave)->isEnabled());
        QVERIFY(!w->dtbPayment->Button(opSaveAll)->isEnabled());
        QVERIFY(!w->fraSales->StockOpen());
    }

    void layout()
    {
        auto w = Checkout(NewOrder());
        QCOMPARE(w->windowTitle(), QStringLiteral("结账"));
        QCOMPARE(w->dtbPayment->Options(), OptionBit(opSave) | OptionBit(opSaveAll) | OptionBit(opClose));
        QCOMPARE(w->dtbPayment->Button(opSaveAll)->text(), QStringLiteral("暂存"));
        QCOMPARE(w->tabLines->tabText(0), QStringLiteral("材料"));
        QCOMPARE(w->tabLines->tabText(1), QStringLiteral("工时"));
        // Every labelled edit carries its caption as its accessible name, the name by which a
        // field is found through what the user reads beside it.
        for (TLabeledEdit* e :
             {w->edtOrderId, w->edtCarNo, w->edtCarOwner, w->edtAccepter, w->edtRepairDate, w->edtQuote, w->edtMileage,
              w->edtParts, w->edtLabour, w->edtTotal, w->edtDiscount, w->edtDue, w->edtPaid, w->edtOwed})
            QCOMPARE(e->accessibleName(), e->Caption());
        QCOMPARE(w->edtMileage->Caption(), QStringLiteral("里程"));
        QCOMPARE(w->edtDiscount->Caption(), QStringLiteral("优惠"));
        QCOMPARE(w->edtOwed->Caption(), QStringLiteral("欠款"));
        QCOMPARE(w->grdShares->edtChange->accessibleName(), QStringLiteral("找零"));
        const QStringList methods{"现金", "微信", "支付宝", "银行卡"};
        for (const QString& m : methods) {
            TLabeledEdit* e = w->grdShares->AmountEdit(m);
            QVERIFY2(e, qPrintable(m));
            QCOMPARE(e->accessibleName(), m);
            QVERIFY(e->isVisibleTo(w.get()));
        }
        QCOMPARE(w->fraLabour->cmbItem->accessibleName(), QStringLiteral("项目"));
        QCOMPARE(w->fraLabour->cmbWorker->accessibleName(), QStringLiteral("维修工"));
        QCOMPARE(w->fraLabour->strgrdList->accessibleName(), QStringLiteral("工时清单"));
        QCOMPARE(w->fraLabour->dtbSub->Options(), w->fraSales->dtbSub->Options());
        QCOMPARE(w->fraSales->strgrdList->accessibleName(), QStringLiteral("配件清单"));
        QCOMPARE(w->strgrdPayments->accessibleName(), QStringLiteral("收款记录"));
        // Everything within the window.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(w.get()) || child->isWindow())
                continue;
            const QRect r(child->mapTo(w.get(), QPoint(0, 0)), child->size());
            QVERIFY2(w->rect().contains(r),
                     qPrintable(QStringLiteral("%1 %2 %3,%4 %5×%6")
                                    .arg(QString::fromLatin1(child->metaObject()->className()),
                                         child->accessibleName()
                                             + (qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text()
                                                                             : QString()))
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())));
        }
    }
};

QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
