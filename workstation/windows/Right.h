#pragma once
// The permission management window: per employee still employed, the four grants of each of
// the workstation's functions, shown as ticks, toggled by a click on the tick box (or Space) or
// a double click on the cell, and saved together.
#include "Rights.h"

#include <QDialog>

class TUnsaved;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TDataToolBar;
class TStringGrid;

class TfrmRight : public QDialog {
    Q_OBJECT
public:
    TUnsaved* Unsaved = nullptr;   // asks before closing loses typed work
    explicit TfrmRight(QWidget* parent = nullptr);

    TDataToolBar* dtbRight;
    QLabel* lbl1;
    QTreeWidget* tvEmployee;
    TStringGrid* strgrdRight;

    enum { colID = 0, colObjectType, colFunction, colRead, colAppend, colAlter, colDelete, colCount };

    // The employee whose rows the grid shows; empty before one is chosen.
    QString UserId() const { return FUserId; }
    void LoadTree();
    void tvEmployeeClick(QTreeWidgetItem* node);
    void strgrdRightDblClick(int col, int row);
    // A grant's tick (col colRead..colDelete, row from 1); false for any other cell.
    bool Flag(int col, int row) const;
    void SetFlag(int col, int row, bool on);
    void dtbRightClick();

    static const QColor Granted;   // RGB(192, 220, 192)

private:
    class QTreeWidgetItem* FUserNode = nullptr;   // the employee whose rights the grid shows
    void ResetGrid();
    void ShowFlag(int col, int row);
    bool Save();
    void FlagChanged(int col, int row);
    static bool IsFlag(int col) { return col >= colRead && col <= colDelete; }

    QString FUserId;
    bool FLoading = false;   // the grid being filled: a tick set is no change of the user's
};

void OpenRight(int mode, class TData* list);
