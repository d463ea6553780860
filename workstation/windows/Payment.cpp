/*
 * Checkout window for one repair order: a shown head, tabs of parts and labour lines, a money
 * column, the share grid for this payment, the owed and refund figures, and earlier payments.
 * Prepare reads the order by id. A missing order locks the window; a settled one is locked and
 * shows the figures the order keeps, while an open one is recomputed live. Line and discount
 * changes run ShowTotals, which passes the balance to the share grid, and the grid's Changed runs
 * ShowOwed. Save (结账) settles with the payments and 暂存 records only the lines; both go through
 * Gather and then SaveCheckout.
 */
#include "Payment.h"

#include "WindowHead.h"
#include "CheckoutLists.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Entry.h"
#include "Labour.h"
#include "LabeledEdit.h"
#include "ListGrid.h"
#include "PayShares.h"
#include "Product.h"
#include "Sales.h"
#include "Slip.h"
#include "StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A field of the head or the totals that is shown, not typed.
TLabeledEdit* Shown(const QString& caption, QWidget* parent, int x, int y, int width)
{
    TLabeledEdit* e = NewEdit(caption, parent, x, y, width, 0);
    // Read-only with no focus, so tabbing passes over it.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

qint64 CentsOf(const QString& amount)
{
    // Used only on amounts already checked by Gather or written by CentsText, so the refusal text
    // is dropped.
    qint64 cents = 0;
    ParseAmount(amount, QString(), &cents);
    return cents;
}

// Where the money column starts, right of the tabs.
constexpr int MoneyLeft = 634;
// The fields start 76 pixels right of MoneyLeft, which leaves room for their captions.
constexpr int MoneyField = MoneyLeft + 76;
constexpr int MoneyWidth = 196;
// Caps the share group at five method rows; with more methods the grid scrolls inside it.
constexpr int VisibleMethods = 5;   // more scroll

}   // namespace

