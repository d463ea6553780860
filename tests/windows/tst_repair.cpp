// The repair registration window as a user works in it, against a real database: what a save
// writes, the amounts and mileage it refuses, the deposit recorded as payment rows (a change a
// new row, never a rewrite), Save given back after a refusal, the ticket printed only for a
// saved order, and the car's history by its plate.
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Money.h"
#include "Recorder.h"
#include "StringGrid.h"
#include "Repair.h"
#include "DeskFixture.h"
#include "TesselonHead.h"
#include "Triple.h"
#include "clsRepair.h"
#include "Workstation.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Picks the entry named name from a lookup's list, as a user does.
void PickFromLookup(TTriple* t, const QString& name)
{
    // The lookup's list is opened first, and the grid is fetched only after that.
    t->ButtonPressed();
    TStringGrid* list = t->ListGrid();
    QVERIFY(list);
    // Row 0 is skipped as the header, so 0 means not found. If several rows match in column 1, the
    // last one wins.
    int row = 0;
    for (int r = 1; r < list->RowCount(); ++r)
        if (list->Cells(1, r) == name)
            row = r;
    // On failure, QVERIFY marks the test failed and returns from this helper.
    QVERIFY2(row > 0, qPrintable(name));
    // Moving the grid row and then calling Pick applies the entry as a user's choice, setting the
    // lookup's ID and text together.
    list->SetRow(row);
    t->Pick();
}

}   // namespace

// All slots share one TRepair list over one data set. The slots that edit narrow it to one order
// with a filter, then close it and clear the filter, so later slots see the full list again.
class TestRepair : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    std::unique_ptr<TRepair> List;
    TDataSetLoan Set;
    qint64 Clerk = 0;   // the logged-in user of the tests, not the administrator

    // Returns -1 when no row comes back, so a missing record cannot pass for a count of 0.
    qint64 Scalar(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Pool->Execute(sql, params);
        return r.RowCount() ? r.At(0, 0).AsInt64() : -1;
    }
    // Returns the first cell as text, or an empty string when there is no row.
    QString Text(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Pool->Execute(sql, params);
        return r.RowCount() ? r.At(0, 0).AsString() : QString();
    }
    qint64 Orders() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR")); }

    // Printing is off unless asked for, while the window itself starts with printing on. The
    // window is shown so that visibility and focus checks mean something.
    std::unique_ptr<TfrmRepair> NewWindow(bool print = false)
    {
        auto w = std::make_unique<TfrmRepair>(List.get(), false);
        w->chkPrint->setChecked(print);
        w->show();
        return w;
    }

    // The test checks whether a ticket was printed by whether this file exists in the fixture's
    // folder.
    QString TicketFile() const { return Desk.FilePath(QStringLiteral("ticket.pdf")); }

