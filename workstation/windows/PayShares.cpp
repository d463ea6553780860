/*
 * Lays out one amount field per payment method in a scrolled column, with a read-only change field
 * kept below it, and works out the tally from what is typed. SetMethods rebuilds the rows and puts
 * the balance in cash. SetBalance does the same until the user has typed (FTouched), and after
 * that only recomputes. Each text change outside a fill calls ShowChange, which runs Read and
 * emits Changed. Read is the only place amounts are parsed, so Take, TakenCents and the change
 * display always agree.
 */
#include "PayShares.h"

#include "ControlHead.h"
#include "DataHead.h"
#include "LabeledEdit.h"
#include "Product.h"

#include <QScrollArea>

namespace {

constexpr int RowHeight = 26;
constexpr int FieldLeft = 80;   // the method's name to its left

}   // namespace

TPayShareGrid::TPayShareGrid(QWidget* parent)
    : QWidget(parent)
{
    setFont(SongFont(14));
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroll->setWidgetResizable(false);
    FRows = new QWidget;
    FScroll->setWidget(FRows);
    edtChange = new TLabeledEdit(QStringLiteral("找零"), this);
    edtChange->setReadOnly(true);
    edtChange->setFocusPolicy(Qt::NoFocus);
    // The default height holds five rows: four method rows and the change row.
    resize(240, 5 * RowHeight);
}

TPayShareGrid::~TPayShareGrid() = default;

void TPayShareGrid::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Place();
}

void TPayShareGrid::Place()
{
    // The field is never narrower than 60: a width of 282 gives 282 - 80 - 20 = 182.
    const int fieldWidth = qMax(60, width() - FieldLeft - 20);
    // The scroll area takes all but the bottom row, which is kept for 找零, and is at least one row
    // tall.
    FScroll->setGeometry(0, 0, width(), qMax(RowHeight, height() - RowHeight));
    // The rows widget grows by 26 per method, so methods beyond the visible height scroll.
    FRows->resize(width() - 2, int(FEdits.size()) * RowHeight);
    for (int k = 0; k < FEdits.size(); ++k)
        FEdits[k]->SetBounds(FieldLeft, k * RowHeight + 2, fieldWidth, 22);
    edtChange->SetBounds(FieldLeft, height() - RowHeight + 2, fieldWidth, 22);
}

void TPayShareGrid::SetMethods(const QVector<TPayMethod>& methods)
{
    // The old edits are children of FRows and are deleted before the new rows are built.
    qDeleteAll(FEdits);
    FEdits.clear();
    FMethods = methods;
    for (const TPayMethod& m : FMethods) {
        auto* e = new TLabeledEdit(m.Name, FRows);
        e->show();
        // textEdited fires only on the user's typing, not on setText, so PayAllInCash's fills
        // never set FTouched.
        connect(e, &QLineEdit::textEdited, this, [this] { FTouched = true; });
        connect(e, &QLineEdit::textChanged, this, [this] {
            // FFilling holds back a recompute for each row while PayAllInCash writes, so the rows
            // are not read while half filled.
            if (!FFilling)
                ShowChange();
        });
        FEdits.push_back(e);
    }
    for (int k = 1; k < FEdits.size(); ++k)
        QWidget::setTabOrder(FEdits[k - 1], FEdits[k]);
    Place();
    // Reapplied so the new edits follow the current read-only state.
    SetReadOnly(FReadOnly);
    PayAllInCash();
}

void TPayShareGrid::SetBalance(qint64 cents)
{
    // A negative balance is clamped to 0.
    FBalance = qMax<qint64>(0, cents);
    if (FTouched)
        ShowChange();
    else
        PayAllInCash();
}

void TPayShareGrid::PayAllInCash()
{
    FTouched = false;
    FFilling = true;
    for (int k = 0; k < FEdits.size(); ++k)
        FEdits[k]->setText(FMethods[k].Id == CashMethodId && FBalance > 0 ? CentsText(FBalance) : QString());
    FFilling = false;
    ShowChange();
}

