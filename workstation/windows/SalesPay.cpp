/*
 * Builds the payment dialog: the amount due shown read-only, a share grid filled from the pool's
 * payment methods with its balance set to the total, and a fixed size taken from the grid's rows.
 * 确定 goes through Guarded to btnOKClick, which keeps the shares and accepts only once the grid's
 * tally reaches the total.
 */
#include "SalesPay.h"

#include "WindowHead.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "PayShares.h"
#include "Product.h"

#include <QPushButton>

TfrmSalesPay::TfrmSalesPay(qint64 totalCents, QWidget* parent)
    : QDialog(parent)
    , FTotal(totalCents)
{
    setWindowTitle(QStringLiteral("收款"));
    setFont(SongFont(14));

    edtDue = NewEdit(QStringLiteral("应收"), this, 80, 12, 170, 0);
    edtDue->setReadOnly(true);
    edtDue->setFocusPolicy(Qt::NoFocus);
    edtDue->setText(CentsText(FTotal));

    grdShares = new TPayShareGrid(this);
    grdShares->SetMethods(ReadPayMethods(*Pool));
    // One row per method plus the change row: 3 methods give 4 rows, a 104 px grid, buttons at 158
    // and a dialog 196 high.
    const int rows = int(grdShares->Methods().size()) + 1;   // and 找零
    grdShares->setGeometry(0, 44, 270, rows * 26);
    grdShares->SetBalance(FTotal);
    const int bottom = 44 + rows * 26 + 10;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setGeometry(70, bottom, 80, 26);
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setGeometry(170, bottom, 80, 26);
    btnCancel->setAutoDefault(false);
    setFixedSize(280, bottom + 38);

    EnterMovesOn(this);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmSalesPay::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (TLabeledEdit* cash = grdShares->AmountEdit(CashMethodId)) {
        cash->setFocus();
        cash->selectAll();
    }
}

TfrmSalesPay::~TfrmSalesPay() = default;

void TfrmSalesPay::btnOKClick()
{
    TPayShareGrid::TTally tally;
    // When Take returns false the dialog stays open and nothing is recorded.
    if (!grdShares->Take(&tally))
        return;
    // Only a shortfall is refused: a tally at or above the total passes.
    if (tally.Taken < FTotal) {
        ShowMsg(QStringLiteral("收款合计 %1 元，不足本单应收 %2 元：配件销售不能欠款。")
                    .arg(CentsText(tally.Taken), CentsText(FTotal)),
                Texts::CaptionWarning, TMsgIcon::Warning);
        if (TLabeledEdit* cash = grdShares->AmountEdit(CashMethodId)) {
            cash->setFocus();
            cash->selectAll();
        }
        return;
    }
    FShares = tally.Shares;
    accept();
}
