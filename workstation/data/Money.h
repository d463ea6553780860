#pragma once
// The money of a repair: its labour lines, its payments (deposit, payment, refund, each a row
// that is never changed), the checkout that records parts and labour and settles the order,
// the collection of what is still owed, and the reversal of a settlement. Also the payments
// of a counter sale. Every writer runs in one transaction (all of it or nothing), checks what
// the user typed before anything is written, and binds every value. Each checks the operator's
// right first (维修结账, 收款 and 反结账 as their windows do; 新增 of 配件销售 for a counter sale)
// and writes one operation-log row with what it wrote.
//
// Amounts travel as text the way the user typed them ("1200", "35.5") and come back as the
// database gives them ("1200.00"); inside, money is counted in whole cents.
#include "Bills.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class TConPool;

// ---- Amounts -----------------------------------------------------------------------------

// ParseAmount, CentsText and CentsOf are in Bills.h.
// Hours of a labour line: 0 to 999.99, at most two decimals; empty is "none" (*hundredths -1).
QString ParseHours(const QString& text, const QString& field, qint64* hundredths);

// ---- Payment methods and kinds --------------------------------------------------------------

enum class TPayKind { Deposit = 1, Payment = 2, Refund = 3 };
QString PayKindName(TPayKind kind);   // 定金, 收款, 退款

constexpr qint64 CashMethodId = 1;   // 现金, the default; cannot be deleted

struct TPayMethod {
    qint64 Id = 0;
    QString Name;
};
// Every method, in ID order (现金 first). Throws TFbError.
QVector<TPayMethod> ReadPayMethods(TConPool& pool);

// One method's share of what is paid now.
struct TPayShare {
    qint64 MethodId = CashMethodId;
    QString Amount;   // as typed; empty or 0: this method takes nothing
};
// Refuses, with TBillRefused, a method that does not exist among the shares that take money
// (and the refund's, when not 0), before anything is written. Throws TFbError.
void CheckMethods(TConPool& pool, const QVector<TPayShare>& shares, qint64 refundMethod);

// ---- An order's money read back ---------------------------------------------------------------

struct TLabourLineRead {
    qint64 Id = 0;   // TB_LABOUR.ID
    QString Item;
    QString Hours;   // empty when none was given
    QString Rate;   // empty when none was given
    QString Amount;
    qint64 WorkerId = 0;   // 0: none
    QString WorkerName;
};

struct TPaymentRead {
    qint64 Id = 0;
    QDateTime Time;
    TPayKind Kind = TPayKind::Payment;
    QString KindName;
    qint64 MethodId = 0;
    QString MethodName;
    QString Amount;   // a refund is negative
    QString OperatorName;
    QString Memo;
    qint64 RefundOf = 0;   // the payment a refund returns; 0: none named
};

struct TOrderMoney {
    qint64 Id = 0;
    bool Settled = false;
    // The head, as registered.
    QDate RepairDate;
    QString CarNo, CarOwner, Phone, Address, Fault, Memo, Oil, Quote;
    QString Mileage;   // empty when none was typed
    QString AccepterName, OperatorName;
    // The money. Due is parts + labour - discount as it stands now (for a settled order the
    // same as fixed at its checkout); Owed = Due - Paid (negative: more was paid than is due).
    QString PartsTotal, LabourTotal, Total, Discount, Due, Paid, Owed, Earnest;
    qint64 PartsCents = 0, LabourCents = 0, DiscountCents = 0, DueCents = 0, PaidCents = 0;
    QDateTime SettleTime;   // invalid while open
    QString SettlerName;
    QVector<TSalesLineRead> Parts;
    QVector<TLabourLineRead> Labour;
    QVector<TPaymentRead> Payments;   // in the order they were taken
    int Reversals = 0;   // how often it was reopened
};

// The order of that ID with its lines and payments; nothing when there is none. Throws TFbError.
std::optional<TOrderMoney> ReadOrderMoney(TConPool& pool, qint64 repairId);

// ---- The checkout ------------------------------------------------------------------------------

