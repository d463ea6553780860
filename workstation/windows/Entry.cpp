/*
 * Holds the helpers every record window shares. The text and amount checks warn the user and focus
 * the field at fault. Lookup names are read from the program's pool. A key filter turns Enter and
 * Esc into Tab and Shift+Tab. Builders create choice boxes, date pickers, edits and lookups, each
 * with its caption placed to the left. RunListSave and SaveAndClose wrap the list's save
 * procedure. TUnsaved keeps a snapshot of the fields and compares it with the current values on
 * close and on Esc. A window must create its fields before EnterMovesOn and TUnsaved, because both
 * act only on the children that exist at that moment.
 */
#include "Entry.h"

#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "WindowHead.h"
#include "LabeledEdit.h"
#include "ListSave.h"
#include "Lookups.h"
#include "Product.h"
#include "Triple.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>

namespace EntryTexts {
// %1 is the lookup's shown text and %2 its caption.
const QString LookupGone = QStringLiteral("所选的“%1”已被删除，请重新选择“%2”后再保存。");
// Replaces RecordGoneText when ListSaveFailure returns it.
const QString RecordGone = QStringLiteral("保存失败：这条记录已被其他工作站删除。请关闭窗口，刷新列表后再试。");
// Used when ListSaveFailure gives no reason at all.
const QString SaveRefused = QStringLiteral("保存失败：数据库没有接受这条记录，请检查后再保存。");
}   // namespace EntryTexts

// Fields are checked in the order given and the check stops at the first refusal. A null Edit is
// skipped. A widget of neither kind is checked with an empty text.
bool TextsStorable(std::initializer_list<TStoredText> fields)
{
    for (const TStoredText& f : fields) {
        if (!f.Edit)
            continue;
        // A plain text edit given no Caption reaches TextRefusal with an empty caption.
        QString text, caption = f.Caption;
        if (auto* e = qobject_cast<TLabeledEdit*>(f.Edit)) {
            text = e->text();
            if (caption.isEmpty())
                caption = e->Caption();
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(f.Edit)) {
            text = m->toPlainText();
        }
        const QString problem = TextRefusal(caption, text, f.Chars);
        if (problem.isEmpty())
            continue;
        ShowMsg(problem, Texts::CaptionWarning, TMsgIcon::Warning);
        f.Edit->setFocus();
        return false;
    }
    return true;
}

// AmountRefusal fills *value only through this call.
bool AmountTaken(TLabeledEdit* edit, qint64* value, TAmountRule rule)
{
    const QString problem = AmountRefusal(edit->Caption(), edit->text(), value, rule);
    if (problem.isEmpty())
        return true;
    ShowMsg(problem, Texts::CaptionWarning, TMsgIcon::Warning);
    edit->setFocus();
    // The text is selected so that retyping replaces it.
    edit->selectAll();
    return false;
}

QString LookupName(const TTriple* lookup, bool* exists)
{
    // Set false first, so that every early return reports the entry as missing.
    if (exists)
        *exists = false;
    bool number = false;
    // The ID is trimmed first, so " 12 " reads as 12. An empty or non-numeric ID, or a pool that
    // is missing or not connected, returns empty.
    const qint64 id = lookup->ID().trimmed().toLongLong(&number);
    if (!number || !Pool || !Pool->Connected())
        return QString();
    const std::optional<QString> name = ReadLookupName(*Pool, lookup->DicName(), id);
    if (!name)
        return QString();
    if (exists)
        *exists = true;
    return *name;
}

void ShowStartingName(TTriple* lookup)
{
    bool exists = false;
    const QString name = LookupName(lookup, &exists);
    // This also clears the ID when the pool is not connected, because exists then stays false.
    if (!exists)
        lookup->SetID(QString());
    lookup->SetText(name);
}

