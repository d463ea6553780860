/*
 * Carries out the bill-list corrections: voiding a sales bill, returning parts of one through a
 * dialog, voiding a stock-in bill, and voiding one to reopen it in the stock-in window. Each
 * action checks the operator's right and reads the bill's current state, so a missing or already
 * voided bill is refused in words before anything is asked. It then confirms, asks the reason and
 * calls the data function, whose TBillRefused is shown as a warning. The return dialog needs a
 * successful Prepare before exec, since Prepare builds its fields and records the bill number.
 * Both stock-in voids go through VoidStorage, which turns a used-bill refusal into an offer to
 * return the shelf stock to the supplier.
 */
#include "BillCorrect.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "Corrections.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Money.h"
#include "Product.h"
#include "Seams.h"
#include "Storage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Asks the reason through the input seam; false when the user cancelled. An empty answer is
// passed on: the data function refuses it in words.
bool AskReason(const QString& caption, const QString& prompt, QString* reason)
{
    TInputRequest request;
    request.Caption = caption;
    request.Prompt = prompt;
    return AskInput(request, reason);
}

void Tell(const QString& text)
{
    ShowMsg(text, Texts::CaptionInfo, TMsgIcon::Information);
}

bool Ask(const QString& text)
{
    return ShowMsg(text, Texts::CaptionQuestion) == TMsgAnswer::Yes;
}

// The refusal of a void of a used stock-in bill, with the offer to send what is still on the
// shelf back to the supplier under the same reason.
bool OfferSupplierReturn(qint64 billNo, const TStorageInUse& used, const QString& reason)
{
    // Only parts still on the shelf can go back. When there are none, the refusal is shown on its
    // own and nothing is offered.
    const QVector<TSupplierReturnLine> shelf = ShelfOf(used.Lines);
    if (shelf.isEmpty()) {
        ShowWarning(used.Text());
        return false;
    }
    QStringList what;
    // The question lists each lot with a positive ID and a positive shelf count. For example, lot
    // 12 with 3 on the shelf reads as 库存 12（name）3 件, and the same list is repeated in the closing
    // message.
    for (const TStorageLotState& s : used.Lines)
        if (s.LotId > 0 && s.OnShelf > 0)
            what << QStringLiteral("库存 %1（%2）%3 件").arg(s.LotId).arg(s.CommodityName).arg(s.OnShelf);
    if (!Ask(used.Text() + QStringLiteral("\n\n是否把货架上还有的配件退给供应商：%1？").arg(what.join(QStringLiteral("，")))))
        return false;
    // If the return itself is refused, the refusal is shown and nothing counts as done.
    try {
        ReturnToSupplier(*Pool, billNo, shelf, reason);
    } catch (const TBillRefused& e) {
        ShowWarning(e.Text());
        return false;
    }
    Tell(QStringLiteral("入库单 %1 的配件已退给供应商：%2。").arg(billNo).arg(what.join(QStringLiteral("，"))));
    return true;
}

}   // namespace

// ---- Sales -------------------------------------------------------------------------------------

bool AskVoidSalesBill(qint64 billNo)
{
    if (!CheckRight(TFunction::Sales, rtAlter))
        return false;
    const std::optional<TSalesBillState> bill = ReadSalesBillState(*Pool, billNo);
    if (!bill) {
        ShowWarning(QStringLiteral("销售单 %1 不存在。").arg(billNo));
        return false;
    }
    // VoidText supplies the words for how the bill was voided, placed after its number.
    if (bill->Voided) {
        ShowWarning(QStringLiteral("销售单 %1 %2，不能再次作废或修改。").arg(billNo).arg(bill->VoidText));
        return false;
    }
    // A nonzero SalesType is the repair order the parts were drawn for. Such bills are corrected
    // through that order's un-settling or through a return, never voided here.
    if (bill->SalesType != 0) {
        ShowWarning(QStringLiteral("销售单 %1 是维修单 %2 结账时领用的配件：维修单的配件请通过反结账更正，或用退货退回。")
                        .arg(billNo)
                        .arg(bill->SalesType));
        return false;
    }
    // The question comes before the reason, so declining costs the user no typing.
    if (!Ask(QStringLiteral("已保存的销售单不能删除，只能作废：作废后配件退回库存，收款全部退回。\n确定要作废销售单 %1 吗？")
                 .arg(billNo)))
        return false;
    QString reason;
    if (!AskReason(QStringLiteral("作废销售单"), QStringLiteral("请输入作废销售单 %1 的原因：").arg(billNo), &reason))
        return false;
    TSalesVoided done;
    try {
        done = VoidSalesBill(*Pool, billNo, reason);
    } catch (const TBillRefused& e) {
        ShowWarning(e.Text());
        return false;
    }
    // RefundedCents is the amount the void paid back, shown in yuan through CentsText.
    Tell(QStringLiteral("销售单 %1 已作废，配件已退回库存，退款 %2 元。").arg(billNo).arg(CentsText(done.RefundedCents)));
    return true;
}

