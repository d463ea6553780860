/*
 * Edits each employee's function rights for the administrator. The left side is a tree of
 * departments and their employees; the right side is a grid of the chosen employee's rights rows,
 * with tick cells for 浏览, 新增, 修改 and 删除. Clicking an employee loads that employee's rows with
 * LoadEmployeeRights. A tick toggled by its box or by a double click goes through itemChanged to
 * FlagChanged, which colours the cell and enables 保存 again. Save writes the shown employee's rows
 * back with SaveEmployeeRights. FLoading keeps the code's own fills from counting as changes, and
 * Unsaved is rebased after each load and each successful save.
 */
#include "Right.h"

#include "WindowHead.h"
#include "Entry.h"
#include "ConPool.h"
#include "DataTool.h"
#include "ListGrid.h"
#include "Product.h"
#include "StringGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

// The background of a ticked cell, set by ShowFlag; an unticked cell gets the default brush.
const QColor TfrmRight::Granted = QColor(192, 220, 192);

namespace {

// The tree's employee nodes carry the employee's ID: two employees of one name stay apart.
constexpr int IdRole = Qt::UserRole + 1;

// Sets the wait cursor for the scope and restores it on exit, also when a load or a save throws.
struct TWaitCursor {
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}   // namespace

TfrmRight::TfrmRight(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(FunctionName(TFunction::Right));
    setFont(SongFont(14));
    setFixedSize(608, 384);

    dtbRight = new TDataToolBar(this);
    dtbRight->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbRight->SetEnableds(OptionBit(opSave) | OptionBit(opClose));
    dtbRight->setFixedHeight(40);
    lbl1 = new QLabel(QStringLiteral("单击方框或双击单元格修改权限，打勾表示可用"), dtbRight);
    lbl1->setGeometry(100, 12, 400, 18);

    tvEmployee = new QTreeWidget(this);
    tvEmployee->setGeometry(8, 46, 154, 331);
    tvEmployee->setHeaderHidden(true);
    tvEmployee->setColumnCount(1);
    // The tree only selects employees; its names cannot be edited.
    tvEmployee->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvEmployee->setAccessibleName(QStringLiteral("员工"));

    strgrdRight = new TStringGrid(this);
    strgrdRight->setGeometry(170, 46, 430, 330);
    strgrdRight->SetDefaultRowHeight(22);
    strgrdRight->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    strgrdRight->setToolTip(QStringLiteral("单击方框或双击单元格修改权限"));
    strgrdRight->setAccessibleName(QStringLiteral("权限"));
    // Before any employee is chosen, the grid shows its caption row and one blank row.
    ResetGrid();

    connect(tvEmployee, &QTreeWidget::itemClicked, this,
            Guarded([this](QTreeWidgetItem* node, int) { tvEmployeeClick(node); }));
    connect(strgrdRight, &TStringGrid::CellDoubleClicked, this,
            Guarded([this](int col, int row) { strgrdRightDblClick(col, row); }));
    connect(dtbRight, &TDataToolBar::OnClick, this, Guarded(this, &TfrmRight::dtbRightClick));
    // A tick changed by its box (mouse or Space) or by a double click.
    connect(strgrdRight, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Grid rows count the caption row as 0, so table row 0 is grid row 1. Changes made while
        // FLoading is set are ignored.
        if (!FLoading && item && IsFlag(item->column()))
            FlagChanged(item->column(), item->row() + 1);
    });

    if (Pool && Pool->Connected())
        LoadTree();
    Unsaved = new TUnsaved(this);
}

void TfrmRight::ResetGrid()
{
    static const struct {
        const char* Caption;
        int Width;
    } columns[colCount] = {{"编号", 50}, {"操作类型", 80}, {"功能名称", 80}, {"浏览", 50},
                           {"新增", 50}, {"修改", 50},     {"删除", 50}};
    FLoading = true;
    strgrdRight->SetColCount(colCount);
    // Shrinking to the caption row alone removes every body row with its items before the grid
    // grows back.
    strgrdRight->SetRowCount(1);   // the last employee's ticks go with their rows
    strgrdRight->SetRowCount(2);
    for (int c = 0; c < colCount; ++c) {
        strgrdRight->SetCells(c, 0, QString::fromUtf8(columns[c].Caption));
        strgrdRight->SetColWidth(c, columns[c].Width);
        ShowFlag(c, 1);
    }
    FLoading = false;
}

void TfrmRight::LoadTree()
{
    const TWaitCursor wait;
    ResetGrid();
    tvEmployee->clear();
    // With no employee chosen, Save collects no rows.
    FUserId.clear();
    FUserNode = nullptr;
    for (const TRightDepartment& d : LoadRightTree(*Pool)) {
        auto* top = new QTreeWidgetItem(tvEmployee, QStringList{d.Name});
        for (const TRightEmployee& e : d.Employees) {
            auto* node = new QTreeWidgetItem(top, QStringList{e.Name});
            node->setData(0, IdRole, e.ID);
        }
    }
    tvEmployee->expandAll();
}

