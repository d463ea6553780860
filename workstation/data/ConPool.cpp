/*
 * Implements the pool's single database attachment and the objects it lends: data sets that hold a
 * whole result in memory and step through it row by row, the shared statement, and the
 * stored-procedure executor that builds an EXECUTE PROCEDURE text from its input parameters. Every
 * statement goes through TConPool::Execute, which runs it in the open transaction if there is one
 * and marks the attachment lost on a connection error. The next unit of work, or the next Execute
 * outside a transaction, then detaches, attaches again to the remembered location and puts the
 * session token back. Data-set slots grow by one when all are lent and shrink from the end when
 * the highest ones are handed back.
 */
#include "ConPool.h"

#include "DbAccount.h"

// Read once at static initialisation; each instance starts its own FUser and FPassword from the
// same source, and those instance fields are what Open and reattaching use.
const QString TConPool::UserName = DbAccount::UserName();
const QString TConPool::Password = DbAccount::MasterPassword();

// Null, and any value the switch does not list, yields ftUnknown.
TFieldType FieldTypeOf(TFbType type)
{
    switch (type) {
    case TFbType::Integer: return TFieldType::ftInteger;
    case TFbType::Decimal: return TFieldType::ftBCD;
    case TFbType::Double: return TFieldType::ftFloat;
    case TFbType::Text: return TFieldType::ftString;
    case TFbType::Date: return TFieldType::ftDate;
    case TFbType::Time: return TFieldType::ftTime;
    case TFbType::Timestamp: return TFieldType::ftDateTime;
    case TFbType::Boolean: return TFieldType::ftBoolean;
    case TFbType::Blob: return TFieldType::ftBlob;
    case TFbType::Null: break;
    }
    return TFieldType::ftUnknown;
}

// ---- TDataSet ---------------------------------------------------------------------------

void TDataSet::Open()
{
    // Closing first means a failing Execute leaves the data set inactive with no rows, rather than
    // still showing the previous result.
    Close();
    FResult = FPool->Execute(FCommandText, FParams);
    FActive = true;
    FRow = 0;
}

void TDataSet::Close()
{
    FActive = false;
    FResult = TFbResult();
    FRow = 0;
}

void TDataSet::Refresh()
{
    // Keeps the 0-based position: with the cursor on row 3, a new result of 2 rows leaves it on
    // row 0, while one of 4 rows puts it back on row 3.
    const int row = FRow;
    Open();
    if (row < RecordCount())
        FRow = row;
}

void TDataSet::SetRecNo(int recNo)
{
    // Converts the 1-based number to a 0-based row and clamps it, allowing RecordCount itself,
    // which is the Eof position: with 4 rows, SetRecNo(9) gives row 4 and SetRecNo(0) gives row 0.
    FRow = qBound(0, recNo - 1, RecordCount());
}

TField TDataSet::FieldByName(const QString& name) const
{
    const int c = FResult.ColumnIndex(name);
    if (c < 0)
        throw TFbError(QStringLiteral("数据集中没有字段 %1").arg(name));
    const TFbColumn& col = FResult.Columns[c];
    // At Eof or when inactive the field gets no value and reads as null, empty or zero; otherwise
    // the pointer refers into FResult, which Open, Close, Refresh and Assign replace, so the
    // TField must not be kept past those calls.
    const TFbValue* v = (FActive && FRow < RecordCount()) ? &FResult.At(FRow, c) : nullptr;
    return TField(col.Name, FieldTypeOf(col.Type), v);
}

qint64 TSQLQuery::ExecSQL()
{
    // Drops any rows the shared query held; the result of a row-less statement is read only for
    // its affected-row count.
    Close();
    const TFbResult r = FPool->Execute(FCommandText, FParams);
    return r.RowsAffected;
}

// ---- TStoredProc ------------------------------------------------------------------------

bool TParam::SetAsDecimal(const QString& text)
{
    TFbValue v;
    if (TFbValue::ParseDecimal(text, &v)) {
        Value = v;
        return true;
    }
    // On text that is not a number the parameter is still overwritten with zero, so a caller
    // ignoring the false result sends 0 rather than the previous value.
    Value = TFbValue::FromInt(0);
    return false;
}

TParam& TStoredProc::CreateParam(TFieldType type, const QString& name, TParamType kind)
{
    TParam p;
    p.Name = name;
    p.DataType = type;
    p.ParamType = kind;
    FParams.push_back(p);
    // The returned reference points into the vector and may be invalidated by the next
    // CreateParam; any change to the list forces Prepare to run again on the next ExecProc.
    FPrepared = false;
    return FParams.back();
}

TParam& TStoredProc::ParamByName(const QString& name)
{
    // Names match case-insensitively and the first match wins when two parameters share a name.
    for (TParam& p : FParams)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw TFbError(QStringLiteral("存储过程 %1 没有参数 %2").arg(FName, name));
}

