// The settlement slip. On a recording back end: nothing drawn past the roll's width or below
// its paper, the A4 tables going on over numbered sheets, the document always ended. For real:
// a settled order of a real database (parts, labour, a deposit, a payment by 微信, money still
// owed) printed from the orders list through the production back end to PDF in both layouts
// and read back with pdftotext; printing it changes nothing. The registration ticket numbered
// by its order, from the repair window and reprinted from the list.
#include "Capital.h"
#include "Clock.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DeskFixture.h"
#include "FbClient.h"
#include "Gbk.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Money.h"
#include "Recorder.h"
#include "Repair.h"
#include "SalesTest.h"
#include "Slip.h"
#include "Values.h"
#include "Workstation.h"
#include "XmlFile.h"
#include "clsRepair.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <stdexcept>

using namespace TestValues;

namespace {

// A printer of fixed measures (a font of p points: p×25/6 pixels a byte, p×9 a line) that keeps
// every mark with the page it is on, and takes the paper it is given as a printer would.
class TSlipBackend : public TPrintBackend {
public:
    struct TMark {
        int Page = 1;
        bool IsLine = false;
        int X = 0, Y = 0, X2 = 0, Y2 = 0;
        QString Text;
        int Points = 0;
    };

    // These three hold only until SetPaper replaces all of them. The A4 tests never call SetPaper,
    // so they measure against these values.
    int Width = 4724;   // A4 at 600 dpi with a 5 mm band
    int Height = 6780;
    int Top = 118;
    // When false, BeginDoc reports failure and leaves InDoc alone. The framing test relies on this
    // to see that a print that never started is never ended.
    bool CanBegin = true;
    int ThrowAtText = -1;   // the n-th text (from 0) throws

    // Marks collects every page's marks in drawing order. Calls records begin, paper, page and end
    // in the order they happen, which is what the tests check.
    QList<TMark> Marks;
    QStringList Calls;
    QList<QSizeF> Papers;
    // The current sheet. It starts at 1 and each NewPage raises it, so after a print it equals the
    // number of sheets used.
    int Page = 1;
    // Each successful BeginDoc adds one and each EndDoc takes one away. A final 0 therefore means
    // every started document was ended and nothing unstarted was ended.
    int InDoc = 0;

    bool BeginDoc() override
    {
        Calls << "begin";
        // Adds the bool as 0 or 1, so a refused start leaves the count unchanged.
        InDoc += CanBegin;
        return CanBegin;
    }
    bool EndDoc() override
    {
        Calls << "end";
        // This decrements with no check. An EndDoc after a refused BeginDoc would leave InDoc at
        // -1 and fail the tests' InDoc == 0 check.
        --InDoc;
        return true;
    }
    int PageWidth() override { return Width; }
    int PageHeight() override { return Height; }
    int DpiX() override { return 600; }
    int DpiY() override { return 600; }
    int PhysicalTopOffset() override { return Top; }
    // Only the point size is kept; the font name does not affect these measures. For example, 9
    // points gives a line of 81 pixels and a character of 9×25/6 = 37 pixels (integer division).
    void SelectFont(const QString&, int points) override { FPoints = points; }
    int LineHeight() override { return FPoints * 9; }
    int AverageCharWidth() override { return FPoints * 25 / 6; }
    void TextOut(int x, int y, const QString& text) override
    {
        // Texts() counts the texts already drawn. With ThrowAtText at 7, the eighth text throws
        // and exactly seven texts are left, as framing expects. At -1 it never throws.
        if (ThrowAtText == Texts())
            throw std::runtime_error("paper jam");
        Marks << TMark{Page, false, x, y, 0, 0, text, FPoints};
    }
    void MoveTo(int x, int y) override
    {
        FPenX = x;
        FPenY = y;
    }
    // A line runs from the last MoveTo point. LineTo does not move the pen, so consecutive LineTo
    // calls all start from that same point.
    void LineTo(int x, int y) override { Marks << TMark{Page, true, FPenX, FPenY, x, y, QString(), 0}; }
    bool NewPage() override
    {
        Calls << "page";
        // Turning the page always succeeds. Marks drawn afterwards carry the new page number.
        ++Page;
        return true;
    }
    void SetPaper(double widthMm, double heightMm, double marginMm) override
    {
        Calls << "paper";
        Papers << QSizeF(widthMm, heightMm);
        // The printable area becomes the paper less a margin on each side, and Top becomes the
        // margin, all at 600 dpi. PageWidth, PageHeight and PhysicalTopOffset report these values
        // from then on.
        Width = TPrinter::MmToPixels(widthMm - 2 * marginMm, 600);
        Height = TPrinter::MmToPixels(heightMm - 2 * marginMm, 600);
        Top = TPrinter::MmToPixels(marginMm, 600);
    }

