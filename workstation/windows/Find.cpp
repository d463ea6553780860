/*
 * A modal find dialog collects conditions on a list's fields in a five-column grid. Row 0 holds
 * captions, and each row from 1 holds one condition: logic word, field caption, field name,
 * relation and quoted value. Prepare fixes where the results go and fills the field chooser. On
 * the toolbar, Save appends the editors' condition as a new row, Delete removes the selected row,
 * and Find writes both results and accepts. BuildAnswer gives readable text with the values
 * quoted, while BuildCondition unquotes the values and passes typed terms to FindCondition.
 */
#include "Find.h"

#include "WindowHead.h"
#include "Entry.h"
#include "clsRepair.h"
#include "DataHead.h"
#include "DataTool.h"
#include "ListGrid.h"
#include "LabeledEdit.h"
#include "Product.h"
#include "StringGrid.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

namespace {

// Puts a right-aligned caption 70 pixels left of the combo on the same row, then names the combo
// after it, so x must leave room for that label.
QComboBox* Chooser(const QString& caption, QWidget* parent, int x, int y, int w)
{
    auto* label = new QLabel(caption, parent);
    label->setGeometry(x - 70, y, 66, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* c = new QComboBox(parent);
    c->setGeometry(x, y, w, 22);
    NameAfterLabel(label, c);
    return c;
}

}   // namespace

TfrmFind::TfrmFind(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("综合查询"));
    setFont(SongFont(14));
    setFixedSize(445, 347);

    dtbFind = new TDataToolBar(this);
    dtbFind->SetOptions(OptionBit(opFind) | OptionBit(opSave) | OptionBit(opDelete) | OptionBit(opClose));
    // Only Find and Close start enabled; Save and Delete are enabled once 多项查询 is clicked.
    dtbFind->SetEnableds(OptionBit(opFind) | OptionBit(opClose));
    rbSingle = new QRadioButton(QStringLiteral("单项查询"), dtbFind);
    rbSingle->setGeometry(200, 10, 100, 22);
    rbSingle->setChecked(true);
    rbMore = new QRadioButton(QStringLiteral("多项查询"), dtbFind);
    rbMore->setGeometry(310, 10, 100, 22);

    auto* editor = new QFrame(this);
    editor->setFrameShape(QFrame::StyledPanel);
    editor->setGeometry(6, 46, 433, 96);
    rbAnd = new QRadioButton(QStringLiteral("与"), editor);
    rbAnd->setGeometry(80, 6, 60, 22);
    rbAnd->setChecked(true);
    rbOr = new QRadioButton(QStringLiteral("或"), editor);
    rbOr->setGeometry(150, 6, 60, 22);
    cbbField = Chooser(QStringLiteral("查询字段"), editor, 80, 36, 120);
    cbbSymbol = Chooser(QStringLiteral("条件关系"), editor, 290, 36, 120);
    cbbSymbol->addItems(FindRelations());
    cbbSymbol->setCurrentIndex(0);
    edtValueStr = new TLabeledEdit(QStringLiteral("查询值"), editor);
    edtValueStr->SetBounds(80, 66, 330, 22);

    strgrdFind = new TStringGrid(this);
    strgrdFind->setGeometry(6, 148, 433, 193);
    strgrdFind->SetColCount(5);
    strgrdFind->SetRowCount(2);
    const QStringList headers{QStringLiteral("逻辑关系"), QStringLiteral("查询项目"), QStringLiteral("模块名称"),
                              QStringLiteral("条件关系"), QStringLiteral("查询值")};
    for (int c = 0; c < 5; ++c) {
        strgrdFind->SetCells(c, 0, headers[c]);
        strgrdFind->SetColWidth(c, 80);
    }
    strgrdFind->SetRowSelect(true);

    connect(dtbFind, &TDataToolBar::OnClick, this, Guarded(this, &TfrmFind::dtbFindClick));
    connect(rbMore, &QRadioButton::clicked, this, Guarded(this, &TfrmFind::rbMoreClick));
    Unsaved = new TUnsaved(this);
    Unsaved->Ignore({cbbField, cbbSymbol});
}

