/*
 * Checks and writes the shop's stock-in and sales bills, reads them back and audits stock, all
 * through a TConPool that runs SQL with bound ? parameters. The texts typed in the bill windows
 * are checked first: CheckStorageBill, CheckSalesLines and the amount helpers return a message, or
 * an empty string when the text is good. Then they are written: SaveStorageBill adds a stock-in
 * line and its own stock lot per line inside a retried transaction, while WriteSalesLines locks
 * the lots it takes from, spreads the lines that name only a part over that part's oldest lots,
 * and lowers each lot with a guarded update. Money travels as cents or as a TFbValue of scale -2,
 * and counts as whole numbers. AuditStock returns one message per inconsistency it finds.
 */
#include "Bills.h"

#include "ConPool.h"
#include "DataHead.h"
#include "FbClient.h"
#include "OpLog.h"

#include <QMap>

namespace {

constexpr int RetryAttempts = BillRetryAttempts;
constexpr qint64 MaxCount = 2147483647;   // an INTEGER column
constexpr qint64 MoneyLimit = 10000000000000LL;   // NUMERIC(15,2): 13 digits before the point, in yuan

TFbValue I(qint64 v)
{
    return TFbValue::FromInt(v);
}

// An amount of money for binding: what ParseAmount takes, as an exact decimal of two places.
QString ParseMoney(const QString& text, const QString& what, TFbValue* out)
{
    // ParseAmount gives cents, and FromScaled(cents, -2) turns e.g. 1234 into exactly 12.34, with
    // no floating point.
    qint64 cents = 0;
    const QString wrong = ParseAmount(text, what, &cents, false);
    if (!wrong.isEmpty())
        return wrong;
    *out = TFbValue::FromScaled(cents, -2);
    return QString();
}

QString LineText(int index)
{
    // Lines are counted from 1 in messages: index 0 gives 第 1 行的.
    return QStringLiteral("第 %1 行的").arg(index + 1);
}

qint64 NextValue(TConPool& pool, const char* sequence)
{
    // A sequence name cannot be bound, so it is put into the statement text.
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(QLatin1String(sequence)));
    return r.At(0, 0).AsInt64();
}

}   // namespace

qint64 ParseCount(const QString& text)
{
    qint64 v = 0;
    // Any text that AmountRefusal refuses counts as 0, so a count is checked before it is read
    // this way.
    return AmountRefusal(QString(), text, &v, WholeCount).isEmpty() ? v : 0;
}

void PutBackOnLot(TConPool& pool, qint64 lotId, qint64 count)
{
    // The addition happens in one statement, so a sale made from the lot meanwhile is kept.
    pool.Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = STOCK_COUNT + ? WHERE ID = ?"), {I(count), I(lotId)});
}

bool RecordExists(TConPool& pool, const QString& table, qint64 id)
{
    // The table name goes into the text; only the ID is bound.
    return pool.Execute(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(table), {I(id)}).RowCount() > 0;
}

// ---- Amounts -----------------------------------------------------------------------------

qint64 CentsOf(const TFbValue& v)
{
    if (v.IsNull())
        return 0;
    // Rescales to two decimals: raw 12345 at scale -3 (12.345) becomes 1234, the division
    // truncating toward zero, and raw 5 at scale 0 becomes 500.
    qint64 raw = v.Raw();
    int scale = v.Scale();
    for (; scale < -2; ++scale)
        raw /= 10;
    for (; scale > -2; --scale)
        raw *= 10;
    return raw;
}

QString ParseAmount(const QString& text, const QString& field, qint64* cents, bool emptyIsZero)
{
    TAmountRule rule;
    rule.EmptyIsZero = emptyIsZero;
    return AmountRefusal(field, text, cents, rule);
}

