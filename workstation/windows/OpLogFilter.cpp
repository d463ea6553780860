/*
 * Builds a fixed-size filter window with two date pickers and two combo boxes, fills them from the
 * database in Prepare, and turns what is chosen into a TOpLogFilter. AskOpLogFilter creates the
 * window over the active window and calls Prepare before exec. Only when the window is accepted
 * does it convert Filter() into the list condition through OpLogCondition. The employee combo
 * keeps each employee's id as item data, while the function combo keeps only names, with its first
 * entry standing for every function.
 */
#include "OpLogFilter.h"

#include "WindowHead.h"
#include "DataHead.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "clsOpLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {

// The first entry of both combos; Filter recognizes it by data 0 or by index 0, never by this
// text.
const QString Everything = QStringLiteral("（全部）");

// Puts a caption in the left column at the same y as its field, so each row reads caption then
// field.
QLabel* Caption(const QString& text, QWidget* parent, int y)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(20, y, 70, 24);
    return l;
}

QDateEdit* DateField(const QString& caption, QWidget* parent, int y)
{
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setGeometry(96, y, 180, 24);
    NameAfterLabel(Caption(caption, parent, y), d);
    return d;
}

}   // namespace

TfrmOpLogFilter::TfrmOpLogFilter(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(FunctionName(TFunction::OpLog) + QStringLiteral(" - 筛选"));
    setFont(SongFont(14));
    setFixedSize(300, 230);

    // Rows are 36 pixels apart (20, 56, 92, 128), which leaves room for the buttons at 180 in the
    // 230-pixel window.
    dtpFrom = DateField(QStringLiteral("开始日期"), this, 20);
    dtpTo = DateField(QStringLiteral("结束日期"), this, 56);
    cbbEmployee = new QComboBox(this);
    cbbEmployee->setGeometry(96, 92, 180, 24);
    NameAfterLabel(Caption(QStringLiteral("操作员"), this, 92), cbbEmployee);
    cbbFunction = new QComboBox(this);
    cbbFunction->setGeometry(96, 128, 180, 24);
    NameAfterLabel(Caption(QStringLiteral("功能"), this, 128), cbbFunction);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setGeometry(60, 180, 80, 26);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setGeometry(160, 180, 80, 26);

    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmOpLogFilter::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmOpLogFilter::Prepare()
{
    // The rows are stamped by the database's clock, so the days offered are counted by it.
    const QDate today = DatabaseToday(*Pool);
    dtpTo->setDate(today);
    // Counts both ends: if OpLogRecentDays is 7 and today is the 10th, 1 - 7 = -6 days back gives
    // the 4th, which is seven days.
    dtpFrom->setDate(today.addDays(1 - OpLogRecentDays));
    // Cleared first, so calling Prepare again does not add the entries twice.
    cbbEmployee->clear();
    cbbEmployee->addItem(Everything, QVariant::fromValue<qint64>(0));
    for (const TOpLogEmployee& e : OpLogEmployees(*Pool))
        cbbEmployee->addItem(e.Name, QVariant::fromValue<qint64>(e.Id));
    cbbFunction->clear();
    cbbFunction->addItem(Everything);
    cbbFunction->addItems(OpLogFunctionNames());
}

TOpLogFilter TfrmOpLogFilter::Filter() const
{
    TOpLogFilter f;
    f.From = dtpFrom->date();
    f.To = dtpTo->date();
    // A combo with nothing selected returns an invalid variant, which also gives 0, as 全部 does.
    f.EmployeeId = cbbEmployee->currentData().toLongLong();
    // Index 0 (全部) and index -1 (empty combo) both pass an empty function name.
    f.Function = cbbFunction->currentIndex() > 0 ? cbbFunction->currentText() : QString();
    return f;
}

void TfrmOpLogFilter::btnOKClick()
{
    // The same day for both ends is allowed; only a start after the end is refused, and the window
    // stays open.
    if (dtpFrom->date() > dtpTo->date()) {
        ShowMsg(QStringLiteral("“开始日期”不能晚于“结束日期”，请改正后再确定。"), Texts::CaptionWarning,
                TMsgIcon::Warning);
        dtpFrom->setFocus();
        return;
    }
    accept();
}

bool AskOpLogFilter(TCondition* condition)
{
    TfrmOpLogFilter frm(QApplication::activeWindow());
    frm.Prepare();
    if (frm.exec() != QDialog::Accepted)
        return false;
    *condition = OpLogCondition(frm.Filter());
    return true;
}
