/*
 * Builds the employee record dialog over the main window's employee list. The constructor lays out
 * the fields, fills them from the list's current record when editing, and otherwise shows the
 * lookups' starting names. It then creates TUnsaved last, so that what was just filled is the
 * starting point. The toolbar's 保存 runs Save through SaveAndClose. Save checks the texts and
 * lookups, writes every value into the list source, and runs the list's save procedure.
 * OpenEmployee reaches the dialog through OpenRecordWindow, which requires the main window's list
 * to be a TEmployee.
 */
#include "Employee.h"

#include "WindowHead.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Clock.h"
#include "Entry.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "TesselonHead.h"
#include "Triple.h"
#include "clsEmployee.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>

// Filled with the trimmed name in Save. It is shown only when the save was refused and
// EmployeeNameTaken finds another employee with that name.
const QString TfrmEmployee::NameTaken = QStringLiteral("保存失败：已有名为“%1”的员工，请换一个姓名后再保存。");

namespace {

// In each of these lists an item's position is the code stored for it, because NewChoice gives
// item i the code i. Reordering or inserting items changes what stored codes mean.
const QStringList SexItems = {QStringLiteral("男"), QStringLiteral("女")};
const QStringList EducationItems = {QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中"),
                                    QStringLiteral("中专"), QStringLiteral("大专"), QStringLiteral("本科"),
                                    QStringLiteral("研究生"), QStringLiteral("博士")};
const QStringList OfficeTypeItems = {QStringLiteral("全职"), QStringLiteral("兼职"), QStringLiteral("实习"),
                                     QStringLiteral("其他")};
const QStringList StatusItems = {QStringLiteral("正常"), QStringLiteral("离职")};

}   // namespace

TfrmEmployee::TfrmEmployee(TEmployee* list, bool edit, QWidget* parent)
    : QDialog(parent)
    , FList(list)
{
    setWindowTitle(FunctionName(TFunction::Employee));
    setFont(SongFont(14));
    setFixedSize(502, 344);

    dtbEmployee = new TDataToolBar(this);
    dtbEmployee->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbEmployee->SetEnableds(OptionBit(opSave) | OptionBit(opClose));

    pnlEmployee = new QFrame(this);
    pnlEmployee->setFrameShape(QFrame::Panel);
    pnlEmployee->setFrameShadow(QFrame::Sunken);
    pnlEmployee->setGeometry(6, 50, 490, 288);

    // Rows: name and sex; phone and education; post and department; birthday and entry date;
    // office type and status; ID card number; address; memo.
    const int left = 84, right = 324, narrow = 140, wide = 380;
    edtEmployeeName = NewEdit(QStringLiteral("姓名"), pnlEmployee, left, 10, narrow, FList->MaxLengthOf("EMPLOYEE_NAME"));
    cbbSex = NewChoice(QStringLiteral("性别"), pnlEmployee, right, 10, narrow, SexItems);
    edtPhone = NewEdit(QStringLiteral("联系电话"), pnlEmployee, left, 44, narrow, 32);
    cbbEducation = NewChoice(QStringLiteral("学历"), pnlEmployee, right, 44, narrow, EducationItems);
    // Index 4 is the fifth education item, so a new record starts with code 4. FillFromRecord
    // replaces it when editing.
    cbbEducation->setCurrentIndex(4);
    trpPost = NewLookup(QStringLiteral("职位"), QStringLiteral("POST"), pnlEmployee, left - 36, 76, narrow - 26);
    trpDepartment = NewLookup(QStringLiteral("部门"), QStringLiteral("DEPARTMENT"), pnlEmployee, right - 36, 76,
                              narrow - 26);
    dtpBirthday = NewDatePicker(QStringLiteral("出生日期"), pnlEmployee, left, 112, narrow, Clock::Today());
    dtpEntryDate = NewDatePicker(QStringLiteral("入职日期"), pnlEmployee, right, 112, narrow, Clock::Today());
    cbbOfficeType = NewChoice(QStringLiteral("就职类型"), pnlEmployee, left, 146, narrow, OfficeTypeItems);
    cbbStatus = NewChoice(QStringLiteral("状态"), pnlEmployee, right, 146, narrow, StatusItems);
    edtIDCode = NewEdit(QStringLiteral("身份证号"), pnlEmployee, left, 180, wide, 18);
    edtAddress = NewEdit(QStringLiteral("联系地址"), pnlEmployee, left, 214, wide, 64);
    edtMemo = NewEdit(QStringLiteral("备注"), pnlEmployee, left, 248, wide, 128);

    // Enter and Esc follow this chain through EnterMovesOn. The two lookups are not in it.
    QWidget* order[] = {edtEmployeeName, cbbSex,        edtPhone,  cbbEducation, dtpBirthday, dtpEntryDate,
                        cbbOfficeType,   cbbStatus,     edtIDCode, edtAddress,   edtMemo};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Installs the filter only on the children that exist now, so it must come after every field
    // above is created.
    EnterMovesOn(this);
    connect(dtbEmployee, &TDataToolBar::OnClick, this, Guarded(this, &TfrmEmployee::dtbEmployeeClick));

    // Without an ID the lookups are left with no ID and no text, because LookupName finds no
    // number.
    if (edit && FList)
        FillFromRecord();
    else {
        ShowStartingName(trpPost);
        ShowStartingName(trpDepartment);
    }
    edtEmployeeName->setFocus();
    // Created after filling so the record's own values count as unchanged. Created earlier, it
    // would treat them as typed work and ask on every close.
    Unsaved = new TUnsaved(this);
}

