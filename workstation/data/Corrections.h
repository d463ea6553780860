#pragma once
// Taking back saved bills. A saved bill is never rewritten or deleted: a void (作废) or a return
// (退货) is a new row pointing at what it corrects, with who, when and why, written in one
// transaction with the stock it puts back, the refunds it pays and its operation-log row.
//
// - A counter-sales bill voided: every line's remaining count back to its lot, each payment
//   refunded by its own method (退款 pointing at it).
// - Part of a sales line returned (a counter sale's or a settled repair order's): the count back
//   to the lot, its value refunded by the chosen method; on an order the amount due drops and
//   only what was paid above it goes back.
// - A stock-in bill voided while none of its lots was used; else the parts still on the shelf
//   may go back to the supplier, taken off their lots.
#include "Bills.h"
#include "Money.h"

#include <QString>
#include <QVector>

#include <optional>

class TConPool;

// TB_SALES_VOID.REASON and the others keep this many characters.
constexpr int CorrectionReasonLength = 128;

// ---- Sales ------------------------------------------------------------------------------------

struct TReturnableLine {
    qint64 SalesId = 0;   // TB_SALES.ID
    qint64 StockId = 0;   // its lot; 0 when the lot is gone
    QString CommodityName;
    QString Price;   // OUT_PRICE as stored
    qint64 Sold = 0;
    qint64 Returned = 0;   // by earlier returns
    qint64 Left() const { return Sold - Returned; }
};

struct TSalesBillState {
    qint64 BillNo = 0;
    qint64 SalesType = 0;   // 0: a counter sale; else the repair order
    bool Voided = false;
    QString VoidText;   // "已于 … 由 … 作废：原因", empty when not voided
    QVector<TReturnableLine> Lines;   // in the order they were written
};

// The bill with what each line may still give back; nothing when there is no such bill.
// Throws TFbError.
std::optional<TSalesBillState> ReadSalesBillState(TConPool& pool, qint64 billNo);

// Voids a counter-sales bill (right 修改 of 配件销售). The reason is required. Refused: a bill
// that does not exist, is voided already (also by another desk at the same moment), belongs to
// a repair order's checkout, or has a line whose lot was carried forward. Returns the refund
// rows written. Throws TBillRefused (nothing written) or TFbError.
struct TSalesVoided {
    QVector<qint64> RefundIds;
    qint64 RefundedCents = 0;   // positive: what went back
};
TSalesVoided VoidSalesBill(TConPool& pool, qint64 billNo, const QString& reason);

struct TReturnLine {
    qint64 SalesId = 0;   // the line returned from
    QString Count;   // whole number > 0, at most what is left of the line
};

struct TSalesReturn {
    qint64 BillNo = 0;   // every line must be of this bill
    QVector<TReturnLine> Lines;   // lines with an empty or 0 count are left out
    qint64 RefundMethodId = CashMethodId;
    QString Reason;
};

struct TReturnSaved {
    QVector<qint64> ReturnIds;   // TB_SALES_RETURN.ID, one per line returned
    QVector<qint64> RefundIds;   // the refund rows written
    qint64 AmountCents = 0;   // the value of the parts returned
    qint64 RefundedCents = 0;   // what went back as money (positive)
};
// Returns parts of a sales bill (right 修改 of 配件销售): a counter sale's, or a settled repair
// order's. Refused: no reason, no line, a count that is no whole number, more than sold less
// earlier returns (with the numbers), a voided bill, an open order (its parts are taken back in
// the checkout), a lot carried forward, an unknown method. Throws TBillRefused or TFbError.
TReturnSaved ReturnSales(TConPool& pool, const TSalesReturn& r);

// ---- Stock-in ----------------------------------------------------------------------------------

struct TStorageLotState {
    qint64 StorageId = 0;   // TB_STORAGE.ID
    qint64 LotId = 0;   // 0: its lot was carried forward
    QString CommodityName;
    qint64 InCount = 0;
    qint64 OnShelf = 0;   // what the lot holds now
    qint64 SupplierReturned = 0;
    bool Used = false;   // sold from (a sale not voided) or sent back to the supplier
};

struct TStorageBillState {
    qint64 BillNo = 0;
    bool Voided = false;
    QVector<TStorageLotState> Lines;
};

// Nothing when there is no such bill. Throws TFbError.
std::optional<TStorageBillState> ReadStorageBillState(TConPool& pool, qint64 billNo);

// The refusal of a void of a stock-in bill some of whose lots were used already; Lines are all the
// bill's lines as they stood, for the offer to send what is on the shelf back to the supplier.
class TStorageInUse : public TBillRefused {
public:
    TStorageInUse(const QString& text, const QVector<TStorageLotState>& lines)
        : TBillRefused(text)
        , Lines(lines)
    {
    }
    QVector<TStorageLotState> Lines;
};

// Voids a stock-in bill none of whose lots was used (right 修改 of 配件入库): its lots are
// emptied. Returns the bill as it was typed (supplier, buyer and lines), for 作废并重开. Throws
// TStorageInUse when a lot was used, TBillRefused (no reason, gone, voided already) or TFbError.
TStorageBill VoidStorageBill(TConPool& pool, qint64 billNo, const QString& reason);

struct TSupplierReturnLine {
    qint64 StorageId = 0;
    QString Count;   // whole number > 0, at most what the lot holds
};
// Sends parts of a stock-in bill back to the supplier (right 修改 of 配件入库), taking them off
// the lines' lots. Returns the TB_SUPPLIER_RETURN rows. Throws TBillRefused or TFbError.
QVector<qint64> ReturnToSupplier(TConPool& pool, qint64 billNo, const QVector<TSupplierReturnLine>& lines,
                                 const QString& reason);
// What is on the shelf of each line of a bill, as lines for ReturnToSupplier (lines with none
// left out).
QVector<TSupplierReturnLine> ShelfOf(const QVector<TStorageLotState>& lines);
