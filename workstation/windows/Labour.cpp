/*
 * A frame edits the labour lines of one repair order: an entry area (item, hours, rate, amount,
 * worker) sits above a toolbar and a grid whose row 0 holds captions and whose rows from 1 hold
 * lines. Picking or finishing an item name fills hours and rate from the loaded usual items, and
 * every change to hours or rate works the amount out again. 加入 checks the entry and writes it into
 * the row taken back by 编辑, the blank last row, or a new row. Rows holding a record number came
 * from ShowOrderLines, and removing or rewriting one puts that number in FRemoved. Lines returns
 * only the unsaved rows, while TotalCents sums all of them.
 */
#include "Labour.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "ListGrid.h"
#include "Product.h"
#include "StringGrid.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>

namespace {

// One caption and width per column, in the enum's order; the hidden worker-id column has width 0.
const TGridColumn ListHeads[] = {{"项目", 210},  {"工时", 60},   {"单价", 80},     {"金额", 90},
                             {"维修工", 90}, {"记录号", 60}, {"维修工编号", 0}};

constexpr int ItemLength = 64;   // TB_LABOUR.ITEM_NAME

QComboBox* Choice(const QString& caption, QWidget* parent, int x, int y, int width)
{
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(x - 70, y, 66, 22);
    auto* box = new QComboBox(parent);
    box->setGeometry(x, y, width, 22);
    NameAfterLabel(label, box);
    return box;
}

}   // namespace

TfraLabour::TfraLabour(QWidget* parent)
    : QFrame(parent)
{
    setFont(SongFont(15));
    setFixedSize(620, 420);

    pnl1 = new QFrame(this);
    pnl1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl1->setGeometry(0, 0, 620, 72);
    cmbItem = Choice(QStringLiteral("项目"), pnl1, 80, 8, 290);
    // Editable without insertion: a typed name stays only in the edit text, the list holds just
    // the usual items, and the completer matches anywhere within a name.
    cmbItem->setEditable(true);
    cmbItem->setInsertPolicy(QComboBox::NoInsert);
    cmbItem->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cmbItem->completer()->setFilterMode(Qt::MatchContains);
    cmbWorker = Choice(QStringLiteral("维修工"), pnl1, 460, 8, 150);
    edtHours = NewEdit(QStringLiteral("工时"), pnl1, 80, 40, 80, 6);
    edtRate = NewEdit(QStringLiteral("单价"), pnl1, 230, 40, 110, AmountLength);
    edtAmount = NewEdit(QStringLiteral("金额"), pnl1, 410, 40, 120, AmountLength);

    pnl2 = new QFrame(this);
    pnl2->setGeometry(0, 72, 620, 42);
    dtbSub = new TDataToolBar(pnl2);
    dtbSub->SetOptions(OptionBit(opEdit) | OptionBit(opDelete) | OptionBit(opAddToList));
    dtbSub->SetEnableds(OptionBit(opAddToList));

    strgrdList = new TStringGrid(this);
    strgrdList->setGeometry(0, 114, 620, 306);
    strgrdList->SetRowSelect(true);
    strgrdList->SetDefaultRowHeight(16);
    strgrdList->setAccessibleName(QStringLiteral("工时清单"));
    WriteHeaders();
    strgrdList->setColumnHidden(colWorkerId, true);
    strgrdList->SetRowCount(2);   // the blank line a new line is written into first
    SetWorkers({});

    QWidget::setTabOrder(cmbItem, edtHours);
    QWidget::setTabOrder(edtHours, edtRate);
    QWidget::setTabOrder(edtRate, edtAmount);
    QWidget::setTabOrder(edtAmount, cmbWorker);
    QWidget::setTabOrder(cmbWorker, strgrdList);

    // Qt emits activated only for a user's pick, not for setCurrentIndex, so changes made in code
    // never refill hours and rate.
    connect(cmbItem, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
                if (index >= 0)
                    ItemChosen(cmbItem->itemText(index));
            }));
    // A name typed whole (or completed) fills the line as a pick from the list does.
    connect(cmbItem->lineEdit(), &QLineEdit::editingFinished, this, Guarded([this] {
                const QString name = cmbItem->currentText().trimmed();
                // FFilledFor stops a second fill for the same name, so hours or a rate edited
                // after a pick are not overwritten when focus leaves the item box.
                if (name != FFilledFor)
                    ItemChosen(name);
            }));
    connect(edtHours, &QLineEdit::textChanged, this, [this] { WorkOutAmount(); });
    connect(edtRate, &QLineEdit::textChanged, this, [this] { WorkOutAmount(); });
    connect(dtbSub, &TDataToolBar::OnClick, this, Guarded([this](QObject*) { dtbSubClick(); }));
    connect(strgrdList, &TStringGrid::CellClicked, this, Guarded([this](int, int) { strgrdListClick(); }));
}

