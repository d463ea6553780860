// The main window with orders that carry money: what the grid's pop-up offers on 送修登记 and
// 应收账款 by the operator's grants, a settled order refused for 编辑 and 删除 (and an order with
// money for 删除) before anything opens or is asked, and 反结账 opened from the pop-up.
#include "ConPool.h"
#include "DataTool.h"
#include "DeskFixture.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Mdi.h"
#include "Money.h"
#include "Recorder.h"
#include "Reverse.h"
#include "StringGrid.h"
#include "Workstation.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Runs act; a modal window it opens is noted by its caption and closed at once. Empty when
// none opened.
QString Opened(const std::function<void()>& act)
{
    QString title;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&title] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = w->windowTitle();
            w->reject();
        }
    });
    timer.start();
    act();
    return title;
}

}   // namespace

class TestOrderPopUp : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    TRecorder* Rec = nullptr;
    std::unique_ptr<TfrmMdi> Frm;
    qint64 Clerk = 0;
    qint64 Open = 0, Deposit = 0, Settled = 0, Owing = 0;

    QString Text(const QString& sql, qint64 id)
    {
        const TFbResult r = Desk.Look().Execute(sql, {TFbValue::FromInt(id)});
        return r.RowCount() ? r.At(0, 0).AsString() : QString();
    }

    // Registered through the procedure, as the repair window does; its ID.
    qint64 Register(const char* plate, const char* earnest)
    {
        TFbValue e;
        TFbValue::ParseDecimal(QLatin1String(earnest), &e);
        return Pool->Execute(QStringLiteral("SELECT SUCESS FROM SP_UD_REPAIR(0, ?, '车主', '139', '', 0, '', ?, 0, 1, "
                                            "?, '')"),
                             {TFbValue::FromText(QString::fromUtf8(plate)), e, TFbValue::FromInt(Clerk)})
            .At(0, 0)
            .AsInt64();
    }

    // Settled with 200 of labour and paid as given.
    void Settle(qint64 id, const char* paid)
    {
        TCheckout c;
        c.RepairId = id;
        c.OperatorId = Clerk;
        c.Settle = true;
        c.NewLabour = {{QStringLiteral("常规保养"), QString(), QString(), QStringLiteral("200")}};
        c.Payments = {{CashMethodId, QString::fromLatin1(paid)}};
        SaveCheckout(*Pool, c);
    }

    // The main window of an operator with the grants given (the administrator: all of them),
    // the list of the node shown and the order's row selected.
    void Show(const QString& node, qint64 order)
    {
        Frm = std::make_unique<TfrmMdi>(Desk.FolderPath());
        QVERIFY(Frm->Created());
        Frm->show();
        QVERIFY(Frm->ChooseNode(node));
        QCOMPARE(Symbol.ModuleName, node);
        int row = 0;
        for (int r = 1; r < Frm->strgrdMain()->RowCount(); ++r)
            if (Frm->strgrdMain()->Cells(0, r).trimmed() == QString::number(order))
                row = r;
        QVERIFY(row > 0);
        Frm->strgrdMain()->SetRow(row);
        Frm->strgrdMainClick();
        Rec->Clear();
    }

    QStringList Offered() const
    {
        QStringList shown;
        for (QAction* a : Frm->pmMain->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << a->text();
        return shown;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        Clerk = Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('小孙', '') "
                                             "RETURNING ID"))
                    .At(0, 0)
                    .AsInt64();
        Open = Register("京D00001", "0");
        Deposit = Register("京D00002", "200");
        Settled = Register("京D00003", "0");
        Settle(Settled, "200");
        Owing = Register("京D00004", "0");
        Settle(Owing, "50");
    }

    void init()
    {
        QVERIFY(Desk.NewFolder());
        Rec = &Desk.Record();
        Desk.LogIn(Clerk, QStringLiteral("小孙"));
    }

    void cleanup()
    {
        Rec->Answers.enqueue(TMsgAnswer::Yes);
        Frm.reset();
        Desk.StopRecording();
        Rec = nullptr;
    }

    void cleanupTestCase() { Desk.TearDown(); }

    // Each item shows only to an operator who holds its function's read grant; the printouts
    // follow 送修登记's. 维修结账 stays first, where the keyboard finds it.
    void itemsByGrants_data()
    {
        QTest::addColumn<QStringList>("withheld");   // functions whose grants are taken away
        QTest::addColumn<QStringList>("onOrders");   // offered on 送修登记
        QTest::addColumn<QStringList>("onReceivables");   // offered on 应收账款; empty: refused
        const QStringList all{"维修结账", "收款", "反结账", "打印结算单", "打印派工单"};
        QTest::newRow("every grant") << QStringList{} << all << QStringList{"收款"};
        QTest::newRow("no 反结账") << QStringList{"反结账"}
                                   << QStringList{"维修结账", "收款", "打印结算单", "打印派工单"}
                                   << QStringList{"收款"};
        QTest::newRow("no 收款") << QStringList{"收款"}
                                 << QStringList{"维修结账", "反结账", "打印结算单", "打印派工单"} << QStringList{};
        QTest::newRow("no money at all") << QStringList{"维修结账", "收款", "反结账"}
                                         << QStringList{"打印结算单", "打印派工单"} << QStringList{};
    }

    void itemsByGrants()
    {
        QFETCH(QStringList, withheld);
        QFETCH(QStringList, onOrders);
        QFETCH(QStringList, onReceivables);
        for (const QString& f : withheld)
            TDeskFixture::Grant(f, TRights(0));
        Show(QStringLiteral("送修登记"), Owing);
        QVERIFY(Frm->strgrdMainRightClick(QPoint(), false));
        QVERIFY(Rec->Messages.isEmpty());
        QCOMPARE(Offered(), onOrders);
        QCOMPARE(Frm->pmMain->actions().first(), Frm->popPayment);

        QVERIFY(Frm->ChooseNode(QStringLiteral("应收账款")));
        QCOMPARE(Frm->strgrdMain()->Cells(0, 1).trimmed(), QString::number(Owing));   // the one owing
        QCOMPARE(Frm->strgrdMain()->RowCount(), 2);
        Frm->strgrdMain()->SetRow(1);
        Rec->Clear();
        QCOMPARE(Frm->strgrdMainRightClick(QPoint(), false), !onReceivables.isEmpty());
        if (onReceivables.isEmpty())
            QCOMPARE(Rec->Last(), QStringLiteral("权限不足！"));
        else
            QCOMPARE(Offered(), onReceivables);
        // An item withheld is refused even when reached another way.
        if (withheld.contains(QStringLiteral("反结账"))) {
            Rec->Clear();
            QCOMPARE(Opened([this] { Frm->popReverseClick(); }), QString());
            QCOMPARE(Rec->Last(), QStringLiteral("权限不足！"));
        }
    }

    // The lists without money offer no pop-up at all.
    void noPopUpElsewhere()
    {
        Frm = std::make_unique<TfrmMdi>(Desk.FolderPath());
        QVERIFY(Frm->ChooseNode(QStringLiteral("付款方式")));
        Frm->strgrdMain()->SetRow(1);
        Rec->Clear();
        QVERIFY(!Frm->strgrdMainRightClick(QPoint(), false));
        QVERIFY(Rec->Messages.isEmpty());
    }

    // 编辑 and 删除 of an order that may not be changed say why and open or ask nothing; an
    // open order without money is asked about as before.
    void editAndDeleteRefused_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("edit");   // 编辑, else 删除
        QTest::addColumn<QString>("says");   // the refusal; "asked" for the delete question
        QTest::newRow("edit settled") << "settled" << true << "已结账的维修单不能修改，请先反结账。";
        QTest::newRow("edit owing") << "owing" << true << "已结账的维修单不能修改，请先反结账。";
        QTest::newRow("delete settled") << "settled" << false << "已结账的维修单不能删除，请先反结账。";
        QTest::newRow("delete with a deposit") << "deposit" << false << "该维修单已收款 200.00 元，不能删除。";
        QTest::newRow("delete open") << "open" << false << "asked";
    }

    void editAndDeleteRefused()
    {
        QFETCH(QString, order);
        QFETCH(bool, edit);
        QFETCH(QString, says);
        const qint64 id = order == "settled" ? Settled : order == "owing" ? Owing : order == "deposit" ? Deposit : Open;
        Show(QStringLiteral("送修登记"), id);
        Rec->Answers.enqueue(TMsgAnswer::No);
        const QString opened = Opened([this, edit] {
            if (edit)
                Click(Frm->dtbMain(), opEdit);
            else
                Click(Frm->dtbMain(), opDelete);
        });
        QCOMPARE(opened, QString());
        QCOMPARE(Rec->Messages.size(), 1);
        if (says == QLatin1String("asked")) {
            QVERIFY(Rec->Messages[0].Question);
        } else {
            QCOMPARE(Rec->Messages[0].Caption, QStringLiteral("警告"));
            QCOMPARE(Rec->Last(), says);
        }
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE ID = ?"), id), QStringLiteral("1"));
        // A double click is an edit too.
        if (edit) {
            Rec->Clear();
            QCOMPARE(Opened([this] { Frm->strgrdMainDblClick(); }), QString());
            QCOMPARE(Rec->Last(), says);
        }
    }

    // 反结账 from the pop-up opens on the selected order; reopened, the order may be edited.
    void reverseFromThePopUp()
    {
        const qint64 id = Register("京D00009", "0");
        Settle(id, "200");
        Show(QStringLiteral("送修登记"), id);
        QVERIFY(Frm->strgrdMainRightClick(QPoint(), false));
        QVERIFY(Frm->popReverse->isVisible());
        OnNextDialog([id](QWidget* w) {
            auto* reverse = qobject_cast<TfrmReverse*>(w);
            QVERIFY(reverse);
            QCOMPARE(reverse->edtOrderId->text(), QString::number(id));
            reverse->edtReason->setText(QStringLiteral("少记了一项工时"));
            QTest::mouseClick(reverse->btnOK, Qt::LeftButton);
        });
        Frm->popReverseClick();
        QCOMPARE(Text(QStringLiteral("SELECT IS_PAY FROM TB_REPAIR WHERE ID = ?"), id), QStringLiteral("0"));
        Rec->Clear();
        QCOMPARE(Opened([this] { Click(Frm->dtbMain(), opEdit); }), QStringLiteral("送修登记"));
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
    }

    // The tree shows the code lists under their own root and the receivables with the repairs.
    void treeHoldsTheNewLists()
    {
        Frm = std::make_unique<TfrmMdi>(Desk.FolderPath());
        const QList<QTreeWidgetItem*> codes =
            Frm->tvMain()->findItems(QStringLiteral("代码维护"), Qt::MatchExactly);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes[0]->childCount(), 2);
        QCOMPARE(codes[0]->child(0)->text(0), QStringLiteral("工时项目"));
        QCOMPARE(codes[0]->child(1)->text(0), QStringLiteral("付款方式"));
        const QList<QTreeWidgetItem*> receivables =
            Frm->tvMain()->findItems(QStringLiteral("应收账款"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(receivables.size(), 1);
        QCOMPARE(receivables[0]->parent()->text(0), QStringLiteral("维修业务"));
        for (const char* hidden : {"收款", "反结账"})
            QVERIFY(Frm->tvMain()->findItems(QString::fromUtf8(hidden), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        // The receivables are read, never added to.
        QVERIFY(Frm->ChooseNode(QStringLiteral("应收账款")));
        QVERIFY(!HasOption(Frm->dtbMain()->Enableds(), opNew));
        QVERIFY(Frm->ChooseNode(QStringLiteral("工时项目")));
        QVERIFY(HasOption(Frm->dtbMain()->Enableds(), opNew));
    }
};

QTEST_MAIN(TestOrderPopUp)
#include "tst_orderpopup.moc"
