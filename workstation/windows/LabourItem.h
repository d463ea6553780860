#pragma once
// The labour item record window (工时项目): one of the workshop's usual labour items with its
// standard hours and rate, new or corrected.
#include <QDialog>

class TUnsaved;
class QFrame;
class TDataToolBar;
class TLabeledEdit;
class TLabourItem;

class TfrmLabourItem : public QDialog {
    Q_OBJECT
public:
    TUnsaved* Unsaved = nullptr;   // asks before closing loses typed work
    // list: the main window's labour item list, not owned. edit: filled from its current record.
    TfrmLabourItem(TLabourItem* list, bool edit, QWidget* parent = nullptr);

    TDataToolBar* dtbLabourItem;
    QFrame* pnl1;
    TLabeledEdit* edtItemName;
    TLabeledEdit* edtHours;
    TLabeledEdit* edtRate;
    TLabeledEdit* edtMemo;

    static const QString NameTaken;   // "保存失败：已有名为“%1”的工时项目…"

    Q_INVOKABLE int RecordId() const { return FId; }   // 0 for a new record
    void dtbLabourItemClick();

private:
    void FillFromRecord();
    bool Save();

    TLabourItem* FList;
    int FId = 0;
};

void OpenLabourItem(int mode, class TData* list);
