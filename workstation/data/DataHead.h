#pragma once
#include "XlsxBook.h"
// The paged list source every business list is built on: a base SELECT, an optional filter,
// an order chosen by column, pages of at most PageSize records read by key (the rows after the
// last one shown, never by skipping rows, so the last page costs what the first does), a count
// made in the database that may come after the rows, the grid filling, and one edit value per
// column for the save and delete procedures.
#include "ConPool.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>

// One column of a list and its edit value.
struct TRecInfo {
    QString Key;   // ID of the value chosen for a lookup column
    int MaxLength = 0;   // longest Value kept, in characters (the column's VARCHAR length)
    int Width = 0;   // grid column width in pixels
    QString Value;   // edit value read by the save or delete procedure
    QString FieldName;   // column of the view or table
    QString Caption;   // grid header text
    bool Visible = true;
};

// Result of a save or delete; the caller creates it cleared.
struct TSPResultInfo {
    bool Success = false;
    qint64 Result = 0;   // the procedure's SUCESS: the saved record's ID where it returns one
};

// Modes of TData::Execute: a new record or an edited one is saved, or the record deleted.
enum class TExecMode { New = 0, Edit = 1, Delete = 2 };
constexpr TExecMode ExecDelete = TExecMode::Delete;

// " ROWS (index - 1) * size + 1 TO index * size": the records of one page.
QString PagingClause(int pageIndex, int pageSize);

extern const QStringList SexNames;   // 0 "男", 1 "女"

// Characters of the longest NUMERIC(15,2) text: "-9999999999999.99".
constexpr int AmountLength = 17;

// ---- What a typed value may be ------------------------------------------------------------
// Why text cannot be stored whole in a column of maxChars characters (0: no limit), as the
// sentence the user is told, naming the field: "客户姓名 最多 32 个字，现在 40 个字。" or
// "客户姓名 含有无法保存的字符：😀"; empty when the column keeps it as it is. Every character
// counts as one, as a VARCHAR(n) of the GBK database counts them.
QString TextRefusal(const QString& field, const QString& text, int maxChars);

// The one rule for every amount and count typed in the windows: digits with at most two
// decimals (none for a whole count), and nothing else: no sign, no thousands separator, no
// blank inside. "1,200", "-0", "0.005", "1.999" and "1/2" are refused, never rounded or cut.
// Blanks around the digits are not part of the value.
struct TAmountRule {
    bool Whole = false;   // a count: digits only
    bool EmptyIsZero = false;   // an empty text stands for 0; otherwise it is refused
    qint64 Most = 0;   // the largest value taken; 0: what the column holds
};
// Empty when text follows the rule, with *value the amount in cents (a whole count: the count
// itself); else the sentence naming the field ("油箱油量 只能是数字，最多两位小数：1/2").
QString AmountRefusal(const QString& field, const QString& text, qint64* value = nullptr, TAmountRule rule = {});
constexpr TAmountRule WholeCount{true, false, 0};

// A value the database would not keep as it was typed (cut, lost characters, a rounded
// amount): the save refuses it with the sentence for the user, before anything is written.
class TValueRefused : public std::runtime_error {
public:
    explicit TValueRefused(const QString& sentence)
        : std::runtime_error(sentence.toStdString())
        , Sentence(sentence)
    {
    }
    QString Sentence;
};

// The name a code table gives a stored code; a code outside the table shows as its number.
QString CodeName(const QStringList& names, int code);

// A text as an SQL string literal: in single quotes, each single quote doubled.
QString QuotedStr(const QString& text);
// The text back from QuotedStr's literal; a text that is no such literal comes back as it is.
QString UnquotedStr(const QString& literal);

// A list condition with "?" marks and the values bound to them, in their order. What a user
// typed travels in Params, never in Text.
struct TCondition {
    QString Text;
    QVector<TFbValue> Params;
    bool IsEmpty() const { return Text.isEmpty(); }
};

// ---- Finds ----------------------------------------------------------------------------
// A column a find may ask about, with the caption the user chooses it by.
struct TFindField {
    QString Caption;
    QString Field;
};
// One term of a find: column, relation and the value typed; Or joins it to the terms before
// it with OR instead of AND (ignored on the first).
struct TFindTerm {
    bool Or = false;
    QString Field;
    QString Relation;
    QString Value;
};
// The relations a find offers: 包含 (the text anywhere in the field, typed as it is: % and _
// match themselves), = < > <> <= >=.
const QStringList& FindRelations();
extern const QString FindContains;   // "包含"
// The terms as a list condition, each value bound to its "?". Only the given fields and the
// find's relations reach the text; a term with another field or relation is left out.
TCondition FindCondition(const QVector<TFindTerm>& terms, const QVector<TFindField>& fields);

