#include "Slip.h"

#include "Capital.h"
#include "Clock.h"
#include "ConPool.h"
#include "Gbk.h"
#include "WindowHead.h"
#include "XmlFile.h"

#include <QMap>
#include <QVector>

#include <algorithm>
#include <functional>

namespace {

// A mark composed before anything is drawn, in device pixels of the printable area, so that
// the number of pages and the roll's length are known before the document starts.
struct TSlipMark {
    int Page = 1;
    bool IsLine = false;
    int X = 0, Y = 0, X2 = 0;   // a line runs from (X, Y) to (X2, Y)
    QString Text;
    int Points = 0;
};

// One cell of a row: its left edge and width in pixels, its text and how it sits there.
struct TCell {
    int X = 0;
    int Width = 0;
    QString Text;
    TAlign Align = TAlign::Left;
};

// The text in pieces of at most bytes GBK bytes, never cutting a character; a piece too narrow
// for even one character still takes one.
QStringList Pieces(const QString& text, int bytes)
{
    QStringList out;
    QString rest = text;
    while (Gbk::ByteLength(rest) > bytes) {
        QString piece = Gbk::CutToBytes(rest, bytes);
        if (piece.isEmpty())
            piece = rest.left(rest.at(0).isHighSurrogate() && rest.size() > 1 ? 2 : 1);
        out << piece;
        rest = rest.mid(piece.size());
    }
    if (!rest.isEmpty() || out.isEmpty())
        out << rest;
    return out;
}

// Lays rows of text out from the top of the printable area down, by the back end's own font
// measures: every piece fits its cell, so nothing is wrapped again when it is drawn. A row
// that does not fit the page any more starts the next one (bottom 0: an endless roll).
class TComposer {
public:
    TComposer(TPrintBackend& backend, int top, int bottom)
        : Top(top)
        , Bottom(bottom)
        , Y(top)
        , FBackend(backend)
        , FPageStart(top)
    {
    }

    int Px(double mm) const { return TPrinter::MmToPixels(mm, FBackend.DpiX()); }
    int PxY(double mm) const { return TPrinter::MmToPixels(mm, FBackend.DpiY()); }

    int ByteWidth(int points) { return Measures(points).first; }
    int Pitch(int points) { return Measures(points).second * 6 / 5; }
    int Fit(int points, int width) { return std::max(1, width / std::max(1, ByteWidth(points))); }
    int TextWidth(const QString& text, int points) { return Gbk::ByteLength(text) * ByteWidth(points); }

    // Room for height pixels more on this page, else the next page (with its head).
    void Room(int height)
    {
        if (Bottom <= 0 || Y + height <= Bottom || Y == FPageStart)
            return;
        ++Pages;
        Y = Top;
        if (PageHead) {
            const std::function<void()> head = PageHead;
            head();
        }
        if (TableHead) {
            const std::function<void()> head = TableHead;
            head();
        }
        FPageStart = Y;
    }

    // The cells side by side, each wrapped within its width; the row as high as its tallest.
    void Row(const QVector<TCell>& cells, int points)
    {
        QVector<QStringList> pieces;
        int lines = 1;
        for (const TCell& c : cells) {
            pieces << Pieces(OneLine(c.Text), Fit(points, c.Width));
            lines = std::max(lines, int(pieces.last().size()));
        }
        const int pitch = Pitch(points);
        Room(lines * pitch);
        for (int i = 0; i < cells.size(); ++i) {
            const TCell& c = cells.at(i);
            for (int j = 0; j < pieces.at(i).size(); ++j) {
                const QString& piece = pieces.at(i).at(j);
                if (piece.isEmpty())
                    continue;
                const int room = std::max(0, c.Width - TextWidth(piece, points));
                const int x = c.X + (c.Align == TAlign::Right ? room : c.Align == TAlign::Center ? room / 2 : 0);
                TSlipMark m;
                m.Page = Pages;
                m.X = x;
                m.Y = Y + j * pitch;
                m.Text = piece;
                m.Points = points;
                Marks << m;
            }
        }
        Y += lines * pitch;
    }

    void Line(int x1, int x2, int y)
    {
        TSlipMark m;
        m.Page = Pages;
        m.IsLine = true;
        m.X = x1;
        m.X2 = x2;
        m.Y = y;
        Marks << m;
    }

