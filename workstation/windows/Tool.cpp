/*
 * A dialog for entering a new workshop tool or correcting the selected one, then storing it
 * through the tool list it was given. The constructor lays out the toolbar and a sunken panel of
 * labelled edits and date pickers, chains their tab order and routes toolbar clicks to
 * dtbToolClick. In edit mode it fills the fields from the list's current record and keeps that
 * record's ID. Save checks the fields, writes every value onto the list and hands it to
 * RunListSave with that ID.
 */
#include "Tool.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Clock.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "TesselonHead.h"
#include "clsTool.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>

namespace {


}   // namespace

TfrmTool::TfrmTool(TTool* list, bool edit, QWidget* parent)
    : QDialog(parent)
    , FList(list)
{
    setWindowTitle(FunctionName(TFunction::Tool));
    setFont(SongFont(14));
    setFixedSize(455, 285);

    dtbTool = new TDataToolBar(this);
    dtbTool->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbTool->SetEnableds(OptionBit(opSave) | OptionBit(opClose));
    dtbTool->setFixedHeight(42);

    pnl1 = new QFrame(this);
    pnl1->setFrameShape(QFrame::Panel);
    pnl1->setFrameShadow(QFrame::Sunken);
    pnl1->setGeometry(6, 48, 443, 231);

    // left and right are the x of the two columns, and narrow is each field's width; the memo
    // spans both columns, from 84 to 84 + 342 = 426, inside the 443-wide panel.
    const int left = 84, right = 296, narrow = 130;
    edtToolName = NewEdit(QStringLiteral("工具名称"), pnl1, left, 16, narrow, FList->MaxLengthOf("TOOL_NAME"));
    edtToolCount = NewEdit(QStringLiteral("数量"), pnl1, right, 16, narrow, 0);
    dtpBuyDate = NewDatePicker(QStringLiteral("购买日期"), pnl1, left, 58, narrow, Clock::Today());
    dtpCheckDate = NewDatePicker(QStringLiteral("最近送检"), pnl1, right, 58, narrow, Clock::Today());
    edtManufacturer = NewEdit(QStringLiteral("生产厂家"), pnl1, left, 100, narrow, 64);
    edtAfterMarketPhone = NewEdit(QStringLiteral("售后电话"), pnl1, right, 100, narrow, 32);
    edtMemo = NewEdit(QStringLiteral("备注"), pnl1, left, 142, 342, 128);
    QWidget* order[] = {edtToolName, edtToolCount, dtpBuyDate, dtpCheckDate, edtManufacturer, edtAfterMarketPhone,
                        edtMemo};
    // Each widget is chained to the one before it: seven widgets take six calls, order[0] to
    // order[1] through order[5] to order[6].
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(dtbTool, &TDataToolBar::OnClick, this, Guarded(this, &TfrmTool::dtbToolClick));

    // A new record keeps FId at 0 and both dates at today.
    if (edit && FList)
        FillFromRecord();
    edtToolName->setFocus();
    Unsaved = new TUnsaved(this);
}

void TfrmTool::FillFromRecord()
{
    const auto text = [this](const char* field) { return FList->GetFieldText(QString::fromLatin1(field)); };
    // Surrounding blanks are trimmed first; a text that is no number gives 0 from toInt, the same
    // ID a new record carries.
    FId = text("ID").trimmed().toInt();
    edtToolName->setText(text("TOOL_NAME"));
    edtToolCount->setText(text("TOOL_COUNT"));
    // A date never stored (or no date at all) shows as 1900-01-01.
    dtpBuyDate->setDate(StoredDate(text("BUY_DATE")));
    dtpCheckDate->setDate(StoredDate(text("CHECK_DATE")));
    edtManufacturer->setText(text("MANUFACTURER"));
    edtAfterMarketPhone->setText(text("AFTERMARKET_PHONE"));
    edtMemo->setText(text("MEMO"));
}

bool TfrmTool::CountValid()
{
    // A whole count of at most the column's digits; empty (no count kept) stands for 0.
    TAmountRule count = WholeCount;
    count.EmptyIsZero = true;
    count.Most = 99999999;
    return AmountTaken(edtToolCount, nullptr, count);
}

bool TfrmTool::Save()
{
    // The checks run in order, and the first one that fails returns before anything is written to
    // the list.
    if (IsCtrlEmpty({edtToolName}))
        return false;
    if (!TextsStorable({{edtToolName, FList->MaxLengthOf("TOOL_NAME")},
                        {edtManufacturer, FList->MaxLengthOf("MANUFACTURER")},
                        {edtAfterMarketPhone, FList->MaxLengthOf("AFTERMARKET_PHONE")},
                        {edtMemo, FList->MaxLengthOf("MEMO")}}))
        return false;
    if (!CountValid())
        return false;
    // The list is cleared and then every field is set, so the values handed to RunListSave are
    // exactly this window's.
    FList->ClearValues();
    FList->SetValue(QStringLiteral("ID"), QString::number(FId));
    FList->SetValue(QStringLiteral("TOOL_NAME"), edtToolName->text());
    // The count is stored trimmed, as CountValid judged it.
    FList->SetValue(QStringLiteral("TOOL_COUNT"), edtToolCount->text().trimmed());
    FList->SetValue(QStringLiteral("BUY_DATE"), ShortDateText(dtpBuyDate->date()));
    FList->SetValue(QStringLiteral("CHECK_DATE"), ShortDateText(dtpCheckDate->date()));
    FList->SetValue(QStringLiteral("MANUFACTURER"), edtManufacturer->text());
    FList->SetValue(QStringLiteral("AFTERMARKET_PHONE"), edtAfterMarketPhone->text());
    FList->SetValue(QStringLiteral("MEMO"), edtMemo->text());
    QString failure;
    // RunListSave fills failure when it refuses, and that text is what the warning shows.
    if (!RunListSave(FList, TFunction::Tool, FId, &failure)) {
        ShowMsg(failure, Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    return true;
}

void TfrmTool::dtbToolClick()
{
    // The toolbar and Save's result both go to SaveAndClose.
    SaveAndClose(this, dtbTool, [this] { return Save(); });
}

void OpenTool(int mode, TData* list)
{
    // The generic opener gets the mode and list together with the tool function and the caption
    // "工具".
    OpenRecordWindow<TfrmTool, TTool>(mode, list, TFunction::Tool, QStringLiteral("工具"));
}
