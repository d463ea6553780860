/*
 * Wraps the Firebird client's object interface for the rest of the programs. A statement is
 * prepared, an input message is laid out after each TFbValue's own type and filled, then either a
 * cursor is opened and every row is decoded cell by cell, or the statement is executed once.
 * TFbConnection owns the attachment and, while FKeep is set, a cache of prepared statements keyed
 * by their UTF-8 text. TFbTransaction owns one transaction and rolls it back unless Commit
 * succeeded. Every FbException from the library is turned into a TFbError carrying the formatted
 * text and the GDS codes, which ClassifyError reads.
 */
#include "FbClient.h"

#include <firebird/Interface.h>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {

// The master interface is fetched once, on first use; C++ runs a function-local static's
// initializer only once, even with several threads.
IMaster* Master()
{
    static IMaster* master = fb_get_master_interface();
    return master;
}

IUtil* Util()
{
    static IUtil* util = Master()->getUtilInterface();
    return util;
}

// The dispatcher picks the provider for each attachment; which providers it may use is set by the
// config string Attach passes.
IProvider* Provider()
{
    static IProvider* provider = Master()->getDispatcher();
    return provider;
}

// Owns one Firebird interface object and lets go of it once, on every path: release() for
// counted objects, dispose() for parameter builders. A call that ends the object itself on
// success (free, close, detach, commit) is followed by Forget().
inline void Drop(IReferenceCounted* p)
{
    p->release();
}
inline void Drop(IDisposable* p)
{
    p->dispose();
}

template <class T> class TFbRef {
public:
    TFbRef() = default;
    explicit TFbRef(T* p)
        : FPtr(p)
    {
    }
    // Releasing in the destructor is what lets a status wrapper throw between acquiring an object
    // and freeing it without leaking the object.
    ~TFbRef() { Reset(); }
    TFbRef(const TFbRef&) = delete;
    TFbRef& operator=(const TFbRef&) = delete;
    T* get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    // Drops the object held now before taking p; the Drop overload is picked by whether T derives
    // from IReferenceCounted or IDisposable.
    void Reset(T* p = nullptr)
    {
        if (FPtr)
            Drop(FPtr);
        FPtr = p;
    }
    // Forget leaves the object alone because a call such as close() or free() has already ended
    // it; Take hands it to the caller, who must drop it.
    void Forget() { FPtr = nullptr; }
    T* Take()
    {
        T* p = FPtr;
        FPtr = nullptr;
        return p;
    }

private:
    T* FPtr = nullptr;
};

// A status object for one call sequence; throws FbException on errors.
struct TStatus {
    // ThrowStatusWrapper throws FbException out of any API call whose status reports an error, so
    // calls here need no return-code checks.
    ThrowStatusWrapper W;
    TStatus()
        : W(Master()->getStatus())
    {
    }
    ~TStatus() { W.dispose(); }
    // Overloading & lets calls be written as api->call(&s, ...) while they really get the wrapper.
    ThrowStatusWrapper* operator&() { return &W; }
};

// Server messages are normally UTF-8; a replacement character shows that the bytes were not, and
// they are then read in the local 8-bit code page.
QString DecodeMessage(const char* bytes)
{
    QString s = QString::fromUtf8(bytes);
    if (s.contains(QChar::ReplacementCharacter))
        s = QString::fromLocal8Bit(bytes);
    return s;
}

// Messages longer than the 4096-byte buffer come back cut by formatStatus. The raw status vector
// goes along so TFbError can take its codes.
[[noreturn]] void Rethrow(const FbException& e)
{
    char buf[4096];
    Util()->formatStatus(buf, sizeof buf, e.getStatus());
    throw TFbError(DecodeMessage(buf).trimmed(), e.getStatus()->getErrors());
}

// Powers 10^0 to 10^18, the largest that fits in a qint64. They are indexed by the number of
// decimal places, which ParseDecimal keeps at or below 18.
const qint64 Pow10[] = {1LL,
                        10LL,
                        100LL,
                        1000LL,
                        10000LL,
                        100000LL,
                        1000000LL,
                        10000000LL,
                        100000000LL,
                        1000000000LL,
                        10000000000LL,
                        100000000000LL,
                        1000000000000LL,
                        10000000000000LL,
                        100000000000000LL,
                        1000000000000000LL,
                        10000000000000000LL,
                        100000000000000000LL,
                        1000000000000000000LL};