TfrmPayment::TfrmPayment(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("结账"));
    setFont(SongFont(15));
    setFixedSize(930, 580);

    dtbPayment = new TDataToolBar(this);
    dtbPayment->SetOptions(OptionBit(opSave) | OptionBit(opSaveAll) | OptionBit(opClose));
    dtbPayment->Button(opSaveAll)->setText(QStringLiteral("暂存"));   // records the lines, the order stays open
    dtbPayment->SetEnableds(OptionBit(opSave) | OptionBit(opSaveAll) | OptionBit(opClose));

    // The head, as registered; only the mileage is typed here.
    edtOrderId = Shown(QStringLiteral("单号"), this, 46, 48, 80);
    edtCarNo = Shown(QStringLiteral("车牌"), this, 176, 48, 110);
    edtCarOwner = Shown(QStringLiteral("车主"), this, 336, 48, 110);
    edtAccepter = Shown(QStringLiteral("接车员"), this, 510, 48, 110);
    edtRepairDate = Shown(QStringLiteral("送修日期"), this, 76, 80, 110);
    edtQuote = Shown(QStringLiteral("报价"), this, 236, 80, 110);
    // The only head field the user types into, limited to MileageDigits characters.
    edtMileage = NewEdit(QStringLiteral("里程"), this, 396, 80, 110, MileageDigits);
    auto* km = new QLabel(QStringLiteral("公里"), this);
    km->setGeometry(510, 80, 40, 22);

    tabLines = new QTabWidget(this);
    tabLines->setGeometry(0, 110, 628, 462);
    fraSales = new TfraSales;
    fraLabour = new TfraLabour;
    // Each frame is put on a plain page widget at 2,2; the tab title depends on which frame it is.
    for (QFrame* f : {static_cast<QFrame*>(fraSales), static_cast<QFrame*>(fraLabour)}) {
        auto* page = new QWidget;
        f->setParent(page);
        f->move(2, 2);
        tabLines->addTab(page, f == fraSales ? QStringLiteral("材料") : QStringLiteral("工时"));
    }

    // The money, right of the lines.
    edtParts = Shown(QStringLiteral("材料费"), this, MoneyField, 48, MoneyWidth);
    edtLabour = Shown(QStringLiteral("工时费"), this, MoneyField, 76, MoneyWidth);
    edtTotal = Shown(QStringLiteral("合计"), this, MoneyField, 104, MoneyWidth);
    edtDiscount = NewEdit(QStringLiteral("优惠"), this, MoneyField, 132, MoneyWidth, AmountLength);
    edtDue = Shown(QStringLiteral("应收"), this, MoneyField, 160, MoneyWidth);
    edtPaid = Shown(QStringLiteral("已收"), this, MoneyField, 188, MoneyWidth);
    grpShares = new QGroupBox(QStringLiteral("本次收款"), this);
    grdShares = new TPayShareGrid(grpShares);
    // Placed at y 0 for now; PlaceMoney moves owed and refund below the share group.
    edtOwed = Shown(QStringLiteral("欠款"), this, MoneyField, 0, MoneyWidth);
    edtRefund = Shown(QStringLiteral("应退"), this, MoneyField, 0, 80);
    lblRefundMethod = new QLabel(QStringLiteral("退款方式"), this);
    cmbRefundMethod = new QComboBox(this);
    NameAfterLabel(lblRefundMethod, cmbRefundMethod);
    lblPayments = new QLabel(QStringLiteral("收款记录"), this);
    strgrdPayments = new TStringGrid(this);
    strgrdPayments->setAccessibleName(QStringLiteral("收款记录"));
    strgrdPayments->SetRowSelect(true);
    strgrdPayments->SetDefaultRowHeight(16);
    strgrdPayments->setFocusPolicy(Qt::NoFocus);
    // Row 0 holds these captions, so a row count of 1 shows no payments.
    const TGridColumn heads[PaymentColumns] = {{"时间", 128}, {"类别", 38}, {"方式", 50}, {"金额", 70}};
    SetGridCaptions(strgrdPayments, heads);
    strgrdPayments->SetRowCount(1);

    // Called before any methods are known: the count is bounded up to 1, so the layout has a
    // one-row grid until Prepare places it again.
    PlaceMoney();
    // Shown only for a refund; the field's label follows it once it has been shown.
    for (QWidget* w : {static_cast<QWidget*>(edtRefund), static_cast<QWidget*>(edtRefund->EditLabel()),
                       static_cast<QWidget*>(lblRefundMethod), static_cast<QWidget*>(cmbRefundMethod)})
        w->hide();

    EnterMovesOn(this, {{fraSales->dbgrdFind, [this] { return fraSales->ChooseByEnter(); }}});

    connect(dtbPayment, &TDataToolBar::OnClick, this, Guarded([this](QObject*) { dtbPaymentClick(); }));
    connect(fraSales, &TfraSales::LinesChanged, this, [this] { ShowTotals(); });
    connect(fraLabour, &TfraLabour::LinesChanged, this, [this] { ShowTotals(); });
    connect(edtDiscount, &QLineEdit::textChanged, this, [this] { ShowTotals(); });
    // The chain runs lines or discount → ShowTotals → SetBalance → Changed → ShowOwed; the grid's
    // own edits enter at Changed.
    connect(grdShares, &TPayShareGrid::Changed, this, [this] { ShowOwed(); });
    Unsaved = new TUnsaved(this);
    // Typing a search into the parts finder is not counted as work to be kept.
    Unsaved->Ignore({fraSales->edtFind, fraSales->dbgrdFind});
}

void TfrmPayment::PlaceMoney()
{
    // The shares take a row per method (a few shown, more scroll); what follows moves with them.
    const int methods = qBound(1, int(grdShares->Methods().size()), VisibleMethods);
    const int gridHeight = (methods + 1) * 26;
    grpShares->setGeometry(MoneyLeft, 214, 290, gridHeight + 26);
    grdShares->setGeometry(4, 20, 282, gridHeight);
    int y = 214 + gridHeight + 32;
    edtOwed->move(MoneyField, y);
    y += 28;
    edtRefund->move(MoneyField, y);
    lblRefundMethod->setGeometry(MoneyField + 84, y, 60, 22);
    cmbRefundMethod->setGeometry(MoneyField + 146, y, MoneyWidth - 146, 22);
    y += 30;
    lblPayments->setGeometry(MoneyLeft, y, 100, 20);
    strgrdPayments->setGeometry(MoneyLeft, y + 20, 290, qMax(60, height() - y - 28));
}