    // A rule across, with a little room above and below.
    void Rule(int x1, int x2)
    {
        Room(PxY(2.5));
        Y += PxY(1);
        Line(x1, x2, Y);
        Y += PxY(1.5);
    }

    void Skip(int pixels) { Y += pixels; }

    const int Top;
    const int Bottom;
    int Y;
    int Pages = 1;
    QVector<TSlipMark> Marks;
    std::function<void()> PageHead;   // what a continued page starts with
    std::function<void()> TableHead;   // the header of the table going on over the break

private:
    // Width of a GBK byte and the line height of the font at a size, asked once each.
    QPair<int, int> Measures(int points)
    {
        auto it = FMeasures.find(points);
        if (it == FMeasures.end()) {
            FBackend.SelectFont(TPrinter::FontName, points);
            it = FMeasures.insert(points, {FBackend.AverageCharWidth(), FBackend.LineHeight()});
        }
        return it.value();
    }

    TPrintBackend& FBackend;
    QMap<int, QPair<int, int>> FMeasures;
    int FPageStart = -1;
};

// ---- What the slip says --------------------------------------------------------------

QString SettleDateText(const TOrderMoney& o)
{
    if (!o.Settled || !o.SettleTime.isValid())
        return QStringLiteral("未结账");
    return TicketDateText(o.SettleTime.date());
}

QString RepairDateText(const TOrderMoney& o)
{
    return o.RepairDate.isValid() ? TicketDateText(o.RepairDate) : QString();
}

QString MileageText(const TOrderMoney& o)
{
    return o.Mileage.isEmpty() ? QString() : o.Mileage + QStringLiteral("公里");
}

QString AmountText(const QString& amount)
{
    return amount.isEmpty() ? QStringLiteral("0.00") : amount;
}

// A part's amount: count × price, in the database's form; empty when either is no number.
QString PartAmount(const TSalesLineRead& line)
{
    bool ok = false;
    const qint64 count = line.OutCount.trimmed().toLongLong(&ok);
    qint64 price = 0;
    if (!ok || !ParseAmount(line.OutPrice, QStringLiteral("单价"), &price).isEmpty())
        return QString();
    return CentsText(count * price);
}

QString KindText(const TPaymentRead& p)
{
    return p.KindName.isEmpty() ? PayKindName(p.Kind) : p.KindName;
}

struct TColumn {
    double Share;   // of the table's width
    QString Title;
    TAlign Align;
};

// ---- A4 ------------------------------------------------------------------------------

constexpr int A4Body = 10;

class TA4Slip {
public:
    TA4Slip(TComposer& c, int width)
        : C(c)
        , L(c.Px(8))
        , W(std::max(1, width - 2 * c.Px(8)))
    {
    }

    void Compose(const TSettlementSlip& s);

private:
    QVector<TCell> Columns(const QVector<TColumn>& cols, const QStringList& texts) const
    {
        QVector<TCell> cells;
        const int pad = C.Px(1);
        int x = L;
        for (int i = 0; i < cols.size(); ++i) {
            const int w = i + 1 == cols.size() ? L + W - x : int(W * cols.at(i).Share);
            cells << TCell{x + pad, std::max(1, w - 2 * pad), texts.value(i), cols.at(i).Align};
            x += w;
        }
        return cells;
    }

    QVector<TCell> Split(const QStringList& texts) const
    {
        QVector<TColumn> cols;
        for (int i = 0; i < texts.size(); ++i)
            cols << TColumn{1.0 / texts.size(), QString(), TAlign::Left};
        return Columns(cols, texts);
    }

    void Table(const QString& title, const QVector<TColumn>& cols, const QVector<QStringList>& rows)
    {
        C.Row({{L, W, title, TAlign::Left}}, A4Body);
        auto head = [this, cols] {
            QStringList titles;
            for (const TColumn& col : cols)
                titles << col.Title;
            C.Rule(L, L + W);
            C.Row(Columns(cols, titles), A4Body);
            C.Rule(L, L + W);
        };
        head();
        C.TableHead = head;
        if (rows.isEmpty())
            C.Row({{L + C.Px(1), W, QStringLiteral("（无）"), TAlign::Left}}, A4Body);
        for (const QStringList& row : rows)
            C.Row(Columns(cols, row), A4Body);
        C.TableHead = nullptr;
        C.Rule(L, L + W);
        C.Skip(C.PxY(2));
    }

