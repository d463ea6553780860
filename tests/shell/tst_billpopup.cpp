// Taking back saved bills from 销售明细 and 进货明细 as a user does: 删除 on a counter bill
// offers 作废 and asks the reason; a checkout's parts and an operator without 修改 are refused
// in words; 退货 opens a dialog of the bill's lines; 删除 on a stock-in bill voids it, or, once
// sold from, offers to send the shelf back to the supplier; 作废并重开 opens the stock-in window
// filled with the voided lines. Answers go through the recorder; the database is looked at
// with a second attachment.
#include "BillCorrect.h"
#include "Bills.h"
#include "ConPool.h"
#include "Corrections.h"
#include "DataTool.h"
#include "DeskFixture.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Mdi.h"
#include "Modules.h"
#include "Money.h"
#include "Recorder.h"
#include "Storage.h"
#include "StringGrid.h"
#include "Workstation.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestBillPopUp : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    TRecorder* Rec = nullptr;
    std::unique_ptr<TfrmMdi> Frm;
    qint64 Clerk = 0;
    qint64 InBill = 0, Lot = 0;

    qint64 Scalar(const QString& sql, qint64 key)
    {
        return Desk.Look().Execute(sql, {TFbValue::FromInt(key)}).At(0, 0).AsInt64();
    }
    qint64 Stock() { return Scalar(QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = ?"), Lot); }
    qint64 Voids(qint64 bill) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_SALES_VOID WHERE BILL_NO = ?"), bill); }

    qint64 Sell(qint64 count)
    {
        TSalesBill bill;
        bill.OperatorId = Clerk;
        bill.Lines = {{Lot, QString::number(count), QStringLiteral("12")}};
        return SaveSalesBill(*Pool, bill).BillNo;
    }

    qint64 StockIn()
    {
        TStorageBill in;
        in.OperatorId = Clerk;
        in.Lines = {{5, QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("12")}};
        const TStorageSaved saved = SaveStorageBill(*Pool, in);
        Lot = saved.LotIds[0];
        return saved.BillNo;
    }

    // The list of the node shown and the bill's row selected.
    void Show(const QString& node, qint64 bill)
    {
        Frm = std::make_unique<TfrmMdi>(Desk.FolderPath());
        QVERIFY(Frm->Created());
        Frm->show();
        QVERIFY(Frm->ChooseNode(node));
        int row = 0;
        for (int r = 1; r < Frm->strgrdMain()->RowCount(); ++r)
            if (Frm->strgrdMain()->Cells(0, r).trimmed() == QString::number(bill))
                row = r;
        QVERIFY(row > 0);
        Frm->strgrdMain()->SetRow(row);
        Frm->strgrdMainClick();
        Rec->Clear();
    }

    // The 状态 cell of the bill's row in the list shown.
    QString State(qint64 bill)
    {
        TStringGrid* g = Frm->strgrdMain();
        for (int c = 0; c < g->ColCount(); ++c)
            if (g->Cells(c, 0) == QStringLiteral("状态"))
                for (int r = 1; r < g->RowCount(); ++r)
                    if (g->Cells(0, r).trimmed() == QString::number(bill))
                        return g->Cells(c, r).trimmed();
        return QStringLiteral("<not shown>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        Clerk = Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('小孙', '') RETURNING ID"))
                    .At(0, 0)
                    .AsInt64();
        Pool->Execute(QStringLiteral("INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (5, '机油滤清器', 0, 0)"));
        Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE) VALUES (7, '京A1', '张三', '138')"));
        Pool->Execute(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 100) FROM RDB$DATABASE"));
    }

    void init()
    {
        QVERIFY(Desk.NewFolder());
        Rec = &Desk.Record();
        Desk.LogIn(Clerk, QStringLiteral("小孙"));
        InBill = StockIn();
    }

    void cleanup()
    {
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Frm.reset();
        Desk.StopRecording();
        Rec = nullptr;
    }

    void cleanupTestCase() { Desk.TearDown(); }

    // 删除 on a counter bill: the question, then the reason; only a yes with a reason voids.
    void deleteVoidsCounterBill_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("reason");   // "<cancel>": the input box cancelled
        QTest::addColumn<QString>("last");   // the last message
        QTest::newRow("voided") << true << "客户不要了" << "销售单 %1 已作废，配件已退回库存，退款 36.00 元。";
        QTest::newRow("said no") << false << "" << "";
        QTest::newRow("reason cancelled") << true << "<cancel>" << "";
        QTest::newRow("no reason") << true << "  " << "请填写作废原因。";
    }

    void deleteVoidsCounterBill()
    {
        QFETCH(bool, yes);
        QFETCH(QString, reason);
        QFETCH(QString, last);
        const qint64 bill = Sell(3);
        Show(FunctionName(TFunction::SalesList), bill);
        QCOMPARE(State(bill), QString());
        Rec->Answers.enqueue(yes ? TMsgAnswer::Yes : TMsgAnswer::No);
        if (reason != QLatin1String("<cancel>"))
            Rec->Inputs.enqueue(reason);
        Click(Frm->dtbMain(), opDelete);
        QVERIFY(Rec->Messages[0].Question);
        QVERIFY2(Rec->Messages[0].Text.contains(QStringLiteral("只能作废")), qPrintable(Rec->Messages[0].Text));
        const bool voided = last.startsWith(QStringLiteral("销售单"));
        QCOMPARE(Rec->InputRequests.size(), yes ? 1 : 0);
        QCOMPARE(Rec->Messages.size(), last.isEmpty() ? 1 : 2);
        if (!last.isEmpty())
            QCOMPARE(Rec->Last(), last.contains(QLatin1String("%1")) ? last.arg(bill) : last);
        QCOMPARE(Voids(bill), qint64(voided ? 1 : 0));
        QCOMPARE(Stock(), qint64(voided ? 10 : 7));
        QCOMPARE(State(bill), voided ? QStringLiteral("已作废") : QString());   // the list read again

        if (voided) {   // and not twice
            Rec->Clear();
            Click(Frm->dtbMain(), opDelete);
            QCOMPARE(Rec->Messages.size(), 1);
            QVERIFY2(Rec->Last().contains(QStringLiteral("不能再次作废")), qPrintable(Rec->Last()));
        }
    }

    // A checkout's parts, and an operator without 修改 of 配件销售, are told why; nothing asked.
    void deleteRefused_data()
    {
        QTest::addColumn<bool>("checkout");
        QTest::addColumn<QString>("says");
        QTest::newRow("a checkout's parts") << true << "维修单的配件请通过反结账更正";
        QTest::newRow("no 修改") << false << "权限不足！";
    }

    void deleteRefused()
    {
        QFETCH(bool, checkout);
        QFETCH(QString, says);
        qint64 bill = 0;
        if (checkout) {
            TCheckout c;
            c.RepairId = 7;
            c.OperatorId = Clerk;
            c.NewParts = {{Lot, QStringLiteral("1"), QStringLiteral("12")}};
            bill = SaveCheckout(*Pool, c).Parts.BillNo;
        } else {
            bill = Sell(1);
            TDeskFixture::Grant(FunctionName(TFunction::Sales), RightBit(rtRead) | RightBit(rtAppend));
        }
        Show(FunctionName(TFunction::SalesList), bill);
        Click(Frm->dtbMain(), opDelete);
        QCOMPARE(Rec->Messages.size(), 1);
        QVERIFY(!Rec->Messages[0].Question);
        QVERIFY2(Rec->Last().contains(says), qPrintable(Rec->Last()));
        QCOMPARE(Voids(bill), qint64(0));
    }

    // 退货: the dialog lists the lines with what is left; too many is refused with everything kept,
    // then a count that fits is saved with its refund by the method chosen.
    void returnDialog()
    {
        const qint64 bill = Sell(4);
        Show(FunctionName(TFunction::SalesList), bill);
        QVERIFY(Frm->strgrdMainRightClick(QPoint(), false));
        QVERIFY(Frm->popReturnSales->isVisible());
        QVERIFY(Frm->popVoidSales->isVisible());
        QVERIFY(!Frm->popVoidStorage->isVisible());
        QString refused;
        OnNextDialog([&](QWidget* w) {
            auto* dlg = qobject_cast<TfrmSalesReturn*>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->edtCounts.size(), 1);
            QCOMPARE(dlg->edtCounts[0]->accessibleName(), QStringLiteral("机油滤清器"));
            dlg->edtCounts[0]->setText(QStringLiteral("5"));
            dlg->cboMethod->setCurrentIndex(dlg->cboMethod->findText(QStringLiteral("微信")));
            dlg->edtReason->setText(QStringLiteral("装不上"));
            QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
            refused = Rec->Last();
            QVERIFY(dlg->isVisible());
            QCOMPARE(dlg->edtReason->text(), QStringLiteral("装不上"));
            dlg->edtCounts[0]->setText(QStringLiteral("1"));
            QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
        });
        Frm->popReturnSales->trigger();
        QCOMPARE(refused, QStringLiteral("“机油滤清器”售出 4，已退 0，最多还能退 4，本次要退 5。"));
        QCOMPARE(Rec->Last(), QStringLiteral("退货已保存：退回配件金额 12.00 元，退款 12.00 元。"));
        QCOMPARE(Stock(), qint64(7));
        QCOMPARE(Desk.Look()
                     .Execute(QStringLiteral("SELECT METHOD_ID, AMOUNT FROM TB_PAYMENT WHERE SALES_BILL_NO = ? AND KIND = 3"),
                              {TFbValue::FromInt(bill)})
                     .At(0, 1)
                     .AsString(),
                 QStringLiteral("-12.00"));
        QCOMPARE(State(bill), QStringLiteral("有退货"));
    }

    // 删除 on a stock-in bill: untouched, it is voided; sold from, the refusal names the lot and
    // offers to send the shelf back to the supplier.
    void deleteStorageBill_data()
    {
        QTest::addColumn<qint64>("sold");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("left");
        QTest::newRow("untouched") << qint64(0) << "已作废" << qint64(0);
        QTest::newRow("sold from") << qint64(3) << "有退供" << qint64(0);
    }

    void deleteStorageBill()
    {
        QFETCH(qint64, sold);
        QFETCH(QString, state);
        QFETCH(qint64, left);
        if (sold)
            Sell(sold);
        Show(FunctionName(TFunction::StorageList), InBill);
        Rec->Answers.enqueue(TMsgAnswer::Yes);   // void it
        Rec->Inputs.enqueue(QStringLiteral("录错了"));
        if (sold)
            Rec->Answers.enqueue(TMsgAnswer::Yes);   // the shelf back to the supplier
        Click(Frm->dtbMain(), opDelete);
        if (sold) {
            QCOMPARE(Rec->Messages.size(), 3);
            QVERIFY(Rec->Messages[1].Question);
            QVERIFY2(Rec->Messages[1].Text.contains(QStringLiteral("库存 %1（机油滤清器）入库 10，现存 7").arg(Lot)),
                     qPrintable(Rec->Messages[1].Text));
            QVERIFY2(Rec->Messages[1].Text.contains(QStringLiteral("退给供应商")), qPrintable(Rec->Messages[1].Text));
        } else {
            QCOMPARE(Rec->Last(), QStringLiteral("入库单 %1 已作废。").arg(InBill));
        }
        QCOMPARE(Stock(), left);
        QCOMPARE(State(InBill), state);
        QVERIFY(AuditStock(*Pool).isEmpty());
    }

    // 作废并重开: the stock-in window opens as a new bill with the voided lines, and saves them.
    void reopenStorageBill()
    {
        Show(FunctionName(TFunction::StorageList), InBill);
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Rec->Inputs.enqueue(QStringLiteral("数量录错"));
        std::unique_ptr<TfrmStorage> frm = VoidForReopen(InBill);
        QVERIFY(frm);
        QCOMPARE(Stock(), qint64(0));
        QVERIFY(!frm->ReadOnly());
        QCOMPARE(frm->BillNo(), qint64(0));
        QCOMPARE(frm->strgrdList->Cells(1, 1), QStringLiteral("机油滤清器"));
        QCOMPARE(frm->strgrdList->Cells(2, 1), QStringLiteral("10"));
        frm->strgrdList->SetCells(2, 1, QStringLiteral("8"));
        Click(frm->dtbStorage, opSave);
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        QCOMPARE(Scalar(QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = (SELECT MAX(ID) FROM TB_STOCK "
                                       "WHERE COMMODITY_ID = ?)"),
                        5),
                 qint64(8));
        QVERIFY(AuditStock(*Pool).isEmpty());

        // From the pop-up the window is shown modally.
        const qint64 other = StockIn();
        Show(FunctionName(TFunction::StorageList), other);
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Rec->Inputs.enqueue(QStringLiteral("重开"));
        QString title;
        OnNextDialog([&](QWidget* w) {
            title = w->windowTitle();
            qobject_cast<QDialog*>(w)->reject();
        });
        Frm->popReopenStorage->trigger();
        QCOMPARE(title, FunctionName(TFunction::Storage));
        QCOMPARE(State(other), QStringLiteral("已作废"));
    }
};

QTEST_MAIN(TestBillPopUp)
#include "tst_billpopup.moc"
