/*
 * Keeps an order's money: reading it back, checking and saving a checkout, collecting later
 * payments on a settled order, reversing a settlement, counter sales with their payment shares,
 * and an audit of the stored totals. Amounts arrive as text, are parsed to whole cents (hours to
 * hundredths), and are written as NUMERIC values with scale -2. Each saving operation checks the
 * operator's right and validates input first. Then, inside RunInTransaction, it locks the order
 * row with an UPDATE before anything else, so a second desk waits and then sees the first one's
 * result. The operation-log row is written in the same transaction.
 */
#include "Money.h"

#include "DataHead.h"
#include "CheckoutLists.h"
#include "ConPool.h"
#include "FbClient.h"
#include "OpLog.h"

namespace {

// 10^15 cents is the first amount that needs 14 digits before the point, so every amount must stay
// below it.
constexpr qint64 MoneyLimitCents = 1000000000000000LL;   // NUMERIC(15,2): 13 digits before the point
constexpr qint64 MaxHours = 99999;   // 999.99 in hundredths
constexpr int ItemLength = 64;   // TB_LABOUR.ITEM_NAME
constexpr int MemoLength = 128;

TFbValue I(qint64 v)
{
    return TFbValue::FromInt(v);
}

TFbValue Money(qint64 cents)
{
    // Scale -2 turns 12345 cents into 123.45.
    return TFbValue::FromScaled(cents, -2);
}

QString OptionalText(const TFbValue& v)
{
    // NULL and an all-blank text both come back empty.
    return v.IsNull() ? QString() : v.AsString().trimmed();
}

// A whole sum of money computed by the database, in cents.
qint64 SumCents(TConPool& pool, const QString& sql, qint64 key)
{
    const TFbResult r = pool.Execute(sql, {I(key)});
    // A statement that returns no row counts as 0 cents.
    return r.RowCount() ? CentsOf(r.At(0, 0)) : 0;
}

// The parts the order kept: what its checkouts recorded less what was returned since.
qint64 PartsCents(TConPool& pool, qint64 repairId)
{
    // Both sums are wrapped in COALESCE, so an order with no lines or no returns still gives a
    // number. RDB$DATABASE supplies the single row. Parts on an order carry the order's ID in
    // SALES_TYPE. For example, 3 × 20.00 sold with 20.00 returned gives 40.00.
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT COALESCE((SELECT SUM(OUT_COUNT * OUT_PRICE) FROM TB_SALES WHERE SALES_TYPE = ?), 0) "
                       "- COALESCE((SELECT SUM(R.AMOUNT) FROM TB_SALES_RETURN R JOIN TB_SALES L ON L.ID = R.SALES_ID "
                       "WHERE L.SALES_TYPE = ?), 0) FROM RDB$DATABASE"),
        {I(repairId), I(repairId)});
    return CentsOf(r.At(0, 0));
}

qint64 LabourCents(TConPool& pool, qint64 repairId)
{
    return SumCents(pool, QStringLiteral("SELECT SUM(AMOUNT) FROM TB_LABOUR WHERE REPAIR_ID = ?"), repairId);
}

// The operator as the payment rows name him: an employee, or nobody.
TFbValue Operator(qint64 operatorId)
{
    // An ID of 0 or less is bound as NULL.
    return operatorId > 0 ? I(operatorId) : TFbValue();
}

QString LabourRow(int index)
{
    // index counts from zero, so index 0 reads as row 1.
    return QStringLiteral("工时第 %1 行").arg(index + 1);
}

// Sums the shares and stops at the first bad one, leaving the partial sum in *total. A share of
// zero may have no method, but a positive share must have one.
QString CheckShares(const QVector<TPayShare>& shares, qint64* total)
{
    *total = 0;
    for (const TPayShare& share : shares) {
        qint64 cents = 0;
        const QString wrong = ParseAmount(share.Amount, QStringLiteral("收款金额"), &cents);
        if (!wrong.isEmpty())
            return wrong;
        if (cents > 0 && share.MethodId <= 0)
            return QStringLiteral("收款金额“%1”没有选择付款方式。").arg(share.Amount.trimmed());
        *total += cents;
    }
    return QString();
}


// Writes one row per share that takes money (the methods checked already).
QVector<qint64> WriteShares(TConPool& pool, const QVector<TPayShare>& shares, const TFbValue& repairId,
                            const TFbValue& billNo, qint64 operatorId, const QString& memo)
{
    QVector<qint64> ids;
    for (const TPayShare& share : shares) {
        qint64 cents = 0;
        // The parse result is ignored because CheckShares has already passed these texts. Shares
        // that come to zero write no row.
        ParseAmount(share.Amount, QString(), &cents);
        if (cents <= 0)
            continue;
        // The last procedure argument, the payment being refunded, is NULL for ordinary payments.
        // A blank memo is stored as NULL.
        const TFbResult r = pool.Execute(
            QStringLiteral("EXECUTE PROCEDURE SP_PAYMENT_ADD(?, ?, ?, ?, ?, ?, ?, NULL)"),
            {repairId, billNo, I(int(TPayKind::Payment)), I(share.MethodId), Money(cents), Operator(operatorId),
             memo.trimmed().isEmpty() ? TFbValue() : TFbValue::FromText(memo.trimmed())});
        // One ID per written share, in share order.
        ids.push_back(r.At(0, 0).AsInt64());
    }
    return ids;
}

