/*
 * Corrects finished bills: voiding a counter sale, returning goods from a sale, voiding a stock-in
 * bill and returning stock-in goods to the supplier, plus reading a bill's state for the windows
 * that offer these. Each writing function checks the operator's right and the typed reason, then
 * does all its work in one RunInTransaction unit. That unit locks the bill's lines with a no-op
 * UPDATE, rereads the bill under the lock and only then writes records through stored procedures,
 * moves stock, writes refunds and logs the operation. Because a conflict reruns the whole unit,
 * each unit first resets the result it fills.
 */
#include "Corrections.h"

#include "DataHead.h"
#include "ConPool.h"
#include "FbClient.h"
#include "FunctionList.h"
#include "OpLog.h"

#include <QMap>

namespace {

TFbValue I(qint64 v)
{
    return TFbValue::FromInt(v);
}

TFbValue Money(qint64 cents)
{
    // The scale of -2 makes the integer a count of hundredths, so 1250 cents goes to the database
    // as 12.50.
    return TFbValue::FromScaled(cents, -2);
}

// The reason typed, trimmed; refused when empty or too long.
QString ReasonOf(const QString& reason, const QString& what)
{
    // The trimmed text is both what is checked and what is stored, so surrounding blanks never
    // reach the database; what names the field in the refusal.
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw TBillRefused(QStringLiteral("请填写%1。").arg(what));
    const QString wrong = TextRefusal(what, why, CorrectionReasonLength);
    if (!wrong.isEmpty())
        throw TBillRefused(wrong);
    return why;
}

QString SalesGoneText(qint64 billNo)
{
    return QStringLiteral("销售单 %1 不存在。").arg(billNo);
}

QString StorageGoneText(qint64 billNo)
{
    return QStringLiteral("入库单 %1 不存在。").arg(billNo);
}

// "已于 2026-03-01 10:20 由 张三 作废（原因：…）" of a voided bill; empty when it is not voided.
QString VoidedText(TConPool& pool, const char* table, qint64 billNo)
{
    // table is written into the text rather than bound and receives only the two void table names
    // used in this file; no row means not voided, and an employee missing from TB_EMPLOYEE shows
    // as an empty name.
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT V.VOID_TIME, COALESCE((SELECT E.EMPLOYEE_NAME FROM TB_EMPLOYEE E WHERE E.ID = V.EMPLOYEE_ID), ''), "
                       "V.REASON FROM %1 V WHERE V.BILL_NO = ?")
            .arg(QLatin1String(table)),
        {I(billNo)});
    if (r.RowCount() == 0)
        return QString();
    return QStringLiteral("已于 %1 由 %2 作废（原因：%3）")
        .arg(r.At(0, 0).AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), r.At(0, 1).AsString().trimmed(),
             r.At(0, 2).AsString().trimmed());
}

// The unique index of the void tables refuses a second void that slipped past the lock.
bool IsDuplicate(const TFbError& e)
{
    return e.HasCode(FbCodes::UniqueKey) || e.HasCode(FbCodes::NoDuplicate);
}

// Holds the lines of a bill until commit: a void or a return of the same bill at another desk
// waits here, then finds what this one did. False when the bill has no line.
bool LockSalesBill(TConPool& pool, qint64 billNo)
{
    // Setting BILL_NO to itself changes nothing but write-locks every line of the bill until the
    // unit ends; RowsAffected counts those lines, so zero means no such bill.
    return pool.Execute(QStringLiteral("UPDATE TB_SALES SET BILL_NO = BILL_NO WHERE BILL_NO = ?"), {I(billNo)})
               .RowsAffected
        > 0;
}

bool LockStorageBill(TConPool& pool, qint64 billNo)
{
    // The same lock on the stock-in lines; zero rows means no such stock-in bill.
    return pool.Execute(QStringLiteral("UPDATE TB_STORAGE SET BILL_NO = BILL_NO WHERE BILL_NO = ?"), {I(billNo)})
               .RowsAffected
        > 0;
}

