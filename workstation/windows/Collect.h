#pragma once
// 收款: what a settled order still owes, collected later by any method. The balance is offered
// in 现金; more than is owed is refused (cash beyond it is change), and when another desk has
// collected meanwhile the writer refuses rather than take the balance twice.
#include "Money.h"

#include <QDialog>

class TData;
class TDataToolBar;
class TLabeledEdit;
class TPayShareGrid;

class TfrmCollect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCollect(QWidget* parent = nullptr);
    ~TfrmCollect() override;

    TDataToolBar* dtbCollect;
    TLabeledEdit* edtOrderId;
    TLabeledEdit* edtCarNo;
    TLabeledEdit* edtCarOwner;
    TLabeledEdit* edtDue;
    TLabeledEdit* edtPaid;
    TLabeledEdit* edtOwed;
    TPayShareGrid* grdShares;

    // Shows the order of the given ID. False, the user told, when there is nothing to collect
    // on it (no such order, not settled, nothing owed). Throws TFbError.
    bool Prepare(const QString& repairId);
    const QVector<qint64>& Saved() const { return FSaved; }

    void dtbCollectClick();

private:
    bool Save();

    qint64 FRepairId = 0;
    qint64 FOwed = 0;
    QVector<qint64> FSaved;   // the payments written
};

// The module table's factory (the pop-up of 送修登记 and the 应收账款 list): collects on the
// list's current order, by its ID.
void OpenCollect(int mode, TData* list);
