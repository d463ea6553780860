// The counter sale as the clerk sees it: the bill's total while lines are entered, changed and
// removed; the bill's number once saved, with the 销售单 offered and printed on request (read
// back from the PDF it became); the slip's layout on a printer of fixed measures (every field
// in its column, the table going on over sheets); and the customers' address book naming the
// customer as its contact.
#include "Bills.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "DeskFixture.h"
#include "FbClient.h"
#include "Gbk.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Recorder.h"
#include "Sales.h"
#include "SalesPay.h"
#include "SalesSlip.h"
#include "SalesTest.h"
#include "StringGrid.h"
#include "Values.h"
#include "Workstation.h"
#include "clsContact.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace SalesTest;
using TestValues::I;
using TestValues::T;

namespace {

// Pays the whole total in cash, as offered, at the next 保存.
void PayOnNextDialog()
{
    OnNextDialog([](QWidget* dialog) {
        auto* pay = qobject_cast<TfrmSalesPay*>(dialog);
        QVERIFY(pay);
        QTest::mouseClick(pay->btnOK, Qt::LeftButton);
        if (pay->isVisible())
            pay->reject();
    });
}

// pdftotext's text, every line with its spaces taken out.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QLatin1Char(' '));
    return text;
}

// A printer of fixed measures (p points: p×25/6 pixels a byte, p×9 a line) at 600 dpi that
// keeps every text with its page.
class TSlipRecorder : public TPrintBackend {
public:
    struct TText {
        int Page;
        int X, Y;
        QString Text;
        int Points;
    };
    QList<TText> Texts;
    QStringList Calls;
    int Page = 1;

    bool BeginDoc() override
    {
        Calls << "begin";
        return true;
    }
    bool EndDoc() override
    {
        Calls << "end";
        return true;
    }
    int PageWidth() override { return 4724; }
    int PageHeight() override { return 6780; }
    int DpiX() override { return 600; }
    int DpiY() override { return 600; }
    int PhysicalTopOffset() override { return 118; }
    void SelectFont(const QString&, int points) override { FPoints = points; }
    int LineHeight() override { return FPoints * 9; }
    int AverageCharWidth() override { return FPoints * 25 / 6; }
    void TextOut(int x, int y, const QString& text) override { Texts << TText{Page, x, y, text, FPoints}; }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    bool NewPage() override
    {
        Calls << "page";
        ++Page;
        return true;
    }
    void SetPaper(double, double, double) override { Calls << "paper"; }

    int Right(const TText& t) const { return t.X + Gbk::ByteLength(t.Text) * (t.Points * 25 / 6); }

private:
    int FPoints = 10;
};

}   // namespace