QVector<TReturnableLine> ReadReturnable(TConPool& pool, qint64 billNo, qint64* salesType)
{
    // One row per sales line in ID order; the lot column is null when the line's stock row no
    // longer exists, and the returned count sums earlier returns of the line, 0 when there are
    // none.
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT L.ID, L.SALES_TYPE, (SELECT K.ID FROM TB_STOCK K WHERE K.ID = L.STOCK_ID), "
                       "COALESCE((SELECT C.COMMODITY_NAME FROM TB_COMMODITY C WHERE C.ID = L.COMMODITY_ID), ''), "
                       "L.OUT_PRICE, L.OUT_COUNT, "
                       "(SELECT CAST(COALESCE(SUM(R.RETURN_COUNT), 0) AS BIGINT) FROM TB_SALES_RETURN R WHERE R.SALES_ID = L.ID) "
                       "FROM TB_SALES L WHERE L.BILL_NO = ? ORDER BY L.ID"),
        {I(billNo)});
    QVector<TReturnableLine> lines;
    *salesType = 0;
    for (int row = 0; row < r.RowCount(); ++row) {
        TReturnableLine line;
        line.SalesId = r.At(row, 0).AsInt64();
        // Any line with a nonzero sales type sets it, the last such line winning; a plain counter
        // bill leaves 0, and the callers treat a nonzero value as a repair order's ID.
        if (!r.At(row, 1).IsNull() && r.At(row, 1).AsInt64() != 0)
            *salesType = r.At(row, 1).AsInt64();
        line.StockId = r.At(row, 2).IsNull() ? 0 : r.At(row, 2).AsInt64();
        line.CommodityName = r.At(row, 3).AsString().trimmed();
        // The price is kept as the database's text; ReturnSales parses it into cents.
        line.Price = r.At(row, 4).AsString();
        line.Sold = r.At(row, 5).AsInt64();
        line.Returned = r.At(row, 6).AsInt64();
        lines.push_back(line);
    }
    return lines;
}

QString LotCarriedText(const TReturnableLine& line)
{
    return QStringLiteral("“%1”（明细 %2）的库存批次已经结转，数量无法退回库存。").arg(line.CommodityName).arg(line.SalesId);
}

// A counter bill's payments with what each still holds after the refunds that name it, in ID
// order: the refunds of a void or a return are taken from them.
struct TPaidShare {
    qint64 Id = 0;
    qint64 MethodId = 0;
    qint64 Left = 0;   // cents
};

QVector<TPaidShare> PaidShares(TConPool& pool, qint64 billNo)
{
    // What a payment still holds is its amount plus the refunds naming it, which are stored
    // negative: 100.00 paid with a 30.00 refund against it leaves 7000 cents. AMOUNT > 0 keeps the
    // refund rows themselves out.
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT P.ID, P.METHOD_ID, P.AMOUNT + COALESCE((SELECT SUM(F.AMOUNT) FROM TB_PAYMENT F "
                       "WHERE F.REFUND_OF = P.ID), 0) FROM TB_PAYMENT P "
                       "WHERE P.SALES_BILL_NO = ? AND P.AMOUNT > 0 ORDER BY P.ID"),
        {I(billNo)});
    QVector<TPaidShare> shares;
    for (int row = 0; row < r.RowCount(); ++row)
        shares.push_back({r.At(row, 0).AsInt64(), r.At(row, 1).AsInt64(), CentsOf(r.At(row, 2))});
    return shares;
}

qint64 WriteRefund(TConPool& pool, const TFbValue& repairId, const TFbValue& billNo, qint64 methodId, qint64 cents,
                   const TFbValue& refundOf, const QString& memo)
{
    // The amount is sent negative; the procedure's first column is the new payment's ID. Callers
    // pass either a repair ID or a bill number and leave the other null.
    const TFbResult r = pool.Execute(
        QStringLiteral("EXECUTE PROCEDURE SP_PAYMENT_ADD(?, ?, ?, ?, ?, ?, ?, ?)"),
        {repairId, billNo, I(int(TPayKind::Refund)), I(methodId), Money(-cents), I(pool.Operator().Id),
         TFbValue::FromText(memo), refundOf});
    return r.At(0, 0).AsInt64();
}

