// The repair ticket: TPrinter's layout on a recording back end (millimetres, alignment,
// wrapping by GBK bytes), the ticket's 19 items, and the real thing: a PDF read back with
// pdftotext and rendered with pdftoppm, and the file a ticket becomes when no printer exists.
#include "GlobalHead.h"
#include "Clock.h"
#include "Gbk.h"
#include "Recorder.h"
#include "mPrint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// What a printer was asked to do, one entry per call that leaves a mark.
struct TMark {
    // Mode decides which fields matter: a text uses X, Y, Str and Points, and a line uses X, Y, X2
    // and Y2. Unused fields stay 0 or empty, so the equality below can compare every field.
    enum Kind { Text, Line } Mode = Text;
    int X = 0, Y = 0, X2 = 0, Y2 = 0;
    QString Str;
    int Points = 0;
    // Field-by-field equality lets QCOMPARE check whole lists of marks at once, with their order
    // included.
    bool operator==(const TMark& o) const
    {
        return Mode == o.Mode && X == o.X && Y == o.Y && X2 == o.X2 && Y2 == o.Y2 && Str == o.Str && Points == o.Points;
    }
};

// Builds a text mark with X2 and Y2 left at 0, so it equals what TextOut records.
TMark Txt(int x, int y, const QString& s, int points)
{
    return {TMark::Text, x, y, 0, 0, s, points};
}
// Builds a line mark from its two ends, with Str empty and Points 0, matching what LineTo records.
TMark Ln(int x1, int y1, int x2, int y2)
{
    return {TMark::Line, x1, y1, x2, y2, QString(), 0};
}

// QCOMPARE finds it by the type's namespace.
char* toString(const TMark& m)
{
    // Text marks show position, string and size. Line marks show both ends.
    const QString s = m.Mode == TMark::Text
        ? QStringLiteral("text(%1, %2, \"%3\", %4pt)").arg(m.X).arg(m.Y).arg(m.Str).arg(m.Points)
        : QStringLiteral("line(%1, %2 → %3, %4)").arg(m.X).arg(m.Y).arg(m.X2).arg(m.Y2);
    // qstrdup allocates with new[]. QTest frees the returned string after printing it in a failure
    // message.
    return qstrdup(s.toUtf8().constData());
}

// A printer of fixed measures: a font of p points is p×25/6 pixels wide per byte (12 pt: 50)
// and p×9 pixels high.
class TRecordingBackend : public TPrintBackend {
public:
    // Page width in pixels. At 600 dpi, 4724 pixels is about 200 mm (4724 / 600 × 25.4 ≈ 199.99).
    // The layout cases override it to set the wrapping width.
    int Page = 4724;
    int ResX = 600;
    int ResY = 600;
    // Physical top offset in pixels: 118 is 5 mm at 600 dpi. Text Y is given from the sheet's top,
    // so 10 mm (236) lands at 236 − 118 = 118 in the first layout row.
    int Top = 118;
    // Results returned by BeginDoc and EndDoc, which ticketFraming turns off to make either step
    // fail.
    bool CanBegin = true;
    bool CanEnd = true;
    int ThrowAtText = -1;   // the n-th text (from 0) throws

    QStringList Calls;   // every call in order, for the framing
    QList<TMark> Marks;
    QString FontFamily;
    int FontPoints = 0;
    // Number of open documents. A successful BeginDoc raises it and every EndDoc lowers it.
    // ticketFraming expects 0 afterwards, so an EndDoc without a begin would leave −1 and a
    // document never ended would leave 1.
    int InDoc = 0;

    bool BeginDoc() override
    {
        Calls << "begin";
        if (CanBegin)
            ++InDoc;
        return CanBegin;
    }
    bool EndDoc() override
    {
        Calls << "end";
        --InDoc;
        return CanEnd;
    }
    int PageWidth() override { return Page; }
    // 6780 pixels at 600 dpi is about 287 mm. OutsideMargins uses the same number as its bottom
    // limit.
    int PageHeight() override { return 6780; }
    int DpiX() override { return ResX; }
    int DpiY() override { return ResY; }
    int PhysicalTopOffset() override { return Top; }
    void SelectFont(const QString& name, int points) override
    {
        Calls << QStringLiteral("font %1 %2").arg(name).arg(points);
        FontFamily = name;
        FontPoints = points;
    }
    int LineHeight() override { return FontPoints * 9; }
    // Integer arithmetic: 12 pt gives 300 / 6 = 50 and 24 pt gives 100. Other sizes truncate; 10
    // pt gives 250 / 6 = 41.
    int AverageCharWidth() override { return FontPoints * 25 / 6; }
    void TextOut(int x, int y, const QString& text) override
    {
        // The check runs before anything is recorded. With ThrowAtText = n, exactly n texts are in
        // Calls and Marks when the exception leaves, and 0 throws on the very first text.
        if (ThrowAtText == Texts())
            throw std::runtime_error("paper jam");
        Calls << "text";
        Marks << Txt(x, y, text, FontPoints);
    }
    void MoveTo(int x, int y) override
    {
        Calls << "move";
        // The pen position is kept so LineTo can record the segment from the last MoveTo or LineTo
        // end.
        FPenX = x;
        FPenY = y;
    }
    void LineTo(int x, int y) override
    {
        Calls << "line";
        Marks << Ln(FPenX, FPenY, x, y);
        FPenX = x;
        FPenY = y;
    }
    bool NewPage() override
    {
        Calls << "page";
        return true;
    }
    // The paper measures are ignored; only the fact that the call was made is recorded.
    void SetPaper(double, double, double) override { Calls << "paper"; }
    // Counts the "text" entries in Calls, which TextOut adds only for texts that did not throw.
    int Texts() const { return int(Calls.count("text")); }
    QStringList TextsInOrder() const
    {
        // Only the text marks' strings are kept, in drawing order; line marks are skipped.
        QStringList out;
        for (const TMark& m : Marks)
            if (m.Mode == TMark::Text)
                out << m.Str;
        return out;
    }
    // A text's box: a cell of AverageCharWidth per GBK byte, one line high; the page it is on.
    struct TBox {
        QRect R;
        int Page;
        QString Str;
    };
    QList<TBox> Boxes() const
    {
        QList<TBox> out;
        // Walks Calls so each text gets, as its page, the number of "page" calls seen before it.
        // The n-th "text" call is paired with the n-th text mark. A 12 pt "车牌" is 4 GBK bytes × 50
        // = 200 pixels wide and 108 high.
        int page = 0, texts = 0;
        for (const QString& c : Calls) {
            if (c == "page")
                ++page;
            if (c == "text") {
                int n = 0;
                for (const TMark& m : Marks)
                    if (m.Mode == TMark::Text && n++ == texts) {
                        out << TBox{QRect(m.X, m.Y, m.Points * 25 / 6 * Gbk::ByteLength(m.Str), m.Points * 9), page, m.Str};
                        break;
                    }
                ++texts;
            }
        }
        return out;
    }
    QString Overlaps() const
    {
        // Returns the first pair of same-page texts whose boxes intersect, 20 characters of each,
        // or an empty string. A QRect ends at left + width − 1, so a 108-high box at 236 ends at
        // 343 and does not meet the next line at 344.
        const QList<TBox> boxes = Boxes();
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].Page == boxes[j].Page && boxes[i].R.intersects(boxes[j].R))
                    return boxes[i].Str.left(20) + " × " + boxes[j].Str.left(20);
        return QString();
    }
    // 10 mm inside the printable area on both sides, above its bottom.
    QString OutsideMargins() const
    {
        // 236 pixels is 10 mm at 600 dpi. Returns the first 20 characters of the first text
        // outside the limits, or an empty string when all fit.
        for (const TBox& b : Boxes())
            if (b.R.left() < 236 || b.R.right() > Page - 236 || b.R.bottom() > 6780)
                return b.Str.left(20);
        return QString();
    }

