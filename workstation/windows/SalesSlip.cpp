/*
 * Prints a counter sale's slip in millimetres measured from the sheet's top. A writer keeps the
 * current height, cuts each cell to its column's width in GBK bytes, and opens a new sheet (a
 * continued line, then the table's head) when rows no longer fit above the foot. A line's amount
 * is count × price in cents, and a line whose count or price does not parse counts zero.
 * PrintSalesSlipReported fills in the moment, hands drawing to PrintDocument and reports the
 * result.
 */
#include "SalesSlip.h"

#include "Clock.h"
#include "Gbk.h"
#include "WindowHead.h"

#include <algorithm>

namespace {

constexpr int TitlePoints = 18;
constexpr int BodyPoints = 10;
constexpr double Pitch = 6.0;   // mm from one row to the next
constexpr double Left = 10.0;
constexpr double Right = 200.0;

struct TSlipColumn {
    double X;   // left edge, mm
    double Width;   // mm the text may take
    const char* Title;
};

// 序号, 配件, 规格, 数量, 单价, 金额: texts wider than their column are cut, so no column
// prints over the next.
const TSlipColumn Columns[] = {{10, 10, "序号"}, {21, 66, "配件"},  {88, 36, "规格"},
                               {125, 18, "数量"}, {144, 26, "单价"}, {171, 29, "金额"}};

// The result is ok only when the count is a whole number and ParseAmount reports no error: count 3
// and price 12.50 (1250 cents) give 3750, while a count of 1.5 gives nothing.
qint64 LineCents(const TSalesLineRead& line, bool* ok)
{
    bool number = false;
    const qint64 count = line.OutCount.trimmed().toLongLong(&number);
    qint64 price = 0;
    *ok = number && ParseAmount(line.OutPrice.trimmed(), QStringLiteral("单价"), &price).isEmpty();
    return *ok ? count * price : 0;
}

class TSlipWriter {
public:
    explicit TSlipWriter(TPrintBackend& backend)
        : B(backend)
        , P(backend)
    {
        // The foot of the printable area, measured from the sheet's top as the texts are.
        const double mmPerPixel = 25.4 / std::max(1, B.DpiY());
        // Converts pixels to mm with a DPI of at least 1: at 600 dpi, height 6814 plus offset 100
        // is about 292.7 mm, so rows stop near 280.7.
        Bottom = (B.PageHeight() + B.PhysicalTopOffset()) * mmPerPixel - 12.0;
        B.SelectFont(TPrinter::FontName, BodyPoints);
        // The mm one GBK byte takes; when it is 0, Text cuts nothing.
        ByteMm = B.AverageCharWidth() * 25.4 / std::max(1, B.DpiX());
    }

    void Text(const QString& text, double x, double width, int points = BodyPoints)
    {
        QString shown = OneLine(text);
        // At 2 mm a byte, the 66 mm 配件 column holds 33 bytes, about 16 Chinese characters at two
        // bytes each.
        const int bytes = ByteMm > 0 ? int(width / ByteMm) : Gbk::ByteLength(shown);
        if (Gbk::ByteLength(shown) > bytes)
            shown = Gbk::CutToBytes(shown, std::max(1, bytes));
        P.PrintText(shown, points, TAlign::Left, Y, x);
    }

    void Row(const QStringList& cells)
    {
        for (int i = 0; i < cells.size(); ++i)
            Text(cells.at(i), Columns[i].X, Columns[i].Width);
        Y += Pitch;
    }

    void Rule()
    {
        // The line sits 1 mm above Y, and Y moves down 1 mm so the next row clears it.
        P.PrintLine(Left, Y - 1, Right, Y - 1);
        Y += 1;
    }

    void TableHead()
    {
        QStringList titles;
        for (const TSlipColumn& c : Columns)
            titles << QString::fromUtf8(c.Title);
        Row(titles);
        Rule();
    }

    // Room for rows more rows on this sheet, else the next sheet with the table's head.
    bool Room(int rows, const QString& continued)
    {
        // A failed NewPage returns false so the caller stops; Text does not move Y, hence the
        // extra pitch after the continued line.
        if (Y + rows * Pitch <= Bottom)
            return true;
        if (!B.NewPage())
            return false;
        Y = 15;
        Text(continued, Left, Right - Left);
        Y += Pitch;
        TableHead();
        return true;
    }

