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

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QWidget>

namespace EntryTexts {
const QString LookupGone = QStringLiteral("所选的“%1”已被删除，请重新选择“%2”后再保存。");
const QString RecordGone = QStringLiteral("保存失败：这条记录已被其他工作站删除。请关闭窗口，刷新列表后再试。");
const QString SaveRefused = QStringLiteral("保存失败：数据库没有接受这条记录，请检查后再保存。");
}   // namespace EntryTexts

bool TextsStorable(std::initializer_list<TStoredText> fields)
{
    for (const TStoredText& f : fields) {
        if (!f.Edit)
            continue;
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

bool AmountTaken(TLabeledEdit* edit, qint64* value, TAmountRule rule)
{
    const QString problem = AmountRefusal(edit->Caption(), edit->text(), value, rule);
    if (problem.isEmpty())
        return true;
    ShowMsg(problem, Texts::CaptionWarning, TMsgIcon::Warning);
    edit->setFocus();
    edit->selectAll();
    return false;
}

QString LookupName(const TTriple* lookup, bool* exists)
{
    if (exists)
        *exists = false;
    bool number = false;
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
    if (!exists)
        lookup->SetID(QString());
    lookup->SetText(name);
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
        if (!enter && key != Qt::Key_Escape)
            return QObject::eventFilter(watched, e);
        if (enter)
            for (const TEnterTake& t : FTakes)
                if (watched == t.Field && t.Take())
                    return true;
        // Passed on as Tab and Shift+Tab, so the fields' own tab order is followed. A grid of
        // the window would step through its cells on Tab: from there the window moves on.
        auto* area = qobject_cast<QAbstractScrollArea*>(watched);
        QObject* to = area && area->window() == FWindow ? FWindow : watched;
        const bool back = !enter;
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(to, &tab);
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
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(filter);
}

namespace {

QLabel* CaptionLeftOf(const QString& caption, QWidget* parent, int x, int y, QWidget* field)
{
    auto* label = new QLabel(caption, parent);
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
    for (int i = 0; i < items.size(); ++i)
        box->addItem(items[i], i);
    box->setGeometry(x, y, width, 22);
    CaptionLeftOf(caption, parent, x, y, box);
    return box;
}

void SetChoiceCode(QComboBox* box, int code, const QStringList& names)
{
    int index = box->findData(code);
    if (index < 0) {
        box->addItem(code >= 0 && code < names.size() ? names[code] : QString::number(code), code);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

int ChoiceCode(const QComboBox* box)
{
    return box->currentData().toInt();
}

QDateEdit* NewDatePicker(const QString& caption, QWidget* parent, int x, int y, int width, const QDate& start)
{
    auto* picker = new QDateEdit(start, parent);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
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
    const TExecMode mode = id == 0 ? TExecMode::New : TExecMode::Edit;
    TSPResultInfo result;
    SaveListRecord(*Pool, *list, function, mode, result);
    if (result.Success) {
        list->ClearValues();
        return true;
    }
    if (failure) {
        const QString why = ListSaveFailure(*Pool, *list, mode, QString::number(id));
        *failure = why == RecordGoneText ? EntryTexts::RecordGone : why.isEmpty() ? EntryTexts::SaveRefused : why;
    }
    return false;
}

void SaveAndClose(QDialog* window, TDataToolBar* bar, const std::function<bool()>& save)
{
    if (bar->Option() != opSave)
        return;
    // The toolbar has just disabled 保存; a refused save gives it back, so that nothing typed
    // is lost and closing still asks.
    TSaveAgain again(bar);
    if (!save())
        return;
    again.Done();
    window->accept();
}

void LendPoolDataSets(TTriple* lookup)
{
    QObject::connect(lookup, &TTriple::OnBeforeSelect, lookup, Guarded([](TTriple* t) {
                         if (!t->DataSet())
                             t->LendDataSet(TDataSetLoan(Pool));
                     }));
    QObject::connect(lookup, &TTriple::OnAfterSelect, lookup,
                     Guarded([](TTriple* t) { t->LendDataSet(TDataSetLoan()); }));
}
