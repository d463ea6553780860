/*
 * Reads and guards repair orders. ReadPlateHistory fills a new order from the latest order of the
 * same plate, and ReadOrderPayment reads whether an order is settled and what it took. EditRefusal
 * and DeleteRefusal share ReadOrderState, one query that gives the settle flag, the paid amount,
 * and counts of payment and sales rows. TRepair's columns, save parameters and find fields follow.
 */
#include "clsRepair.h"

#include "ConPool.h"
#include "FbClient.h"

TPlateHistory ReadPlateHistory(TConPool& pool, const QString& carNo)
{
    TPlateHistory h;
    const QString plate = carNo.trimmed();
    // A blank plate finds no history: the result keeps zero orders and empty customer fields.
    if (plate.isEmpty())
        return h;
    const TFbValue p = TFbValue::FromText(plate);
    const TFbResult count = pool.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE CAR_NO = ?"), {p});
    // A count with no row is read as 0 orders, and no orders means the second query is not run.
    h.Orders = count.RowCount() ? int(count.At(0, 0).AsInt64()) : 0;
    if (h.Orders == 0)
        return h;
    // The highest ID is taken as the latest order, so its owner, phone and address are the ones
    // offered.
    const TFbResult last =
        pool.Execute(QStringLiteral(
                         "SELECT FIRST 1 CAR_OWNER, PHONE, ADDRESS FROM TB_REPAIR WHERE CAR_NO = ? ORDER BY ID DESC"),
                     {p});
    if (last.RowCount()) {
        h.CarOwner = last.At(0, 0).AsString();
        h.Phone = last.At(0, 1).AsString();
        h.Address = last.At(0, 2).AsString();
    }
    return h;
}

std::optional<TOrderPayment> ReadOrderPayment(TConPool& pool, qint64 repairId)
{
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT IS_PAY, PAID FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(repairId)});
    // An ID with no order gives no value instead of an unpaid one.
    if (r.RowCount() == 0)
        return std::nullopt;
    TOrderPayment p;
    // Paid is true for any IS_PAY other than 0, and the amount is kept as the database's text.
    p.Paid = r.At(0, 0).AsInt64() != 0;
    p.Amount = r.At(0, 1).AsString();
    return p;
}

namespace RepairTexts {
const QString SettledNoEdit = QStringLiteral("已结账的维修单不能修改，请先反结账。");
const QString SettledNoDelete = QStringLiteral("已结账的维修单不能删除，请先反结账。");
const QString PaidNoDelete = QStringLiteral("该维修单已收款 %1 元，不能删除。");
const QString PaymentsNoDelete = QStringLiteral("该维修单有收付款记录，不能删除。");
const QString PartsNoDelete = QStringLiteral("该维修单已有配件出库，请先在结账窗口中退回配件后再删除。");
}   // namespace RepairTexts

namespace {

// The order's state as the database has it now; no row when the order is gone (or the key is
// no number), which the window or the procedure then meets.
TFbResult ReadOrderState(TConPool& pool, const QString& id)
{
    bool number = false;
    const qint64 key = id.trimmed().toLongLong(&number);
    // The third column counts the order's payment rows, and the fourth counts TB_SALES rows whose
    // SALES_TYPE equals the order's ID. DeleteRefusal reads them by these positions.
    return pool.Execute(
        QStringLiteral("SELECT R.IS_PAY, R.PAID, "
                       "(SELECT COUNT(*) FROM TB_PAYMENT P WHERE P.REPAIR_ID = R.ID), "
                       "(SELECT COUNT(*) FROM TB_SALES S WHERE S.SALES_TYPE = R.ID) "
                       "FROM TB_REPAIR R WHERE R.ID = ?"),
        {TFbValue::FromInt(number ? key : 0)});
}

bool Settled(const TFbResult& r)
{
    // A null IS_PAY counts as not settled; only the value 1 counts as settled.
    return !r.At(0, 0).IsNull() && r.At(0, 0).AsInt64() == 1;
}

}   // namespace

QString TRepair::EditRefusal(TConPool& pool, const QString& id) const
{
    const TFbResult r = ReadOrderState(pool, id);
    // RowCount is tested before Settled reads row 0.
    return r.RowCount() && Settled(r) ? RepairTexts::SettledNoEdit : QString();
}

QString TRepair::DeleteRefusal(TConPool& pool, const QString& id) const
{
    const TFbResult r = ReadOrderState(pool, id);
    if (r.RowCount() == 0)
        return QString();
    // The checks run in this order, and the first that holds gives the sentence: settled, then
    // money taken, then payment rows, then parts issued. An unsettled order with 50.00 taken is
    // refused with that amount, whatever its payment rows.
    if (Settled(r))
        return RepairTexts::SettledNoDelete;
    const TFbValue& paid = r.At(0, 1);
    // A null or zero PAID is taken as nothing received.
    if (!paid.IsNull() && paid.Raw() != 0)
        return RepairTexts::PaidNoDelete.arg(paid.AsString());
    if (r.At(0, 2).AsInt64() > 0)
        return RepairTexts::PaymentsNoDelete;
    if (r.At(0, 3).AsInt64() > 0)
        return RepairTexts::PartsNoDelete;
    return QString();
}