QString CentsText(qint64 cents)
{
    // The sign is written on its own, so the remainder is never negative; e.g. -1205 gives -12.05
    // and 7 gives 0.07.
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString CheckSalesLines(const QVector<TSalesLine>& lines)
{
    for (int k = 0; k < lines.size(); ++k) {
        const TSalesLine& line = lines[k];
        // A line that names neither a lot nor a part is refused.
        if (line.StockId <= 0 && line.CommodityId <= 0)
            return QStringLiteral("第 %1 行没有选择库存配件。").arg(k + 1);
        QString wrong = CountProblem(line.Count, LineText(k) + QStringLiteral("销售数量"));
        if (!wrong.isEmpty())
            return wrong;
        TFbValue v;
        // The price is parsed only to test it; the value is dropped.
        wrong = ParseMoney(line.Price, LineText(k) + QStringLiteral("销售价"), &v);
        if (!wrong.isEmpty())
            return wrong;
    }
    return QString();
}

TSalesSaved WriteSalesLines(TConPool& pool, const QVector<TSalesLine>& lines, qint64 salesType, qint64 operatorId)
{
    TSalesSaved saved;
    // An empty list writes nothing and draws no bill number.
    if (lines.isEmpty())
        return saved;

    struct TLot {
        qint64 Count = 0;   // what it holds
        qint64 Wanted = 0;   // what the lines chosen by hand take of it
        qint64 Planned = 0;   // what this bill takes of it in all
        qint64 Taken = 0;   // taken so far while writing
        TFbValue Commodity;
        TFbValue Cost;   // the purchase price of its stock-in line; NULL lets the table find one
        QString Name;
    };
    QMap<qint64, TLot> lots;
    QMap<qint64, QString> names;   // part -> name, read once
    const auto nameOf = [&](qint64 part) {
        if (!names.contains(part)) {
            const TFbResult r =
                pool.Execute(QStringLiteral("SELECT COMMODITY_NAME FROM TB_COMMODITY WHERE ID = ?"), {I(part)});
            // A part with no row is cached with an empty name, so it is asked for only once.
            names.insert(part, r.RowCount() > 0 ? r.At(0, 0).AsString().trimmed() : QString());
        }
        return names.value(part);
    };
    // The lots are read with a lock: another desk taking from them waits for this bill (or this
    // one for it, and then the whole bill is tried again on fresh counts), so two desks cannot
    // both count on the same last pieces.
    const auto keep = [&](const TFbResult& r, int row) {
        // lots[] creates the entry the first time a lot is seen.
        TLot& lot = lots[r.At(row, 0).AsInt64()];
        lot.Count = r.At(row, 1).AsInt64();
        lot.Commodity = r.At(row, 2);
        lot.Name = nameOf(lot.Commodity.AsInt64());
        const TFbValue storage = r.At(row, 3);
        // A lot with no stock-in line, or whose line is gone, keeps a NULL Cost.
        if (!storage.IsNull()) {
            const TFbResult g =
                pool.Execute(QStringLiteral("SELECT IN_PRICE FROM TB_STORAGE WHERE ID = ?"), {storage});
            if (g.RowCount() > 0)
                lot.Cost = g.At(0, 0);
        }
    };

    // The lots chosen by hand first: they can be taken from no other.
    QMap<qint64, qint64> handWanted;
    // Lines naming the same lot are summed, so two lines of 3 from a lot of 5 are refused
    // together.
    for (const TSalesLine& line : lines)
        if (line.StockId > 0)
            handWanted[line.StockId] += ParseCount(line.Count);
    for (auto it = handWanted.cbegin(); it != handWanted.cend(); ++it) {
        const TFbResult r = pool.Execute(
            QStringLiteral("SELECT ID, STOCK_COUNT, COMMODITY_ID, STORAGE_ID FROM TB_STOCK WHERE ID = ? WITH LOCK"),
            {I(it.key())});
        if (r.RowCount() == 0)
            throw TBillRefused(LotGoneText(it.key()));
        keep(r, 0);
        TLot& lot = lots[it.key()];
        // Planned starts at the hand-chosen total, so the part lines below take only what remains.
        lot.Wanted = lot.Planned = it.value();
        if (lot.Wanted > lot.Count)
            throw TBillRefused(ShortOfStockText(it.key(), lot.Name, lot.Count, lot.Wanted));
    }

    // Then each part's oldest lots for the lines that name only the part.
    QMap<qint64, qint64> partWanted;
    for (const TSalesLine& line : lines)
        if (line.StockId <= 0)
            partWanted[line.CommodityId] += ParseCount(line.Count);
    QMap<qint64, QVector<qint64>> partLots;   // part -> its lots holding stock, oldest first
    for (auto it = partWanted.cbegin(); it != partWanted.cend(); ++it) {
        // The name query finds no row for a missing part; RecordExists tells a missing part from
        // one whose name is empty.
        if (nameOf(it.key()).isEmpty()
            && !RecordExists(pool, QStringLiteral("TB_COMMODITY"), it.key()))
            throw TBillRefused(QStringLiteral("配件（编号 %1）不存在，请重新选择配件。").arg(it.key()));
        const TFbResult r = pool.Execute(
            QStringLiteral("SELECT ID, STOCK_COUNT, COMMODITY_ID, STORAGE_ID FROM TB_STOCK "
                           "WHERE COMMODITY_ID = ? AND STOCK_COUNT > 0 ORDER BY ID WITH LOCK"),
            {I(it.key())});
        // free counts each lot's pieces not claimed by hand-chosen lines; e.g. lots of 4 and 6,
        // with 3 of the first chosen by hand, give 1 + 6 = 7.
        qint64 free = 0;
        QVector<qint64>& order = partLots[it.key()];
        for (int row = 0; row < r.RowCount(); ++row) {
            const qint64 id = r.At(row, 0).AsInt64();
            // A lot already read, by hand choice or for another part, keeps the values of its
            // first read.
            if (!lots.contains(id))
                keep(r, row);
            order.push_back(id);
            free += lots[id].Count - lots[id].Wanted;
        }
        if (free < it.value())
            throw TBillRefused(PartShortText(it.key(), nameOf(it.key()), free, it.value()));
    }

    // The rows: a line chosen by hand is one row; a line of a part takes what is left of its
    // oldest lots, one row per lot it touches.
    struct TRow {
        qint64 Lot = 0;
        qint64 Count = 0;
        int Line = 0;
    };
    QVector<TRow> rows;
    for (int k = 0; k < lines.size(); ++k) {
        const TSalesLine& line = lines[k];
        qint64 need = ParseCount(line.Count);
        if (line.StockId > 0) {
            rows.push_back({line.StockId, need, k});
            continue;
        }
        for (qint64 id : partLots.value(line.CommodityId)) {
            TLot& lot = lots[id];
            // take is what the line still needs, capped by what the lot has not yet been planned
            // for; e.g. a need of 5 on lots with 2 and 10 unplanned gives rows of 2 and 3.
            const qint64 take = qMin(need, lot.Count - lot.Planned);
            // A lot already fully planned is skipped.
            if (take <= 0)
                continue;
            lot.Planned += take;
            need -= take;
            rows.push_back({id, take, k});
            if (need == 0)
                break;
        }
    }

    // The number is drawn only after every check has passed, so a bill refused above uses none.
    saved.BillNo = NextValue(pool, "GEN_SALES_BILL_NO");
    for (const TRow& row : rows) {
        TFbValue price;
        // The message is ignored; the price is expected to have passed CheckSalesLines.
        ParseMoney(lines[row.Line].Price, QString(), &price);
        TLot& lot = lots[row.Lot];
        // The guard holds even when another desk sold from the lot since it was read.
        const TFbResult changed =
            pool.Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = STOCK_COUNT - ? WHERE ID = ? AND STOCK_COUNT >= ?"),
                         {I(row.Count), I(row.Lot), I(row.Count)});
        // No row changed: the lot is gone, or it now holds less than this row.
        if (changed.RowsAffected == 0) {
            const std::optional<qint64> now = ReadLotStock(pool, row.Lot);
            if (!now)
                throw TBillRefused(LotGoneText(row.Lot));
            // The lot's count at the read is what it holds now plus what this bill already took;
            // e.g. Planned 8 with 5 taken and 2 left gives 只有 7，本单要 8.
            throw TBillRefused(ShortOfStockText(row.Lot, lot.Name, *now + lot.Taken, lot.Planned));
        }
        lot.Taken += row.Count;
        const TFbResult r = pool.Execute(
            QStringLiteral("INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_DATE, OUT_PRICE, OPERATOR_ID, "
                           "SALES_TYPE, STOCK_ID, COST_PRICE) VALUES (?, ?, ?, CURRENT_DATE, ?, ?, ?, ?, ?) RETURNING ID"),
            {I(saved.BillNo), lot.Commodity, I(row.Count), price, I(operatorId), I(salesType), I(row.Lot), lot.Cost});
        // The three vectors run in step, one entry per written row, with LineOf giving the bill
        // line the row came from.
        saved.LineIds.push_back(r.At(0, 0).AsInt64());
        saved.LotIds.push_back(row.Lot);
        saved.LineOf.push_back(row.Line);
    }
    return saved;
}