TfrmPayment::~TfrmPayment() = default;

void TfrmPayment::Prepare(const QString& repairId)
{
    // Whatever the order shows once read is the start: closing unchanged asks nothing.
    struct TRebase {
        TUnsaved* Unsaved;
        ~TRebase() { Unsaved->Rebase(); }
    } rebase{Unsaved};
    FRepairId = repairId.trimmed();
    FFound = false;
    FSettled = false;
    bool number = false;
    // An id that is not a number, or is 0 or negative, is treated as a missing order without
    // querying.
    const qint64 id = FRepairId.toLongLong(&number);
    std::optional<TOrderMoney> order;
    if (number && id > 0)
        order = ReadOrderMoney(*Pool, id);
    if (!order) {
        // Also sets a zero balance on the shares and turns off both saves.
        SetReadOnly();
        ShowWarning(QStringLiteral("维修单 %1 不存在（可能已被删除），不能结账。").arg(FRepairId));
        return;
    }
    FFound = true;
    // Settled or not is the order's own mark, not whether lines were recorded: a repair of
    // labour only is settled without any part.
    FSettled = order->Settled;
    FPaid = order->PaidCents;
    edtOrderId->setText(QString::number(order->Id));
    edtCarNo->setText(order->CarNo);
    edtCarOwner->setText(order->CarOwner);
    edtAccepter->setText(order->AccepterName);
    edtRepairDate->setText(ShortDateText(order->RepairDate));
    edtQuote->setText(order->Quote);
    edtMileage->setText(order->Mileage);
    {
        // Blocked so that setting the discount does not run ShowTotals before the methods and
        // lines are loaded; a zero discount is shown empty.
        const QSignalBlocker block(edtDiscount);
        edtDiscount->setText(order->DiscountCents ? order->Discount : QString());
    }
    const QVector<TPayMethod> methods = ReadPayMethods(*Pool);
    // SetMethods puts the whole balance in cash again; PlaceMoney then sizes the column to the
    // method count.
    grdShares->SetMethods(methods);
    PlaceMoney();
    cmbRefundMethod->clear();
    for (const TPayMethod& m : methods)
        cmbRefundMethod->addItem(m.Name, m.Id);
    // findData gives -1 when cash is not among the methods, and index 0 is chosen instead.
    cmbRefundMethod->setCurrentIndex(qMax(0, cmbRefundMethod->findData(CashMethodId)));
    fraSales->ShowOrderLines(order->Parts);
    fraLabour->ShowOrderLines(order->Labour);
    ShowPayments(order->Payments);
    // ShowTotals and ShowOwed both return for a settled order, so the stored figures set below
    // stay as they are, even when the discount's textChanged fires.
    if (FSettled) {
        SetReadOnly();
        // The figures fixed at the checkout, as the order keeps them.
        edtParts->setText(order->PartsTotal);
        edtLabour->setText(order->LabourTotal);
        edtTotal->setText(order->Total);
        edtDiscount->setText(order->Discount);
        edtDue->setText(order->Due);
        edtPaid->setText(order->Paid);
        FDue = order->DueCents;
        // Clamped at 0 when the order was paid beyond what is due.
        edtOwed->setText(CentsText(qMax<qint64>(0, order->DueCents - order->PaidCents)));
        return;
    }
    // The labour lists and the stock search are opened only for an order that can still be
    // changed.
    fraLabour->LoadLists();
    fraSales->OpenStockSearch();
    ShowTotals();
    fraSales->edtFind->setFocus();
}

void TfrmPayment::SetReadOnly()
{
    fraSales->SetReadOnly(true);
    fraLabour->SetReadOnly(true);
    edtMileage->setReadOnly(true);
    edtDiscount->setReadOnly(true);
    // With a zero balance and no typed shares, the cash row is left empty.
    grdShares->SetBalance(0);
    grdShares->SetReadOnly(true);
    cmbRefundMethod->setEnabled(false);
    // Clears only the two save bits; close stays as it was.
    dtbPayment->SetEnableds(dtbPayment->Enableds() & ~(OptionBit(opSave) | OptionBit(opSaveAll)));
}

