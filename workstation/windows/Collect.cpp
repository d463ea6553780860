/*
 * Collects the outstanding balance of a settled repair order. OpenCollect takes the order ID from
 * the current list row and hands it to Prepare. Prepare parses the ID, reads the order's money and
 * refuses orders that are missing, unsettled or owe nothing. It then fills the read-only fields
 * and sizes the payment grid to the pay methods; only after that is the dialog executed. Saving
 * takes the grid's tally and writes it through CollectPayment, keeping the IDs of the payments
 * written.
 */
#include "Collect.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "PayShares.h"
#include "Product.h"

#include <QApplication>

namespace {

// Display-only fields: they are read-only and never take focus, so input goes only to the grid.
TLabeledEdit* Shown(const QString& caption, QWidget* parent, int x, int y, int width)
{
    TLabeledEdit* e = NewEdit(caption, parent, x, y, width, 0);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

void Tell(const QString& text)
{
    ShowMsg(text, Texts::CaptionInfo, TMsgIcon::Information);
}

}   // namespace

TfrmCollect::TfrmCollect(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("收款"));
    setFont(SongFont(14));

    dtbCollect = new TDataToolBar(this);
    dtbCollect->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbCollect->SetEnableds(OptionBit(opSave) | OptionBit(opClose));

    edtOrderId = Shown(QStringLiteral("单号"), this, 80, 50, 190);
    edtCarNo = Shown(QStringLiteral("车牌"), this, 80, 78, 190);
    edtCarOwner = Shown(QStringLiteral("车主"), this, 80, 106, 190);
    edtDue = Shown(QStringLiteral("应收"), this, 80, 134, 190);
    edtPaid = Shown(QStringLiteral("已收"), this, 80, 162, 190);
    edtOwed = Shown(QStringLiteral("欠款"), this, 80, 190, 190);
    grdShares = new TPayShareGrid(this);
    grdShares->move(0, 222);
    setFixedSize(290, 240);

    EnterMovesOn(this);
    connect(dtbCollect, &TDataToolBar::OnClick, this, Guarded([this](QObject*) { dtbCollectClick(); }));
}

TfrmCollect::~TfrmCollect() = default;

bool TfrmCollect::Prepare(const QString& repairId)
{
    bool number = false;
    // The text is trimmed and parsed. Text that is not a number, or that gives zero or less, never
    // reaches the database and is reported as a missing order.
    FRepairId = repairId.trimmed().toLongLong(&number);
    std::optional<TOrderMoney> order;
    if (number && FRepairId > 0)
        order = ReadOrderMoney(*Pool, FRepairId);
    if (!order) {
        Tell(QStringLiteral("维修单 %1 不存在（可能已被删除）。").arg(repairId.trimmed()));
        return false;
    }
    if (!order->Settled) {
        Tell(QStringLiteral("维修单 %1 还没有结账：请用“维修结账”收款。").arg(order->Id));
        return false;
    }
    // The amount owed is in cents: due 50000 and paid 30000 leave 20000. Zero, or an overpayment,
    // ends here.
    FOwed = order->DueCents - order->PaidCents;
    if (FOwed <= 0) {
        Tell(QStringLiteral("维修单 %1 没有欠款。").arg(order->Id));
        return false;
    }
    edtOrderId->setText(QString::number(order->Id));
    edtCarNo->setText(order->CarNo);
    edtCarOwner->setText(order->CarOwner);
    edtDue->setText(order->Due);
    edtPaid->setText(order->Paid);
    edtOwed->setText(CentsText(FOwed));
    grdShares->SetMethods(ReadPayMethods(*Pool));
    // Each grid row is 26 pixels high. For example, three methods make four rows, a 104-pixel grid
    // and a 336-pixel window.
    const int rows = int(grdShares->Methods().size()) + 1;   // and 找零
    grdShares->resize(280, rows * 26);
    grdShares->SetBalance(FOwed);
    setFixedSize(290, 222 + rows * 26 + 10);
    // The cash field gets focus with its text selected, so typing replaces the balance offered
    // there.
    if (QWidget* cash = grdShares->AmountEdit(CashMethodId)) {
        cash->setFocus();
        static_cast<QLineEdit*>(cash)->selectAll();
    }
    return true;
}

bool TfrmCollect::Save()
{
    TPayShareGrid::TTally tally;
    // A false Take stops the save without writing anything.
    if (!grdShares->Take(&tally))
        return false;
    // A tally with no shares means no amount was typed, and focus goes back to the cash field.
    if (tally.Shares.isEmpty()) {
        ShowMsg(QStringLiteral("没有填写收款金额。"), Texts::CaptionWarning, TMsgIcon::Warning);
        if (QWidget* cash = grdShares->AmountEdit(CashMethodId))
            cash->setFocus();
        return false;
    }
    try {
        // FSaved is replaced only on success. A refusal leaves it, and the amounts typed, as they
        // were.
        FSaved = CollectPayment(*Pool, FRepairId, tally.Shares, Symbol.User.ID.toLongLong());
    } catch (const TBillRefused& e) {
        ShowMsg(e.Text(), Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    return true;
}

void TfrmCollect::dtbCollectClick()
{
    // Only 保存 acts, and only after a successful Prepare has set the order ID.
    if (dtbCollect->Option() != opSave || FRepairId <= 0)
        return;
    TSaveAgain again(dtbCollect);
    if (!Save())
        return;
    // Done is reached only after a successful save. After a refusal the dialog stays open for
    // another try.
    again.Done();
    accept();
}

void OpenCollect(int, TData* list)
{
    // Without a current list there is no order to collect on, so the user is pointed to the repair
    // list.
    if (!list) {
        ShowMsg(QStringLiteral("请先在“%1”中选择要收款的维修单。").arg(FunctionName(TFunction::Repair)),
                Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    TfrmCollect frm(QApplication::activeWindow());
    if (!frm.Prepare(list->GetFieldText(QStringLiteral("ID"))))
        return;
    frm.exec();
}