    TComposer& C;
    const int L;   // the slip's left edge
    const int W;   // and its width
};

void TA4Slip::Compose(const TSettlementSlip& s)
{
    const TOrderMoney& o = s.Order;
    C.Row({{L, W, s.TheUnit.TheUnitName, TAlign::Center}}, 16);
    C.Row(Split({QStringLiteral("地址：") + s.TheUnit.Address, QStringLiteral("电话：") + s.TheUnit.Phone}), A4Body);
    C.Skip(C.PxY(2));
    C.Row({{L, W, QStringLiteral("机动车维修结算单"), TAlign::Center}}, 18);
    C.Skip(C.PxY(2));
    // A continued sheet says whose it is.
    C.PageHead = [this, &o] {
        C.Row(Split({QStringLiteral("机动车维修结算单（续）"), QStringLiteral("单号：%1").arg(o.Id)}), A4Body);
        C.Skip(C.PxY(1));
    };

    C.Row(Split({QStringLiteral("单号：%1").arg(o.Id), QStringLiteral("送修日期：") + RepairDateText(o),
                 QStringLiteral("结算日期：") + SettleDateText(o)}),
          A4Body);
    C.Row(Split({QStringLiteral("车牌：") + o.CarNo, QStringLiteral("车主：") + o.CarOwner,
                 QStringLiteral("电话：") + o.Phone}),
          A4Body);
    C.Row(Split({QStringLiteral("里程：") + MileageText(o), QString(), QString()}), A4Body);
    C.Row({{L + C.Px(1), W - C.Px(2), QStringLiteral("故障描述：") + o.Fault, TAlign::Left}}, A4Body);
    C.Skip(C.PxY(2));

    QVector<QStringList> parts;
    for (const TSalesLineRead& p : o.Parts)
        parts << QStringList{QString::number(parts.size() + 1), p.CommodityName, p.StandardName, p.UnitName,
                             p.OutCount, p.OutPrice, PartAmount(p)};
    Table(QStringLiteral("材料"),
          {{0.06, QStringLiteral("序号"), TAlign::Left},
           {0.28, QStringLiteral("名称"), TAlign::Left},
           {0.19, QStringLiteral("规格"), TAlign::Left},
           {0.08, QStringLiteral("单位"), TAlign::Left},
           {0.09, QStringLiteral("数量"), TAlign::Right},
           {0.14, QStringLiteral("单价"), TAlign::Right},
           {0.16, QStringLiteral("金额"), TAlign::Right}},
          parts);

    QVector<QStringList> labour;
    for (const TLabourLineRead& l : o.Labour)
        labour << QStringList{QString::number(labour.size() + 1), l.Item, l.Hours, l.Rate, l.Amount, l.WorkerName};
    Table(QStringLiteral("工时"),
          {{0.06, QStringLiteral("序号"), TAlign::Left},
           {0.36, QStringLiteral("项目"), TAlign::Left},
           {0.10, QStringLiteral("工时"), TAlign::Right},
           {0.14, QStringLiteral("单价"), TAlign::Right},
           {0.16, QStringLiteral("金额"), TAlign::Right},
           {0.18, QStringLiteral("维修工"), TAlign::Center}},
          labour);

    // The totals and their capital form stay on one sheet.
    C.Room(3 * C.Pitch(A4Body));
    C.Row(Split({QStringLiteral("材料费：") + AmountText(o.PartsTotal), QStringLiteral("工时费：") + AmountText(o.LabourTotal),
                 QStringLiteral("优惠：") + AmountText(o.Discount), QStringLiteral("应收：") + AmountText(o.Due)}),
          A4Body);
    C.Row({{L + C.Px(1), W - C.Px(2), QStringLiteral("应收金额（大写）：") + CapitalAmount(o.DueCents), TAlign::Left}},
          A4Body);
    C.Skip(C.PxY(2));

    QVector<QStringList> payments;
    for (const TPaymentRead& p : o.Payments)
        payments << QStringList{QString::number(payments.size() + 1), TicketMomentText(p.Time), KindText(p),
                                p.MethodName, p.Amount};
    Table(QStringLiteral("收款"),
          {{0.06, QStringLiteral("序号"), TAlign::Left},
           {0.34, QStringLiteral("时间"), TAlign::Left},
           {0.14, QStringLiteral("类别"), TAlign::Left},
           {0.2, QStringLiteral("方式"), TAlign::Left},
           {0.26, QStringLiteral("金额"), TAlign::Right}},
          payments);

    C.Room(4 * C.Pitch(A4Body));
    C.Row(Split({QStringLiteral("已收：") + AmountText(o.Paid), QStringLiteral("欠款：") + AmountText(o.Owed)}), A4Body);
    C.Skip(C.PxY(6));
    const QString sign = QStringLiteral("客户签字：");
    C.Row(Split({QStringLiteral("结算员：") + s.SettlerName, sign}), A4Body);
    // The line to sign on runs from the label to the right edge, at the foot of the row.
    const int signX = L + W / 2 + C.Px(1) + C.TextWidth(sign, A4Body);
    C.Line(signX, L + W, C.Y - C.Pitch(A4Body) / 6);
    C.PageHead = nullptr;
}

// ---- The 80 mm roll --------------------------------------------------------------------

constexpr int RollBody = 9;
constexpr int RollTitle = 12;

class TRollSlip {
public:
    TRollSlip(TComposer& c, int width)
        : C(c)
        , W(std::max(1, width))
    {
    }

