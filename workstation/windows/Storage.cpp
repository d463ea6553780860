#include "Storage.h"

#include "WindowHead.h"
#include "Bills.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Entry.h"
#include "ListGrid.h"
#include "LabeledEdit.h"
#include "PartSearch.h"
#include "Product.h"
#include "StringGrid.h"
#include "Triple.h"
#include "clsStorage.h"

#include <QApplication>
#include <QFrame>
#include <QScrollBar>

const QString TfrmStorage::NoPartChosen = QStringLiteral("请先在“查询商品”中输入配件名称，双击查询结果选择配件。");
const QString TfrmStorage::NoLines = QStringLiteral("入库单中还没有配件，请先选择配件并加入清单，再保存。");
const QString TfrmStorage::LineNotAdded =
    QStringLiteral("第 %1 行取回修改后还没有重新加入：保存将不包括这些修改。仍然保存吗？");

namespace {

constexpr int RowHeight = 16;

// The lines' columns.
enum { LineId, LineName, LineCount, LineInPrice, LineReferPrice, LineUnit, LineStandard, LineColumns };
// The chosen part's columns.
enum { InfoId, InfoName, InfoUnit, InfoStandard, InfoColumns };

const TGridColumn ListColumns[LineColumns] = {{"商品编码", 80}, {"商品名", 200}, {"进货数量", 80}, {"进货价", 80},
                                          {"参考售价", 80}, {"单位", 80},    {"规格", 80}};
const TGridColumn InfoColumnsOf[InfoColumns] = {{"商品编码", 80}, {"商品名", 200}, {"单位", 80}, {"规格", 80}};
// The search grid's columns, with the search result's column each shows.
struct TFindColumn {
    const char* Caption;
    int Width;
    const char* Field;
};
// The unit's and size's keys are the database's own, not shown.
const TFindColumn FindColumns[] = {{"商品编码", 80, "ID"},
                                   {"商品名", 150, "COMMODITY_NAME"},
                                   {"单位", 50, "UNIT_NAME"},
                                   {"规格", 50, "STANDARD_NAME"}};
constexpr int FindColumnCount = int(sizeof(FindColumns) / sizeof(FindColumns[0]));
enum { FindId = 0, FindName = 1, FindUnit = 2, FindStandard = 3 };

TLabeledEdit* Field(const QString& caption, QWidget* parent, int x, int y, int w, const QString& text = QString())
{
    auto* e = new TLabeledEdit(caption, parent);
    e->SetBounds(x, y, w, 22);
    e->setText(text);   // any length: an amount cut to fit would be another amount
    return e;
}

}   // namespace

TfrmStorage::TfrmStorage(qint64 billNo, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(FunctionName(TFunction::Storage));
    setFont(SongFont(14));
    setFixedSize(638, 458);
    Layout();

    // Enter moves on and Esc back; Enter on a match chooses it, as a double click does, so the
    // keyboard alone will do.
    // Enter on the last price adds the line, as 加入 does, and goes back to the search for the next part.
    EnterMovesOn(this, {{dbgrdFind, [this] { return dbgrdFind->ChooseByEnter(edtInCount); }},
                        {edtReferPrice, [this] {
                             bool added = false;
                             RunGuarded([&] { added = AddToList(); });
                             if (added) {   // the part's matches shown again would cover the lines
                                 edtFind->clear();
                                 edtFind->setFocus();
                             }
                             return true;
                         }}});
    edtFind->installEventFilter(this);

    connect(dtbStorage, &TDataToolBar::OnClick, this, Guarded(this, &TfrmStorage::dtbStorageClick));
    connect(edtFind, &QLineEdit::textChanged, this, Guarded([this](const QString&) { edtFindChange(); }));
    connect(dbgrdFind, &TFindGrid::Chosen, this, Guarded([this](int row) { dbgrdFindDblClick(row); }));
    connect(strgrdList, &TStringGrid::CellClicked, this, Guarded([this](int, int row) { strgrdListClick(row); }));

    if (billNo > 0)
        OpenBill(billNo);
    if (!FReadOnly) {
        ShowStartingNames();
        edtFind->setFocus();
    }
    // A line taken back and not added again is work the window still holds.
    Unsaved = new TUnsaved(this, [this] { return FEditingLine != 0; });
    Unsaved->Ignore({edtFind, dbgrdFind});
}