QString LotText(const TStorageLotState& s)
{
    // A lot ID of 0 means the lot row is gone, so only the commodity name can be shown.
    return s.LotId > 0 ? QStringLiteral("库存 %1（%2）").arg(s.LotId).arg(s.CommodityName)
                       : QStringLiteral("“%1”（已结转）").arg(s.CommodityName);
}

}   // namespace

// ---- Sales ------------------------------------------------------------------------------------

std::optional<TSalesBillState> ReadSalesBillState(TConPool& pool, qint64 billNo)
{
    TSalesBillState state;
    state.BillNo = billNo;
    state.Lines = ReadReturnable(pool, billNo, &state.SalesType);
    // A bill with no sales lines counts as absent, whatever its void table holds.
    if (state.Lines.isEmpty())
        return std::nullopt;
    state.VoidText = VoidedText(pool, "TB_SALES_VOID", billNo);
    state.Voided = !state.VoidText.isEmpty();
    return state;
}

TSalesVoided VoidSalesBill(TConPool& pool, qint64 billNo, const QString& reason)
{
    // Right and reason are checked before the unit starts, so refusing here leaves nothing to roll
    // back.
    RequireRight(pool, TFunction::Sales, rtAlter);
    const QString why = ReasonOf(reason, QStringLiteral("作废原因"));
    TSalesVoided done;
    // Always throws; used both for a void found inside the unit and for the duplicate-key error
    // after it, when it reads the void another desk committed.
    const auto refuseVoided = [&] {
        const QString text = VoidedText(pool, "TB_SALES_VOID", billNo);
        throw TBillRefused(QStringLiteral("销售单 %1 %2，不能再次作废或修改。")
                               .arg(billNo)
                               .arg(text.isEmpty() ? QStringLiteral("已经作废") : text));
    };
    try {
        pool.RunInTransaction(
            [&] {
                done = TSalesVoided();
                // Locking first makes a concurrent void or return of the same bill wait, so the
                // void check below sees its outcome.
                if (!LockSalesBill(pool, billNo))
                    throw TBillRefused(SalesGoneText(billNo));
                if (!VoidedText(pool, "TB_SALES_VOID", billNo).isEmpty())
                    refuseVoided();
                qint64 salesType = 0;
                const QVector<TReturnableLine> lines = ReadReturnable(pool, billNo, &salesType);
                // Parts booked at a repair order's checkout are refused here; they are corrected
                // through the order or returned.
                if (salesType != 0)
                    throw TBillRefused(QStringLiteral("销售单 %1 是维修单 %2 结账时领用的配件，不能在这里作废："
                                                      "维修单的配件请通过反结账更正，或用退货退回。")
                                           .arg(billNo)
                                           .arg(salesType));
                qint64 back = 0;
                // The void is refused whole if any line still has units to put back but its lot is
                // gone; back sums what every line still has left.
                for (const TReturnableLine& line : lines) {
                    if (line.Left() > 0 && line.StockId == 0)
                        throw TBillRefused(LotCarriedText(line) + QStringLiteral("这张销售单不能作废。"));
                    back += line.Left();
                }
                // The void record is written before stock and money move; its unique key is what
                // turns a racing second void into the duplicate-key error handled below.
                pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_SALES_VOID_ADD(?, ?, ?)"),
                             {I(billNo), I(pool.Operator().Id), TFbValue::FromText(why)});
                for (const TReturnableLine& line : lines)
                    if (line.Left() > 0)
                        PutBackOnLot(pool, line.StockId, line.Left());
                // Each payment is refunded exactly what it still holds, through its own method and
                // naming it, so money already refunded by earlier returns is not paid again.
                for (const TPaidShare& share : PaidShares(pool, billNo)) {
                    if (share.Left <= 0)
                        continue;
                    done.RefundIds.push_back(WriteRefund(pool, TFbValue(), I(billNo), share.MethodId, share.Left,
                                                         I(share.Id), QStringLiteral("销售单作废退款")));
                    done.RefundedCents += share.Left;
                }
                WriteOpLog(pool, {FunctionName(TFunction::Sales), OpAction::Void, QString::number(billNo),
                                  QStringLiteral("原因：%1；退回库存 %2 件；退款 %3 元")
                                      .arg(why)
                                      .arg(back)
                                      .arg(CentsText(done.RefundedCents))});
            },
            BillRetryAttempts);
    } catch (const TFbError& e) {
        // Only the duplicate-key error becomes a refusal; since refuseVoided always throws,
        // reaching the return means the unit committed.
        if (!IsDuplicate(e))
            throw;
        refuseVoided();
    }
    return done;
}