QString GoneText(qint64 repairId)
{
    return QStringLiteral("维修单 %1 不存在（可能已被删除）。").arg(repairId);
}

}   // namespace

void CheckMethods(TConPool& pool, const QVector<TPayShare>& shares, qint64 refundMethod)
{
    // Run inside the callers' transactions, so a method deleted at another desk refuses the whole
    // save.
    const auto exists = [&](qint64 method) { return RecordExists(pool, QStringLiteral("TB_PAY_METHOD"), method); };
    for (const TPayShare& share : shares) {
        qint64 cents = 0;
        ParseAmount(share.Amount, QString(), &cents);
        if (cents > 0 && !exists(share.MethodId))
            throw TBillRefused(QStringLiteral("付款方式（编号 %1）不存在，请重新选择。").arg(share.MethodId));
    }
    // A refundMethod of 0 means there is no refund to check.
    if (refundMethod != 0 && !exists(refundMethod))
        throw TBillRefused(QStringLiteral("退款的付款方式（编号 %1）不存在，请重新选择。").arg(refundMethod));
}

// ---- Amounts -----------------------------------------------------------------------------

QString ParseHours(const QString& text, const QString& field, qint64* hundredths)
{
    // A blank field means no hours. It returns -1 without a refusal, so callers can tell "none"
    // from zero.
    if (text.trimmed().isEmpty()) {
        *hundredths = -1;
        return QString();
    }
    qint64 v = 0;
    const QString wrong = ParseAmount(text, field, &v);
    if (!wrong.isEmpty())
        return wrong;
    // For example, "1000" parses to 100000, which is above MaxHours and is refused.
    if (v > MaxHours)
        return QStringLiteral("%1“%2”必须在 0 到 999.99 之间。").arg(field, text.trimmed());
    *hundredths = v;
    return QString();
}

// ---- Payment methods ---------------------------------------------------------------------

QString PayKindName(TPayKind kind)
{
    switch (kind) {
    case TPayKind::Deposit: return QStringLiteral("定金");
    case TPayKind::Payment: return QStringLiteral("收款");
    case TPayKind::Refund: return QStringLiteral("退款");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

QVector<TPayMethod> ReadPayMethods(TConPool& pool)
{
    const TFbResult r = pool.Execute(QStringLiteral("SELECT ID, PAY_METHOD_NAME FROM TB_PAY_METHOD ORDER BY ID"));
    QVector<TPayMethod> methods;
    for (int row = 0; row < r.RowCount(); ++row)
        methods.push_back({r.At(row, 0).AsInt64(), r.At(row, 1).AsString().trimmed()});
    return methods;
}

// ---- An order's money read back -----------------------------------------------------------

namespace {

// keyColumn is pasted into the statement. The two callers in this file pass only the fixed names
// REPAIR_ID and SALES_BILL_NO. Rows come back oldest first, by ID.
QVector<TPaymentRead> ReadPayments(TConPool& pool, const char* keyColumn, qint64 key)
{
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT ID, PAY_TIME, KIND, KIND_NAME, METHOD_ID, METHOD_NAME, AMOUNT, OPERATOR_NAME, MEMO, "
                       "REFUND_OF FROM V_PAYMENT WHERE %1 = ? ORDER BY ID")
            .arg(QLatin1String(keyColumn)),
        {I(key)});
    QVector<TPaymentRead> payments;
    payments.reserve(r.RowCount());
    for (int row = 0; row < r.RowCount(); ++row) {
        TPaymentRead p;
        p.Id = r.At(row, 0).AsInt64();
        p.Time = r.At(row, 1).AsDateTime();
        p.Kind = TPayKind(r.At(row, 2).AsInt64());
        p.KindName = r.At(row, 3).AsString().trimmed();
        p.MethodId = r.At(row, 4).AsInt64();
        p.MethodName = r.At(row, 5).AsString().trimmed();
        p.Amount = r.At(row, 6).AsString();
        p.OperatorName = r.At(row, 7).AsString().trimmed();
        p.Memo = OptionalText(r.At(row, 8));
        // A NULL REFUND_OF, meaning an ordinary payment, becomes 0.
        p.RefundOf = r.At(row, 9).IsNull() ? 0 : r.At(row, 9).AsInt64();
        payments.push_back(p);
    }
    return payments;
}

}   // namespace