void TfrmPayment::ShowPayments(const QVector<TPaymentRead>& payments)
{
    strgrdPayments->SetRowCount(1);
    strgrdPayments->SetRowCount(int(payments.size()) + 1);
    int row = 1;
    for (const TPaymentRead& p : payments) {
        strgrdPayments->SetCells(payTime, row, p.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        strgrdPayments->SetCells(payKind, row, p.KindName);
        strgrdPayments->SetCells(payMethod, row, p.MethodName);
        strgrdPayments->SetCells(payAmount, row, p.Amount);
        ++row;
    }
}

void TfrmPayment::ShowTotals()
{
    // A missing or settled order keeps what Prepare showed.
    if (!FFound || FSettled)
        return;
    const qint64 parts = fraSales->TotalCents();
    const qint64 labour = fraLabour->TotalCents();
    qint64 discount = 0;
    // The flag records whether the discount could be read; Gather reports the refusal when saving.
    FDiscountReadable = ParseAmount(edtDiscount->text().trimmed(), QString(), &discount).isEmpty();
    if (!FDiscountReadable)
        discount = 0;   // said when saving; meanwhile the figures stand without it
    // Example: parts 300.00, labour 200.00 and discount 50.00 give FDue 45000; with 100.00 already
    // paid the grid's balance is 35000. FDue may fall below FPaid, and ShowOwed then shows a
    // refund.
    FDue = parts + labour - discount;
    edtParts->setText(CentsText(parts));
    edtLabour->setText(CentsText(labour));
    edtTotal->setText(CentsText(parts + labour));
    edtDue->setText(CentsText(FDue));
    edtPaid->setText(CentsText(FPaid));
    grdShares->SetBalance(qMax<qint64>(0, FDue - FPaid));   // shows the owed through Changed
    ShowOwed();
}

qint64 TfrmPayment::OwedCents() const
{
    // Negative when more has been paid than is due; ShowOwed clamps it for display.
    return FDue - FPaid - grdShares->TakenCents();
}

void TfrmPayment::ShowOwed()
{
    if (!FFound || FSettled)
        return;
    const qint64 owed = OwedCents();
    edtOwed->setText(CentsText(qMax<qint64>(0, owed)));
    // Less due than was paid (the order reopened and corrected): the excess is given back.
    const bool refund = FDue < FPaid;
    // Example: due 400.00 and paid 450.00 show 50.00 to give back, together with the method
    // chooser.
    edtRefund->setText(refund ? CentsText(FPaid - FDue) : QString());
    for (QWidget* w : {static_cast<QWidget*>(edtRefund), static_cast<QWidget*>(lblRefundMethod),
                       static_cast<QWidget*>(cmbRefundMethod)})
        w->setVisible(refund);
}

bool TfrmPayment::Gather(bool settle, TCheckout* checkout)
{
    // Always returns false, so each check can return it directly.
    const auto refuse = [](const QString& text, QLineEdit* field) {
        ShowWarning(text);
        if (field) {
            field->setFocus();
            field->selectAll();
        }
        return false;
    };
    // Checked in order (mileage, discount's format, then discount against the total), and the
    // first failure focuses its field.
    QString wrong = AmountRefusal(edtMileage->Caption(), edtMileage->text(), nullptr, MileageRule);
    if (!wrong.isEmpty())
        return refuse(wrong, edtMileage);
    qint64 discount = 0;
    wrong = ParseAmount(edtDiscount->text().trimmed(), QStringLiteral("优惠"), &discount);
    if (!wrong.isEmpty())
        return refuse(wrong, edtDiscount);
    const qint64 total = fraSales->TotalCents() + fraLabour->TotalCents();
    // A discount equal to the total is allowed and leaves 0 due, which Save asks about.
    if (discount > total)
        return refuse(QStringLiteral("优惠 %1 元超过合计 %2 元。").arg(CentsText(discount), CentsText(total)),
                      edtDiscount);
    checkout->RepairId = FRepairId.toLongLong();
    checkout->OperatorId = Symbol.User.ID.toLongLong();
    checkout->Settle = settle;
    checkout->Mileage = edtMileage->text().trimmed();
    checkout->Discount = CentsText(discount);
    checkout->NewParts = fraSales->Lines();
    checkout->NewLabour = fraLabour->Lines();
    checkout->RemovedParts = fraSales->RemovedLines();
    checkout->RemovedLabour = fraLabour->RemovedLines();
    // With no refund method chosen, the data is invalid, reads as 0 and falls back to cash.
    checkout->RefundMethodId = cmbRefundMethod->currentData().toLongLong();
    if (checkout->RefundMethodId == 0)
        checkout->RefundMethodId = CashMethodId;
    // Computed from the parsed discount here, not from FDue, which ShowTotals works out with an
    // unreadable discount left out.
    checkout->ShownDue = CentsText(total - discount);
    // Payments are taken only when settling; 暂存 sends none.
    if (settle) {
        TPayShareGrid::TTally tally;
        if (!grdShares->Take(&tally))
            return false;
        checkout->Payments = tally.Shares;
    }
    const QString problem = CheckCheckout(*checkout);
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return false;
    }
    return true;
}