void StartAtOperator(TTriple* lookup)
{
    const TOperator* op = Pool ? &Pool->Operator() : nullptr;
    // No pool, nobody logged in, or an administrator leaves the lookup empty.
    if (!op || !op->LoggedIn() || op->Administrator) {
        lookup->SetID(QString());
        lookup->SetText(QString());
        return;
    }
    // The name as the table has it; no such employee leaves the field empty.
    lookup->SetID(QString::number(op->Id));
    ShowStartingName(lookup);
}

bool LookupStillThere(TTriple* lookup)
{
    // No ID, or 0 as older records have it, means nothing chosen.
    if (lookup->ID().trimmed().toLongLong() <= 0)
        return true;
    bool exists = false;
    LookupName(lookup, &exists);
    if (exists)
        return true;
    ShowMsg(EntryTexts::LookupGone.arg(lookup->Text(), lookup->Caption()), Texts::CaptionWarning, TMsgIcon::Warning);
    lookup->setFocus();
    return false;
}

namespace {

// Installed on the window and on each child. It is parented to the window, so it lives as long as
// the window does.
class TEnterMovesOn : public QObject {
public:
    TEnterMovesOn(QWidget* window, std::vector<TEnterTake> takes)
        : QObject(window)
        , FWindow(window)
        , FTakes(std::move(takes))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Any other key passes through untouched.
        if (!enter && key != Qt::Key_Escape)
            return QObject::eventFilter(watched, e);
        // Takes are tried only on Enter and only for the field they name. A Take that returns true
        // consumes the key.
        if (enter)
            for (const TEnterTake& t : FTakes)
                if (watched == t.Field && t.Take())
                    return true;
        // Passed on as Tab and Shift+Tab, so the fields' own tab order is followed. A grid of
        // the window would step through its cells on Tab: from there the window moves on.
        auto* area = qobject_cast<QAbstractScrollArea*>(watched);
        // For a scroll area of this same window, the Tab goes to the window instead. The window's
        // own filter lets it through, since it is neither Enter nor Esc.
        QObject* to = area && area->window() == FWindow ? FWindow : watched;
        const bool back = !enter;
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(to, &tab);
        // The original key is consumed, so neither the field nor the window sees Enter or Esc.
        return true;
    }

private:
    QWidget* FWindow;
    std::vector<TEnterTake> FTakes;
};

}   // namespace

void EnterMovesOn(QWidget* window, std::vector<TEnterTake> takes)
{
    auto* filter = new TEnterMovesOn(window, std::move(takes));
    window->installEventFilter(filter);
    // Widgets created after this call are not filtered.
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(filter);
}

