/*
 * Runs one list record's save or delete as a single unit of work. It checks the right that the
 * mode needs, snapshots the row, runs the list's own Execute, snapshots it again, and logs the
 * differences under the list's captions. ListSaveFailure runs afterwards, outside that unit, to
 * explain a save or delete that did not take effect.
 */
#include "ListSave.h"

#include "ConPool.h"
#include "OpLog.h"

namespace {

const QString KeyField = QStringLiteral("ID");
// Columns whose values never reach the log.
const QStringList HiddenColumns = {QStringLiteral("PW")};

// Only a positive whole number, after trimming, counts as a key. "abc", "0" and "-3" all give 0,
// which the callers treat as no record.
qint64 KeyOf(const QString& text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

// Any mode other than New or Edit is handled as a delete, both for the right required and for the
// logged action.
TRight RightOf(TExecMode mode)
{
    switch (mode) {
    case TExecMode::New: return rtAppend;
    case TExecMode::Edit: return rtAlter;
    default: return rtDelete;
    }
}

QString ActionOf(TExecMode mode)
{
    switch (mode) {
    case TExecMode::New: return OpAction::New;
    case TExecMode::Edit: return OpAction::Edit;
    default: return OpAction::Delete;
    }
}

// The list's caption for a column, so that the log reads as the user sees the record.
QString CaptionOf(const TData& list, const QString& field)
{
    for (const TRecInfo& c : list.Columns)
        if (c.FieldName.compare(field, Qt::CaseInsensitive) == 0 && !c.Caption.isEmpty())
            return c.Caption;
    return field;
}

}   // namespace

void SaveListRecord(TConPool& pool, TData& list, TFunction function, TExecMode mode, TSPResultInfo& result)
{
    // Checked before anything is read, so an operator without the right causes no database work.
    RequireRight(pool, function, RightOf(mode));
    const QString table = list.TableName();
    const qint64 id = mode == TExecMode::New ? 0 : KeyOf(list.GetValue(KeyField));
    pool.RunInUnit([&] {
        result = TSPResultInfo();
        // Read inside the unit so the before image and the change belong to one transaction. A new
        // record, or a list with no table, gets an empty image.
        const TFbResult before = id > 0 && !table.isEmpty() ? ReadRow(pool, table, id) : TFbResult();
        TStoredProcLoan proc(&pool);
        list.Execute(proc.get(), mode, result);
        // A refused save leaves before the log row is written.
        if (!result.Success)
            return;
        // For a new record, the procedure's Result is taken as the new record's ID.
        const qint64 record = mode == TExecMode::New ? result.Result : id;
        const TFbResult after =
            mode != TExecMode::Delete && record > 0 && !table.isEmpty() ? ReadRow(pool, table, record) : TFbResult();
        QVector<TFieldChange> changes = RowChanges(before, after, HiddenColumns);
        for (TFieldChange& c : changes)
            c.Field = CaptionOf(list, c.Field);
        WriteOpLog(pool, {FunctionName(function), ActionOf(mode), record > 0 ? QString::number(record) : QString(),
                          ChangesText(changes)});
    });
    // The list shows the record just saved once it is read again.
    if (result.Success && mode != TExecMode::Delete)
        list.SavedKey = mode == TExecMode::New ? result.Result : id;
}

QString ListSaveFailure(TConPool& pool, const TData& list, TExecMode mode, const QString& id)
{
    const qint64 key = KeyOf(id);
    // A new record, or a key that does not parse, has nothing to look up.
    if (mode == TExecMode::New || key == 0)
        return QString();
    const QString table = list.TableName();
    // Asked first, because a record that has vanished explains any failure. Only a record that
    // still exists goes on to the list's own refusal.
    if (!table.isEmpty() && ReadRow(pool, table, key).RowCount() == 0)
        return RecordGoneText;
    return mode == TExecMode::Delete ? list.DeleteRefusal(pool, id) : list.EditRefusal(pool, id);
}