bool TfrmPayment::Save(bool settle)
{
    TCheckout checkout;
    if (!Gather(settle, &checkout))
        return false;
    if (settle) {
        // Example: due 500.00, paid 100.00 before and 300.00 now leaves owed 100.00, so the user
        // is asked whether to leave it on account. Owed at or below 0 with a due above 0 needs no
        // question.
        const qint64 due = fraSales->TotalCents() + fraLabour->TotalCents() - CentsOf(checkout.Discount);
        qint64 paidNow = 0;
        for (const TPayShare& s : checkout.Payments)
            paidNow += CentsOf(s.Amount);
        const qint64 owed = due - FPaid - paidNow;
        QString question;
        if (due == 0)
            question = QStringLiteral("本单应收金额为 0，确认结账？");
        else if (owed > 0)
            question = QStringLiteral("本单还欠 %1 元，确认挂账？").arg(CentsText(owed));
        // Answering no returns false, so dtbPaymentClick gives the buttons back.
        if (!question.isEmpty() && AskYesNo(question, Texts::CaptionQuestion) != TMsgAnswer::Yes)
            return false;
    }
    try {
        // Only TBillRefused is caught here; its text is shown and the window stays open.
        FSaved = SaveCheckout(*Pool, checkout);
    } catch (const TBillRefused& e) {
        ShowWarning(e.Text());
        return false;
    }
    return true;
}

void TfrmPayment::dtbPaymentClick()
{
    const TOption option = dtbPayment->Option();
    if ((option != opSave && option != opSaveAll) || !FFound || FSettled)
        return;   // both are off for an order that cannot be settled
    // The toolbar has just disabled the button; a refused or failed save gives it back, the
    // lines kept.
    TSaveAgain again(dtbPayment);
    // Does for 暂存 what TSaveAgain does for the save button: every early return re-enables it
    // unless Done is set.
    struct TSaveAllAgain {
        TDataToolBar* Bar;
        bool Done = false;
        ~TSaveAllAgain()
        {
            if (!Done)
                Bar->SetEnableds(Bar->Enableds() | OptionBit(opSaveAll));
        }
    } againAll{dtbPayment};
    // opSave settles with payments; opSaveAll records only the lines.
    if (!Save(option == opSave))
        return;
    again.Done();
    againAll.Done = true;
    // The slip is offered only after settling; the window is accepted in both cases.
    if (option == opSave)
        AfterSettled(FRepairId.toLongLong());
    accept();
}

void TfrmPayment::AfterSettled(qint64 repairId)
{
    // The order is settled whatever the printer does; the slip can be printed again later from
    // the list's pop-up.
    if (ShowMsg(QStringLiteral("打印结算单？"), Texts::CaptionQuestion) != TMsgAnswer::Yes)
        return;
    PrintSlipOfOrder(repairId);
}

void OpenPayment(int, TData* list)
{
    // Without a list there is no current order to read, so the user is told to choose one in the
    // repair list.
    if (!list) {
        ShowMsg(QStringLiteral("请先在“%1”中选择要结账的维修单。").arg(FunctionName(TFunction::Repair)),
                Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    TfrmPayment frm(QApplication::activeWindow());
    // The ID is read from the list's current record; Prepare deals with an empty id or one that is
    // not a number.
    frm.Prepare(list->GetFieldText(QStringLiteral("ID")));
    frm.exec();
}