TfraLabour::~TfraLabour() = default;

void TfraLabour::WriteHeaders()
{
    static_assert(sizeof(ListHeads) / sizeof(ListHeads[0]) == ListColumns, "a caption for every column");
    SetGridCaptions(strgrdList, ListHeads);
}

void TfraLabour::LoadLists()
{
    SetItems(ReadLabourItems(*Pool));
    SetWorkers(ReadWorkersInService(*Pool));
}

void TfraLabour::SetItems(const QVector<TLabourItemEntry>& items)
{
    FItems = items;
    // The typed text is kept across clear(), and signals are blocked, so reloading the list
    // neither loses what the user typed nor fires the item handlers.
    const QString typed = cmbItem->currentText();
    const QSignalBlocker block(cmbItem);
    cmbItem->clear();
    for (const TLabourItemEntry& item : FItems)
        cmbItem->addItem(item.Name);
    cmbItem->setCurrentIndex(-1);
    cmbItem->setEditText(typed);
}

void TfraLabour::SetWorkers(const QVector<TLookupEntry>& workers)
{
    const QSignalBlocker block(cmbWorker);
    cmbWorker->clear();
    // Entry 0 carries id 0, meaning no worker, and AddToList then writes an empty name and id.
    cmbWorker->addItem(QString(), qint64(0));   // nobody named
    for (const TLookupEntry& w : workers)
        cmbWorker->addItem(w.Name, w.Id);
    cmbWorker->setCurrentIndex(0);
}

void TfraLabour::ChooseWorker(qint64 id, const QString& name)
{
    int index = cmbWorker->findData(id);
    if (index < 0) {
        // One who has left since keeps his line as it was.
        cmbWorker->addItem(name, id);
        index = cmbWorker->count() - 1;
    }
    cmbWorker->setCurrentIndex(index);
}

void TfraLabour::ItemChosen(const QString& name)
{
    // Read-only mode never fills; a name not among FItems changes nothing, FFilledFor included.
    if (FReadOnly)
        return;
    for (const TLabourItemEntry& item : FItems) {
        if (item.Name != name)
            continue;
        FFilledFor = name;
        edtHours->setText(item.Hours);
        edtRate->setText(item.Rate);
        return;
    }
}

void TfraLabour::WorkOutAmount()
{
    const QString hoursText = edtHours->text().trimmed();
    const QString rateText = edtRate->text().trimmed();
    qint64 hours = -1, rate = 0;
    // Both texts must be given and must parse, and hours must end at 0 or more, since it starts at
    // -1; otherwise the amount is left for the user.
    const bool both = !hoursText.isEmpty() && !rateText.isEmpty() && ParseHours(hoursText, QString(), &hours).isEmpty()
        && hours >= 0 && ParseAmount(rateText, QString(), &rate, false).isEmpty();
    // Example: hours 150 (1.50 h) and rate 8000 cents give 150 × 8000 + 50 = 1200050, and / 100 =
    // 12000 cents.
    if (both) {
        // Hundredths of an hour times cents: rounded to the cent, half up.
        edtAmount->setText(CentsText((hours * rate + 50) / 100));
        edtAmount->setReadOnly(true);
        FAmountWorkedOut = true;
        return;
    }
    // Only an amount that was worked out is cleared, so an amount the user typed survives edits
    // that leave hours or rate unusable.
    if (FAmountWorkedOut)
        edtAmount->clear();   // no longer hours × rate: the user types it
    FAmountWorkedOut = false;
    edtAmount->setReadOnly(FReadOnly);
}

void TfraLabour::ShowOrderLines(const QVector<TLabourLineRead>& lines)
{
    FRemoved.clear();
    FEditingLine = false;
    FEditRow = 0;
    strgrdList->SetRowCount(1);
    // There are lines + 1 rows, or 2 rows when there are no lines, so a blank row 1 is always
    // there to write into.
    strgrdList->SetRowCount(lines.size() + 1 + (lines.isEmpty() ? 1 : 0));
    int row = 1;
    for (const TLabourLineRead& line : lines) {
        strgrdList->SetCells(colItem, row, line.Item);
        strgrdList->SetCells(colHours, row, line.Hours);
        strgrdList->SetCells(colRate, row, line.Rate);
        strgrdList->SetCells(colAmount, row, line.Amount);
        strgrdList->SetCells(colWorker, row, line.WorkerName);
        strgrdList->SetCells(colRecord, row, QString::number(line.Id));
        // A worker id of 0 is stored as an empty cell, which toLongLong reads back as 0.
        strgrdList->SetCells(colWorkerId, row, line.WorkerId ? QString::number(line.WorkerId) : QString());
        ++row;
    }
    emit LinesChanged();
}