TLabeledEdit* TPayShareGrid::AmountEdit(qint64 methodId) const
{
    for (int k = 0; k < FMethods.size(); ++k)
        if (FMethods[k].Id == methodId)
            return FEdits[k];
    return nullptr;
}

TLabeledEdit* TPayShareGrid::AmountEdit(const QString& methodName) const
{
    for (int k = 0; k < FMethods.size(); ++k)
        if (FMethods[k].Name == methodName)
            return FEdits[k];
    return nullptr;
}

QString TPayShareGrid::Read(TTally* tally, TLabeledEdit** wrong) const
{
    *tally = TTally();
    qint64 cash = 0, other = 0;
    QVector<qint64> cents(FEdits.size(), 0);
    QStringList otherNames;
    TLabeledEdit* firstOther = nullptr;
    for (int k = 0; k < FEdits.size(); ++k) {
        // The first field that cannot be read ends the read, naming that method.
        const QString problem = ParseAmount(FEdits[k]->text().trimmed(), FMethods[k].Name, &cents[k]);
        if (!problem.isEmpty()) {
            if (wrong)
                *wrong = FEdits[k];
            return problem;
        }
        if (FMethods[k].Id == CashMethodId) {
            cash += cents[k];
        } else if (cents[k] > 0) {
            other += cents[k];
            otherNames << FMethods[k].Name;
            if (!firstOther)
                firstOther = FEdits[k];
        }
    }
    // Example with a balance of 100.00: card 80.00 and cash 50.00 pass (8000 <= 10000), giving
    // tendered 13000, change 3000 and taken 10000. Cash is then recorded as 2000 and card as 8000.
    // Card 120.00 alone is refused, with the card field as *wrong.
    if (other > FBalance) {
        if (wrong)
            *wrong = firstOther;
        return QStringLiteral("%1合计 %2 元，超过本次应收 %3 元：只有现金可以找零。")
            .arg(otherNames.join(QStringLiteral("、")), CentsText(other), CentsText(FBalance));
    }
    tally->Tendered = cash + other;
    tally->Change = qMax<qint64>(0, tally->Tendered - FBalance);   // never more than the cash: other <= balance
    tally->Taken = tally->Tendered - tally->Change;
    for (int k = 0; k < FEdits.size(); ++k) {
        qint64 amount = cents[k];
        if (FMethods[k].Id == CashMethodId)
            amount -= qMin(amount, tally->Change);   // only what is kept is recorded
        if (amount > 0)
            tally->Shares.push_back({FMethods[k].Id, CentsText(amount)});
    }
    return QString();
}

bool TPayShareGrid::Take(TTally* tally)
{
    TLabeledEdit* wrong = nullptr;
    const QString problem = Read(tally, &wrong);
    if (problem.isEmpty())
        return true;
    ShowMsg(problem, Texts::CaptionWarning, TMsgIcon::Warning);
    if (wrong) {
        wrong->setFocus();
        wrong->selectAll();
    }
    return false;
}

qint64 TPayShareGrid::TakenCents() const
{
    TTally tally;
    // Returns 0 while any amount is unreadable or refused.
    return Read(&tally).isEmpty() ? tally.Taken : 0;
}

void TPayShareGrid::ShowChange()
{
    TTally tally;
    const bool readable = Read(&tally).isEmpty();
    // Left empty when there is no change or the amounts cannot be read.
    edtChange->setText(readable && tally.Change > 0 ? CentsText(tally.Change) : QString());
    // Emitted even when unreadable, so the window's owed figure follows every edit.
    emit Changed();
}

void TPayShareGrid::SetReadOnly(bool on)
{
    FReadOnly = on;
    for (TLabeledEdit* e : FEdits)
        e->setReadOnly(on);
}

// Holds the method fields only; 找零 takes no focus and is left out.
QList<QWidget*> TPayShareGrid::Fields() const
{
    QList<QWidget*> fields;
    for (TLabeledEdit* e : FEdits)
        fields << e;
    return fields;
}