void TfrmEmployee::FillFromRecord()
{
    const auto text = [this](const char* field) { return FList->GetFieldText(QString::fromLatin1(field)); };
    // For example, an empty or non-numeric text gives code 0, which selects the first item of the
    // list.
    const auto code = [&text](const char* field) { return text(field).trimmed().toInt(); };   // 0 when no number
    // A non-numeric ID leaves FId at 0, which makes RunListSave treat the save as a new record.
    FId = text("ID").trimmed().toInt();
    edtEmployeeName->setText(text("EMPLOYEE_NAME"));
    // A code with no item gets one of its own from SexNames and the other name lists, so saving
    // unchanged keeps the code.
    SetChoiceCode(cbbSex, code("SEX"), SexNames);
    SetChoiceCode(cbbEducation, code("EDUCATION"), EducationNames);
    SetChoiceCode(cbbStatus, code("STATUS"), StatusNames);
    SetChoiceCode(cbbOfficeType, code("OFFICE_TYPE"), OfficeTypeNames);
    // A date never stored (or no date at all) shows as 1900-01-01 and is stored so again.
    dtpBirthday->setDate(StoredDate(text("BIRTHDAY")));
    dtpEntryDate->setDate(StoredDate(text("ENTRY_DATE")));
    edtIDCode->setText(text("ID_CODE"));
    edtMemo->setText(text("MEMO"));
    edtPhone->setText(text("PHONE"));
    edtAddress->setText(text("ADDRESS"));
    // IDs and names are taken as stored, with no check here. LookupStillThere checks them on
    // saving.
    trpPost->SetID(text("POST_ID"));
    trpPost->SetText(text("POST_NAME"));
    trpDepartment->SetID(text("DEPARTMENT_ID"));
    trpDepartment->SetText(text("DEPARTMENT_NAME"));
}

bool TfrmEmployee::Save()
{
    if (IsCtrlEmpty({edtEmployeeName}))
        return false;
    // Each column's limit is read from the list, because NewEdit lets any length be typed.
    if (!TextsStorable({{edtEmployeeName, FList->MaxLengthOf("EMPLOYEE_NAME")},
                        {edtPhone, FList->MaxLengthOf("PHONE")},
                        {edtIDCode, FList->MaxLengthOf("ID_CODE")},
                        {edtAddress, FList->MaxLengthOf("ADDRESS")},
                        {edtMemo, FList->MaxLengthOf("MEMO")}}))
        return false;
    if (!LookupStillThere(trpPost) || !LookupStillThere(trpDepartment))
        return false;
    FList->ClearValues();
    FList->SetValue(QStringLiteral("ID"), QString::number(FId));
    FList->SetValue(QStringLiteral("EMPLOYEE_NAME"), edtEmployeeName->text());
    FList->SetValue(QStringLiteral("SEX"), QString::number(ChoiceCode(cbbSex)));
    FList->SetValue(QStringLiteral("BIRTHDAY"), ShortDateText(dtpBirthday->date()));
    FList->SetValue(QStringLiteral("EDUCATION"), QString::number(ChoiceCode(cbbEducation)));
    FList->SetValue(QStringLiteral("ID_CODE"), edtIDCode->text());
    FList->SetValue(QStringLiteral("STATUS"), QString::number(ChoiceCode(cbbStatus)));
    FList->SetValue(QStringLiteral("ENTRY_DATE"), ShortDateText(dtpEntryDate->date()));
    FList->SetValue(QStringLiteral("OFFICE_TYPE"), QString::number(ChoiceCode(cbbOfficeType)));
    // The lookup columns take the chosen ID through SetKey. An empty ID means nothing is chosen.
    FList->SetKey(QStringLiteral("POST_NAME"), trpPost->ID());
    FList->SetKey(QStringLiteral("DEPARTMENT_NAME"), trpDepartment->ID());
    FList->SetValue(QStringLiteral("MEMO"), edtMemo->text());
    FList->SetValue(QStringLiteral("PHONE"), edtPhone->text());
    FList->SetValue(QStringLiteral("ADDRESS"), edtAddress->text());
    QString failure;
    // FId 0 saves a new record; any other value edits that record.
    if (!RunListSave(FList, TFunction::Employee, FId, &failure)) {
        // The procedure refuses a name another employee has, and an employee deleted meanwhile.
        const QString name = edtEmployeeName->text().trimmed();
        // The name check runs only after a refusal, to tell a taken name apart from the sentence
        // RunListSave gave.
        ShowMsg(EmployeeNameTaken(*Pool, name, FId) ? NameTaken.arg(name) : failure,
                Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    return true;
}

void TfrmEmployee::dtbEmployeeClick()
{
    // Save runs only for 保存. A false return leaves the window open with 保存 enabled again.
    SaveAndClose(this, dtbEmployee, [this] { return Save(); });
}

void OpenEmployee(int mode, TData* list)
{
    // A list that is not a TEmployee gets the message asking to open the 员工 list first.
    OpenRecordWindow<TfrmEmployee, TEmployee>(mode, list, TFunction::Employee, QStringLiteral("员工"));
}