std::optional<TOrderMoney> ReadOrderMoney(TConPool& pool, qint64 repairId)
{
    const TFbResult h = pool.Execute(
        QStringLiteral("SELECT ID, IS_PAY, REPAIR_DATE, CAR_NO, CAR_OWNER, PHONE, ADDRESS, FAULT, MEMO, OIL, QUOTE, "
                       "MILEAGE, ACCEPTER_NAME, OPERATOR_NAME, DISCOUNT, DUE, PAID, EARNEST, SETTLE_TIME, SETTLER_NAME "
                       "FROM V_REPAIR WHERE ID = ?"),
        {I(repairId)});
    if (h.RowCount() == 0)
        return std::nullopt;
    TOrderMoney m;
    m.Id = h.At(0, 0).AsInt64();
    // Only the value 1 counts as settled.
    m.Settled = h.At(0, 1).AsInt64() == 1;
    m.RepairDate = h.At(0, 2).AsDate();
    m.CarNo = OptionalText(h.At(0, 3));
    m.CarOwner = OptionalText(h.At(0, 4));
    m.Phone = OptionalText(h.At(0, 5));
    m.Address = OptionalText(h.At(0, 6));
    m.Fault = OptionalText(h.At(0, 7));
    m.Memo = OptionalText(h.At(0, 8));
    m.Oil = OptionalText(h.At(0, 9));
    m.Quote = OptionalText(h.At(0, 10));
    m.Mileage = OptionalText(h.At(0, 11));
    m.AccepterName = OptionalText(h.At(0, 12));
    m.OperatorName = OptionalText(h.At(0, 13));
    m.DiscountCents = CentsOf(h.At(0, 14));
    // Held aside, because the stored DUE is shown only for a settled order.
    const qint64 fixedDue = CentsOf(h.At(0, 15));
    m.PaidCents = CentsOf(h.At(0, 16));
    m.Earnest = CentsText(CentsOf(h.At(0, 17)));
    m.SettleTime = h.At(0, 18).IsNull() ? QDateTime() : h.At(0, 18).AsDateTime();
    m.SettlerName = OptionalText(h.At(0, 19));

    m.Parts = ReadCheckoutLines(pool, repairId);
    // Recomputed from the sales less their returns, so returned parts lower the total.
    m.PartsCents = PartsCents(pool, repairId);
    const TFbResult l = pool.Execute(
        QStringLiteral("SELECT ID, ITEM_NAME, HOURS, RATE, AMOUNT, WORKER_ID, WORKER_NAME FROM V_LABOUR "
                       "WHERE REPAIR_ID = ? ORDER BY ID"),
        {I(repairId)});
    for (int row = 0; row < l.RowCount(); ++row) {
        TLabourLineRead line;
        line.Id = l.At(row, 0).AsInt64();
        line.Item = OptionalText(l.At(row, 1));
        line.Hours = OptionalText(l.At(row, 2));
        line.Rate = OptionalText(l.At(row, 3));
        line.Amount = l.At(row, 4).AsString();
        line.WorkerId = l.At(row, 5).IsNull() ? 0 : l.At(row, 5).AsInt64();
        line.WorkerName = OptionalText(l.At(row, 6));
        // The labour total is summed from the same rows that are shown, so the two always agree.
        m.LabourCents += CentsOf(l.At(row, 4));
        m.Labour.push_back(line);
    }
    m.Payments = ReadPayments(pool, "REPAIR_ID", repairId);
    // The number of times this order has been reversed.
    m.Reversals = int(pool.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR_REVERSAL WHERE REPAIR_ID = ?"), {I(repairId)})
                          .At(0, 0)
                          .AsInt64());

    // A settled order shows what its checkout fixed; an open one what its lines come to now.
    m.DueCents = m.Settled ? fixedDue : m.PartsCents + m.LabourCents - m.DiscountCents;
    m.PartsTotal = CentsText(m.PartsCents);
    m.LabourTotal = CentsText(m.LabourCents);
    m.Total = CentsText(m.PartsCents + m.LabourCents);
    m.Discount = CentsText(m.DiscountCents);
    m.Due = CentsText(m.DueCents);
    m.Paid = CentsText(m.PaidCents);
    m.Owed = CentsText(m.DueCents - m.PaidCents);
    return m;
}

// ---- The checkout --------------------------------------------------------------------------

namespace {

// Hours and Rate use -1 for "left blank", because 0 is a valid entry.
struct TLabourValues {
    QString Item;
    qint64 Hours = -1;   // hundredths; -1 none
    qint64 Rate = -1;   // cents; -1 none
    qint64 Amount = 0;
};

// The line's values, or the refusal naming its row.
QString ParseLabour(const TLabourLine& line, int index, TLabourValues* out)
{
    const QString row = LabourRow(index);
    out->Item = line.Item.trimmed();
    if (out->Item.isEmpty())
        return QStringLiteral("%1没有填写项目。").arg(row);
    // The length is counted in QString units against the column's 64.
    if (out->Item.size() > ItemLength)
        return QStringLiteral("%1的项目超过 %2 个字。").arg(row).arg(ItemLength);
    QString wrong = ParseHours(line.Hours, row + QStringLiteral("的工时"), &out->Hours);
    if (!wrong.isEmpty())
        return wrong;
    // Reset, so a blank rate reads as none rather than as a value from an earlier call.
    out->Rate = -1;
    if (!line.Rate.trimmed().isEmpty()) {
        wrong = ParseAmount(line.Rate, row + QStringLiteral("的单价"), &out->Rate);
        if (!wrong.isEmpty())
            return wrong;
    }
    // An explicit amount takes precedence over hours × rate.
    if (!line.Amount.trimmed().isEmpty()) {
        wrong = ParseAmount(line.Amount, row + QStringLiteral("的金额"), &out->Amount);
        if (!wrong.isEmpty())
            return wrong;
    } else if (out->Hours >= 0 && out->Rate >= 0) {
        // Hours in hundredths times cents: to whole cents, halves up.
        out->Amount = (out->Hours * out->Rate + 50) / 100;
        if (out->Amount >= MoneyLimitCents)
            return QStringLiteral("%1的金额太大。").arg(row);
    } else {
        return QStringLiteral("%1没有金额（请填写金额，或同时填写工时和单价）。").arg(row);
    }
    // A WorkerId of 0 means no worker. Whether a positive ID is an active employee is checked only
    // at save.
    if (line.WorkerId < 0)
        return QStringLiteral("%1的维修工无效。").arg(row);
    return QString();
}

}   // namespace