// memcpy reads a value at any offset of a message buffer, without alignment or aliasing trouble.
template <class T> T ReadAs(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void WriteAs(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

}   // namespace

// ---- TFbError -------------------------------------------------------------------------

TFbError::TFbError(const QString& text, const intptr_t* status)
    : std::runtime_error(text.toStdString())
    , FText(text)
{
    // Without a status vector the error has no codes and ClassifyError reports it as Other.
    if (!status)
        return;
    std::vector<ISC_STATUS> copy;
    // The vector is a run of clusters ended by isc_arg_end: isc_arg_cstring takes three slots
    // (kind, length, pointer), every other kind two. Only isc_arg_gds codes are kept, in order:
    // {gds, A, string, p, gds, B, end} gives FCodes {A, B}.
    for (size_t i = 0; status[i] != isc_arg_end;) {
        const intptr_t kind = status[i];
        if (kind == isc_arg_gds) {
            FCodes.push_back(status[i + 1]);
            i += 2;
        } else if (kind == isc_arg_cstring) {
            i += 3;
        } else {
            i += 2;
        }
    }
    // Counts up to the terminator and copies it too, so isc_sqlcode gets a complete vector from
    // which to derive the SQLCODE.
    size_t n = 0;
    while (status[n] != isc_arg_end)
        ++n;
    copy.assign(status, status + n + 1);
    FSqlCode = int(isc_sqlcode(copy.data()));
}

// An error of this layer itself: no codes, so DescribeError shows its text to the user as it is.
TFbError::TFbError(const QString& text)
    : std::runtime_error(text.toStdString())
    , FText(text)
{
}

// Looks at every code of the chain, not only the first, so a code buried under a trigger's error
// still counts.
bool TFbError::HasCode(intptr_t code) const
{
    for (intptr_t c : FCodes)
        if (c == code)
            return true;
    return false;
}

// Update conflicts, deadlocks and lock conflicts all answer true here.
bool TFbError::IsUpdateConflict() const
{
    return HasCode(FbCodes::UpdateConflict) || HasCode(FbCodes::Deadlock) || HasCode(FbCodes::LockConflict);
}

bool TFbError::IsConnectionLost() const
{
    return HasCode(FbCodes::NetRead) || HasCode(FbCodes::NetWrite) || HasCode(FbCodes::NetworkError)
        || HasCode(FbCodes::ConnectionShutdown) || HasCode(FbCodes::ConnectionLost) || HasCode(FbCodes::ConnLost);
}

// A TFbError gives its QString directly, which spares a round trip through std::string; any other
// exception's what() is read as UTF-8.
QString FbErrorText(const std::exception& e)
{
    if (auto fb = dynamic_cast<const TFbError*>(&e))
        return fb->Text();
    return QString::fromUtf8(e.what());
}

// ---- TFbValue -------------------------------------------------------------------------

TFbValue TFbValue::FromInt(qint64 v)
{
    TFbValue r;
    r.FType = TFbType::Integer;
    r.FInt = v;
    return r;
}

TFbValue TFbValue::FromScaled(qint64 v, int scale)
{
    // A scale of zero or more becomes a plain integer: v = 5 with scale 2 gives Integer 500. A
    // negative scale keeps the raw value: v = 12345 with scale -2 stands for 123.45.
    if (scale >= 0) {
        qint64 m = scale < 19 ? Pow10[scale] : 1;
        return FromInt(v * m);
    }
    TFbValue r;
    r.FType = TFbType::Decimal;
    r.FInt = v;
    r.FScale = scale;
    return r;
}

// Accepts an optional sign, digits and at most one point, after trimming; "-012.50" gives digits
// "01250" with 2 fraction digits, then Decimal -1250 at scale -2. "5." gives Integer 5, ".5" gives
// 0.5, while "", "+", "1.2.3" and "1e3" all return false and leave out untouched.
bool TFbValue::ParseDecimal(const QString& text, TFbValue* out)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    QString digits;
    int fraction = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            if (point)
                ++fraction;
        } else {
            return false;
        }
    }
    // A sign or a lone point with no digit is not a number.
    if (digits.isEmpty())
        return false;
    // Leading zeros are stripped but one digit always stays, so "0.000" keeps "0" with 3 places.
    int lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == '0')
        ++lead;
    digits = digits.mid(lead);
    // At most 18 digits keeps toLongLong from overflowing, and at most 18 places keeps Pow10's
    // index in range.
    if (digits.size() > 18 || fraction > 18)
        return false;   // beyond what a NUMERIC(18) holds exactly
    const qint64 value = digits.toLongLong();
    *out = FromScaled(negative ? -value : value, -fraction);
    return true;
}

TFbValue TFbValue::FromDouble(double v)
{
    TFbValue r;
    r.FType = TFbType::Double;
    r.FDouble = v;
    return r;
}