namespace {

QLabel* CaptionLeftOf(const QString& caption, QWidget* parent, int x, int y, QWidget* field)
{
    auto* label = new QLabel(caption, parent);
    // For example, a text advance of 28 gives a width of 30. The label then spans x-34 to x-4,
    // right-aligned 4 pixels before the field.
    const int width = label->fontMetrics().horizontalAdvance(caption) + 2;
    label->setGeometry(x - width - 4, y, width, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NameAfterLabel(label, field);
    return label;
}

}   // namespace

QComboBox* NewChoice(const QString& caption, QWidget* parent, int x, int y, int width, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    // For example, the items 男 and 女 carry the codes 0 and 1.
    for (int i = 0; i < items.size(); ++i)
        box->addItem(items[i], i);
    box->setGeometry(x, y, width, 22);
    CaptionLeftOf(caption, parent, x, y, box);
    return box;
}

void SetChoiceCode(QComboBox* box, int code, const QStringList& names)
{
    // For example, code 7 on a four-item box with eight names adds names[7] with data 7. A
    // negative code, or one beyond names, is shown by its number.
    int index = box->findData(code);
    if (index < 0) {
        box->addItem(code >= 0 && code < names.size() ? names[code] : QString::number(code), code);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

int ChoiceCode(const QComboBox* box)
{
    // An empty box, or an item with no data, gives 0.
    return box->currentData().toInt();
}

QDateEdit* NewDatePicker(const QString& caption, QWidget* parent, int x, int y, int width, const QDate& start)
{
    auto* picker = new QDateEdit(start, parent);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Matches StoredDate's fallback, so a date that was never stored can still be shown and saved
    // back unchanged.
    picker->setMinimumDate(QDate(1900, 1, 1));
    picker->setCalendarPopup(true);
    picker->setGeometry(x, y, width, 22);
    CaptionLeftOf(caption, parent, x, y, picker);
    return picker;
}

QDate StoredDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    // The ISO form is tried first, then the system locale's short date form.
    if (!d.isValid())
        d = QLocale::system().toDate(t, QLocale::ShortFormat);
    return d.isValid() ? d : QDate(1900, 1, 1);
}

QString ShortDateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

TLabeledEdit* NewEdit(const QString& caption, QWidget* parent, int x, int y, int width, int maxLength)
{
    auto* e = new TLabeledEdit(caption, parent);
    e->SetBounds(x, y, width, 22);
    Q_UNUSED(maxLength);   // checked on saving (TextsStorable), never by cutting what is typed
    return e;
}

TTriple* NewLookup(const QString& caption, const QString& dicName, QWidget* parent, int x, int y, int textWidth,
                   int fontPixels)
{
    auto* t = new TTriple(parent);
    t->SetFont(SongFont(fontPixels));
    t->SetCaption(caption);
    t->SetDicName(dicName);
    t->SetIcon(TTriple::DefaultIcon());
    t->move(x, y);
    t->SetTextWidth(textWidth);
    t->AdjustWidth();
    LendPoolDataSets(t);
    return t;
}

bool RunListSave(TData* list, TFunction function, int id, QString* failure)
{
    // The same mode drives both the save and the failure lookup.
    const TExecMode mode = id == 0 ? TExecMode::New : TExecMode::Edit;
    TSPResultInfo result;
    SaveListRecord(*Pool, *list, function, mode, result);
    if (result.Success) {
        // Values are cleared only after a success. A refused save leaves them in place for
        // ListSaveFailure.
        list->ClearValues();
        return true;
    }
    if (failure) {
        // The failure reason is queried only when the caller wants the sentence.
        const QString why = ListSaveFailure(*Pool, *list, mode, QString::number(id));
        *failure = why == RecordGoneText ? EntryTexts::RecordGone : why.isEmpty() ? EntryTexts::SaveRefused : why;
    }
    return false;
}

void SaveAndClose(QDialog* window, TDataToolBar* bar, const std::function<bool()>& save)
{
    // Every other toolbar option, 关闭 among them, is left to the window.
    if (bar->Option() != opSave)
        return;
    // The toolbar has just disabled 保存; a refused save gives it back, so that nothing typed
    // is lost and closing still asks.
    TSaveAgain again(bar);
    if (!save())
        return;
    // Reached only after a successful save, just before the window is accepted.
    again.Done();
    window->accept();
}

void LendPoolDataSets(TTriple* lookup)
{
    // A lookup that already holds a data set keeps it. After the selection an empty loan is lent
    // in its place.
    QObject::connect(lookup, &TTriple::OnBeforeSelect, lookup, Guarded([](TTriple* t) {
                         if (!t->DataSet())
                             t->LendDataSet(TDataSetLoan(Pool));
                     }));
    QObject::connect(lookup, &TTriple::OnAfterSelect, lookup,
                     Guarded([](TTriple* t) { t->LendDataSet(TDataSetLoan()); }));
}

// ---- Unsaved work ---------------------------------------------------------------------

TUnsaved::TUnsaved(QWidget* window, std::function<bool()> pending)
    : QObject(window)
    , FWindow(window)
    , FPending(std::move(pending))
{
    // Only the window's own events are watched; Rebase then takes the fields' current values as
    // the starting point.
    window->installEventFilter(this);
    window->setProperty(TDataToolBar::AsksOnClose, true);
    Rebase();
}

void TUnsaved::Ignore(std::initializer_list<QWidget*> fields)
{
    for (QWidget* w : fields)
        FIgnored.emplace_back(w);
    // Snapshots again, so the newly ignored fields drop out of FStart.
    Rebase();
}

bool TUnsaved::Ignored(QWidget* w) const
{
    // Ignoring a widget also covers all its descendants. Ignored widgets that were since deleted
    // are skipped.
    for (const QPointer<QWidget>& i : FIgnored)
        if (i && (i == w || i->isAncestorOf(w)))
            return true;
    return false;
}

QString TUnsaved::ValueOf(QWidget* w) const
{
    // Only what a user types or chooses; labels, buttons and frames hold nothing to keep.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
        // The value is "rows x columns", then each existing item's text after \x1f, plus the check
        // state of checkable items. Resizing the table or editing any cell changes it, while empty
        // cells add nothing.
        QString v = QString::number(t->rowCount()) + QLatin1Char('x') + QString::number(t->columnCount());
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (const QTableWidgetItem* item = t->item(r, c)) {
                    v += QLatin1Char('\x1f') + item->text();
                    if (item->flags() & Qt::ItemIsUserCheckable)
                        v += QString::number(int(item->checkState()));
                }
        return v;
    }
    if (auto* t = qobject_cast<TTriple*>(w))
        return t->ID() + QLatin1Char('\x1f') + t->Text();
    return QString();
}

void TUnsaved::Rebase()
{
    // Clears the release, so a window that stays open after its save asks again on later changes.
    FReleased = false;
    FStart.clear();
    for (QWidget* w : FWindow->findChildren<QWidget*>()) {
        if (Ignored(w))
            continue;
        // The line edit inside a date picker or a drop-down list is its owner's.
        if (qobject_cast<QLineEdit*>(w) && w->parentWidget()
            && (qobject_cast<QComboBox*>(w->parentWidget()) || w->parentWidget()->inherits("QAbstractSpinBox")))
            continue;
        // Spin boxes, date pickers among them, have no case in ValueOf, so they are compared by
        // their text property.
        if (w->inherits("QAbstractSpinBox")) {
            FStart.emplace_back(w, w->property("text").toString());
            continue;
        }
        // Widgets of any other kind are not tracked.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QTableWidget*>(w)
            || qobject_cast<TTriple*>(w))
            FStart.emplace_back(w, ValueOf(w));
    }
}