TfrmStorage::~TfrmStorage()
{
    dbgrdFind->SetSearch(nullptr, {});   // the search goes before the grid does
}

void TfrmStorage::Layout()
{
    dtbStorage = new TDataToolBar(this);
    dtbStorage->setFont(SongFont(12));
    dtbStorage->SetPageCount(1);
    dtbStorage->SetPageIndex(1);
    dtbStorage->SetOptions(OptionBit(opSave) | OptionBit(opNew) | OptionBit(opEdit) | OptionBit(opDelete)
                           | OptionBit(opClose) | OptionBit(opAddToList));
    dtbStorage->SetEnableds(OptionBit(opNew) | OptionBit(opClose) | OptionBit(opAddToList));

    // Rows: supplier (wide) and buyer; the search; quantity and prices; the chosen part.
    pnl1 = new QFrame(this);
    pnl1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl1->setGeometry(4, 44, 630, 154);
    trpSupplier = NewLookup(QStringLiteral("供应商"), QStringLiteral("SUPPLIER"), pnl1, 10, 8, 260, 15);
    trpBuyer = NewLookup(QStringLiteral("采购员"), QStringLiteral("EMPLOYEE"), pnl1, 400, 8, 130, 15);
    edtFind = Field(QStringLiteral("查询商品"), pnl1, 76, 40, 220);
    edtInCount = Field(QStringLiteral("进货数量"), pnl1, 76, 70, 110, QStringLiteral("1"));
    edtInPrice = Field(QStringLiteral("进货价"), pnl1, 266, 70, 110, QStringLiteral("0"));
    edtReferPrice = Field(QStringLiteral("参考售价"), pnl1, 460, 70, 110, QStringLiteral("0"));

    strgrdInfo = new TStringGrid(pnl1);
    strgrdInfo->setGeometry(10, 100, 608, 46);
    strgrdInfo->SetDefaultRowHeight(RowHeight);
    SetGridCaptions(strgrdInfo, InfoColumnsOf);
    strgrdInfo->SetRowCount(2);
    strgrdInfo->setFocusPolicy(Qt::NoFocus);
    strgrdInfo->setEnabled(false);
    strgrdInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strgrdInfo->setAccessibleName(QStringLiteral("选中配件"));

    strgrdList = new TStringGrid(this);
    strgrdList->setGeometry(4, 204, 630, 250);
    strgrdList->SetDefaultRowHeight(RowHeight);
    strgrdList->SetRowSelect(true);
    SetGridCaptions(strgrdList, ListColumns);
    strgrdList->SetRowCount(2);   // one blank line under the header
    strgrdList->setAccessibleName(QStringLiteral("入库清单"));

    // Over the chosen part and the upper part of the lines, shown while there are matches.
    dbgrdFind = new TFindGrid(this);
    dbgrdFind->setGeometry(14, 144, 610, 200);
    dbgrdFind->SetDefaultRowHeight(RowHeight);
    SetGridCaptions(dbgrdFind, FindColumns);
    dbgrdFind->setAccessibleName(QStringLiteral("查询结果"));

    QWidget::setTabOrder(dtbStorage, pnl1);
    QWidget::setTabOrder(edtFind, edtInCount);
    QWidget::setTabOrder(edtInCount, edtInPrice);
    QWidget::setTabOrder(edtInPrice, edtReferPrice);
    QWidget::setTabOrder(edtReferPrice, dbgrdFind);
    QWidget::setTabOrder(dbgrdFind, strgrdList);
}