    void Compose(const TSettlementSlip& s);

private:
    void Line(const QString& text, TAlign align = TAlign::Left, int points = RollBody)
    {
        C.Row({{0, W, text, align}}, points);
    }

    // The label (or a line's description) at the left, the amount at the right of the same
    // line; on two lines when both do not fit.
    void Pair(const QString& left, const QString& right)
    {
        const int rightWidth = std::min(W, C.TextWidth(right, RollBody));
        const int gap = C.ByteWidth(RollBody);
        if (left.isEmpty() || C.TextWidth(left, RollBody) + gap + rightWidth <= W) {
            C.Row({{0, std::max(1, W - rightWidth - gap), left, TAlign::Left}, {W - rightWidth, rightWidth, right, TAlign::Right}},
                  RollBody);
            return;
        }
        Line(left);
        Line(right, TAlign::Right);
    }

    void Rule() { C.Rule(0, W); }

    TComposer& C;
    const int W;
};

void TRollSlip::Compose(const TSettlementSlip& s)
{
    const TOrderMoney& o = s.Order;
    Line(s.TheUnit.TheUnitName, TAlign::Center, RollTitle);
    Line(QStringLiteral("地址：") + s.TheUnit.Address, TAlign::Center);
    Line(QStringLiteral("电话：") + s.TheUnit.Phone, TAlign::Center);
    C.Skip(C.PxY(1));
    Line(QStringLiteral("机动车维修结算单"), TAlign::Center, RollTitle);
    Rule();
    Line(QStringLiteral("单号：%1").arg(o.Id));
    Line(QStringLiteral("结算日期：") + SettleDateText(o));
    Line(QStringLiteral("车牌：") + o.CarNo);
    Line(QStringLiteral("车主：") + o.CarOwner);
    Line(QStringLiteral("电话：") + o.Phone);
    Line(QStringLiteral("里程：") + MileageText(o));
    Line(QStringLiteral("送修日期：") + RepairDateText(o));
    Line(QStringLiteral("故障描述：") + o.Fault);
    Rule();

    // A line of a table is its name, then what it counts and its amount.
    Line(QStringLiteral("材料（名称 规格 / 数量 × 单价  金额）"));
    int n = 0;
    for (const TSalesLineRead& p : o.Parts) {
        Line(QStringLiteral("%1. %2 %3").arg(++n).arg(p.CommodityName, p.StandardName).trimmed());
        Pair(QStringLiteral("   %1%2 × %3").arg(p.OutCount, p.UnitName, p.OutPrice), PartAmount(p));
    }
    if (o.Parts.isEmpty())
        Line(QStringLiteral("   （无）"));
    Rule();
    Line(QStringLiteral("工时（项目 维修工 / 工时 × 单价  金额）"));
    n = 0;
    for (const TLabourLineRead& l : o.Labour) {
        const QString item = QStringLiteral("%1. %2 %3").arg(++n).arg(l.Item, l.WorkerName).trimmed();
        if (l.Hours.isEmpty() && l.Rate.isEmpty()) {   // a fixed price: its amount beside it
            Pair(item, l.Amount);
            continue;
        }
        Line(item);
        Pair(QStringLiteral("   %1工时 × %2").arg(l.Hours.isEmpty() ? QStringLiteral("-") : l.Hours,
                                                  l.Rate.isEmpty() ? QStringLiteral("-") : l.Rate),
             l.Amount);
    }
    if (o.Labour.isEmpty())
        Line(QStringLiteral("   （无）"));
    Rule();

    Pair(QStringLiteral("材料费："), AmountText(o.PartsTotal));
    Pair(QStringLiteral("工时费："), AmountText(o.LabourTotal));
    Pair(QStringLiteral("优惠："), AmountText(o.Discount));
    Pair(QStringLiteral("应收："), AmountText(o.Due));
    Line(QStringLiteral("大写：") + CapitalAmount(o.DueCents));
    Rule();

    Line(QStringLiteral("收款"));
    for (const TPaymentRead& p : o.Payments)
        Pair(QStringLiteral("%1 %2 %3").arg(TicketMomentText(p.Time), KindText(p), p.MethodName), p.Amount);
    if (o.Payments.isEmpty())
        Line(QStringLiteral("   （无）"));
    Pair(QStringLiteral("已收："), AmountText(o.Paid));
    Pair(QStringLiteral("欠款："), AmountText(o.Owed));
    Rule();

    Line(QStringLiteral("结算员：") + s.SettlerName);
    C.Skip(C.PxY(8));
    const QString sign = QStringLiteral("客户签字：");
    Line(sign);
    C.Line(std::min(W, C.TextWidth(sign, RollBody)), W, C.Y - C.Pitch(RollBody) / 6);
    C.Skip(C.PxY(10));   // room to tear the slip off below the signature
}

// Draws what was composed, page by page.
TPrintOutcome Draw(TPrintBackend& backend, const QVector<TSlipMark>& marks)
{
    if (!backend.BeginDoc())
        return TPrintOutcome::NotStarted;
    try {
        TPrinter p(backend);
        const double mmX = 25.4 / backend.DpiX();
        const double mmY = 25.4 / backend.DpiY();
        const int top = backend.PhysicalTopOffset();
        int page = 1;
        for (const TSlipMark& m : marks) {
            for (; page < m.Page; ++page) {
                if (!backend.NewPage()) {
                    backend.EndDoc();
                    return TPrintOutcome::NotFinished;
                }
            }
            if (m.IsLine)
                p.PrintLine(m.X * mmX, m.Y * mmY, m.X2 * mmX, m.Y * mmY);
            else   // a text's y is measured from the sheet's top edge
                p.PrintText(m.Text, m.Points, TAlign::Left, (m.Y + top) * mmY, m.X * mmX);
        }
    } catch (...) {
        backend.EndDoc();   // the printer is never left inside a document
        throw;
    }
    return backend.EndDoc() ? TPrintOutcome::Printed : TPrintOutcome::NotFinished;
}

}   // namespace