TReturnSaved ReturnSales(TConPool& pool, const TSalesReturn& r)
{
    RequireRight(pool, TFunction::Sales, rtAlter);
    const QString why = ReasonOf(r.Reason, QStringLiteral("退货原因"));
    QMap<qint64, qint64> wanted;   // line → count, in line order
    for (const TReturnLine& line : r.Lines) {
        // Only an empty text or exactly "0" is skipped; every other count must pass CountProblem.
        if (line.Count.trimmed().isEmpty() || line.Count.trimmed() == QLatin1String("0"))
            continue;
        const QString wrong = CountProblem(line.Count, QStringLiteral("退货数量"));
        if (!wrong.isEmpty())
            throw TBillRefused(wrong);
        const qint64 count = ParseCount(line.Count);
        wanted[line.SalesId] += count;
    }
    if (wanted.isEmpty())
        throw TBillRefused(QStringLiteral("请填写要退货的数量。"));
    if (r.RefundMethodId <= 0)
        throw TBillRefused(QStringLiteral("请选择退款方式。"));

    TReturnSaved saved;
    pool.RunInTransaction(
        [&] {
            saved = TReturnSaved();
            if (!LockSalesBill(pool, r.BillNo))
                throw TBillRefused(SalesGoneText(r.BillNo));
            // A return on a voided bill is refused with the void's date, operator and reason in
            // the message.
            const QString voided = VoidedText(pool, "TB_SALES_VOID", r.BillNo);
            if (!voided.isEmpty())
                throw TBillRefused(QStringLiteral("销售单 %1 %2，不能退货。").arg(r.BillNo).arg(voided));
            qint64 salesType = 0;
            const QVector<TReturnableLine> lines = ReadReturnable(pool, r.BillNo, &salesType);
            QMap<qint64, TReturnableLine> byId;
            for (const TReturnableLine& line : lines)
                byId[line.SalesId] = line;
            // Every requested line is checked before anything is written, so one bad line refuses
            // the whole return: a line of another bill, more than is left, or a lot that is gone.
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
                if (!byId.contains(it.key()))
                    throw TBillRefused(QStringLiteral("明细 %1 不属于销售单 %2，请重新打开退货窗口。").arg(it.key()).arg(r.BillNo));
                const TReturnableLine& line = byId[it.key()];
                if (it.value() > line.Left())
                    throw TBillRefused(QStringLiteral("“%1”售出 %2，已退 %3，最多还能退 %4，本次要退 %5。")
                                           .arg(line.CommodityName)
                                           .arg(line.Sold)
                                           .arg(line.Returned)
                                           .arg(line.Left())
                                           .arg(it.value()));
                if (line.StockId == 0)
                    throw TBillRefused(LotCarriedText(line));
            }
            if (salesType != 0) {
                // Held until commit, as a collection holds it.
                const TFbResult lock = pool.Execute(
                    QStringLiteral("UPDATE TB_REPAIR SET PAID = PAID WHERE ID = ? AND IS_PAY = 1"), {I(salesType)});
                // Zero rows means the order is gone or not yet checked out, told apart by
                // RecordExists.
                if (lock.RowsAffected == 0) {
                    if (!RecordExists(pool, QStringLiteral("TB_REPAIR"), salesType))
                        throw TBillRefused(QStringLiteral("维修单 %1 不存在（可能已被删除）。").arg(salesType));
                    throw TBillRefused(QStringLiteral("维修单 %1 尚未结账：未结账维修单的配件请在结账窗口中取回。").arg(salesType));
                }
            }
            CheckMethods(pool, {}, r.RefundMethodId);

            QStringList what;
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
                const TReturnableLine& line = byId[it.key()];
                qint64 price = 0;
                // The price is parsed into cents and multiplied by the count: 12.50 times 3 makes
                // 3750.
                ParseAmount(line.Price, QString(), &price);
                const qint64 amount = price * it.value();
                saved.AmountCents += amount;
                const TFbResult row = pool.Execute(
                    QStringLiteral("EXECUTE PROCEDURE SP_SALES_RETURN_ADD(?, ?, ?, ?, ?)"),
                    {I(it.key()), I(it.value()), Money(amount), I(pool.Operator().Id), TFbValue::FromText(why)});
                saved.ReturnIds.push_back(row.At(0, 0).AsInt64());
                // Each returned count goes back on the line's own lot.
                PutBackOnLot(pool, line.StockId, it.value());
                what << QStringLiteral("%1 × %2").arg(line.CommodityName).arg(it.value());
            }

            const QString memo = QStringLiteral("退货退款");
            if (salesType == 0) {
                // Taken from the bill's payments, those of the refund's own method first, each refund
                // naming the payment it returns, so that a later void refunds only what is left.
                QVector<TPaidShare> shares = PaidShares(pool, r.BillNo);
                // stable_sort keeps ID order inside each group, so payments in the refund's method
                // come first: with 50.00 cash then 30.00 card, a card refund of 40.00 takes 30.00
                // from the card payment and 10.00 from the cash one, all paid out by card.
                std::stable_sort(shares.begin(), shares.end(), [&](const TPaidShare& a, const TPaidShare& b) {
                    return (a.MethodId == r.RefundMethodId) > (b.MethodId == r.RefundMethodId);
                });
                qint64 due = saved.AmountCents;
                // Nothing beyond what the payments still hold is refunded, so RefundedCents can
                // end below AmountCents.
                for (const TPaidShare& share : shares) {
                    const qint64 take = std::min(due, share.Left);
                    if (take <= 0)
                        continue;
                    saved.RefundIds.push_back(
                        WriteRefund(pool, TFbValue(), I(r.BillNo), r.RefundMethodId, take, I(share.Id), memo));
                    saved.RefundedCents += take;
                    due -= take;
                }
            } else {
                // The order owes less now; only what was paid above that goes back.
                const TFbResult m =
                    pool.Execute(QStringLiteral("SELECT DUE, PAID FROM TB_REPAIR WHERE ID = ?"), {I(salesType)});
                const qint64 due = CentsOf(m.At(0, 0));
                const qint64 paid = CentsOf(m.At(0, 1));
                // Due falls by the return's amount but not below zero, and only what was paid
                // above the new due goes back, at most the return's amount: due 200.00, paid
                // 180.00 and a 50.00 return give due 150.00 and a refund of 30.00.
                const qint64 newDue = std::max<qint64>(0, due - saved.AmountCents);
                pool.Execute(QStringLiteral("UPDATE TB_REPAIR SET DUE = ? WHERE ID = ?"), {Money(newDue), I(salesType)});
                const qint64 refund = std::clamp<qint64>(paid - newDue, 0, saved.AmountCents);
                if (refund > 0) {
                    // The refund names the order's latest positive payment, or none when the order
                    // has none.
                    const TFbResult last = pool.Execute(
                        QStringLiteral("SELECT FIRST 1 ID FROM TB_PAYMENT WHERE REPAIR_ID = ? AND AMOUNT > 0 ORDER BY ID DESC"),
                        {I(salesType)});
                    saved.RefundIds.push_back(WriteRefund(pool, I(salesType), TFbValue(), r.RefundMethodId, refund,
                                                          last.RowCount() ? last.At(0, 0) : TFbValue(), memo));
                    // Assigned rather than added, since this path writes at most one refund.
                    saved.RefundedCents = refund;
                }
            }
            WriteOpLog(pool, {FunctionName(TFunction::Sales), OpAction::Return, QString::number(r.BillNo),
                              QStringLiteral("%1原因：%2；%3；金额 %4 元；退款 %5 元")
                                  .arg(salesType != 0 ? QStringLiteral("维修单 %1；").arg(salesType) : QString())
                                  .arg(why, what.join(QStringLiteral("，")), CentsText(saved.AmountCents),
                                       CentsText(saved.RefundedCents))});
        },
        BillRetryAttempts);
    return saved;
}

