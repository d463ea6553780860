/*
 * A lookup field drawn by hand: caption text, a white box with the chosen name, and an icon button
 * at the right end whose width equals the field's height. Pressing the button or typing opens a
 * drop-down TStringGrid on the parent widget. The grid is filled from the lent data set through
 * the lookup functions for DicName, and TypeKey drives it from the field and, through the event
 * filter, from the grid itself. Pick copies a row's ID and name into FID and FText, and each way
 * of closing the list runs CloseList, which schedules the grid and menu for deletion and emits
 * OnAfterSelect. FBusy marks the moments when the grid loses the focus to the menu, an error or
 * the search box without the list closing.
 */
#include "Triple.h"

#include "ControlHead.h"
#include "ConPool.h"
#include "Gbk.h"
#include "Lookups.h"
#include "StringGrid.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

const QString TTriple::SearchCaption = QStringLiteral("查询");
const QString TTriple::SearchPrompt = QStringLiteral("请输入查询关键词");
const QString TTriple::ListTip = QStringLiteral("双击返回选中行,右键可取消");

TTriple::TTriple(QWidget* parent)
    : QWidget(parent)
{
    FCaption = QStringLiteral("编号");
    FCaptionColor = palette().color(QPalette::WindowText);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(11);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(190, 22);
    setAccessibleName(FCaption);
}

TTriple::~TTriple()
{
    // The grid and menu are children of the parent widget, not of the field, so they would outlive
    // it; a QPointer already cleared by their deletion makes these deletes do nothing.
    delete FGrid.data();
    delete FMenu.data();
}

QIcon TTriple::DefaultIcon()
{
    // A small grid with a pointer: "choose from a list".
    QPixmap p(22, 22);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(127, 157, 185));
    g.setBrush(QColor(236, 242, 248));
    g.drawRect(3, 4, 15, 13);
    g.drawLine(3, 8, 18, 8);
    g.drawLine(3, 12, 18, 12);
    g.drawLine(8, 4, 8, 17);
    g.setBrush(QColor(60, 90, 140));
    const QPoint arrow[3] = {QPoint(12, 18), QPoint(20, 18), QPoint(16, 21)};
    g.drawPolygon(arrow, 3);
    return QIcon(p);
}

// ---- Properties ----------------------------------------------------------------------

void TTriple::SetCaption(const QString& caption)
{
    // Captions that differ only in letter case count as equal, so such a change is ignored.
    if (FCaption.compare(caption, Qt::CaseInsensitive) == 0)
        return;
    FCaption = caption;
    setAccessibleName(caption);   // screen readers and UI automation read the caption
    update();
}

void TTriple::SetCaptionColor(const QColor& color)
{
    if (FCaptionColor == color)
        return;
    FCaptionColor = color;
    update();
}

void TTriple::SetFont(const QFont& f)
{
    if (font() == f)
        return;
    setFont(f);
    update();
}

void TTriple::SetIcon(const QIcon& icon)
{
    if (FIcon.cacheKey() == icon.cacheKey())
        return;
    FIcon = icon;
    update();
}

void TTriple::SetText(const QString& text)
{
    if (FText.compare(text, Qt::CaseInsensitive) == 0)
        return;
    FText = text;
    setAccessibleDescription(text);
    update();
}

void TTriple::SetID(const QString& id)
{
    // Unlike the other setters this neither repaints nor sets an accessible text, because the ID
    // is not drawn.
    if (FID.compare(id, Qt::CaseInsensitive) != 0)
        FID = id;
}

void TTriple::SetSpacing(int spacing)
{
    if (FSpacing == spacing)
        return;
    FSpacing = spacing;
    update();
}

void TTriple::SetFlat(bool flat)
{
    if (FFlat == flat)
        return;
    FFlat = flat;
    update();
}

void TTriple::SetTextWidth(int width)
{
    if (FTextWidth == width)
        return;
    FTextWidth = width;
    AdjustWidth();
}

void TTriple::AdjustWidth()
{
    // The button is as wide as the field is high, with 2 pixels before it; e.g. caption 28,
    // spacing 5 and text width 130 at height 22 give 28 + 5 + 130 + 22 + 2 = 187.
    resize(CaptionWidth() + FSpacing + FTextWidth + height() + 2, height());
    update();
}

int TTriple::CaptionWidth() const
{
    // The caption gets one average character width per byte of its GBK form, so each Chinese
    // character, two bytes in GBK, gets two widths; e.g. 编号 gets four.
    return Gbk::ByteLength(FCaption) * fontMetrics().averageCharWidth();
}

