#pragma once
// List source of repair orders; also the repair history, filtered on IS_PAY = 1.
#include "DataHead.h"

#include <optional>

class TConPool;

// What the find over the repair orders asks about: 车牌号码 and 车主姓名.
const QVector<TFindField>& RepairFindFields();

// What the workshop already knows of a car: how many orders carry its plate, and the
// customer of the latest of them.
struct TPlateHistory {
    int Orders = 0;
    QString CarOwner;
    QString Phone;
    QString Address;
};
// By the plate as typed (blanks around it ignored); nothing for an empty plate. Indexed.
TPlateHistory ReadPlateHistory(TConPool& pool, const QString& carNo);

// Whether an order is settled, by the order's own flag (a repair of labour only is settled
// without any part), and the amount received, as the database gives it ("200.00").
struct TOrderPayment {
    bool Paid = false;
    QString Amount;
};
// The order of that ID; nothing when there is none (deleted meanwhile). Throws TFbError.
std::optional<TOrderPayment> ReadOrderPayment(TConPool& pool, qint64 repairId);

// What stands in the way of changing or deleting a repair order, in the words the user is told.
namespace RepairTexts {
extern const QString SettledNoEdit;   // "已结账的维修单不能修改，请先反结账。"
extern const QString SettledNoDelete;   // "已结账的维修单不能删除，请先反结账。"
extern const QString PaidNoDelete;   // "该维修单已收款 %1 元，不能删除。"
extern const QString PaymentsNoDelete;   // money came and went back: the rows stay
extern const QString PartsNoDelete;   // parts left stock for it
}   // namespace RepairTexts

class TRepair : public TData {
public:
    TRepair();
    // What a save passes besides the columns' values: the mileage (whole km; empty: none
    // recorded) and the method a change of the deposit is paid or given back by (0: 现金). The
    // deposit saved is the order's whole deposit: the procedure writes the difference as a new
    // 定金 or 退款 row, never rewriting one.
    QString Mileage;
    qint64 EarnestMethodId = 0;
    // Mode 0 or 1 saves through SP_UD_REPAIR, mode 2 deletes through SP_DEL_REPAIR.
    void Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result) override;
    QString TableName() const override { return QStringLiteral("TB_REPAIR"); }
    QVector<TFindField> FindFields() const override;
    // A settled order changes only after 反结账; an order with money or parts on it is never
    // deleted (its payments are rows that stay). The procedures refuse the same.
    QString EditRefusal(TConPool& pool, const QString& id) const override;
    QString DeleteRefusal(TConPool& pool, const QString& id) const override;
};