QString ShortOfStockText(qint64 lotId, const QString& partName, qint64 held, qint64 wanted)
{
    return QStringLiteral("库存数量不足：库存 %1（%2）只有 %3，本单要 %4。")
        .arg(lotId)
        .arg(partName)
        .arg(held)
        .arg(wanted);
}

QString PartShortText(qint64 partId, const QString& partName, qint64 held, qint64 wanted)
{
    return QStringLiteral("库存数量不足：配件 %1（%2）的库存合计只有 %3，本单要 %4。")
        .arg(partId)
        .arg(partName)
        .arg(held)
        .arg(wanted);
}

QString LotGoneText(qint64 lotId)
{
    return QStringLiteral("库存 %1 不存在（可能已经结转），请重新选择配件。").arg(lotId);
}

QString CountProblem(const QString& text, const QString& field)
{
    qint64 count = 0;
    const QString wrong = AmountRefusal(field, text, &count, WholeCount);
    if (!wrong.isEmpty())
        return wrong;
    // Zero passes AmountRefusal but is refused as a count.
    if (count == 0)
        return QStringLiteral("%1 必须大于 0：%2").arg(field, text.trimmed());
    return QString();
}

QString PriceProblem(const QString& text, const QString& field)
{
    TFbValue v;
    return ParseMoney(text, field, &v);
}