int TfrmStorage::FindRowsShown() const
{
    return dbgrdFind->VisibleRows();
}

// ---- Opening a bill ------------------------------------------------------------------------

void TfrmStorage::ShowStartingNames()
{
    // The lookups start at ID 1; the user sees whose name that is before it is stored, and an
    // empty field where there is no such record (the save then refuses it).
    trpSupplier->SetText(LookupName(trpSupplier));
    StartAtOperator(trpBuyer);
}

void TfrmStorage::OpenBill(qint64 billNo)
{
    const std::optional<TStorageBillRead> bill = ReadStorageBill(*Pool, billNo);
    if (!bill)
        return;   // gone meanwhile: a new bill
    FBillNo = billNo;
    trpSupplier->SetText(bill->SupplierName);
    trpBuyer->SetText(bill->BuyerName);
    strgrdList->SetRowCount(bill->Lines.size() + 1);
    for (int row = 0; row < bill->Lines.size(); ++row) {
        const TStorageLineRead& line = bill->Lines[row];
        const QString cells[LineColumns] = {line.CommodityId, line.CommodityName, line.InCount,     line.InPrice,
                                            line.ReferPrice,  line.UnitName,      line.StandardName};
        for (int c = 0; c < LineColumns; ++c)
            strgrdList->SetCells(c, row + 1, cells[c]);
    }
    MakeReadOnly();
}

void TfrmStorage::Refill(const TStorageBillRead& voided, qint64 supplierId, qint64 buyerId)
{
    if (FReadOnly)
        return;
    trpSupplier->SetID(supplierId > 0 ? QString::number(supplierId) : QString());
    trpSupplier->SetText(voided.SupplierName);
    trpBuyer->SetID(buyerId > 0 ? QString::number(buyerId) : QString());
    trpBuyer->SetText(voided.BuyerName);
    strgrdList->SetRowCount(voided.Lines.size() + 1);
    for (int row = 0; row < voided.Lines.size(); ++row) {
        const TStorageLineRead& line = voided.Lines[row];
        const QString cells[LineColumns] = {line.CommodityId, line.CommodityName, line.InCount,     line.InPrice,
                                            line.ReferPrice,  line.UnitName,      line.StandardName};
        for (int c = 0; c < LineColumns; ++c)
            strgrdList->SetCells(c, row + 1, cells[c]);
    }
    if (!voided.Lines.isEmpty())
        dtbStorage->SetEnableds(dtbStorage->Enableds() | OptionBit(opSave));
    // The voided bill's copy is where the window starts.
    if (Unsaved)
        Unsaved->Rebase();
}

void TfrmStorage::MakeReadOnly()
{
    // A saved bill is shown as it was saved: saving it again would only make a copy under a new
    // number, so nothing of it can be changed.
    FReadOnly = true;
    dtbStorage->SetEnableds(OptionBit(opClose));
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtFind, edtInCount, edtInPrice, edtReferPrice, trpSupplier, trpBuyer})
        w->setEnabled(false);
}

// ---- The search ----------------------------------------------------------------------------

void TfrmStorage::edtFindChange()
{
    if (FReadOnly)
        return;
    if (!FSearch) {
        FSearch = std::make_unique<TPartSearch>(*Pool, TPartSource::Commodity);
        QStringList fields;
        for (const TFindColumn& c : FindColumns)
            fields << QString::fromLatin1(c.Field);
        dbgrdFind->SetSearch(FSearch.get(), fields);
    }
    dbgrdFind->Find(edtFind->text());
}

void TfrmStorage::FetchMoreFound()
{
    dbgrdFind->FetchMore();
}

void TfrmStorage::HideFind()
{
    if (!dbgrdFind->isHidden())
        dbgrdFind->hide();
}