// ---- Stock-in ----------------------------------------------------------------------------------

namespace {

QVector<TStorageLotState> ReadLots(TConPool& pool, qint64 billNo)
{
    // One row per stock-in line in ID order; the LEFT JOIN keeps a line whose lot row is gone with
    // a null lot, and the last column is 1 when any sale from the lot is on a bill that is not
    // voided.
    const TFbResult r = pool.Execute(
        QStringLiteral(
            "SELECT G.ID, K.ID, COALESCE((SELECT C.COMMODITY_NAME FROM TB_COMMODITY C WHERE C.ID = G.COMMODITY_ID), ''), "
            "G.IN_COUNT, COALESCE(K.STOCK_COUNT, 0), "
            "(SELECT CAST(COALESCE(SUM(R.RETURN_COUNT), 0) AS BIGINT) FROM TB_SUPPLIER_RETURN R WHERE R.STORAGE_ID = G.ID), "
            "IIF(EXISTS (SELECT 1 FROM TB_SALES L WHERE L.STOCK_ID = K.ID AND NOT EXISTS "
            "(SELECT 1 FROM TB_SALES_VOID V WHERE V.BILL_NO = L.BILL_NO)), 1, 0) "
            "FROM TB_STORAGE G LEFT JOIN TB_STOCK K ON K.STORAGE_ID = G.ID WHERE G.BILL_NO = ? ORDER BY G.ID"),
        {I(billNo)});
    QVector<TStorageLotState> lines;
    for (int row = 0; row < r.RowCount(); ++row) {
        TStorageLotState s;
        s.StorageId = r.At(row, 0).AsInt64();
        s.LotId = r.At(row, 1).IsNull() ? 0 : r.At(row, 1).AsInt64();
        s.CommodityName = r.At(row, 2).AsString().trimmed();
        s.InCount = r.At(row, 3).AsInt64();
        s.OnShelf = r.At(row, 4).AsInt64();
        s.SupplierReturned = r.At(row, 5).AsInt64();
        // A line is used when sold from on a live bill, partly returned to the supplier, its lot
        // is gone, or the shelf count differs from what came in; any used line blocks a void.
        s.Used = r.At(row, 6).AsInt64() != 0 || s.SupplierReturned > 0 || s.LotId == 0 || s.OnShelf != s.InCount;
        lines.push_back(s);
    }
    return lines;
}

}   // namespace