QString CheckStorageBill(const TStorageBill& bill)
{
    if (bill.Lines.isEmpty())
        return QStringLiteral("入库单中没有任何配件，不能保存。");
    for (int k = 0; k < bill.Lines.size(); ++k) {
        const TStorageLine& line = bill.Lines[k];
        if (line.CommodityId <= 0)
            return QStringLiteral("第 %1 行没有选择配件。").arg(k + 1);
        QString wrong = CountProblem(line.Count, LineText(k) + QStringLiteral("进货数量"));
        if (!wrong.isEmpty())
            return wrong;
        TFbValue v;
        wrong = ParseMoney(line.InPrice, LineText(k) + QStringLiteral("进货价"), &v);
        // The reference price is checked only when the purchase price passed, so only one message
        // is returned.
        if (wrong.isEmpty())
            wrong = ParseMoney(line.ReferPrice, LineText(k) + QStringLiteral("参考售价"), &v);
        if (!wrong.isEmpty())
            return wrong;
    }
    return QString();
}

QString CheckSalesBill(const TSalesBill& bill)
{
    if (bill.Lines.isEmpty())
        return QStringLiteral("销售单中没有任何配件，不能保存。");
    return CheckSalesLines(bill.Lines);
}

TStorageSaved SaveStorageBill(TConPool& pool, const TStorageBill& bill)
{
    // The right is checked before the bill is checked or anything is written.
    RequireRight(pool, TFunction::Storage, rtAppend);
    const QString wrong = CheckStorageBill(bill);
    if (!wrong.isEmpty())
        throw TBillRefused(wrong);
    TStorageSaved saved;
    // The body may run up to RetryAttempts times; it resets saved first, so a retry does not keep
    // the IDs of a failed run.
    pool.RunInTransaction(
        [&] {
            saved = TStorageSaved();
            if (bill.SupplierId != 0 && !RecordExists(pool, QStringLiteral("TB_SUPPLIER"), bill.SupplierId))
                throw TBillRefused(QStringLiteral("供应商（编号 %1）不存在，请重新选择供应商。").arg(bill.SupplierId));
            if (bill.BuyerId != 0 && !RecordExists(pool, QStringLiteral("TB_EMPLOYEE"), bill.BuyerId))
                throw TBillRefused(QStringLiteral("采购员（编号 %1）不存在，请重新选择采购员。").arg(bill.BuyerId));
            for (int k = 0; k < bill.Lines.size(); ++k)
                if (!RecordExists(pool, QStringLiteral("TB_COMMODITY"), bill.Lines[k].CommodityId))
                    throw TBillRefused(QStringLiteral("第 %1 行的配件（编号 %2）不存在，请重新选择配件。")
                                           .arg(k + 1)
                                           .arg(bill.Lines[k].CommodityId));
            // A supplier or buyer ID of 0 is stored as NULL.
            const TFbValue supplier = bill.SupplierId != 0 ? I(bill.SupplierId) : TFbValue();
            const TFbValue buyer = bill.BuyerId != 0 ? I(bill.BuyerId) : TFbValue();

            saved.BillNo = NextValue(pool, "GEN_STORAGE_BILL_NO");
            for (const TStorageLine& line : bill.Lines) {
                const qint64 count = ParseCount(line.Count);
                TFbValue inPrice, referPrice;
                ParseMoney(line.InPrice, QString(), &inPrice);
                ParseMoney(line.ReferPrice, QString(), &referPrice);
                const TFbResult g = pool.Execute(
                    QStringLiteral("INSERT INTO TB_STORAGE (BILL_NO, COMMODITY_ID, IN_COUNT, SUPPLIER_ID, BUYER_ID, "
                                   "OPERATOR_ID, IN_DATE, IN_PRICE, REFER_PRICE) "
                                   "VALUES (?, ?, ?, ?, ?, ?, CURRENT_DATE, ?, ?) RETURNING ID"),
                    {I(saved.BillNo), I(line.CommodityId), I(count), supplier, buyer, I(bill.OperatorId), inPrice,
                     referPrice});
                const qint64 lineId = g.At(0, 0).AsInt64();
                // The lot is tied to its own line by the key just returned, never to "the newest line".
                const TFbResult k = pool.Execute(
                    QStringLiteral("INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT, STORAGE_BILL_NO, STORAGE_ID) "
                                   "VALUES (?, ?, ?, ?) RETURNING ID"),
                    {I(line.CommodityId), I(count), I(saved.BillNo), I(lineId)});
                saved.LineIds.push_back(lineId);
                saved.LotIds.push_back(k.At(0, 0).AsInt64());
            }
            // The log gives the line count and the total pieces; e.g. lines of 3 and 4 give 2 行，共
            // 7 件.
            qint64 count = 0;
            for (const TStorageLine& line : bill.Lines)
                count += ParseCount(line.Count);
            WriteOpLog(pool, {FunctionName(TFunction::Storage), OpAction::New, QString::number(saved.BillNo),
                              QStringLiteral("%1 行，共 %2 件").arg(bill.Lines.size()).arg(count)});
        },
        RetryAttempts);
    return saved;
}

