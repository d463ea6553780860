#include "mPrint.h"

#include "Chinese.h"
#include "Clock.h"
#include "DbErrors.h"
#include "Log.h"
#include "Gbk.h"
#include "WindowHead.h"
#include "XmlFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

// ---- TPrinter ------------------------------------------------------------------------

const QString TPrinter::FontName = QStringLiteral("宋体");

double TPrinter::RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1.0;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

int TPrinter::MmToPixels(double mm, int dpi)
{
    // The fixed point first: 10 mm at 600 dpi is 2362204.72… → 2362205, then 236.22 → 236.
    const double fixed = RoundHalfEven(double(dpi) * mm * 10000.0 / 25.4);
    return int(RoundHalfEven(fixed / 10000.0));
}

int TPrinter::AlignedX(int length, int alignment, double x, int width, int pageWidth)
{
    const qint64 textWidth = qint64(width) * length;
    switch (alignment) {
    case 0: return MmToPixels(x, FBackend.DpiX());
    case 1: return std::max(0, int(RoundHalfEven((double(pageWidth) - double(textWidth)) / 2.0)));
    case 2: return int(std::max<qint64>(0, pageWidth - (textWidth + MmToPixels(x, FBackend.DpiX()))));
    default: return 0;
    }
}

void TPrinter::PrintText(const QString& text, int size, int alignment, double yMm, double xMm)
{
    int y = MmToPixels(yMm, FBackend.DpiY()) - FBackend.PhysicalTopOffset();
    FBackend.SelectFont(FontName, size);
    const int w = FBackend.AverageCharWidth();
    const int h = FBackend.LineHeight();
    const int n = Gbk::ByteLength(text);
    const int pageWidth = FBackend.PageWidth();

    if (w <= 0 || qint64(w) * n <= pageWidth) {
        FBackend.TextOut(AlignedX(n, alignment, xMm, w, pageWidth), y, text);
        return;
    }

    // Wrapped in pieces of c bytes: full pieces from the printable area's left edge, the last
    // one placed by the alignment. Unlike a plain byte cut, a cut that would fall inside a
    // double-byte character moves back to that character's start, so that piece is one byte
    // shorter and the character opens the next piece whole. A line too narrow for even one
    // character still takes one, so the text always comes to an end.
    const int c = std::max(1, pageWidth / w);
    QString rest = text;
    while (Gbk::ByteLength(rest) > c) {
        QString piece = Gbk::CutToBytes(rest, c);
        if (piece.isEmpty())
            piece = rest.left(rest.at(0).isHighSurrogate() && rest.size() > 1 ? 2 : 1);
        FBackend.TextOut(0, y, piece);
        y += h;
        rest = rest.mid(piece.size());
    }
    if (!rest.isEmpty())
        FBackend.TextOut(AlignedX(Gbk::ByteLength(rest), alignment, xMm, w, pageWidth), y, rest);
}

void TPrinter::PrintLine(double x1, double y1, double x2, double y2)
{
    FBackend.MoveTo(MmToPixels(x1, FBackend.DpiX()), MmToPixels(y1, FBackend.DpiY()));
    FBackend.LineTo(MmToPixels(x2, FBackend.DpiX()), MmToPixels(y2, FBackend.DpiY()));
}

// ---- The repair ticket ---------------------------------------------------------------