// ---- Mouse ---------------------------------------------------------------------------

bool TTriple::OnButton(const QPoint& p) const
{
    // The button is the square of side height() at the right end of the field.
    return p.x() > width() - height();
}

void TTriple::SetMouse(TMouse state)
{
    FMouse = state;
    setCursor(state == TMouse::Normal ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void TTriple::mouseMoveEvent(QMouseEvent* e)
{
    if (OnButton(e->position().toPoint())) {
        if (FMouse != TMouse::Hover)
            SetMouse(TMouse::Hover);
    } else {
        // Off the button only the cursor changes back; the hover state stays until the mouse
        // leaves the field.
        setCursor(Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(e);
}

void TTriple::mousePressEvent(QMouseEvent* e)
{
    // The FMouse test keeps a press that arrives while already pressed from running the action
    // again; the release sets Hover, which allows the next press.
    if (e->button() == Qt::LeftButton && FMouse != TMouse::Pressed && OnButton(e->position().toPoint())) {
        SetMouse(TMouse::Pressed);
        // The button's action runs on the press, not on the release.
        RunGuarded([this] { ButtonPressed(); });
    }
    QWidget::mousePressEvent(e);
}

void TTriple::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && FMouse != TMouse::Hover && OnButton(e->position().toPoint()))
        SetMouse(TMouse::Hover);
    QWidget::mouseReleaseEvent(e);
}

void TTriple::leaveEvent(QEvent* e)
{
    if (FMouse != TMouse::Normal)
        SetMouse(TMouse::Normal);
    QWidget::leaveEvent(e);
}

void TTriple::ButtonPressed()
{
    // The signals come in this order so that a window can set DicName or lend a data set in
    // OnBeforeSelect before OpenList and Fill read them.
    emit OnBeforeSelect(this);
    if (FShowGrid)
        OpenList();
    emit OnIconClick(this);
}

// ---- The list ------------------------------------------------------------------------

TStringGrid* TTriple::ListGrid() const
{
    return FGrid;
}

QMenu* TTriple::ListMenu() const
{
    return FMenu;
}

void TTriple::OpenList()
{
    QWidget* parent = parentWidget();
    // An open list is not opened twice, and a field with no parent has nowhere to put one.
    if (FGrid || !parent)
        return;

    FMenu = new QMenu(parent);
    const QString names[5] = {QStringLiteral("查询"), QStringLiteral("刷新"), QStringLiteral("选中"),
                              QStringLiteral("新增"), QStringLiteral("取消")};
    QAction* actions[5];
    for (int i = 0; i < 5; ++i)
        actions[i] = FMenu->addAction(names[i]);
    connect(actions[0], &QAction::triggered, this, Guarded(this, &TTriple::Search));
    connect(actions[1], &QAction::triggered, this, Guarded(this, &TTriple::RefreshList));
    connect(actions[2], &QAction::triggered, this, Guarded(this, &TTriple::Pick));
    // The 新增 action is shown only when OnNewClick has a connection at the moment the list opens,
    // so a connection made later shows from the next list on.
    connect(actions[3], &QAction::triggered, this, Guarded([this](bool) { emit OnNewClick(this); }));
    // A window that adds no entries offers no 新增.
    actions[3]->setVisible(isSignalConnected(QMetaMethod::fromSignal(&TTriple::OnNewClick)));
    connect(actions[4], &QAction::triggered, this, Guarded(this, &TTriple::CloseList));

    FGrid = new TStringGrid(parent);
    FGrid->setAccessibleName(FCaption);
    FGrid->setToolTip(ListTip);
    FGrid->SetDefaultRowHeight(16);
    FGrid->SetColCount(2);
    FGrid->SetRowCount(2);
    FGrid->SetRowSelect(true);
    FGrid->SetCells(0, 0, QStringLiteral("编号"));
    FGrid->SetCells(1, 0, FCaption);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& pos) {
                if (!FGrid || !FMenu)
                    return;
                // FBusy keeps the grid's loss of focus to the menu from closing the list while
                // exec runs.
                FBusy = true;
                FMenu->exec(FGrid->viewport()->mapToGlobal(pos));
                FBusy = false;
            }));
    connect(FGrid, &TStringGrid::CellDoubleClicked, this, Guarded([this](int, int) { Pick(); }));
    // The filter sends the grid's keys through TypeKey and closes the list when the grid loses the
    // focus.
    FGrid->installEventFilter(this);

    // Downwards when there is at least as much room below as above, else upwards.
    const int above = y();
    const int below = parent->height() - y() - height();
    int top, h;
    // For example, a field at y 300 and height 22 in a parent 400 high has 300 pixels above and 78
    // below, so the list opens upwards, 200 high, at top 98.
    if (below >= above) {
        top = y() + height() + 2;
        h = qMin(200, parent->height() - top);
    } else {
        h = qMin(200, above);
        top = y() - h - 2;
    }
    FGrid->setGeometry(x(), top, width(), h);
    FGrid->SetColWidth(0, 50);
    // The name column takes the width less 60, never below 0; the default 190-wide field gives
    // 130.
    FGrid->SetColWidth(1, qMax(0, width() - 60));
    FGrid->show();
    FGrid->raise();
    QToolTip::showText(FGrid->mapToGlobal(QPoint(0, 0)), ListTip, FGrid);

    // FTyped is cleared before Fill, so a list that opens again shows every entry and not the last
    // narrowing.
    FListSQL = LookupListStatement(FDicName);
    FTyped.clear();
    Fill(nullptr);
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TTriple::Narrow(const QString& typed)
{
    FTyped = typed;
    if (FTyped.isEmpty())
        Fill(nullptr);
    else
        Fill(&FTyped);
    if (FGrid && FGrid->RowCount() > 1)
        FGrid->setCurrentCell(0, 0);
    update();
}