TFbValue TFbValue::FromText(const QString& v)
{
    TFbValue r;
    r.FType = TFbType::Text;
    r.FText = v;
    return r;
}

// An invalid date becomes Null and is bound as SQL NULL. A valid one is held as its Julian day in
// FInt.
TFbValue TFbValue::FromDate(const QDate& v)
{
    if (!v.isValid())
        return TFbValue();
    TFbValue r;
    r.FType = TFbType::Date;
    r.FInt = v.toJulianDay();
    return r;
}

// A time shares FStamp with timestamps; the date 1900-01-01 is only a carrier, and readers use
// just the time part.
TFbValue TFbValue::FromTime(const QTime& v)
{
    if (!v.isValid())
        return TFbValue();
    TFbValue r;
    r.FType = TFbType::Time;
    r.FStamp = QDateTime(QDate(1900, 1, 1), v);
    return r;
}

TFbValue TFbValue::FromTimestamp(const QDateTime& v)
{
    if (!v.isValid())
        return TFbValue();
    TFbValue r;
    r.FType = TFbType::Timestamp;
    r.FStamp = v;
    return r;
}

TFbValue TFbValue::FromBool(bool v)
{
    TFbValue r;
    r.FType = TFbType::Boolean;
    r.FInt = v ? 1 : 0;
    return r;
}

// Blob bytes are kept as text read as UTF-8, which is what AsString and the binding return.
TFbValue TFbValue::FromBlob(const QByteArray& v)
{
    TFbValue r;
    r.FType = TFbType::Blob;
    r.FText = QString::fromUtf8(v);
    return r;
}