TfrmSalesReturn::TfrmSalesReturn(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("退货"));
    setFont(SongFont(14));
}

// Runs before the dialog is shown. A refused bill leaves the dialog empty, and OpenSalesReturn
// never executes it.
bool TfrmSalesReturn::Prepare(qint64 billNo)
{
    const std::optional<TSalesBillState> bill = ReadSalesBillState(*Pool, billNo);
    if (!bill) {
        ShowWarning(QStringLiteral("销售单 %1 不存在。").arg(billNo));
        return false;
    }
    if (bill->Voided) {
        ShowWarning(QStringLiteral("销售单 %1 %2，不能退货。").arg(billNo).arg(bill->VoidText));
        return false;
    }
    // At least one line must have a positive Left(). For example, a line with 5 sold and 5
    // returned leaves 0 and does not qualify on its own.
    bool any = false;
    for (const TReturnableLine& line : bill->Lines)
        any = any || line.Left() > 0;
    if (!any) {
        ShowWarning(QStringLiteral("销售单 %1 的配件已经全部退货。").arg(billNo));
        return false;
    }
    // FBillNo is set only once the bill has passed every check, and btnOKClick's guard relies on
    // that.
    FBillNo = billNo;

    // For a repair bill, the heading also names the repair order carried in SalesType.
    auto* head = new QLabel(bill->SalesType != 0 ? QStringLiteral("销售单 %1（维修单 %2）").arg(billNo).arg(bill->SalesType)
                                                 : QStringLiteral("销售单 %1").arg(billNo),
                            this);
    head->setGeometry(16, 10, 400, 22);
    int y = 40;
    for (const TReturnableLine& line : bill->Lines) {
        auto* text = new QLabel(QStringLiteral("单价 %1，售出 %2，已退 %3，可退 %4")
                                    .arg(line.Price)
                                    .arg(line.Sold)
                                    .arg(line.Returned)
                                    .arg(line.Left()),
                                this);
        TLabeledEdit* count = NewEdit(line.CommodityName, this, 110, y, 60, 9);
        text->setGeometry(180, y, 260, 22);
        // A fully returned line still gets its field, only disabled, so edtCounts and LineIds keep
        // one entry per bill line in the same order.
        count->setEnabled(line.Left() > 0);
        edtCounts.push_back(count);
        LineIds.push_back(line.SalesId);
        y += 32;
    }
    auto* methodLabel = new QLabel(QStringLiteral("退款方式"), this);
    methodLabel->setGeometry(16, y, 90, 22);
    cboMethod = new QComboBox(this);
    cboMethod->setAccessibleName(QStringLiteral("退款方式"));
    cboMethod->setGeometry(110, y, 120, 24);
    // Each item keeps the method's ID as its data, which is read back as the refund method on OK.
    for (const TPayMethod& m : ReadPayMethods(*Pool))
        cboMethod->addItem(m.Name, m.Id);
    y += 34;
    edtReason = NewEdit(QStringLiteral("退货原因"), this, 110, y, 320, CorrectionReasonLength);
    y += 42;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setGeometry(140, y, 80, 28);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setGeometry(240, y, 80, 28);
    // The height follows the number of lines. Rows start at 40 and take 32 each, then 34 for the
    // method and 42 for the reason, plus 44. For example, two lines put the buttons at y = 180 and
    // give a height of 224.
    setFixedSize(460, y + 44);
    EnterMovesOn(this);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmSalesReturn::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts on the first line that can still be returned.
    for (TLabeledEdit* e : edtCounts)
        if (e->isEnabled()) {
            e->setFocus();
            break;
        }
    return true;
}