// Checks the shape of the input without the database and returns the first refusal, or empty.
// SaveCheckout runs it again before its transaction.
QString CheckCheckout(const TCheckout& checkout)
{
    if (checkout.RepairId <= 0)
        return QStringLiteral("没有选择要结账的维修单。");
    const QString mileage = checkout.Mileage.trimmed();
    QString wrong = AmountRefusal(QStringLiteral("里程"), mileage, nullptr, MileageRule);
    if (!wrong.isEmpty())
        return wrong;
    qint64 cents = 0;
    wrong = ParseAmount(checkout.Discount, QStringLiteral("优惠"), &cents);
    if (!wrong.isEmpty())
        return wrong;
    // The materials prefix tells the user which section a parts refusal belongs to.
    wrong = CheckSalesLines(checkout.NewParts);
    if (!wrong.isEmpty())
        return QStringLiteral("材料") + wrong;
    for (int k = 0; k < checkout.NewLabour.size(); ++k) {
        TLabourValues v;
        wrong = ParseLabour(checkout.NewLabour[k], k, &v);
        if (!wrong.isEmpty())
            return wrong;
    }
    qint64 paying = 0;
    wrong = CheckShares(checkout.Payments, &paying);
    if (!wrong.isEmpty())
        return wrong;
    // A save without settling may carry no payment.
    if (!checkout.Settle && paying > 0)
        return QStringLiteral("暂存不收款：收款请在结账（保存）时填写。");
    // ShownDue is optional. It is compared with the recomputed due only inside SaveCheckout.
    if (!checkout.ShownDue.trimmed().isEmpty()) {
        wrong = ParseAmount(checkout.ShownDue, QStringLiteral("应收"), &cents);
        if (!wrong.isEmpty())
            return wrong;
    }
    return QString();
}