QString TStoredProc::StatementText() const
{
    QStringList marks;
    // One placeholder per input parameter in creation order, the same order ExecProc binds their
    // values; outputs add none, so inputs a, b and output c give NAME(?,?).
    for (const TParam& p : FParams)
        if (p.ParamType == TParamType::ptInput)
            marks << QStringLiteral("?");
    QString text = QStringLiteral("EXECUTE PROCEDURE ") + FName;
    if (!marks.isEmpty())
        text += QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return text;
}

void TStoredProc::Prepare()
{
    // The name is written into the statement text rather than bound, so Prepare refuses a blank
    // name and then any character other than a letter, digit, '_' or '$'.
    if (FName.trimmed().isEmpty())
        throw TFbError(QStringLiteral("没有指定存储过程名"));
    // A procedure name is never typed by a user; still refuse anything but a plain name.
    for (QChar c : FName)
        if (!(c.isLetterOrNumber() || c == '_' || c == '$'))
            throw TFbError(QStringLiteral("存储过程名无效：%1").arg(FName));
    FPrepared = true;
}

void TStoredProc::ExecProc()
{
    if (!FPrepared)
        Prepare();
    QVector<TFbValue> inputs;
    for (const TParam& p : FParams)
        if (p.ParamType == TParamType::ptInput)
            inputs.push_back(p.Value);
    // Outputs are read by column name from the first result row; no row leaves every output null,
    // and a missing column throws after earlier outputs were already set.
    const TFbResult r = FPool->Execute(StatementText(), inputs);
    for (TParam& p : FParams) {
        if (p.ParamType != TParamType::ptOutput)
            continue;
        const int c = r.ColumnIndex(p.Name);
        if (c < 0)
            throw TFbError(QStringLiteral("存储过程 %1 没有输出参数 %2").arg(FName, p.Name));
        p.Value = r.RowCount() > 0 ? r.At(0, c) : TFbValue();
    }
}

// ---- TConPool ---------------------------------------------------------------------------

TConPool::TConPool()
    : FUser(DbAccount::UserName())
    , FPassword(DbAccount::MasterPassword())
{
    // Before Open the slots exist but hold no data set; only Open fills them.
    FSlots.resize(InitialSlotCount);
    FCount = InitialSlotCount;
    FQuery = std::make_unique<TSQLQuery>(this);
    FStoredProc = std::make_unique<TStoredProc>(this);
}

TConPool::~TConPool()
{
    // The open transaction is released before the slots and the shared objects; any data set still
    // lent is destroyed with its slot, so loans must be handed back before the pool goes.
    FTransaction.reset();
    FSlots.clear();
    FStoredProc.reset();
    FQuery.reset();
}

void TConPool::FillSlot(int index)
{
    // index must already lie within FSlots; a data set already in the slot is destroyed and
    // replaced.
    TSlot& s = FSlots[size_t(index)];
    s.DataSet = std::make_unique<TDataSet>(this);
    s.InUse = false;
}

void TConPool::Open(const QString& location)
{
    FConnection.Attach(location, FUser, FPassword);   // throws; nothing changed then
    FLocation = location;
    FLost = false;
    FSessionToken.clear();   // a login belongs to the attachment it was made on
    // Dropping the transaction and rebuilding the slots destroys every data set lent before, so a
    // loan must not span a reopen.
    FTransaction.reset();
    FSlots.clear();
    FSlots.resize(InitialSlotCount);
    FCount = InitialSlotCount;
    for (int i = 0; i < InitialSlotCount; ++i)
        FillSlot(i);
}

void TConPool::Close()
{
    if (FStoredProc)
        FStoredProc->Close();
    for (TSlot& s : FSlots)
        if (s.DataSet)
            s.DataSet->Close();
    if (FQuery)
        FQuery->Close();
    FTransaction.reset();   // rolls back what was left open
    FConnection.Detach();
    // With the location cleared and FLost reset, ReattachIfLost never attaches again after a
    // deliberate close.
    FLocation.clear();
    FLost = false;
}

TDataSet* TConPool::GetDataSet()
{
    // Before Open the slots hold no data set yet: lending one would mark it in use for good.
    if (FShrinking || !Connected())
        return nullptr;
    // When every slot is lent the pool grows by one at the end, so the loop below always finds a
    // free slot: three lent slots make Count 4 and slot 3 is lent.
    bool anyFree = false;
    for (const TSlot& s : FSlots)
        anyFree = anyFree || !s.InUse;
    if (!anyFree) {
        ++FCount;
        FSlots.resize(size_t(FCount));
        FillSlot(FCount - 1);
    }
    for (TSlot& s : FSlots) {
        if (!s.InUse) {
            s.InUse = true;
            s.DataSet->Close();   // every slot holds one once the pool is open
            return s.DataSet.get();
        }
    }
    return nullptr;
}

