// The collection of what a settled order still owes (收款), driven as a user drives it against
// a real database: opened from the list of orders and from the receivables, the balance split
// over methods, cash beyond it given back as change, more than is owed refused, a balance
// collected meanwhile at another desk refused in words, and orders with nothing to collect.
#include "Collect.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "DeskFixture.h"
#include "FbClient.h"
#include "LabeledEdit.h"
#include "Money.h"
#include "PayShares.h"
#include "Recorder.h"
#include "SalesTest.h"
#include "Values.h"
#include "clsRepair.h"
#include "WindowHead.h"
#include "Workstation.h"

#include <QtTest>

using SalesTest::Rows;
using TestValues::I;

namespace {

void Type(QLineEdit* e, const QString& text)
{
    // Select all and Delete clear the field as a user would; an empty text leaves it cleared.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    if (!text.isEmpty())   // as one key that gives the text: Chinese too
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
}

}   // namespace

class TestCollect : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    qint64 Clerk = 0;

    // An order settled for 500 with 200 paid: 300 owed.
    qint64 OwingOrder()
    {
        // Inserted directly, then settled through SaveCheckout, so the order has one earlier
        // payment before collection.
        const qint64 id = Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES "
                                                       "('京B54321', '李四', '13900000000') RETURNING ID"))
                              .At(0, 0)
                              .AsInt64();
        TCheckout c;
        c.RepairId = id;
        c.OperatorId = Clerk;
        c.Settle = true;
        // 500 of labour against 200 in cash: due 500, paid 200, owed 300, the balance every test
        // starts from.
        c.NewLabour = {{QStringLiteral("发动机维修"), QString(), QString(), QStringLiteral("500"), 0}};
        c.Payments = {{CashMethodId, QStringLiteral("200")}};
        SaveCheckout(*Pool, c);
        return id;
    }
    // Rows are in ID order, so the settlement payment comes first and the collected ones follow.
    QString Payments(qint64 id)
    {
        return Rows(Desk.Look(),
                    QStringLiteral("SELECT KIND, METHOD_ID, AMOUNT, OPERATOR_ID FROM TB_PAYMENT WHERE REPAIR_ID = ? "
                                   "ORDER BY ID"),
                    {I(id)});
    }
    QString Money(qint64 id)
    {
        // Read back as DUE|PAID, e.g. "500.00|350.00".
        return Rows(Desk.Look(), QStringLiteral("SELECT DUE, PAID FROM TB_REPAIR WHERE ID = ?"), {I(id)});
    }
    std::unique_ptr<TfrmCollect> Collect(qint64 order)
    {
        auto w = std::make_unique<TfrmCollect>();
        // Null when Prepare refuses the order, so callers check the pointer before using the
        // window.
        if (!w->Prepare(QString::number(order)))
            return nullptr;
        w->show();
        // Made the active window so the simulated keys and the save click land in it.
        QApplication::setActiveWindow(w.get());
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        Clerk = Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('周收银', '') "
                                             "RETURNING ID"))
                    .At(0, 0)
                    .AsInt64();
        Desk.LogIn(Clerk, QStringLiteral("周收银"));
    }

    void cleanupTestCase() { Desk.TearDown(); }

    // From the list of orders and from the receivables: the list's current record by its ID.
    void collectFromAList_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("送修登记") << "V_REPAIR";
        QTest::newRow("应收账款") << "V_RECEIVABLE";
    }

    void collectFromAList()
    {
        QFETCH(QString, view);
        TRecorder rec;
        const qint64 order = OwingOrder();
        TData list;
        // Either view opens the same window; only the list's SQL differs, filtered to the one
        // order so it is the current record.
        list.SetBaseSQL(QStringLiteral("SELECT * FROM ") + view);
        TDataSetLoan set(Pool);
        list.SetDataSet(set.get());
        list.SetFilter(QStringLiteral("ID = ?"), {I(order)});
        list.Open();
        // The order appears in the view as exactly one record.
        QCOMPARE(list.PageRecordCount, 1);
        bool seen = false;
        OnNextDialog([&](QWidget* dialog) {
            auto* w = qobject_cast<TfrmCollect*>(dialog);
            QVERIFY(w);
            seen = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("收款"));
            QCOMPARE(w->edtOrderId->text(), QString::number(order));
            QCOMPARE(w->edtCarNo->text(), QStringLiteral("京B54321"));
            QCOMPARE(w->edtCarOwner->text(), QStringLiteral("李四"));
            QCOMPARE(w->edtDue->text(), QStringLiteral("500.00"));
            QCOMPARE(w->edtPaid->text(), QStringLiteral("200.00"));
            QCOMPARE(w->edtOwed->text(), QStringLiteral("300.00"));
            // The cash share starts at the whole 300.00 balance.
            QCOMPARE(w->grdShares->AmountEdit(CashMethodId)->text(), QStringLiteral("300.00"));   // the balance in cash
            // 100 in cash and 50 by 微信 collect 150 of the 300.
            Type(w->grdShares->AmountEdit(CashMethodId), QStringLiteral("100"));
            Type(w->grdShares->AmountEdit(QStringLiteral("微信")), QStringLiteral("50"));
            Click(w->dtbCollect, opSave);
            QCOMPARE(w->result(), int(QDialog::Accepted));
        });
        // The hook above runs inside this modal call; seen proves it ran, since its checks do
        // nothing if no dialog appears.
        OpenCollect(ModeEdit, &list);
        QVERIFY(seen);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        list.Close();
        // The 200 from settlement, then 100 in cash and 50 by method 2, all with KIND 2 and Clerk
        // as operator.
        QCOMPARE(Payments(order), QStringLiteral("2|1|200.00|%1;2|1|100.00|%1;2|2|50.00|%1").arg(Clerk));
        // PAID is 200 + 100 + 50 = 350, leaving 150 owed in the receivables view.
        QCOMPARE(Money(order), QStringLiteral("500.00|350.00"));
        QCOMPARE(Rows(Desk.Look(), QStringLiteral("SELECT OWED FROM V_RECEIVABLE WHERE ID = ?"), {I(order)}),
                 QStringLiteral("150.00"));
        // AuditMoney is expected to return an empty list after each successful collection.
        QCOMPARE(AuditMoney(*Pool), QStringList());
    }

    // What is typed against a balance of 300: cash beyond it is change, other methods beyond it
    // are refused, and nothing is written by a refusal.
    void amounts_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");   // 银行卡
        QTest::addColumn<QString>("says");   // the refusal's start; empty: collected
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("written");   // method|amount of the rows written
        // 400 in cash on a 300 balance writes 300 and shows 100 as change.
        QTest::newRow("cash beyond the balance") << "400"
                                                 << ""
                                                 << ""
                                                 << "100.00"
                                                 << "1|300.00";
        // The card's 200 is written in full; cash covers only the 100 left, so 200 typed gives 100
        // change.
        QTest::newRow("card and cash beyond it") << "200"
                                                 << "200"
                                                 << ""
                                                 << "100.00"
                                                 << "1|100.00;4|200.00";
        // Part of the balance is collected with no change, leaving the rest owed.
        QTest::newRow("part of it") << "120.5"
                                    << ""
                                    << ""
                                    << ""
                                    << "1|120.50";
        // The card alone exceeds the balance by 0.01 and is refused, since only cash may give
        // change.
        QTest::newRow("card beyond the balance") << ""
                                                 << "300.01"
                                                 << "银行卡合计 300.01 元，超过本次应收 300.00 元"
                                                 << ""
                                                 << "";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "没有填写收款金额"
                                 << ""
                                 << "";
        QTest::newRow("three decimals") << "1.005"
                                        << ""
                                        << "现金 只能是数字，最多两位小数：1.005"
                                        << ""
                                        << "";
        QTest::newRow("negative") << "-1"
                                  << ""
                                  << "现金 只能是数字，最多两位小数：-1"
                                  << ""
                                  << "";
    }

    void amounts()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, says);
        QFETCH(QString, change);
        QFETCH(QString, written);
        TRecorder rec;
        const qint64 order = OwingOrder();
        // Snapshot of the settlement payment, compared after a refusal to show nothing was
        // written.
        const QString before = Payments(order);
        auto w = Collect(order);
        QVERIFY(w);
        Type(w->grdShares->AmountEdit(CashMethodId), cash);
        Type(w->grdShares->AmountEdit(QStringLiteral("银行卡")), card);
        // The change is shown as the amounts are typed, before any save.
        QCOMPARE(w->grdShares->edtChange->text(), change);
        Click(w->dtbCollect, opSave);
        if (says.isEmpty()) {
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            QCOMPARE(w->result(), int(QDialog::Accepted));
            QStringList rows;
            // Each written entry gets KIND 2 and Clerk around it, the format Payments returns, and
            // follows the earlier rows.
            for (const QString& r : written.split(QLatin1Char(';')))
                rows << QStringLiteral("2|%1|%2").arg(r).arg(Clerk);
            QCOMPARE(Payments(order), before + QLatin1Char(';') + rows.join(QLatin1Char(';')));
            QCOMPARE(AuditMoney(*Pool), QStringList());
            return;
        }
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        // The data holds only the start of the refusal, so the comparison is by prefix.
        QVERIFY2(rec.Last().startsWith(says), qPrintable(rec.Last()));
        QCOMPARE(Payments(order), before);
        QVERIFY(w->isVisible());
        // Save stays enabled after a refusal so the user can correct and retry.
        QVERIFY(HasOption(w->dtbCollect->Enableds(), opSave));
        QCOMPARE(w->grdShares->AmountEdit(CashMethodId)->text(), cash);
        QCOMPARE(w->grdShares->AmountEdit(QStringLiteral("银行卡"))->text(), card);
    }

    // Another desk collected the balance while the window was open: refused in words.
    void collectedMeanwhile()
    {
        TRecorder rec;
        const qint64 order = OwingOrder();
        auto w = Collect(order);
        QVERIFY(w);
        {
            // A second pool on the same database with the same operator stands for another desk,
            // collecting all 300 while the window is open.
            TConPool desk;
            desk.SetOperator(Pool->Operator());   // the same operator at another desk
            desk.Open(Desk.Location());
            CollectPayment(desk, order, {{CashMethodId, QStringLiteral("300")}}, Clerk);
            desk.Close();
        }
        // Snapshot after the other desk's payment, so the check below shows the refused save added
        // nothing.
        const QString before = Payments(order);
        Click(w->dtbCollect, opSave);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        // The refusal must be non-empty and free of "SQL", so the database error is not shown raw.
        QVERIFY2(!rec.Last().contains(QStringLiteral("SQL")) && !rec.Last().isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(Payments(order), before);
        // PAID is 500: only the other desk's 300 was added.
        QCOMPARE(Money(order), QStringLiteral("500.00|500.00"));
        QVERIFY(w->isVisible());
    }

    // Nothing to collect: said, and no window.
    void nothingToCollect_data()
    {
        QTest::addColumn<QString>("order");   // open, paid or missing
        QTest::addColumn<QString>("says");
        QTest::newRow("open order") << "open"
                                    << "维修单 %1 还没有结账：请用“维修结账”收款。";
        QTest::newRow("paid in full") << "paid"
                                      << "维修单 %1 没有欠款。";
        QTest::newRow("missing") << "missing"
                                 << "维修单 %1 不存在（可能已被删除）。";
    }

    void nothingToCollect()
    {
        QFETCH(QString, order);
        QFETCH(QString, says);
        TRecorder rec;
        // An ID no inserted order is expected to have, used for the missing row.
        qint64 id = 999999;
        if (order != QStringLiteral("missing")) {
            id = Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES "
                                              "('京C1', '王五', '137') RETURNING ID"))
                     .At(0, 0)
                     .AsInt64();
        }
        // Settled for 30 with 30 paid, so nothing is owed.
        if (order == QStringLiteral("paid")) {
            TCheckout c;
            c.RepairId = id;
            c.OperatorId = Clerk;
            c.Settle = true;
            c.NewLabour = {{QStringLiteral("洗车"), QString(), QString(), QStringLiteral("30"), 0}};
            c.Payments = {{CashMethodId, QStringLiteral("30")}};
            SaveCheckout(*Pool, c);
        }
        TfrmCollect w;
        // Prepare refuses each case and shows one 提示 message with the order number filled in.
        QVERIFY(!w.Prepare(QString::number(id)));
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("提示"));
        QCOMPARE(rec.Last(), says.arg(id));
        // Without a list there is no order to collect on.
        OpenCollect(ModeEdit, nullptr);
        QCOMPARE(rec.Messages.size(), 2);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void layout()
    {
        auto w = Collect(OwingOrder());
        QVERIFY(w);
        // The tool bar offers only save and close.
        QCOMPARE(w->dtbCollect->Options(), OptionBit(opSave) | OptionBit(opClose));
        // Each read-only field's accessible name equals its caption.
        for (TLabeledEdit* e : {w->edtOrderId, w->edtCarNo, w->edtCarOwner, w->edtDue, w->edtPaid, w->edtOwed}) {
            QCOMPARE(e->accessibleName(), e->Caption());
            QVERIFY(e->isReadOnly());
        }
        // The shares grid lists four payment methods.
        QCOMPARE(w->grdShares->Methods().size(), 4);
        for (QWidget* child : w->findChildren<QWidget*>()) {
            // Hidden children and separate windows are skipped; every other child must lie wholly
            // inside the window.
            if (!child->isVisibleTo(w.get()) || child->isWindow())
                continue;
            const QRect r(child->mapTo(w.get(), QPoint(0, 0)), child->size());
            QVERIFY2(w->rect().contains(r), qPrintable(child->accessibleName()));
        }
    }
};

QTEST_MAIN(TestCollect)
#include "tst_collect.moc"