TCheckoutSaved SaveCheckout(TConPool& pool, const TCheckout& c)
{
    // The only right required for a checkout is read on the Payment function.
    RequireRight(pool, TFunction::Payment, rtRead);
    const QString wrong = CheckCheckout(c);
    // Because the input has been checked here, the parse results ignored below cannot be refusals.
    if (!wrong.isEmpty())
        throw TBillRefused(wrong);
    qint64 discount = 0;
    ParseAmount(c.Discount, QString(), &discount);
    qint64 paying = 0;
    CheckShares(c.Payments, &paying);
    const QString mileage = c.Mileage.trimmed();
    const TFbValue id = I(c.RepairId);

    TCheckoutSaved saved;
    try {
        pool.RunInTransaction(
            [&] {
                // Reset at the start because the transaction can be retried, up to
                // BillRetryAttempts. Every figure below is read again from the database on each
                // run.
                saved = TCheckoutSaved();
                // The order is claimed first: another desk's checkout of it waits here and then finds
                // it settled; a registration edit at another desk waits likewise.
                const TFbResult claim = pool.Execute(
                    QStringLiteral("UPDATE TB_REPAIR SET MILEAGE = COALESCE(?, MILEAGE), DISCOUNT = ? "
                                   "WHERE ID = ? AND COALESCE(IS_PAY, 0) = 0"),
                    {mileage.isEmpty() ? TFbValue() : I(mileage.toLongLong()), Money(discount), id});
                // No row changed means the order is either gone or already settled. Which of the
                // two decides the refusal text.
                if (claim.RowsAffected == 0) {
                    if (!RecordExists(pool, QStringLiteral("TB_REPAIR"), c.RepairId))
                        throw TBillRefused(GoneText(c.RepairId));
                    throw TBillRefused(QStringLiteral("维修单 %1 已经结账，不能再次结账。").arg(c.RepairId));
                }

                // Lines taken back: a part returns to the lot it came from.
                for (const qint64 line : c.RemovedParts) {
                    // Matching SALES_TYPE to the order's ID proves the line belongs to this order.
                    const TFbResult r = pool.Execute(
                        QStringLiteral("SELECT STOCK_ID, OUT_COUNT, COMMODITY_ID FROM TB_SALES WHERE ID = ? AND SALES_TYPE = ?"),
                        {I(line), id});
                    if (r.RowCount() == 0)
                        throw TBillRefused(
                            QStringLiteral("材料明细 %1 不属于维修单 %2（可能已被取回），请重新打开结账。").arg(line).arg(c.RepairId));
                    const TFbValue lot = r.At(0, 0);
                    const qint64 count = r.At(0, 1).AsInt64();
                    // A line with no lot, or whose lot ReadLotStock no longer finds, cannot put
                    // its count back.
                    if (lot.IsNull() || !ReadLotStock(pool, lot.AsInt64()))
                        throw TBillRefused(
                            QStringLiteral("材料明细 %1 的库存批次已经结转，不能退回库存。").arg(line));
                    // A line a return points at stays: what is left of it goes back by another return.
                    if (pool.Execute(QStringLiteral("SELECT 1 FROM TB_SALES_RETURN WHERE SALES_ID = ?"), {I(line)}).RowCount())
                        throw TBillRefused(
                            QStringLiteral("材料明细 %1 已有退货记录，不能取回；剩余的数量请在销售明细中退货。").arg(line));
                    // Deleted only after all three checks. The count goes back to its lot in the
                    // same transaction.
                    pool.Execute(QStringLiteral("DELETE FROM TB_SALES WHERE ID = ?"), {I(line)});
                    PutBackOnLot(pool, lot.AsInt64(), count);
                }
                for (const qint64 line : c.RemovedLabour) {
                    const TFbResult r =
                        pool.Execute(QStringLiteral("DELETE FROM TB_LABOUR WHERE ID = ? AND REPAIR_ID = ?"), {I(line), id});
                    if (r.RowsAffected == 0)
                        throw TBillRefused(
                            QStringLiteral("工时明细 %1 不属于维修单 %2（可能已被删除），请重新打开结账。").arg(line).arg(c.RepairId));
                }

                // Everything that can refuse is asked before a number is drawn from a sequence, so a
                // refused checkout leaves no gap in the bill numbers.
                QVector<TLabourValues> labour(c.NewLabour.size());
                QVector<TFbValue> workers(c.NewLabour.size());
                qint64 newLabour = 0;
                for (int k = 0; k < c.NewLabour.size(); ++k) {
                    const TLabourLine& line = c.NewLabour[k];
                    ParseLabour(line, k, &labour[k]);
                    newLabour += labour[k].Amount;
                    if (line.WorkerId > 0) {
                        const TFbResult w =
                            pool.Execute(QStringLiteral("SELECT STATUS FROM TB_EMPLOYEE WHERE ID = ?"), {I(line.WorkerId)});
                        // Only STATUS 0 counts as an active worker. This is the same condition the
                        // staff lookup offers.
                        if (w.RowCount() == 0 || w.At(0, 0).AsInt64() != 0)
                            throw TBillRefused(QStringLiteral("%1的维修工（编号 %2）不存在或已离职，请重新选择。")
                                                   .arg(LabourRow(k))
                                                   .arg(line.WorkerId));
                        // A line without a worker keeps a null TFbValue, which is stored as NULL.
                        workers[k] = I(line.WorkerId);
                    }
                }
                // Read after the removals above, so lines taken back no longer count. Example:
                // stored parts 200.00, stored labour 0, new parts 50.00 and new labour 30.00 give
                // 280.00. A discount of 300.00 would be refused.
                const qint64 total = PartsCents(pool, c.RepairId) + LabourCents(pool, c.RepairId)
                    + SalesLinesCents(c.NewParts) + newLabour;
                if (discount > total)
                    throw TBillRefused(QStringLiteral("优惠 %1 元不能大于合计 %2 元。").arg(CentsText(discount), CentsText(total)));
                const qint64 due = total - discount;
                const qint64 paid = SumCents(pool, QStringLiteral("SELECT PAID FROM TB_REPAIR WHERE ID = ?"), c.RepairId);
                // Catches an order that changed at another desk after the window worked out its
                // due.
                if (c.Settle && !c.ShownDue.trimmed().isEmpty()) {
                    qint64 shown = 0;
                    ParseAmount(c.ShownDue, QString(), &shown);
                    if (shown != due)
                        throw TBillRefused(QStringLiteral("维修单 %1 已在其他工作站改动，应收现为 %2 元（结账窗口显示 %3 元）。"
                                                          "请关闭结账窗口后重新打开。")
                                               .arg(c.RepairId)
                                               .arg(CentsText(due), CentsText(shown)));
                }
                // Example: due 280.00 and paid 100.00 leave 180.00, so paying 200.00 is refused.
                if (c.Settle && due >= paid && paying > due - paid)
                    throw TBillRefused(
                        QStringLiteral("本次收款 %1 元超过应收余额 %2 元。").arg(CentsText(paying), CentsText(due - paid)));
                // Once a reversal has lowered the due below what was paid, no further money is
                // taken.
                if (c.Settle && due < paid && paying > 0)
                    throw TBillRefused(QStringLiteral("本单已收 %1 元，多于应收 %2 元，不能再收款。").arg(CentsText(paid), CentsText(due)));

                if (c.Settle)
                    CheckMethods(pool, c.Payments, due < paid ? c.RefundMethodId : 0);

                saved.Parts = WriteSalesLines(pool, c.NewParts, c.RepairId, c.OperatorId);
                for (int k = 0; k < c.NewLabour.size(); ++k) {
                    const TLabourValues& v = labour[k];
                    const TFbResult r = pool.Execute(
                        QStringLiteral("INSERT INTO TB_LABOUR (REPAIR_ID, ITEM_NAME, HOURS, RATE, AMOUNT, WORKER_ID, OPERATOR_ID) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING ID"),
                        {id, TFbValue::FromText(v.Item), v.Hours < 0 ? TFbValue() : Money(v.Hours),
                         v.Rate < 0 ? TFbValue() : Money(v.Rate), Money(v.Amount), workers[k], I(c.OperatorId)});
                    saved.LabourIds.push_back(r.At(0, 0).AsInt64());
                }
                saved.DueCents = due;
                saved.PaidCents = paid;
                // Called last on both paths, so it logs the figures as saved. On the settle path,
                // PaidCents has been read again just before it runs.
                const auto log = [&] {
                    WriteOpLog(pool, {FunctionName(TFunction::Payment), c.Settle ? OpAction::Settle : OpAction::Save,
                                      QString::number(c.RepairId),
                                      QStringLiteral("%1新增材料 %2 行，工时 %3 行；取回材料 %4 行，工时 %5 行；应收 %6 元；已收 %7 元")
                                          .arg(c.Settle ? QString() : QStringLiteral("暂存；"))
                                          .arg(c.NewParts.size())
                                          .arg(c.NewLabour.size())
                                          .arg(c.RemovedParts.size())
                                          .arg(c.RemovedLabour.size())
                                          .arg(CentsText(saved.DueCents), CentsText(saved.PaidCents))});
                };
                // A save without settling stores the lines and the discount, but takes no money
                // and leaves IS_PAY at 0.
                if (!c.Settle) {
                    log();
                    return;
                }

                const qint64 balance = due - paid;
                if (balance >= 0) {
                    // Order payments carry no bill number and no memo.
                    saved.PaymentIds = WriteShares(pool, c.Payments, id, TFbValue(), c.OperatorId, QString());
                } else {
                    // More was paid than is now due (corrected after 反结账): the excess goes back.
                    const TFbResult last = pool.Execute(
                        QStringLiteral("SELECT FIRST 1 P.ID FROM TB_PAYMENT P WHERE P.REPAIR_ID = ? AND P.AMOUNT > 0 "
                                       "ORDER BY P.ID DESC"),
                        {id});
                    // The negative balance is written as the refund amount. For example, paid
                    // 300.00 against a due of 280.00 gives -20.00.
                    const TFbResult r = pool.Execute(
                        QStringLiteral("EXECUTE PROCEDURE SP_PAYMENT_ADD(?, NULL, ?, ?, ?, ?, ?, ?)"),
                        {id, I(int(TPayKind::Refund)), I(c.RefundMethodId), Money(balance), Operator(c.OperatorId),
                         TFbValue::FromText(QStringLiteral("结账多收退款")),
                         last.RowCount() ? last.At(0, 0) : TFbValue()});
                    saved.PaymentIds.push_back(r.At(0, 0).AsInt64());
                }
                // The DUE fixed here is the figure ReadOrderMoney shows for a settled order.
                pool.Execute(QStringLiteral("UPDATE TB_REPAIR SET IS_PAY = 1, DUE = ?, SETTLE_TIME = CURRENT_TIMESTAMP, "
                                            "SETTLER_ID = ? WHERE ID = ?"),
                             {Money(due), Operator(c.OperatorId), id});
                // Read again after the payment rows, so the result and the log carry what the
                // database now holds.
                saved.PaidCents = SumCents(pool, QStringLiteral("SELECT PAID FROM TB_REPAIR WHERE ID = ?"), c.RepairId);
                log();
            },
            BillRetryAttempts);
    } catch (const TFbError& e) {
        // The order deleted at another desk between the claim and a line naming it: said in words.
        if (e.HasCode(FbCodes::ForeignKey) && !RecordExists(pool, QStringLiteral("TB_REPAIR"), c.RepairId))
            throw TBillRefused(GoneText(c.RepairId) + QStringLiteral("请关闭结账窗口。"));
        // Any other database error is passed on unchanged.
        throw;
    }
    return saved;
}

