/*
 * Record window for one payment method, with a toolbar and a single name field. When editing,
 * FillFromRecord copies the id and name from the list's current record. FId stays 0 for a new
 * record and is what RecordId reports. Save checks the field, writes ID and name into the list's
 * values and runs the list save, and the toolbar click passes Save to SaveAndClose. OpenPayMethod
 * opens the window through the generic OpenRecordWindow helper.
 */
#include "PayMethod.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "TesselonHead.h"
#include "clsPayMethod.h"

#include <QFrame>

// %1 is filled with the trimmed name that Save tried to store.
const QString TfrmPayMethod::NameTaken = QStringLiteral("保存失败：已有名为“%1”的付款方式，请换一个名称后再保存。");

TfrmPayMethod::TfrmPayMethod(TPayMethodList* list, bool edit, QWidget* parent)
    : QDialog(parent)
    , FList(list)
{
    setWindowTitle(FunctionName(TFunction::PayMethod));
    setFont(SongFont(14));
    setFixedSize(300, 120);

    dtbPayMethod = new TDataToolBar(this);
    dtbPayMethod->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbPayMethod->SetEnableds(OptionBit(opSave) | OptionBit(opClose));
    dtbPayMethod->setFixedHeight(42);

    pnl1 = new QFrame(this);
    pnl1->setFrameShape(QFrame::Panel);
    pnl1->setFrameShadow(QFrame::Sunken);
    pnl1->setGeometry(6, 48, 288, 66);

    // The maximum length comes from the list's column, the same value Save checks with
    // TextsStorable.
    edtMethodName = NewEdit(QStringLiteral("名称"), pnl1, 60, 22, 200, FList->MaxLengthOf("PAY_METHOD_NAME"));

    EnterMovesOn(this);
    connect(dtbPayMethod, &TDataToolBar::OnClick, this, Guarded(this, &TfrmPayMethod::dtbPayMethodClick));

    if (edit && FList)
        FillFromRecord();
    edtMethodName->setFocus();
    // Created last, once the fields hold their starting text.
    Unsaved = new TUnsaved(this);
}

void TfrmPayMethod::FillFromRecord()
{
    // Trimmed before toInt; an id that is not a number gives 0 and is saved as a new record.
    FId = FList->GetFieldText(QStringLiteral("ID")).trimmed().toInt();
    edtMethodName->setText(FList->GetFieldText(QStringLiteral("PAY_METHOD_NAME")));
}

bool TfrmPayMethod::Save()
{
    if (IsCtrlEmpty({edtMethodName}))
        return false;
    if (!TextsStorable({{edtMethodName, FList->MaxLengthOf("PAY_METHOD_NAME")}}))
        return false;
    FList->ClearValues();
    // ID 0 is sent for a new record.
    FList->SetValue(QStringLiteral("ID"), QString::number(FId));
    FList->SetValue(QStringLiteral("PAY_METHOD_NAME"), edtMethodName->text());
    QString failure;
    if (!RunListSave(FList, TFunction::PayMethod, FId, &failure)) {
        // The procedure refuses a name another method has, and a method deleted meanwhile.
        const QString name = edtMethodName->text().trimmed();
        // The name check runs only after the save has failed, to choose the message: the NameTaken
        // text when another method (not FId) has the name, otherwise the save's own failure text.
        ShowMsg(PayMethodNameTaken(*Pool, name, FId) ? NameTaken.arg(name) : failure,
                Texts::CaptionWarning, TMsgIcon::Warning);
        edtMethodName->setFocus();
        return false;
    }
    return true;
}

void TfrmPayMethod::dtbPayMethodClick()
{
    SaveAndClose(this, dtbPayMethod, [this] { return Save(); });
}

void OpenPayMethod(int mode, TData* list)
{
    OpenRecordWindow<TfrmPayMethod, TPayMethodList>(mode, list, TFunction::PayMethod,
                                                    FunctionName(TFunction::PayMethod));
}