void TfrmFind::Prepare(QString* answer, TCondition* condition, const QVector<TFindField>& fields)
{
    FAnswer = answer;
    FCondition = condition;
    FCaptions.clear();
    FFields.clear();
    // An empty field list falls back to the repair orders' fields, so the chooser and the two
    // parallel lists are filled from one vector in the same order.
    FFindFields = fields.isEmpty() ? RepairFindFields() : fields;
    for (const TFindField& f : FFindFields) {
        FCaptions << f.Caption;
        FFields << f.Field;
    }
    cbbField->clear();
    cbbField->addItems(FCaptions);
    cbbField->setCurrentIndex(0);
    Unsaved->Rebase();
}

void TfrmFind::AddCondition(int row)
{
    const int f = cbbField->currentIndex();
    strgrdFind->SetCells(0, row, rbAnd->isChecked() ? QStringLiteral("AND") : QStringLiteral("OR"));
    // An index out of range, such as -1 when the chooser is empty, writes an empty caption and
    // field, and BuildAnswer later skips such a row.
    strgrdFind->SetCells(1, row, f >= 0 && f < FCaptions.size() ? FCaptions[f] : QString());
    strgrdFind->SetCells(2, row, f >= 0 && f < FFields.size() ? FFields[f] : QString());
    strgrdFind->SetCells(3, row, cbbSymbol->currentText());
    // A quote in the value is doubled: it stays part of the value, whatever is typed.
    strgrdFind->SetCells(4, row, QuotedStr(edtValueStr->text()));
}

QString TfrmFind::BuildAnswer() const
{
    QString answer;
    for (int r = 1; r < strgrdFind->RowCount(); ++r) {
        const QString field = strgrdFind->Cells(2, r);
        if (field.isEmpty())
            continue;
        const QString condition =
            field + QLatin1Char(' ') + strgrdFind->Cells(3, r) + QLatin1Char(' ') + strgrdFind->Cells(4, r);
        // The first kept row's logic word is dropped: rows (AND, NAME, =, 'x') and (OR, TEL, =,
        // '1') give "NAME = 'x' OR TEL = '1'".
        if (answer.isEmpty())
            answer = condition;
        else
            answer += QLatin1Char(' ') + strgrdFind->Cells(0, r) + QLatin1Char(' ') + condition;
    }
    return answer;
}

TCondition TfrmFind::BuildCondition() const
{
    QVector<TFindTerm> terms;
    // Unlike BuildAnswer, every row from 1 is passed on, empty ones included, and any row whose
    // first cell is not exactly OR counts as AND.
    for (int r = 1; r < strgrdFind->RowCount(); ++r) {
        TFindTerm t;
        t.Or = strgrdFind->Cells(0, r) == QStringLiteral("OR");
        t.Field = strgrdFind->Cells(2, r);
        t.Relation = strgrdFind->Cells(3, r);
        t.Value = UnquotedStr(strgrdFind->Cells(4, r));
        terms << t;
    }
    return FindCondition(terms, FFindFields);
}

void TfrmFind::DeleteCondition()
{
    const int row = strgrdFind->Row();
    if (row < 1)
        return;
    // At least one data row is kept: when only row 1 is left, it is blanked instead of removed.
    if (strgrdFind->RowCount() > 2)
        DeleteGridRow(strgrdFind);
    else
        strgrdFind->ClearRow(row);
}

void TfrmFind::dtbFindClick()
{
    switch (dtbFind->Option()) {
    case opFind:
        if (rbSingle->isChecked()) {
            // Single mode discards any rows saved before and keeps only row 1, written from the
            // editors.
            strgrdFind->SetRowCount(2);
            AddCondition(1);
        }
        if (FAnswer)
            *FAnswer = BuildAnswer();
        if (FCondition)
            *FCondition = BuildCondition();
        accept();
        break;
    case opSave: {
        // The row count before growing is the index of the new last row, so a blank row 1 from a
        // fresh grid stays blank and the readable answer skips it.
        const int row = strgrdFind->RowCount();
        strgrdFind->SetRowCount(row + 1);
        AddCondition(row);
        break;
    }
    case opDelete: DeleteCondition(); break;
    default: break;
    }
}

void TfrmFind::rbMoreClick()
{
    // Checking it adds Save and Delete to the enabled buttons; going back to 单项查询 has no handler,
    // so they stay enabled.
    if (rbMore->isChecked())
        dtbFind->SetEnableds(dtbFind->Enableds() | OptionBit(opDelete) | OptionBit(opSave));
}
