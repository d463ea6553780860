/*
 * Runs the parts-sales lines panel and the counter sale window built on it. In TfraSales, a typed
 * text drives a TPartSearch shown in dbgrdFind, a row of it is chosen into the one-row strgrdInfo,
 * and EntryValid checks the count, the price and the stock before AddToList writes a line into
 * strgrdList. Lines can be taken back, entered anew or deleted; saved lines that leave the list
 * are kept in FRemoved so the stock checks count what they give back. TfrmSales loads a bill
 * before opening the search, since a bill with lines makes the frame read-only, then asks for
 * payment, saves and offers the slip.
 */
#include "Sales.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Entry.h"
#include "ListGrid.h"
#include "LabeledEdit.h"
#include "PartSearch.h"
#include "Product.h"
#include "SalesPay.h"
#include "SalesSlip.h"
#include "StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

// Shown by EntryValid when the chosen cell of strgrdInfo does not parse as a number, which is the
// case while nothing has been chosen.
const QString TfraSales::NoPartChosen = QStringLiteral("请先在“查询商品”中输入配件名称，并双击查询结果选择要销售的库存配件！");
// Written into the lot column in place of a lot number; EntryValid, Lines and the search's part
// mode compare against this exact text.
const QString TfraSales::OldestLots = QStringLiteral("先进先出");
// Same order as PartHeads and the prt enum below, which index the found row by these positions.
const QStringList TfraSales::PartFields = {"COMMODITY_ID", "COMMODITY_NAME", "UNIT_NAME", "STANDARD_NAME",
                                          "REFER_PRICE", "STOCK_COUNT", "LOT_COUNT"};
// Same order as LotHeads and the fnd enum below.
const QStringList TfraSales::LotFields = {"ID", "COMMODITY_ID", "COMMODITY_NAME", "UNIT_NAME",
                                         "STANDARD_NAME", "REFER_PRICE", "STOCK_COUNT"};

namespace {

// One caption per column, in the order of the col enum in the header.
const TGridColumn ListHeads[] = {{"库存编码", 70}, {"商品编码", 70}, {"商品名", 150}, {"销售数量", 70},
                               {"销售价", 70},   {"单位", 50},     {"规格", 50},     {"记录号", 60}};
// In the order of the inf enum.
const TGridColumn InfoHeads[] = {{"库存编码", 70}, {"商品编码", 70}, {"商品名", 150},
                               {"单位", 50},     {"规格", 50},     {"库存数量", 70}};
// The search's columns, as PartFields and LotFields. A part shows once, with what all its lots
// hold and the price of the oldest lot, which a line takes from first; its lot count tells
// whether choosing by lot would show more.
const TGridColumn PartHeads[] = {{"商品编码", 70}, {"商品名", 150}, {"单位", 50},     {"规格", 50},
                               {"售价", 80},     {"库存数量", 80}, {"批次数", 60}};
// Column indexes of a found row in part mode, as read by dbgrdFindDblClick.
enum { prtCommodity, prtName, prtUnit, prtStandard, prtPrice, prtHeld, prtLots };
const TGridColumn LotHeads[] = {{"库存编码", 70}, {"商品编码", 70}, {"商品名", 150}, {"单位", 50},
                              {"规格", 50},     {"参考售价", 80}, {"库存数量", 80}};
// Column indexes of a found row in lot mode.
enum { fndStock, fndCommodity, fndName, fndUnit, fndStandard, fndPrice, fndHeld };

TLabeledEdit* Field(const QString& caption, QWidget* parent, int x, int y, int w, const QString& text)
{
    auto* e = new TLabeledEdit(caption, parent);
    e->SetBounds(x, y, w, 22);
    // Every field gets the same height of 22, so only the position and width vary between callers.
    e->setText(text);   // any length: an amount cut to fit would be another amount
    return e;
}

}   // namespace

// ---- TfraSales -----------------------------------------------------------------------

