/*
 * Shows a part search's matches in a grid that stays hidden until something is found. Find
 * restarts the search, taking VisibleRows as its batch size, and redraws from the first match;
 * FetchMore asks the search for one more batch and writes only the new rows. Row 0 is the caption
 * row, so search row n sits at grid row n + 1, and Chosen carries the grid row. FFilling marks the
 * grid's own row changes, so the scroll and current-cell handlers fetch nothing while rows are
 * being written.
 */
#include "FindGrid.h"

#include "ControlHead.h"
#include "PartSearch.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

TFindGrid::TFindGrid(QWidget* parent)
    : TStringGrid(parent)
{
    SetRowSelect(true);
    SetEditing(false);
    SetRowCount(1);
    hide();
    // Row 0 is the caption row, so only a match row is chosen.
    connect(this, &TStringGrid::CellDoubleClicked, this, [this](int, int row) {
        if (row > 0 && row < RowCount())
            emit Chosen(row);
    });
    // Reaching the bottom of what is shown fetches the next screenful: the scroll bar at its
    // end, or the current row moved onto the last one.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, Guarded([this](int value) {
                // The value > 0 test keeps a grid that cannot scroll, whose maximum is 0, from
                // fetching on every reset.
                if (value > 0 && value == verticalScrollBar()->maximum())
                    FetchMore();
            }));
    connect(this, &QTableWidget::currentCellChanged, this, Guarded([this](int row, int, int, int) {
                if (row >= 0 && row == rowCount() - 1)
                    FetchMore();
            }));
}

void TFindGrid::SetSearch(TPartSearch* search, const QStringList& fields)
{
    FSearch = search;
    FFields = fields;
}

int TFindGrid::VisibleRows() const
{
    const QHeaderView* header = horizontalHeader();
    // The caption height is taken off only while the header shows; e.g. height 200, frame 1,
    // caption 22 and rows of 22 give (200 - 2 - 22) / 22 = 8 rows.
    const int captions = header->isHidden() ? 0 : header->sizeHint().height();
    const int room = height() - 2 * frameWidth() - captions;
    return qMax(1, room / verticalHeader()->defaultSectionSize());
}

void TFindGrid::Find(const QString& text)
{
    if (!FSearch)
        return;
    if (text.isEmpty()) {
        FSearch->Clear();
        hide();
        return;
    }
    FSearch->Start(text, VisibleRows());
    {
        // Cutting the grid back to the caption row moves the scroll bar and the current cell; the
        // blocker and FFilling keep those moves from fetching more of the old search.
        const QSignalBlocker block(verticalScrollBar());
        FFilling = true;
        SetRowCount(1);
        FFilling = false;
    }
    ShowFrom(0);
    // A search that finds nothing leaves a hidden grid hidden, but a grid already shown stays
    // shown.
    if (isHidden() && FSearch->RowCount() > 0) {
        show();
        raise();
    }
}

void TFindGrid::FetchMore()
{
    if (FFilling || !FSearch || FSearch->AtEnd() || isHidden())
        return;
    // Rows before had are already written, so ShowFrom writes only the newly fetched ones.
    const int had = FSearch->RowCount();
    if (FSearch->FetchMore(VisibleRows()))
        ShowFrom(had);
}

void TFindGrid::ShowFrom(int fromRow)
{
    const TFbResult& r = FSearch->Result();
    QVector<int> columns;
    // A field the result lacks gives a negative index, and its column is left empty.
    for (const QString& f : FFields)
        columns << r.ColumnIndex(f);
    FFilling = true;
    SetRowCount(FSearch->RowCount() + 1);
    for (int row = fromRow; row < FSearch->RowCount(); ++row)
        for (int c = 0; c < columns.size(); ++c)
            SetCells(c, row + 1, columns[c] < 0 ? QString() : r.At(row, columns[c]).AsString().trimmed());
    FFilling = false;
}

bool TFindGrid::ChooseCurrent()
{
    const int row = Row();
    if (isHidden() || row <= 0)
        return false;
    emit Chosen(row);
    return true;
}

bool TFindGrid::ChooseByEnter(QWidget* next)
{
    if (!isVisible() || Row() <= 0)
        return false;
    // An error from a Chosen handler is shown by RunGuarded, so the focus still moves to next.
    RunGuarded([this] { ChooseCurrent(); });
    if (next)
        next->setFocus();
    return true;
}

void TFindGrid::wheelEvent(QWheelEvent* e)
{
    // Turned down at the end, even while every match fetched fits and no scroll bar shows.
    const QScrollBar* bar = verticalScrollBar();
    // The position is read before the base handler scrolls, so only a wheel turned down while
    // already at the end fetches.
    const bool more = e->angleDelta().y() < 0 && bar->value() == bar->maximum();
    TStringGrid::wheelEvent(e);
    if (more)
        RunGuarded([this] { FetchMore(); });
}
