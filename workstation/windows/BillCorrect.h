#pragma once
// Taking back a saved bill from the bill lists: 作废 and 退货 of a sales bill, 作废 (or 退货给
// 供应商 of what is still on the shelf) and 作废并重开 of a stock-in bill. Each asks the reason
// through the input seam, as the lookup field asks its keyword, and says the outcome in words.
#include <QDialog>
#include <QVector>

#include <memory>

class QComboBox;
class QPushButton;
class TLabeledEdit;
class TfrmStorage;

// 退货 of a sales bill: one quantity field per line (captioned with the part's name), the refund's
// method and the reason.
class TfrmSalesReturn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSalesReturn(QWidget* parent = nullptr);

    // Lays out the bill's lines. False, with the user told, when there is nothing to return: the
    // bill is gone, voided, or every line returned already. Throws TFbError.
    bool Prepare(qint64 billNo);

    QVector<TLabeledEdit*> edtCounts;   // in the bill's line order, empty: none
    QVector<qint64> LineIds;   // TB_SALES.ID of each field
    QComboBox* cboMethod = nullptr;   // the refund's method
    TLabeledEdit* edtReason = nullptr;   // 退货原因, required
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOKClick();

private:
    qint64 FBillNo = 0;
};

// The bill-list actions; each true when it changed something (the list is then read again).
// Each checks the operator's right first (修改 of 配件销售 or of 配件入库).
bool AskVoidSalesBill(qint64 billNo);
bool OpenSalesReturn(qint64 billNo);
bool AskVoidStorageBill(qint64 billNo);
// 作废并重开: the bill voided, then the stock-in window opened filled with its lines.
bool ReopenStorageBill(qint64 billNo);
// The first step of ReopenStorageBill: the stock-in window filled with the voided bill's lines,
// not shown yet; null when nothing was voided (the user told why).
std::unique_ptr<TfrmStorage> VoidForReopen(qint64 billNo);