TfraSales::TfraSales(QWidget* parent)
    : QFrame(parent)
{
    setFont(SongFont(15));
    setFixedSize(620, 420);

    // Search, count and price; the chosen lot under them.
    pnl1 = new QFrame(this);
    pnl1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl1->setGeometry(0, 0, 620, 128);
    edtFind = Field(QStringLiteral("查询商品"), pnl1, 80, 8, 220, QString());
    edtOutCount = Field(QStringLiteral("销售数量"), pnl1, 80, 38, 120, QStringLiteral("1"));
    edtOutPrice = Field(QStringLiteral("销售价"), pnl1, 290, 38, 120, QStringLiteral("0"));
    chkByLot = new QCheckBox(QStringLiteral("按批次选择"), pnl1);
    chkByLot->setGeometry(430, 38, 120, 22);
    chkByLot->setFocusPolicy(Qt::ClickFocus);
    strgrdInfo = new TStringGrid(pnl1);
    strgrdInfo->setGeometry(4, 68, 612, 56);
    strgrdInfo->setFocusPolicy(Qt::NoFocus);
    // Filled only by code (a choice or a taken-back line); the user never edits it.
    strgrdInfo->setEnabled(false);
    strgrdInfo->setAccessibleName(QStringLiteral("所选配件"));

    pnl2 = new QFrame(this);
    pnl2->setGeometry(0, 128, 620, 42);
    dtbSub = new TDataToolBar(pnl2);
    // Edit and delete stay off until strgrdListClick finds a line to act on.
    dtbSub->SetOptions(OptionBit(opEdit) | OptionBit(opDelete) | OptionBit(opAddToList));
    dtbSub->SetEnableds(OptionBit(opAddToList));

    strgrdList = new TStringGrid(this);
    strgrdList->setGeometry(0, 170, 620, 250);
    strgrdList->SetRowSelect(true);
    strgrdList->SetDefaultRowHeight(16);
    strgrdList->setAccessibleName(QStringLiteral("配件清单"));

    // Over the chosen lot and the upper lines while it shows what was found.
    dbgrdFind = new TFindGrid(this);
    dbgrdFind->setGeometry(4, 68, 612, 220);
    dbgrdFind->SetDefaultRowHeight(18);
    dbgrdFind->setAccessibleName(QStringLiteral("查询结果"));
    SetGridCaptions(dbgrdFind, PartHeads);
    // Created after pnl1 but placed over its area, so it is raised to be drawn above the
    // chosen-lot grid.
    dbgrdFind->raise();

    WriteHeaders();
    // The header row plus the single data row that everything reads as row 1.
    strgrdInfo->SetRowCount(2);
    strgrdList->SetRowCount(2);   // the blank line a new line is written into first

    QWidget::setTabOrder(edtFind, edtOutCount);
    QWidget::setTabOrder(edtOutCount, edtOutPrice);
    QWidget::setTabOrder(edtOutPrice, dbgrdFind);
    QWidget::setTabOrder(dbgrdFind, strgrdList);

    connect(edtFind, &QLineEdit::textChanged, this, Guarded([this](const QString&) { edtFindChange(); }));
    connect(dbgrdFind, &TFindGrid::Chosen, this, Guarded([this](int) { dbgrdFindDblClick(); }));
    connect(chkByLot, &QCheckBox::toggled, this, Guarded([this](bool) { ByLotToggled(); }));
    connect(dtbSub, &TDataToolBar::OnClick, this, Guarded([this](QObject*) { dtbSubClick(); }));
    connect(strgrdList, &TStringGrid::CellClicked, this, Guarded([this](int, int) { strgrdListClick(); }));
    // Lets eventFilter see the search box gaining focus.
    edtFind->installEventFilter(this);
}

bool TfraSales::eventFilter(QObject* watched, QEvent* e)
{
    // Back in the search box after choosing, the matches of its text show again: the next part
    // of the same search needs no retyping.
    if (e->type() == QEvent::FocusIn && watched == edtFind && dbgrdFind->isHidden() && !edtFind->text().isEmpty())
        RunGuarded([this] { edtFindChange(); });
    // The event is passed on, not consumed, so the box still takes focus normally.
    return QFrame::eventFilter(watched, e);
}

