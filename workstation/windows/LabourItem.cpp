/*
 * A modal dialog adds or edits one labour item (name, standard hours, rate, memo) through a
 * TLabourItem list object. When edit is set and a list is given, the editors are filled from the
 * list's current record, and its ID is kept in FId for the save. Save checks that the name is
 * given and that the texts fit, parses hours and rate, loads the values into the list and runs the
 * save. The toolbar's click reaches Save through SaveAndClose. OpenLabourItem opens the dialog for
 * a mode on a list.
 */
#include "LabourItem.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Money.h"
#include "Product.h"
#include "TesselonHead.h"
#include "clsLabourItem.h"

#include <QFrame>

// %1 receives the trimmed name the user tried to save.
const QString TfrmLabourItem::NameTaken = QStringLiteral("保存失败：已有名为“%1”的工时项目，请换一个名称后再保存。");

TfrmLabourItem::TfrmLabourItem(TLabourItem* list, bool edit, QWidget* parent)
    : QDialog(parent)
    , FList(list)
{
    setWindowTitle(FunctionName(TFunction::LabourItem));
    setFont(SongFont(14));
    setFixedSize(455, 200);

    dtbLabourItem = new TDataToolBar(this);
    dtbLabourItem->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbLabourItem->SetEnableds(OptionBit(opSave) | OptionBit(opClose));
    dtbLabourItem->setFixedHeight(42);

    pnl1 = new QFrame(this);
    pnl1->setFrameShape(QFrame::Panel);
    pnl1->setFrameShadow(QFrame::Sunken);
    pnl1->setGeometry(6, 48, 443, 146);

    const int left = 84, right = 296, narrow = 130, wide = 342;
    // The name and memo limits are read from the list by field name, while hours and rate share
    // AmountLength.
    edtItemName = NewEdit(QStringLiteral("项目名称"), pnl1, left, 16, wide, FList->MaxLengthOf("LABOUR_ITEM_NAME"));
    edtHours = NewEdit(QStringLiteral("标准工时"), pnl1, left, 58, narrow, AmountLength);
    edtRate = NewEdit(QStringLiteral("单价"), pnl1, right, 58, narrow, AmountLength);
    edtMemo = NewEdit(QStringLiteral("备注"), pnl1, left, 100, wide, FList->MaxLengthOf("MEMO"));
    QWidget* order[] = {edtItemName, edtHours, edtRate, edtMemo};
    // The tab order follows the array, each field chained to the one before it.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    EnterMovesOn(this);
    connect(dtbLabourItem, &TDataToolBar::OnClick, this, Guarded(this, &TfrmLabourItem::dtbLabourItemClick));

    if (edit && FList)
        FillFromRecord();
    edtItemName->setFocus();
    Unsaved = new TUnsaved(this);
}

void TfrmLabourItem::FillFromRecord()
{
    // The ID text is trimmed before toInt, and text that is not a number gives 0.
    FId = FList->GetFieldText(QStringLiteral("ID")).trimmed().toInt();
    edtItemName->setText(FList->GetFieldText(QStringLiteral("LABOUR_ITEM_NAME")));
    edtHours->setText(FList->GetFieldText(QStringLiteral("HOURS")));
    edtRate->setText(FList->GetFieldText(QStringLiteral("RATE")));
    edtMemo->setText(FList->GetFieldText(QStringLiteral("MEMO")));
}

namespace {

// False, with the user told and the field ready to be corrected, when the check refused it.
bool Takes(const QString& refusal, TLabeledEdit* field)
{
    if (refusal.isEmpty())
        return true;
    ShowMsg(refusal, Texts::CaptionWarning, TMsgIcon::Warning);
    field->setFocus();
    field->selectAll();
    return false;
}

}   // namespace

bool TfrmLabourItem::Save()
{
    // The checks run in order and stop at the first refusal: empty name, over-long texts, hours,
    // then rate; nothing is written to the list until all of them pass.
    if (IsCtrlEmpty({edtItemName}))
        return false;
    if (!TextsStorable({{edtItemName, FList->MaxLengthOf("LABOUR_ITEM_NAME")}, {edtMemo, FList->MaxLengthOf("MEMO")}}))
        return false;
    qint64 hours = 0, rate = 0;
    if (!Takes(ParseHours(edtHours->text(), edtHours->Caption(), &hours), edtHours))
        return false;
    if (!Takes(ParseAmount(edtRate->text(), edtRate->Caption(), &rate), edtRate))
        return false;
    FList->ClearValues();
    FList->SetValue(QStringLiteral("ID"), QString::number(FId));
    FList->SetValue(QStringLiteral("LABOUR_ITEM_NAME"), edtItemName->text());
    // Hours in hundredths read as cents do: "1.50". None typed is none: 0 hours.
    FList->SetValue(QStringLiteral("HOURS"), CentsText(qMax<qint64>(hours, 0)));
    FList->SetValue(QStringLiteral("RATE"), CentsText(rate));
    FList->SetValue(QStringLiteral("MEMO"), edtMemo->text());
    QString failure;
    // On failure, LabourItemNameTaken gets the trimmed name and FId; when it answers true, the
    // name message replaces the procedure's failure text.
    if (!RunListSave(FList, TFunction::LabourItem, FId, &failure)) {
        // The procedure refuses a name another item has, and an item deleted meanwhile.
        const QString name = edtItemName->text().trimmed();
        ShowMsg(LabourItemNameTaken(*Pool, name, FId) ? NameTaken.arg(name) : failure,
                Texts::CaptionWarning, TMsgIcon::Warning);
        edtItemName->setFocus();
        return false;
    }
    return true;
}

void TfrmLabourItem::dtbLabourItemClick()
{
    SaveAndClose(this, dtbLabourItem, [this] { return Save(); });
}

void OpenLabourItem(int mode, TData* list)
{
    OpenRecordWindow<TfrmLabourItem, TLabourItem>(mode, list, TFunction::LabourItem,
                                                  FunctionName(TFunction::LabourItem));
}
