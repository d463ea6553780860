/*
 * A toolbar of fixed-size tool buttons docked across the top of its parent. Which buttons exist
 * follows one option set, which are enabled follows a second set, and the paging buttons follow
 * the page index and count. Glyphs are painted at run time and cached per name. A click updates
 * the enabled set and page index, exposes the clicked option in FOption while OnClick is emitted,
 * then resets it. The close button may then close the parent window, asking first while 保存 is
 * still enabled.
 */
#include "DataTool.h"

#include "ControlHead.h"
#include "Product.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

const QString TDataToolBar::CloseQuestion = QStringLiteral("正处于新增或编辑状态\r\n\r\n是否强制退出？");
const QString TDataToolBar::CloseCaption = QStringLiteral("请注意");
// Name of the dynamic property a parent window sets to take over the unsaved-data question on
// close; ButtonClick reads it.
const char* const TDataToolBar::AsksOnClose = "tarnwellAsksOnClose";

// ---- Pictures ---------------------------------------------------------------------------
// Drawn once at run time, 24 × 24 each; the disabled picture is the normal one in grey.

namespace {

// Fills a triangle 8 pixels wide spanning y 5 to 19; left puts the tip at x and the base at x + 8,
// otherwise the base is at x and the tip at x + 8.
void Triangle(QPainter& p, bool left, int x)
{
    QPolygon t;
    if (left)
        t << QPoint(x + 8, 5) << QPoint(x + 8, 19) << QPoint(x, 12);
    else
        t << QPoint(x, 5) << QPoint(x, 19) << QPoint(x + 8, 12);
    p.drawPolygon(t);
}

// A white sheet outline with its top-right corner cut diagonally by 5 pixels, plus the two lines
// of the fold.
void Page(QPainter& p, const QRect& r)
{
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    QPolygon g;
    g << r.topLeft() << QPoint(r.right() - 5, r.top()) << QPoint(r.right(), r.top() + 5) << r.bottomRight()
      << r.bottomLeft();
    p.drawPolygon(g);
    p.drawLine(r.right() - 5, r.top(), r.right() - 5, r.top() + 5);
    p.drawLine(r.right() - 5, r.top() + 5, r.right(), r.top() + 5);
}

// Body in c with a darker rim, a white label over the top half and a small dark shutter in the
// bottom third, centred.
void Floppy(QPainter& p, const QRect& r, const QColor& c)
{
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawRect(r);
    p.setBrush(Qt::white);
    p.drawRect(r.left() + 3, r.top(), r.width() - 6, r.height() / 2 - 1);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(r.left() + r.width() / 2 - 2, r.bottom() - r.height() / 3, 4, r.height() / 3);
}

void Plus(QPainter& p, int cx, int cy, const QColor& c)
{
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(cx - 4, cy, cx + 4, cy);
    p.drawLine(cx, cy - 4, cx, cy + 4);
}

// Each known name paints its own 24 × 24 glyph; any other name, empty included, gets a plain
// square outline, so an unknown name still yields a picture.
void DrawGlyph(QPainter& p, const QString& name)
{
    const QColor blue(30, 90, 170), green(30, 140, 60), red(200, 40, 40), dark(60, 60, 60);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (name == QLatin1String("BMP_FIND")) {
        p.setPen(QPen(dark, 2));
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QPoint(10, 10), 6, 6);
        p.setPen(QPen(QColor(120, 80, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(15, 15, 21, 21);
    } else if (name == QLatin1String("BMP_REFRESH")) {
        p.setPen(QPen(green, 3, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRect(4, 4, 16, 16), 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygon() << QPoint(15, 2) << QPoint(22, 6) << QPoint(15, 11));
    } else if (name == QLatin1String("BMP_COPY")) {
        Page(p, QRect(3, 2, 12, 15));
        Page(p, QRect(9, 7, 12, 15));
    } else if (name == QLatin1String("BMP_SAVE")) {
        Floppy(p, QRect(3, 3, 18, 18), blue);
    } else if (name == QLatin1String("BMP_SAVEALL")) {
        Floppy(p, QRect(2, 2, 14, 14), blue.lighter(130));
        Floppy(p, QRect(8, 8, 14, 14), blue);
    } else if (name == QLatin1String("BMP_NEW")) {
        Page(p, QRect(4, 2, 14, 19));
        Plus(p, 17, 17, green);
    } else if (name == QLatin1String("BMP_EDIT")) {
        Page(p, QRect(3, 2, 14, 19));
        p.setPen(QPen(QColor(220, 150, 30), 4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(9, 18, 20, 7);
        p.setPen(QPen(dark, 2));
        p.drawLine(7, 20, 9, 18);
    } else if (name == QLatin1String("BMP_UNDO")) {
        p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath path(QPointF(9, 9));
        path.cubicTo(QPointF(20, 7), QPointF(23, 18), QPointF(13, 20));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawPolygon(QPolygon() << QPoint(2, 9) << QPoint(10, 3) << QPoint(10, 15));
    } else if (name == QLatin1String("BMP_DELETE")) {
        p.setPen(QPen(red, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(5, 5, 19, 19);
        p.drawLine(19, 5, 5, 19);
    } else if (name == QLatin1String("BMP_FIRST")) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawRect(4, 5, 3, 14);
        Triangle(p, true, 8);
        Triangle(p, true, 14);
    } else if (name == QLatin1String("BMP_PREVIOUS")) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        Triangle(p, true, 8);
    } else if (name == QLatin1String("BMP_NEXT")) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        Triangle(p, false, 8);
    } else if (name == QLatin1String("BMP_LAST")) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        Triangle(p, false, 2);
        Triangle(p, false, 8);
        p.drawRect(17, 5, 3, 14);
    } else if (name == QLatin1String("BMP_PRINT")) {
        Page(p, QRect(7, 2, 10, 8));
        p.setPen(QPen(dark, 1));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(3, 9, 18, 8);
        p.setBrush(Qt::white);
        p.drawRect(6, 15, 12, 6);
    } else if (name == QLatin1String("BMP_EXPORT")) {
        Page(p, QRect(2, 2, 13, 19));
        p.setPen(QPen(green, 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(10, 13, 18, 13);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygon() << QPoint(17, 8) << QPoint(23, 13) << QPoint(17, 18));
    } else if (name == QLatin1String("BMP_CLOSE")) {
        p.setPen(QPen(dark, 1));
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(5, 2, 12, 20);
        p.setBrush(QColor(230, 200, 80));
        p.drawEllipse(QPoint(14, 12), 1, 1);
        p.setPen(QPen(red, 2));
        p.drawLine(18, 8, 22, 12);
        p.drawLine(22, 12, 18, 16);
    } else if (name == QLatin1String("BMP_ADDTOLIST")) {
        p.setPen(QPen(dark, 2));
        for (int y = 5; y <= 17; y += 6)
            p.drawLine(3, y, 13, y);
        Plus(p, 17, 17, green);
    } else {
        p.setPen(QPen(dark, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 3, 17, 17);
    }
}

QImage Grey(const QImage& normal)
{
    // Converted to non-premultiplied ARGB32 so each pixel's colour can be read and written
    // directly.
    QImage g = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < g.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(g.scanLine(y));
        for (int x = 0; x < g.width(); ++x) {
            // Colours are squeezed into the light half and alpha is cut by a third: white gives
            // 128 + 255 / 2 = 255, black gives 128, and an opaque pixel's alpha of 255 becomes
            // 170.
            const int v = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(v, v, v, qAlpha(line[x]) * 2 / 3);
        }
    }
    return g;
}

}   // namespace

// Returns a 48 × 24 strip with the normal glyph on the left and its grey version on the right;
// Rebuild cuts it into the two icon states. Each name is drawn once and kept in a function-local
// cache that is never emptied, unknown names included.
QPixmap ToolBitmap(const QString& resourceName)
{
    static QHash<QString, QPixmap> cache;
    const auto it = cache.constFind(resourceName);
    if (it != cache.constEnd())
        return *it;
    QImage normal(24, 24, QImage::Format_ARGB32_Premultiplied);
    normal.fill(Qt::transparent);
    {
        // The painter is closed in its own scope before the image is read again below.
        QPainter p(&normal);
        DrawGlyph(p, resourceName);
    }
    QImage both(48, 24, QImage::Format_ARGB32_Premultiplied);
    both.fill(Qt::transparent);
    {
        QPainter p(&both);
        p.drawImage(0, 0, normal);
        p.drawImage(24, 0, Grey(normal));
    }
    const QPixmap pm = QPixmap::fromImage(both);
    cache.insert(resourceName, pm);
    return pm;
}

// ---- The toolbar ------------------------------------------------------------------------

namespace {

// One row per button: the option it stands for, its caption and the glyph name handed to
// ToolBitmap.
struct TTableEntry {
    TOption Option;
    const char* Caption;
    const char* Bitmap;
};

// Layout order, left to right; it differs from the ordinals at 复制 and 加入.
const TTableEntry Table[ButtonCount] = {
    {opFind, "查询", "BMP_FIND"},           {opRefresh, "刷新", "BMP_REFRESH"},     {opSave, "保存", "BMP_SAVE"},
    {opSaveAll, "存盘", "BMP_SAVEALL"},     {opCopy, "复制", "BMP_COPY"},           {opNew, "新增", "BMP_NEW"},
    {opEdit, "编辑", "BMP_EDIT"},           {opUndo, "撤消", "BMP_UNDO"},           {opDelete, "删除", "BMP_DELETE"},
    {opFirst, "第一页", "BMP_FIRST"},       {opPrevious, "上一页", "BMP_PREVIOUS"}, {opNext, "下一页", "BMP_NEXT"},
    {opLast, "最后页", "BMP_LAST"},         {opPrint, "打印", "BMP_PRINT"},         {opExport, "导出", "BMP_EXPORT"},
    {opAddToList, "加入", "BMP_ADDTOLIST"}, {opClose, "关闭", "BMP_CLOSE"},
};

// RefreshState recomputes these four from the page index and count every time, so no enabled set
// can switch them on or off directly.
constexpr TOptions PagingOptions = OptionBit(opFirst) | OptionBit(opPrevious) | OptionBit(opNext) | OptionBit(opLast);
// Cleared from the enabled set whenever Rebuild runs, so a change of the visible buttons starts
// with no editing action available.
constexpr TOptions EditOptions = OptionBit(opUndo) | OptionBit(opSave) | OptionBit(opSaveAll) | OptionBit(opCopy)
    | OptionBit(opEdit) | OptionBit(opDelete);

}   // namespace

// Button infos follow Table's order, which is also the order the buttons are placed in.
TDataToolBar::TDataToolBar(QWidget* parent)
    : QWidget(parent)
{
    for (int i = 0; i < ButtonCount; ++i) {
        FButtons[size_t(i)].Caption = QString::fromUtf8(Table[i].Caption);
        FButtons[size_t(i)].Option = Table[i].Option;
        FButtons[size_t(i)].BitmapName = QString::fromUtf8(Table[i].Bitmap);
    }
    setFont(SongPointFont(9));
    setFixedHeight(ButtonSize);
    setAutoFillBackground(true);
    // The filter sits on the parent so the bar can follow its width on every resize.
    if (parent)
        parent->installEventFilter(this);
    Dock();

    // Rebuild clears the edit options; assigning FEnableds afterwards re-enables every shown
    // button, and with page 1 of 1 RefreshState then disables all four paging buttons.
    Rebuild();
    FEnableds = FOptions;
    FPageCount = 1;
    FPageIndex = 1;
    RefreshState();
}

void TDataToolBar::Dock()
{
    if (QWidget* p = parentWidget())
        setGeometry(0, 0, p->width(), ButtonSize);
}

bool TDataToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the parent's resizes matter; the event is still passed on rather than swallowed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        Dock();
    return QWidget::eventFilter(watched, event);
}

// Linear search over the fixed list; returns null when the option's button is not currently shown.
QToolButton* TDataToolBar::Button(TOption option) const
{
    for (const TButtonInfo& b : FButtons)
        if (b.Option == option)
            return b.Button;
    return nullptr;
}

void TDataToolBar::SetOptions(TOptions options)
{
    // Each setter returns early on an unchanged value; page values are stored unchecked, so
    // RefreshState alone decides the paging buttons from them.
    if (options == FOptions)
        return;
    FOptions = options;
    Rebuild();
}

void TDataToolBar::SetEnableds(TOptions enableds)
{
    if (enableds == FEnableds)
        return;
    FEnableds = enableds;
    RefreshState();
}

void TDataToolBar::SetPageCount(int n)
{
    if (n == FPageCount)
        return;
    FPageCount = n;
    RefreshState();
}

void TDataToolBar::SetPageIndex(int n)
{
    if (n == FPageIndex)
        return;
    FPageIndex = n;
    RefreshState();
}

// Creates buttons for options newly in FOptions and deletes those no longer in it, leaving
// existing ones alone. It then lays out all present buttons left to right in Table order with no
// gaps.
void TDataToolBar::Rebuild()
{
    for (int i = 0; i < ButtonCount; ++i) {
        TButtonInfo& info = FButtons[size_t(i)];
        const bool wanted = HasOption(FOptions, info.Option);
        if (wanted && !info.Button) {
            auto* b = new QToolButton(this);
            b->setText(info.Caption);
            const QPixmap pm = ToolBitmap(info.BitmapName);
            QIcon icon;
            icon.addPixmap(pm.copy(0, 0, 24, 24), QIcon::Normal);
            icon.addPixmap(pm.copy(24, 0, 24, 24), QIcon::Disabled);
            b->setIcon(icon);
            b->setIconSize(QSize(24, 24));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setAutoRaise(true);
            b->setFixedSize(ButtonSize, ButtonSize);
            b->setCursor(Qt::PointingHandCursor);
            b->setFocusPolicy(Qt::NoFocus);
            b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
            // Named from the glyph name after its four-letter prefix, so BMP_SAVE gives btnSAVE.
            b->setObjectName(QStringLiteral("btn") + info.BitmapName.mid(4));
            // The index, not the option, is captured; ButtonClick reads FButtons at that index,
            // which never changes for this button.
            connect(b, &QToolButton::clicked, this, [this, i]() { ButtonClick(i); });
            b->show();
            info.Button = b;
            // A new button starts enabled and a deleted one leaves the enabled set, unless the
            // edit clearing below overrides that.
            FEnableds |= OptionBit(info.Option);
        } else if (!wanted && info.Button) {
            delete info.Button;
            info.Button = nullptr;
            FEnableds &= ~OptionBit(info.Option);
        }
    }
    int x = 0;
    for (TButtonInfo& info : FButtons) {
        if (!info.Button)
            continue;
        info.Button->move(x, 0);
        x += ButtonSize;
    }
    FEnableds &= ~EditOptions;
    RefreshState();
}

void TDataToolBar::RefreshState()
{
    // Paging bits are rebuilt from scratch: on page 2 of 3 all four are on, on page 3 of 3 only
    // first and previous, and with a count of 0 or 1 none.
    FEnableds &= ~PagingOptions;
    if (FPageIndex > 1)
        FEnableds |= OptionBit(opFirst) | OptionBit(opPrevious);
    if (FPageIndex < FPageCount)
        FEnableds |= OptionBit(opNext) | OptionBit(opLast);
    // Bits for options without a button stay in FEnableds but have no button to act on.
    for (TButtonInfo& info : FButtons)
        if (info.Button)
            info.Button->setEnabled(HasOption(FEnableds, info.Option));
}

// Beeps, then counts any answer other than No as consent to close.
bool TDataToolBar::AskClose()
{
    QApplication::beep();
    return AskYesNo(CloseQuestion, CloseCaption) != TMsgAnswer::No;
}

// Updates the enabled set as a small edit-state machine. For example, 新增 or 编辑 disables both and
// enables 撤消 and 保存, while 保存 or 撤消 reverse that. Paging buttons move the index before the window
// hears of the click, so its handler already sees the new page.
void TDataToolBar::ButtonClick(int index)
{
    const TButtonInfo& info = FButtons[size_t(index)];
    QToolButton* sender = info.Button;
    FOption = info.Option;
    bool closeParent = false;
    const auto add = [this](TOption o) { FEnableds |= OptionBit(o); };
    const auto remove = [this](TOption o) { FEnableds &= ~OptionBit(o); };
    switch (FOption) {
    case opSave:
        remove(opSave);
        remove(opUndo);
        add(opNew);
        add(opSaveAll);
        break;
    case opSaveAll: remove(opSaveAll); break;
    case opNew:
        remove(opNew);
        remove(opEdit);
        add(opUndo);
        add(opSave);
        break;
    case opEdit:
        remove(opEdit);
        remove(opNew);
        add(opUndo);
        add(opSave);
        break;
    case opUndo:
        remove(opSave);
        remove(opUndo);
        add(opNew);
        break;
    // Previous and next stop at the ends; first and last set the index directly, so last with a
    // count of 0 sets index 0.
    case opFirst: FPageIndex = 1; break;
    case opPrevious:
        if (FPageIndex > 1)
            --FPageIndex;
        break;
    case opNext:
        if (FPageIndex < FPageCount)
            ++FPageIndex;
        break;
    case opLast: FPageIndex = FPageCount; break;
    case opClose: {
        // Close acts only when the parent is a top-level window; the condition short-circuits, so
        // AskClose runs only when the property is unset and 保存 is still enabled.
        QWidget* p = parentWidget();
        // A window that watches its own fields (AsksOnClose) asks in its close event, only when
        // something typed would be lost; otherwise 保存 still enabled stands for "editing".
        if (p && p->isWindow())
            closeParent = p->property(AsksOnClose).toBool() || !HasOption(FEnableds, opSave) || AskClose();
        break;
    }
    default: break;
    }
    // Refreshed before emitting so handlers see the buttons already updated.
    RefreshState();
    // Tracks the toolbar across the emit; after deletion it reads null, and the remaining steps,
    // closing included, are skipped.
    QPointer<TDataToolBar> alive(this);
    emit OnClick(sender);
    if (!alive)
        return;   // the window's handler destroyed us
    // FOption is meaningful only during the emit; outside a click it reads opNone.
    FOption = opNone;
    // The window closes only after it has seen the click.
    if (closeParent)
        if (QWidget* p = parentWidget())
            p->close();
}

// A left release inside the bar's own area, away from its buttons, is reported as a click with the
// toolbar itself as sender and no option, so handlers can tell it apart from a button click.
void TDataToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    FOption = opNone;
    emit OnClick(this);
}