TfraSales::~TfraSales()
{
    // dbgrdFind is a child widget and outlives the FSearch member during destruction, so it is
    // detached from the search here before the search is freed.
    CloseStockSearch();
}

void TfraSales::WriteHeaders()
{
    SetGridCaptions(strgrdInfo, InfoHeads);
    SetGridCaptions(strgrdList, ListHeads);
}

void TfraSales::LoadByBill(const QString& billNo)
{
    LoadLines(billNo, ReadSalesBill);
}

void TfraSales::LoadLines(const QString& key, QVector<TSalesLineRead> (*read)(TConPool&, qint64))
{
    WriteHeaders();
    bool number = false;
    // A new sale's "0" parses and is read like any other number; only a read that finds lines
    // makes the frame read-only.
    const qint64 k = key.trimmed().toLongLong(&number);
    if (!number)
        return;   // no bill has such a number
    const QVector<TSalesLineRead> lines = read(*Pool, k);
    if (lines.isEmpty())
        return;
    ShowOrderLines(lines);
    SetReadOnly(true);
}

void TfraSales::ShowOrderLines(const QVector<TSalesLineRead>& lines)
{
    FRemoved.clear();
    FEditingLine = false;
    FEditRow = 0;
    strgrdList->SetRowCount(1);   // the old lines go
    // Header, one row per line, and the blank entry row only when nothing was read: 3 lines give 4
    // rows, none gives 2.
    strgrdList->SetRowCount(lines.size() + 1 + (lines.isEmpty() ? 1 : 0));
    int row = 1;
    for (const TSalesLineRead& line : lines) {
        strgrdList->SetCells(colStock, row, line.StockId.trimmed());
        strgrdList->SetCells(colCommodity, row, line.CommodityId.trimmed());
        strgrdList->SetCells(colName, row, line.CommodityName.trimmed());
        strgrdList->SetCells(colCount, row, line.OutCount.trimmed());
        strgrdList->SetCells(colPrice, row, line.OutPrice.trimmed());
        strgrdList->SetCells(colUnit, row, line.UnitName.trimmed());
        strgrdList->SetCells(colStandard, row, line.StandardName.trimmed());
        // A filled record column marks the line as already saved, so Lines leaves it out and the
        // stock checks treat it as already taken.
        strgrdList->SetCells(colRecord, row, QString::number(line.Id));
        ++row;
    }
    emit LinesChanged();
}

void TfraSales::OpenStockSearch()
{
    // Only one search at a time, and none without a pool; the captions follow the kind chosen so
    // they match the fields handed to the grid.
    if (!FSearch && Pool) {
        const bool byLot = chkByLot->isChecked();
        FSearch = std::make_unique<TPartSearch>(*Pool, byLot ? TPartSource::Lots : TPartSource::Stock);
        if (byLot)
            SetGridCaptions(dbgrdFind, LotHeads);
        else
            SetGridCaptions(dbgrdFind, PartHeads);
        dbgrdFind->SetSearch(FSearch.get(), byLot ? LotFields : PartFields);
    }
}

void TfraSales::CloseStockSearch()
{
    if (dbgrdFind) {
        // The grid is detached before the search object it points to is destroyed.
        dbgrdFind->SetSearch(nullptr, {});
        dbgrdFind->hide();
    }
    FSearch.reset();
}

void TfraSales::SetReadOnly(bool on)
{
    FReadOnly = on;
    edtFind->setEnabled(!on);
    chkByLot->setEnabled(!on);
    edtOutCount->setEnabled(!on);
    edtOutPrice->setEnabled(!on);
    // No button is enabled while read-only; otherwise only adding is, as at construction.
    dtbSub->SetEnableds(on ? TOptions(0) : OptionBit(opAddToList));
    dtbSub->setEnabled(!on);
    if (on) {
        // With the search closed, StockOpen is false, so edtFindChange and ByLotToggled do
        // nothing.
        CloseStockSearch();
        FEditingLine = false;
    }
}