QString OneLine(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QString TicketMomentText(const QDateTime& moment)
{
    return Chinese::MomentText(moment);
}

QString TicketDateText(const QDate& date)
{
    return Chinese::DateText(date);
}

TRepairTicket NewRepairTicket()
{
    TRepairTicket t;
    t.TheUnit = Symbol.TheUnit;
    t.UserName = Symbol.User.UserName;
    t.Moment = Clock::Now();
    return t;
}

int TPrintBackend::TextWidth(const QString& text)
{
    return AverageCharWidth() * Gbk::ByteLength(text);
}

namespace {

// The ticket laid out top to bottom in the printable area's pixels: boxes side by side in a
// row, each text wrapped inside its own box, the row as tall as its tallest box.
class TTicketLayout {
public:
    explicit TTicketLayout(TPrintBackend& b)
        : B(b)
    {
        Left = TPrinter::MmToPixels(TicketMarginMm, B.DpiX());
        Right = std::max(Left + 1, B.PageWidth() - TPrinter::MmToPixels(TicketMarginMm, B.DpiX()));
        Bottom = std::max(1, B.PageHeight() - TPrinter::MmToPixels(TicketMarginMm, B.DpiY()));
        Y = TPrinter::MmToPixels(13, B.DpiY());
    }

    struct TBox {
        QString Text;
        int Points = 12;
        double Share = 1.0;   // of the row's width
        bool Centre = false;
    };

    static bool IsLatin(const QString& ch) { return !ch.isEmpty() && ch.at(0).unicode() < 0x80 && ch.at(0) != QLatin1Char(' '); }
    static bool IsLatin(QChar ch) { return ch.unicode() < 0x80 && ch != QLatin1Char(' '); }

    // The lines text takes in a box width pixels wide: a break where the next character would
    // pass the edge; a box too narrow for even one character still takes one per line.
    QStringList Wrap(const QString& text, int points, int width)
    {
        B.SelectFont(TPrinter::FontName, points);
        QStringList lines;
        QString line;
        for (int i = 0; i < text.size(); ++i) {
            const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString ch = text.mid(i, n);
            if (!line.isEmpty() && B.TextWidth(line + ch) > width) {
                // A Latin word goes to the next line whole where the line has a blank before
                // it; Chinese text breaks anywhere.
                const int blank = int(line.lastIndexOf(QLatin1Char(' ')));
                const QString tail = blank >= 0 ? line.mid(blank + 1) : QString();
                if (blank > 0 && !tail.isEmpty() && IsLatin(ch) && IsLatin(line.back())
                    && B.TextWidth(tail + ch) <= width) {
                    lines << line.left(blank + 1);
                    line = tail;
                } else {
                    lines << line;
                    line.clear();
                }
            }
            line += ch;
            i += n - 1;
        }
        if (!line.isEmpty() || lines.isEmpty())
            lines << line;
        return lines;
    }

    void Row(const QList<TBox>& boxes, int gapMm = 3)
    {
        const int gap = TPrinter::MmToPixels(4, B.DpiX());
        const int width = Right - Left - gap * int(boxes.size() - 1);
        QList<QStringList> wrapped;
        QList<int> heights;
        int tallest = 0;
        for (const TBox& box : boxes) {
            wrapped << Wrap(box.Text, box.Points, int(width * box.Share));
            B.SelectFont(TPrinter::FontName, box.Points);
            heights << B.LineHeight();
            tallest = std::max(tallest, int(wrapped.last().size()) * B.LineHeight());
        }
        // A row that fits on a fresh sheet is not split; a longer one (a very long 故障描述)
        // goes on line by line over the sheets.
        const int top = TPrinter::MmToPixels(13, B.DpiY());
        if (Y + tallest > Bottom && tallest <= Bottom - top)
            Break();
        int x = Left;
        int rowBottom = Y;
        for (int i = 0; i < boxes.size(); ++i) {
            const TBox& box = boxes.at(i);
            const int boxWidth = int(width * box.Share);
            B.SelectFont(TPrinter::FontName, box.Points);
            int y = Y;
            for (const QString& line : wrapped.at(i)) {
                if (y + heights.at(i) > Bottom && y > top) {
                    Break();
                    y = Y;
                }
                const int indent = box.Centre ? std::max(0, (boxWidth - B.TextWidth(line)) / 2) : 0;
                if (!line.isEmpty())
                    B.TextOut(x + indent, y, line);
                y += heights.at(i);
            }
            rowBottom = std::max(rowBottom, y);
            x += boxWidth + gap;
        }
        Y = rowBottom + TPrinter::MmToPixels(gapMm, B.DpiY());
    }

    void Rule()
    {
        if (Y > Bottom)
            Break();
        B.MoveTo(Left, Y);
        B.LineTo(Right, Y);
        Y += TPrinter::MmToPixels(3, B.DpiY());
    }

    int Page() const { return FPage; }

private:
    void Break()
    {
        B.NewPage();
        ++FPage;
        Y = TPrinter::MmToPixels(13, B.DpiY());
    }

    TPrintBackend& B;
    int Left = 0;
    int Right = 0;
    int Bottom = 0;
    int Y = 0;
    int FPage = 1;
};

}   // namespace

TPrintOutcome PrintRepairTicket(TPrintBackend& backend, const TRepairTicket& t)
{
    const QDateTime moment = t.Moment.isValid() ? t.Moment : Clock::Now();
    if (!backend.BeginDoc())
        return TPrintOutcome::NotStarted;
    try {
        using TBox = TTicketLayout::TBox;
        TTicketLayout p(backend);
        const TTheUnit& unit = t.TheUnit;
        p.Row({TBox{OneLine(unit.TheUnitName), 24, 1.0, true}}, 4);
        p.Row({TBox{QStringLiteral("联系电话：") + OneLine(unit.Phone), 12, 0.5},
               TBox{QStringLiteral("联系人：") + OneLine(unit.PerInChar), 12, 0.5}},
              1);
        p.Row({TBox{QStringLiteral("地址：") + OneLine(unit.Address), 12}}, 1);
        p.Rule();
        p.Row({TBox{QStringLiteral("客户姓名：") + OneLine(t.CarOwner), 16}});
        const auto half = [](const QString& caption, const QString& value) {
            return TBox{caption + OneLine(value), 12, 0.5};
        };
        p.Row({half(QStringLiteral("流水号："), t.OrderId > 0 ? QString::number(t.OrderId) : QString()),
               half(QStringLiteral("车牌号码："), t.CarNo)});
        p.Row({half(QStringLiteral("联系电话："), t.Phone), half(QStringLiteral("油箱油量："), t.Oil)});
        p.Row({half(QStringLiteral("报价金额："), t.Quote), half(QStringLiteral("已付定金："), t.Earnest)});
        p.Row({half(QStringLiteral("接车人："), t.Accepter)});
        p.Row({TBox{QStringLiteral("故障描述：") + OneLine(t.Fault), 12}});
        p.Row({TBox{QStringLiteral("备注：") + OneLine(t.Memo), 12}});
        p.Rule();
        const QString date = TicketDateText(t.BillDate.isValid() ? t.BillDate : moment.date());
        p.Row({TBox{QStringLiteral("制单日期：") + date, 12, 0.4}, TBox{QStringLiteral("制单人：") + OneLine(t.UserName), 12, 0.4},
               TBox{QStringLiteral("第%1页").arg(p.Page()), 12, 0.2}});
    } catch (...) {
        backend.EndDoc();   // the printer is never left inside a document
        throw;
    }
    return backend.EndDoc() ? TPrintOutcome::Printed : TPrintOutcome::NotFinished;
}

// ---- The production back end ---------------------------------------------------------

TQtPrintBackend::TQtPrintBackend()
    : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    FPrinter->setDocName(QStringLiteral("送修单"));
}