void TfrmStorage::dbgrdFindDblClick(int row)
{
    if (row < 1 || row >= dbgrdFind->RowCount() || dbgrdFind->Cells(FindId, row).isEmpty())
        return;
    strgrdInfo->SetCells(InfoId, 1, dbgrdFind->Cells(FindId, row));
    strgrdInfo->SetCells(InfoName, 1, dbgrdFind->Cells(FindName, row));
    strgrdInfo->SetCells(InfoUnit, 1, dbgrdFind->Cells(FindUnit, row));
    strgrdInfo->SetCells(InfoStandard, 1, dbgrdFind->Cells(FindStandard, row));
    HideFind();
}

// ---- The lines -----------------------------------------------------------------------------

bool TfrmStorage::LineEmpty(int row) const
{
    return strgrdList->Cells(LineId, row).trimmed().isEmpty();
}

void TfrmStorage::strgrdListClick(int row)
{
    if (FReadOnly)
        return;
    if (row >= 1 && !LineEmpty(1))
        dtbStorage->SetEnableds(dtbStorage->Enableds() | OptionBit(opEdit) | OptionBit(opDelete));
}

bool TfrmStorage::AddToList()
{
    if (FReadOnly)
        return false;
    for (TLabeledEdit* e : {edtInCount, edtInPrice, edtReferPrice}) {
        const QString wrong = e == edtInCount ? CountProblem(e->text(), e->Caption()) : PriceProblem(e->text(), e->Caption());
        if (!wrong.isEmpty()) {
            ShowMsg(wrong, Texts::CaptionWarning, TMsgIcon::Warning);
            e->setFocus();
            e->selectAll();
            return false;
        }
    }
    if (strgrdInfo->Cells(InfoId, 1).trimmed().isEmpty()) {
        ShowMsg(NoPartChosen, Texts::CaptionWarning, TMsgIcon::Warning);
        edtFind->setFocus();
        return false;
    }

    int target = FEditingLine;
    if (target < 1 || target >= strgrdList->RowCount()) {
        target = strgrdList->RowCount() - 1;
        if (target < 1 || !LineEmpty(target)) {
            target = strgrdList->RowCount();
            strgrdList->SetRowCount(target + 1);
        }
    }
    FEditingLine = 0;
    strgrdList->SetCells(LineId, target, strgrdInfo->Cells(InfoId, 1));
    strgrdList->SetCells(LineName, target, strgrdInfo->Cells(InfoName, 1));
    strgrdList->SetCells(LineCount, target, edtInCount->text().trimmed());
    strgrdList->SetCells(LineInPrice, target, edtInPrice->text().trimmed());
    strgrdList->SetCells(LineReferPrice, target, edtReferPrice->text().trimmed());
    strgrdList->SetCells(LineUnit, target, strgrdInfo->Cells(InfoUnit, 1));
    strgrdList->SetCells(LineStandard, target, strgrdInfo->Cells(InfoStandard, 1));

    strgrdInfo->ClearRow(1);
    // The next part starts from the fields' starting values, not this line's.
    edtInCount->setText(QStringLiteral("1"));
    edtInPrice->setText(QStringLiteral("0"));
    edtReferPrice->setText(QStringLiteral("0"));
    HideFind();
    dtbStorage->SetEnableds(dtbStorage->Enableds() | OptionBit(opSave));
    return true;
}

void TfrmStorage::TakeLineBack()
{
    if (FReadOnly)
        return;
    const int row = strgrdList->Row();
    if (row < 1 || LineEmpty(row))
        return;
    // The line itself is remembered, not "the selected one when it comes back": a click on
    // another line meanwhile must not have that line overwritten.
    FEditingLine = row;
    strgrdInfo->SetCells(InfoId, 1, strgrdList->Cells(LineId, row));
    strgrdInfo->SetCells(InfoName, 1, strgrdList->Cells(LineName, row));
    strgrdInfo->SetCells(InfoUnit, 1, strgrdList->Cells(LineUnit, row));
    strgrdInfo->SetCells(InfoStandard, 1, strgrdList->Cells(LineStandard, row));
    edtInCount->setText(strgrdList->Cells(LineCount, row));
    edtInPrice->setText(strgrdList->Cells(LineInPrice, row));
    edtReferPrice->setText(strgrdList->Cells(LineReferPrice, row));
}

