#pragma once
// What the lookup fields read: the entries (ID and name) of a table TB_<W> whose names are in
// <W>_NAME, for the word W a lookup is set to (DEPARTMENT, POST, UNIT, STANDARD, EMPLOYEE,
// SUPPLIER, ...). The word becomes part of the statement, so only a plain upper-case word
// is taken; for any other there is no statement and the database is asked nothing. Values
// are bound.
#include <QString>
#include <QVector>

#include <optional>

class TConPool;
class TDataSet;

struct TLookupEntry {
    qint64 Id = 0;
    QString Name;   // empty where none is stored
};

// True for a word a lookup may read: A-Z first, then A-Z, 0-9 or _.
bool IsLookupWord(const QString& word);
// The statement of the full list, "SELECT ID,<W>_NAME FROM TB_<W>"; empty for no plain word.
QString LookupListStatement(const QString& word);

// The lookup's list runs in the data set its window lends it, and leaves it closed.
// Every entry, in the order the table gives them. Throws TFbError.
QVector<TLookupEntry> ReadLookupEntries(TDataSet& set, const QString& word);
// The entries whose name contains keyword, its %, _ and \ taken as themselves; an empty
// keyword finds every entry that has a name. Throws TFbError (also for a keyword the
// database cannot hold, such as an emoji).
QVector<TLookupEntry> FindLookupEntries(TDataSet& set, const QString& word, const QString& keyword);

// The name of entry id; nothing when no entry has that ID (removed meanwhile) or the word is
// not plain. Throws TFbError.
std::optional<QString> ReadLookupName(TConPool& pool, const QString& word, qint64 id);