void TfrmSalesReturn::btnOKClick()
{
    // The right is checked again when saving, not only when the dialog is opened.
    if (FBillNo <= 0 || !CheckRight(TFunction::Sales, rtAlter))
        return;
    TSalesReturn r;
    r.BillNo = FBillNo;
    // Every field goes in, disabled ones too, paired by index with its line ID. The quantities
    // stay as text for ReturnSales to judge.
    for (int k = 0; k < edtCounts.size(); ++k)
        r.Lines.push_back({LineIds[k], edtCounts[k]->text()});
    r.RefundMethodId = cboMethod->currentData().toLongLong();
    r.Reason = edtReason->text();
    TReturnSaved saved;
    try {
        saved = ReturnSales(*Pool, r);
    } catch (const TBillRefused& e) {
        // Everything typed stays for the correction.
        ShowWarning(e.Text());
        return;
    }
    // AmountCents is the value of the parts taken back; RefundedCents is what was paid out.
    Tell(QStringLiteral("退货已保存：退回配件金额 %1 元，退款 %2 元。")
             .arg(CentsText(saved.AmountCents), CentsText(saved.RefundedCents)));
    accept();
}

bool OpenSalesReturn(qint64 billNo)
{
    if (!CheckRight(TFunction::Sales, rtAlter))
        return false;
    // The dialog lives on the stack. The result is true only when OK saved the return, because
    // accept is reached only after ReturnSales succeeds.
    TfrmSalesReturn frm(QApplication::activeWindow());
    if (!frm.Prepare(billNo))
        return false;
    return frm.exec() == QDialog::Accepted;
}

// ---- Stock-in ----------------------------------------------------------------------------------

namespace {

// Asks and voids; the voided bill's content in *bill. False when nothing was voided.
bool VoidStorage(qint64 billNo, const QString& question, TStorageBill* bill)
{
    if (!CheckRight(TFunction::Storage, rtAlter))
        return false;
    const std::optional<TStorageBillState> state = ReadStorageBillState(*Pool, billNo);
    if (!state) {
        ShowWarning(QStringLiteral("入库单 %1 不存在。").arg(billNo));
        return false;
    }
    if (state->Voided) {
        ShowWarning(QStringLiteral("入库单 %1 已经作废，不能再次作废。").arg(billNo));
        return false;
    }
    if (!Ask(question))
        return false;
    QString reason;
    if (!AskReason(QStringLiteral("作废入库单"), QStringLiteral("请输入作废入库单 %1 的原因：").arg(billNo), &reason))
        return false;
    // *bill is written only when the void succeeds.
    try {
        *bill = VoidStorageBill(*Pool, billNo, reason);
    } catch (const TStorageInUse& e) {
        // A used bill is not voided. The supplier return is offered under the same reason, and
        // false is returned even if that return goes through, because no void happened.
        OfferSupplierReturn(billNo, e, reason);
        return false;
    } catch (const TBillRefused& e) {
        ShowWarning(e.Text());
        return false;
    }
    return true;
}

}   // namespace

bool AskVoidStorageBill(qint64 billNo)
{
    TStorageBill bill;
    const bool voided = VoidStorage(
        billNo,
        QStringLiteral("已保存的入库单不能删除，只能作废：作废后它的配件从库存中减去。\n确定要作废入库单 %1 吗？").arg(billNo),
        &bill);
    if (voided)
        Tell(QStringLiteral("入库单 %1 已作废。").arg(billNo));
    // A used bill may have sent parts back to the supplier instead: the list is read again anyway.
    return true;
}

std::unique_ptr<TfrmStorage> VoidForReopen(qint64 billNo)
{
    // Read before the void: the window shows the lines with their names as they were.
    const std::optional<TStorageBillRead> lines = ReadStorageBill(*Pool, billNo);
    TStorageBill bill;
    if (!VoidStorage(billNo,
                     QStringLiteral("入库单 %1 将作废，并以它的配件新开一张入库单，改好后保存。\n确定吗？").arg(billNo),
                     &bill))
        return nullptr;
    // If the earlier read found nothing, the window still opens, unfilled, for a bill that is
    // already voided.
    auto frm = std::make_unique<TfrmStorage>(0, QApplication::activeWindow());
    if (lines)
        frm->Refill(*lines, bill.SupplierId, bill.BuyerId);
    return frm;
}

bool ReopenStorageBill(qint64 billNo)
{
    std::unique_ptr<TfrmStorage> frm = VoidForReopen(billNo);
    if (!frm)
        return false;
    // The void has already happened, so true is returned however the window is closed.
    frm->exec();
    return true;
}
