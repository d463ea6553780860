/*
 * Reopens a settled repair order from a modal dialog. OpenReverse takes the ID from the list's
 * current row, checks the right, and calls Prepare, which reads the order's money with
 * ReadOrderMoney and refuses an order that is missing or not settled. The head fields are
 * read-only, so the reason is the only field the user types. On 确定, Reverse checks the right again
 * and requires a reason that fits its column, then calls ReverseCheckout with the operator's ID. A
 * successful Prepare is the only thing that sets FId, and Reverse refuses while FId is 0.
 */
#include "Reverse.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataHead.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Money.h"
#include "Product.h"
#include "TesselonHead.h"

#include <QApplication>
#include <QPushButton>

namespace {

// TB_REPAIR_REVERSAL.REASON keeps this many GBK bytes.
constexpr int ReasonChars = 128;

}   // namespace

TfrmReverse::TfrmReverse(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(FunctionName(TFunction::Reverse));
    setFont(SongFont(14));
    setFixedSize(420, 230);

    const int left = 90, right = 290, narrow = 110, wide = 310;
    const auto shown = [this](const QString& caption, int x, int y, int width) {
        TLabeledEdit* e = NewEdit(caption, this, x, y, width, 0);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);   // Enter and Tab go from the reason to the buttons
        return e;
    };
    edtOrderId = shown(QStringLiteral("单号"), left, 16, narrow);
    edtCarNo = shown(QStringLiteral("车牌"), right, 16, narrow);
    edtCarOwner = shown(QStringLiteral("车主"), left, 52, narrow);
    edtDue = shown(QStringLiteral("应收"), left, 88, narrow);
    edtPaid = shown(QStringLiteral("已收"), right, 88, narrow);
    edtReason = NewEdit(QStringLiteral("反结账原因"), this, left, 128, wide, ReasonChars);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setGeometry(left + 60, 180, 80, 28);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setGeometry(left + 170, 180, 80, 28);
    QWidget::setTabOrder(edtReason, btnOK);
    QWidget::setTabOrder(btnOK, btnCancel);

    // Enter on a button presses it; on the reason it moves on to 确定.
    const auto press = [](QPushButton* b) { return TEnterTake{b, [b] { b->click(); return true; }}; };
    EnterMovesOn(this, {press(btnOK), press(btnCancel)});
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmReverse::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtReason->setFocus();
}

bool TfrmReverse::Prepare(qint64 repairId)
{
    // Cleared first, so a Prepare that fails leaves FId at 0 and a later Reverse refuses.
    FId = 0;
    // An ID of 0 or less is never looked up and is reported as missing; OpenReverse passes 0 when
    // the list's ID is not a number.
    const std::optional<TOrderMoney> order = repairId > 0 ? ReadOrderMoney(*Pool, repairId) : std::nullopt;
    if (!order) {
        ShowWarning(QStringLiteral("维修单 %1 不存在（可能已被删除），不能反结账。").arg(repairId));
        return false;
    }
    if (!order->Settled) {
        ShowWarning(QStringLiteral("维修单 %1 还没有结账，不需要反结账。").arg(repairId));
        return false;
    }
    FId = repairId;
    edtOrderId->setText(QString::number(order->Id));
    edtCarNo->setText(order->CarNo);
    edtCarOwner->setText(order->CarOwner);
    edtDue->setText(order->Due);
    edtPaid->setText(order->Paid);
    return true;
}

bool TfrmReverse::Reverse()
{
    // The right is checked again when the order is reversed, not only when the window opens.
    if (FId <= 0 || !CheckRight(TFunction::Reverse, rtRead))
        return false;
    if (IsCtrlEmpty({edtReason}))
        return false;
    // A reason longer than the column is refused with the field named, not cut short.
    if (!TextsStorable({{edtReason, ReasonChars}}))
        return false;
    try {
        // The reason is stored trimmed, and the operator's ID text is converted to a number for
        // the call.
        ReverseCheckout(*Pool, FId, edtReason->text().trimmed(), Symbol.User.ID.toLongLong());
    } catch (const TBillRefused& e) {
        // Reopened or deleted at another desk meanwhile: said in words, the reason kept.
        ShowWarning(e.Text());
        // The window stays open with the reason kept, so the user can cancel or try again.
        return false;
    }
    ShowMsg(QStringLiteral("维修单 %1 已反结账，可以修改后重新结账。").arg(FId), Texts::CaptionInfo,
            TMsgIcon::Information);
    return true;
}

void TfrmReverse::btnOKClick()
{
    // The dialog closes only on success; every refusal above has already told the user why.
    if (Reverse())
        accept();
}

void OpenReverse(int, TData* list)
{
    if (!list) {
        ShowMsg(QStringLiteral("请先在“%1”中选择要反结账的维修单。").arg(FunctionName(TFunction::Repair)),
                Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    if (!CheckRight(TFunction::Reverse, rtRead))
        return;
    bool number = false;
    // A non-numeric or empty ID leaves number false, so Prepare gets 0 and shows the order as
    // missing.
    const qint64 id = list->GetFieldText(QStringLiteral("ID")).trimmed().toLongLong(&number);
    TfrmReverse frm(QApplication::activeWindow());
    // Prepare has already warned the user when it returns false, so nothing more is said here.
    if (!frm.Prepare(number ? id : 0))
        return;
    frm.exec();
}