std::optional<TStorageBillState> ReadStorageBillState(TConPool& pool, qint64 billNo)
{
    TStorageBillState state;
    state.BillNo = billNo;
    state.Lines = ReadLots(pool, billNo);
    if (state.Lines.isEmpty())
        return std::nullopt;
    // Only the flag is kept here, not the void's text.
    state.Voided = !VoidedText(pool, "TB_STORAGE_VOID", billNo).isEmpty();
    return state;
}

// Each line that has a lot with stock on the shelf is offered at its whole shelf count, written as
// text like a typed count.
QVector<TSupplierReturnLine> ShelfOf(const QVector<TStorageLotState>& lines)
{
    QVector<TSupplierReturnLine> shelf;
    for (const TStorageLotState& s : lines)
        if (s.LotId > 0 && s.OnShelf > 0)
            shelf.push_back({s.StorageId, QString::number(s.OnShelf)});
    return shelf;
}

TStorageBill VoidStorageBill(TConPool& pool, qint64 billNo, const QString& reason)
{
    RequireRight(pool, TFunction::Storage, rtAlter);
    const QString why = ReasonOf(reason, QStringLiteral("作废原因"));
    TStorageBill bill;
    // Always throws; also used after a duplicate-key error from a void another desk committed
    // meanwhile.
    const auto refuseVoided = [&] {
        throw TBillRefused(QStringLiteral("入库单 %1 %2，不能再次作废。")
                               .arg(billNo)
                               .arg(VoidedText(pool, "TB_STORAGE_VOID", billNo)));
    };
    try {
        pool.RunInTransaction(
            [&] {
                bill = TStorageBill();
                if (!LockStorageBill(pool, billNo))
                    throw TBillRefused(StorageGoneText(billNo));
                if (!VoidedText(pool, "TB_STORAGE_VOID", billNo).isEmpty())
                    refuseVoided();
                const QVector<TStorageLotState> lines = ReadLots(pool, billNo);
                QStringList used;
                // TStorageInUse carries the lines read, so the caller receives the lot states
                // along with the refusal.
                for (const TStorageLotState& s : lines)
                    if (s.Used)
                        used << QStringLiteral("%1入库 %2，现存 %3").arg(LotText(s)).arg(s.InCount).arg(s.OnShelf);
                if (!used.isEmpty())
                    throw TStorageInUse(QStringLiteral("入库单 %1 的配件已经销售或退给供应商，不能作废：%2。")
                                            .arg(billNo)
                                            .arg(used.join(QStringLiteral("；"))),
                                        lines);
                pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_STORAGE_VOID_ADD(?, ?, ?)"),
                             {I(billNo), I(pool.Operator().Id), TFbValue::FromText(why)});
                // Every line reaching here has a lot, since a missing one counts as used, and each
                // lot is emptied only while it still holds exactly what came in.
                qint64 total = 0;
                for (const TStorageLotState& s : lines) {
                    // The guard holds even if a sale took from the lot since it was read.
                    const TFbResult emptied = pool.Execute(
                        QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = 0 WHERE ID = ? AND STOCK_COUNT = ?"),
                        {I(s.LotId), I(s.InCount)});
                    if (emptied.RowsAffected == 0)
                        throw TBillRefused(QStringLiteral("%1刚被其他工作站使用，入库单 %2 不能作废，请刷新后重试。")
                                               .arg(LotText(s))
                                               .arg(billNo));
                    total += s.InCount;
                }
                // Read back so the caller gets the voided bill's content; supplier, buyer and
                // operator come from the first line, which the lock has shown to exist, and a null
                // ID becomes 0.
                const TFbResult r = pool.Execute(
                    QStringLiteral("SELECT SUPPLIER_ID, BUYER_ID, OPERATOR_ID, COMMODITY_ID, IN_COUNT, IN_PRICE, REFER_PRICE "
                                   "FROM TB_STORAGE WHERE BILL_NO = ? ORDER BY ID"),
                    {I(billNo)});
                const auto idOf = [&](int row, int col) { return r.At(row, col).IsNull() ? 0 : r.At(row, col).AsInt64(); };
                bill.SupplierId = idOf(0, 0);
                bill.BuyerId = idOf(0, 1);
                bill.OperatorId = idOf(0, 2);
                for (int row = 0; row < r.RowCount(); ++row)
                    bill.Lines.push_back({idOf(row, 3), r.At(row, 4).AsString(), r.At(row, 5).AsString(),
                                          r.At(row, 6).AsString()});
                WriteOpLog(pool, {FunctionName(TFunction::Storage), OpAction::Void, QString::number(billNo),
                                  QStringLiteral("原因：%1；%2 行，共 %3 件出库").arg(why).arg(lines.size()).arg(total)});
            },
            BillRetryAttempts);
    } catch (const TFbError& e) {
        if (!IsDuplicate(e))
            throw;
        refuseVoided();
    }
    return bill;
}