    int Texts() const
    {
        return int(std::count_if(Marks.begin(), Marks.end(), [](const TMark& m) { return !m.IsLine; }));
    }
    int Right(const TMark& m) const
    {
        // Lines extend to their further x. A text's width is estimated as its byte count from
        // Gbk::ByteLength times the average character width at the text's own point size.
        return m.IsLine ? std::max(m.X, m.X2) : m.X + Gbk::ByteLength(m.Text) * (m.Points * 25 / 6);
    }
    // A text is taken to occupy one line height below its y, using the size it was drawn at.
    int Bottom(const TMark& m) const { return m.IsLine ? std::max(m.Y, m.Y2) : m.Y + m.Points * 9; }
    // The texts in the order drawn, joined: a wrapped text comes out whole.
    QString Joined() const
    {
        // Joins texts with no separator, and lines add nothing. This lets a text wrapped over
        // several marks be found as one string.
        QString all;
        for (const TMark& m : Marks)
            all += m.Text;
        return all;
    }

private:
    int FPoints = 0;
    int FPenX = 0, FPenY = 0;
};

// Gives n copies of s joined together. An n of zero or less gives an empty string.
QString Repeat(const QString& s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// An order as ReadOrderMoney gives it, without a database.
TSettlementSlip SampleSlip(int parts, int labour, int payments, const QString& longText = QString())
{
    // longText is appended to the unit name, address, fault, each part name and standard, each
    // labour item and each payment method. The phone, car and price fields never get it, so the
    // long-name row only stretches the wrapped fields.
    TSettlementSlip s;
    s.TheUnit.TheUnitName = QStringLiteral("文澜汽车修理厂") + longText;
    s.TheUnit.Address = QStringLiteral("杭州市西湖区文一路88号") + longText;
    s.TheUnit.Phone = QStringLiteral("0571-88886666");
    s.SettlerName = QStringLiteral("张会计");
    TOrderMoney& o = s.Order;
    o.Id = 4321;
    o.Settled = true;
    o.RepairDate = QDate(2024, 3, 1);
    o.SettleTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    o.CarNo = QStringLiteral("浙A12345");
    o.CarOwner = QStringLiteral("李四");
    o.Phone = QStringLiteral("13900001111");
    o.Mileage = QStringLiteral("56789");
    o.Fault = QStringLiteral("刹车异响") + longText;
    for (int i = 0; i < parts; ++i) {
        TSalesLineRead l;
        l.CommodityName = QStringLiteral("配件%1").arg(i + 1) + longText;
        l.StandardName = QStringLiteral("规格") + longText;
        l.UnitName = QStringLiteral("个");
        l.OutCount = QStringLiteral("2");
        l.OutPrice = QStringLiteral("1234567.50");
        o.Parts << l;
    }
    for (int i = 0; i < labour; ++i) {
        TLabourLineRead l;
        l.Item = QStringLiteral("工时%1").arg(i + 1) + longText;
        l.Hours = QStringLiteral("1.50");
        l.Rate = QStringLiteral("80.00");
        l.Amount = QStringLiteral("120.00");
        l.WorkerName = QStringLiteral("王师傅");
        o.Labour << l;
    }
    for (int i = 0; i < payments; ++i) {
        TPaymentRead p;
        p.Time = o.SettleTime;
        p.KindName = QStringLiteral("收款");
        p.MethodName = QStringLiteral("银行卡") + longText;
        // This amount is never added to Paid, which stays 0.00. Owed therefore always equals Due,
        // whatever the number of payments.
        p.Amount = QStringLiteral("9999999999999.99");
        o.Payments << p;
    }
    // 246913500 cents is each part line's 2 × 1234567.50. With parts=2 and labour=1, this gives
    // PartsCents 493827000, LabourCents 12000 and DueCents 493839000.
    o.PartsCents = 246913500LL * parts;
    o.LabourCents = 12000LL * labour;
    o.DueCents = o.PartsCents + o.LabourCents;
    o.PartsTotal = CentsText(o.PartsCents);
    o.LabourTotal = CentsText(o.LabourCents);
    o.Discount = QStringLiteral("0.00");
    o.Due = CentsText(o.DueCents);
    o.Paid = QStringLiteral("0.00");
    o.Owed = o.Due;
    return s;
}

QString Run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext's text of each page, every line with its spaces taken out.
QStringList PdfPages(const QString& pdf)
{
    bool ok = false;
    // -layout keeps each table row on one line of text, and "-" sends the text to standard output
    // rather than a file.
    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &ok);
    if (!ok)
        return {};
    QStringList pages;
    // pdftotext ends each page with a form feed. The piece after the last one, like any page with
    // no non-blank line, is dropped.
    for (const QString& page : text.split(QLatin1Char('\f'))) {
        QStringList lines;
        for (QString line : page.split(QLatin1Char('\n'))) {
            // Spaces are removed so that column spacing does not matter. The expected lines in the
            // tests are written with no spaces for the same reason.
            line.remove(QLatin1Char(' '));
            if (!line.isEmpty())
                lines << line;
        }
        if (!lines.isEmpty())
            pages << lines.join(QLatin1Char('\n'));
    }
    return pages;
}

// The page size pdfinfo reports, in points.
QSizeF PdfPageSize(const QString& pdf)
{
    bool ok = false;
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    // The result is an empty size when pdfinfo fails or prints no matching line. ok is not
    // consulted, so the regex match is the only check.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

}   // namespace

class TestSlip : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    qint64 Clerk = 0;
    qint64 Worker = 0;
    // Set by initTestCase to the one order the PDF, ticket and reprint tests share. printing tests
    // compare a Snapshot around it to show it is left unchanged.
    qint64 OrderId = 0;   // settled, with 305.07 still owed
    // The repair list the repair window works on. It reads through Set, the data set loaned from
    // Pool.
    std::unique_ptr<TRepair> List;
    TDataSetLoan Set;

    QString Pdf() const { return Desk.FilePath(QStringLiteral("slip.pdf")); }