void TConPool::FreeDataSet(TDbObject* dataSet)
{
    // Null, or a pointer the pool did not lend, matches no slot and only leads to the trim below.
    for (TSlot& s : FSlots) {
        if (dataSet && s.DataSet.get() == dataSet) {
            s.InUse = false;
            s.DataSet->Close();
        }
    }
    // Keep exactly the slots up to the highest one in use.
    FShrinking = true;
    // Trailing free slots go even below the initial three, GetDataSet refusing while FShrinking is
    // set: with slots 0 and 2 lent, freeing 2 leaves one slot, and freeing the last loan empties
    // the pool until the next GetDataSet adds one.
    while (!FSlots.empty() && !FSlots.back().InUse) {
        FSlots.pop_back();
        --FCount;
    }
    if (int(FSlots.size()) > FCount)
        FSlots.resize(size_t(FCount));
    FShrinking = false;
}

int TConPool::LentCount() const
{
    int n = 0;
    for (const TSlot& s : FSlots)
        n += s.InUse ? 1 : 0;
    return n;
}

TSQLQuery* TConPool::GetQuery()
{
    if (!FQuery)
        FQuery = std::make_unique<TSQLQuery>(this);
    // Every borrower gets the same query wiped of text, parameters and rows, so a second GetQuery
    // while the first is still lent clears what the first caller set.
    FQuery->Clear();
    return FQuery.get();
}

void TConPool::FreeQuery(TDbObject*)
{
    // Loans of the shared query are not counted; handing back only drops its rows and the argument
    // is ignored.
    if (FQuery)
        FQuery->Close();
}

TStoredProc* TConPool::GetStoredProc()
{
    if (!FStoredProc)
        FStoredProc = std::make_unique<TStoredProc>(this);
    // Unlike GetQuery this keeps the previous name and parameters, so each borrower has to set
    // both.
    return FStoredProc.get();
}

void TConPool::FreeStoredProc(TDbObject*)
{
    // Only unprepares; the name and parameters stay.
    if (FStoredProc)
        FStoredProc->Close();
}

void TConPool::RunInTransaction(const std::function<void()>& work, int attempts)
{
    // Nesting is refused; RunInUnit joins work to a transaction that is already open.
    if (FTransaction)
        throw TFbError(QStringLiteral("已有一个活动的事务，不能再开始事务"));
    // attempts counts tries, not retries: the default 3 runs the work at most three times, and a
    // value below 1 still runs it once.
    for (int attempt = 1;; ++attempt) {
        // Called outside the try with no transaction open, so a try after a lost connection starts
        // on a new attachment, and a failure to attach leaves at once without a retry.
        ReattachIfLost();
        BeginTransaction();
        // A unit repeats its statements (a bill's lines): each is prepared once, and freed
        // before the commit.
        FConnection.KeepStatements();
        try {
            work();
            // Kept statements are freed on the commit path and on each failure path, so none
            // outlive the unit.
            FConnection.FreeStatements();
            FTransaction->Commit();
            FTransaction.reset();
            return;
        } catch (const TFbError& e) {
            FConnection.FreeStatements();
            NoteError(e);
            FTransaction.reset();   // rolls back
            // Only an update conflict with tries left loops; any other database error, or the last
            // conflict, propagates after the rollback.
            if (!e.IsUpdateConflict() || attempt >= attempts)
                throw;
        } catch (...) {
            // Any other exception type rolls back and propagates immediately, never retried.
            FConnection.FreeStatements();
            FTransaction.reset();
            throw;
        }
    }
}

TFbResult TConPool::Execute(const QString& sql, const QVector<TFbValue>& params)
{
    // Outside a transaction this may attach again first; inside one the lost attachment is kept,
    // so the statement fails on it.
    ReattachIfLost();
    try {
        return FConnection.Execute(sql, params, FTransaction.get());
    } catch (const TFbError& e) {
        NoteError(e);
        throw;
    }
}

void TConPool::BeginTransaction()
{
    // A lost attachment often shows first here: noted, so that the next unit attaches again.
    try {
        FTransaction = std::make_unique<TFbTransaction>(FConnection);
    } catch (const TFbError& e) {
        NoteError(e);
        throw;
    }
}

void TConPool::NoteError(const TFbError& e)
{
    if (e.IsConnectionLost())
        FLost = true;
}

void TConPool::ReattachIfLost()
{
    // Only between units of work: a transaction on the lost attachment is gone with it and
    // must fail whole, never go on half on a new attachment.
    if (!FLost || FTransaction || FLocation.isEmpty())
        return;
    // If Attach throws, FLost stays set and the next unit or standalone statement tries again.
    FConnection.Detach();
    FConnection.Attach(FLocation, FUser, FPassword);   // throws while the server is away
    FLost = false;
    // The context variable belongs to the attachment, so a new one needs the token again; this
    // runs even when no token is set.
    PutSessionToken();
}

void TConPool::SetSessionToken(const QString& token)
{
    FSessionToken = token;
    // Open clears the token, so a token set before Open is only stored and then lost; it has to be
    // set after Open.
    if (Connected())
        PutSessionToken();
}

void TConPool::PutSessionToken()
{
    // The session's context lives as long as the attachment; the token itself is the proof.
    FConnection.Execute(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'TW_SESSION', ?) FROM RDB$DATABASE"),
                        {FSessionToken.isEmpty() ? TFbValue() : TFbValue::FromText(FSessionToken)}, FTransaction.get());
}