TRepair::TRepair()
{
    BaseSQL = QStringLiteral("SELECT * FROM V_REPAIR");
    SortDescending = true;   // the newest order first
    Columns.reserve(16);
    AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 6, 50);
    AddColumn(QStringLiteral("REPAIR_DATE"), QStringLiteral("送修日期"), 10, 80);
    AddColumn(QStringLiteral("CAR_NO"), QStringLiteral("车牌号码"), 32, 80);
    AddColumn(QStringLiteral("CAR_OWNER"), QStringLiteral("客户姓名"), 32, 80);
    AddColumn(QStringLiteral("PHONE"), QStringLiteral("联系电话"), 32, 100);
    AddColumn(QStringLiteral("ADDRESS"), QStringLiteral("联系地址"), 128, 100);
    // Amounts keep room for every NUMERIC(15,2) value: a cut would store another number.
    AddColumn(QStringLiteral("OIL"), QStringLiteral("油量"), AmountLength, 50);
    AddColumn(QStringLiteral("FAULT"), QStringLiteral("故障描述"), 512, 100);
    AddColumn(QStringLiteral("EARNEST"), QStringLiteral("定金"), AmountLength, 50);
    AddColumn(QStringLiteral("QUOTE"), QStringLiteral("报价"), AmountLength, 50);
    AddColumn(QStringLiteral("PAID"), QStringLiteral("实收金额"), AmountLength, 80);
    AddColumn(QStringLiteral("ACCEPTER_NAME"), QStringLiteral("接车人"), 32, 80);
    AddColumn(QStringLiteral("OPERATOR_NAME"), QStringLiteral("制单人"), 32, 80);
    AddColumn(QStringLiteral("IS_PAY"), QStringLiteral("结账"), 8, 50);
    Columns.back().Visible = false;   // the record windows read the code; the list shows the word
    // PAY_STATE carries the same caption 结账 as the hidden IS_PAY, so the grid shows a single 结账
    // column.
    AddColumn(QStringLiteral("PAY_STATE"), QStringLiteral("结账"), 8, 60);
    AddColumn(QStringLiteral("MEMO"), QStringLiteral("备注"), 128, 80);
}

void TRepair::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    if (!BeginSave(proc, mode, QStringLiteral("SP_UD_REPAIR"), QStringLiteral("SP_DEL_REPAIR"), result))
        return;
    AddText(proc, QStringLiteral("CAR_NO"));
    AddText(proc, QStringLiteral("CAR_OWNER"));
    AddText(proc, QStringLiteral("PHONE"));
    AddText(proc, QStringLiteral("ADDRESS"));
    AddDecimal(proc, QStringLiteral("OIL"));
    AddText(proc, QStringLiteral("FAULT"));
    AddDecimal(proc, QStringLiteral("EARNEST"));
    AddDecimal(proc, QStringLiteral("QUOTE"));
    AddKey(proc, QStringLiteral("ACCEPTER_ID"), QStringLiteral("ACCEPTER_NAME"));
    AddKey(proc, QStringLiteral("OPERATOR_ID"), QStringLiteral("OPERATOR_NAME"));
    AddText(proc, QStringLiteral("MEMO"));
    bool whole = false;
    const qint64 km = Mileage.trimmed().toLongLong(&whole);
    // Mileage that is not a whole number, blank included, is sent as null instead of 0. For
    // example, "12.5" fails to parse and goes as null.
    AddInput(proc, TFieldType::ftInteger, QStringLiteral("MILEAGE"), whole ? TFbValue::FromInt(km) : TFbValue());
    // Zero or a negative method id sends null.
    AddInput(proc, TFieldType::ftInteger, QStringLiteral("EARNEST_METHOD_ID"),
             EarnestMethodId > 0 ? TFbValue::FromInt(EarnestMethodId) : TFbValue());
    RunProc(proc, result);
}

const QVector<TFindField>& RepairFindFields()
{
    // What a clerk finds an order by: the car, the customer, the day, who took it, settled or not.
    static const QVector<TFindField> fields = {
        {QStringLiteral("车牌号码"), QStringLiteral("CAR_NO")},      {QStringLiteral("客户姓名"), QStringLiteral("CAR_OWNER")},
        {QStringLiteral("联系电话"), QStringLiteral("PHONE")},       {QStringLiteral("送修日期"), QStringLiteral("REPAIR_DATE")},
        {QStringLiteral("接车人"), QStringLiteral("ACCEPTER_NAME")}, {QStringLiteral("制单人"), QStringLiteral("OPERATOR_NAME")},
        {QStringLiteral("结账"), QStringLiteral("PAY_STATE")},       {QStringLiteral("编号"), QStringLiteral("ID")}};
    return fields;
}

QVector<TFindField> TRepair::FindFields() const
{
    // Returns a copy of the shared list, so a caller may change it without touching what
    // RepairFindFields holds.
    return RepairFindFields();
}