// ---- Saved bills read back ----------------------------------------------------------------

namespace {

QVector<TSalesLineRead> ReadSalesLines(TConPool& pool, const char* keyColumn, qint64 key)
{
    // Asked of a pool not attached, the bill windows say so in these words.
    if (!pool.Connected())
        throw TFbError(QStringLiteral("数据库连接尚未打开，无法读取销售明细。"));
    // keyColumn goes into the text, not bound; it is one of the two fixed column names this file
    // passes.
    const TFbResult r =
        pool.Execute(QStringLiteral(
                         "SELECT ID, STOCK_ID, COMMODITY_ID, COMMODITY_NAME, OUT_COUNT, OUT_PRICE, UNIT_NAME, "
                         "STANDARD_NAME FROM V_SALES WHERE %1 = ? ORDER BY ID")
                         .arg(QLatin1String(keyColumn)),
                     {I(key)});
    QVector<TSalesLineRead> lines;
    lines.reserve(r.RowCount());
    for (int row = 0; row < r.RowCount(); ++row) {
        TSalesLineRead line;
        line.Id = r.At(row, 0).AsInt64();
        // The IDs and amounts come back as text, ready for grid cells.
        line.StockId = r.At(row, 1).AsString();
        line.CommodityId = r.At(row, 2).AsString();
        line.CommodityName = r.At(row, 3).AsString();
        line.OutCount = r.At(row, 4).AsString();
        line.OutPrice = r.At(row, 5).AsString();
        line.UnitName = r.At(row, 6).AsString();
        line.StandardName = r.At(row, 7).AsString();
        lines.push_back(line);
    }
    return lines;
}

}   // namespace