// ---- Collecting what is owed ----------------------------------------------------------------

QVector<qint64> CollectPayment(TConPool& pool, qint64 repairId, const QVector<TPayShare>& shares, qint64 operatorId,
                               const QString& memo)
{
    RequireRight(pool, TFunction::Collect, rtRead);
    qint64 paying = 0;
    const QString wrong = CheckShares(shares, &paying);
    if (!wrong.isEmpty())
        throw TBillRefused(wrong);
    if (paying <= 0)
        throw TBillRefused(QStringLiteral("请填写收款金额。"));
    // The memo length is checked before any database work.
    if (memo.trimmed().size() > MemoLength)
        throw TBillRefused(QStringLiteral("备注不能超过 %1 个字。").arg(MemoLength));
    QVector<qint64> ids;
    pool.RunInTransaction(
        [&] {
            ids.clear();
            // Held until commit: a second desk collecting the same balance waits, then sees what
            // this one took.
            const TFbResult lock = pool.Execute(
                QStringLiteral("UPDATE TB_REPAIR SET PAID = PAID WHERE ID = ? AND IS_PAY = 1"), {I(repairId)});
            if (lock.RowsAffected == 0) {
                if (!RecordExists(pool, QStringLiteral("TB_REPAIR"), repairId))
                    throw TBillRefused(GoneText(repairId));
                throw TBillRefused(QStringLiteral("维修单 %1 尚未结账，请在结账窗口收款。").arg(repairId));
            }
            const TFbResult r =
                pool.Execute(QStringLiteral("SELECT DUE, PAID FROM TB_REPAIR WHERE ID = ?"), {I(repairId)});
            // Example: due 280.00 and paid 100.00 give 180.00 owed, so a payment of 200.00 is
            // refused.
            const qint64 owed = CentsOf(r.At(0, 0)) - CentsOf(r.At(0, 1));
            if (owed <= 0)
                throw TBillRefused(QStringLiteral("维修单 %1 没有欠款。").arg(repairId));
            if (paying > owed)
                throw TBillRefused(QStringLiteral("收款 %1 元超过欠款 %2 元。").arg(CentsText(paying), CentsText(owed)));
            CheckMethods(pool, shares, 0);
            // The same memo is attached to every row written.
            ids = WriteShares(pool, shares, I(repairId), TFbValue(), operatorId, memo);
            WriteOpLog(pool, {FunctionName(TFunction::Collect), OpAction::Collect, QString::number(repairId),
                              QStringLiteral("收款 %1 元；欠款 %2 → %3 元")
                                  .arg(CentsText(paying), CentsText(owed), CentsText(owed - paying))});
        },
        BillRetryAttempts);
    return ids;
}