TQtPrintBackend::~TQtPrintBackend()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
}

std::unique_ptr<TQtPrintBackend> TQtPrintBackend::ForPrinter(const QString& printerName)
{
    std::unique_ptr<TQtPrintBackend> b(new TQtPrintBackend());
    if (!printerName.isEmpty())
        b->FPrinter->setPrinterName(printerName);
    return b;
}

std::unique_ptr<TQtPrintBackend> TQtPrintBackend::ForPdf(const QString& fileName)
{
    std::unique_ptr<TQtPrintBackend> b(new TQtPrintBackend());
    b->FPrinter->setOutputFormat(QPrinter::PdfFormat);
    b->FPrinter->setOutputFileName(fileName);
    b->FPrinter->setResolution(600);
    // A4 with the unprintable band of an ordinary laser printer: the file prints as a ticket
    // from a printer would, and when it is printed later no wrapped line runs off the sheet.
    b->FPrinter->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(PdfBandMm, PdfBandMm, PdfBandMm, PdfBandMm),
                                           QPageLayout::Millimeter));
    return b;
}

bool TQtPrintBackend::BeginDoc()
{
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FPrinter.get())) {
        FPainter.reset();
        return false;
    }
    FPenX = FPenY = 0;
    return true;
}

bool TQtPrintBackend::EndDoc()
{
    if (!FPainter)
        return false;
    const bool ok = FPainter->end();
    FPainter.reset();
    return ok;
}