struct TLabourLine {
    QString Item;   // 项目, required, up to 64 characters
    QString Hours;   // 工时, 0 to 999.99, may be empty
    QString Rate;   // 单价, may be empty
    QString Amount;   // 金额; empty: hours x rate (both needed then)
    qint64 WorkerId = 0;   // 维修工, an employee in service; 0: none
};

struct TCheckout {
    qint64 RepairId = 0;
    qint64 OperatorId = 0;   // the logged-in user
    bool Settle = false;   // 保存 (settle) or 暂存 (record the lines, the order stays open)
    QString Mileage;   // 里程, whole km; empty leaves the order's as it is
    QString Discount;   // 优惠; empty is 0
    // Lines added now. Parts leave their lots at once, as they always did.
    QVector<TSalesLine> NewParts;
    QVector<TLabourLine> NewLabour;
    // Lines of the open order taken back (TB_SALES.ID, TB_LABOUR.ID): a part returns to the lot
    // it came from.
    QVector<qint64> RemovedParts;
    QVector<qint64> RemovedLabour;
    // 保存 only: what is paid now, by method (only the balance: change given is not recorded);
    // the refund's method when less is due than was paid (after 反结账).
    QVector<TPayShare> Payments;
    qint64 RefundMethodId = CashMethodId;
    // The amount due the window showed (empty: not checked). When the order changed meanwhile at
    // another desk the writer refuses rather than settle figures nobody saw.
    QString ShownDue;
};

struct TCheckoutSaved {
    TSalesSaved Parts;   // the bill of the parts added now (BillNo 0: none)
    QVector<qint64> LabourIds;
    QVector<qint64> PaymentIds;   // payments (or the refund) written now
    qint64 DueCents = 0, PaidCents = 0;   // after the save
    qint64 OwedCents() const { return DueCents - PaidCents; }
};

// What is wrong with the checkout before the database is asked: empty when none.
QString CheckCheckout(const TCheckout& checkout);
// Throws TBillRefused (nothing written) or TFbError. Refusals: the order is gone or already
// settled ("维修单 N 已经结账"), a line taken back that is not the order's, a line whose lot is
// short or gone, a discount above the total, more paid than is owed, a payment by a method that
// does not exist, the due changed since it was shown.
TCheckoutSaved SaveCheckout(TConPool& pool, const TCheckout& checkout);

// ---- Collecting what is owed (收款) ----------------------------------------------------------

// Payments of a settled order that still owes; their sum may not exceed what is owed. Two desks
// collecting the same balance at once cannot both succeed. Throws TBillRefused or TFbError.
QVector<qint64> CollectPayment(TConPool& pool, qint64 repairId, const QVector<TPayShare>& shares, qint64 operatorId,
                               const QString& memo = QString());

// ---- Reversal (反结账) ---------------------------------------------------------------------------

// Reopens a settled order, logging who, when, why and the totals before. The payments stay on
// the order. Throws TBillRefused (no reason, not settled, gone) or TFbError.
void ReverseCheckout(TConPool& pool, qint64 repairId, const QString& reason, qint64 operatorId);

// ---- Counter sales ---------------------------------------------------------------------------

// A counter sale with its payment: the shares must add up to the bill's total exactly (the
// window gives change for cash); a bill of total 0 takes none. One transaction. Throws
// TBillRefused or TFbError.
TSalesSaved SaveSalesBill(TConPool& pool, const TSalesBill& bill, const QVector<TPayShare>& shares);
// The total of the lines as typed, in cents (the lines already checked).
qint64 SalesLinesCents(const QVector<TSalesLine>& lines);
// The payments of a counter-sales bill, in order. Throws TFbError.
QVector<TPaymentRead> ReadSalesPayments(TConPool& pool, qint64 billNo);

// ---- Checks for tests and audits ----------------------------------------------------------

// Orders whose PAID differs from the sum of their payments (or EARNEST from their deposits),
// and counter bills whose payments differ from what they sold less their returns (nothing for a
// voided bill), one Chinese sentence each; empty when all agree. Throws TFbError.
QStringList AuditMoney(TConPool& pool);
