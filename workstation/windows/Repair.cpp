#include "Repair.h"

#include "WindowHead.h"
#include "ListSave.h"
#include "CheckoutLists.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Money.h"
#include "Product.h"
#include "TesselonHead.h"
#include "Triple.h"
#include "clsRepair.h"
#include "mPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Takes any length: a text longer than its column is refused on saving, naming the field,
// never cut while typing or pasting.
TLabeledEdit* Field(const QString& caption, QWidget* parent, int x, int y, int w)
{
    auto* e = new TLabeledEdit(caption, parent);
    e->SetBounds(x, y, w, 22);
    return e;
}

}   // namespace

TfrmRepair::TfrmRepair(TRepair* list, bool edit, QWidget* parent)
    : QDialog(parent)
    , FList(list)
{
    setWindowTitle(FunctionName(TFunction::Repair));
    setFont(SongFont(14));
    setFixedSize(647, 477);

    dtbRepair = new TDataToolBar(this);
    dtbRepair->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbRepair->SetEnableds(OptionBit(opSave) | OptionBit(opClose));

    grp2 = new QGroupBox(QStringLiteral("送修登记"), this);
    grp2->setGeometry(8, 46, 631, 390);

    // The plate comes first: what the car has had before fills the customer's fields. The name
    // and the phone get half a row each, so a long name or "+86 138-0013-8000" shows whole; the
    // address a row of its own.
    edtCarNo = Field(QStringLiteral("车牌号码"), grp2, 80, 28, 130);
    edtCarOwner = Field(QStringLiteral("客户姓名"), grp2, 290, 28, 325);
    trpAccepter = NewLookup(QStringLiteral("接车人"), QStringLiteral("EMPLOYEE"), grp2, 12, 68, 130, 15);
    edtPhone = Field(QStringLiteral("联系电话"), grp2, 290, 68, 325);
    edtAddress = Field(QStringLiteral("联系地址"), grp2, 80, 192, 535);
    lblHistory = new QLabel(grp2);
    lblHistory->setGeometry(80, 51, 200, 16);
    lblHistory->setFont(SongFont(12));
    edtOil = Field(QStringLiteral("油箱油量"), grp2, 80, 112, 130);
    edtQuote = Field(QStringLiteral("报价金额"), grp2, 290, 112, 120);
    edtEarnest = Field(QStringLiteral("已付定金"), grp2, 490, 112, 125);
    edtMileage = Field(QStringLiteral("里程"), grp2, 80, 152, 130);
    auto* km = new QLabel(QStringLiteral("公里"), grp2);
    km->setGeometry(214, 152, 40, 22);
    trpEarnestMethod = NewLookup(QStringLiteral("定金方式"), QStringLiteral("PAY_METHOD"), grp2, 428, 152, 103, 14);
    trpEarnestMethod->SetID(QString::number(CashMethodId));
    if (Pool && Pool->Connected())
        ShowStartingName(trpEarnestMethod);
    edtMemo = Field(QStringLiteral("备注"), grp2, 80, 228, 535);
    lbl17 = new QLabel(QStringLiteral("故障描述"), grp2);
    lbl17->setGeometry(12, 264, 64, 22);
    lbl17->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mmoFault = new QPlainTextEdit(grp2);
    mmoFault->setGeometry(80, 264, 535, 112);
    mmoFault->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoFault->setTabChangesFocus(true);
    NameAfterLabel(lbl17, mmoFault);

    chkPrint = new QCheckBox(QStringLiteral("保存同时打印单据"), this);
    chkPrint->setGeometry(16, 444, 200, 22);
    chkPrint->setChecked(true);

    // The form's reading order: row by row, left to right.
    QWidget::setTabOrder(edtCarNo, edtCarOwner);
    QWidget::setTabOrder(edtCarOwner, trpAccepter);
    QWidget::setTabOrder(trpAccepter, edtPhone);
    QWidget::setTabOrder(edtPhone, edtOil);
    QWidget::setTabOrder(edtOil, edtQuote);
    QWidget::setTabOrder(edtQuote, edtEarnest);
    QWidget::setTabOrder(edtEarnest, edtMileage);
    QWidget::setTabOrder(edtMileage, trpEarnestMethod);
    QWidget::setTabOrder(trpEarnestMethod, edtAddress);
    QWidget::setTabOrder(edtAddress, edtMemo);
    QWidget::setTabOrder(edtMemo, mmoFault);
    QWidget::setTabOrder(mmoFault, chkPrint);

    // Enter moves on (the fault takes no line break from it), Esc moves back.
    EnterMovesOn(this);

    connect(dtbRepair, &TDataToolBar::OnClick, this, Guarded(this, &TfrmRepair::dtbRepairClick));
    connect(edtCarNo, &QLineEdit::editingFinished, this, Guarded(this, &TfrmRepair::edtCarNoExit));

    if (edit && FList)
        FillFromRecord();
    else
        StartAtOperator(trpAccepter);
    edtCarNo->setFocus();
    Unsaved = new TUnsaved(this);
}