    // Writes the sliplayout element into the settings file that printing reads. A failed QVERIFY
    // here only returns from this helper, and the test goes on.
    void SetLayout(const QString& layout)
    {
        TXmlFile xml;
        QVERIFY(xml.Load(SettingsPath()));
        xml.SetText(QStringLiteral("sliplayout"), layout);
        QVERIFY(xml.Save());
    }

    qint64 Scalar(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Desk.Look().Execute(sql, params);
        // Gives the first column of the first row, or -1 when the query returns no rows.
        return r.RowCount() ? r.At(0, 0).AsInt64() : -1;
    }

    // Everything a print could have changed.
    QString Snapshot()
    {
        // Every repair row, each followed by the payment, sales and labour row counts, the total
        // stock and the reversal count. Equal text before and after a print shows nothing was
        // written.
        return SalesTest::Rows(
            Desk.Look(),
            QStringLiteral("SELECT R.*, (SELECT COUNT(*) FROM TB_PAYMENT), (SELECT COUNT(*) FROM TB_SALES), "
                           "(SELECT COUNT(*) FROM TB_LABOUR), (SELECT SUM(STOCK_COUNT) FROM TB_STOCK), "
                           "(SELECT COUNT(*) FROM TB_REPAIR_REVERSAL) FROM TB_REPAIR R ORDER BY R.ID"));
    }