void TfrmStorage::DeleteLine()
{
    if (FReadOnly)
        return;
    const int row = strgrdList->Row();
    if (!DeleteGridRow(strgrdList))
        return;
    if (FEditingLine == row) {
        // The line being corrected is gone: it does not come back with the next 加入.
        FEditingLine = 0;
        strgrdInfo->ClearRow(1);
    } else if (FEditingLine > row) {
        --FEditingLine;
    }
    if (strgrdList->RowCount() == 1) {
        strgrdList->SetRowCount(2);   // an empty list shows its blank line
        dtbStorage->SetEnableds(dtbStorage->Enableds() & ~(OptionBit(opEdit) | OptionBit(opDelete)));
    }
}

// ---- Saving --------------------------------------------------------------------------------

bool TfrmStorage::Save()
{
    if (FReadOnly)
        return false;
    TStorageBill bill;
    for (int row = 1; row < strgrdList->RowCount(); ++row) {
        if (LineEmpty(row))
            continue;
        TStorageLine line;
        line.CommodityId = strgrdList->Cells(LineId, row).trimmed().toLongLong();
        line.Count = strgrdList->Cells(LineCount, row);
        line.InPrice = strgrdList->Cells(LineInPrice, row);
        line.ReferPrice = strgrdList->Cells(LineReferPrice, row);
        bill.Lines.push_back(line);
    }
    if (bill.Lines.isEmpty()) {
        ShowMsg(NoLines, Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    // The changes of a line taken back stay in the fields until 加入: saved without them they
    // would be lost.
    if (FEditingLine != 0
        && AskYesNo(LineNotAdded.arg(FEditingLine), Texts::CaptionQuestion) != TMsgAnswer::Yes) {
        edtInCount->setFocus();
        return false;
    }
    bill.SupplierId = trpSupplier->ID().trimmed().toLongLong();
    bill.BuyerId = trpBuyer->ID().trimmed().toLongLong();
    bill.OperatorId = Symbol.User.ID.trimmed().toLongLong();
    try {
        SaveStorageBill(*Pool, bill);
    } catch (const TBillRefused& e) {
        ShowMsg(e.Text(), Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    return true;
}

void TfrmStorage::dtbStorageClick()
{
    switch (dtbStorage->Option()) {
    case opSave: {
        // The toolbar has just disabled 保存; a refused save (or a database error on its way to
        // the general error display) gives it back, with every line kept.
        TSaveAgain again(dtbStorage);
        const bool saved = Save();
        if (saved || FReadOnly)
            again.Done();   // an opened bill never saves
        if (saved)
            accept();
        break;
    }
    case opEdit: TakeLineBack(); break;
    case opDelete: DeleteLine(); break;
    case opAddToList: AddToList(); break;
    default: break;
    }
}

bool TfrmStorage::eventFilter(QObject* watched, QEvent* e)
{
    // Back in the search box after choosing, the matches of its text show again: the next part
    // of the same search needs no retyping.
    if (e->type() == QEvent::FocusIn && watched == edtFind && dbgrdFind->isHidden() && !edtFind->text().isEmpty()
        && !FReadOnly)
        RunGuarded([this] { edtFindChange(); });
    return QDialog::eventFilter(watched, e);
}

void OpenStorage(int mode, TData* list)
{
    qint64 billNo = 0;
    // From the bill list: its current record's ID is the bill number.
    if (mode == ModeEdit && dynamic_cast<TStorage*>(list))
        billNo = list->GetFieldText(QStringLiteral("ID")).trimmed().toLongLong();
    TfrmStorage frm(billNo, QApplication::activeWindow());
    frm.exec();
}