bool TTriple::TypeKey(QKeyEvent* e)
{
    const int key = e->key();
    const bool open = FGrid != nullptr;
    if (open && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Nothing found is nothing chosen: the list closes and the field keeps its entry.
        if (FGrid->Cells(0, FGrid->Row()).isEmpty())
            CloseList();
        else
            Pick();
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (open && key == Qt::Key_Escape) {
        CloseList();
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (open && key == Qt::Key_Backspace) {
        // Taking one character off an empty FTyped leaves it empty, so Backspace with nothing
        // typed lists every entry again.
        Narrow(FTyped.left(FTyped.size() - 1));
        return true;
    }
    const QString text = e->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!open && (printable || key == Qt::Key_Down || key == Qt::Key_F4)) {
        // ButtonPressed sends both signals but opens the list only when ShowGrid is set; without a
        // list the key is still taken.
        ButtonPressed();
        if (!FGrid)
            return true;
        // The first printable key narrows the new list to that one character.
        if (printable)
            Narrow(text);
        return true;
    }
    if (open && printable) {
        Narrow(FTyped + text);
        return true;
    }
    return false;   // the arrows and the rest: the list's own
}

void TTriple::keyPressEvent(QKeyEvent* e)
{
    bool taken = false;
    // taken is set only inside the guarded call; if TypeKey throws it stays false and the key goes
    // on to QWidget.
    RunGuarded([&] { taken = TypeKey(e); });
    if (taken)
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void TTriple::focusInEvent(QFocusEvent* e)
{
    // The repaint lets the dotted focus frame in the box follow the focus.
    update();
    QWidget::focusInEvent(e);
}

void TTriple::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void TTriple::Fill(const QString* keyword)
{
    // Without a grid, a lent data set, or a DicName that IsLookupWord accepts, the list keeps what
    // it shows.
    if (!FGrid || !FLoan || !IsLookupWord(FDicName))
        return;
    QVector<TLookupEntry> entries;
    try {
        entries = keyword ? FindLookupEntries(*FLoan.get(), FDicName, *keyword) : ReadLookupEntries(*FLoan.get(), FDicName);
    } catch (const std::exception& e) {
        // The list stays open on what it showed; the user may search again or cancel.
        FBusy = true;
        ShowError(e);
        FBusy = false;
        return;
    }
    // The entries read replace all rows; when nothing is found one blank row stays, and its empty
    // ID makes Enter close the list without picking.
    FGrid->SetRowCount(2);
    FGrid->ClearRow(1);
    if (entries.isEmpty())
        return;
    FGrid->SetRowCount(entries.size() + 1);
    for (int row = 0; row < entries.size(); ++row) {
        FGrid->SetCells(0, row + 1, QString::number(entries[row].Id));
        FGrid->SetCells(1, row + 1, entries[row].Name);
    }
}

void TTriple::Pick()
{
    if (!FGrid)
        return;
    const int row = FGrid->Row();
    if (row >= 1 && row < FGrid->RowCount()) {
        const QString id = FGrid->Cells(0, row);
        // An empty ID cell stores 1, the ID the field starts with.
        FID = id.isEmpty() ? QStringLiteral("1") : id;
        FText = FGrid->Cells(1, row);   // no letter-case test here: the picked name is shown
        setAccessibleDescription(FText);
        update();
    }
    CloseList();
}

void TTriple::Search()
{
    if (!FGrid)
        return;
    TInputRequest request;
    request.Caption = SearchCaption;
    request.Prompt = SearchPrompt;
    QString keyword;
    FBusy = true;
    AskInput(request, &keyword);   // cancelled: empty, which lists every row
    FBusy = false;
    // CloseList may have run while the search box was open, which clears FGrid, so it is tested
    // again.
    if (!FGrid || !IsLookupWord(FDicName))
        return;
    Fill(&keyword);
    if (FGrid)
        FGrid->setFocus(Qt::OtherFocusReason);
}

void TTriple::RefreshList()
{
    Fill(nullptr);
}

void TTriple::CloseList()
{
    if (!FGrid)
        return;
    // Destroyed later: the list may be closing from inside one of its own events.
    TStringGrid* grid = FGrid;
    QMenu* menu = FMenu;
    // FGrid and FMenu are cleared first, so every later test of FGrid sees the list as closed at
    // once.
    FGrid = nullptr;
    FMenu = nullptr;
    grid->removeEventFilter(this);
    grid->hide();
    grid->deleteLater();
    if (menu)
        menu->deleteLater();
    FTyped.clear();
    update();
    // OnAfterSelect follows every close, picked or not.
    emit OnAfterSelect(this);
}

bool TTriple::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FGrid && e->type() == QEvent::KeyPress) {
        bool taken = false;
        RunGuarded([&] { taken = TypeKey(static_cast<QKeyEvent*>(e)); });
        if (taken)
            return true;   // neither the grid nor the window sees it
    }
    // A loss of focus while FBusy, or to a popup or another window, keeps the list; any other loss
    // queues CloseList, so the grid is not hidden and deleted while it is still handling its own
    // focus event.
    if (watched == FGrid && e->type() == QEvent::FocusOut && !FBusy) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // A menu or another window taking the focus for a moment is no leaving.
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
            QMetaObject::invokeMethod(
                this, [this] { RunGuarded([this] { CloseList(); }); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Painting ------------------------------------------------------------------------

void TTriple::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = height();
    // The icon moves up one pixel on hover and down one while pressed.
    const int offset = FMouse == TMouse::Hover ? -1 : FMouse == TMouse::Pressed ? 1 : 0;

    const QRect caption(0, 0, CaptionWidth(), h);
    p.setPen(FCaptionColor);
    p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, FCaption);

    // The box runs from after the caption and the spacing to 2 pixels before the button; e.g.
    // width 190, height 22, caption 28 and spacing 5 give left 33 and width 190 - 22 - 2 - 33 =
    // 133.
    const QRect box(caption.right() + 1 + FSpacing, 0, width() - h - 2 - (caption.right() + 1 + FSpacing), h);
    p.fillRect(box, Qt::white);
    if (FFlat) {
        p.setPen(QColor(127, 157, 185));
        p.drawRect(box.adjusted(0, 0, -1, -1));
    } else {
        // Darker lines on the top and left and lighter ones on the bottom and right draw a sunken
        // border.
        const int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
        p.setPen(QColor(172, 168, 153));
        p.drawLine(l, t, r, t);
        p.drawLine(l, t, l, b);
        p.setPen(QColor(113, 111, 100));
        p.drawLine(l + 1, t + 1, r - 1, t + 1);
        p.drawLine(l + 1, t + 1, l + 1, b - 1);
        p.setPen(Qt::white);
        p.drawLine(l, b, r, b);
        p.drawLine(r, t, r, b);
        p.setPen(QColor(241, 239, 226));
        p.drawLine(l + 1, b - 1, r - 1, b - 1);
        p.drawLine(r - 1, t + 1, r - 1, b - 1);
    }
    // While the list is narrowed the box shows what was typed, grey; else the chosen name.
    const bool typing = FGrid && !FTyped.isEmpty();
    p.setPen(typing ? QColor(Qt::darkGray) : palette().color(QPalette::Text));
    p.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, typing ? FTyped : FText);
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(box.adjusted(2, 2, -3, -3));
    }

    // The icon fills the height-sized square 2 pixels right of the box, shifted by the mouse
    // offset.
    if (!FIcon.isNull())
        FIcon.paint(&p, QRect(box.right() + 1 + 1, offset, h, h));
}
