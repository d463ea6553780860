/*
 * Moves a list source's current page into a text grid whose row 0 holds captions. PrepareGrid
 * resets the grid to captions plus one empty row, FillGrid then adds one row per record, Refresh
 * reruns the source and refills, and DeleteGridRow drops one data row.
 */
#include "ListGrid.h"

#include "DataHead.h"
#include "StringGrid.h"

void PrepareGrid(const TData& data, TStringGrid* grid)
{
    if (!grid)
        return;
    const QVector<TData::TGridColumn> columns = data.GridColumns();
    // One empty data row is kept even when the page has no records.
    grid->SetRowCount(2);
    grid->ClearRow(1);
    grid->SetColCount(data.Columns.size());
    int c = 0;
    for (const TData::TGridColumn& col : columns) {
        grid->SetCells(c, 0, col.Caption);
        grid->SetColWidth(c, col.Width);
        ++c;
    }
    // Columns left over for hidden entries keep no caption of an earlier list.
    for (; c < grid->ColCount(); ++c)
        grid->SetCells(c, 0, QString());
}

void FillGrid(const TData& data, TStringGrid* grid)
{
    if (!data.DataSet || !data.DataSet->Active() || !grid)
        return;
    const QVector<QStringList> rows = data.PageRows();
    // Updates stay off while every cell is written, so the grid repaints once.
    grid->setUpdatesEnabled(false);
    PrepareGrid(data, grid);
    if (!rows.isEmpty())
        grid->SetRowCount(rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->SetCells(c, r + 1, rows[r][c]);
    grid->setUpdatesEnabled(true);
}

void Refresh(TData& data, TStringGrid* grid)
{
    if (data.Refresh())
        FillGrid(data, grid);
}

bool DeleteGridRow(TStringGrid* grid)
{
    if (!grid)
        return false;
    const int r = grid->Row();
    const int n = grid->RowCount();
    if (r <= 0 || r >= n)
        return false;
    // Each later row is copied up one before the last row is cut; e.g. removing row 2 of 5 copies
    // rows 3 and 4 into 2 and 3, then leaves 4 rows.
    for (int row = r; row < n - 1; ++row)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, row, grid->Cells(c, row + 1));
    grid->SetRowCount(n - 1);
    return true;
}