bool TUnsaved::Unsaved() const
{
    if (FReleased)
        return false;
    // The window's pending test is checked before any field.
    if (FPending && FPending())
        return true;
    for (const auto& [w, value] : FStart) {
        if (!w)
            continue;   // a field the window has since removed
        // Spin boxes are read here the same way Rebase read them.
        const QString now = w->inherits("QAbstractSpinBox") ? w->property("text").toString() : ValueOf(w);
        if (now != value)
            return true;
    }
    return false;
}

bool TUnsaved::MayLeave()
{
    if (!Unsaved())
        return true;
    QApplication::beep();
    // Only a Yes answer lets the window close.
    return AskYesNo(TDataToolBar::CloseQuestion, TDataToolBar::CloseCaption) == TMsgAnswer::Yes;
}

bool TUnsaved::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != FWindow)
        return QObject::eventFilter(watched, e);
    // A pending test that fails lets the window go: an error must not hold it open.
    const auto leave = [this] {
        bool may = true;
        RunGuarded([&] { may = MayLeave(); });
        return may;
    };
    // Only the watched window's events get this far.
    if (e->type() == QEvent::Close) {
        // 关闭 and the title bar both close the window.
        if (!leave()) {
            // Ignoring the close event keeps the window open.
            e->ignore();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape
               && static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
        // A dialog's Esc rejects it without a close event.
        if (!leave())
            return true;
    }
    return QObject::eventFilter(watched, e);
}