TSettlementSlip NewSettlementSlip(const TOrderMoney& order)
{
    TSettlementSlip s;
    s.TheUnit = Symbol.TheUnit;
    s.Order = order;
    s.SettlerName = order.SettlerName.isEmpty() ? Symbol.User.UserName : order.SettlerName;
    s.Moment = Clock::Now();
    return s;
}

TSlipLayout SlipLayoutSetting(const QString& settingsPath)
{
    TXmlFile xml;
    if (!xml.Load(settingsPath))
        return TSlipLayout::A4;
    const QString value = xml.Text(QStringLiteral("sliplayout")).simplified().remove(QLatin1Char(' ')).toLower();
    return value == QStringLiteral("80mm") || value == QStringLiteral("80") ? TSlipLayout::Roll80 : TSlipLayout::A4;
}

TPrintOutcome PrintSettlementSlip(TPrintBackend& backend, const TSettlementSlip& slip, TSlipLayout layout)
{
    if (layout == TSlipLayout::Roll80) {
        // The roll's width first, so that the layout measures against it; its length once known.
        backend.SetPaper(RollWidthMm, 297.0, RollMarginMm);
        TComposer c(backend, TPrinter::MmToPixels(2, backend.DpiY()), 0);
        TRollSlip(c, backend.PageWidth()).Compose(slip);
        const double length = c.Y * 25.4 / backend.DpiY() + 2 * RollMarginMm;
        backend.SetPaper(RollWidthMm, std::max(length, RollWidthMm), RollMarginMm);
        return Draw(backend, c.Marks);
    }

    // A4: the body ends 12 mm above the printable area's foot, where each sheet is numbered.
    const int height = backend.PageHeight();
    const int footer = height - TPrinter::MmToPixels(10, backend.DpiY());
    TComposer c(backend, TPrinter::MmToPixels(6, backend.DpiY()), footer - TPrinter::MmToPixels(2, backend.DpiY()));
    const int width = backend.PageWidth();
    TA4Slip(c, width).Compose(slip);
    QVector<TSlipMark> marks = c.Marks;
    const int byte = c.ByteWidth(9);
    for (int page = 1; page <= c.Pages; ++page) {
        TSlipMark m;
        m.Page = page;
        m.Y = footer;
        m.Points = 9;
        m.Text = QStringLiteral("单号：%1    第%2页 共%3页").arg(slip.Order.Id).arg(page).arg(c.Pages);
        m.X = std::max(0, (width - Gbk::ByteLength(m.Text) * byte) / 2);
        marks << m;
    }
    std::stable_sort(marks.begin(), marks.end(), [](const TSlipMark& a, const TSlipMark& b) { return a.Page < b.Page; });
    return Draw(backend, marks);
}