private:
    int FPenX = 0, FPenY = 0;
};

// A fixed moment, installed as the clock in initTestCase and set on SampleTicket, so that every
// date, page text and file name derived from it is the same on each run.
const QDateTime PrintMoment(QDate(2024, 3, 5), QTime(14, 7, 9));

// A ticket with every field filled with a short value. Cases change single fields of it, and
// ticketItems lists the 17 texts it prints.
TRepairTicket SampleTicket()
{
    TRepairTicket t;
    t.TheUnit.TheUnitName = QStringLiteral("文澜汽车修理厂");
    t.TheUnit.PerInChar = QStringLiteral("周师傅");
    t.TheUnit.Phone = QStringLiteral("0571-88886666");
    t.TheUnit.Address = QStringLiteral("杭州市西湖区文一路88号");
    t.UserName = QStringLiteral("张三");
    t.CarOwner = QStringLiteral("李四");
    t.CarNo = QStringLiteral("浙A12345");
    t.Phone = QStringLiteral("13900001111");
    t.Oil = QStringLiteral("30");
    t.Quote = QStringLiteral("1200.00");
    t.Earnest = QStringLiteral("200");
    t.Accepter = QStringLiteral("王五");
    t.Fault = QStringLiteral("刹车异响");
    t.Memo = QStringLiteral("客户自带机油");
    t.OrderId = 1234;
    t.Moment = PrintMoment;
    return t;
}

QString Repeat(const QString& s, int n)
{
    QString out;
    // n of 0 or less gives an empty string.
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Writes configure.xml with fixed connection settings. The path is HTML-escaped so a path with &
// or < stays well-formed XML. withElement false leaves ticketpdf out, while true with an empty
// path writes an empty element; these are the two cases noPrinter tells apart.
bool WriteSettings(const QString& folder, const QString& ticketPdf, bool withElement = true)
{
    QFile f(folder + QStringLiteral("/configure.xml"));
    // Returns false only when the file cannot be opened for writing.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configure>\n"
                                 "  <countperpage>100</countperpage>\n  <ip>127.0.0.1</ip>\n"
                                 "  <port>4305</port>\n  <timeout>5</timeout>\n");
    if (withElement)
        xml += QStringLiteral("  <ticketpdf>%1</ticketpdf>\n").arg(ticketPdf.toHtmlEscaped());
    xml += QStringLiteral("  <loginlist/>\n</configure>\n");
    f.write(xml.toUtf8());
    return true;
}

QString Run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext's lines with their spaces taken out: the layout's gaps say nothing about content.
QStringList PdfLines(const QString& pdf)
{
    bool ok = false;
    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &ok);
    // A failed run gives an empty list, which callers treat as "pdftotext read nothing".
    if (!ok)
        return {};
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Only ASCII spaces are removed, and lines that end up empty are dropped.
        line.remove(QLatin1Char(' '));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

}   // namespace

// Needed for the QList<TMark> column that layout_data adds and layout fetches.
Q_DECLARE_METATYPE(QList<TMark>)

class TestPrint : public QObject {
    Q_OBJECT

private:
    // Removed together with its contents when the test object is destroyed.
    QTemporaryDir FFolder;   // the program folder of these tests
    QString FOldAppPath;

    // Ends in a slash so file names can be appended directly.
    QString Folder() const { return FFolder.path() + QLatin1Char('/'); }

private slots:
    void initTestCase()
    {
        QVERIFY(FFolder.isValid());
        // Every case runs under the Chinese locale. momentTexts changes it and restores it.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // AppPath is the program folder that the printing code reads configure.xml from and puts
        // the Tickets folder under. It is saved here so cleanupTestCase can put it back.
        FOldAppPath = AppPath;
        AppPath = Folder();
        // Freezes the clock at PrintMoment for NewRepairTicket, for tickets without a moment and
        // for file names.
        Clock::SetClockForTests(PrintMoment);
    }

    void cleanupTestCase()
    {
        // Undoes initTestCase: an invalid QDateTime for the clock, then the saved AppPath.
        Clock::SetClockForTests(QDateTime());
        AppPath = FOldAppPath;
    }