int TfraSales::VisibleRows() const
{
    return dbgrdFind->VisibleRows();
}

void TfraSales::edtFindChange()
{
    if (!StockOpen() || FReadOnly)
        return;
    dbgrdFind->Find(edtFind->text());
}

void TfraSales::ByLotToggled()
{
    // The search starts again in the other kind, for the text typed.
    if (!StockOpen() || FReadOnly)
        return;
    // OpenStockSearch reads the check box, so closing and reopening rebuilds the search with the
    // other source.
    CloseStockSearch();
    OpenStockSearch();
    if (!edtFind->text().isEmpty())
        dbgrdFind->Find(edtFind->text());
}

void TfraSales::dbgrdFindDblClick()
{
    const int row = dbgrdFind->Row();
    // Row 0 is the header; an empty first cell means a row with no match in it.
    if (FReadOnly || row <= 0 || dbgrdFind->Cells(0, row).isEmpty())
        return;
    const auto found = [&](int c) { return dbgrdFind->Cells(c, row); };
    // Part mode: the lot cell gets OldestLots, and the held count is what all the part's lots
    // hold.
    if (FSearch && FSearch->Source() == TPartSource::Stock) {
        strgrdInfo->SetCells(infStock, 1, OldestLots);
        strgrdInfo->SetCells(infCommodity, 1, found(prtCommodity));
        strgrdInfo->SetCells(infName, 1, found(prtName));
        strgrdInfo->SetCells(infUnit, 1, found(prtUnit));
        strgrdInfo->SetCells(infStandard, 1, found(prtStandard));
        strgrdInfo->SetCells(infHeld, 1, found(prtHeld));
        // The found price is only a starting value; the user may change it before adding.
        edtOutPrice->setText(found(prtPrice));
        dbgrdFind->hide();
        return;
    }
    strgrdInfo->SetCells(infStock, 1, found(fndStock));
    strgrdInfo->SetCells(infCommodity, 1, found(fndCommodity));
    strgrdInfo->SetCells(infName, 1, found(fndName));
    strgrdInfo->SetCells(infUnit, 1, found(fndUnit));
    strgrdInfo->SetCells(infStandard, 1, found(fndStandard));
    strgrdInfo->SetCells(infHeld, 1, found(fndHeld));
    edtOutPrice->setText(found(fndPrice));
    dbgrdFind->hide();
}

bool TfraSales::ChooseByEnter()
{
    return !FReadOnly && dbgrdFind->ChooseByEnter(edtOutCount);
}

void TfraSales::dtbSubClick()
{
    switch (dtbSub->Option()) {
    case opAddToList: AddToList(); break;
    case opEdit: TakeLineBack(); break;
    case opDelete: DeleteLine(); break;
    default: break;
    }
}

void TfraSales::strgrdListClick()
{
    // Edit and delete turn on once row 1 holds a line, since lines fill the list from row 1.
    if (!FReadOnly && strgrdList->Row() > 0 && !strgrdList->Cells(colStock, 1).isEmpty())
        dtbSub->SetEnableds(dtbSub->Enableds() | OptionBit(opEdit) | OptionBit(opDelete));
}

int TfraSales::LineCount() const
{
    int n = 0;
    // The blank entry row has an empty lot cell and is not counted.
    for (int row = 1; row < strgrdList->RowCount(); ++row)
        if (!strgrdList->Cells(colStock, row).isEmpty())
            ++n;
    return n;
}

