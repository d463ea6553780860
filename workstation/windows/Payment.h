#pragma once
// The repair checkout: the order's head, its parts (材料) and labour (工时) lines, and its money
// (材料费, 工时费, 合计, 优惠, 应收, 已收, 本次收款 by method, 找零, 欠款), recomputed as the
// lines and fields change. 暂存 records the lines and leaves the order open; 保存 settles it
// with the payment, in one piece, asking first when nothing is due or money stays owed. A
// settled order is shown for reading, with its payments.
#include "Money.h"

#include <QDialog>

class TUnsaved;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TData;
class TDataToolBar;
class TLabeledEdit;
class TPayShareGrid;
class TStringGrid;
class TfraLabour;
class TfraSales;

class TfrmPayment : public QDialog {
    Q_OBJECT
public:
    TUnsaved* Unsaved = nullptr;   // asks before closing loses typed work
    explicit TfrmPayment(QWidget* parent = nullptr);
    ~TfrmPayment() override;

    TDataToolBar* dtbPayment;   // 保存, 暂存 (the toolbar's 存盘 button), 关闭
    // The head.
    TLabeledEdit* edtOrderId;
    TLabeledEdit* edtCarNo;
    TLabeledEdit* edtCarOwner;
    TLabeledEdit* edtAccepter;
    TLabeledEdit* edtRepairDate;
    TLabeledEdit* edtQuote;
    TLabeledEdit* edtMileage;   // typed here too: whole km
    // The lines.
    QTabWidget* tabLines;   // 材料, 工时
    TfraSales* fraSales;
    TfraLabour* fraLabour;
    // The money.
    TLabeledEdit* edtParts;
    TLabeledEdit* edtLabour;
    TLabeledEdit* edtTotal;
    TLabeledEdit* edtDiscount;   // typed
    TLabeledEdit* edtDue;
    TLabeledEdit* edtPaid;
    QGroupBox* grpShares;   // 本次收款
    TPayShareGrid* grdShares;
    TLabeledEdit* edtOwed;
    TLabeledEdit* edtRefund;   // 应退: shown when less is due than was paid (after 反结账)
    QLabel* lblRefundMethod;
    QComboBox* cmbRefundMethod;   // 退款方式, with it
    QLabel* lblPayments;
    TStringGrid* strgrdPayments;   // 收款记录

    // The payments grid's columns.
    enum { payTime, payKind, payMethod, payAmount, PaymentColumns };

    // Shows the order of the given ID: its lines, its money, and whether it can still be
    // settled. Throws TFbError.
    void Prepare(const QString& repairId);
    QString RepairId() const { return FRepairId; }
    bool OrderFound() const { return FFound; }
    bool OrderPaid() const { return FSettled; }
    const TCheckoutSaved& Saved() const { return FSaved; }

    // The figures as shown now, in cents.
    qint64 DueCents() const { return FDue; }
    qint64 OwedCents() const;   // after what is paid now; negative: to be given back

    void dtbPaymentClick();
    // The totals worked out again from the lines and the fields.
    void ShowTotals();

private:
    void PlaceMoney();
    void ShowOwed();
    void ShowPayments(const QVector<TPaymentRead>& payments);
    void SetReadOnly();
    // The checkout as the window holds it, checked: false, the user told and the field
    // focused, when something typed cannot be taken.
    bool Gather(bool settle, TCheckout* checkout);
    // True when the order was recorded (settle: settled) and the window is to close.
    bool Save(bool settle);
    // After a settlement, the slip.
    void AfterSettled(qint64 repairId);

    QString FRepairId;
    bool FFound = false;
    bool FSettled = false;
    qint64 FPaid = 0;   // 已收, as the order holds it
    qint64 FDue = 0;   // 应收 as shown
    bool FDiscountReadable = true;
    TCheckoutSaved FSaved;
};

// The module table's factory: the checkout of the list's current repair order.
void OpenPayment(int mode, TData* list);
