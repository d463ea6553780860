#pragma once
// 反结账: a settled repair order reopened for correction, with the reason logged. The order's
// payments stay on it; its next checkout collects or refunds the difference.
#include <QDialog>

class QPushButton;
class TData;
class TLabeledEdit;

class TfrmReverse : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReverse(QWidget* parent = nullptr);

    TLabeledEdit* edtOrderId;   // 单号
    TLabeledEdit* edtCarNo;   // 车牌
    TLabeledEdit* edtCarOwner;   // 车主
    TLabeledEdit* edtDue;   // 应收
    TLabeledEdit* edtPaid;   // 已收
    TLabeledEdit* edtReason;   // 反结账原因, required
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Shows the order of that ID. False, with the user told, when there is nothing to reopen:
    // the order is gone or not settled. Throws TFbError.
    bool Prepare(qint64 repairId);
    qint64 RepairId() const { return FId; }

    void btnOKClick();

private:
    // True when the order was reopened (and the window is to close).
    bool Reverse();

    qint64 FId = 0;
};

// The module table's factory: 反结账 of the list's current order, for an operator who holds
// the right.
void OpenReverse(int mode, TData* list);