// The text a field of the data set's current record shows in a list: empty for no value and
// for the empty date. Throws TFbError for a field the set lacks.
QString FieldText(const TDataSet& set, const QString& fieldName);

class TData {
public:
    TData();
    virtual ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    // Fields, in the order the list sources are described in.
    TDataSet* DataSet = nullptr;   // borrowed from the pool, not owned
    QString Filter;
    int PageSize = 100;
    int PageCount = 0;
    int PageIndex = 1;
    int TotalCount = 0;
    int PageRecordCount = 0;
    int RecordIndex = 1;
    QVector<TRecInfo> Columns;
    // The list is made of separate parts, never found again by searching a text: the base
    // SELECT (no WHERE), the source's own fixed condition, the filter with its bound values,
    // and the paging clause added when a page is fetched.
    QString BaseSQL;
    QString BaseCondition;
    // The list's order: by SortField (a column of the view; empty: the key), the key deciding
    // between equal values, both descending when SortDescending. The business lists start
    // descending on the key: the newest first.
    QString SortField;
    bool SortDescending = false;
    // The key of the record saved last through this list (SaveListRecord sets it), for the
    // main window to find it again in the list read afresh; 0 when none.
    qint64 SavedKey = 0;

    // Saves (mode 0 or 1) or deletes (mode 2) the record held in the column values through
    // the shared stored-procedure executor. Each entity supplies it; a plain TData throws.
    virtual void Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result);
    // Why the record of that key may not be edited, or deleted, now: the sentence the user is
    // told, read from the database as it is; empty when nothing stands in the way (the save and
    // delete procedures still decide). A plain list refuses nothing. Throws TFbError.
    virtual QString EditRefusal(TConPool& pool, const QString& id) const;
    virtual QString DeleteRefusal(TConPool& pool, const QString& id) const;
    // The table Execute writes the record to, for reading it before and after a save (the
    // operation log's changes); empty for a list that saves nothing.
    virtual QString TableName() const;
    // The columns 查询 offers on this list, in the order offered: by default the visible ones.
    virtual QVector<TFindField> FindFields() const;
    // The grid's caption row: the visible columns' captions and widths.
    struct TGridColumn {
        QString Caption;
        int Width = 0;
    };
    QVector<TGridColumn> GridColumns() const;
    // The visible columns as a spreadsheet is to hold them: amounts (two decimals), other
    // numbers, dates and times as such, from the fields' types in the open data set; text
    // where the set is not open or the field is not a number or a date.
    QVector<TXlsxColumn> SpreadsheetColumns() const;
    // The current page as the grid shows it: per record the texts of the visible columns.
    // The UI layer's FillGrid writes them into a grid.
    virtual QVector<QStringList> PageRows() const;

    void SetDataSet(TDataSet* dataSet) { DataSet = dataSet; }
    // Replaces the filter unless text and values are exactly the same. Values a user typed go in
    // params, bound to "?" marks of the condition, never written into its text.
    void SetFilter(const QString& filter, const QVector<TFbValue>& params = {});
    // The base SELECT and the source's own condition; a condition's values are bound.
    void SetBaseSQL(const QString& sql, const TCondition& condition = {});
    // Narrows the source's own condition further (a function that shows only part of a list);
    // it holds under every filter, as the source's own does.
    void AddBaseCondition(const TCondition& condition);
    const QVector<TFbValue>& FilterParams() const { return FFilterParams; }
    const QVector<TFbValue>& BaseParams() const { return FBaseParams; }

    // The first page and the count. OpenRows reads the first page only (TotalCount stays
    // unknown, Counted() false, PageCount the pages seen so far); Count counts afterwards.
    void Open();
    void OpenRows();
    void Count();
    bool Counted() const { return FCounted; }
    void Close();
    void FirstPage();
    void PriorPage();
    void NextPage();
    // Read as the first page of the reversed order, shown in the list's order; counts first
    // when the count is not there yet.
    void LastPage();
    // Reads the current page again from where it starts (new, changed and deleted records
    // show); false when nothing is open. The count is not read again: Count does that.
    bool Refresh();
    // Orders the list by a column (a field of Columns; another name is ignored): the column
    // the list is ordered by is reversed, another one ascending. Reads the first page again
    // when the list is open; the count stays.
    void SortBy(const QString& field);
    void SetSort(const QString& field, bool descending);   // field empty: the key
    // The row of the page holding that key (1-based), 0 when the page has none.
    int RowOfKey(qint64 key) const;

    // Every record of the list, every page of it (base, filter, order), each as PageRows gives
    // a record, handed to each until it returns false: false then. Read by key in batches on the
    // list's own data set; the page shown is put back afterwards. For the export. Throws TFbError.
    bool ForEachRow(const std::function<bool(const QStringList&)>& each, int batchSize = 500);

    // The list text (base SELECT and filter, no order, no paging), the same in the list's
    // order, and the count text.
    QString ListSQL() const;
    QString OrderedSQL() const;
    QString CountSQL() const;

    void SetValue(const QString& fieldName, const QString& text);
    QString GetValue(const QString& fieldName) const;
    QDate GetDateValue(const QString& fieldName) const;
    void SetKey(const QString& fieldName, const QString& key);
    int GetKey(const QString& fieldName) const;
    void ClearValues();
    QString GetFieldText(const QString& fieldName) const;
    // The longest value the column keeps, in characters; 0 for a column the source lacks.
    int MaxLengthOf(const QString& fieldName) const;