private slots:
    void initTestCase()
    {
        // The text given to the fixture names ticket.pdf for the ticket, the same name TicketFile
        // looks for.
        QVERIFY2(Desk.SetUp("<ticketpdf>ticket.pdf</ticketpdf>"), qPrintable(Desk.Error()));
        Tesselon::SetLibraryDir(QCoreApplication::applicationDirPath());
        // A plain employee is made and logged in, so the clerk's ID can be told apart from 1 in
        // ACCEPTER_ID and OPERATOR_ID.
        Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('张师傅', '')"));
        Clerk = Scalar(QStringLiteral("SELECT ID FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = '张师傅'"));
        Desk.LogIn(Clerk, QStringLiteral("张师傅"));
        // Symbol.TheUnit is filled from the database after login and before any window is built.
        Symbol.TheUnit = ReadTheUnit(*Pool);
        List = std::make_unique<TRepair>();
        Set = TDataSetLoan(Pool);
        // The list is bound to the data set once here and then reused by every slot.
        List->SetDataSet(Set.get());
    }

    void cleanupTestCase()
    {
        List.reset();
        Set.reset();
        Desk.TearDown();
    }

    // The ticket is removed before each slot, so a file found afterwards was printed by that slot.
    void init() { QFile::remove(TicketFile()); }

    void newOrderWithOnlyNameAndPhone()
    {
        TRecorder rec;
        const qint64 before = Orders();
        auto w = NewWindow();
        // Only the owner and phone are filled, so everything checked below comes from the window's
        // defaults.
        w->edtCarOwner->setText(QStringLiteral("王先生"));
        w->edtPhone->setText(QStringLiteral("13900000001"));
        Click(w->dtbRepair, opSave);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(Orders(), before + 1);
        const TFbResult r = Pool->Execute(QStringLiteral("SELECT OIL, QUOTE, EARNEST, ACCEPTER_ID, OPERATOR_ID, "
                                                         "IS_PAY, CAR_OWNER, MILEAGE, ID FROM TB_REPAIR "
                                                         "ORDER BY ID DESC ROWS 1"));
        // Oil, quote and deposit left empty are each stored as 0.00.
        QCOMPARE(r.At(0, 0).AsString(), QStringLiteral("0.00"));
        QCOMPARE(r.At(0, 1).AsString(), QStringLiteral("0.00"));
        QCOMPARE(r.At(0, 2).AsString(), QStringLiteral("0.00"));
        QCOMPARE(r.At(0, 3).AsInt64(), Clerk);   // 接车人 starts at the clerk logged in
        QCOMPARE(r.At(0, 4).AsInt64(), Clerk);
        // IS_PAY is 0, so a new order starts unsettled.
        QCOMPARE(r.At(0, 5).AsInt64(), qint64(0));
        QCOMPARE(r.At(0, 6).AsString(), QStringLiteral("王先生"));
        QVERIFY(r.At(0, 7).IsNull());   // no mileage typed
        // A deposit of 0 writes no payment row.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT WHERE REPAIR_ID = ?"),
                        {TFbValue::FromInt(r.At(0, 8).AsInt64())}),
                 qint64(0));   // no deposit, no payment
        QVERIFY(!QFile::exists(TicketFile()));   // not asked for
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("field");   // oil, quote, deposit or mileage
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::addColumn<QString>("says");
        QTest::newRow("thousands separator") << "quote"
                                             << "1,200"
                                             << ""
                                             << "报价金额 只能是数字，最多两位小数：1,200";
        // The blanks are trimmed and the value is stored with two decimals, so 50.5 becomes 50.50.
        QTest::newRow("decimal") << "deposit"
                                 << " 50.5 "
                                 << "50.50"
                                 << "";
        QTest::newRow("empty oil is 0") << "oil"
                                        << ""
                                        << "0.00"
                                        << "";
        QTest::newRow("letters") << "oil"
                                 << "半箱"
                                 << ""
                                 << "油箱油量 只能是数字，最多两位小数：半箱";
        QTest::newRow("a fraction") << "oil"
                                    << "1/2"
                                    << ""
                                    << "油箱油量 只能是数字，最多两位小数：1/2";
        QTest::newRow("two points") << "quote"
                                    << "1.2.3"
                                    << ""
                                    << "报价金额 只能是数字，最多两位小数：1.2.3";
        QTest::newRow("negative") << "deposit"
                                  << "-5"
                                  << ""
                                  << "已付定金 只能是数字，最多两位小数：-5";
        // Even -0 is refused, so the minus sign itself is rejected and not only negative values.
        QTest::newRow("minus zero") << "deposit"
                                    << "-0"
                                    << ""
                                    << "已付定金 只能是数字，最多两位小数：-0";
        QTest::newRow("deposit three decimals") << "deposit"
                                                << "1.234"
                                                << ""
                                                << "已付定金 只能是数字，最多两位小数：1.234";
        QTest::newRow("mileage") << "mileage"
                                 << "120000"
                                 << "120000"
                                 << "";
        QTest::newRow("mileage with decimals") << "mileage"
                                               << "12.5"
                                               << ""
                                               << "里程 只能是整数：12.5";
    }

    void amounts()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, says);
        TRecorder rec;
        const qint64 before = Orders();
        // Printing is on, so a saved order must leave a ticket behind and a refused one must leave
        // none.
        auto w = NewWindow(true);
        // A field name other than oil, quote or mileage selects the deposit edit.
        TLabeledEdit* e = field == QStringLiteral("oil") ? w->edtOil
            : field == QStringLiteral("quote")           ? w->edtQuote
            : field == QStringLiteral("mileage")         ? w->edtMileage
                                                         : w->edtEarnest;
        w->edtCarOwner->setText(QStringLiteral("赵女士"));
        w->edtPhone->setText(QStringLiteral("13900000002"));
        w->mmoFault->setPlainText(QStringLiteral("刹车异响"));
        e->setText(typed);
        Click(w->dtbRepair, opSave);
        if (stored.isEmpty()) {
            QCOMPARE(rec.Messages.size(), 1);
            // Only the start of the message is compared with says.
            QVERIFY2(rec.Messages[0].Text.startsWith(says), qPrintable(rec.Messages[0].Text));
            QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
            QCOMPARE(Orders(), before);
            QVERIFY(w->isVisible());
            QCOMPARE(e->text(), typed);   // nothing typed is lost
            QVERIFY(HasOption(w->dtbRepair->Enableds(), opSave));   // and it can be saved again
            QVERIFY(!QFile::exists(TicketFile()));   // no ticket for no order
            return;
        }
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(Orders(), before + 1);
        // Picks the column that matches the edit chosen above, with the deposit in EARNEST.
        const char* column = field == QStringLiteral("oil") ? "OIL"
            : field == QStringLiteral("quote")              ? "QUOTE"
            : field == QStringLiteral("mileage")            ? "MILEAGE"
                                                            : "EARNEST";
        QCOMPARE(Text(QStringLiteral("SELECT %1 FROM TB_REPAIR ORDER BY ID DESC ROWS 1").arg(QLatin1String(column))),
                 stored);
        QVERIFY(QFile::exists(TicketFile()));   // printed for the saved order
    }

    void refusedSaveGivesSaveBack()
    {
        TRecorder rec;
        const qint64 before = Orders();
        auto w = NewWindow(true);
        w->edtCarOwner->setText(QStringLiteral("钱先生"));
        w->edtCarNo->setText(QStringLiteral("京C11111"));
        Click(w->dtbRepair, opSave);   // no phone
        QCOMPARE(Orders(), before);
        QVERIFY(!rec.Messages.isEmpty());
        QVERIFY(w->isVisible());
        QVERIFY(HasOption(w->dtbRepair->Enableds(), opSave));
        QVERIFY(!QFile::exists(TicketFile()));
        // Closing now still asks; the default No keeps the window and what is typed.
        rec.Clear();
        Click(w->dtbRepair, opClose);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Text, TDataToolBar::CloseQuestion);
        QVERIFY(rec.Messages[0].Question);
        QVERIFY(w->isVisible());
        QCOMPARE(w->edtCarOwner->text(), QStringLiteral("钱先生"));
        // An amount past what the column holds is refused whole as well, naming the field.
        rec.Clear();
        w->edtPhone->setText(QStringLiteral("13900000003"));
        // The quote is well formed, but seventeen digits exceed what the column holds, so the
        // refusal says 太大 instead of the format message.
        w->edtQuote->setText(QStringLiteral("99999999999999999"));
        Click(w->dtbRepair, opSave);
        QCOMPARE(Orders(), before);
        QCOMPARE(rec.Messages.size(), 1);
        // Exactly one message: the size refusal, with the phone now filled.
        QCOMPARE(rec.Last(), QStringLiteral("报价金额 太大：99999999999999999"));
        QVERIFY(HasOption(w->dtbRepair->Enableds(), opSave));
        // Mended, the same window saves.
        rec.Clear();
        // After the quote is mended, the same window saves, adds one order and prints its ticket.
        w->edtQuote->setText(QStringLiteral("300"));
        Click(w->dtbRepair, opSave);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(Orders(), before + 1);
        QVERIFY(QFile::exists(TicketFile()));
    }

    // A long fault is kept in the field as pasted, and refused on saving with its limit.
    void longFaultIsKeptAndRefused()
    {
        TRecorder rec;
        const qint64 before = Orders();
        auto w = NewWindow();
        // One letter plus 600 copies of one Chinese character makes 601 characters, against the
        // limit of 512 named in the message.
        const QString pasted = QStringLiteral("a") + QString(600, QChar(0x6cb9));
        w->edtCarOwner->setText(QStringLiteral("钱先生"));
        w->edtPhone->setText(QStringLiteral("13900000004"));
        w->mmoFault->setPlainText(pasted);
        // The edit keeps all 601 characters, so the limit is applied only when saving.
        QCOMPARE(w->mmoFault->toPlainText(), pasted);
        Click(w->dtbRepair, opSave);
        QCOMPARE(rec.Last(), QStringLiteral("故障描述 最多 512 个字，现在 601 个字。"));
        QCOMPARE(Orders(), before);
        // The refused text is still in the edit after the save.
        QCOMPARE(w->mmoFault->toPlainText(), pasted);
    }

    void editKeepsTheIdAndTakesTheUser()
    {
        TRecorder rec;
        // The order is inserted with ACCEPTER_ID and OPERATOR_ID both 1. The edit can then show
        // the accepter kept while the operator changes to the clerk.
        Pool->Execute(
            QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, FAULT, QUOTE, ACCEPTER_ID, OPERATOR_ID) "
                           "VALUES ('京D22222', '孙先生', '139', '异响', 800, 1, 1)"));
        const qint64 id = Scalar(QStringLiteral("SELECT MAX(ID) FROM TB_REPAIR"));
        // The shared list is closed, filtered to this order and reopened, so the window built with
        // true reads it as its current record.
        List->Close();
        List->SetFilter(QStringLiteral("ID = ?"), {TFbValue::FromInt(id)});
        List->Open();
        QCOMPARE(List->PageRecordCount, 1);
        TfrmRepair w(List.get(), true);
        QCOMPARE(w.OrderId(), int(id));
        QCOMPARE(w.edtCarOwner->text(), QStringLiteral("孙先生"));
        // A stored quote of 800 shows with two decimals.
        QCOMPARE(w.edtQuote->text(), QStringLiteral("800.00"));
        QCOMPARE(w.trpAccepter->ID(), QStringLiteral("1"));
        QCOMPARE(w.trpAccepter->Text(), QStringLiteral("管理员"));
        w.chkPrint->setChecked(false);
        const qint64 before = Orders();
        w.edtPhone->setText(QStringLiteral("13700000000"));
        Click(w.dtbRepair, opSave);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(Orders(), before);
        QCOMPARE(Text(QStringLiteral("SELECT PHONE FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(id)}),
                 QStringLiteral("13700000000"));
        // The save sets OPERATOR_ID to the logged-in clerk, replacing 1.
        QCOMPARE(Scalar(QStringLiteral("SELECT OPERATOR_ID FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(id)}),
                 Clerk);
        // The filter is cleared so later slots open the whole list.
        List->Close();
        List->SetFilter(QString());
    }

    // Settled at another desk while its window was open: the save is refused in words and
    // changes nothing; what was typed stays.
    void settledMeanwhileIsRefused()
    {
        TRecorder rec;
        Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, QUOTE) "
                                     "VALUES ('京D33333', '周先生', '139', 500)"));
        const qint64 id = Scalar(QStringLiteral("SELECT MAX(ID) FROM TB_REPAIR"));
        List->Close();
        List->SetFilter(QStringLiteral("ID = ?"), {TFbValue::FromInt(id)});
        List->Open();
        TfrmRepair w(List.get(), true);
        w.chkPrint->setChecked(false);
        // The order is settled after the window has read it, standing in for another desk.
        Pool->Execute(QStringLiteral("UPDATE TB_REPAIR SET IS_PAY = 1 WHERE ID = ?"), {TFbValue::FromInt(id)});
        w.edtPhone->setText(QStringLiteral("13700000001"));
        w.edtEarnest->setText(QStringLiteral("100"));
        Click(w.dtbRepair, opSave);
        QCOMPARE(rec.Texts(), QStringList{QStringLiteral("已结账的维修单不能修改，请先反结账。")});
        // The phone is unchanged and PAID is still 0.00, so the deposit of 100 added no payment
        // either.
        QCOMPARE(Text(QStringLiteral("SELECT PHONE || '|' || PAID FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(id)}),
                 QStringLiteral("139|0.00"));
        QCOMPARE(w.edtPhone->text(), QStringLiteral("13700000001"));
        // Save stays available after the refusal, as in the other refusals.
        QVERIFY(HasOption(w.dtbRepair->Enableds(), opSave));
        List->Close();
        List->SetFilter(QString());
    }

    // The deposit typed is the order's whole deposit: taken at registration by the method
    // chosen, a change later written as a new row (a 定金 for more, a 退款 for less), never a
    // rewrite; PAID and EARNEST follow the rows.
    void depositChangeWritesANewRow()
    {
        TRecorder rec;
        auto w = NewWindow();
        QCOMPARE(w->trpEarnestMethod->Text(), QStringLiteral("现金"));   // the default
        w->edtCarOwner->setText(QStringLiteral("郑先生"));
        w->edtPhone->setText(QStringLiteral("13900000009"));
        w->edtEarnest->setText(QStringLiteral("200"));
        w->edtMileage->setText(QStringLiteral("86000"));
        Click(w->dtbRepair, opSave);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        const qint64 id = Scalar(QStringLiteral("SELECT MAX(ID) FROM TB_REPAIR"));
        // Flattens the order's payment rows, in ID order, to kind|method|amount|operator joined by
        // ';', so a whole history compares as one string.
        const auto payments = [this, id] {
            const TFbResult r = Pool->Execute(QStringLiteral("SELECT KIND, METHOD_ID, AMOUNT, OPERATOR_ID FROM TB_PAYMENT "
                                                             "WHERE REPAIR_ID = ? ORDER BY ID"),
                                              {TFbValue::FromInt(id)});
            QStringList rows;
            for (int k = 0; k < r.RowCount(); ++k)
                rows << QStringLiteral("%1|%2|%3|%4")
                            .arg(r.At(k, 0).AsString(), r.At(k, 1).AsString(), r.At(k, 2).AsString(), r.At(k, 3).AsString());
            return rows.join(QLatin1Char(';'));
        };
        // Reads EARNEST, PAID and MILEAGE as one string for the order.
        const auto money = [this, id] {
            return Text(QStringLiteral("SELECT EARNEST || '|' || PAID || '|' || MILEAGE FROM TB_REPAIR WHERE ID = ?"),
                        {TFbValue::FromInt(id)});
        };
        // The first save writes one row: kind 1, method 1, the full 200.00, by the clerk.
        QCOMPARE(payments(), QStringLiteral("1|1|200.00|%1").arg(Clerk));
        QCOMPARE(money(), QStringLiteral("200.00|200.00|86000"));
        // Each call reopens the order in a new window, which must show the stored mileage. It
        // types the new total deposit, picks a method only when one is given, and saves. The
        // result must be Accepted.
        const auto edit = [this, id](const QString& deposit, const QString& method) {
            List->Close();
            List->SetFilter(QStringLiteral("ID = ?"), {TFbValue::FromInt(id)});
            List->Open();
            TfrmRepair e(List.get(), true);
            QCOMPARE(e.edtMileage->text(), QStringLiteral("86000"));
            e.chkPrint->setChecked(false);
            e.edtEarnest->setText(deposit);
            if (!method.isEmpty())
                PickFromLookup(e.trpEarnestMethod, method);
            Click(e.dtbRepair, opSave);
            QCOMPARE(e.result(), int(QDialog::Accepted));
            List->Close();
            List->SetFilter(QString());
        };
        // More, by WeChat: the difference.
        edit(QStringLiteral("300"), QStringLiteral("微信"));
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        // 300 against the 200 stored writes only the difference: kind 1, method 2 as picked,
        // 100.00.
        QCOMPARE(payments(), QStringLiteral("1|1|200.00|%1;1|2|100.00|%1").arg(Clerk));
        QCOMPARE(money(), QStringLiteral("300.00|300.00|86000"));
        // Saved unchanged: nothing written.
        edit(QStringLiteral("300.00"), QString());
        // 300.00 equals the stored 300, so the history stays as it was.
        QCOMPARE(payments(), QStringLiteral("1|1|200.00|%1;1|2|100.00|%1").arg(Clerk));
        // Less: given back in cash.
        edit(QStringLiteral("250"), QString());
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        // 250 against 300 writes kind 3 at -50.00 with method 1, and the earlier rows stay as they
        // were.
        QCOMPARE(payments(), QStringLiteral("1|1|200.00|%1;1|2|100.00|%1;3|1|-50.00|%1").arg(Clerk));
        // EARNEST and PAID both follow the sum of the rows: 200 + 100 - 50 = 250. The mileage is
        // kept through every edit.
        QCOMPARE(money(), QStringLiteral("250.00|250.00|86000"));
        // The money audit reports nothing after these rows.
        QCOMPARE(AuditMoney(*Pool), QStringList());
    }

    void plateHistoryFillsWhatIsEmpty()
    {
        // Two orders for the same plate are inserted. The second is the latest, and its owner is
        // the one the window must take.
        for (const char* owner : {"周先生", "吴女士"})
            Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, ADDRESS) "
                                         "VALUES ('京E33333', ?, '13800000000', '朝阳区')"),
                          {TFbValue::FromText(QString::fromUtf8(owner))});
        auto w = NewWindow();
        w->edtPhone->setText(QStringLiteral("13600000000"));   // typed: never overwritten
        // The blanks around the plate are trimmed before the lookup.
        w->edtCarNo->setText(QStringLiteral(" 京E33333 "));
        // The handler for leaving the plate field is called directly, the way leaving the field
        // triggers it.
        w->edtCarNoExit();
        QCOMPARE(w->edtCarOwner->text(), QStringLiteral("吴女士"));   // the latest order's customer
        QCOMPARE(w->edtPhone->text(), QStringLiteral("13600000000"));
        QCOMPARE(w->edtAddress->text(), QStringLiteral("朝阳区"));
        // The count covers both orders for the plate.
        QCOMPARE(w->lblHistory->text(), QStringLiteral("此车已有 2 次送修记录"));
        // A plate without orders says so and fills nothing.
        auto fresh = NewWindow();
        fresh->edtCarNo->setText(QStringLiteral("京Z00000"));
        fresh->edtCarNoExit();
        QCOMPARE(fresh->edtCarOwner->text(), QString());
        QCOMPARE(fresh->lblHistory->text(), QStringLiteral("此车没有送修记录"));
    }

    void fieldsAreNamedAndLimited()
    {
        auto w = NewWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("送修登记"));
        QCOMPARE(w->size(), QSize(647, 477));
        // Nothing pasted is cut by the fields; the name and the phone show a long text.
        for (QLineEdit* e : {w->edtCarOwner, w->edtPhone, w->edtAddress, w->edtMemo, w->edtMileage})
            QCOMPARE(e->maxLength(), 32767);
        // The owner field must be wide enough for 16 copies of one Chinese character in the
        // window's font.
        QVERIFY(w->edtCarOwner->width() >= w->fontMetrics().horizontalAdvance(QString(16, QChar(0x4e00))));
        QVERIFY(w->edtPhone->width() >= w->fontMetrics().horizontalAdvance(QStringLiteral("+86 138-0013-8000")));
        QCOMPARE(w->mmoFault->accessibleName(), QStringLiteral("故障描述"));
        QCOMPARE(w->trpAccepter->accessibleName(), QStringLiteral("接车人"));
        QCOMPARE(w->trpAccepter->DicName(), QStringLiteral("EMPLOYEE"));
        QCOMPARE(w->edtMileage->accessibleName(), QStringLiteral("里程"));
        QCOMPARE(w->trpEarnestMethod->accessibleName(), QStringLiteral("定金方式"));
        QCOMPARE(w->trpEarnestMethod->DicName(), QStringLiteral("PAY_METHOD"));
        QCOMPARE(w->trpEarnestMethod->ID(), QStringLiteral("1"));
        // Every visible child must lie inside the window at its fixed size. A failure names the
        // child by its accessible name.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(w.get()) || child->isWindow())
                continue;
            const QRect r(child->mapTo(w.get(), QPoint(0, 0)), child->size());
            QVERIFY2(w->rect().contains(r), qPrintable(child->accessibleName()));
        }
        QVERIFY(w->chkPrint->isChecked() == false);   // set by NewWindow
        // A window built without NewWindow starts with printing on.
        QVERIFY(TfrmRepair(List.get(), false).chkPrint->isChecked());
    }
};

QTEST_MAIN(TestRepair)
#include "tst_repair.moc"