// Text and Boolean forms here are what callers display; Null gives an empty string.
QString TFbValue::AsString() const
{
    switch (FType) {
    case TFbType::Null: return QString();
    case TFbType::Integer: return QString::number(FInt);
    case TFbType::Decimal: {
        // For FInt -1250 and FScale -2: places 2, m 100, whole "12", fraction "50", result
        // "-12.50". For 5 at scale -3 the fraction is padded to "005", giving "0.005".
        const int places = -FScale;
        const qint64 m = Pow10[places];
        const bool negative = FInt < 0;
        // Taking the magnitude as -(FInt + 1) + 1 in unsigned arithmetic avoids negating the
        // smallest qint64. The sign comes from FInt, so -5 at scale -2 still prints "-0.05".
        const quint64 a = negative ? quint64(-(FInt + 1)) + 1 : quint64(FInt);
        const QString whole = QString::number(a / quint64(m));
        const QString frac = QString::number(a % quint64(m)).rightJustified(places, '0');
        return (negative ? QStringLiteral("-") : QString()) + whole + '.' + frac;
    }
    case TFbType::Double: return QString::number(FDouble, 'g', 15);
    case TFbType::Text:
    case TFbType::Blob: return FText;
    case TFbType::Date: return QDate::fromJulianDay(FInt).toString(QStringLiteral("yyyy-MM-dd"));
    case TFbType::Time: return FStamp.time().toString(QStringLiteral("HH:mm:ss"));
    case TFbType::Timestamp: return FStamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case TFbType::Boolean: return FInt ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

// Decimals and doubles are cut toward zero (-1250 at scale -2 gives -12). Text is parsed after
// trimming. Null, dates and times report failure; every failure returns 0.
qint64 TFbValue::AsInt64(bool* ok) const
{
    bool good = true;
    qint64 v = 0;
    switch (FType) {
    case TFbType::Integer:
    case TFbType::Boolean: v = FInt; break;
    case TFbType::Decimal: v = FInt / Pow10[-FScale]; break;
    case TFbType::Double: v = qint64(FDouble); break;
    case TFbType::Text:
    case TFbType::Blob: v = FText.trimmed().toLongLong(&good); break;
    default: good = false;
    }
    if (ok)
        *ok = good;
    return good ? v : 0;
}

double TFbValue::AsDouble(bool* ok) const
{
    bool good = true;
    double v = 0;
    switch (FType) {
    case TFbType::Integer:
    case TFbType::Boolean: v = double(FInt); break;
    // Divides in double, so decimals beyond about 15 significant digits lose their last digits.
    case TFbType::Decimal: v = double(FInt) / double(Pow10[-FScale]); break;
    case TFbType::Double: v = FDouble; break;
    case TFbType::Text:
    case TFbType::Blob: v = FText.trimmed().toDouble(&good); break;
    default: good = false;
    }
    if (ok)
        *ok = good;
    return good ? v : 0;
}

// Text converts only when it is in the form yyyy-MM-dd; anything else gives an invalid QDate.
QDate TFbValue::AsDate() const
{
    switch (FType) {
    case TFbType::Date: return QDate::fromJulianDay(FInt);
    case TFbType::Timestamp: return FStamp.date();
    case TFbType::Text: return QDate::fromString(FText.trimmed(), QStringLiteral("yyyy-MM-dd"));
    default: return QDate();
    }
}

// A date becomes its midnight; a time comes back on its carrier date 1900-01-01.
QDateTime TFbValue::AsDateTime() const
{
    switch (FType) {
    case TFbType::Date: return QDateTime(QDate::fromJulianDay(FInt), QTime(0, 0));
    case TFbType::Time:
    case TFbType::Timestamp: return FStamp;
    default: return QDateTime();
    }
}

// Goes through AsInt64, so Null, "0" and text that is not a number are false and any other number
// is true.
bool TFbValue::AsBool() const
{
    return AsInt64() != 0;
}

// Matches names without regard to case and returns the first match, -1 when none; with duplicate
// names the later columns are reached only by index.
int TFbResult::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---- Statement execution ------------------------------------------------------------------

namespace {

// Every text but OCTETS is read as UTF-8, because Attach asks for the UTF8 connection character
// set and the server converts into it. OCTETS bytes map one to one onto Latin-1 characters.
QString DecodeText(const unsigned char* p, unsigned len, unsigned charSet)
{
    const char* c = reinterpret_cast<const char*>(p);
    if (charSet == 1)   // OCTETS: raw bytes, show them as they are
        return QString::fromLatin1(c, int(len));
    return QString::fromUtf8(c, int(len));
}

// Reads the whole blob into memory in 16 KiB pieces, within the same transaction as the row that
// named it.
QByteArray ReadBlob(IAttachment* att, ITransaction* tra, ISC_QUAD* id)
{
    TStatus s;
    TFbRef<IBlob> blob(att->openBlob(&s, tra, id, 0, nullptr));
    QByteArray out;
    char buf[16384];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&s, sizeof buf, buf, &got);
        // RESULT_SEGMENT means the buffer was filled with part of a longer segment, so it is
        // appended as well. Any other result, normally no more data, ends the loop; errors throw
        // through the wrapper and TFbRef releases the blob.
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            out.append(buf, int(got));
        else
            break;
    }
    blob->close(&s);
    blob.Forget();
    return out;
}

// Converts column i of one fetched row buffer into a TFbValue; offsets, lengths and the scale come
// from the metadata the buffer was laid out by.
TFbValue DecodeCell(IAttachment* att, ITransaction* tra, IMessageMetadata* meta, unsigned i, const unsigned char* buf)
{
    TStatus s;
    // A nonzero short at the null offset marks SQL NULL.
    if (meta->isNullable(&s, i) && ReadAs<short>(buf + meta->getNullOffset(&s, i)) != 0)
        return TFbValue();
    // The low bit of a SQL type only marks the column as nullable, so it is cleared before the
    // switch.
    const unsigned type = meta->getType(&s, i) & ~1u;
    const int scale = meta->getScale(&s, i);
    const unsigned len = meta->getLength(&s, i);
    const unsigned char* p = buf + meta->getOffset(&s, i);
    switch (type) {
    case SQL_TEXT: {
        const unsigned cs = meta->getCharSet(&s, i);
        QString t = DecodeText(p, len, cs);
        // CHAR(n) in UTF8 arrives as 4n bytes; keep its n characters
        if (cs == 4 && t.size() > int(len / 4))
            t.truncate(int(len / 4));
        return TFbValue::FromText(t);
    }
    // VARCHAR data is a 2-byte length followed by that many bytes.
    case SQL_VARYING: return TFbValue::FromText(DecodeText(p + 2, ReadAs<unsigned short>(p), meta->getCharSet(&s, i)));
    // Scaled integers keep their exact value: NUMERIC(18,2) 12.50 arrives as 1250 with scale -2.
    case SQL_SHORT: return TFbValue::FromScaled(ReadAs<short>(p), scale);
    case SQL_LONG: return TFbValue::FromScaled(ReadAs<int>(p), scale);
    case SQL_INT64: return TFbValue::FromScaled(ReadAs<ISC_INT64>(p), scale);
    case SQL_FLOAT: return TFbValue::FromDouble(double(ReadAs<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFbValue::FromDouble(ReadAs<double>(p));
    case SQL_TYPE_DATE: {
        unsigned y, m, d;
        Util()->decodeDate(ReadAs<ISC_DATE>(p), &y, &m, &d);
        return TFbValue::FromDate(QDate(int(y), int(m), int(d)));
    }
    case SQL_TYPE_TIME: {
        unsigned h, mi, se, fr;
        Util()->decodeTime(ReadAs<ISC_TIME>(p), &h, &mi, &se, &fr);
        // Firebird times count tenths of a millisecond, so fr / 10 gives milliseconds.
        return TFbValue::FromTime(QTime(int(h), int(mi), int(se), int(fr / 10)));
    }
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = ReadAs<ISC_TIMESTAMP>(p);
        unsigned y, m, d, h, mi, se, fr;
        Util()->decodeDate(ts.timestamp_date, &y, &m, &d);
        Util()->decodeTime(ts.timestamp_time, &h, &mi, &se, &fr);
        return TFbValue::FromTimestamp(
            QDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(se), int(fr / 10))));
    }
    case SQL_BOOLEAN: return TFbValue::FromBool(*p != 0);
    case SQL_BLOB: {
        ISC_QUAD id = ReadAs<ISC_QUAD>(p);
        // The cell holds only the blob's id; its content is read now, while the transaction is
        // still open.
        return TFbValue::FromBlob(ReadBlob(att, tra, &id));
    }
    case SQL_NULL: return TFbValue();
    default: throw TFbError(QStringLiteral("不支持的字段类型 %1").arg(type));
    }
}