    void init()
    {
        // Every case starts from an empty program folder.
        QDir dir(FFolder.path());
        // Leftovers would change later results. pdfTargets counts every file under out, and
        // noPrinter expects its first file to have no "_2" suffix.
        for (const QFileInfo& fi : dir.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
            if (fi.isDir())
                QDir(fi.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(fi.absoluteFilePath());
        }
    }

    // ---- Millimetres ------------------------------------------------------------------

    void millimetres_data()
    {
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        // 10 × 600 / 25.4 = 236.22 gives 236, 35 mm gives 826.77 → 827, and one inch is exactly
        // the dpi.
        QTest::newRow("10 mm at 600 dpi") << 10.0 << 600 << 236;
        QTest::newRow("zero") << 0.0 << 600 << 0;
        QTest::newRow("one inch") << 25.4 << 600 << 600;
        QTest::newRow("35 mm at 600 dpi") << 35.0 << 600 << 827;
        QTest::newRow("10 mm at 300 dpi") << 10.0 << 300 << 118;
        // At 254 dpi a millimetre is 10 pixels, so the halves are exact.
        QTest::newRow("2.5 to even 2") << 0.25 << 254 << 2;
        QTest::newRow("3.5 to even 4") << 0.35 << 254 << 4;
        // 4.5 → 4 rules out rounding halves up, and −2.5 → −2 rules out rounding them away from
        // zero.
        QTest::newRow("4.5 to even 4") << 0.45 << 254 << 4;
        QTest::newRow("-2.5 to even -2") << -0.25 << 254 << -2;
        // 25000.5 ten-thousandths: the fixed point goes to even 25000, then 2.5 to 2 (rounding
        // the half up at either step would give 3).
        QTest::newRow("fixed-point half to even") << 0.250005 << 254 << 2;
        QTest::newRow("fixed-point half, then 3.5") << 0.350005 << 254 << 4;
    }

    void millimetres()
    {
        QFETCH(double, mm);
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        // MmToPixels is called statically, without a backend.
        QCOMPARE(TPrinter::MmToPixels(mm, dpi), pixels);
    }

    // ---- PrintText and PrintLine ------------------------------------------------------

    void layout_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("x");
        QTest::addColumn<QList<TMark>>("marks");

        // 12 pt: 50 pixels a byte, 108 a line. Y = 10 mm is 236 pixels, less the top band.
        const QString ascii96 = Repeat(QStringLiteral("0123456789AB"), 8);   // 96 bytes, 4800 pixels
        // X = 10 mm is 236, and Y = 10 mm is 236 less the 118-pixel top band.
        QTest::newRow("left at X, Y from the sheet's top") << 4800 << 118 << QStringLiteral("车牌") << 12 << 0 << 10.0
                                                           << 10.0 << QList<TMark>{Txt(236, 118, "车牌", 12)};
        // 96 bytes × 50 = 4800, exactly the page width, so there is no wrap. The piece still
        // starts at X = 236 because the fit is measured against the whole page width.
        QTest::newRow("exactly as wide as the page: one line")
            << 4800 << 0 << ascii96 << 12 << 0 << 10.0 << 10.0 << QList<TMark>{Txt(236, 236, ascii96, 12)};
        // With 97 bytes, the first 96 go at x = 0. The last byte goes at X one line lower: 236 +
        // 108 = 344.
        QTest::newRow("one byte wider: wraps") << 4800 << 0 << ascii96 + "C" << 12 << 0 << 10.0 << 10.0
                                               << QList<TMark>{Txt(0, 236, ascii96, 12), Txt(236, 344, "C", 12)};
        // "联系人" is 6 GBK bytes, or 300 pixels, so (4724 − 300) / 2 = 2212 whatever X is.
        QTest::newRow("centred, X not used") << 4724 << 0 << QStringLiteral("联系人") << 12 << 1 << 10.0 << 50.0
                                             << QList<TMark>{Txt(2212, 236, "联系人", 12)};
        QTest::newRow("centred, X zero") << 4724 << 0 << QStringLiteral("联系人") << 12 << 1 << 10.0 << 0.0
                                         << QList<TMark>{Txt(2212, 236, "联系人", 12)};
        // "甲" is 100 pixels. (4725 − 100) / 2 = 2312.5 goes to 2312, and in the next row (4727 −
        // 100) / 2 = 2313.5 goes to 2314: halves go to even, as in MmToPixels.
        QTest::newRow("centred, 2312.5 to even")
            << 4725 << 0 << QStringLiteral("甲") << 12 << 1 << 10.0 << 0.0 << QList<TMark>{Txt(2312, 236, "甲", 12)};
        QTest::newRow("centred, 2313.5 to even")
            << 4727 << 0 << QStringLiteral("甲") << 12 << 1 << 10.0 << 0.0 << QList<TMark>{Txt(2314, 236, "甲", 12)};
        // X = 20 mm = 472 is taken as the right margin. 40 characters are 80 bytes or 4000 pixels,
        // so x = 4800 − 472 − 4000 = 328.
        QTest::newRow("right, X the margin") << 4800 << 0 << Repeat(QStringLiteral("甲"), 40) << 12 << 2 << 10.0 << 20.0
                                             << QList<TMark>{Txt(328, 236, Repeat("甲", 40), 12)};
        // 45 characters are 4500 pixels, and 4800 − 472 − 4500 = −172 is clamped to 0.
        QTest::newRow("right, wider than the room: x = 0")
            << 4800 << 0 << Repeat(QStringLiteral("甲"), 45) << 12 << 2 << 10.0 << 20.0
            << QList<TMark>{Txt(0, 236, Repeat("甲", 45), 12)};
        // Only 0, 1 and 2 place the text by X or by centring; any other value puts it at 0.
        QTest::newRow("unknown alignment: x = 0")
            << 4800 << 0 << QStringLiteral("甲") << 12 << 3 << 10.0 << 20.0 << QList<TMark>{Txt(0, 236, "甲", 12)};
        QTest::newRow("negative alignment: x = 0")
            << 4800 << 0 << QStringLiteral("甲") << 12 << -1 << 10.0 << 20.0 << QList<TMark>{Txt(0, 236, "甲", 12)};
        // 4724 / 50 = 94 bytes a line: full pieces at the edge, the last at 10 mm.
        QTest::newRow("wrapped, even cuts")
            << 4724 << 118 << "故障描述：" + Repeat("刹", 100) << 12 << 0 << 80.0 << 10.0
            << QList<TMark>{Txt(0, 1772, "故障描述：" + Repeat("刹", 42), 12), Txt(0, 1880, Repeat("刹", 47), 12),
                            Txt(236, 1988, Repeat("刹", 11), 12)};
        // 10 + 1 bytes, then characters on odd offsets: byte 94 is the first half of one, so
        // the cut moves back to 93 bytes and the character opens the next line.
        QTest::newRow("a cut inside a character moves back")
            << 4724 << 118 << "故障描述：A" + Repeat("刹", 60) << 12 << 0 << 80.0 << 10.0
            << QList<TMark>{Txt(0, 1772, "故障描述：A" + Repeat("刹", 41), 12), Txt(236, 1880, Repeat("刹", 19), 12)};
        // 192 bytes make exactly two lines. The last piece is full yet still goes at X = 236,
        // while the first goes at 0.
        QTest::newRow("wrapped, exact multiple: last piece full at X")
            << 4800 << 0 << ascii96 + ascii96 << 12 << 0 << 10.0 << 10.0
            << QList<TMark>{Txt(0, 236, ascii96, 12), Txt(236, 344, ascii96, 12)};
        // Centring applies only to the last piece: "ABCD" is 200 pixels, so (4800 − 200) / 2 =
        // 2300, and X is ignored.
        QTest::newRow("wrapped, centred last piece")
            << 4800 << 0 << ascii96 + "ABCD" << 12 << 1 << 10.0 << 0.0
            << QList<TMark>{Txt(0, 236, ascii96, 12), Txt(2300, 344, "ABCD", 12)};
        // The last piece is right-aligned with X as the margin: 4800 − 236 − 200 = 4364.
        QTest::newRow("wrapped, right last piece")
            << 4800 << 0 << ascii96 + "ABCD" << 12 << 2 << 10.0 << 10.0
            << QList<TMark>{Txt(0, 236, ascii96, 12), Txt(4364, 344, "ABCD", 12)};
        // 24 pt: 100 pixels a byte on a 150-pixel page, one byte a line: a Chinese character
        // cannot be halved, so it takes its line whole rather than stopping the text.
        QTest::newRow("narrower than a character") << 150 << 0 << QStringLiteral("甲乙") << 24 << 0 << 10.0 << 0.0
                                                   << QList<TMark>{Txt(0, 236, "甲", 24), Txt(0, 452, "乙", 24)};
    }