std::optional<TStorageBillRead> ReadStorageBill(TConPool& pool, qint64 billNo)
{
    const TFbResult r =
        pool.Execute(QStringLiteral(
                         "SELECT ID, SUPPLIER_NAME, BUYER_NAME, COMMODITY_ID, COMMODITY_NAME, IN_COUNT, IN_PRICE, "
                         "REFER_PRICE, UNIT_NAME, STANDARD_NAME FROM V_STORAGE WHERE BILL_NO = ? ORDER BY ID"),
                     {I(billNo)});
    // A bill number with no lines counts as not found.
    if (r.RowCount() == 0)
        return std::nullopt;
    TStorageBillRead bill;
    // The supplier and buyer are read from the first line, as the lines of one bill share them.
    bill.SupplierName = r.At(0, 1).AsString();
    bill.BuyerName = r.At(0, 2).AsString();
    bill.Lines.reserve(r.RowCount());
    for (int row = 0; row < r.RowCount(); ++row) {
        TStorageLineRead line;
        line.Id = r.At(row, 0).AsInt64();
        line.CommodityId = r.At(row, 3).AsString();
        line.CommodityName = r.At(row, 4).AsString();
        line.InCount = r.At(row, 5).AsString();
        line.InPrice = r.At(row, 6).AsString();
        line.ReferPrice = r.At(row, 7).AsString();
        line.UnitName = r.At(row, 8).AsString();
        line.StandardName = r.At(row, 9).AsString();
        bill.Lines.push_back(line);
    }
    return bill;
}

QVector<TSalesLineRead> ReadSalesBill(TConPool& pool, qint64 billNo)
{
    return ReadSalesLines(pool, "BILL_NO", billNo);
}

QVector<TSalesLineRead> ReadCheckoutLines(TConPool& pool, qint64 repairId)
{
    // Type 0 is every counter sale, never an order.
    if (repairId <= 0)
        return {};
    return ReadSalesLines(pool, "SALES_TYPE", repairId);
}

qint64 ReadPartStock(TConPool& pool, qint64 partId)
{
    // COALESCE makes a part with no lots read 0.
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT CAST(COALESCE(SUM(STOCK_COUNT), 0) AS BIGINT) FROM TB_STOCK WHERE COMMODITY_ID = ?"),
        {I(partId)});
    return r.At(0, 0).AsInt64();
}

