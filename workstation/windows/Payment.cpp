#include "Payment.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Entry.h"
#include "Money.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "Sales.h"
#include "clsRepair.h"

#include <QApplication>

namespace {

void Warn(const QString& text)
{
    ShowMsg(text, Texts::CaptionWarning, TMsgIcon::Warning);
}

}   // namespace

TfrmPayment::TfrmPayment(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("结账"));
    setFont(SongFont(15));
    setFixedSize(622, 461);

    dtbPayment = new TDataToolBar(this);
    dtbPayment->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbPayment->SetEnableds(OptionBit(opSave) | OptionBit(opClose));
    edtCash = new TLabeledEdit(QStringLiteral("实收金额"), dtbPayment);
    edtCash->setFont(SongFont(15));   // the toolbar's own small face is for its captions
    edtCash->EditLabel()->setFont(SongFont(15));
    edtCash->SetBounds(170, 9, 140, 22);
    edtCash->setMaxLength(AmountLength);
    edtCash->setText(QStringLiteral("0"));

    fraSales = new TfraSales(this);
    fraSales->move(0, 40);

    EnterMovesOn(this, {{fraSales->dbgrdFind, [this] { return fraSales->ChooseByEnter(); }}});
    connect(dtbPayment, &TDataToolBar::OnClick, this, Guarded([this](QObject*) { dtbPaymentClick(); }));
}

TfrmPayment::~TfrmPayment() = default;

void TfrmPayment::Prepare(const QString& repairId)
{
    FRepairId = repairId.trimmed();
    FFound = false;
    FPaid = false;
    bool number = false;
    const qint64 id = FRepairId.toLongLong(&number);
    std::optional<TOrderPayment> order;
    if (number && id > 0)
        order = ReadOrderPayment(*Pool, id);
    if (!order) {
        fraSales->SetReadOnly(true);
        edtCash->setEnabled(false);
        dtbPayment->SetEnableds(dtbPayment->Enableds() & ~OptionBit(opSave));
        Warn(QStringLiteral("维修单 %1 不存在（可能已被删除），不能结账。").arg(FRepairId));
        return;
    }
    FFound = true;
    // Settled or not is the order's own flag, not whether parts were recorded: a repair of
    // labour only is settled without any.
    FPaid = order->Paid;
    fraSales->LoadBySalesType(FRepairId);
    if (FPaid) {
        fraSales->SetReadOnly(true);
        edtCash->setText(order->Amount);
        edtCash->setEnabled(false);
        dtbPayment->SetEnableds(dtbPayment->Enableds() & ~OptionBit(opSave));
        return;
    }
    // Parts recorded for an unsettled order stay as they are (shown, not taken again); 保存
    // then settles the order without new lines.
    if (!fraSales->ReadOnly())
        fraSales->OpenStockSearch();
    edtCash->setFocus();
    edtCash->selectAll();
}

bool TfrmPayment::Save()
{
    const QString cash = edtCash->text().trimmed();
    TCheckout checkout;
    checkout.RepairId = FRepairId.toLongLong();
    checkout.OperatorId = Symbol.User.ID.toLongLong();
    checkout.Settle = true;
    checkout.Payments = {{CashMethodId, cash}};
    if (!fraSales->ReadOnly())
        checkout.NewParts = fraSales->Lines();
    const QString wrong = CheckCheckout(checkout);
    if (!wrong.isEmpty()) {
        Warn(wrong);
        edtCash->setFocus();
        edtCash->selectAll();
        return false;
    }
    try {
        FSaved = SaveCheckout(*Pool, checkout).Parts;
    } catch (const TBillRefused& e) {
        Warn(e.Text());
        return false;
    }
    return true;
}

void TfrmPayment::dtbPaymentClick()
{
    if (dtbPayment->Option() != opSave || !FFound || FPaid)
        return;   // 保存 is off for an order that cannot be settled
    // The toolbar has just disabled 保存; a refused or failed save gives it back, the lines kept.
    TSaveAgain again(dtbPayment);
    if (!Save())
        return;
    again.Done();
    accept();
}

void OpenPayment(int, TData* list)
{
    if (!list) {
        ShowMsg(QStringLiteral("请先在“%1”中选择要结账的维修单。").arg(FunctionName(TFunction::Repair)), Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    TfrmPayment frm(QApplication::activeWindow());
    frm.Prepare(list->GetFieldText(QStringLiteral("ID")));
    frm.exec();
}
