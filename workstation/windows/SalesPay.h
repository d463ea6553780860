#pragma once
// The payment of a counter sale, asked for when the sale is saved: the bill's total, split over
// the payment methods (the whole of it in 现金 until the user splits it), change given for cash.
// The shares must come to the whole total: a counter sale is never owed.
#include "Money.h"

#include <QDialog>

class QPushButton;
class TLabeledEdit;
class TPayShareGrid;

class TfrmSalesPay : public QDialog {
    Q_OBJECT
public:
    // totalCents: what the bill comes to (> 0). The methods are read from the program's pool.
    explicit TfrmSalesPay(qint64 totalCents, QWidget* parent = nullptr);
    ~TfrmSalesPay() override;

    TLabeledEdit* edtDue;   // 应收, shown only
    TPayShareGrid* grdShares;

    QPushButton* btnOK;   // 确定: the sale is saved with this payment
    QPushButton* btnCancel;   // 取消: back to the sale, nothing saved

    // What is recorded, once accepted: cash less the change.
    const QVector<TPayShare>& Shares() const { return FShares; }

    void btnOKClick();

private:
    qint64 FTotal = 0;
    QVector<TPayShare> FShares;
};
