// The code-list windows (工时项目, 付款方式) and the 反结账 dialog as a user works in them, against
// a real database: what a save stores, what it refuses (naming the field, losing nothing typed),
// and a settled order reopened only with a reason and the right.
#include "ConPool.h"
#include "DataTool.h"
#include "Entry.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "LabourItem.h"
#include "Money.h"
#include "PayMethod.h"
#include "Recorder.h"
#include "Reverse.h"
#include "DeskFixture.h"
#include "TesselonHead.h"
#include "Workstation.h"
#include "clsLabourItem.h"
#include "clsPayMethod.h"
#include "clsRepair.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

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

class TestCodeWindows : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    TDataSetLoan Set;
    qint64 Clerk = 0;

    // Runs the query on Desk.Look() and returns the first column of the first row as text, or an
    // empty string when no row comes back, so a missing record compares equal to "".
    QString Text(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Desk.Look().Execute(sql, params);
        return r.RowCount() ? r.At(0, 0).AsString() : QString();
    }
    // The table name is pasted straight into the SQL, so only fixed table names are passed here.
    qint64 Count(const QString& table) { return Text(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }

    // The list source opened on the one record, as the main window has it before 编辑.
    template <class T> std::unique_ptr<T> ListOn(qint64 id)
    {
        // The window in edit mode reads the list's current record, so the list is filtered to the
        // one ID and opened before any form gets it.
        auto list = std::make_unique<T>();
        list->SetDataSet(Set.get());
        list->SetFilter(QStringLiteral("ID = ?"), {TFbValue::FromInt(id)});
        list->Open();
        return list;
    }

    // An order registered and settled through the data layer: 300 of labour, 100 paid in cash.
    qint64 SettledOrder()
    {
        // The new order's ID is read back from the procedure's SUCESS column and posted with Clerk
        // as its operator.
        const qint64 id =
            Pool->Execute(QStringLiteral("SELECT SUCESS FROM SP_UD_REPAIR(0, '京B54321', '赵六', '139', '', 0, '异响', "
                                         "0, 300, 1, ?, '')"),
                          {TFbValue::FromInt(Clerk)})
                .At(0, 0)
                .AsInt64();
        // Settled with one labour line of 300 and 100 in cash, so the reversal dialog later shows
        // due 300.00 and paid 100.00.
        TCheckout c;
        c.RepairId = id;
        c.OperatorId = Clerk;
        c.Settle = true;
        c.NewLabour = {{QStringLiteral("发动机维修"), QString(), QString(), QStringLiteral("300")}};
        c.Payments = {{CashMethodId, QStringLiteral("100")}};
        SaveCheckout(*Pool, c);
        return id;
    }

    // Counts the reversal log rows for the order: the tests expect 0 after any refusal and 1 after
    // a single reopening.
    qint64 Reversals(qint64 order)
    {
        return Text(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR_REVERSAL WHERE REPAIR_ID = ?"),
                    {TFbValue::FromInt(order)})
            .toLongLong();
    }
    // The tests read "1" while the order is settled and "0" once it has been reopened.
    QString IsPay(qint64 order)
    {
        return Text(QStringLiteral("SELECT IS_PAY FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(order)});
    }

private slots:
    void initTestCase()
    {
        // Every test works against the fixture's database, so a failed set-up stops the run with
        // the fixture's own error text.
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        Tesselon::SetLibraryDir(QCoreApplication::applicationDirPath());
        // One dataset loan from Pool is shared by every list source the tests build; it is
        // released in cleanupTestCase.
        Set = TDataSetLoan(Pool);
        // Clerk is both the logged-in operator and the OPERATOR_ID that the reversal log is
        // checked against.
        Clerk = Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('小钱', '') "
                                             "RETURNING ID"))
                    .At(0, 0)
                    .AsInt64();
        // Seeds 常规保养 so the "the name of another item" row has a stored name to collide with.
        Pool->Execute(QStringLiteral("INSERT INTO TB_LABOUR_ITEM (LABOUR_ITEM_NAME, HOURS, RATE) VALUES "
                                     "('常规保养', 1, 80)"));
    }

    // Qt calls init before every test function and every data row, so each row starts with Clerk
    // logged in again.
    void init() { Desk.LogIn(Clerk, QStringLiteral("小钱")); }

    void cleanupTestCase()
    {
        // The loan was taken from Pool, so it is released before the fixture is torn down.
        Set.reset();
        Desk.TearDown();
    }

    // A new labour item: what is stored, or the refusal naming the field, with everything typed
    // still there and nothing written.
    void labourItemSavesOrRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("stored");   // HOURS/RATE afterwards; empty when refused
        QTest::addColumn<QString>("says");   // the refusal
        QTest::addColumn<QString>("focused");   // caption of the field to correct
        // The stored column is HOURS || '/' || RATE, so the expected text carries the columns' two
        // decimals: "0.5" comes back as 0.50.
        QTest::newRow("hours and rate") << "更换机油" << "0.5" << "80" << "0.50/80.00" << "" << "";
        // Blank hours and rate are accepted and stored as zero.
        QTest::newRow("a name only") << "洗车" << "" << "" << "0.00/0.00" << "" << "";
        // Blanks around the numbers are trimmed, so " 150.5 " is stored as 150.50.
        QTest::newRow("blanks around the numbers") << "四轮定位" << " 1 " << " 150.5 " << "1.00/150.50" << "" << "";
        // 999.99 is the largest hours value accepted; the 1000 row below is refused with a range
        // message rather than a format one.
        QTest::newRow("the most hours") << "发动机大修" << "999.99" << "150" << "999.99/150.00" << "" << "";
        // 32 characters are saved while 65 are refused, against the 64 limit the refusal names.
        QTest::newRow("32 Chinese characters") << QString(32, QChar(0x4fee)) << "1" << "1" << "1.00/1.00" << ""
                                               << "";
        QTest::newRow("hours too many") << "钣金" << "1000" << "150" << ""
                                        << "标准工时“1000”必须在 0 到 999.99 之间。"
                                        << "标准工时";
        // A minus sign fails the number format itself, so its message differs from the range
        // message of the 1000 row.
        QTest::newRow("hours negative") << "钣金" << "-1" << "150" << "" << "标准工时 只能是数字，最多两位小数：-1"
                                        << "标准工时";
        QTest::newRow("hours of three decimals") << "钣金" << "1.255" << "150" << ""
                                                 << "标准工时 只能是数字，最多两位小数：1.255"
                                                 << "标准工时";
        QTest::newRow("hours in words") << "钣金" << "两小时" << "150" << "" << "标准工时 只能是数字，最多两位小数：两小时"
                                        << "标准工时";
        QTest::newRow("rate negative") << "钣金" << "4" << "-5" << "" << "单价 只能是数字，最多两位小数：-5"
                                       << "单价";
        QTest::newRow("rate of three decimals") << "钣金" << "4" << "80.005" << ""
                                                << "单价 只能是数字，最多两位小数：80.005"
                                                << "单价";
        // Fourteen digits match the number format but are refused as too large.
        QTest::newRow("rate too large") << "钣金" << "4" << "99999999999999" << ""
                                        << "单价 太大：99999999999999"
                                        << "单价";
        QTest::newRow("no name") << "" << "1" << "80" << "" << "请填写“项目名称”！"
                                 << "项目名称";
        // A name of blanks only counts as no name.
        QTest::newRow("blanks for a name") << "   " << "1" << "80" << "" << "请填写“项目名称”！"
                                           << "项目名称";
        QTest::newRow("65 Chinese characters") << QString(65, QChar(0x4fee)) << "1" << "80" << ""
                                               << "项目名称 最多 64 个字，现在 65 个字。"
                                               << "项目名称";
        // A plus sign in the name is stored as typed.
        QTest::newRow("a plus in the name") << "机油+滤芯" << "1" << "80" << "1.00/80.00" << "" << "";
        // The padded name matches 常规保养 once trimmed, and the refusal quotes it without the blanks.
        QTest::newRow("the name of another item") << " 常规保养 " << "1" << "80" << ""
                                                  << TfrmLabourItem::NameTaken.arg(QStringLiteral("常规保养"))
                                                  << "项目名称";
    }

    void labourItemSavesOrRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, hours);
        QFETCH(QString, rate);
        QFETCH(QString, stored);
        QFETCH(QString, says);
        QFETCH(QString, focused);
        // Made before the window, so rec holds every message shown during the save; the checks
        // read it through Messages and Last.
        TRecorder rec;
        TLabourItem list;
        list.SetDataSet(Set.get());
        // false opens the form on a new item; the list has the dataset but no record.
        TfrmLabourItem w(&list, false);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("工时项目"));
        w.edtItemName->setText(name);
        w.edtHours->setText(hours);
        w.edtRate->setText(rate);
        // A memo is typed in every row so a save can be shown to store it and a refusal to keep it
        // in the field.
        w.edtMemo->setText(QStringLiteral("备注文字"));
        // Counted before the click so a refusal can be shown to have written nothing.
        const qint64 before = Count(QStringLiteral("TB_LABOUR_ITEM"));
        Click(w.dtbLabourItem, opSave);
        if (says.isEmpty()) {
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            QCOMPARE(w.result(), int(QDialog::Accepted));
            // The saving rows' names carry no blanks, so looking the row up by the name as typed
            // finds it.
            QCOMPARE(Text(QStringLiteral("SELECT HOURS || '/' || RATE FROM TB_LABOUR_ITEM WHERE LABOUR_ITEM_NAME = ?"),
                          {TFbValue::FromText(name)}),
                     stored);
            QCOMPARE(Text(QStringLiteral("SELECT MEMO FROM TB_LABOUR_ITEM WHERE LABOUR_ITEM_NAME = ?"),
                          {TFbValue::FromText(name)}),
                     QStringLiteral("备注文字"));
            return;
        }
        // A refusal shows exactly one message, captioned 警告, with the row's text.
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        QCOMPARE(rec.Messages[0].Text, says);
        QCOMPARE(Count(QStringLiteral("TB_LABOUR_ITEM")), before);
        QVERIFY(w.isVisible());
        // Save stays enabled so the user can correct the field and try again.
        QVERIFY(w.dtbLabourItem->Button(opSave)->isEnabled());
        // Nothing typed is lost; the field to correct has the focus.
        QCOMPARE(w.edtItemName->text(), name);
        QCOMPARE(w.edtHours->text(), hours);
        QCOMPARE(w.edtRate->text(), rate);
        QCOMPARE(w.edtMemo->text(), QStringLiteral("备注文字"));
        // Null when the focus is not on a TLabeledEdit, which fails the check below when a window
        // is active.
        auto* field = qobject_cast<TLabeledEdit*>(QApplication::focusWidget());
        // Without an active window no widget can hold focus, so the focus check is only made when
        // one is active.
        QVERIFY(!QApplication::activeWindow() || (field && field->Caption() == focused));
    }

    // 编辑 shows the item as stored and saves it in place.
    void labourItemEdit()
    {
        TRecorder rec;
        // Inserted directly, not through the form, so the edit starts from known stored values.
        const qint64 id = Pool->Execute(QStringLiteral("INSERT INTO TB_LABOUR_ITEM (LABOUR_ITEM_NAME, HOURS, RATE, "
                                                       "MEMO) VALUES ('电路检修', 2, 120, '按小时') RETURNING ID"))
                              .At(0, 0)
                              .AsInt64();
        auto list = ListOn<TLabourItem>(id);
        // true opens the form in edit mode on the list's current record.
        TfrmLabourItem w(list.get(), true);
        w.show();
        QCOMPARE(w.RecordId(), int(id));
        QCOMPARE(w.edtItemName->text(), QStringLiteral("电路检修"));
        // The stored 2 comes back as 2.00: the form shows the value as the column holds it.
        QCOMPARE(w.edtHours->text(), QStringLiteral("2.00"));
        QCOMPARE(w.edtRate->text(), QStringLiteral("120.00"));
        QCOMPARE(w.edtMemo->text(), QStringLiteral("按小时"));
        w.edtRate->setText(QStringLiteral("135.5"));
        Click(w.dtbLabourItem, opSave);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(Text(QStringLiteral("SELECT LABOUR_ITEM_NAME || '/' || HOURS || '/' || RATE FROM TB_LABOUR_ITEM "
                                     "WHERE ID = ?"),
                      {TFbValue::FromInt(id)}),
                 QStringLiteral("电路检修/2.00/135.50"));
        // Still one row with that name: the edit was saved in place, not as a new item.
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_LABOUR_ITEM WHERE LABOUR_ITEM_NAME = '电路检修'")),
                 QStringLiteral("1"));
    }

    void payMethodSavesOrRefuses_data()
    {
        QTest::addColumn<QString>("name");
        // The rows name 4 as 银行卡 and 3 as 支付宝, so they rely on methods already stored with those
        // IDs.
        QTest::addColumn<int>("id");   // 0: a new method
        QTest::addColumn<QString>("says");   // empty: saved
        QTest::newRow("a new method") << "会员卡" << 0 << "";
        QTest::newRow("银行卡 renamed") << "信用卡" << 4 << "";
        // Both this row and the padded one below are refused, and the message quotes the trimmed
        // name.
        QTest::newRow("微信 again") << "微信" << 0 << TfrmPayMethod::NameTaken.arg(QStringLiteral("微信"));
        QTest::newRow("微信 with blanks") << " 微信 " << 0 << TfrmPayMethod::NameTaken.arg(QStringLiteral("微信"));
        // Renaming onto another method's name is refused; the check after the click shows the old
        // name still stored.
        QTest::newRow("支付宝 renamed to 现金") << "现金" << 3 << TfrmPayMethod::NameTaken.arg(QStringLiteral("现金"));
        QTest::newRow("no name") << "" << 0 << "请填写“名称”！";
        QTest::newRow("17 Chinese characters") << QString(17, QChar(0x5361)) << 0
                                               << QStringLiteral("名称 最多 16 个字，现在 17 个字。");
        // The refusal quotes the character it cannot store.
        QTest::newRow("an emoji") << "刷脸" + Emoji << 0 << QStringLiteral("名称 含有无法保存的字符：") + Emoji;
    }

    void payMethodSavesOrRefuses()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(QString, says);
        TRecorder rec;
        std::unique_ptr<TPayMethodList> list;
        // An edit row needs the list opened on that record; a new method needs only the dataset.
        if (id) {
            list = ListOn<TPayMethodList>(id);
        } else {
            list = std::make_unique<TPayMethodList>();
            list->SetDataSet(Set.get());
        }
        TfrmPayMethod w(list.get(), id != 0);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("付款方式"));
        // RecordId is 0 for a new method, matching the id column's meaning.
        QCOMPARE(w.RecordId(), id);
        // The name as stored before the edit, compared afterwards to show a refused rename changed
        // nothing.
        const QString was = w.edtMethodName->text();
        w.edtMethodName->setText(name);
        const qint64 before = Count(QStringLiteral("TB_PAY_METHOD"));
        Click(w.dtbPayMethod, opSave);
        if (says.isEmpty()) {
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            // A new method adds one row and a rename none.
            QCOMPARE(Count(QStringLiteral("TB_PAY_METHOD")), before + (id ? 0 : 1));
            // Exactly one method now carries the name, so neither a duplicate nor a copy was
            // written.
            QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_PAY_METHOD WHERE PAY_METHOD_NAME = ?"),
                          {TFbValue::FromText(name)}),
                     QStringLiteral("1"));
            return;
        }
        QCOMPARE(rec.Messages.size(), 1);
        // With one message recorded, Last is its text.
        QCOMPARE(rec.Last(), says);
        QCOMPARE(Count(QStringLiteral("TB_PAY_METHOD")), before);
        if (id)
            QCOMPARE(Text(QStringLiteral("SELECT PAY_METHOD_NAME FROM TB_PAY_METHOD WHERE ID = ?"),
                          {TFbValue::FromInt(id)}),
                     was);
        QCOMPARE(w.edtMethodName->text(), name);
        QVERIFY(w.dtbPayMethod->Button(opSave)->isEnabled());
    }

    // 确定 reopens the order only with a reason that can be stored: the reversal is logged with
    // it and the operator, and the payments stay on the order.
    void reverseNeedsAReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("says");   // empty: reopened
        // A reason with digits and punctuation is stored exactly as typed.
        QTest::newRow("a reason") << "工时录错，应为 250 元" << "";
        QTest::newRow("no reason") << "" << "请填写“反结账原因”！";
        QTest::newRow("blanks only") << "  " << "请填写“反结账原因”！";
        // 129 characters are one over the 128 the refusal names.
        QTest::newRow("129 Chinese characters") << QString(129, QChar(0x9519))
                                                << QStringLiteral("反结账原因 最多 128 个字，现在 129 个字。");
        QTest::newRow("an emoji") << "错了" + Emoji << QStringLiteral("反结账原因 含有无法保存的字符：") + Emoji;
    }

    void reverseNeedsAReason()
    {
        QFETCH(QString, reason);
        QFETCH(QString, says);
        // A fresh settled order per row, so each row starts with IS_PAY 1 and no reversal logged.
        const qint64 order = SettledOrder();
        TRecorder rec;
        TfrmReverse w;
        // Prepare loads the order into the dialog and returns true when it can be reversed.
        QVERIFY(w.Prepare(order));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("反结账"));
        // The order as it stands.
        QCOMPARE(w.edtOrderId->text(), QString::number(order));
        QCOMPARE(w.edtCarNo->text(), QStringLiteral("京B54321"));
        QCOMPARE(w.edtCarOwner->text(), QStringLiteral("赵六"));
        // Due and paid are the 300 of labour and 100 of cash from SettledOrder.
        QCOMPARE(w.edtDue->text(), QStringLiteral("300.00"));
        QCOMPARE(w.edtPaid->text(), QStringLiteral("100.00"));
        QVERIFY(w.edtDue->isReadOnly());
        w.edtReason->setText(reason);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        if (says.isEmpty()) {
            QCOMPARE(w.result(), int(QDialog::Accepted));
            // Success shows one message, captioned 提示 rather than 警告.
            QCOMPARE(rec.Messages.size(), 1);
            QCOMPARE(rec.Messages[0].Caption, QStringLiteral("提示"));
            QCOMPARE(IsPay(order), QStringLiteral("0"));
            // The log row joins reason, operator, and due and paid before reopening; the expected
            // text is built the same way from reason and Clerk, e.g. "工时录错，应为 250
            // 元/<Clerk>/300.00/100.00".
            QCOMPARE(Text(QStringLiteral("SELECT REASON || '/' || OPERATOR_ID || '/' || DUE_BEFORE || '/' || "
                                         "PAID_BEFORE FROM TB_REPAIR_REVERSAL WHERE REPAIR_ID = ?"),
                          {TFbValue::FromInt(order)}),
                     QStringLiteral("%1/%2/300.00/100.00").arg(reason).arg(Clerk));
            // PAID stays 100.00: reopening keeps the payments on the order.
            QCOMPARE(Text(QStringLiteral("SELECT PAID FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(order)}),
                     QStringLiteral("100.00"));
            return;
        }
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        QCOMPARE(rec.Last(), says);
        QVERIFY(w.isVisible());
        QCOMPARE(w.edtReason->text(), reason);
        // A refused reason leaves the order settled and logs nothing.
        QCOMPARE(IsPay(order), QStringLiteral("1"));
        QCOMPARE(Reversals(order), qint64(0));
    }

    // Without the right 反结账 the dialog does not open; one prepared before the right was taken
    // away reopens nothing either.
    void reverseNeedsTheRight()
    {
        const qint64 order = SettledOrder();
        auto list = ListOn<TRepair>(order);
        TRecorder rec;
        // Gives 反结账 an empty set of rights; the checks below treat the clerk as lacking it.
        TDeskFixture::Grant(QStringLiteral("反结账"), TRights(0));
        // Opened returns empty, so OpenReverse refused before any modal dialog came up.
        QCOMPARE(Opened([&] { OpenReverse(ModeNew, list.get()); }), QString());
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Last(), QStringLiteral("权限不足！"));

        rec.Clear();
        // Built directly, bypassing OpenReverse, so the right is shown to be checked again at 确定,
        // not only when opening.
        TfrmReverse w;
        QVERIFY(w.Prepare(order));
        w.show();
        w.edtReason->setText(QStringLiteral("价格错了"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(rec.Last(), QStringLiteral("权限不足！"));
        QVERIFY(w.isVisible());
        QCOMPARE(IsPay(order), QStringLiteral("1"));
        QCOMPARE(Reversals(order), qint64(0));
    }

    // Opened on the list's order, the dialog reopens it; an open order or one gone has nothing
    // to reopen and no dialog comes up.
    void openReverseOnTheListsOrder()
    {
        const qint64 order = SettledOrder();
        auto list = ListOn<TRepair>(order);
        TRecorder rec;
        // The hook runs on the next dialog that opens, from inside OpenReverse, and drives it like
        // a user.
        OnNextDialog([order](QWidget* w) {
            auto* reverse = qobject_cast<TfrmReverse*>(w);
            QVERIFY(reverse);
            QCOMPARE(reverse->RepairId(), order);
            reverse->edtReason->setText(QStringLiteral("配件型号录错"));
            QTest::keyClick(reverse->btnOK, Qt::Key_Return);   // Enter on 确定 presses it
            // Rejected if Enter left it open, so OpenReverse returns and the checks below report
            // the failure instead of hanging.
            if (reverse->isVisible())
                reverse->reject();
        });
        // The dialog is opened on the list's current record, the order filtered in above.
        OpenReverse(ModeNew, list.get());
        QCOMPARE(IsPay(order), QStringLiteral("0"));
        QCOMPARE(Reversals(order), qint64(1));

        // Now open: the list still shows it, nothing to reopen.
        rec.Clear();
        // The list still shows the order, but it is now unsettled, so OpenReverse refuses without
        // a dialog.
        QCOMPARE(Opened([&] { OpenReverse(ModeNew, list.get()); }), QString());
        QCOMPARE(rec.Last(), QStringLiteral("维修单 %1 还没有结账，不需要反结账。").arg(order));
        QCOMPARE(Reversals(order), qint64(1));

        // Deleted at another desk after the list was shown.
        const qint64 gone =
            Pool->Execute(QStringLiteral("SELECT SUCESS FROM SP_UD_REPAIR(0, '京B00000', '钱七', '', '', 0, '', 0, 0, "
                                         "1, 1, '')"))
                .At(0, 0)
                .AsInt64();
        list = ListOn<TRepair>(gone);
        Pool->Execute(QStringLiteral("SELECT SUCESS FROM SP_DEL_REPAIR(?)"), {TFbValue::FromInt(gone)});
        rec.Clear();
        QCOMPARE(Opened([&] { OpenReverse(ModeNew, list.get()); }), QString());
        QCOMPARE(rec.Last(), QStringLiteral("维修单 %1 不存在（可能已被删除），不能反结账。").arg(gone));
        rec.Clear();
        // With no list there is no order: one message and no dialog.
        QCOMPARE(Opened([] { OpenReverse(ModeNew, nullptr); }), QString());
        QCOMPARE(rec.Messages.size(), 1);
    }

    // Reopened at another desk while the dialog was up: said in words, the reason kept, no
    // second log row.
    void reverseRacedByAnotherDesk()
    {
        const qint64 order = SettledOrder();
        TRecorder rec;
        TfrmReverse w;
        QVERIFY(w.Prepare(order));
        w.show();
        // Reversed through the data layer after Prepare, so the open dialog holds a state that is
        // no longer true.
        ReverseCheckout(*Pool, order, QStringLiteral("另一台工作站"), Clerk);
        w.edtReason->setText(QStringLiteral("金额错了"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        // The message names the order that was reopened elsewhere.
        QVERIFY2(rec.Last().contains(QString::number(order)), qPrintable(rec.Last()));
        QVERIFY(w.isVisible());
        QCOMPARE(w.edtReason->text(), QStringLiteral("金额错了"));
        // Only the other desk's reversal is logged.
        QCOMPARE(Reversals(order), qint64(1));
    }
};

QTEST_MAIN(TestCodeWindows)
#include "tst_codewindows.moc"