bool TfraSales::StockSuffices(qint64 lot, qint64 count, int skipRow)
{
    // What the lot holds now, not what it held when it was found: another desk may have sold
    // from it since.
    const std::optional<qint64> held = ReadLotStock(*Pool, lot);
    if (!held) {
        ShowWarning(LotGoneText(lot));
        return false;
    }
    // Saved lines have left the lot already; those taken back return to it with the save, the
    // saved line being entered anew among them.
    qint64 back = 0;
    for (const TRemoved& r : FRemoved)
        if (r.Lot == lot)
            back += r.Count;
    // Taking back a saved line puts its count back, since NoteRemoved will return it to the lot
    // when it is entered anew.
    if (skipRow > 0 && !strgrdList->Cells(colRecord, skipRow).isEmpty()
        && strgrdList->Cells(colStock, skipRow).toLongLong() == lot)
        back += strgrdList->Cells(colCount, skipRow).toLongLong();
    qint64 wanted = count;
    // A taken-back new line is skipped so its old count is not added to the new one.
    for (int row = 1; row < strgrdList->RowCount(); ++row)
        if (row != skipRow && strgrdList->Cells(colRecord, row).isEmpty()
            && strgrdList->Cells(colStock, row).toLongLong() == lot)
            wanted += strgrdList->Cells(colCount, row).toLongLong();
    if (wanted <= *held + back)
        return true;
    ShowWarning(ShortOfStockText(lot, strgrdInfo->Cells(infName, 1), *held + back, wanted));
    return false;
}

// Matched by the part number as text in the part column, so lot lines of the same part also count
// against what the part holds.
bool TfraSales::PartSuffices(qint64 part, qint64 count, int skipRow)
{
    // Every new line of the part counts, by lot or not; saved lines have left the lots already
    // and those taken back return with the save.
    const QString key = QString::number(part);
    qint64 back = 0;
    for (const TRemoved& r : FRemoved)
        if (r.Part == part)
            back += r.Count;
    if (skipRow > 0 && !strgrdList->Cells(colRecord, skipRow).isEmpty()
        && strgrdList->Cells(colCommodity, skipRow) == key)
        back += strgrdList->Cells(colCount, skipRow).toLongLong();
    qint64 wanted = count;
    // Only new lines that hold a lot or OldestLots count; the blank row is left out.
    for (int row = 1; row < strgrdList->RowCount(); ++row)
        if (row != skipRow && strgrdList->Cells(colRecord, row).isEmpty()
            && !strgrdList->Cells(colStock, row).isEmpty() && strgrdList->Cells(colCommodity, row) == key)
            wanted += strgrdList->Cells(colCount, row).toLongLong();
    // What all of the part's lots hold now, read fresh as in StockSuffices.
    const qint64 held = ReadPartStock(*Pool, part);
    if (wanted <= held + back)
        return true;
    ShowWarning(PartShortText(part, strgrdInfo->Cells(infName, 1), held + back, wanted));
    return false;
}

bool TfraSales::EntryValid()
{
    // The count is checked before the price; the first field found wrong gets focus with its text
    // selected.
    for (TLabeledEdit* e : {edtOutCount, edtOutPrice}) {
        const QString wrong = e == edtOutCount ? CountProblem(e->text(), e->Caption()) : PriceProblem(e->text(), e->Caption());
        if (!wrong.isEmpty()) {
            ShowWarning(wrong);
            e->setFocus();
            e->selectAll();
            return false;
        }
    }
    bool chosen = false;
    const bool oldest = strgrdInfo->Cells(infStock, 1) == OldestLots;
    // The key is the part number in part mode and the lot number otherwise; it fails to parse when
    // strgrdInfo was cleared after the last add.
    const qint64 key = (oldest ? strgrdInfo->Cells(infCommodity, 1) : strgrdInfo->Cells(infStock, 1)).toLongLong(&chosen);
    if (!chosen) {
        ShowWarning(NoPartChosen);
        edtFind->setFocus();
        return false;
    }
    const qint64 count = edtOutCount->text().trimmed().toLongLong();
    // The skipped row only applies while a line is taken back; a fresh entry competes with every
    // new line.
    const int skip = FEditingLine ? FEditRow : 0;
    if (!(oldest ? PartSuffices(key, count, skip) : StockSuffices(key, count, skip))) {
        edtOutCount->setFocus();
        edtOutCount->selectAll();
        return false;
    }
    return true;
}

