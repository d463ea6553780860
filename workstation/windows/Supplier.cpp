/*
 * The supplier record window: six labelled fields on a sunken panel, filled from the list's
 * current record when editing. Saving checks that the name is given and that every text fits its
 * column. It then loads the values into the list's value set in SupplierFields order, refuses a
 * name clash, and runs the list's save. FId is 0 for a new supplier and the record's ID otherwise,
 * and it goes into each save.
 */
#include "Supplier.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "TesselonHead.h"
#include "clsSupplier.h"

#include <QApplication>
#include <QFrame>

TfrmSupplier::TfrmSupplier(TSupplier* list, bool edit, QWidget* parent)
    : QDialog(parent)
    , FList(list)
{
    setWindowTitle(FunctionName(TFunction::Supplier));
    setFont(SongFont(14));
    setFixedSize(502, 344);

    dtbSupplier = new TDataToolBar(this);
    dtbSupplier->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbSupplier->SetEnableds(OptionBit(opSave) | OptionBit(opClose));

    pnlEmployee = new QFrame(this);
    pnlEmployee->setFrameShape(QFrame::Panel);
    pnlEmployee->setFrameShadow(QFrame::Sunken);
    pnlEmployee->setGeometry(6, 50, 490, 288);

    // The full-width fields share this left edge and width; phone and contact person split one row
    // at 140 each.
    const int left = 84, wide = 380;
    edtSuppierName = NewEdit(QStringLiteral("单位名称"), pnlEmployee, left, 16, wide, 64);
    edtPhone = NewEdit(QStringLiteral("联系电话"), pnlEmployee, left, 60, 140, 32);
    // A longer text is refused at the save, naming the field, instead of being cut.
    edtContactor = NewEdit(QStringLiteral("联系人"), pnlEmployee, 324, 60, 140, FList->MaxLengthOf("CONTACTOR"));
    edtContactor->setToolTip(QStringLiteral("最多 %1 个字").arg(FList->MaxLengthOf("CONTACTOR")));
    edtMainProduct = NewEdit(QStringLiteral("主营产品"), pnlEmployee, left, 104, wide, 64);
    edtAddress = NewEdit(QStringLiteral("联系地址"), pnlEmployee, left, 148, wide, 64);
    edtMemo = NewEdit(QStringLiteral("备注"), pnlEmployee, left, 192, wide, 128);
    QWidget* order[] = {edtSuppierName, edtPhone, edtContactor, edtMainProduct, edtAddress, edtMemo};
    // Each field is chained to the next, so Tab follows the listed order, row by row.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    EnterMovesOn(this);
    connect(dtbSupplier, &TDataToolBar::OnClick, this, Guarded(this, &TfrmSupplier::dtbSupplierClick));

    if (edit && FList)
        FillFromRecord();
    edtSuppierName->setFocus();
    Unsaved = new TUnsaved(this);
}

namespace {

struct TSupplierField {
    const char* Column;
    // A member pointer lets one table drive both the filling and the saving of the fields.
    TLabeledEdit* TfrmSupplier::*Edit;
};
// In the order the values are stored.
const TSupplierField SupplierFields[] = {{"SUPPLIER_NAME", &TfrmSupplier::edtSuppierName},
                                         {"CONTACTOR", &TfrmSupplier::edtContactor},
                                         {"MAIN_PRODUCT", &TfrmSupplier::edtMainProduct},
                                         {"PHONE", &TfrmSupplier::edtPhone},
                                         {"ADDRESS", &TfrmSupplier::edtAddress},
                                         {"MEMO", &TfrmSupplier::edtMemo}};

}   // namespace

void TfrmSupplier::FillFromRecord()
{
    // A text that is not a number gives 0, which is the ID of a new record.
    FId = FList->GetFieldText(QStringLiteral("ID")).trimmed().toInt();
    for (const TSupplierField& f : SupplierFields)
        (this->*f.Edit)->setText(FList->GetFieldText(QString::fromLatin1(f.Column)));
}

bool TfrmSupplier::Save()
{
    // The name is the only field that must not be empty.
    if (IsCtrlEmpty({edtSuppierName}))
        return false;
    if (!TextsStorable({{edtSuppierName, FList->MaxLengthOf("SUPPLIER_NAME")},
                        {edtPhone, FList->MaxLengthOf("PHONE")},
                        {edtContactor, FList->MaxLengthOf("CONTACTOR")},
                        {edtMainProduct, FList->MaxLengthOf("MAIN_PRODUCT")},
                        {edtAddress, FList->MaxLengthOf("ADDRESS")},
                        {edtMemo, FList->MaxLengthOf("MEMO")}}))
        return false;
    // Cleared first, so the value set holds only this save's ID and fields.
    FList->ClearValues();
    FList->SetValue(QStringLiteral("ID"), QString::number(FId));
    for (const TSupplierField& f : SupplierFields)
        FList->SetValue(QString::fromLatin1(f.Column), (this->*f.Edit)->text());
    // Checked before the save, so that the user is told and the cursor goes back to the name.
    const QString clash = FList->NameClash(*Pool);
    if (!clash.isEmpty()) {
        ShowWarning(clash);
        edtSuppierName->setFocus();
        return false;
    }
    QString failure;
    if (!RunListSave(FList, TFunction::Supplier, FId, &failure)) {
        // The procedure refuses the same clash (another desk saved one meanwhile) and a record
        // deleted meanwhile.
        const QString lost = FList->NameClash(*Pool);
        ShowWarning(lost.isEmpty() ? failure : lost);
        return false;
    }
    return true;
}

void TfrmSupplier::dtbSupplierClick()
{
    SaveAndClose(this, dtbSupplier, [this] { return Save(); });
}

void OpenSupplier(int mode, TData* list)
{
    OpenRecordWindow<TfrmSupplier, TSupplier>(mode, list, TFunction::Supplier, QStringLiteral("供应商"));
}