void TfrmRepair::FillFromRecord()
{
    FOrderId = FList->GetFieldText(QStringLiteral("ID")).toInt();
    edtCarNo->setText(FList->GetFieldText(QStringLiteral("CAR_NO")));
    edtCarOwner->setText(FList->GetFieldText(QStringLiteral("CAR_OWNER")));
    edtPhone->setText(FList->GetFieldText(QStringLiteral("PHONE")));
    edtAddress->setText(FList->GetFieldText(QStringLiteral("ADDRESS")));
    edtOil->setText(FList->GetFieldText(QStringLiteral("OIL")));
    mmoFault->setPlainText(FList->GetFieldText(QStringLiteral("FAULT")));
    edtEarnest->setText(FList->GetFieldText(QStringLiteral("EARNEST")));
    edtMileage->setText(FList->GetFieldText(QStringLiteral("MILEAGE")));
    edtQuote->setText(FList->GetFieldText(QStringLiteral("QUOTE")));
    edtMemo->setText(FList->GetFieldText(QStringLiteral("MEMO")));
    trpAccepter->SetID(FList->GetFieldText(QStringLiteral("ACCEPTER_ID")));
    trpAccepter->SetText(FList->GetFieldText(QStringLiteral("ACCEPTER_NAME")));
    FCheckedPlate = edtCarNo->text().trimmed();   // an order's own plate is no news
}

void TfrmRepair::edtCarNoExit()
{
    const QString plate = edtCarNo->text().trimmed();
    if (FOrderId != 0 || plate == FCheckedPlate)
        return;
    FCheckedPlate = plate;
    lblHistory->clear();
    if (plate.isEmpty() || !Pool || !Pool->Connected())
        return;
    const TPlateHistory h = ReadPlateHistory(*Pool, plate);
    if (h.Orders == 0) {
        lblHistory->setText(QStringLiteral("此车没有送修记录"));
        return;
    }
    lblHistory->setText(QStringLiteral("此车已有 %1 次送修记录").arg(h.Orders));
    // Only what is still empty: what the user typed is never overwritten.
    if (edtCarOwner->text().trimmed().isEmpty())
        edtCarOwner->setText(h.CarOwner);
    if (edtPhone->text().trimmed().isEmpty())
        edtPhone->setText(h.Phone);
    if (edtAddress->text().trimmed().isEmpty())
        edtAddress->setText(h.Address);
}

bool TfrmRepair::AmountsValid()
{
    // An order often has no oil reading, quote or deposit yet: empty stands for 0 there. An
    // empty mileage stays unknown.
    TAmountRule amount;
    amount.EmptyIsZero = true;
    for (TLabeledEdit* e : {edtOil, edtQuote, edtEarnest})
        if (!AmountTaken(e, nullptr, amount))
            return false;
    return AmountTaken(edtMileage, nullptr, MileageRule);
}

bool TfrmRepair::TextsValid()
{
    return TextsStorable({{edtCarOwner, FList->MaxLengthOf(QStringLiteral("CAR_OWNER"))},
                          {edtPhone, FList->MaxLengthOf(QStringLiteral("PHONE"))},
                          {edtCarNo, FList->MaxLengthOf(QStringLiteral("CAR_NO"))},
                          {edtAddress, FList->MaxLengthOf(QStringLiteral("ADDRESS"))},
                          {edtMemo, FList->MaxLengthOf(QStringLiteral("MEMO"))},
                          {mmoFault, FList->MaxLengthOf(QStringLiteral("FAULT")), lbl17->text()}});
}