bool TfraSales::AddToList()
{
    if (FReadOnly || !EntryValid())
        return false;
    int row = 0;
    // The bounds check covers the list changing size after the line was taken back.
    if (FEditingLine && FEditRow > 0 && FEditRow < strgrdList->RowCount()) {
        row = FEditRow;   // the line taken back, even when another line was clicked since
    } else {
        // Reuses the last row when it is blank, else appends: with 2 rows and row 1 blank the line
        // goes to row 1; once row 1 is filled, row 2 is added.
        row = strgrdList->RowCount() - 1;
        if (row == 0 || !strgrdList->Cells(colStock, row).isEmpty()) {
            row = strgrdList->RowCount();
            strgrdList->SetRowCount(row + 1);
        }
    }
    FEditingLine = false;
    FEditRow = 0;
    // Must run before the record cell is cleared, because it reads that cell to tell a saved line.
    NoteRemoved(row);   // a saved line entered anew: the old one goes back, the new one is taken
    // The line is now a new one, so Lines sends it and the stock checks count it.
    strgrdList->SetCells(colRecord, row, QString());
    strgrdList->SetCells(colStock, row, strgrdInfo->Cells(infStock, 1));
    strgrdList->SetCells(colCommodity, row, strgrdInfo->Cells(infCommodity, 1));
    strgrdList->SetCells(colName, row, strgrdInfo->Cells(infName, 1));
    strgrdList->SetCells(colCount, row, edtOutCount->text().trimmed());
    strgrdList->SetCells(colPrice, row, edtOutPrice->text().trimmed());
    strgrdList->SetCells(colUnit, row, strgrdInfo->Cells(infUnit, 1));
    strgrdList->SetCells(colStandard, row, strgrdInfo->Cells(infStandard, 1));
    // The chosen part is cleared, so the next line needs a new choice.
    strgrdInfo->ClearRow(1);
    dbgrdFind->hide();
    emit LinesChanged();
    return true;
}

void TfraSales::TakeLineBack()
{
    const int row = strgrdList->Row();
    if (FReadOnly || row <= 0 || strgrdList->Cells(colStock, row).isEmpty())
        return;
    // The line stays in the list until AddToList overwrites it in place; the stock checks skip it
    // meanwhile.
    FEditingLine = true;
    FEditRow = row;
    strgrdInfo->SetCells(infStock, 1, strgrdList->Cells(colStock, row));
    strgrdInfo->SetCells(infCommodity, 1, strgrdList->Cells(colCommodity, row));
    strgrdInfo->SetCells(infName, 1, strgrdList->Cells(colName, row));
    strgrdInfo->SetCells(infUnit, 1, strgrdList->Cells(colUnit, row));
    strgrdInfo->SetCells(infStandard, 1, strgrdList->Cells(colStandard, row));
    // The held count is left blank because nothing is read from the database here.
    strgrdInfo->SetCells(infHeld, 1, QString());
    edtOutCount->setText(strgrdList->Cells(colCount, row));
    edtOutPrice->setText(strgrdList->Cells(colPrice, row));
}

void TfraSales::DeleteLine()
{
    if (FReadOnly)
        return;
    const int row = strgrdList->Row();
    // Read before the row goes, since afterwards this row holds the next line's cells.
    const TRemoved before = {strgrdList->Cells(colRecord, row).toLongLong(), strgrdList->Cells(colStock, row).toLongLong(),
                             strgrdList->Cells(colCount, row).toLongLong(),
                             strgrdList->Cells(colCommodity, row).toLongLong()};
    if (!DeleteGridRow(strgrdList))
        return;
    // Only saved lines (record number above 0) are kept; a new line simply disappears.
    if (before.Id > 0)
        FRemoved.push_back(before);
    emit LinesChanged();
    // The line taken back moves with the lines, or is gone.
    if (FEditingLine) {
        // Example: with row 4 taken back, deleting row 2 moves it up to row 3; deleting row 4
        // itself ends the edit.
        if (row == FEditRow)
            FEditingLine = false;
        else if (row < FEditRow)
            --FEditRow;
    }
    // With no line left, edit and delete are turned off again.
    if (LineCount() == 0)
        dtbSub->SetEnableds(dtbSub->Enableds() & ~(OptionBit(opEdit) | OptionBit(opDelete)));
}

