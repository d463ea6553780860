#pragma once
// What the record windows share: the check that every typed text can be stored as it stands,
// the lookups' starting names, and Enter and Esc moving through the fields.
#include <QDate>
#include <QString>
#include <QStringList>

#include "DataHead.h"
#include "WindowHead.h"

#include <QApplication>
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <vector>

class QComboBox;
class QDialog;
class TData;
class TDataToolBar;
class QDateEdit;
class QWidget;
class TLabeledEdit;
class TTriple;

namespace EntryTexts {
extern const QString LookupGone;   // "所选的“%1”已被删除…"
extern const QString RecordGone;   // the record edited was deleted by another desk
extern const QString SaveRefused;   // the procedure took nothing, for no reason found
}   // namespace EntryTexts

// A field and the characters its column holds (0: no limit).
struct TStoredText {
    QWidget* Edit;   // a TLabeledEdit, or a QPlainTextEdit with its caption
    int Chars;
    QString Caption = QString();   // for a field that carries none of its own
};

// True when every text can be stored exactly as typed: GBK holds each character and it fits its
// column (TextRefusal). Otherwise the user is told about the first field that cannot, naming it,
// and it gets the focus; nothing is cut or dropped behind the user's back.
bool TextsStorable(std::initializer_list<TStoredText> fields);

// True when the field holds an amount or count by the one rule (AmountRefusal), with *value
// set (cents; a whole count: the count); otherwise the user is told, naming the field, and it
// gets the focus with its text selected.
bool AmountTaken(TLabeledEdit* edit, qint64* value = nullptr, TAmountRule rule = {});

// The name the lookup's ID stands for in its table, read from the program's pool; empty with
// exists false when there is no such entry (or no ID).
QString LookupName(const TTriple* lookup, bool* exists = nullptr);
// Shows the name of the lookup's starting ID. Where no entry has it the lookup is left with no
// ID at all, so that what the window shows is what it stores.
void ShowStartingName(TTriple* lookup);
// An employee lookup of a new record starts at the employee logged in, whom the user may
// change; the administrator, who is no member of staff, leaves it empty (no ID).
void StartAtOperator(TTriple* lookup);
// False, with the user told and the lookup focused, when its ID names an entry no longer
// there (removed by another desk since it was chosen). No ID is fine: nothing is chosen.
bool LookupStillThere(TTriple* lookup);

// A field on which Enter does something of its own first (a grid of matches choosing the
// current one): Take says whether it did, having put the focus where it belongs; when it did
// not, Enter moves on as on any other field.
struct TEnterTake {
    QWidget* Field;
    std::function<bool()> Take;
};

// The one rule of the windows' keyboard, for the window and every field it has now: Enter acts
// as Tab and Esc as Shift+Tab, so the fields' own tab order is followed, and neither reaches
// the field (a line edit never sees Enter) or the window (Esc never closes it). A date picker
// steps through its parts as on Tab; a grid, where Tab steps through the cells, is left for the
// next or previous field. takes: the fields where Enter first does something of its own.
void EnterMovesOn(QWidget* window, std::vector<TEnterTake> takes = {});

// A drop-down list with its caption label to its left (named after it for screen readers);
// item i carries the code i, which is what is stored.
QComboBox* NewChoice(const QString& caption, QWidget* parent, int x, int y, int width, const QStringList& items);
// Selects the item of a stored code. A code the list has no item for gets an item of its own
// (named by names, or by its number), so that saving unchanged stores the same code.
void SetChoiceCode(QComboBox* box, int code, const QStringList& names = {});
int ChoiceCode(const QComboBox* box);
// A date picker with its caption label, showing yyyy-MM-dd, from 1900-01-01 on.
QDateEdit* NewDatePicker(const QString& caption, QWidget* parent, int x, int y, int width, const QDate& start);
// The date a stored text stands for; 1900-01-01 for an empty text or one that is no date.
QDate StoredDate(const QString& text);
QString ShortDateText(const QDate& date);   // yyyy-MM-dd, as the list sources read it back

// A labelled edit for a column of maxLength characters. The field takes any length: a paste
// that were cut to fit would lose text silently; the save refuses a longer text instead.
TLabeledEdit* NewEdit(const QString& caption, QWidget* parent, int x, int y, int width, int maxLength);
// A lookup field on the dictionary dicName, in "宋体" of fontPixels, whose list borrows a data
// set of the program's pool while it is open.
TTriple* NewLookup(const QString& caption, const QString& dicName, QWidget* parent, int x, int y, int textWidth,
                   int fontPixels = 14);

// The lookup's list borrows a data set of the program's pool before it opens and gives it back
// when it closes, as every entry window's lookups do.
void LendPoolDataSets(TTriple* lookup);

// Saves the values stored in the list source as function (SaveListRecord: the right checked
// and the save logged; a new record when id is 0) and clears them once the database took
// them. False when it did not, with the sentence for the user in failure (the record edited
// is gone, or the list's own refusal, or SaveRefused); the caller may know better first.
bool RunListSave(TData* list, TFunction function, int id, QString* failure = nullptr);
// The record windows' 保存: a save that did not happen gives 保存 back, with everything typed
// still there; one that did closes the window.
void SaveAndClose(QDialog* window, TDataToolBar* bar, const std::function<bool()>& save);

// What keeps a window from dropping typed work without a word: it remembers what the fields
// held when the window was filled (or last saved, Rebase) and, when the window is closed by
// 关闭, the title bar or Esc, asks the toolbar's close question only if something differs from that, or
// the window's own pending test says something is waiting (a line taken back and not added
// again). Every record window has one; windows that change what they show without the user
// (another employee's rights, another code list) call Rebase after loading.
class TUnsaved : public QObject {
public:
    // Watches window from now on: what its fields hold now is the starting point.
    explicit TUnsaved(QWidget* window, std::function<bool()> pending = {});

    // Fields the program fills itself or search boxes that hold nothing to keep: not compared.
    void Ignore(std::initializer_list<QWidget*> fields);
    // What the window shows now is what it holds: nothing would be lost.
    void Rebase();
    // Whether closing now would lose something typed.
    bool Unsaved() const;
    // True when nothing would be lost, or the user agrees to lose it (asked through the message
    // seam); false when the user wants to stay.
    bool MayLeave();
    // The window may close without asking (after its save).
    void Release() { FReleased = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString ValueOf(QWidget* w) const;
    bool Ignored(QWidget* w) const;

    QWidget* FWindow;
    std::function<bool()> FPending;
    std::vector<std::pair<QPointer<QWidget>, QString>> FStart;
    std::vector<QPointer<QWidget>> FIgnored;
    bool FReleased = false;
};

// Opens the record window modally on the main window's list, for new or edit; a list of
// another kind is told to the user: "请先在“<the function's name>”中打开<what>列表。".
template <class TWindow, class TList>
void OpenRecordWindow(int mode, TData* list, TFunction function, const QString& what)
{
    auto* own = dynamic_cast<TList*>(list);
    if (!own) {
        ShowMsg(QStringLiteral("请先在“%1”中打开%2列表。").arg(FunctionName(function), what), Texts::CaptionInfo,
                TMsgIcon::Information);
        return;
    }
    TWindow frm(own, mode == ModeEdit, QApplication::activeWindow());
    frm.exec();
}