void TfrmRight::tvEmployeeClick(QTreeWidgetItem* node)
{
    if (!node || !node->parent())
        return;   // a department
    const QString id = node->data(0, IdRole).toString();
    // Clicking the employee already shown does nothing unless there are unsaved ticks; in that
    // case it goes through MayLeave and reloads from the database.
    if (id == FUserId && !Unsaved->Unsaved())
        return;
    if (!Unsaved->MayLeave()) {
        // Back on the employee whose changes wait for their save.
        const QSignalBlocker block(tvEmployee);
        if (FUserNode)
            tvEmployee->setCurrentItem(FUserNode);
        return;
    }
    // Loaded before FUserId changes, so a load that throws leaves the previous employee's state as
    // it was.
    const QVector<TRightRow> rows = LoadEmployeeRights(*Pool, id, FunctionNames());
    FUserId = id;
    FLoading = true;
    strgrdRight->SetRowCount(1);
    // One row per right plus the caption row; for example, 12 rights give 13 rows. With no rights,
    // 2 rows still leave one blank row.
    strgrdRight->SetRowCount(qMax(2, int(rows.size()) + 1));
    for (int r = 0; r < rows.size(); ++r) {
        const TRightRow& row = rows[r];
        const QString cells[colCount] = {row.ID,     row.ObjectType, row.FunctionName, row.IsRead,
                                         row.IsAppend, row.IsAlter,   row.IsDelete};
        for (int c = 0; c < colCount; ++c) {
            if (IsFlag(c))
                SetFlag(c, r + 1, cells[c].trimmed() == QLatin1String("1"));
            else
                strgrdRight->SetCells(c, r + 1, cells[c]);
            ShowFlag(c, r + 1);
        }
    }
    FLoading = false;
    FUserNode = node;
    // The loaded ticks become the baseline, so only later changes count as unsaved.
    Unsaved->Rebase();
}

void TfrmRight::ShowFlag(int col, int row)
{
    // A cell with no item, such as on the blank row, is left uncoloured.
    QTableWidgetItem* item = strgrdRight->item(row - 1, col);
    if (!item)
        return;
    item->setBackground(Flag(col, row) ? QBrush(Granted) : QBrush());
}

bool TfrmRight::Flag(int col, int row) const
{
    const QTableWidgetItem* item = IsFlag(col) ? strgrdRight->item(row - 1, col) : nullptr;
    // A cell with no check state (a text column or the blank row) reads as unticked.
    return item && item->data(Qt::CheckStateRole).isValid() && item->checkState() == Qt::Checked;
}

void TfrmRight::SetFlag(int col, int row, bool on)
{
    // Row 0 is the caption and rows past the end do not exist, so both are ignored.
    if (!IsFlag(col) || row < 1 || row >= strgrdRight->RowCount())
        return;
    QTableWidgetItem* item = strgrdRight->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;
        strgrdRight->setItem(row - 1, col, item);
    }
    // A tick box only: no text to type over.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setText(QString());
    // Outside a load, this fires itemChanged, which reaches FlagChanged.
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmRight::FlagChanged(int col, int row)
{
    ShowFlag(col, row);
    // A change waits for its save; closing before asks.
    dtbRight->SetEnableds(dtbRight->Enableds() | OptionBit(opSave));
}

void TfrmRight::strgrdRightDblClick(int col, int row)
{
    // A row without an employee's grants (the blank row) has no tick to toggle.
    if (!IsFlag(col) || row < 1 || row >= strgrdRight->RowCount()
        || !strgrdRight->item(row - 1, col) || !strgrdRight->item(row - 1, col)->data(Qt::CheckStateRole).isValid())
        return;
    SetFlag(col, row, !Flag(col, row));   // itemChanged shows it and gives 保存 back
}

bool TfrmRight::Save()
{
    const TWaitCursor wait;
    QVector<TRightRow> rows;
    if (!FUserId.isEmpty()) {
        // Every body row is sent with its text cells and with "1" or "0" per tick, the same form
        // tvEmployeeClick reads.
        for (int r = 1; r < strgrdRight->RowCount(); ++r) {
            const auto cell = [this, r](int c) { return strgrdRight->Cells(c, r); };
            const auto flag = [this, r](int c) { return Flag(c, r) ? QStringLiteral("1") : QStringLiteral("0"); };
            rows.append({cell(colID), cell(colObjectType), cell(colFunction), flag(colRead), flag(colAppend),
                         flag(colAlter), flag(colDelete)});
        }
    }
    const TRightSaveReport report = SaveEmployeeRights(*Pool, FUserId, rows);
    if (!report.Ok()) {
        // The warning shows the report's error, with its detail passed along.
        ShowMsg(report.Error, Texts::CaptionWarning, TMsgIcon::Warning, report.ErrorDetail);
        return false;
    }
    ShowMsg(Texts::OperationOk, Texts::CaptionInfo, TMsgIcon::Information);
    return true;
}

void TfrmRight::dtbRightClick()
{
    if (dtbRight->Option() != opSave)
        return;
    // A refused save can be tried again; after a save the next change (of this employee or
    // the next one) gives 保存 back, so one visit serves every employee.
    TSaveAgain again(dtbRight);
    if (Save()) {
        again.Done();
        // The saved ticks become the new baseline for Unsaved, so switching employees no longer
        // asks.
        Unsaved->Rebase();
    }
}

void OpenRight(int, TData*)
{
    // Only the administrator reaches the menu item; a stray call from elsewhere is refused.
    if (!OperatorIsAdministrator()) {
        ShowMsg(FunctionTexts::NoRight, Texts::CaptionWarning, TMsgIcon::Warning);
        return;
    }
    TfrmRight frm(QApplication::activeWindow());
    frm.exec();
}