void TfraLabour::SetReadOnly(bool on)
{
    FReadOnly = on;
    cmbItem->setEnabled(!on);
    cmbWorker->setEnabled(!on);
    for (TLabeledEdit* e : {edtHours, edtRate, edtAmount})
        e->setEnabled(!on);
    // Leaving read-only enables only 加入; 编辑 and 删除 come back through a grid click.
    dtbSub->SetEnableds(on ? TOptions(0) : OptionBit(opAddToList));
    dtbSub->setEnabled(!on);
    if (on)
        FEditingLine = false;
}

void TfraLabour::dtbSubClick()
{
    switch (dtbSub->Option()) {
    case opAddToList: AddToList(); break;
    case opEdit: TakeLineBack(); break;
    case opDelete: DeleteLine(); break;
    default: break;
    }
}

void TfraLabour::strgrdListClick()
{
    // A data row must be selected and at least one line must be present, so clicking the blank row
    // of an empty list enables nothing.
    if (!FReadOnly && strgrdList->Row() > 0 && LineCount() > 0)
        dtbSub->SetEnableds(dtbSub->Enableds() | OptionBit(opEdit) | OptionBit(opDelete));
}

int TfraLabour::LineCount() const
{
    int n = 0;
    for (int row = 1; row < strgrdList->RowCount(); ++row)
        if (!strgrdList->Cells(colItem, row).isEmpty())
            ++n;
    return n;
}

bool TfraLabour::EntryValid(int row, QString* hours, QString* rate, QString* amount)
{
    // Warns, focuses the field and selects its text when it is a line edit; it always returns
    // false so each check can return its result.
    const auto refuse = [](const QString& text, QWidget* field) {
        ShowWarning(text);
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->selectAll();
        return false;
    };
    const QString item = cmbItem->currentText().trimmed();
    if (item.isEmpty())
        return refuse(QStringLiteral("工时第 %1 行没有填写项目，请填写或从工时项目中选择。").arg(row), cmbItem);
    const QString unfit = TextRefusal(QStringLiteral("项目"), item, ItemLength);
    if (!unfit.isEmpty())
        return refuse(unfit, cmbItem);
    qint64 h = -1, r = 0, a = 0;
    *hours = edtHours->text().trimmed();
    *rate = edtRate->text().trimmed();
    QString wrong = ParseHours(*hours, QStringLiteral("工时"), &h);
    if (!wrong.isEmpty())
        return refuse(wrong, edtHours);
    wrong = ParseAmount(*rate, QStringLiteral("单价"), &r, false);
    // An empty rate is allowed, and the amount must then be typed.
    if (!wrong.isEmpty() && !rate->isEmpty())
        return refuse(wrong, edtRate);
    // When hours and rate are both given, a typed amount is ignored and worked out as in
    // WorkOutAmount; when the hours parse leaves h negative, the typed amount is used instead.
    if (h >= 0 && !rate->isEmpty()) {
        *amount = CentsText((h * r + 50) / 100);
        return true;
    }
    const QString typed = edtAmount->text().trimmed();
    if (typed.isEmpty())
        return refuse(QStringLiteral("工时第 %1 行没有填写金额，请填写金额，或填写工时和单价。").arg(row), edtAmount);
    wrong = ParseAmount(typed, QStringLiteral("金额"), &a, false);
    if (!wrong.isEmpty())
        return refuse(wrong, edtAmount);
    *amount = CentsText(a);
    return true;
}