bool PrintSlip(const TSettlementSlip& input, QString* info, QString* error)
{
    TSettlementSlip slip = input;
    if (!slip.Moment.isValid())
        slip.Moment = Clock::Now();
    const TSlipLayout layout = SlipLayoutSetting(SettingsPath());
    return PrintDocument(
        QStringLiteral("结算单"), slip.Moment,
        [&slip, layout](TPrintBackend& backend) { return PrintSettlementSlip(backend, slip, layout); }, info, error);
}

bool PrintSlipReported(const TSettlementSlip& slip)
{
    QString info;
    QString error;
    const bool ok = PrintSlip(slip, &info, &error);
    if (!ok)
        ShowError(error);
    else if (!info.isEmpty())
        ShowMsg(info, Texts::CaptionInfo);
    return ok;
}

TRepairTicket TicketOfOrder(const TOrderMoney& order)
{
    TRepairTicket t = NewRepairTicket();
    t.UserName = order.OperatorName;
    t.CarOwner = order.CarOwner;
    t.CarNo = order.CarNo;
    t.Phone = order.Phone;
    t.Oil = order.Oil;
    t.Quote = order.Quote;
    t.Earnest = order.Earnest;
    t.Accepter = order.AccepterName;
    t.Fault = order.Fault;
    t.Memo = order.Memo;
    t.OrderId = order.Id;
    t.BillDate = order.RepairDate;
    return t;
}

namespace {

// The order read afresh and its document printed; the user told the outcome.
void PrintOfOrder(qint64 repairId, const QString& kind,
                  const std::function<bool(const TOrderMoney&, QString*, QString*)>& print)
{
    RunGuarded([&] {
        const std::optional<TOrderMoney> order = ReadOrderMoney(*Pool, repairId);
        if (!order) {
            ShowMsg(QStringLiteral("维修单 %1 不存在，可能已被删除。").arg(repairId), Texts::CaptionWarning, TMsgIcon::Warning);
            return;
        }
        QString info, error;
        if (!print(*order, &info, &error)) {
            ShowError(error);
            return;
        }
        ShowMsg(info.isEmpty() ? QStringLiteral("维修单 %1 的%2已打印。").arg(repairId).arg(kind) : info,
                Texts::CaptionInfo, TMsgIcon::Information);
    });
}

}   // namespace

void PrintSlipOfOrder(qint64 repairId)
{
    PrintOfOrder(repairId, QStringLiteral("结算单"), [](const TOrderMoney& order, QString* info, QString* error) {
        return PrintSlip(NewSettlementSlip(order), info, error);
    });
}

void PrintTicketOfOrder(qint64 repairId)
{
    PrintOfOrder(repairId, QStringLiteral("派工单"), [](const TOrderMoney& order, QString* info, QString* error) {
        return PrintTicket(TicketOfOrder(order), info, error);
    });
}