void TfraSales::NoteRemoved(int row)
{
    const qint64 id = strgrdList->Cells(colRecord, row).toLongLong();
    if (id > 0)
        FRemoved.push_back({id, strgrdList->Cells(colStock, row).toLongLong(), strgrdList->Cells(colCount, row).toLongLong(),
                            strgrdList->Cells(colCommodity, row).toLongLong()});
}

QVector<TSalesLine> TfraSales::Lines() const
{
    QVector<TSalesLine> lines;
    for (int row = 1; row < strgrdList->RowCount(); ++row) {
        const QString lot = strgrdList->Cells(colStock, row);
        if (lot.isEmpty() || !strgrdList->Cells(colRecord, row).isEmpty())
            continue;
        // A part-mode line sends lot 0 with the part's number, so the save takes it from the
        // oldest lots; a lot line sends its lot number.
        if (lot == OldestLots)
            lines.push_back({0, strgrdList->Cells(colCount, row), strgrdList->Cells(colPrice, row),
                             strgrdList->Cells(colCommodity, row).toLongLong()});
        else
            lines.push_back({lot.toLongLong(), strgrdList->Cells(colCount, row), strgrdList->Cells(colPrice, row)});
    }
    return lines;
}

QVector<qint64> TfraSales::RemovedLines() const
{
    QVector<qint64> ids;
    // Only the record numbers leave the frame; the lot, count and part are used only by the checks
    // here.
    for (const TRemoved& r : FRemoved)
        ids.push_back(r.Id);
    return ids;
}

qint64 TfraSales::TotalCents() const
{
    // Every line was checked when it was entered (or comes from the database).
    qint64 total = 0;
    for (int row = 1; row < strgrdList->RowCount(); ++row) {
        // Saved lines are included, unlike in Lines; only rows with an empty lot cell are skipped.
        if (strgrdList->Cells(colStock, row).isEmpty())
            continue;
        qint64 price = 0;
        ParseAmount(strgrdList->Cells(colPrice, row), QString(), &price);
        // Count times the price in cents: 3 at a price that parses to 1250 cents adds 3750.
        total += strgrdList->Cells(colCount, row).toLongLong() * price;
    }
    return total;
}

bool TfraSales::BillReady(TSalesBill* bill) const
{
    // The bill's operator is the logged-in user.
    bill->OperatorId = Symbol.User.ID.toLongLong();
    bill->Lines = Lines();
    // An empty text means the bill passes; any other text is shown as the reason.
    const QString wrong = CheckSalesBill(*bill);
    if (wrong.isEmpty())
        return true;
    ShowWarning(wrong);
    return false;
}

bool TfraSales::SaveAsBill(const QVector<TPayShare>& shares)
{
    TSalesBill bill;
    if (!BillReady(&bill))
        return false;
    try {
        // Only a refusal is caught here; other errors from the save propagate to the caller.
        FSavedBillNo = SaveSalesBill(*Pool, bill, shares).BillNo;
    } catch (const TBillRefused& e) {
        ShowWarning(e.Text());
        return false;
    }
    return true;
}

// ---- TfrmSales -----------------------------------------------------------------------

const QString TfrmSales::PrintQuestion = QStringLiteral("打印销售单？");