// ---- Reversal --------------------------------------------------------------------------------

void ReverseCheckout(TConPool& pool, qint64 repairId, const QString& reason, qint64 operatorId)
{
    RequireRight(pool, TFunction::Reverse, rtRead);
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw TBillRefused(QStringLiteral("请填写反结账的原因。"));
    const QString wrong = TextRefusal(QStringLiteral("反结账原因"), why, MemoLength);
    if (!wrong.isEmpty())
        throw TBillRefused(wrong);
    // A reversal must name the operator who made it.
    if (operatorId <= 0)
        throw TBillRefused(QStringLiteral("没有登录的操作员，不能反结账。"));
    pool.RunInTransaction(
        [&] {
            const TFbResult lock = pool.Execute(
                QStringLiteral("UPDATE TB_REPAIR SET IS_PAY = IS_PAY WHERE ID = ? AND IS_PAY = 1"), {I(repairId)});
            if (lock.RowsAffected == 0) {
                if (!RecordExists(pool, QStringLiteral("TB_REPAIR"), repairId))
                    throw TBillRefused(GoneText(repairId));
                throw TBillRefused(QStringLiteral("维修单 %1 尚未结账，不需要反结账。").arg(repairId));
            }
            // Read before reopening, so the reversal row records the figures as they stood when
            // settled.
            const TFbResult r = pool.Execute(
                QStringLiteral("SELECT DISCOUNT, DUE, PAID, SETTLE_TIME FROM TB_REPAIR WHERE ID = ?"), {I(repairId)});
            // Parts and labour are recomputed now. Together with the discount, due, paid and
            // settle time, they are passed to SP_REVERSAL_ADD.
            pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_REVERSAL_ADD(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {I(repairId), I(operatorId), TFbValue::FromText(why), Money(PartsCents(pool, repairId)),
                          Money(LabourCents(pool, repairId)), Money(CentsOf(r.At(0, 0))), Money(CentsOf(r.At(0, 1))),
                          Money(CentsOf(r.At(0, 2))), r.At(0, 3)});
            // DUE and PAID are left unchanged. The next checkout sets DUE again and turns any
            // excess paid into a refund.
            pool.Execute(
                QStringLiteral("UPDATE TB_REPAIR SET IS_PAY = 0, SETTLE_TIME = NULL, SETTLER_ID = NULL WHERE ID = ?"),
                {I(repairId)});
            WriteOpLog(pool, {FunctionName(TFunction::Reverse), OpAction::Reverse, QString::number(repairId),
                              QStringLiteral("原因：%1；应收 %2 元；已收 %3 元")
                                  .arg(why, CentsText(CentsOf(r.At(0, 1))), CentsText(CentsOf(r.At(0, 2))))});
        },
        BillRetryAttempts);
}

// ---- Counter sales ---------------------------------------------------------------------------

qint64 SalesLinesCents(const QVector<TSalesLine>& lines)
{
    qint64 total = 0;
    for (const TSalesLine& line : lines) {
        qint64 price = 0;
        ParseAmount(line.Price, QString(), &price);
        // A count that does not parse counts as 0. Example: count "3" at price "12.50" gives 3 ×
        // 1250 = 3750 cents.
        total += line.Count.trimmed().toLongLong() * price;
    }
    return total;
}

TSalesSaved SaveSalesBill(TConPool& pool, const TSalesBill& bill, const QVector<TPayShare>& shares)
{
    // A counter sale needs the append right on Sales.
    RequireRight(pool, TFunction::Sales, rtAppend);
    QString wrong = CheckSalesBill(bill);
    qint64 paying = 0;
    if (wrong.isEmpty())
        wrong = CheckShares(shares, &paying);
    if (!wrong.isEmpty())
        throw TBillRefused(wrong);
    const qint64 total = SalesLinesCents(bill.Lines);
    // The shares must cover the bill exactly. For example, lines worth 37.50 can be paid as 20.00
    // plus 17.50.
    if (paying != total)
        throw TBillRefused(
            QStringLiteral("收款合计 %1 元与销售金额 %2 元不符。").arg(CentsText(paying), CentsText(total)));
    TSalesSaved saved;
    pool.RunInTransaction(
        [&] {
            CheckMethods(pool, shares, 0);
            // An order ID of 0 marks these lines as a counter sale. The bill number returned ties
            // the payments to the bill.
            saved = WriteSalesLines(pool, bill.Lines, 0, bill.OperatorId);
            // Counter payments name the bill and leave the order NULL.
            WriteShares(pool, shares, TFbValue(), I(saved.BillNo), bill.OperatorId, QString());
            WriteOpLog(pool, {FunctionName(TFunction::Sales), OpAction::New, QString::number(saved.BillNo),
                              QStringLiteral("%1 行；金额 %2 元").arg(bill.Lines.size()).arg(CentsText(total))});
        },
        BillRetryAttempts);
    return saved;
}