QVector<qint64> ReturnToSupplier(TConPool& pool, qint64 billNo, const QVector<TSupplierReturnLine>& lines,
                                 const QString& reason)
{
    RequireRight(pool, TFunction::Storage, rtAlter);
    const QString why = ReasonOf(reason, QStringLiteral("退货原因"));
    // Unlike ReturnSales, no blank or zero line is skipped: each count must pass CountProblem, and
    // counts for the same stock-in line add up.
    QMap<qint64, qint64> wanted;
    for (const TSupplierReturnLine& line : lines) {
        const QString wrong = CountProblem(line.Count, QStringLiteral("退货数量"));
        if (!wrong.isEmpty())
            throw TBillRefused(wrong);
        const qint64 count = ParseCount(line.Count);
        wanted[line.StorageId] += count;
    }
    if (wanted.isEmpty())
        throw TBillRefused(QStringLiteral("入库单 %1 没有可以退给供应商的配件。").arg(billNo));
    QVector<qint64> ids;
    pool.RunInTransaction(
        [&] {
            ids.clear();
            if (!LockStorageBill(pool, billNo))
                throw TBillRefused(StorageGoneText(billNo));
            if (!VoidedText(pool, "TB_STORAGE_VOID", billNo).isEmpty())
                throw TBillRefused(QStringLiteral("入库单 %1 已经作废，不能退货。").arg(billNo));
            QMap<qint64, TStorageLotState> byId;
            for (const TStorageLotState& s : ReadLots(pool, billNo))
                byId[s.StorageId] = s;
            QStringList what;
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
                if (!byId.contains(it.key()))
                    throw TBillRefused(QStringLiteral("入库明细 %1 不属于入库单 %2。").arg(it.key()).arg(billNo));
                const TStorageLotState& s = byId[it.key()];
                if (s.LotId == 0)
                    throw TBillRefused(QStringLiteral("%1已经没有库存，不能退给供应商。").arg(LotText(s)));
                // The count leaves the lot only while the lot still holds that much, so concurrent
                // sales cannot drive it below zero; a refusal shows the lot's current stock, or 0
                // when it cannot be read.
                const TFbResult taken = pool.Execute(
                    QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = STOCK_COUNT - ? WHERE ID = ? AND STOCK_COUNT >= ?"),
                    {I(it.value()), I(s.LotId), I(it.value())});
                if (taken.RowsAffected == 0)
                    throw TBillRefused(QStringLiteral("%1现存 %2，不能退给供应商 %3。")
                                           .arg(LotText(s))
                                           .arg(ReadLotStock(pool, s.LotId).value_or(0))
                                           .arg(it.value()));
                const TFbResult row = pool.Execute(
                    QStringLiteral("EXECUTE PROCEDURE SP_SUPPLIER_RETURN_ADD(?, ?, ?, ?)"),
                    {I(it.key()), I(it.value()), I(pool.Operator().Id), TFbValue::FromText(why)});
                // IDs are collected in ascending stock-in line ID order, the order the map yields.
                ids.push_back(row.At(0, 0).AsInt64());
                what << QStringLiteral("%1 × %2").arg(LotText(s)).arg(it.value());
            }
            WriteOpLog(pool, {FunctionName(TFunction::Storage), OpAction::Return, QString::number(billNo),
                              QStringLiteral("退给供应商；原因：%1；%2").arg(why, what.join(QStringLiteral("，")))});
        },
        BillRetryAttempts);
    return ids;
}
