#pragma once
// Filling a text grid from a list source: the source hands out its page, the grid shows it.
#include "StringGrid.h"

#include <cstddef>

class TData;

// Caption row only: the source's visible columns with their widths, one empty data row.
void PrepareGrid(const TData& data, TStringGrid* grid);
// Writes the current page into the grid (caption row plus one row per record).
void FillGrid(const TData& data, TStringGrid* grid);
// Runs the current page again and refills the grid; nothing when the source is not open.
void Refresh(TData& data, TStringGrid* grid);

// Removes the current row of a grid whose row 0 is its caption row, moving later rows up.
// False, and nothing changed, when the current row is the caption row.
bool DeleteGridRow(TStringGrid* grid);

// A column of a grid's caption row: its caption and width in pixels.
struct TGridColumn {
    const char* Caption;   // UTF-8
    int Width;
};
// Writes a grid's caption row from a table of columns, each with a Caption and a Width (a
// table may carry more of its own); the grid gets exactly that many columns.
template <class TCol, std::size_t N> void SetGridCaptions(TStringGrid* grid, const TCol (&columns)[N])
{
    grid->SetColCount(int(N));
    for (std::size_t c = 0; c < N; ++c) {
        grid->SetCells(int(c), 0, QString::fromUtf8(columns[c].Caption));
        grid->SetColWidth(int(c), columns[c].Width);
    }
}
