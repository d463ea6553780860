#pragma once
// The bill writer: a stock-in bill, a counter sale and a repair checkout, each written in one
// transaction (all its lines, its stock changes and its status, or nothing). Bill numbers and
// keys come from the database's sequences. What the user typed arrives as text, is checked
// before anything is written, and is bound, never written into a statement.
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <stdexcept>

class TConPool;
class TFbValue;

// A bill the writer will not save, with the reason in Chinese for the user. Nothing of the
// bill was written.
class TBillRefused : public std::runtime_error {
public:
    explicit TBillRefused(const QString& text)
        : std::runtime_error(text.toStdString())
        , FText(text)
    {
    }
    QString Text() const { return FText; }

private:
    QString FText;
};

// ---- Amounts ----------------------------------------------------------------------------
// Money is typed as text ("1200", "35.5") and counted in whole cents inside.

// An amount typed for the named field, by the one rule of amounts (AmountRefusal in
// DataHead.h): empty text when it is one (an empty text is 0 when emptyIsZero), *cents set;
// else the refusal naming the field, e.g. "优惠 只能是数字，最多两位小数：-5".
QString ParseAmount(const QString& text, const QString& field, qint64* cents, bool emptyIsZero = true);
// Cents as the database shows them: "1234.50", "-3.00".
QString CentsText(qint64 cents);
// A stored decimal in cents (beyond two places cut, which the money columns never hold); 0 for NULL.
qint64 CentsOf(const TFbValue& v);

// Whether the table has a row of that ID; table is a name of ours, never typed. Throws TFbError.
bool RecordExists(TConPool& pool, const QString& table, qint64 id);

// ---- Stock-in ----------------------------------------------------------------------------

struct TStorageLine {
    qint64 CommodityId = 0;   // the part
    QString Count;   // whole number > 0
    QString InPrice;   // purchase price, exact decimal >= 0
    QString ReferPrice;   // reference sale price, exact decimal >= 0
};

struct TStorageBill {
    qint64 SupplierId = 0;   // 0: none chosen (stored as NULL)
    qint64 BuyerId = 0;   // an employee; 0: none chosen
    qint64 OperatorId = 0;   // the logged-in user
    QVector<TStorageLine> Lines;
};

struct TStorageSaved {
    qint64 BillNo = 0;
    QVector<qint64> LineIds;   // TB_STORAGE.ID, one per line in order
    QVector<qint64> LotIds;   // TB_STOCK.ID of each line's new lot
};

// ---- Sales and checkout ------------------------------------------------------------------

// A line names either the lot it is taken from (chosen by hand) or, with StockId 0, only the
// part: then the writer takes the count from the part's lots oldest first (by lot ID, the order
// they came in), over as many lots as it needs, one sales row per lot, each at the line's price.
struct TSalesLine {
    qint64 StockId = 0;   // the lot the part is taken from; 0: the part's oldest lots
    QString Count;   // whole number > 0
    QString Price;   // sale price, exact decimal >= 0
    qint64 CommodityId = 0;   // the part, when StockId is 0
};

struct TSalesBill {
    qint64 OperatorId = 0;
    QVector<TSalesLine> Lines;
};

struct TSalesSaved {
    qint64 BillNo = 0;   // 0 when no line was written
    // TB_SALES.ID of each row written, in the order of the lines; a line taken from several
    // lots gives one row per lot, oldest lot first.
    QVector<qint64> LineIds;
    QVector<qint64> LotIds;   // the lot of each row
    QVector<int> LineOf;   // the index in the lines of each row
};

// Each checks the operator's right (新增 of the function) and writes its operation-log row with
// the bill. Each throws TBillRefused for a bill it will not save and TFbError with the database's
// text for any other failure; either way nothing of the bill stays in the database. An
// update conflict or deadlock retries the whole bill a few times first. The pool must not
// be inside an explicit transaction.
TStorageSaved SaveStorageBill(TConPool& pool, const TStorageBill& bill);
// A counter sale (type 0), paid in full in cash; the sales window takes the payment by method
// through SaveSalesBill of Money.h.
TSalesSaved SaveSalesBill(TConPool& pool, const TSalesBill& bill);