// Gives column metadata the same type choice as DecodeCell, which builds the values.
TFbType ColumnType(unsigned type, int scale)
{
    switch (type & ~1u) {
    case SQL_TEXT:
    case SQL_VARYING: return TFbType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return scale < 0 ? TFbType::Decimal : TFbType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFbType::Double;
    case SQL_TYPE_DATE: return TFbType::Date;
    case SQL_TYPE_TIME: return TFbType::Time;
    case SQL_TIMESTAMP: return TFbType::Timestamp;
    case SQL_BOOLEAN: return TFbType::Boolean;
    case SQL_BLOB: return TFbType::Blob;
    default: return TFbType::Null;
    }
}

// Lays out the input message after the values' own types, so that the server converts
// (exactly, for decimals and text) into the parameters' declared types.
IMessageMetadata* BindMetadata(IMessageMetadata* declared, const QVector<TFbValue>& params,
                               std::vector<QByteArray>& texts)
{
    // Starts from the statement's declared input layout and overrides the type of each non-null
    // value, so the server does the conversion to the declared type.
    TStatus s;
    TFbRef<IMetadataBuilder> b(declared->getBuilder(&s));
    {
        // The UTF-8 bytes are kept for FillInput, so the length written there matches the room
        // reserved here.
        texts.assign(size_t(params.size()), QByteArray());
        for (int i = 0; i < params.size(); ++i) {
            const TFbValue& v = params[i];
            const unsigned u = unsigned(i);
            switch (v.Type()) {
            // A null value keeps its declared type, since only its null flag is read.
            case TFbType::Null: continue;   // keep the declared type; only the null flag is set
            case TFbType::Integer:
            case TFbType::Boolean:
                // Each type set here is the SQL type plus one, so every field has a null flag
                // FillInput can write.
                b->setType(&s, u, SQL_INT64 + 1);
                b->setScale(&s, u, 0);
                b->setLength(&s, u, 8);
                break;
            case TFbType::Decimal:
                b->setType(&s, u, SQL_INT64 + 1);
                b->setScale(&s, u, v.Scale());
                b->setLength(&s, u, 8);
                break;
            case TFbType::Double:
                b->setType(&s, u, SQL_DOUBLE + 1);
                b->setScale(&s, u, 0);
                b->setLength(&s, u, 8);
                break;
            case TFbType::Text:
            case TFbType::Blob:
                texts[size_t(i)] = v.AsString().toUtf8();
                b->setType(&s, u, SQL_VARYING + 1);
                b->setSubType(&s, u, 0);
                b->setScale(&s, u, 0);
                b->setCharSet(&s, u, 4);   // UTF8
                // The room is the text's UTF-8 byte count, at least 1 so that an empty string
                // still gets a valid field.
                b->setLength(&s, u, unsigned(qMax(1, int(texts[size_t(i)].size()))));
                break;
            case TFbType::Date:
                b->setType(&s, u, SQL_TYPE_DATE + 1);
                b->setScale(&s, u, 0);
                b->setLength(&s, u, 4);
                break;
            case TFbType::Time:
                b->setType(&s, u, SQL_TYPE_TIME + 1);
                b->setScale(&s, u, 0);
                b->setLength(&s, u, 4);
                break;
            case TFbType::Timestamp:
                b->setType(&s, u, SQL_TIMESTAMP + 1);
                b->setScale(&s, u, 0);
                b->setLength(&s, u, 8);
                break;
            }
        }
        // The new metadata belongs to the caller, which holds it in a TFbRef; the builder is
        // released when b goes out of scope.
        return b->getMetadata(&s);
    }
}