    void layout()
    {
        QFETCH(int, page);
        QFETCH(int, top);
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(int, alignment);
        QFETCH(double, y);
        QFETCH(double, x);
        QFETCH(QList<TMark>, marks);
        TRecordingBackend b;
        b.Page = page;
        b.Top = top;
        TPrinter p(b);
        // The arguments come in the order text, size, alignment, Y and then X, so Y comes before
        // X.
        p.PrintText(text, size, alignment, y, x);
        QCOMPARE(b.Marks, marks);
        // The font family is always 宋体, at the size requested.
        QCOMPARE(b.FontFamily, QStringLiteral("宋体"));
        QCOMPARE(b.FontPoints, size);
        // Nothing of the text is lost or doubled by the wrapping.
        QString joined;
        for (const TMark& m : b.Marks)
            joined += m.Str;
        QCOMPARE(joined, text);
    }

    void line_data()
    {
        QTest::addColumn<int>("resX");
        QTest::addColumn<int>("resY");
        QTest::addColumn<QList<double>>("mm");
        QTest::addColumn<TMark>("mark");
        // 45 mm at 600 dpi is 1062.99 → 1063, and 200 mm is 4724.4 → 4724. The top band does not
        // enter, unlike text Y.
        QTest::newRow("the ticket's rule, no top band")
            << 600 << 600 << QList<double>{10, 45, 200, 45} << Ln(236, 1063, 4724, 1063);
        // X uses ResX and Y uses ResY: 10 and 20 mm are 118 and 236 pixels at 300 dpi, but 236 and
        // 472 at 600.
        QTest::newRow("each axis its own resolution")
            << 300 << 600 << QList<double>{10, 10, 20, 20} << Ln(118, 236, 236, 472);
    }

    void line()
    {
        QFETCH(int, resX);
        QFETCH(int, resY);
        QFETCH(QList<double>, mm);
        QFETCH(TMark, mark);
        TRecordingBackend b;
        b.ResX = resX;
        b.ResY = resY;
        b.Top = 500;   // lines are placed on the printable area: the band does not move them
        TPrinter(b).PrintLine(mm[0], mm[1], mm[2], mm[3]);
        QCOMPARE(b.Marks, QList<TMark>{mark});
        // Exactly one MoveTo, then one LineTo, with no font or document calls around them.
        QCOMPARE(b.Calls, (QStringList{"move", "line"}));
    }

    // ---- The ticket -------------------------------------------------------------------

    // Each item once, in reading order, every box inside the margins and none over another.
    void ticketItems()
    {
        TRecordingBackend b;
        // PrintRepairTicket opens and closes the document itself, which PrintText does not.
        QCOMPARE(PrintRepairTicket(b, SampleTicket()), TPrintOutcome::Printed);
        // Seventeen texts ending with the page number. ticketFraming's count of 17 is the length
        // of this list.
        const QStringList expected = {
            "文澜汽车修理厂", "联系电话：0571-88886666", "联系人：周师傅", "地址：杭州市西湖区文一路88号",
            "客户姓名：李四", "流水号：1234", "车牌号码：浙A12345", "联系电话：13900001111", "油箱油量：30",
            "报价金额：1200.00", "已付定金：200", "接车人：王五", "故障描述：刹车异响", "备注：客户自带机油",
            "制单日期：2024-03-05", "制单人：张三", "第1页"};
        QCOMPARE(b.TextsInOrder(), expected);
        // Marks.at(4) is the fifth mark, which follows the four header texts and is taken as the
        // rule. Its own Y is used, so only its ends are pinned: 236 and 4724 − 236 = 4488.
        QCOMPARE(b.Marks.count(Ln(236, b.Marks.at(4).Y, 4488, b.Marks.at(4).Y)), 1);   // the rule under the address
        // Two lines in all. The second is not located here; pdfPicture finds both rules on the
        // rendered page.
        QCOMPARE(int(b.Calls.count("line")), 2);
        QVERIFY2(b.Overlaps().isEmpty(), qPrintable(b.Overlaps()));
        QVERIFY2(b.OutsideMargins().isEmpty(), qPrintable(b.OutsideMargins()));
        // One document, begun first and ended last.
        QCOMPARE(b.Calls.first(), QStringLiteral("begin"));
        QCOMPARE(b.Calls.last(), QStringLiteral("end"));
        QCOMPARE(b.Calls.count("begin"), 1);
        QCOMPARE(b.Calls.count("end"), 1);
        // The sample fits one page, so no NewPage call is made.
        QCOMPARE(b.Calls.count("page"), 0);
    }