TSalesSaved SaveSalesBill(TConPool& pool, const TSalesBill& bill)
{
    const QString wrong = CheckSalesBill(bill);
    if (!wrong.isEmpty())
        throw TBillRefused(wrong);
    // The whole bill is paid in cash as a single share, so the shares equal the total by
    // construction.
    return SaveSalesBill(pool, bill, {{CashMethodId, CentsText(SalesLinesCents(bill.Lines))}});
}

QVector<TPaymentRead> ReadSalesPayments(TConPool& pool, qint64 billNo)
{
    return ReadPayments(pool, "SALES_BILL_NO", billNo);
}

// ---- Checks --------------------------------------------------------------------------------------

QStringList AuditMoney(TConPool& pool)
{
    QStringList found;
    // Each string returned names one inconsistency, and an empty list means none was found. This
    // first check compares each order's PAID with the sum of its payment rows, counting NULL as 0
    // on both sides.
    const TFbResult r = pool.Execute(QStringLiteral(
        "SELECT R.ID, R.PAID, S.TOTAL FROM TB_REPAIR R "
        "LEFT JOIN (SELECT P.REPAIR_ID, SUM(P.AMOUNT) AS TOTAL FROM TB_PAYMENT P "
        "WHERE P.REPAIR_ID IS NOT NULL GROUP BY P.REPAIR_ID) S ON S.REPAIR_ID = R.ID "
        "WHERE COALESCE(R.PAID, 0) <> COALESCE(S.TOTAL, 0) ORDER BY R.ID"));
    for (int row = 0; row < r.RowCount(); ++row)
        found << QStringLiteral("维修单 %1：已收 %2，但收款记录合计 %3。")
                     .arg(r.At(row, 0).AsInt64())
                     .arg(CentsText(CentsOf(r.At(row, 1))), CentsText(CentsOf(r.At(row, 2))));
    const TFbResult owing = pool.Execute(QStringLiteral(
        "SELECT ID FROM TB_REPAIR WHERE IS_PAY = 1 AND DUE < 0 ORDER BY ID"));
    for (int row = 0; row < owing.RowCount(); ++row)
        found << QStringLiteral("维修单 %1 的应收金额是负数。").arg(owing.At(row, 0).AsInt64());
    // The receivables list's own table follows the orders.
    const TFbResult list = pool.Execute(QStringLiteral(
        "SELECT R.ID FROM TB_REPAIR R WHERE IIF(R.IS_PAY = 1 AND R.DUE > R.PAID, 1, 0) = 1 AND NOT EXISTS "
        "(SELECT 1 FROM TB_RECEIVABLE V WHERE V.REPAIR_ID = R.ID AND V.DUE = R.DUE AND V.PAID = R.PAID) "
        "UNION SELECT V.REPAIR_ID FROM TB_RECEIVABLE V JOIN TB_REPAIR R ON R.ID = V.REPAIR_ID "
        "WHERE NOT (R.IS_PAY = 1 AND R.DUE > R.PAID) ORDER BY 1"));
    for (int row = 0; row < list.RowCount(); ++row)
        found << QStringLiteral("维修单 %1 的应收账款与维修单不一致。").arg(list.At(row, 0).AsInt64());
    // A counter bill taken with payments keeps what it sold less its returns; a voided one nothing.
    const TFbResult bills = pool.Execute(QStringLiteral(
        "SELECT P.SALES_BILL_NO, SUM(P.AMOUNT), "
        "(SELECT SUM(L.OUT_COUNT * L.OUT_PRICE) FROM TB_SALES L WHERE L.BILL_NO = P.SALES_BILL_NO), "
        "(SELECT SUM(R.AMOUNT) FROM TB_SALES L JOIN TB_SALES_RETURN R ON R.SALES_ID = L.ID "
        "WHERE L.BILL_NO = P.SALES_BILL_NO), "
        "IIF(EXISTS (SELECT 1 FROM TB_SALES_VOID V WHERE V.BILL_NO = P.SALES_BILL_NO), 1, 0) "
        "FROM TB_PAYMENT P WHERE P.SALES_BILL_NO IS NOT NULL GROUP BY P.SALES_BILL_NO ORDER BY 1"));
    for (int row = 0; row < bills.RowCount(); ++row) {
        const qint64 paid = CentsOf(bills.At(row, 1));
        const bool voided = bills.At(row, 4).AsInt64() != 0;
        // Example: sold 50.00 with 10.00 returned must match 40.00 paid. A voided bill's payments
        // must come to 0.
        const qint64 kept = voided ? 0 : CentsOf(bills.At(row, 2)) - CentsOf(bills.At(row, 3));
        if (paid != kept)
            found << QStringLiteral("销售单 %1：收款记录合计 %2，但%3应收 %4。")
                         .arg(bills.At(row, 0).AsInt64())
                         .arg(CentsText(paid), voided ? QStringLiteral("已作废，") : QString(), CentsText(kept));
    }
    return found;
}