// Writes every value into a zeroed buffer laid out by the metadata from BindMetadata, with the
// same params and texts.
void FillInput(IMessageMetadata* meta, const QVector<TFbValue>& params, const std::vector<QByteArray>& texts,
               std::vector<unsigned char>& buf)
{
    TStatus s;
    buf.assign(meta->getMessageLength(&s), 0);
    for (int i = 0; i < params.size(); ++i) {
        const unsigned u = unsigned(i);
        const TFbValue& v = params[i];
        unsigned char* p = buf.data() + meta->getOffset(&s, u);
        // -1 marks NULL and 0 a value; a Null parameter gets only this flag.
        WriteAs<short>(buf.data() + meta->getNullOffset(&s, u), v.IsNull() ? -1 : 0);
        switch (v.Type()) {
        case TFbType::Null: break;
        case TFbType::Integer:
        case TFbType::Boolean:
        case TFbType::Decimal: WriteAs<ISC_INT64>(p, v.Raw()); break;
        case TFbType::Double: WriteAs<double>(p, v.AsDouble()); break;
        case TFbType::Text:
        case TFbType::Blob: {
            const QByteArray& t = texts[size_t(i)];
            // VARCHAR layout: a 2-byte byte count, then the bytes themselves.
            WriteAs<unsigned short>(p, (unsigned short)t.size());
            std::memcpy(p + 2, t.constData(), size_t(t.size()));
            break;
        }
        case TFbType::Date: {
            const QDate d = v.AsDate();
            WriteAs<ISC_DATE>(p, Util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day())));
            break;
        }
        case TFbType::Time: {
            const QTime t = v.AsDateTime().time();
            // Milliseconds times 10 gives the tenths of a millisecond Firebird times count in.
            WriteAs<ISC_TIME>(p,
                              Util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                                 unsigned(t.msec() * 10)));
            break;
        }
        case TFbType::Timestamp: {
            const QDateTime dt = v.AsDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date =
                Util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
            ts.timestamp_time = Util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                                   unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
            WriteAs<ISC_TIMESTAMP>(p, ts);
            break;
        }
        }
    }
}

// Prepares in SQL dialect 3 and fetches the input and output metadata with the prepare, which
// RunPrepared asks for straight away.
IStatement* Prepare(IAttachment* att, ITransaction* tra, const QByteArray& text)
{
    TStatus s;
    try {
        return att->prepare(&s, tra, unsigned(text.size()), text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    } catch (const FbException& e) {
        Rethrow(e);
    }
    return nullptr;
}

// Frees a prepared statement; a connection already gone only lets go of it.
void FreeStatement(IStatement* stmt)
{
    TStatus s;
    try {
        stmt->free(&s);   // releases on success
    } catch (const FbException&) {
        // The statement could not be freed on the server; releasing only drops this process's
        // reference.
        stmt->release();
    }
}

// Runs a prepared statement with its values; the statement stays the caller's.
TFbResult RunPrepared(IAttachment* att, ITransaction* tra, IStatement* stmt, const QVector<TFbValue>& params)
{
    // Every FbException from here on becomes a TFbError; a TFbError thrown here passes through
    // unchanged.
    TStatus s;
    TFbResult result;
    try {
        TFbRef<IMessageMetadata> inMeta(stmt->getInputMetadata(&s));
        const unsigned inCount = inMeta->getCount(&s);
        // A wrong count is caught before any buffer is built, so it never reaches the server.
        if (inCount != unsigned(params.size()))
            throw TFbError(
                QStringLiteral("参数个数不符：语句需要 %1 个参数，给出了 %2 个").arg(inCount).arg(params.size()));
        std::vector<QByteArray> texts;
        std::vector<unsigned char> inBuf;
        TFbRef<IMessageMetadata> bindMeta;
        // With no parameters there is no input message: a null metadata and a null buffer are
        // passed.
        if (inCount > 0) {
            bindMeta.Reset(BindMetadata(inMeta.get(), params, texts));
            FillInput(bindMeta.get(), params, texts, inBuf);
        }

        TFbRef<IMessageMetadata> outMeta(stmt->getOutputMetadata(&s));
        const unsigned outCount = outMeta->getCount(&s);
        for (unsigned i = 0; i < outCount; ++i) {
            TFbColumn c;
            const char* alias = outMeta->getAlias(&s, i);
            // An alias (AS name) wins over the field name, so callers look columns up by the names
            // the query gives them.
            c.Name = QString::fromUtf8(alias && *alias ? alias : outMeta->getField(&s, i));
            c.Scale = outMeta->getScale(&s, i);
            c.Type = ColumnType(outMeta->getType(&s, i), c.Scale);
            const unsigned len = outMeta->getLength(&s, i);
            // Length counts characters for UTF8 text: 4 bytes per character, so a column of 40
            // bytes reports 40 / 4 = 10.
            c.Length = (c.Type == TFbType::Text && outMeta->getCharSet(&s, i) == 4) ? int(len / 4) : int(len);
            result.Columns.push_back(c);
        }
        std::vector<unsigned char> outBuf(outMeta->getMessageLength(&s));

        const unsigned type = stmt->getType(&s);
        // Cells hold the rows one after another, outCount cells each, so row r, column c is
        // Cells[r * outCount + c].
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            result.HasCursor = true;
            TFbRef<IResultSet> rs(
                stmt->openCursor(&s, tra, bindMeta.get(), inBuf.empty() ? nullptr : inBuf.data(), outMeta.get(), 0));
            // The cursor is read to its end, and each row's blobs are read as that row is decoded.
            while (rs->fetchNext(&s, outBuf.data()) == IStatus::RESULT_OK)
                for (unsigned i = 0; i < outCount; ++i)
                    result.Cells.push_back(DecodeCell(att, tra, outMeta.get(), i, outBuf.data()));
            rs->close(&s);
            rs.Forget();
        } else {
            // Other statements run once; an output message, when the statement has one, is a
            // single row decoded the same way.
            stmt->execute(&s, tra, bindMeta.get(), inBuf.empty() ? nullptr : inBuf.data(),
                          outCount ? outMeta.get() : nullptr, outCount ? outBuf.data() : nullptr);
            if (outCount)
                for (unsigned i = 0; i < outCount; ++i)
                    result.Cells.push_back(DecodeCell(att, tra, outMeta.get(), i, outBuf.data()));
            // RowsAffected is filled only here, not for selects.
            result.RowsAffected = qint64(stmt->getAffectedRecords(&s));
        }
    } catch (const FbException& e) {
        Rethrow(e);
    }
    return result;
}