protected:
    TRecInfo* Column(const QString& fieldName);
    const TRecInfo* Column(const QString& fieldName) const;
    void AddColumn(const QString& fieldName, const QString& caption, int maxLength, int width);
    // Integer reading of a column's value: 0 when empty or not a number.
    int IntValue(const QString& fieldName) const;
    // An amount as an exact decimal: 0 when empty or not a number. Never through a double.
    TFbValue DecimalValue(const QString& fieldName) const;
    // The key of the record held in the values: the ID column read whole. False when it is
    // neither empty nor a whole number, so that no other record is touched by mistake.
    bool KeyValue(int* id) const;
    // Names the procedure and removes its parameters.
    static void BeginProc(TStoredProc* proc, const QString& name);
    static void AddInput(TStoredProc* proc, TFieldType type, const QString& name, const TFbValue& value);
    // Adds the output SUCESS, runs the procedure and sets result from it.
    static void RunProc(TStoredProc* proc, TSPResultInfo& result);
    // The delete procedure of an entity, by the record's key.
    void RunDelete(TStoredProc* proc, const QString& name, TSPResultInfo& result);
    // The common start of an entity's Execute: mode 2 deletes through deleteProc; modes 0 and 1
    // name saveProc with the record's key as its ID. True when the caller is to add the other
    // inputs and RunProc; false when nothing more is to be done (deleted, another mode, or a
    // key that is no whole number, which fails the save).
    bool BeginSave(TStoredProc* proc, TExecMode mode, const QString& saveProc, const QString& deleteProc,
                   TSPResultInfo& result);
    // Inputs named as the column they come from. A value the column would not keep as it is
    // (a text too long or with characters GBK lacks, an amount that is no amount) throws
    // TValueRefused naming the column's caption: nothing is cut or rounded behind the user.
    void AddText(TStoredProc* proc, const QString& fieldName) const;
    void AddInteger(TStoredProc* proc, const QString& fieldName) const;
    void AddDecimal(TStoredProc* proc, const QString& fieldName) const;
    void AddDate(TStoredProc* proc, const QString& fieldName) const;
    // The key chosen for a lookup column, under the procedure's own parameter name.
    void AddKey(TStoredProc* proc, const QString& paramName, const QString& lookupField) const;

public:
    // A place in the list's order: before everything (Start), or a record's sort value and key.
    struct TPlace {
        bool Start = true;
        TFbValue Value;   // the sort column's value (null: the record has none)
        TFbValue Key;
        bool Inclusive = false;   // the record itself is read too
    };

private:
    // The count rows of the list after place, in the list's order (forward) or the reversed
    // one, read on set; rows one more than count tell that more follow.
    TFbResult ReadAfter(TDataSet* set, const TPlace& place, bool forward, int count) const;
    // Reads a page after place and shows it in the list's order; true when more records lie
    // beyond it in the direction read.
    bool ReadPage(const TPlace& place, bool forward, int count);
    TPlace PlaceOfRow(int row) const;   // the place of the page's row (0-based)
    QString SortColumn() const;   // the sort field, the key when none
    QString OrderBy(bool ascending) const;

    QVector<TFbValue> FBaseParams;   // bound to the marks of BaseCondition, before the filter's
    QVector<TFbValue> FFilterParams;
    bool FCounted = false;
    bool FOpen = false;
    bool FMoreAfter = false;   // records follow the page in the list's order
    TPlace FAnchor;   // where the page was read from, and which way
    bool FAnchorForward = true;
};