class TestCounterSale : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    qint64 Clerk = 0;
    QVector<qint64> Lots;   // 机油滤清器, 刹车片, 火花塞

    std::unique_ptr<TfrmSales> NewSale(const QString& bill = QStringLiteral("0"))
    {
        auto w = std::make_unique<TfrmSales>(bill);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    QString Pdf() const { return Desk.FilePath(QStringLiteral("sale.pdf")); }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: scripts/setup installs poppler-utils");
        QVERIFY2(Desk.SetUp("<ticketpdf>sale.pdf</ticketpdf>"), qPrintable(Desk.Error()));
        Clerk = Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('赵前台', '') "
                                             "RETURNING ID"))
                    .At(0, 0)
                    .AsInt64();
        Desk.LogIn(Clerk, QStringLiteral("赵前台"));
        Symbol.TheUnit.TheUnitName = QStringLiteral("文澜汽车修理厂");
        const qint64 supplier =
            Pool->Execute(QStringLiteral("INSERT INTO TB_SUPPLIER (SUPPLIER_NAME) VALUES ('恒达配件') RETURNING ID"))
                .At(0, 0)
                .AsInt64();
        Lots = StockIn(*Pool, supplier, Clerk,
                       {{MakePart(*Pool, QStringLiteral("机油滤清器")), 50, "45"},
                        {MakePart(*Pool, QStringLiteral("刹车片")), 50, "120"},
                        {MakePart(*Pool, QStringLiteral("火花塞")), 50, "30"}});
        QCOMPARE(Lots.size(), 3);
    }

    void cleanupTestCase() { Desk.TearDown(); }

    // The total follows every change of the lines: added, taken back and changed, removed.
    void totalWhileEntering()
    {
        TRecorder rec;
        auto w = NewSale();
        TfraSales* f = w->fraSales;
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：0.00"));
        QCOMPARE(w->lblBill->text(), QString());
        ChooseLot(f, QStringLiteral("机油滤清器"), Lots[0]);
        AddLine(f, QStringLiteral("2"), QStringLiteral("45.50"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：91.00"));
        ChooseLot(f, QStringLiteral("刹车片"), Lots[1]);
        AddLine(f, QStringLiteral("1"), QStringLiteral("120"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：211.00"));
        ClickLine(f, 1);
        Click(f->dtbSub, opEdit);
        AddLine(f, QStringLiteral("3"), QStringLiteral("45.50"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：256.50"));
        ClickLine(f, 2);
        Click(f->dtbSub, opDelete);
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：136.50"));
        ClickLine(f, 1);
        Click(f->dtbSub, opDelete);
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：0.00"));
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        w->reject();
    }

    // Enter on the price adds the line (total shown) and starts the next part from an empty
    // search, the matches closed; a line that cannot be added stays in the fields, told.
    void enterOnPriceAddsTheLine()
    {
        TRecorder rec;
        auto w = NewSale();
        TfraSales* f = w->fraSales;
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        ChooseLot(f, QStringLiteral("刹车片"), Lots[1]);
        f->edtOutCount->setText(QStringLiteral("2"));
        f->edtOutPrice->setText(QStringLiteral("110"));
        f->edtOutPrice->setFocus();
        QTest::keyClick(f->edtOutPrice, Qt::Key_Return);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(f->strgrdList->Cells(TfraSales::colStock, 1), QString::number(Lots[1]));
        QCOMPARE(f->strgrdList->Cells(TfraSales::colCount, 1), QStringLiteral("2"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：220.00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->edtFind));
        QCOMPARE(f->edtFind->text(), QString());
        QVERIFY(f->dbgrdFind->isHidden());
        // No part chosen: told, nothing added.
        f->edtOutPrice->setFocus();
        QTest::keyClick(f->edtOutPrice, Qt::Key_Return);
        QCOMPARE(rec.Texts(), QStringList{TfraSales::NoPartChosen});
        QCOMPARE(f->strgrdList->RowCount(), 2);
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：220.00"));
        w->reject();
    }

    // Saved: the number the writer gave is told with the offer of the 销售单; Yes prints it
    // (company, number, date, lines, total, operator), No prints nothing. Either way the
    // window closes and the bill is written once.
    void savedBillNumberAndSlip_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("printed") << true;
        QTest::newRow("not wanted") << false;
    }

    void savedBillNumberAndSlip()
    {
        QFETCH(bool, print);
        TRecorder rec;
        QFile::remove(Pdf());
        auto w = NewSale();
        TfraSales* f = w->fraSales;
        ChooseLot(f, QStringLiteral("火花塞"), Lots[2]);
        AddLine(f, QStringLiteral("4"), QStringLiteral("30"));
        ChooseLot(f, QStringLiteral("刹车片"), Lots[1]);
        AddLine(f, QStringLiteral("1"), QStringLiteral("118.80"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：238.80"));
        if (print)
            rec.Answers.enqueue(TMsgAnswer::Yes);
        PayOnNextDialog();
        Click(w->dtbSales, opSave);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        const qint64 bill = f->SavedBillNo();
        QVERIFY(bill > 0);
        QCOMPARE(Rows(Desk.Look(), QStringLiteral("SELECT COUNT(*), MIN(BILL_NO) FROM TB_SALES WHERE BILL_NO = ?"), {I(bill)}),
                 QStringLiteral("2|%1").arg(bill));
        QCOMPARE(w->lblBill->text(), QStringLiteral("单号：%1").arg(bill));
        QVERIFY(rec.Messages.size() >= 1);
        QCOMPARE(rec.Messages[0].Text, QStringLiteral("销售单已保存，单号：%1。\n打印销售单？").arg(bill));
        QCOMPARE(rec.Messages[0].Caption, Texts::CaptionQuestion);
        if (!print) {
            QCOMPARE(rec.Messages.size(), 1);
            QVERIFY(!QFile::exists(Pdf()));
            return;
        }
        QCOMPARE(rec.Texts(), (QStringList{rec.Messages[0].Text, QStringLiteral("销售单 %1 已打印。").arg(bill)}));
        const QString text = PdfText(Pdf());
        QVERIFY2(!text.isEmpty(), qPrintable(Pdf()));
        for (const QString& part :
             {QStringLiteral("文澜汽车修理厂"), QStringLiteral("配件销售单"), QStringLiteral("单号：%1").arg(bill),
              QString(QStringLiteral("日期：") + TicketDateText(QDate::currentDate())).remove(QLatin1Char(' ')),
              QStringLiteral("1火花塞标准4个30.00120.00"), QStringLiteral("2刹车片标准1个118.80118.80"),
              QStringLiteral("合计：238.80"), QStringLiteral("操作员：赵前台")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
    }

    // A bill opened for reading shows its number and its total.
    void existingBillShowsNumberAndTotal()
    {
        TSalesBill bill;
        bill.OperatorId = Clerk;
        bill.Lines = {{Lots[0], QStringLiteral("2"), QStringLiteral("45")}, {Lots[2], QStringLiteral("1"), QStringLiteral("30.5")}};
        const qint64 no = SaveSalesBill(*Pool, bill).BillNo;
        auto w = NewSale(QString::number(no));
        QVERIFY(w->fraSales->ReadOnly());
        QCOMPARE(w->lblBill->text(), QStringLiteral("单号：%1").arg(no));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("合计：120.50"));
    }

    // On sheets: every field stays inside its column (a long name or 规格 is cut, not run into
    // the next), the table goes on over sheets with its head, the total and operator at the end.
    void slipKeepsFieldsApart()
    {
        TSalesSlip slip;
        slip.TheUnit.TheUnitName = QStringLiteral("文澜汽车修理厂");
        slip.BillNo = 4711;
        slip.Date = QDate(2026, 12, 13);
        slip.OperatorName = QStringLiteral("赵前台");
        for (int i = 0; i < 70; ++i) {
            TSalesLineRead l;
            l.CommodityName = i == 0 ? QStringLiteral("超长名称的配件").repeated(8) : QStringLiteral("火花塞");
            l.StandardName = i == 0 ? QStringLiteral("ABCDEFGHIJ").repeated(6) : QStringLiteral("标准");
            l.UnitName = QStringLiteral("个");
            l.OutCount = QStringLiteral("2");
            l.OutPrice = QStringLiteral("12345.67");
            slip.Lines << l;
        }
        TSlipRecorder rec;
        QCOMPARE(PrintSalesSlip(rec, slip), TPrintOutcome::Printed);
        QCOMPARE(rec.Calls.first(), QStringLiteral("begin"));
        QCOMPARE(rec.Calls.last(), QStringLiteral("end"));
        QVERIFY2(rec.Page >= 2, "70 lines fit no single sheet");
        QCOMPARE(int(rec.Calls.count(QStringLiteral("page"))), rec.Page - 1);
        // Texts of one row (same page and y) never overlap.
        for (int a = 0; a < rec.Texts.size(); ++a)
            for (int b = 0; b < rec.Texts.size(); ++b) {
                const auto& x = rec.Texts[a];
                const auto& y = rec.Texts[b];
                if (a == b || x.Page != y.Page || x.Y != y.Y || x.X > y.X)
                    continue;
                QVERIFY2(rec.Right(x) <= y.X, qPrintable(x.Text + QStringLiteral(" runs into ") + y.Text));
            }
        int heads = 0;
        QStringList texts;
        for (const auto& t : rec.Texts) {
            heads += t.Text == QStringLiteral("配件");
            texts << t.Text;
            QVERIFY2(rec.Right(t) <= 4724, qPrintable(t.Text));
        }
        QCOMPARE(heads, rec.Page);   // the table's head on every sheet
        QVERIFY(texts.contains(QStringLiteral("配件销售单（续）  单号：4711")));
        QCOMPARE(texts.count(QStringLiteral("24691.34")), 70);
        QCOMPARE(texts.filter(QStringLiteral("合计：")), QStringList{QStringLiteral("合计：1728393.80")});
        QCOMPARE(texts.filter(QStringLiteral("操作员：")), QStringList{QStringLiteral("操作员：赵前台")});
        QCOMPARE(rec.Texts.last().Page, rec.Page);
    }

    // The customers' book: 联系人 is the customer, not the plate of his car.
    void customerContactIsTheName()
    {
        Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES ('京A88888', '阿依古丽', "
                                     "'13800138000')"));
        TContact book;
        QVERIFY(book.ChooseBook(QStringLiteral("客户通讯录")));
        TDataSetLoan set(Pool);
        book.SetDataSet(set.get());
        book.SetFilter(QStringLiteral("PHONE = ?"), {T(QStringLiteral("13800138000"))});
        book.Open();
        // 编号, 名称, 联系人, 联系电话, 联系地址
        const QVector<QStringList> rows = book.PageRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].mid(1, 3), (QStringList{"阿依古丽", "阿依古丽", "13800138000"}));
        QCOMPARE(book.GridColumns().at(2).Caption, QStringLiteral("联系人"));
    }
};

QTEST_MAIN(TestCounterSale)
#include "tst_countersale.moc"