TfrmSales::TfrmSales(const QString& billNo, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(FunctionName(TFunction::Sales));
    setFont(SongFont(14));
    setFixedSize(622, 461);

    dtbSales = new TDataToolBar(this);
    dtbSales->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbSales->SetEnableds(OptionBit(opSave) | OptionBit(opClose));

    // The bill's number and total at the toolbar's right, beside its buttons.
    lblBill = new QLabel(dtbSales);
    lblBill->setGeometry(300, 12, 150, 18);
    lblBill->setAccessibleName(QStringLiteral("单号"));
    lblTotal = new QLabel(dtbSales);
    lblTotal->setGeometry(450, 12, 166, 18);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotal->setAccessibleName(QStringLiteral("合计"));

    fraSales = new TfraSales(this);
    fraSales->move(0, 40);
    connect(fraSales, &TfraSales::LinesChanged, this, [this] { ShowTotal(); });
    // Loading comes first because a bill with lines sets the frame read-only, and then no search
    // is opened.
    fraSales->LoadByBill(billNo);
    if (!fraSales->ReadOnly())
        fraSales->OpenStockSearch();
    else {
        // A shown bill cannot be saved again; its number is shown at once.
        dtbSales->SetEnableds(dtbSales->Enableds() & ~OptionBit(opSave));
        lblBill->setText(QStringLiteral("单号：") + billNo.trimmed());
    }
    ShowTotal();

    // Enter on the price adds the line and goes back to an empty search for the next part: the
    // part's matches, shown again, would cover the line just added.
    EnterMovesOn(this, {{fraSales->dbgrdFind, [this] { return fraSales->ChooseByEnter(); }},
                        {fraSales->edtOutPrice, [this] {
                             bool added = false;
                             // Guarded because the stock checks inside may throw.
                             RunGuarded([&] { added = fraSales->AddByEnter(); });
                             if (added) {
                                 fraSales->edtFind->clear();
                                 fraSales->edtFind->setFocus();
                             }
                             return true;
                         }}});
    connect(dtbSales, &TDataToolBar::OnClick, this, Guarded([this](QObject*) { dtbSalesClick(); }));
    fraSales->edtFind->setFocus();
    Unsaved = new TUnsaved(this);
    // Typing in the search or moving in its results alone is not counted as work that closing
    // would lose.
    Unsaved->Ignore({fraSales->edtFind, fraSales->dbgrdFind});
}

TfrmSales::~TfrmSales() = default;

void TfrmSales::dtbSalesClick()
{
    if (dtbSales->Option() != opSave)
        return;
    // The toolbar has just disabled 保存; a refused or failed save gives it back, the lines kept.
    TSaveAgain again(dtbSales);
    TSalesBill bill;
    if (!fraSales->BillReady(&bill))
        return;
    // The payment is asked for once the lines are right; a bill of 0 takes none.
    QVector<TPayShare> shares;
    // Taken from the bill's new lines, not from TotalCents, which also counts saved lines.
    const qint64 total = SalesLinesCents(bill.Lines);
    if (total > 0) {
        TfrmSalesPay pay(total, this);
        if (pay.exec() != QDialog::Accepted)
            return;
        shares = pay.Shares();
    }
    if (!fraSales->SaveAsBill(shares))
        return;
    // Only a written bill keeps the save button off.
    again.Done();
    const qint64 billNo = fraSales->SavedBillNo();
    lblBill->setText(QStringLiteral("单号：%1").arg(billNo));
    // Before the slip is offered, so closing afterwards asks nothing.
    Unsaved->Rebase();   // written: closing loses nothing
    OfferSlip(billNo);
    accept();
}

void TfrmSales::ShowTotal()
{
    lblTotal->setText(QStringLiteral("合计：") + CentsText(fraSales->TotalCents()));
}

void TfrmSales::OfferSlip(qint64 billNo)
{
    // The number is told with the question, so the clerk can say it to the customer whether
    // or not a slip is wanted.
    const QString text = QStringLiteral("销售单已保存，单号：%1。\n").arg(billNo) + PrintQuestion;
    if (ShowMsg(text, Texts::CaptionQuestion) != TMsgAnswer::Yes)
        return;
    // What was written, read back: the slip shows the bill as the database holds it. A failure
    // here is told and the window still closes: the bill is saved.
    RunGuarded([billNo] { PrintSalesSlipReported(NewSalesSlip(billNo, ReadSalesBill(*Pool, billNo))); });
}

void OpenSales(int mode, TData* list)
{
    // A bill of the list is shown for reading; without one the window is a new sale.
    QString bill = QStringLiteral("0");
    // Only edit mode with a list shows an existing bill; any other call opens a new sale.
    if (mode == ModeEdit && list)
        bill = list->GetFieldText(QStringLiteral("ID"));
    TfrmSales frm(bill, QApplication::activeWindow());
    frm.exec();
}