void TfraLabour::AddToList()
{
    if (FReadOnly)
        return;
    int row = 0;
    if (FEditingLine && FEditRow > 0 && FEditRow < strgrdList->RowCount()) {
        row = FEditRow;   // the line taken back, even when another line was clicked since
    } else {
        row = strgrdList->RowCount() - 1;
        // Row 0 means only the caption row is left, so a new row is needed, as it is when the last
        // row already holds a line.
        if (row == 0 || !strgrdList->Cells(colItem, row).isEmpty())
            row = strgrdList->RowCount();
    }
    QString hours, rate, amount;
    if (!EntryValid(row, &hours, &rate, &amount))
        return;
    // The grid grows only after the entry has passed, so a refused entry leaves no empty row
    // behind.
    if (row == strgrdList->RowCount())
        strgrdList->SetRowCount(row + 1);
    // A saved line entered anew: the old one goes, the new one is written with the save.
    const qint64 saved = strgrdList->Cells(colRecord, row).toLongLong();
    if (saved > 0)
        FRemoved.push_back(saved);
    FEditingLine = false;
    FEditRow = 0;
    const qint64 worker = cmbWorker->currentData().toLongLong();
    strgrdList->SetCells(colItem, row, cmbItem->currentText().trimmed());
    strgrdList->SetCells(colHours, row, hours);
    strgrdList->SetCells(colRate, row, rate);
    strgrdList->SetCells(colAmount, row, amount);
    strgrdList->SetCells(colWorker, row, worker ? cmbWorker->currentText() : QString());
    // Cleared so that Lines returns this row, while its old record number now sits in FRemoved.
    strgrdList->SetCells(colRecord, row, QString());
    strgrdList->SetCells(colWorkerId, row, worker ? QString::number(worker) : QString());
    // The entry is emptied for the next line; the worker stays, he often does the next too.
    cmbItem->setCurrentIndex(-1);
    cmbItem->setEditText(QString());
    FFilledFor.clear();
    edtHours->clear();
    edtRate->clear();
    edtAmount->clear();
    emit LinesChanged();
}

void TfraLabour::TakeLineBack()
{
    const int row = strgrdList->Row();
    if (FReadOnly || row <= 0 || strgrdList->Cells(colItem, row).isEmpty())
        return;
    FEditingLine = true;
    FEditRow = row;
    const QString item = strgrdList->Cells(colItem, row);
    cmbItem->setCurrentIndex(-1);
    cmbItem->setEditText(item);
    FFilledFor = item;   // its own hours and rate, not the item's standard ones
    edtHours->setText(strgrdList->Cells(colHours, row));
    edtRate->setText(strgrdList->Cells(colRate, row));
    // Setting hours and rate above already ran WorkOutAmount, so the grid's amount is copied only
    // when it was typed and not worked out.
    if (!FAmountWorkedOut)
        edtAmount->setText(strgrdList->Cells(colAmount, row));
    ChooseWorker(strgrdList->Cells(colWorkerId, row).toLongLong(), strgrdList->Cells(colWorker, row));
    // 编辑 stays disabled until the line is added back, while 删除 stays enabled.
    dtbSub->SetEnableds(dtbSub->Enableds() & ~OptionBit(opEdit));
}

void TfraLabour::DeleteLine()
{
    if (FReadOnly)
        return;
    const int row = strgrdList->Row();
    // Read before the row is deleted, since afterwards that row holds another line.
    const qint64 saved = row > 0 ? strgrdList->Cells(colRecord, row).toLongLong() : 0;
    if (!DeleteGridRow(strgrdList))
        return;
    if (saved > 0)
        FRemoved.push_back(saved);
    // Rows below the deleted one move up, so the taken-back index follows them: deleting row 2
    // while row 4 is taken back makes it row 3, and deleting the taken-back row itself ends the
    // edit.
    if (FEditingLine) {
        if (row == FEditRow)
            FEditingLine = false;
        else if (row < FEditRow)
            --FEditRow;
    }
    if (LineCount() == 0)
        dtbSub->SetEnableds(dtbSub->Enableds() & ~(OptionBit(opEdit) | OptionBit(opDelete)));
    emit LinesChanged();
}

QVector<TLabourLine> TfraLabour::Lines() const
{
    QVector<TLabourLine> lines;
    for (int row = 1; row < strgrdList->RowCount(); ++row) {
        // Blank rows and rows with a record number are skipped; a saved row rewritten by 加入 has
        // its record cleared, so it counts here as new.
        if (strgrdList->Cells(colItem, row).isEmpty() || !strgrdList->Cells(colRecord, row).isEmpty())
            continue;
        TLabourLine line;
        line.Item = strgrdList->Cells(colItem, row);
        line.Hours = strgrdList->Cells(colHours, row);
        line.Rate = strgrdList->Cells(colRate, row);
        line.Amount = strgrdList->Cells(colAmount, row);
        line.WorkerId = strgrdList->Cells(colWorkerId, row).toLongLong();
        lines.push_back(line);
    }
    return lines;
}

qint64 TfraLabour::TotalCents() const
{
    qint64 total = 0;
    for (int row = 1; row < strgrdList->RowCount(); ++row) {
        if (strgrdList->Cells(colItem, row).isEmpty())
            continue;
        qint64 amount = 0;
        // The parse's refusal text is ignored, and whatever the parse leaves in amount, which
        // starts at 0, is added; saved rows count too.
        ParseAmount(strgrdList->Cells(colAmount, row), QString(), &amount);
        total += amount;
    }
    return total;
}