bool TfrmRepair::Save()
{
    if (IsCtrlEmpty({edtCarOwner, edtPhone}))
        return false;
    if (!TextsValid() || !AmountsValid() || !LookupStillThere(trpEarnestMethod))
        return false;
    FList->ClearValues();
    FList->SetValue(QStringLiteral("ID"), QString::number(FOrderId));
    FList->SetValue(QStringLiteral("CAR_NO"), edtCarNo->text().trimmed());
    FList->SetValue(QStringLiteral("CAR_OWNER"), edtCarOwner->text());
    FList->SetValue(QStringLiteral("PHONE"), edtPhone->text());
    FList->SetValue(QStringLiteral("ADDRESS"), edtAddress->text());
    FList->SetValue(QStringLiteral("OIL"), edtOil->text().trimmed());
    FList->SetValue(QStringLiteral("FAULT"), mmoFault->toPlainText());
    FList->SetValue(QStringLiteral("EARNEST"), edtEarnest->text().trimmed());
    FList->SetValue(QStringLiteral("QUOTE"), edtQuote->text().trimmed());
    FList->SetKey(QStringLiteral("ACCEPTER_NAME"), trpAccepter->ID());
    FList->SetKey(QStringLiteral("OPERATOR_NAME"), Symbol.User.ID);
    FList->SetValue(QStringLiteral("MEMO"), edtMemo->text());
    FList->Mileage = edtMileage->text().trimmed();
    FList->EarnestMethodId = trpEarnestMethod->ID().trimmed().toLongLong();
    TSPResultInfo result;
    const TExecMode mode = FOrderId == 0 ? TExecMode::New : TExecMode::Edit;
    SaveListRecord(*Pool, *FList, TFunction::Repair, mode, result);
    if (!result.Success) {
        // Settled or deleted at another desk while this window was open: say so, not a bare
        // failure.
        const QString why = ListSaveFailure(*Pool, *FList, mode, QString::number(FOrderId));
        ShowMsg(why.isEmpty() ? QStringLiteral("保存失败：数据库没有接受这张送修单，请检查后再保存。") : why,
                Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    FList->ClearValues();
    // A new order's ID is what the procedure returns; an edited one keeps its own.
    FSavedId = result.Result > 0 ? result.Result : FOrderId;
    return true;
}

void TfrmRepair::dtbRepairClick()
{
    if (dtbRepair->Option() != opSave)
        return;
    // The toolbar has just disabled 保存; a refused save gives it back, so that nothing typed
    // is lost and closing still asks.
    TSaveAgain again(dtbRepair);
    if (!Save())
        return;
    again.Done();
    // Printed only for an order that exists; a printer's trouble leaves the order saved.
    if (chkPrint->isChecked())
        PrintTicket();
    accept();
}

void TfrmRepair::PrintTicket()
{
    TRepairTicket t = NewRepairTicket();
    t.OrderId = FSavedId;
    t.CarOwner = edtCarOwner->text();
    t.CarNo = edtCarNo->text();
    t.Phone = edtPhone->text();
    t.Oil = edtOil->text();
    t.Quote = edtQuote->text();
    t.Earnest = edtEarnest->text();
    t.Accepter = trpAccepter->Text();
    t.Fault = mmoFault->toPlainText();
    t.Memo = edtMemo->text();
    QString info, error;
    if (!::PrintTicket(t, &info, &error)) {
        ShowMsg(QStringLiteral("送修单已保存，但单据没有打印出来：%1").arg(error), Texts::CaptionWarning,
                TMsgIcon::Warning);
        return;
    }
    if (!info.isEmpty())
        ShowMsg(info, Texts::CaptionInfo, TMsgIcon::Information);
}

void OpenRepair(int mode, TData* list)
{
    auto* repair = dynamic_cast<TRepair*>(list);
    if (!repair) {
        ShowMsg(QStringLiteral("请先在“%1”中打开送修单列表。").arg(FunctionName(TFunction::Repair)), Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    TfrmRepair frm(repair, mode == ModeEdit, QApplication::activeWindow());
    frm.exec();
}