int TQtPrintBackend::PageWidth()
{
    return FPrinter->width();
}

int TQtPrintBackend::PageHeight()
{
    return FPrinter->height();
}

int TQtPrintBackend::DpiX()
{
    return FPrinter->logicalDpiX();
}

int TQtPrintBackend::DpiY()
{
    return FPrinter->logicalDpiY();
}

int TQtPrintBackend::PhysicalTopOffset()
{
    return FPrinter->pageLayout().paintRectPixels(FPrinter->resolution()).top();
}

void TQtPrintBackend::SelectFont(const QString& name, int points)
{
    // Where the face itself is missing (Linux has no 宋体), a Song face whose cells are as
    // wide: half an em for a Latin letter or digit, a whole em for a Chinese character, so
    // that measuring by GBK bytes holds.
    QFont f;
    f.setFamilies(
        {name, QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB")});
    f.setPointSize(points);
    if (FPainter)
        FPainter->setFont(f);
    FFont = f;
}

int TQtPrintBackend::LineHeight()
{
    return QFontMetrics(FFont, FPrinter.get()).height();
}

int TQtPrintBackend::AverageCharWidth()
{
    return QFontMetrics(FFont, FPrinter.get()).averageCharWidth();
}

int TQtPrintBackend::TextWidth(const QString& text)
{
    // Measured, not counted: a face whose digits or dashes are wider than half an em must
    // not run into the next box.
    return QFontMetrics(FFont, FPrinter.get()).horizontalAdvance(text);
}

void TQtPrintBackend::TextOut(int x, int y, const QString& text)
{
    if (!FPainter)
        return;
    // QPainter places a text by its base line; the top left corner is one ascent above it.
    FPainter->drawText(QPoint(x, y + FPainter->fontMetrics().ascent()), text);
}

void TQtPrintBackend::MoveTo(int x, int y)
{
    FPenX = x;
    FPenY = y;
}

void TQtPrintBackend::LineTo(int x, int y)
{
    if (FPainter)
        FPainter->drawLine(FPenX, FPenY, x, y);
    FPenX = x;
    FPenY = y;
}

bool TQtPrintBackend::NewPage()
{
    return FPainter && FPrinter->newPage();
}

void TQtPrintBackend::SetPaper(double widthMm, double heightMm, double marginMm)
{
    if (FPainter)
        return;   // the paper of a document begun stays
    FPrinter->setPageLayout(QPageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                                                  QPageSize::ExactMatch),
                                        QPageLayout::Portrait, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                        QPageLayout::Millimeter));
}

// ---- Where the ticket goes -----------------------------------------------------------

QString TicketPdfSetting(const QString& settingsPath)
{
    TXmlFile xml;
    if (!xml.Load(settingsPath))
        return QString();
    const QString value = QDir::fromNativeSeparators(xml.Text(QStringLiteral("ticketpdf")).trimmed());
    if (value.isEmpty())
        return QString();
    return QDir::isAbsolutePath(value) ? value : AppPath + value;
}

QString TicketFileName(const QString& folder, const QDateTime& moment, const QString& kind)
{
    const QDir dir(folder);
    const QString base = kind + QLatin1Char('_') + moment.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = dir.filePath(base + QStringLiteral(".pdf"));
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = dir.filePath(QStringLiteral("%1_%2.pdf").arg(base).arg(i));
    return name;
}

