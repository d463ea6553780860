/*
 * Edits one catalogue part: its name, plus its unit and standard picked from dictionary lookups.
 * In edit mode the fields are filled from the parts list's current record; otherwise the lookups
 * show their starting names. Saving validates the fields, writes them into the list's value
 * buffer, checks the name against existing parts and runs the list's save. The save-and-close
 * helper closes the window only when Save returns true.
 */
#include "Commodity.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "TesselonHead.h"
#include "Triple.h"
#include "clsCommodity.h"

#include <QApplication>
#include <QFrame>

TfrmCommodity::TfrmCommodity(TCommodity* list, bool edit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , FList(list)
{
    setWindowTitle(QStringLiteral("商品信息"));
    setFont(SongFont(15));
    setFixedSize(344, 245);

    dtbCommodity = new TDataToolBar(this);
    dtbCommodity->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbCommodity->SetEnableds(OptionBit(opSave) | OptionBit(opClose));

    pnl1 = new QFrame(this);
    pnl1->setFrameShape(QFrame::Panel);
    pnl1->setFrameShadow(QFrame::Sunken);
    pnl1->setGeometry(6, 50, 332, 189);

    // The name's maximum length is the list's column length, the same limit Save checks.
    edtCommodityName = NewEdit(QStringLiteral("商品名"), pnl1, 80, 24, 220, FList->MaxLengthOf("COMMODITY_NAME"));
    trpUnit = NewLookup(QStringLiteral("单位"), QStringLiteral("UNIT"), pnl1, 40, 72, 194, 15);
    trpStandard = NewLookup(QStringLiteral("规格"), QStringLiteral("STANDARD"), pnl1, 40, 120, 194, 15);

    connect(dtbCommodity, &TDataToolBar::OnClick, this, Guarded(this, &TfrmCommodity::dtbCommodityClick));

    if (edit && FList)
        FillFromRecord();
    else {
        ShowStartingName(trpUnit);
        ShowStartingName(trpStandard);
    }
    edtCommodityName->setFocus();
    Unsaved = new TUnsaved(this);
}

void TfrmCommodity::FillFromRecord()
{
    // An ID that is not a number converts to 0, the value that marks a new record.
    FId = FList->GetFieldText(QStringLiteral("ID")).trimmed().toInt();
    edtCommodityName->setText(FList->GetFieldText(QStringLiteral("COMMODITY_NAME")));
    trpUnit->SetText(FList->GetFieldText(QStringLiteral("UNIT_NAME")));
    trpUnit->SetID(FList->GetFieldText(QStringLiteral("UNIT_ID")));
    trpStandard->SetText(FList->GetFieldText(QStringLiteral("STANDARD_NAME")));
    trpStandard->SetID(FList->GetFieldText(QStringLiteral("STANDARD_ID")));
}

bool TfrmCommodity::Save()
{
    // Refusals come in this order: an empty name, a name too long to store, then a unit or
    // standard whose dictionary entry no longer exists.
    if (IsCtrlEmpty({edtCommodityName}))
        return false;
    if (!TextsStorable({{edtCommodityName, FList->MaxLengthOf("COMMODITY_NAME")}}))
        return false;
    if (!LookupStillThere(trpUnit) || !LookupStillThere(trpStandard))
        return false;
    // Values from any earlier attempt are cleared before this one's are set. The unit and standard
    // go in as their IDs under the name keys.
    FList->ClearValues();
    FList->SetValue(QStringLiteral("ID"), QString::number(FId));
    FList->SetValue(QStringLiteral("COMMODITY_NAME"), edtCommodityName->text());
    FList->SetKey(QStringLiteral("UNIT_NAME"), trpUnit->ID());
    FList->SetKey(QStringLiteral("STANDARD_NAME"), trpStandard->ID());
    // A non-empty result is the clash message, and the name field gets focus for correction.
    const QString clash = FList->NameClash(*Pool);
    if (!clash.isEmpty()) {
        ShowWarning(clash);
        edtCommodityName->setFocus();
        return false;
    }
    QString failure;
    if (!RunListSave(FList, TFunction::Commodity, FId, &failure)) {
        // The procedure refuses the same clash (another desk saved one meanwhile) and a record
        // deleted meanwhile.
        const QString lost = FList->NameClash(*Pool);
        // If the clash shows up now, it is named; otherwise the save's own failure text is shown.
        ShowWarning(lost.isEmpty() ? failure : lost);
        return false;
    }
    return true;
}

void TfrmCommodity::dtbCommodityClick()
{
    SaveAndClose(this, dtbCommodity, [this] { return Save(); });
}

void OpenCommodity(int mode, TData* list)
{
    OpenRecordWindow<TfrmCommodity, TCommodity>(mode, list, TFunction::Commodity, QStringLiteral("商品"));
}