    TPrintBackend& B;
    TPrinter P;
    double Y = 15;
    double Bottom = 280;
    double ByteMm = 0;
};

}   // namespace

TSalesSlip NewSalesSlip(qint64 billNo, const QVector<TSalesLineRead>& lines)
{
    TSalesSlip s;
    s.TheUnit = Symbol.TheUnit;
    s.BillNo = billNo;
    s.Moment = Clock::Now();
    s.Date = s.Moment.date();
    s.Lines = lines;
    s.OperatorName = Symbol.User.UserName;
    return s;
}

QString SalesSlipAmount(const TSalesLineRead& line)
{
    bool ok = false;
    const qint64 cents = LineCents(line, &ok);
    return ok ? CentsText(cents) : QString();
}

QString SalesSlipTotal(const QVector<TSalesLineRead>& lines)
{
    qint64 total = 0;
    for (const TSalesLineRead& line : lines) {
        bool ok = false;
        total += LineCents(line, &ok);
    }
    return CentsText(total);
}

TPrintOutcome PrintSalesSlip(TPrintBackend& backend, const TSalesSlip& s)
{
    if (!backend.BeginDoc())
        return TPrintOutcome::NotStarted;
    try {
        TSlipWriter w(backend);
        const QString billNo = QString::number(s.BillNo);
        w.P.PrintText(OneLine(s.TheUnit.TheUnitName), TitlePoints, TAlign::Center, w.Y, 0);
        w.Y += 10;
        w.P.PrintText(QStringLiteral("配件销售单"), 14, TAlign::Center, w.Y, 0);
        w.Y += 9;
        w.Text(QStringLiteral("单号：") + billNo, Left, 60);
        // Number and date share one row because Text leaves Y alone; an invalid date prints as
        // today's.
        w.Text(QStringLiteral("日期：") + TicketDateText(s.Date.isValid() ? s.Date : Clock::Now().date()), 80, 60);
        w.Y += Pitch + 1;
        w.Rule();
        w.TableHead();
        const QString continued = QStringLiteral("配件销售单（续）  单号：") + billNo;
        int n = 0;
        for (const TSalesLineRead& line : s.Lines) {
            if (!w.Room(1, continued))
                break;
            w.Row({QString::number(++n), line.CommodityName.trimmed(), line.StandardName.trimmed(),
                   line.OutCount.trimmed() + line.UnitName.trimmed(), line.OutPrice.trimmed(), SalesSlipAmount(line)});
        }
        // The rule, total and operator stay together on one sheet; if a new sheet cannot be
        // started they are left out, yet EndDoc still runs.
        if (w.Room(3, continued)) {
            w.Rule();
            // The total starts at the 单价 column, 144 mm, and may run 56 mm to the right edge.
            w.Text(QStringLiteral("合计：") + SalesSlipTotal(s.Lines), Columns[4].X, Right - Columns[4].X);
            w.Y += Pitch;
            w.Text(QStringLiteral("操作员：") + s.OperatorName, Left, 90);
        }
    } catch (...) {
        backend.EndDoc();   // the printer is never left inside a document
        throw;
    }
    return backend.EndDoc() ? TPrintOutcome::Printed : TPrintOutcome::NotFinished;
}

bool PrintSalesSlipReported(const TSalesSlip& input)
{
    // Works on a copy, so filling in a missing moment leaves the caller's slip unchanged.
    TSalesSlip slip = input;
    if (!slip.Moment.isValid())
        slip.Moment = Clock::Now();
    QString info;
    QString error;
    const bool ok = PrintDocument(
        QStringLiteral("销售单"), slip.Moment, [&slip](TPrintBackend& backend) { return PrintSalesSlip(backend, slip); },
        &info, &error);
    if (!ok)
        ShowError(error);
    else
        ShowMsg(info.isEmpty() ? QStringLiteral("销售单 %1 已打印。").arg(slip.BillNo) : info, Texts::CaptionInfo,
                TMsgIcon::Information);
    return ok;
}
