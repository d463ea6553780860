#pragma once
// The payment method record window (付款方式): a new way of paying, or a name corrected.
#include <QDialog>

class TUnsaved;
class QFrame;
class TDataToolBar;
class TLabeledEdit;
class TPayMethodList;

class TfrmPayMethod : public QDialog {
    Q_OBJECT
public:
    TUnsaved* Unsaved = nullptr;   // asks before closing loses typed work
    // list: the main window's payment method list, not owned. edit: filled from its current record.
    TfrmPayMethod(TPayMethodList* list, bool edit, QWidget* parent = nullptr);

    TDataToolBar* dtbPayMethod;
    QFrame* pnl1;
    TLabeledEdit* edtMethodName;

    static const QString NameTaken;   // "保存失败：已有名为“%1”的付款方式…"

    Q_INVOKABLE int RecordId() const { return FId; }   // 0 for a new record
    void dtbPayMethodClick();

private:
    void FillFromRecord();
    bool Save();

    TPayMethodList* FList;
    int FId = 0;
};

void OpenPayMethod(int mode, class TData* list);