TTicketTarget ChooseTicketTarget(const QDateTime& moment, const QString& kind)
{
    TTicketTarget target;
    const QString setting = TicketPdfSetting(SettingsPath());
    if (!setting.isEmpty()) {
        target.Mode = TTicketTarget::PdfFile;
        const bool isFile =
            setting.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && !QFileInfo(setting).isDir();
        target.FileName = isFile ? setting : TicketFileName(setting, moment, kind);
        return target;
    }
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            printer = all.first();
    }
    if (!printer.isNull()) {
        target.Mode = TTicketTarget::Printer;
        target.PrinterName = printer.printerName();
        return target;
    }
    // No printer at all: the ticket is kept as a file, so the customer's copy is not lost.
    target.Mode = TTicketTarget::PdfFile;
    target.Fallback = true;
    target.FileName = TicketFileName(AppPath + QStringLiteral("Tickets"), moment, kind);
    return target;
}

bool PrintDocument(const QString& kind, const QDateTime& moment, const std::function<TPrintOutcome(TPrintBackend&)>& print,
                   QString* info, QString* error)
{
    if (info)
        info->clear();
    if (error)
        error->clear();
    const TTicketTarget target = ChooseTicketTarget(moment, kind);
    const bool toFile = target.Mode == TTicketTarget::PdfFile;
    const QString where = toFile ? QDir::toNativeSeparators(target.FileName) : target.PrinterName;

    std::unique_ptr<TQtPrintBackend> backend;
    if (toFile) {
        QDir().mkpath(QFileInfo(target.FileName).absolutePath());   // may fail: BeginDoc says so
        backend = TQtPrintBackend::ForPdf(target.FileName);
    } else {
        backend = TQtPrintBackend::ForPrinter(target.PrinterName);
    }
    backend->Printer().setDocName(kind);

    TPrintOutcome outcome;
    try {
        outcome = print(*backend);
    } catch (const std::exception& e) {
        // A database error reading the bill is told in Chinese; its own words go to the log.
        const TErrorText t = DescribeError(e);
        if (!t.Detail.isEmpty())
            qCWarning(lcData).noquote() << t.Text << QStringLiteral(" | ") << t.Detail;
        if (error)
            *error = QStringLiteral("打印单据时出错：%1").arg(t.Text);
        return false;
    }
    switch (outcome) {
    case TPrintOutcome::Printed:
        if (info && target.Fallback)
            *info = QStringLiteral("没有找到打印机，单据已保存为文件：\n%1").arg(where);
        return true;
    case TPrintOutcome::NotStarted:
        if (error)
            *error = toFile ? QStringLiteral("无法写入单据文件：\n%1\n请检查文件夹是否存在、是否允许写入。").arg(where)
                            : QStringLiteral("打印机“%1”无法开始打印，请检查打印机是否已打开并连接好。").arg(where);
        return false;
    case TPrintOutcome::NotFinished:
        if (error)
            *error = toFile ? QStringLiteral("单据文件没有写完：\n%1\n请检查磁盘空间和写入权限。").arg(where)
                            : QStringLiteral("打印机“%1”没有打完单据，请检查打印机后重新打印。").arg(where);
        return false;
    }
    return false;
}

bool PrintTicket(const TRepairTicket& input, QString* info, QString* error)
{
    TRepairTicket ticket = input;
    if (!ticket.Moment.isValid())
        ticket.Moment = Clock::Now();
    return PrintDocument(
        QStringLiteral("送修单"), ticket.Moment,
        [&ticket](TPrintBackend& backend) { return PrintRepairTicket(backend, ticket); }, info, error);
}

bool PrintTicketReported(const TRepairTicket& ticket)
{
    QString info;
    QString error;
    const bool ok = PrintTicket(ticket, &info, &error);
    if (!ok)
        ShowError(error);
    else if (!info.isEmpty())
        ShowMsg(info, Texts::CaptionInfo);
    return ok;
}