std::optional<qint64> ReadLotStock(TConPool& pool, qint64 lotId)
{
    const TFbResult r = pool.Execute(QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = ?"), {I(lotId)});
    // A lot with no row gives nullopt, not 0.
    if (r.RowCount() == 0)
        return std::nullopt;
    return r.At(0, 0).AsInt64();
}

QStringList AuditStock(TConPool& pool)
{
    QStringList found;
    // For each part found in stock-in, sales or stock, this reads the pieces in (void bills left
    // out, supplier returns taken off), the pieces out (void bills left out, returns of sales not
    // voided taken off) and the pieces held in lots.
    const TFbResult parts = pool.Execute(QStringLiteral(
        "SELECT P.ID, "
        "(SELECT CAST(COALESCE(SUM(G.IN_COUNT), 0) AS BIGINT) FROM TB_STORAGE G WHERE G.COMMODITY_ID = P.ID "
        "AND NOT EXISTS (SELECT 1 FROM TB_STORAGE_VOID V WHERE V.BILL_NO = G.BILL_NO)) "
        "- (SELECT CAST(COALESCE(SUM(R.RETURN_COUNT), 0) AS BIGINT) FROM TB_SUPPLIER_RETURN R "
        "JOIN TB_STORAGE G ON G.ID = R.STORAGE_ID WHERE G.COMMODITY_ID = P.ID), "
        "(SELECT CAST(COALESCE(SUM(L.OUT_COUNT), 0) AS BIGINT) FROM TB_SALES L WHERE L.COMMODITY_ID = P.ID "
        "AND NOT EXISTS (SELECT 1 FROM TB_SALES_VOID V WHERE V.BILL_NO = L.BILL_NO)) "
        "- (SELECT CAST(COALESCE(SUM(R.RETURN_COUNT), 0) AS BIGINT) FROM TB_SALES_RETURN R "
        "JOIN TB_SALES L ON L.ID = R.SALES_ID WHERE L.COMMODITY_ID = P.ID "
        "AND NOT EXISTS (SELECT 1 FROM TB_SALES_VOID V WHERE V.BILL_NO = L.BILL_NO)), "
        "(SELECT CAST(COALESCE(SUM(K.STOCK_COUNT), 0) AS BIGINT) FROM TB_STOCK K WHERE K.COMMODITY_ID = P.ID) "
        "FROM (SELECT COMMODITY_ID AS ID FROM TB_STORAGE UNION SELECT COMMODITY_ID FROM TB_SALES "
        "UNION SELECT COMMODITY_ID FROM TB_STOCK) P WHERE P.ID IS NOT NULL ORDER BY P.ID"));
    for (int row = 0; row < parts.RowCount(); ++row) {
        const qint64 in = parts.At(row, 1).AsInt64();
        const qint64 out = parts.At(row, 2).AsInt64();
        const qint64 stock = parts.At(row, 3).AsInt64();
        // For example, 20 in, 7 out and 12 held is reported, since 20 - 7 = 13.
        if (stock != in - out)
            found << QStringLiteral("配件 %1：库存合计 %2，但入库 %3 减去销售 %4 是 %5（作废和退货已计入）。")
                         .arg(parts.At(row, 0).AsInt64())
                         .arg(stock)
                         .arg(in)
                         .arg(out)
                         .arg(in - out);
    }
    const TFbResult negative =
        pool.Execute(QStringLiteral("SELECT ID, STOCK_COUNT FROM TB_STOCK WHERE STOCK_COUNT < 0 ORDER BY ID"));
    for (int row = 0; row < negative.RowCount(); ++row)
        found << QStringLiteral("库存 %1 的数量是负数（%2）。")
                     .arg(negative.At(row, 0).AsInt64())
                     .arg(negative.At(row, 1).AsInt64());
    // A lot whose bill number or part differs from those of the stock-in line it points to is
    // reported.
    const TFbResult lots = pool.Execute(
        QStringLiteral("SELECT K.ID FROM TB_STOCK K JOIN TB_STORAGE G ON G.ID = K.STORAGE_ID "
                       "WHERE G.BILL_NO IS DISTINCT FROM K.STORAGE_BILL_NO "
                       "OR G.COMMODITY_ID IS DISTINCT FROM K.COMMODITY_ID ORDER BY K.ID"));
    for (int row = 0; row < lots.RowCount(); ++row)
        found << QStringLiteral("库存 %1 与它的入库明细的单号或配件不一致。").arg(lots.At(row, 0).AsInt64());
    // The lines of one bill share everything but the part: lines of one number that differ
    // in supplier, buyer, operator, date or type are two bills that drew the same number.
    const TFbResult storage = pool.Execute(QStringLiteral(
        "SELECT BILL_NO FROM TB_STORAGE GROUP BY BILL_NO HAVING COUNT(DISTINCT "
        "COALESCE(SUPPLIER_ID, -1) || '/' || COALESCE(BUYER_ID, -1) || '/' || COALESCE(OPERATOR_ID, -1) || '/' || "
        "COALESCE(IN_DATE, DATE '1900-01-01')) > 1 ORDER BY BILL_NO"));
    for (int row = 0; row < storage.RowCount(); ++row)
        found << QStringLiteral("入库单号 %1 被两张以上的入库单使用。").arg(storage.At(row, 0).AsString());
    const TFbResult sales = pool.Execute(QStringLiteral(
        "SELECT BILL_NO FROM TB_SALES GROUP BY BILL_NO HAVING COUNT(DISTINCT "
        "COALESCE(SALES_TYPE, -1) || '/' || COALESCE(OPERATOR_ID, -1) || '/' || "
        "COALESCE(OUT_DATE, DATE '1900-01-01')) > 1 ORDER BY BILL_NO"));
    for (int row = 0; row < sales.RowCount(); ++row)
        found << QStringLiteral("销售单号 %1 被两张以上的销售单使用。").arg(sales.At(row, 0).AsString());
    return found;
}