    // pdftotext's pages of the slip, the recorder having heard one thing: that it was printed.
    QStringList PrintedPages(qint64 id, const QString& kind)
    {
        TRecorder& rec = Desk.Record();
        // The old PDF is removed first, so a file from an earlier test cannot pass for this print.
        QFile::remove(Pdf());
        // Only this exact kind prints the slip; any other string prints the ticket.
        if (kind == QStringLiteral("结算单"))
            PrintSlipOfOrder(id);
        else
            PrintTicketOfOrder(id);
        // The print must have produced exactly one message, the confirmation for this id and kind.
        // Otherwise every message is logged and an empty list is returned, which fails the
        // caller's single-page check.
        if (rec.Messages.size() != 1 || rec.Last() != QStringLiteral("维修单 %1 的%2已打印。").arg(id).arg(kind)) {
            qWarning("%s", qPrintable(rec.Texts().join(QLatin1Char('\n'))));
            return {};
        }
        return PdfPages(Pdf());
    }

private slots:
    void initTestCase()
    {
        // Stops the whole run early, because every PDF test reads its output through pdftotext.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: scripts/setup installs poppler-utils");
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // The settings name slip.pdf as the PDF target, the same file that Pdf() returns.
        QVERIFY2(Desk.SetUp("<ticketpdf>slip.pdf</ticketpdf>"), qPrintable(Desk.Error()));
        TConPool& pool = *Pool;
        Clerk = pool.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('张会计', '') "
                                            "RETURNING ID"))
                    .At(0, 0)
                    .AsInt64();
        Worker = pool.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('李师傅', '') "
                                             "RETURNING ID"))
                     .At(0, 0)
                     .AsInt64();
        // The session user becomes the clerk. An unsettled slip shows this user as its settler.
        Desk.LogIn(Clerk, QStringLiteral("张会计"));
        // These match SampleSlip's unit, so the unit NewSettlementSlip takes from here is the one
        // slipOfTheSession expects.
        Symbol.TheUnit.TheUnitName = QStringLiteral("文澜汽车修理厂");
        Symbol.TheUnit.Address = QStringLiteral("杭州市西湖区文一路88号");
        Symbol.TheUnit.Phone = QStringLiteral("0571-88886666");

        // Two parts of their own unit and standard, in stock.
        // A unit or standard of that name: the seed's, or a new one.
        auto named = [&pool](const char* table, const char* column, const char* name) {
            // The table and column are spliced into the SQL text while the name is bound as a
            // parameter. An existing row's id is reused, and otherwise the new row's id is
            // returned.
            const QString t = QLatin1String(table), c = QLatin1String(column);
            const TFbResult found =
                pool.Execute(QStringLiteral("SELECT ID FROM %1 WHERE %2 = ?").arg(t, c), {T(QString::fromUtf8(name))});
            if (found.RowCount())
                return found.At(0, 0).AsInt64();
            return pool.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?) RETURNING ID").arg(t, c), {T(QString::fromUtf8(name))})
                .At(0, 0)
                .AsInt64();
        };
        const qint64 piece = named("TB_UNIT", "UNIT_NAME", "个");
        const qint64 set = named("TB_UNIT", "UNIT_NAME", "套");
        const qint64 filterType = named("TB_STANDARD", "STANDARD_NAME", "W712/75");
        const qint64 ceramic = named("TB_STANDARD", "STANDARD_NAME", "前轮陶瓷");
        auto part = [&pool](const char* name, qint64 unit, qint64 standard) {
            return pool
                .Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME, UNIT_ID, STANDARD_ID) "
                                        "VALUES (?, ?, ?) RETURNING ID"),
                         {T(QString::fromUtf8(name)), I(unit), I(standard)})
                .At(0, 0)
                .AsInt64();
        };
        // Stocks 10 filters at 35.50 and 4 pad sets at 380. The lot ids come back in the same
        // order and feed the checkout's parts as lots[0] and lots[1].
        const QVector<qint64> lots =
            SalesTest::StockIn(pool, 0, Clerk,
                               {{part("机油滤清器", piece, filterType), 10, "35.50"},
                                {part("刹车片", set, ceramic), 4, "380"}});
        QCOMPARE(lots.size(), 2);

        // Registered with a deposit of 200 (its payment row written by the registration).
        OrderId = pool.Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, FAULT, QUOTE, "
                                              "ACCEPTER_ID, OPERATOR_ID, MILEAGE) VALUES ('浙A12345', '李四', "
                                              "'13900001111', '刹车异响，需四轮定位', 1200, ?, ?, 56789) RETURNING ID"),
                               {I(Worker), I(Clerk)})
                      .At(0, 0)
                      .AsInt64();
        // This deposit row makes up the 200.00 of 已收 700.00 and the first payment line checked in
        // the PDF.
        pool.Execute(QStringLiteral("INSERT INTO TB_PAYMENT (REPAIR_ID, KIND, METHOD_ID, AMOUNT, OPERATOR_ID) "
                                    "VALUES (?, 1, 1, 200, ?)"),
                     {I(OrderId), I(Clerk)});

        // Settled: parts 451.00, labour 674.07, less 120.00: 1005.07 due; 500 by 微信 now.
        TCheckout c;
        // Parts: 2 × 35.5 = 71.00 plus 380.00 gives 451.00. Labour: 1.5 × 80 = 120.00 plus a fixed
        // 554.07 gives 674.07. Less the 120 discount that is 1005.07, or 100507 cents. Paid is 200
        // + 500 = 700, leaving 30507 owed.
        c.RepairId = OrderId;
        c.OperatorId = Clerk;
        c.Settle = true;
        c.Discount = QStringLiteral("120");
        c.NewParts = {{lots[0], QStringLiteral("2"), QStringLiteral("35.5")}, {lots[1], QStringLiteral("1"), QStringLiteral("380")}};
        // The second labour line has no hours and no rate, only an amount, and no worker (id 0).
        // The slip shows it as just its name and 554.07.
        c.NewLabour = {{QStringLiteral("更换刹车片"), QStringLiteral("1.5"), QStringLiteral("80"), QString(), Worker},
                       {QStringLiteral("四轮定位"), QString(), QString(), QStringLiteral("554.07"), 0}};
        c.Payments = {{2, QStringLiteral("500")}};
        const TCheckoutSaved saved = SaveCheckout(pool, c);
        QCOMPARE(saved.DueCents, qint64(100507));
        QCOMPARE(saved.OwedCents(), qint64(30507));

        // The list opens through a data set loaned from the pool. ticketOfTheRepairWindow filters
        // and reopens it.
        List = std::make_unique<TRepair>();
        Set = TDataSetLoan(Pool);
        List->SetDataSet(Set.get());
    }

    void cleanupTestCase()
    {
        // Torn down in reverse order: the list first, since it uses the data set, then the set,
        // then the fixture that holds the database.
        List.reset();
        Set.reset();
        Desk.TearDown();
    }

    // ---- The layout, recorded ---------------------------------------------------------

    void rollStaysOnThePaper_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("labour");
        QTest::addColumn<int>("payments");
        QTest::addColumn<QString>("longText");
        QTest::newRow("an ordinary order") << 2 << 2 << 2 << QString();
        QTest::newRow("nothing but the head") << 0 << 0 << 0 << QString();
        // Twelve repetitions make each affected field far wider than an 80 mm roll, so every one
        // of them must wrap.
        QTest::newRow("long names everywhere") << 3 << 3 << 3 << Repeat(QStringLiteral("超长名称ABC"), 12);
        // Long enough to need a long roll, which shows the paper length follows the content.
        QTest::newRow("a long order") << 60 << 30 << 10 << QString();
    }

    void rollStaysOnThePaper()
    {
        QFETCH(int, parts);
        QFETCH(int, labour);
        QFETCH(int, payments);
        QFETCH(QString, longText);
        const TSettlementSlip slip = SampleSlip(parts, labour, payments, longText);
        TSlipBackend b;
        QCOMPARE(PrintSettlementSlip(b, slip, TSlipLayout::Roll80), TPrintOutcome::Printed);
        // One length of paper, 80 mm wide, set before the document began.
        QVERIFY(!b.Calls.contains(QStringLiteral("page")));
        QVERIFY(b.Calls.indexOf(QStringLiteral("paper")) < b.Calls.indexOf(QStringLiteral("begin")));
        // The last paper call must come directly before begin, so no later SetPaper replaces the
        // length in use.
        QCOMPARE(b.Calls.lastIndexOf(QStringLiteral("paper")), b.Calls.indexOf(QStringLiteral("begin")) - 1);
        QCOMPARE(b.Papers.last().width(), RollWidthMm);
        // The printable width is the roll width less a margin on each side, converted at 600 dpi.
        QCOMPARE(b.Width, TPrinter::MmToPixels(RollWidthMm - 2 * RollMarginMm, 600));
        int lowest = 0;
        for (const TSlipBackend::TMark& m : b.Marks) {
            const QString what = m.IsLine ? QStringLiteral("a line at %1").arg(m.Y) : m.Text;
            QVERIFY2(m.X >= 0 && (!m.IsLine || m.X2 >= 0), qPrintable(what));
            QVERIFY2(b.Right(m) <= b.Width, qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(what).arg(b.Right(m)).arg(b.Width)));
            QVERIFY2(m.Y >= 0, qPrintable(what));
            lowest = std::max(lowest, b.Bottom(m));
        }
        // Long enough for everything, not a sheet longer.
        QVERIFY2(lowest <= b.Height, qPrintable(QStringLiteral("%1 > %2").arg(lowest).arg(b.Height)));
        // Height is the paper length the print asked for. The lowest mark must fit, with less than
        // 40 mm (about 945 pixels at 600 dpi) of blank paper below it.
        QVERIFY(b.Height - lowest < TPrinter::MmToPixels(40, 600));
        // Nothing lost to the narrow paper: wrapped texts come out whole, in order.
        const QString all = b.Joined();
        // Joined has no separators, so these only match if wrapping splits a text without losing
        // or adding a character.
        QVERIFY(all.contains(QStringLiteral("故障描述：") + slip.Order.Fault));
        for (const TSalesLineRead& p : slip.Order.Parts)
            QVERIFY2(all.contains(p.CommodityName + QLatin1Char(' ') + p.StandardName), qPrintable(p.CommodityName));
        for (const TLabourLineRead& l : slip.Order.Labour)
            QVERIFY2(all.contains(l.Item + QLatin1Char(' ') + l.WorkerName), qPrintable(l.Item));
        QVERIFY(all.contains(QStringLiteral("大写：") + CapitalAmount(slip.Order.DueCents)));
        // 2 × 1234567.50 appears once on each part line and nowhere else. Zero parts means zero
        // occurrences.
        QCOMPARE(all.count(QStringLiteral("2469135.00")), qsizetype(parts));   // each line's 2 × 1234567.50
        // The print ended the document it began.
        QCOMPARE(b.InDoc, 0);
    }

    void a4GoesOnOverSheets()
    {
        // 120 parts, 40 labour lines and 5 payments are enough to run over at least three A4
        // sheets.
        const TSettlementSlip slip = SampleSlip(120, 40, 5);
        TSlipBackend b;
        QCOMPARE(PrintSettlementSlip(b, slip, TSlipLayout::A4), TPrintOutcome::Printed);
        // A4 uses whatever sheet the printer has, so SetPaper is never called.
        QVERIFY(!b.Calls.contains(QStringLiteral("paper")));   // the printer's own sheets
        const int pages = b.Page;
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Page starts at 1, so n sheets take n-1 page turns.
        QCOMPARE(b.Calls.count(QStringLiteral("page")), pages - 1);
        for (int page = 1; page <= pages; ++page) {
            QStringList texts;
            for (const TSlipBackend::TMark& m : b.Marks) {
                if (m.Page != page)
                    continue;
                QVERIFY2(m.X >= 0 && b.Right(m) <= b.Width, qPrintable(m.Text));
                QVERIFY2(m.Y >= 0 && b.Bottom(m) <= b.Height, qPrintable(QStringLiteral("%1 at %2").arg(m.Text).arg(m.Y)));
                texts << m.Text;
            }
            // Each sheet numbered; a continued one says whose it is.
            QVERIFY(texts.contains(QStringLiteral("单号：4321    第%1页 共%2页").arg(page).arg(pages)));
            // The heading with （续） appears on every sheet after the first and never on the first.
            QCOMPARE(texts.contains(QStringLiteral("机动车维修结算单（续）")), page > 1);
        }
        // The parts table goes on with its header; every row once.
        int headers = 0;
        for (const TSlipBackend::TMark& m : b.Marks)
            headers += m.Text == QStringLiteral("规格");
        QVERIFY(headers >= 2);
        for (int i = 1; i <= 120; ++i) {
            const QString name = QStringLiteral("配件%1").arg(i);
            // Each part's name appears exactly once, so none is lost or repeated across a page
            // break.
            QCOMPARE(std::count_if(b.Marks.begin(), b.Marks.end(), [&](const TSlipBackend::TMark& m) { return m.Text == name; }), qint64(1));
        }
        // The signature line is on the last sheet.
        QCOMPARE(std::find_if(b.Marks.begin(), b.Marks.end(), [](const TSlipBackend::TMark& m) {
                     return m.Text == QStringLiteral("客户签字：");
                 })->Page,
                 pages);
    }

    void slipOfTheSession_data()
    {
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("settler");   // the order's
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("settled: its settler") << true << QStringLiteral("王会计") << QStringLiteral("结算日期：2024-03-05")
                                              << QStringLiteral("结算员：王会计");
        QTest::newRow("open: not settled, the user printing")
            << false << QString() << QStringLiteral("结算日期：未结账") << QStringLiteral("结算员：张会计");
    }

    void slipOfTheSession()
    {
        QFETCH(bool, settled);
        QFETCH(QString, settler);
        QFETCH(QString, date);
        QFETCH(QString, shown);
        // Starts from the sample order and overrides only the settled state and settler. An open
        // order also loses its settle time.
        TOrderMoney order = SampleSlip(1, 1, 0).Order;
        order.Settled = settled;
        order.SettlerName = settler;
        if (!settled)
            order.SettleTime = QDateTime();
        // NewSettlementSlip takes the unit from the session. The settler shown comes from the
        // order when settled and from the logged-in user when open, as the two rows expect.
        const TSettlementSlip slip = NewSettlementSlip(order);
        QCOMPARE(slip.TheUnit.TheUnitName, QStringLiteral("文澜汽车修理厂"));
        TSlipBackend b;
        QCOMPARE(PrintSettlementSlip(b, slip, TSlipLayout::Roll80), TPrintOutcome::Printed);
        QStringList texts;
        for (const TSlipBackend::TMark& m : b.Marks)
            texts << m.Text;
        // Each expected text must be a whole mark of its own. The full list of marks is printed on
        // failure.
        QVERIFY2(texts.contains(date), qPrintable(texts.join(QLatin1Char('\n'))));
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(QLatin1Char('\n'))));
    }

    void framing_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("canBegin");
        QTest::addColumn<int>("throwAt");
        QTest::addColumn<int>("outcome");   // -1: the error went on to the caller
        for (int layout : {int(TSlipLayout::A4), int(TSlipLayout::Roll80)}) {
            const char* name = layout == int(TSlipLayout::A4) ? "A4" : "roll";
            QTest::addRow("%s: cannot start", name) << layout << false << -1 << int(TPrintOutcome::NotStarted);
            // The throw comes at the eighth text, after seven have been drawn.
            QTest::addRow("%s: an error halfway", name) << layout << true << 7 << -1;
        }
    }

    void framing()
    {
        QFETCH(int, layout);
        QFETCH(bool, canBegin);
        QFETCH(int, throwAt);
        QFETCH(int, outcome);
        TSlipBackend b;
        b.CanBegin = canBegin;
        b.ThrowAtText = throwAt;
        // Stays -1 when the exception reaches here, which is the outcome the error rows expect.
        int got = -1;
        try {
            got = int(PrintSettlementSlip(b, SampleSlip(2, 2, 2), TSlipLayout(layout)));
        } catch (const std::runtime_error& e) {
            // The exception reaches the caller unchanged.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("paper jam"));
        }
        QCOMPARE(got, outcome);
        // No text is drawn when the start is refused. After a throw, exactly the texts before it
        // remain.
        QCOMPARE(b.Texts(), canBegin ? throwAt : 0);
        // A started document is ended once even when drawing throws. One that never started is not
        // ended.
        QCOMPARE(b.Calls.count(QStringLiteral("end")), canBegin ? 1 : 0);
        QCOMPARE(b.InDoc, 0);
    }

    void layoutSetting_data()
    {
        QTest::addColumn<QByteArray>("settings");   // empty: no settings file
        QTest::addColumn<int>("layout");
        const int a4 = int(TSlipLayout::A4), roll = int(TSlipLayout::Roll80);
        QTest::newRow("no file") << QByteArray() << a4;
        QTest::newRow("no element") << QByteArray("<configure/>") << a4;
        QTest::newRow("A4") << QByteArray("<configure><sliplayout>A4</sliplayout></configure>") << a4;
        QTest::newRow("80mm") << QByteArray("<configure><sliplayout>80mm</sliplayout></configure>") << roll;
        // The element name is matched regardless of case, and the value is trimmed and compared
        // case-insensitively.
        QTest::newRow("spaced, capitals") << QByteArray("<configure><SlipLayout> 80 MM </SlipLayout></configure>") << roll;
        // Any value not recognised as a roll falls back to A4.
        QTest::newRow("a roll we do not lay out") << QByteArray("<configure><sliplayout>58mm</sliplayout></configure>")
                                                  << a4;
    }

    void layoutSetting()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, layout);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("configure.xml"));
        // An empty settings value writes no file, which exercises the missing-file case.
        if (!settings.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(settings);
        }
        QCOMPARE(int(SlipLayoutSetting(path)), layout);
    }

    // ---- A real order to PDF -------------------------------------------------------------

    void pdfOfASettledOrder_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("lines");   // each in the text, its spaces taken out
        // These lines appear in both layouts.
        const QStringList both = {QStringLiteral("文澜汽车修理厂"), QStringLiteral("机动车维修结算单")};
        // Each expected line has its spaces removed. For example, 1机油滤清器W712/75个235.5071.00 is the
        // row number, name, standard, unit, count 2, price 35.50 and amount 71.00 run together.
        QTest::newRow("A4") << QStringLiteral("A4")
                            << both
                + QStringList{QStringLiteral("地址：杭州市西湖区文一路88号电话：0571-88886666"),
                              QStringLiteral("车牌：浙A12345车主：李四电话：13900001111"),
                              QStringLiteral("里程：56789公里"),
                              QStringLiteral("故障描述：刹车异响，需四轮定位"),
                              QStringLiteral("序号名称规格单位数量单价金额"),
                              QStringLiteral("1机油滤清器W712/75个235.5071.00"),
                              QStringLiteral("2刹车片前轮陶瓷套1380.00380.00"),
                              QStringLiteral("序号项目工时单价金额维修工"),
                              QStringLiteral("1更换刹车片1.5080.00120.00李师傅"),
                              QStringLiteral("2四轮定位554.07"),
                              QStringLiteral("材料费：451.00工时费：674.07优惠：120.00应收：1005.07"),
                              QStringLiteral("应收金额（大写）：壹仟零伍元零柒分"),
                              QStringLiteral("已收：700.00欠款：305.07"),
                              QStringLiteral("结算员：张会计客户签字："),
                              QStringLiteral("单号：%1第1页共1页").arg(OrderId)};
        // On the roll each part takes two lines: the number with the name and standard, then the
        // count and unit × the price, then the amount.
        QTest::newRow("80 mm") << QStringLiteral("80mm")
                               << both
                + QStringList{QStringLiteral("地址：杭州市西湖区文一路88号"), QStringLiteral("电话：0571-88886666"),
                              QStringLiteral("单号：%1").arg(OrderId),
                              QStringLiteral("车牌：浙A12345"), QStringLiteral("车主：李四"),
                              QStringLiteral("电话：13900001111"), QStringLiteral("里程：56789公里"),
                              QStringLiteral("故障描述：刹车异响，需四轮定位"),
                              QStringLiteral("1.机油滤清器W712/75"), QStringLiteral("2个×35.5071.00"),
                              QStringLiteral("2.刹车片前轮陶瓷"), QStringLiteral("1套×380.00380.00"),
                              QStringLiteral("1.更换刹车片李师傅"), QStringLiteral("1.50工时×80.00120.00"),
                              QStringLiteral("2.四轮定位554.07"),
                              QStringLiteral("材料费：451.00"), QStringLiteral("工时费：674.07"),
                              QStringLiteral("优惠：120.00"), QStringLiteral("应收：1005.07"),
                              QStringLiteral("大写：壹仟零伍元零柒分"), QStringLiteral("已收：700.00"),
                              QStringLiteral("欠款：305.07"), QStringLiteral("结算员：张会计"),
                              QStringLiteral("客户签字：")};
    }

    void pdfOfASettledOrder()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, lines);
        SetLayout(layout);
        const QString before = Snapshot();
        // Prints from the order stored in the database, through the production back end, to the
        // PDF named in the settings.
        const QStringList pages = PrintedPages(OrderId, QStringLiteral("结算单"));
        QCOMPARE(pages.size(), 1);
        const QStringList text = pages.first().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not a line of:\n") + pages.first()));
        // Requires exactly one line that starts with this order's number, followed by the repair
        // date and then the settle date.
        if (layout == QStringLiteral("A4"))   // the head's first row: the number, then the dates
            QVERIFY2(text.filter(QRegularExpression(QStringLiteral("^单号：%1送修日期：.+结算日期：.+$").arg(OrderId))).size() == 1,
                     qPrintable(pages.first()));
        // Each payment on a line of its own, with its time.
        for (const char* p : {"定金现金200.00", "收款微信500.00"}) {
            const QString payment = QString::fromUtf8(p);
            QVERIFY(std::any_of(text.begin(), text.end(),
                                [&](const QString& l) { return l.endsWith(payment) && l.size() > payment.size() + 8; }));
        }
        QCOMPARE(Snapshot(), before);   // printing changed nothing
        // pdfinfo reports points, 72 to the inch. The roll must be 80 mm wide and taller than
        // wide, and A4 must be 595.28 × 841.89 points to within 1.
        const QSizeF size = PdfPageSize(Pdf());
        if (layout == QStringLiteral("80mm"))
            QVERIFY2(qAbs(size.width() - RollWidthMm * 72 / 25.4) < 1 && size.height() > size.width(),
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        else
            QVERIFY2(qAbs(size.width() - 595.28) < 1 && qAbs(size.height() - 841.89) < 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void pdfOverSheets()
    {
        // The production back end turns the page: pdftotext finds every sheet numbered.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("long.pdf"));
        // Resetting the back end finishes the PDF file before pdftotext reads it.
        auto backend = TQtPrintBackend::ForPdf(file);
        QCOMPARE(PrintSettlementSlip(*backend, SampleSlip(90, 10, 1), TSlipLayout::A4), TPrintOutcome::Printed);
        backend.reset();
        const QStringList pages = PdfPages(file);
        QVERIFY2(pages.size() >= 2, qPrintable(pages.join(QStringLiteral("\n----\n"))));
        const QString all = pages.join(QLatin1Char('\n'));
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(pages.at(i).contains(QStringLiteral("单号：4321第%1页共%2页").arg(i + 1).arg(pages.size())),
                     qPrintable(pages.at(i)));
        for (int i = 1; i <= 90; ++i)
            QCOMPARE(all.count(QRegularExpression(QStringLiteral("^%1配件%1规格").arg(i), QRegularExpression::MultilineOption)), 1);
    }

    void folderNamesTheSlip()
    {
        // A folder setting names the file by what it holds.
        TXmlFile xml;
        QVERIFY(xml.Load(SettingsPath()));
        // A value without a file name is taken as a folder, and the file is named by what it holds
        // and the clock's time.
        xml.SetText(QStringLiteral("ticketpdf"), QStringLiteral("out"));
        xml.SetText(QStringLiteral("sliplayout"), QStringLiteral("A4"));
        QVERIFY(xml.Save());
        // Fixing the clock makes the file name predictable. It is set back right after the print.
        Clock::SetClockForTests(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        Desk.Record();
        PrintSlipOfOrder(OrderId);
        Clock::SetClockForTests(QDateTime());
        // The setting is restored before the check below, so a failed check does not leave later
        // tests writing to out.
        xml.SetText(QStringLiteral("ticketpdf"), QStringLiteral("slip.pdf"));
        QVERIFY(xml.Save());
        QVERIFY(QFile::exists(Desk.FilePath(QStringLiteral("out/结算单_20240305_140709.pdf"))));
    }

    void unwritableTarget()
    {
        // A folder under a plain file can be made by nobody: the user is told, in words.
        QFile plain(Desk.FilePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        TXmlFile xml;
        QVERIFY(xml.Load(SettingsPath()));
        // This sets a target whose folder cannot be created.
        xml.SetText(QStringLiteral("ticketpdf"), QStringLiteral("plain.txt/sub/slip.pdf"));
        QVERIFY(xml.Save());
        TRecorder& rec = Desk.Record();
        PrintSlipOfOrder(OrderId);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages.first().Caption, QStringLiteral("错误"));
        // The error message must name the failure in words.
        QVERIFY2(rec.Last().contains(QStringLiteral("无法写入单据文件")), qPrintable(rec.Last()));
        // The same from the checkout's 保存, which prints the slip it has.
        rec.Clear();
        // The failure also reaches the checkout path. It returns false and shows a single error.
        QVERIFY(!PrintSlipReported(NewSettlementSlip(ReadOrderMoney(*Pool, OrderId).value())));
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages.first().Caption, QStringLiteral("错误"));
        // Restores the target for the tests that follow.
        xml.SetText(QStringLiteral("ticketpdf"), QStringLiteral("slip.pdf"));
        QVERIFY(xml.Save());
    }

    // ---- The ticket, numbered by its order -------------------------------------------

    void ticketOfAStoredOrder()
    {
        const QString before = Snapshot();
        const QStringList pages = PrintedPages(OrderId, QStringLiteral("派工单"));
        QCOMPARE(pages.size(), 1);
        // The expected date is formatted from the stored REPAIR_DATE by the same function, with
        // spaces removed to match the text taken from the PDF.
        const QString date =
            TicketDateText(Desk.Look()
                               .Execute(QStringLiteral("SELECT REPAIR_DATE FROM TB_REPAIR WHERE ID = ?"), {I(OrderId)})
                               .At(0, 0)
                               .AsDate())
                .remove(QLatin1Char(' '));
        for (const QString& s :
             {QStringLiteral("流水号：%1").arg(OrderId), QStringLiteral("客户姓名：李四"), QStringLiteral("车牌号码：浙A12345"),
              QStringLiteral("报价金额：1200.00"), QStringLiteral("已付定金：200.00"), QStringLiteral("接车人：李师傅"),
              QStringLiteral("故障描述：刹车异响，需四轮定位"), QStringLiteral("制单日期：") + date,
              QStringLiteral("制单人：张会计")})
            QVERIFY2(pages.first().contains(s), qPrintable(s + QStringLiteral(" not in:\n") + pages.first()));
        // Printing the ticket wrote nothing to the database.
        QCOMPARE(Snapshot(), before);
    }

    void reprintOfAMissingOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("slip") << QStringLiteral("结算单");
        QTest::newRow("ticket") << QStringLiteral("派工单");
    }

    void reprintOfAMissingOrder()
    {
        QFETCH(QString, kind);
        QFile::remove(Pdf());
        TRecorder& rec = Desk.Record();
        // An id far past any order these tests create, so no row has it.
        const qint64 gone = OrderId + 1000;
        if (kind == QStringLiteral("结算单"))
            PrintSlipOfOrder(gone);
        else
            PrintTicketOfOrder(gone);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages.first().Caption, QStringLiteral("警告"));
        QCOMPARE(rec.Last(), QStringLiteral("维修单 %1 不存在，可能已被删除。").arg(gone));
        // A missing order writes no file.
        QVERIFY(!QFile::exists(Pdf()));
    }

    void ticketOfTheRepairWindow()
    {
        // A new order: the number the database gave it.
        TRecorder& rec = Desk.Record();
        QFile::remove(Pdf());
        {
            // The false argument opens a new order. With chkPrint checked, saving prints the
            // ticket.
            TfrmRepair w(List.get(), false);
            w.chkPrint->setChecked(true);
            w.show();
            w.edtCarOwner->setText(QStringLiteral("王先生"));
            w.edtPhone->setText(QStringLiteral("13900000001"));
            Click(w.dtbRepair, opSave);
            // A save and print that succeed show no message here.
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        }
        // The new order is the one with the highest id, above the settled order made at start-up.
        const qint64 id = Scalar(QStringLiteral("SELECT MAX(ID) FROM TB_REPAIR"));
        QVERIFY(id > OrderId);
        // The number must be followed directly by 车牌号码, so the whole number printed is the id, not
        // a prefix of a longer one.
        QVERIFY2(PdfPages(Pdf()).value(0).contains(QStringLiteral("流水号：%1车牌号码").arg(id)),
                 qPrintable(PdfPages(Pdf()).value(0)));

        // An order edited: its own number.
        QFile::remove(Pdf());
        List->Close();
        // Narrows the list to the new order so the edit window works on that row.
        List->SetFilter(QStringLiteral("ID = ?"), {I(id)});
        List->Open();
        {
            // The true argument edits the list's current row instead of adding one.
            TfrmRepair w(List.get(), true);
            w.chkPrint->setChecked(true);
            w.edtPhone->setText(QStringLiteral("13700000000"));
            Click(w.dtbRepair, opSave);
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        }
        List->Close();
        List->SetFilter(QString());
        // The highest id is unchanged, so editing did not insert another order.
        QCOMPARE(Scalar(QStringLiteral("SELECT MAX(ID) FROM TB_REPAIR")), id);
        QVERIFY2(PdfPages(Pdf()).value(0).contains(QStringLiteral("流水号：%1车牌号码").arg(id)),
                 qPrintable(PdfPages(Pdf()).value(0)));
    }
};

QTEST_MAIN(TestSlip)
#include "tst_slip.moc"