// For the money writers (Money.cpp): the lines of a sales bill of the given type (0: a counter
// sale, else the repair order's ID), written inside the caller's transaction: every lot is read
// with a lock and checked for the whole bill first (lines chosen by hand take their lots first,
// the others the part's oldest lots left), then each row takes its count off its lot. A part
// whose lots do not hold what the bill wants is refused. Throws TBillRefused.
TSalesSaved WriteSalesLines(TConPool& pool, const QVector<TSalesLine>& lines, qint64 salesType, qint64 operatorId);
// Puts a count taken back (a line removed, voided or returned) onto its lot, inside the caller's
// transaction.
void PutBackOnLot(TConPool& pool, qint64 lotId, qint64 count);
// A count typed: the whole number > 0 an INTEGER column holds; 0 when the text is none.
qint64 ParseCount(const QString& text);
QString CheckSalesLines(const QVector<TSalesLine>& lines);
// How often a bill is tried in all when another desk's update conflicts with it.
constexpr int BillRetryAttempts = 4;

// The checks made before anything is written, without the database: empty text when the
// bill may be saved, else the refusal. The windows may call them to refuse early.
QString CheckStorageBill(const TStorageBill& bill);
QString CheckSalesBill(const TSalesBill& bill);

// What is wrong with a count or a price typed for a line, for the windows to say when the line
// is added, naming the field; empty when the bill writer will take it. Both follow the one
// rule of amounts (AmountRefusal).
QString CountProblem(const QString& text, const QString& field = QStringLiteral("数量"));   // a whole number > 0
QString PriceProblem(const QString& text, const QString& field = QStringLiteral("价格"));   // at most two decimals

// ---- Saved bills read back ----------------------------------------------------------------
// The bill windows show a saved bill as it was saved. Each value comes as the database gives
// it as text (amounts with their two places), empty where nothing is stored.

struct TStorageLineRead {
    qint64 Id = 0;   // TB_STORAGE.ID
    QString CommodityId;
    QString CommodityName;
    QString InCount;
    QString InPrice;
    QString ReferPrice;
    QString UnitName;
    QString StandardName;
};

struct TStorageBillRead {
    QString SupplierName;   // of its first line: all lines of a bill share them
    QString BuyerName;
    QVector<TStorageLineRead> Lines;   // in the order they were written, never empty
};

struct TSalesLineRead {
    qint64 Id = 0;   // TB_SALES.ID
    QString StockId;
    QString CommodityId;
    QString CommodityName;
    QString OutCount;
    QString OutPrice;
    QString UnitName;
    QString StandardName;
};

// The stock-in bill of that number; nothing when there is none (or it was removed meanwhile).
// Throws TFbError.
std::optional<TStorageBillRead> ReadStorageBill(TConPool& pool, qint64 billNo);
// The lines of the sales bill of that number, or the lines recorded at the checkout of a
// repair order (by its ID, > 0), in the order they were written; none when there are none.
// Throws TFbError, also when the pool is not attached.
QVector<TSalesLineRead> ReadSalesBill(TConPool& pool, qint64 billNo);
QVector<TSalesLineRead> ReadCheckoutLines(TConPool& pool, qint64 repairId);

// The refusals of lines that take more than their lot holds, or whose lot is gone, as the
// writer says them and the windows say them when a line is added.
QString ShortOfStockText(qint64 lotId, const QString& partName, qint64 held, qint64 wanted);
// The same for a line taken from a part's oldest lots: what all its lots hold.
QString PartShortText(qint64 partId, const QString& partName, qint64 held, qint64 wanted);
QString LotGoneText(qint64 lotId);

// What the lot holds now, as committed; nothing when there is no such lot (carried forward).
// Throws TFbError.
std::optional<qint64> ReadLotStock(TConPool& pool, qint64 lotId);
// What all the lots of the part hold now, as committed; 0 for a part without lots. Throws TFbError.
qint64 ReadPartStock(TConPool& pool, qint64 partId);

// What is wrong with the stock, one Chinese sentence per finding; empty when all is well:
// a part whose lots do not add up to what came in minus what went out (lots removed by the
// carry-forward held 0; a voided bill counts neither way, a return to the supplier goes out
// and a customer's return comes back in), a negative lot, a bill number shared by two bills of one kind.
// Throws TFbError.
QStringList AuditStock(TConPool& pool);