    // Long values wrap inside their own boxes and push the rest down; nothing is cut.
    void ticketLongValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // newPage says whether the value must carry the ticket onto a second page.
        QTest::addColumn<bool>("newPage");
        QTest::newRow("long 流水号") << "OrderId" << "2147483647" << false;
        QTest::newRow("+86 phone") << "Phone" << "+86 138-0013-8000 / +86 139-0000-1111 转 8001" << false;
        QTest::newRow("long owner") << "CarOwner" << "阿依古丽·买买提艾力·司马义（新疆维吾尔自治区乌鲁木齐市）" << false;
        QTest::newRow("long plate") << "CarNo" << "浙A12345 挂 WWWWWWWWWWWWWWWWWWWWWW" << false;
        QTest::newRow("long oil") << "Oil" << "1/2 油箱 约 30 升 WWWWWWWWWWWWWWWW" << false;
        QTest::newRow("long fault") << "Fault" << Repeat(QStringLiteral("左前轮异响，方向盘抖动，"), 12) << false;
        QTest::newRow("long address") << "Address" << Repeat(QStringLiteral("杭州市西湖区文一路88号"), 6) << false;
        QTest::newRow("latin without breaks") << "Memo" << Repeat(QStringLiteral("W"), 300) << false;
        // 1500 × 7 characters are 10500 characters, or 21000 GBK bytes. This is the only row that
        // expects a NewPage.
        QTest::newRow("10 kB memo") << "Memo" << Repeat(QStringLiteral("客户自带机油。"), 1500) << true;
    }

    void ticketLongValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, newPage);
        TRepairTicket t = SampleTicket();
        // Any name not matched falls through to Memo, which the two Memo rows rely on.
        if (field == "OrderId")
            t.OrderId = value.toLongLong();
        else if (field == "Phone")
            t.Phone = value;
        else if (field == "CarOwner")
            t.CarOwner = value;
        else if (field == "CarNo")
            t.CarNo = value;
        else if (field == "Oil")
            t.Oil = value;
        else if (field == "Fault")
            t.Fault = value;
        else if (field == "Address")
            t.TheUnit.Address = value;
        else
            t.Memo = value;
        TRecordingBackend b;
        QCOMPARE(PrintRepairTicket(b, t), TPrintOutcome::Printed);
        QVERIFY2(b.Overlaps().isEmpty(), qPrintable(b.Overlaps()));
        QVERIFY2(b.OutsideMargins().isEmpty(), qPrintable(b.OutsideMargins()));
        // The value must appear unbroken in the texts joined with nothing between them. Wrapping
        // may split it across marks but must not drop or change characters.
        QVERIFY2(b.TextsInOrder().join(QString()).contains(value), qPrintable(field));
        QCOMPARE(b.Calls.count("page") > 0, newPage);
        // However long the value, the last text is still the page number.
        QVERIFY(b.TextsInOrder().last().startsWith(QStringLiteral("第")));
    }

    void ticketLatinWordsWrapWhole()
    {
        TRepairTicket t = SampleTicket();
        // 60 × "warning " is 480 bytes, several lines at 94 bytes a line.
        t.Memo = Repeat(QStringLiteral("warning "), 60);
        TRecordingBackend b;
        PrintRepairTicket(b, t);
        int lines = 0;
        for (const QString& text : b.TextsInOrder()) {
            if (!text.contains(QStringLiteral("warn")))
                continue;
            ++lines;
            // Only the first line carries the 3-character label "备注：". Cutting it off leaves words
            // alone, each of which must be a whole "warning"; a word split at a line's end would
            // show as a shorter piece.
            const QString body = text.startsWith(QStringLiteral("备注：")) ? text.mid(3) : text;
            for (const QString& w : body.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QCOMPARE(w, QStringLiteral("warning"));
        }
        // More than one line proves wrapping happened; with one line the check above would prove
        // nothing.
        QVERIFY(lines > 1);
    }

    void ticketLineBreaks()
    {
        // A break pasted into the fault would print as a stray mark; the text flows on.
        TRepairTicket t = SampleTicket();
        t.Fault = QStringLiteral("刹车异响\r\n方向跑偏\n");
        TRecordingBackend b;
        PrintRepairTicket(b, t);
        // Each break, with CRLF counted once, becomes one space, the trailing one included.
        QVERIFY(b.TextsInOrder().contains(QStringLiteral("故障描述：刹车异响 方向跑偏 ")));
    }

    void ticketFraming_data()
    {
        QTest::addColumn<bool>("canBegin");
        QTest::addColumn<bool>("canEnd");
        QTest::addColumn<int>("throwAt");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("texts");
        QTest::addColumn<QStringList>("framing");
        QTest::newRow("printed") << true << true << -1 << int(TPrintOutcome::Printed) << 17
                                 << QStringList{"begin", "end"};
        // A failed BeginDoc stops everything: no text is drawn and EndDoc is never called.
        QTest::newRow("cannot start: nothing drawn, nothing ended")
            << false << true << -1 << int(TPrintOutcome::NotStarted) << 0 << QStringList{"begin"};
        // A failed EndDoc still leaves all 17 texts drawn; only the outcome reports it.
        QTest::newRow("cannot finish") << true << false << -1 << int(TPrintOutcome::NotFinished) << 17
                                       << QStringList{"begin", "end"};
        // An outcome of −1 means no value was returned. The exception leaves PrintRepairTicket
        // after 5 texts, yet EndDoc has still been called.
        QTest::newRow("an error halfway still ends the document")
            << true << true << 5 << -1 << 5 << QStringList{"begin", "end"};
        QTest::newRow("an error at the first text") << true << true << 0 << -1 << 0 << QStringList{"begin", "end"};
    }

    void ticketFraming()
    {
        QFETCH(bool, canBegin);
        QFETCH(bool, canEnd);
        QFETCH(int, throwAt);
        QFETCH(int, outcome);
        QFETCH(int, texts);
        QFETCH(QStringList, framing);
        TRecordingBackend b;
        b.CanBegin = canBegin;
        b.CanEnd = canEnd;
        b.ThrowAtText = throwAt;
        // got stays −1 when an exception escapes, matching the −1 in the outcome column.
        int got = -1;
        bool thrown = false;
        try {
            got = int(PrintRepairTicket(b, SampleTicket()));
        } catch (const std::runtime_error& e) {
            thrown = true;
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("paper jam"));
        }
        QCOMPARE(thrown, throwAt >= 0);
        QCOMPARE(got, outcome);
        QCOMPARE(b.Texts(), texts);
        QStringList frame;
        for (const QString& c : b.Calls)
            if (c == "begin" || c == "end")
                frame << c;
        QCOMPARE(frame, framing);
        // Every row must end with no document open.
        QCOMPARE(b.InDoc, 0);
    }

    void ticketFromSession()
    {
        // Symbol is the session the ticket is filled from. Its unit and user are set here and read
        // by NewRepairTicket.
        Symbol.TheUnit = SampleTicket().TheUnit;
        Symbol.User.UserName = QStringLiteral("赵六");
        const TRepairTicket t = NewRepairTicket();
        QCOMPARE(t.TheUnit.TheUnitName, QStringLiteral("文澜汽车修理厂"));
        QCOMPARE(t.TheUnit.Address, QStringLiteral("杭州市西湖区文一路88号"));
        QCOMPARE(t.UserName, QStringLiteral("赵六"));
        // The moment comes from the frozen clock. Customer fields, order number and bill date
        // start empty, 0 and invalid.
        QCOMPARE(t.Moment, PrintMoment);
        QVERIFY(t.CarOwner.isEmpty());
        QCOMPARE(t.OrderId, 0);
        QVERIFY(!t.BillDate.isValid());
        // Without a moment the clock's date is printed.
        TRepairTicket noMoment = SampleTicket();
        noMoment.Moment = QDateTime();
        TRecordingBackend b;
        PrintRepairTicket(b, noMoment);
        QVERIFY(b.TextsInOrder().contains(QStringLiteral("制单日期：2024-03-05")));
    }

    void ticketNumberAndDate_data()
    {
        QTest::addColumn<qint64>("orderId");
        QTest::addColumn<QDate>("billDate");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("date");
        // 流水号 is the order's number, never the moment; a stored order keeps its own date.
        QTest::newRow("order number") << qint64(1234) << QDate() << "流水号：1234" << "制单日期：2024-03-05";
        // 2147483647 is the largest 32-bit int, and it must print in full.
        QTest::newRow("a large number") << qint64(2147483647) << QDate() << "流水号：2147483647"
                                        << "制单日期：2024-03-05";
        // OrderId 0 prints the label with nothing after it, not "0".
        QTest::newRow("no number yet: blank") << qint64(0) << QDate() << "流水号："
                                              << "制单日期：2024-03-05";
        // A valid BillDate is printed instead of the moment's date.
        QTest::newRow("a stored order's date") << qint64(77) << QDate(2023, 12, 31) << "流水号：77"
                                               << "制单日期：2023-12-31";
    }

    void ticketNumberAndDate()
    {
        QFETCH(qint64, orderId);
        QFETCH(QDate, billDate);
        QFETCH(QString, number);
        QFETCH(QString, date);
        TRepairTicket t = SampleTicket();
        t.OrderId = orderId;
        t.BillDate = billDate;
        TRecordingBackend b;
        QCOMPARE(PrintRepairTicket(b, t), TPrintOutcome::Printed);
        // value() gives an empty string instead of failing when fewer texts came out. Indices 5
        // and 14 are the order number and the date in ticketItems' list.
        QCOMPARE(b.TextsInOrder().value(5), number);
        QCOMPARE(b.TextsInOrder().value(14), date);
    }

    void momentTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("date");
        // yyyy-MM-dd whatever the system's locale: never "5 Mar 2024" or "05.03.24".
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << "2024-03-05 14:07:09"
                               << "2024-03-05";
        QTest::newRow("C") << QLocale::c() << "2024-03-05 14:07:09"
                           << "2024-03-05";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "2024-03-05 14:07:09"
                               << "2024-03-05";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "2024-03-05 14:07:09"
                               << "2024-03-05";
    }

    void momentTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, moment);
        QFETCH(QString, date);
        // The locale applies only to the two calls and is restored before comparing, because a
        // failing QCOMPARE returns at once and would leave later cases under another locale.
        QLocale::setDefault(locale);
        const QString gotMoment = TicketMomentText(PrintMoment);
        const QString gotDate = TicketDateText(PrintMoment.date());
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(gotMoment, moment);
        QCOMPARE(gotDate, date);
    }

    // ---- The real PDF -----------------------------------------------------------------

    void pdfTicket()
    {
        // A missing tool fails the case rather than skipping it, so the PDF checks cannot pass
        // without running.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: scripts/setup installs poppler-utils");
        // A relative ticketpdf, which lands under the program folder as the path checked below
        // shows.
        QVERIFY(WriteSettings(FFolder.path(), QStringLiteral("ticket.pdf")));
        TRepairTicket t = SampleTicket();
        // A fault long enough to wrap over several lines, with a distinct ending to locate.
        t.Fault = Repeat(QStringLiteral("左前轮异响，方向盘抖动，"), 12) + QStringLiteral("需检查底盘");
        QString info, error;
        QVERIFY2(PrintTicket(t, &info, &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY(info.isEmpty());   // a configured file is where the user expects it
        const QString pdf = Folder() + QStringLiteral("ticket.pdf");
        QVERIFY(QFileInfo(pdf).size() > 0);
        // PdfLines removes spaces, so the expected texts below carry none.
        const QStringList lines = PdfLines(pdf);
        QVERIFY2(!lines.isEmpty(), "pdftotext read nothing");
        const QString all = lines.join(QLatin1Char('\n'));
        for (const QString& s :
             {QStringLiteral("文澜汽车修理厂"), QStringLiteral("联系电话：0571-88886666"),
              QStringLiteral("联系人：周师傅"), QStringLiteral("地址：杭州市西湖区文一路88号"),
              QStringLiteral("客户姓名：李四"), QStringLiteral("流水号：1234"),
              QStringLiteral("车牌号码：浙A12345"), QStringLiteral("联系电话：13900001111"),
              QStringLiteral("油箱油量：30"), QStringLiteral("报价金额：1200.00"), QStringLiteral("已付定金：200"),
              QStringLiteral("接车人：王五"), QStringLiteral("备注：客户自带机油"),
              QStringLiteral("制单日期：2024-03-05"), QStringLiteral("制单人：张三"), QStringLiteral("第1页")})
            QVERIFY2(all.contains(s), qPrintable(s + " not in:\n" + all));
        // The fault whole, over several lines, before 备注.
        QVERIFY2(lines.join(QString()).contains(QStringLiteral("故障描述：") + t.Fault), qPrintable(all));
        // The fault's end comes before the memo label, so the file keeps the ticket's reading
        // order.
        QVERIFY(all.indexOf(QStringLiteral("需检查底盘")) < all.indexOf(QStringLiteral("备注：")));
    }

    // The real PDF read back with positions: with long values no two words' boxes overlap,
    // and every word lies within the ticket's margins on the sheet.
    void pdfBoxes_data()
    {
        QTest::addColumn<bool>("longValues");
        QTest::newRow("sample") << false;
        QTest::newRow("long values") << true;
    }

    void pdfBoxes()
    {
        QFETCH(bool, longValues);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: scripts/setup installs poppler-utils");
        QVERIFY(WriteSettings(FFolder.path(), QStringLiteral("boxes.pdf")));
        TRepairTicket t = SampleTicket();
        if (longValues) {
            t.OrderId = 2147483647;
            t.Phone = QStringLiteral("+86 138-0013-8000");
            t.CarOwner = QStringLiteral("阿依古丽·买买提艾力·司马义");
            t.CarNo = QStringLiteral("新A·WWW999挂");
            t.Oil = QStringLiteral("1/2");
            t.Quote = QStringLiteral("123456789012.99");
            t.Earnest = QStringLiteral("99999999999.00");
            t.Accepter = QStringLiteral("欧阳娜娜·热依扎·迪丽热巴");
            t.Fault = Repeat(QStringLiteral("左前轮异响，方向盘抖动 ABS warning light on, "), 10);
            t.Memo = Repeat(QStringLiteral("WWWW"), 60);
            t.TheUnit.Address = Repeat(QStringLiteral("杭州市西湖区文一路88号 "), 5);
            t.TheUnit.Phone = QStringLiteral("+86 571-8888-6666 / +86 138-0013-8000");
        }
        QString info, error;
        QVERIFY2(PrintTicket(t, &info, &error), qPrintable(error));
        bool ok = false;
        // -bbox writes HTML with one page element per page carrying its width, and one word
        // element per word carrying its box in points from the top-left.
        const QString html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Folder() + "boxes.pdf", "-"}, &ok);
        QVERIFY(ok);
        struct TWord {
            QRectF R;
            int Page;
            QString Text;
        };
        QList<TWord> words;
        // Compiled once. It expects the four coordinates in this order on one line and captures
        // them with the word's text.
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        static const QRegularExpression widthAttr(QStringLiteral("width=\"([0-9.]+)\""));
        int page = 0;
        double pageWidth = 0;
        // Each word gets the count of page elements seen before it, so numbering starts at 1.
        // pageWidth keeps the last page's width.
        for (const QString& line : html.split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("<page "))) {
                ++page;
                pageWidth = widthAttr.match(line).captured(1).toDouble();
            }
            const QRegularExpressionMatch m = word.match(line);
            if (m.hasMatch())
                words << TWord{QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                               page, m.captured(5)};
        }
        // More than 15 words shows the output was really parsed.
        QVERIFY(words.size() > 15);
        // 595.28 points is 210 mm.
        QVERIFY(qAbs(pageWidth - 595.28) < 1);   // A4 in points
        // Points per millimetre, about 2.835.
        const double pt = 72 / 25.4;
        // Margins: the printer's band and the ticket's own margin on both sides; half a point
        // for the glyphs' rounding.
        const double left = (TQtPrintBackend::PdfBandMm + TicketMarginMm) * pt - 0.5;
        const double right = pageWidth - (TQtPrintBackend::PdfBandMm + TicketMarginMm) * pt + 0.5;
        for (const TWord& w : words)
            QVERIFY2(w.R.left() >= left && w.R.right() <= right,
                     qPrintable(QStringLiteral("%1 at %2..%3").arg(w.Text).arg(w.R.left()).arg(w.R.right())));
        for (int i = 0; i < words.size(); ++i)
            for (int j = i + 1; j < words.size(); ++j) {
                if (words[i].Page != words[j].Page)
                    continue;
                // Each box loses 0.3 points on every side, so boxes that only touch or graze
                // through rounding do not count; a real overlap must exceed 0.6 points.
                const QRectF a = words[i].R.adjusted(0.3, 0.3, -0.3, -0.3);
                const QRectF b = words[j].R.adjusted(0.3, 0.3, -0.3, -0.3);
                QVERIFY2(!a.intersects(b), qPrintable(words[i].Text + " × " + words[j].Text));
            }
        // Nothing lost on the way: the long values are all there.
        QString text;
        for (const TWord& w : words)
            text += w.Text;
        // Words carry no spaces, so each value is looked for with its spaces removed.
        for (const QString& v : {QString::number(t.OrderId), t.Phone, t.CarOwner, t.Accepter, t.Memo})
            QVERIFY2(text.contains(QString(v).remove(QLatin1Char(' '))), qPrintable(v));
    }

    void pdfPicture()
    {
        // The rules and the texts are really drawn where they belong: render at 60 dpi
        // (a millimetre is 2.36 pixels) and look for ink.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QFAIL("pdftoppm is missing: scripts/setup installs poppler-utils");
        QVERIFY(WriteSettings(FFolder.path(), QStringLiteral("ticket.pdf")));
        QString info, error;
        QVERIFY2(PrintTicket(SampleTicket(), &info, &error), qPrintable(error));
        bool ok = false;
        // -singlefile writes ticket.png with no page number added to the name.
        Run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
             Folder() + "ticket.pdf", Folder() + "ticket"},
            &ok);
        QVERIFY(ok);
        QImage image(Folder() + QStringLiteral("ticket.png"));
        QVERIFY(!image.isNull());
        // 210 × 60 / 25.4 = 496.06 gives 496.
        QCOMPARE(image.width(), 496);   // A4: 210 mm
        // Millimetres to pixels at 60 dpi, rounding half up: 18 mm is 42.52 + 0.5 → 43.
        auto px = [](double mm) { return int(mm * 60 / 25.4 + 0.5); };
        // Counts columns in [from, to) that have a pixel darker than 240 in the row or the rows
        // above and below, so a rule falling between rows is still seen. Row must stay within 1
        // and height − 2.
        auto inkInRow = [&](int row, int from, int to) {
            int ink = 0;
            for (int x = from; x < to; ++x)
                for (int y = row - 1; y <= row + 1; ++y)
                    if (qGray(image.pixel(x, y)) < 240) {   // a hairline renders pale
                        ++ink;
                        break;
                    }
            return ink;
        };
        // Counts pixels darker than 160 in a box given in millimetres, a stricter limit than the
        // rule search.
        auto inkInBox = [&](double x1, double y1, double x2, double y2) {
            int ink = 0;
            for (int x = px(x1); x < px(x2); ++x)
                for (int y = px(y1); y < px(y2); ++y)
                    ink += qGray(image.pixel(x, y)) < 160;
            return ink;
        };
        // The file has a printer's band of 5 mm all round; the ticket keeps 10 mm more on each
        // side. Two rules run from margin to margin, and nothing passes either margin.
        const double band = TQtPrintBackend::PdfBandMm;
        const double margin = band + TicketMarginMm;
        int rules = 0;
        for (int row = 1; row + 1 < image.height(); ++row) {
            // A row counts as a rule when more than 90% of the columns from margin + 1 mm to 210 −
            // margin − 1 mm have ink.
            const bool full = inkInRow(row, px(margin + 1), px(210 - margin - 1))
                > (px(210 - margin - 1) - px(margin + 1)) * 9 / 10;
            if (full) {
                ++rules;
                // The rule must stop within 2 mm of each margin: no ink from the sheet's edge to
                // margin − 2 mm, nor from 210 − margin + 2 mm onward.
                QCOMPARE(inkInRow(row, 0, px(margin - 2)), 0);
                QCOMPARE(inkInRow(row, px(210 - margin + 2), image.width()), 0);
                // Together with the loop's own step, this moves four rows, about 1.7 mm at 60 dpi,
                // so one thick rule is counted once.
                row += 3;   // the same rule
            }
        }
        // Exactly two rules on the page.
        QCOMPARE(rules, 2);
        // The company name centred, 18 mm below the sheet's top.
        QVERIFY(inkInBox(70, 18, 140, 26) > 0);
        QCOMPARE(inkInBox(0, 18, 60, 26), 0);
        QCOMPARE(inkInBox(150, 18, 210, 26), 0);
        QCOMPARE(inkInBox(0, 16, 210, 17.5), 0);
        // From 30 to 140 mm down, nothing lies within 1 mm of either outer margin strip.
        QCOMPARE(inkInBox(0, 30, margin - 1, 140), 0);
        QCOMPARE(inkInBox(210 - margin + 1, 30, 210, 140), 0);
        // Nothing below the last line.
        QCOMPARE(inkInBox(0, 140, 210, 297), 0);
    }

    void pdfTargets_data()
    {
        QTest::addColumn<QString>("setting");   // under the program folder
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("prints");
        // A file path: the second print replaces the first, leaving one file.
        QTest::newRow("a file, replaced each time")
            << QStringLiteral("out/ticket.pdf") << QStringList{"out/ticket.pdf"} << 2;
        // A folder: the file name comes from the frozen moment, and a second print in the same
        // second gets "_2" instead of replacing the first.
        QTest::newRow("a folder: named by the moment")
            << QStringLiteral("out")
            << QStringList{"out/送修单_20240305_140709.pdf", "out/送修单_20240305_140709_2.pdf"} << 2;
        // A trailing separator still means a folder.
        QTest::newRow("a folder with a separator")
            << QStringLiteral("out/") << QStringList{"out/送修单_20240305_140709.pdf"} << 1;
    }

    void pdfTargets()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, files);
        QFETCH(int, prints);
        QVERIFY(WriteSettings(FFolder.path(), setting));
        for (int i = 0; i < prints; ++i) {
            QString info, error;
            QVERIFY2(PrintTicket(SampleTicket(), &info, &error), qPrintable(error));
            // A configured target needs no notice for the user.
            QVERIFY(info.isEmpty());
        }
        QStringList found;
        QDir out(Folder() + QStringLiteral("out"));
        // Files only, sorted by name, which puts the "_2" name after the plain one.
        for (const QString& f : out.entryList(QDir::Files, QDir::Name))
            found << QStringLiteral("out/") + f;
        QCOMPARE(found, files);
        // With a target configured, the Tickets fallback folder is not created.
        QVERIFY(!QDir(Folder() + QStringLiteral("Tickets")).exists());
    }

    void pdfCannotBeWritten()
    {
        // A folder under a plain file can be made by nobody, not even root.
        QFile plain(Folder() + QStringLiteral("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The folders of this path would have to be created below a regular file.
        const QString target = Folder() + QStringLiteral("plain.txt/sub/ticket.pdf");
        QVERIFY(WriteSettings(FFolder.path(), target));
        QString info, error;
        QVERIFY(!PrintTicket(SampleTicket(), &info, &error));
        QVERIFY2(error.contains(QStringLiteral("无法写入单据文件")), qPrintable(error));
        // The error names the path with native separators.
        QVERIFY2(error.contains(QDir::toNativeSeparators(target)), qPrintable(error));
        QVERIFY(info.isEmpty());

        // Reported as an error through the message seam.
        TRecorder rec;
        // PrintTicketReported reports through the message seam instead of returning texts.
        // TRecorder catches that message while it lives, and it must carry the error text from the
        // first call.
        QVERIFY(!PrintTicketReported(SampleTicket()));
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages.first().Caption, QStringLiteral("错误"));
        QCOMPARE(rec.Messages.first().Icon, TMsgIcon::Error);
        QCOMPARE(rec.Messages.first().Text, error);
    }

    // ---- No printer -------------------------------------------------------------------

    void noPrinter_data()
    {
        QTest::addColumn<int>("settings");   // 0 no configure.xml, 1 without <ticketpdf>, 2 empty
        QTest::newRow("no settings file") << 0;
        QTest::newRow("no ticketpdf") << 1;
        QTest::newRow("empty ticketpdf") << 2;
    }

    void noPrinter()
    {
        QFETCH(int, settings);
        // The fallback is reached only without a printer, so machines that have one skip the case.
        if (!QPrinterInfo::availablePrinters().isEmpty() || !QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a printer");
        if (settings > 0)
            QVERIFY(WriteSettings(FFolder.path(), QString(), settings == 2));
        // ChooseTicketTarget alone must already give a PDF file marked as the fallback.
        const TTicketTarget target = ChooseTicketTarget(PrintMoment);
        QCOMPARE(target.Mode, TTicketTarget::PdfFile);
        QVERIFY(target.Fallback);

        QString info, error;
        QVERIFY2(PrintTicket(SampleTicket(), &info, &error), qPrintable(error));
        // Fallback files go into Tickets under the program folder, named from the moment.
        const QString file = Folder() + QStringLiteral("Tickets/送修单_20240305_140709.pdf");
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY2(info.contains(QDir::toNativeSeparators(file)), qPrintable(info));
        // The notice both says no printer was found and names the file with native separators.
        QVERIFY(info.contains(QStringLiteral("没有找到打印机")));

        // The next ticket of the same second does not replace it; the user is told which file.
        TRecorder rec;
        QVERIFY(PrintTicketReported(SampleTicket()));
        // Same second, so the "_2" name rather than a replacement.
        const QString second = Folder() + QStringLiteral("Tickets/送修单_20240305_140709_2.pdf");
        QVERIFY(QFileInfo(second).size() > 0);
        // Exactly one information message, naming the second file.
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages.first().Caption, QStringLiteral("提示"));
        QCOMPARE(rec.Messages.first().Icon, TMsgIcon::Information);
        QVERIFY2(rec.Messages.first().Text.contains(QDir::toNativeSeparators(second)),
                 qPrintable(rec.Messages.first().Text));
        // Reading the file back needs pdftotext. Without it the case ends here, with the file
        // checks already passed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return;
        QVERIFY(PdfLines(second).join(QString()).contains(QStringLiteral("文澜汽车修理厂")));
    }
};

// Runs TestPrint's private slots as cases. Each _data slot feeds the slot of the same name, and
// init runs before every case.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