TFbResult RunStatement(IAttachment* att, ITransaction* tra, const QString& sql, const QVector<TFbValue>& params)
{
    IStatement* stmt = Prepare(att, tra, sql.toUtf8());
    // The guard frees the statement on every exit from this function, an exception from
    // RunPrepared included.
    struct TFree {
        IStatement* S;
        ~TFree() { FreeStatement(S); }
    } free{stmt};
    return RunPrepared(att, tra, stmt, params);
}

}   // namespace

// ---- TFbConnection -------------------------------------------------------------------

TFbConnection::TFbConnection() = default;

// Detach also frees any kept statements first, since they belong to the attachment.
TFbConnection::~TFbConnection()
{
    Detach();
}

QByteArray TFbConnection::AttachConfig()
{
    // A plain path (a workstation on the server machine) goes to the database server over
    // the local loopback too, never to an engine inside this process: that would open the
    // file beside the server and keep it from everyone else. The wire is encrypted whenever
    // the server offers it, and a server on the shop's network (setup --lan) insists on it.
    return QByteArrayLiteral("Providers = Remote, Loopback\nWireCrypt = Enabled");
}

// The attachment is made with the UTF8 connection character set, which DecodeText relies on, and a
// 10-second connect timeout.
void TFbConnection::Attach(const QString& location, const QString& user, const QString& password)
{
    TStatus s;
    try {
        TFbRef<IXpbBuilder> dpb(Util()->getXpbBuilder(&s, IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&s, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(&s, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&s, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&s, isc_dpb_sql_dialect, 3);
        // The database path is passed as UTF-8, which is how location is encoded below.
        dpb->insertTag(&s, isc_dpb_utf8_filename);
        // An unreachable server must not freeze the workstation for minutes.
        dpb->insertInt(&s, isc_dpb_connect_timeout, 10);
        dpb->insertString(&s, isc_dpb_config, AttachConfig().constData());
        const QByteArray path = location.toUtf8();
        IAttachment* att =
            Provider()->attachDatabase(&s, path.constData(), dpb->getBufferLength(&s), dpb->getBuffer(&s));
        // The old attachment is dropped only after the new one has succeeded; a failed attach
        // throws and leaves the old one as it was.
        Detach();
        FAttachment = att;
        FLocation = location;
    } catch (const FbException& e) {
        Rethrow(e);
    }
}

// Frees every kept statement and turns caching off; later statements are prepared afresh until
// FKeep is set again.
void TFbConnection::FreeStatements()
{
    for (auto& k : FKept)
        FreeStatement(k.second);
    FKept.clear();
    FKeep = false;
}

void TFbConnection::Detach()
{
    // Statements belong to the attachment, so they are freed before it; calling Detach again with
    // nothing attached is harmless.
    FreeStatements();
    if (!FAttachment)
        return;
    TStatus s;
    try {
        FAttachment->detach(&s);   // releases on success
    } catch (const FbException&) {
        FAttachment->release();   // the connection may already be gone
    }
    FAttachment = nullptr;
}

// Takes one of three paths: with a caller's transaction and FKeep set, a cached prepared
// statement; with a caller's transaction otherwise, a statement prepared and freed for this call;
// with no transaction, an own one committed on success.
TFbResult TFbConnection::Execute(const QString& sql, const QVector<TFbValue>& params, TFbTransaction* tra)
{
    if (!FAttachment)
        throw TFbError(QStringLiteral("数据库尚未连接"));
    // The cache is searched linearly by the exact UTF-8 text, so a query differing only in spaces
    // is prepared again.
    if (tra && FKeep) {
        const QByteArray text = sql.toUtf8();
        IStatement* kept = nullptr;
        for (const auto& k : FKept)
            if (k.first == text)
                kept = k.second;
        if (!kept) {
            // Prepared within the first transaction that runs this text, the statement is reused
            // in later transactions of the same attachment.
            kept = Prepare(FAttachment, tra->Handle(), text);
            FKept.emplace_back(text, kept);
        }
        try {
            return RunPrepared(FAttachment, tra->Handle(), kept, params);
        } catch (const TFbError&) {
            // A statement that failed is not trusted again (the connection may be gone).
            for (auto it = FKept.begin(); it != FKept.end(); ++it)
                if (it->second == kept) {
                    FreeStatement(kept);
                    FKept.erase(it);
                    break;
                }
            throw;
        }
    }
    if (tra)
        return RunStatement(FAttachment, tra->Handle(), sql, params);
    // If the statement throws, Commit is never reached and own's destructor rolls the transaction
    // back.
    TFbTransaction own(*this);
    TFbResult r = RunStatement(FAttachment, own.Handle(), sql, params);
    own.Commit();
    return r;
}

// ---- TFbTransaction ------------------------------------------------------------------

TFbTransaction::TFbTransaction(TFbConnection& connection)
{
    // Read committed with record versions: each statement sees the latest committed rows, and a
    // record another writer holds is waited for.
    if (!connection.Attached())
        throw TFbError(QStringLiteral("数据库尚未连接"));
    TStatus s;
    try {
        TFbRef<IXpbBuilder> tpb(Util()->getXpbBuilder(&s, IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(&s, isc_tpb_read_committed);
        tpb->insertTag(&s, isc_tpb_rec_version);
        tpb->insertTag(&s, isc_tpb_write);
        tpb->insertTag(&s, isc_tpb_wait);
        // Wait for a concurrent writer, but not for long: a record another workstation holds
        // is reported within two seconds.
        tpb->insertInt(&s, isc_tpb_lock_timeout, 2);
        FHandle = connection.Handle()->startTransaction(&s, tpb->getBufferLength(&s), tpb->getBuffer(&s));
    } catch (const FbException& e) {
        Rethrow(e);
    }
}

// A destructor must not throw, so a failed rollback is swallowed here.
TFbTransaction::~TFbTransaction()
{
    if (FHandle) {
        try {
            Rollback();
        } catch (...) {
        }
    }
}

// Throws when the transaction has already ended, committed or rolled back.
void TFbTransaction::Commit()
{
    if (!FHandle)
        throw TFbError(QStringLiteral("没有活动的事务"));
    TStatus s;
    try {
        FHandle->commit(&s);   // releases on success
        // Cleared only after commit succeeded: when commit fails the handle is kept so the owner,
        // or the destructor, can roll back.
        FHandle = nullptr;
    } catch (const FbException& e) {
        Rethrow(e);   // still active: the owner rolls back
    }
}

// Throws when there is no active transaction, like Commit.
void TFbTransaction::Rollback()
{
    if (!FHandle)
        throw TFbError(QStringLiteral("没有活动的事务"));
    TStatus s;
    ITransaction* h = FHandle;
    // Cleared before the call, so a rollback that fails is not tried again by the destructor.
    FHandle = nullptr;
    try {
        h->rollback(&s);
    } catch (const FbException& e) {
        // The failed rollback did not release the object, so this drops the reference before the
        // error is passed on.
        h->release();
        Rethrow(e);
    }
}
