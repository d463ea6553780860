#pragma once
// The repair registration window: a car brought in is registered as a repair order, or an
// order is corrected; the repair ticket can be printed with the save. The deposit typed is the
// order's whole deposit, paid by the method chosen; a change of it is recorded as a new
// payment row by the database.
#include <QDialog>

class TUnsaved;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TDataToolBar;
class TLabeledEdit;
class TRepair;
class TTriple;

class TfrmRepair : public QDialog {
    Q_OBJECT
public:
    TUnsaved* Unsaved = nullptr;   // asks before closing loses typed work
    // list: the main window's repair list source, not owned. edit: filled from its current
    // record.
    TfrmRepair(TRepair* list, bool edit, QWidget* parent = nullptr);

    TDataToolBar* dtbRepair;
    QGroupBox* grp2;
    TTriple* trpAccepter;
    TLabeledEdit* edtCarOwner;
    TLabeledEdit* edtPhone;
    TLabeledEdit* edtCarNo;
    TLabeledEdit* edtAddress;
    TLabeledEdit* edtOil;
    TLabeledEdit* edtQuote;
    TLabeledEdit* edtEarnest;   // 已付定金: the order's whole deposit
    TTriple* trpEarnestMethod;   // 定金方式: how a new deposit (or its change) is paid
    TLabeledEdit* edtMileage;   // 里程, whole km
    TLabeledEdit* edtMemo;
    QLabel* lbl17;
    QPlainTextEdit* mmoFault;
    QLabel* lblHistory;   // how many earlier orders the car has
    QCheckBox* chkPrint;

    int OrderId() const { return FOrderId; }
    void dtbRepairClick();
    // The plate's earlier orders fill the customer fields still empty (a new order only).
    void edtCarNoExit();

private:
    void FillFromRecord();
    // False, with the field focused and the user told naming it, when an amount or the
    // mileage breaks the rule of amounts, or a text cannot be stored whole.
    bool AmountsValid();
    bool TextsValid();
    // True when the order was saved (and the window is to close).
    bool Save();
    // The ticket of the order just saved, numbered by its ID.
    void PrintTicket();

    TRepair* FList;
    int FOrderId = 0;
    qint64 FSavedId = 0;   // the order as saved: its number on the ticket
    QString FCheckedPlate;
};

// Opens the window modally over the list (the module table's factory).
void OpenRepair(int mode, class TData* list);
