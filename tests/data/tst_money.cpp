// The money of a repair against a real database: deposits, the checkout's 暂存 and 保存 with
// labour and split payments, 挂账 and 收款, 反结账 with the refund of an excess, counter-sales
// payments. After every path an order's PAID is the sum of its payments and the stock adds up;
// payment rows cannot be changed; settled orders are refused by the procedures; a refused
// document leaves nothing behind; two desks collecting one balance cannot both succeed.
#include "Bills.h"
#include "ConPool.h"
#include "DbFixture.h"
#include "Desks.h"
#include "FbClient.h"
#include "Money.h"
#include "Session.h"
#include "Values.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>

namespace {

using TestValues::I;
using TestValues::T;

// Matches the employee MakeRows inserts with STATUS 0; it serves as operator, settler and worker,
// which is why SETTLER_ID, OPERATOR_ID and WORKER_ID read back as 2.
constexpr qint64 Clerk = 2;   // an employee in service
// Matches the employee inserted with STATUS 1; the "worker" refusal row expects the checkout to
// reject this ID as a worker (编号 3).
constexpr qint64 Gone = 3;   // an employee who has left
// Payment-method IDs; method 2 reads back as 微信 on the refund in everyPathKeepsTheSums, and the
// refusals use 99 as a method that does not exist.
constexpr qint64 WeChat = 2;
constexpr qint64 Alipay = 3;

using TestValues::Scalar;
using TestValues::Text;

// Parts 5 and 9 with a lot each (10 at 8.00, 2 at 100.00), two employees, order 7.
void MakeRows(TConPool& pool, TFbConnection& c)
{
    // Fixed IDs so the storage bill below can name commodities 5 and 9; both must exist before
    // SaveStorageBill runs.
    c.Execute(QStringLiteral("INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (5, '机油滤清器', 0, 0)"));
    c.Execute(QStringLiteral("INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (9, '刹车盘', 0, 0)"));
    // Employee 2 is in service (STATUS 0); employee 3 has left (STATUS 1).
    c.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS) VALUES (2, '王师傅', 0)"));
    c.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS) VALUES (3, '赵离职', 1)"));
    // Order 7 is written with an explicit ID and no money, so every test starts with one open
    // order that has nothing paid.
    c.Execute(QStringLiteral(
        "INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE) VALUES (7, '京A12345', '张三', '13800000000')"));
    // Advances the repair generator by 100, so orders numbered later by SP_UD_REPAIR land above
    // 100 rather than on the hand-written ID 7; everyPathKeepsTheSums checks order > 100.
    c.Execute(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 100) FROM RDB$DATABASE"));
    // Goes through the application's own storage writer, so the lots and their stock rows are made
    // as in normal use rather than by hand.
    TStorageBill in;
    in.OperatorId = 1;
    in.Lines = {{5, QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("12")},
                {9, QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("150")}};
    // The two lines become lots 1 and 2 in line order, which Filter and Disc below rely on;
    // swapping the lines would swap the lots.
    SaveStorageBill(pool, in);
}

// The lots of part 5 and part 9.
constexpr qint64 Filter = 1;
// Lot of part 9, holding 2 after MakeRows; lineOfACarriedLot empties it completely.
constexpr qint64 Disc = 2;

// Everything a refused document could have touched, as one text.
QString State(TFbConnection& c)
{
    // One row of text covering stock counts per lot, the row counts of the money tables, every
    // order's money columns and the current value of four generators (GEN_ID with step 0 reads
    // without drawing). If two snapshots are equal, no row changed and no number was drawn.
    // MILEAGE is coalesced to -1 so a NULL still shows in the list.
    return Text(c, QStringLiteral(
                       "SELECT (SELECT LIST(ID || ':' || STOCK_COUNT) FROM TB_STOCK), (SELECT COUNT(*) FROM TB_SALES), "
                       "(SELECT COUNT(*) FROM TB_LABOUR), (SELECT COUNT(*) FROM TB_PAYMENT), "
                       "(SELECT COUNT(*) FROM TB_REPAIR_REVERSAL), "
                       "(SELECT LIST(ID || ':' || IS_PAY || ':' || PAID || ':' || EARNEST || ':' || DUE || ':' || "
                       "DISCOUNT || ':' || COALESCE(MILEAGE, -1)) FROM TB_REPAIR), "
                       "GEN_ID(GEN_SALES_BILL_NO, 0), GEN_ID(GEN_SALES_ID, 0), GEN_ID(GEN_LABOUR_ID, 0), "
                       "GEN_ID(GEN_PAYMENT_ID, 0) FROM RDB$DATABASE"));
}

// Registers or corrects an order through the procedure, as the repair window does.
qint64 SaveOrder(TFbConnection& c, qint64 id, const char* earnest, qint64 method = 1, qint64 mileage = -1)
{
    // The earnest text goes through the same decimal parser the client uses; the parse result is
    // not checked, so callers pass only valid amounts such as "200".
    TFbValue e;
    TFbValue::ParseDecimal(QLatin1String(earnest), &e);
    // The procedure's SUCESS column carries the order's ID on success (a new one when id is 0) and
    // 0 when it refuses, as settledOrdersRefusedByProcedures checks. A negative mileage is passed
    // as NULL.
    return Scalar(c,
                  QStringLiteral("SELECT SUCESS FROM SP_UD_REPAIR(?, '京A12345', '张三', '13800000000', '', 0, '异响', "
                                 "?, 500, 1, ?, '', ?, ?)"),
                  {I(id), e, I(Clerk), mileage < 0 ? TFbValue() : I(mileage), I(method)});
}

// Settle false is a 暂存 (draft), true a 保存 (settle); every checkout here is operated by Clerk.
TCheckout Checkout(qint64 order, bool settle)
{
    TCheckout c;
    c.RepairId = order;
    c.OperatorId = Clerk;
    c.Settle = settle;
    return c;
}

// "Y" with the refusal's text, or "N".
template <class F> QString Refusal(F&& f)
{
    // Only TBillRefused is caught, so a database error or any other exception still escapes and
    // fails the test. When f finishes, the result is an empty QString, which the tests compare
    // against an empty expectation.
    try {
        f();
    } catch (const TBillRefused& e) {
        return e.Text();
    }
    return QString();
}

// A desk for the race: "P order amount" collects; answers "OK" or "REFUSED <text>".
int RunDesk(const QString& location)
{
    // Runs in a child process with a pool of its own, so the two desks in
    // twoDesksCollectOneBalance hold separate connections and really compete.
    TConPool pool;
    pool.SetOperator(AdministratorOperator());
    try {
        pool.Open(location);
    } catch (const std::exception& e) {
        // An open failure is reported as one ERR line, and the child exits with 1.
        std::printf("ERR %s\n", e.what());
        return 1;
    }
    // Each input line arrives as words; the lambda's return value is the answer line sent back to
    // the parent.
    return ServeCommands([&](const QStringList& w) {
        // Anything but exactly three words starting with "P" is answered with an error instead of
        // being guessed at.
        if (w.size() != 3 || w[0] != QLatin1String("P"))
            return QStringLiteral("ERR what?");
        try {
            // The whole amount is one cash share; toLongLong yields 0 for an order that is not a
            // number.
            CollectPayment(pool, w[1].toLongLong(), {{CashMethodId, w[2]}}, Clerk);
            return QStringLiteral("OK");
        } catch (const TBillRefused& e) {
            // A refusal is an expected answer in the race; its text follows the REFUSED word the
            // parent filters on.
            return QStringLiteral("REFUSED ") + e.Text();
        } catch (const std::exception& e) {
            // simplified() folds any line breaks in the message into spaces, so each command gets
            // exactly one answer line.
            return QStringLiteral("ERR ") + QString::fromUtf8(e.what()).simplified();
        }
    });
}

}   // namespace

// init and cleanup run around every test function and every data row, so each starts from a
// freshly set-up database holding MakeRows's rows.
class TestMoney : public QObject {
    Q_OBJECT

    TDbFixture Db;

    // The two audits return one line per disagreement (PAID against the payments, stock against
    // its movements); an empty list means the sums hold, and the lines are joined into the failure
    // message otherwise.
    void CheckSums()
    {
        const QStringList money = AuditMoney(Db.Pool());
        QVERIFY2(money.isEmpty(), qPrintable(money.join(QLatin1Char('\n'))));
        const QStringList stock = AuditStock(Db.Pool());
        QVERIFY2(stock.isEmpty(), qPrintable(stock.join(QLatin1Char('\n'))));
    }

private slots:
    void init()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        // Db.Look() is a direct connection used for raw SQL and checks, apart from the pool the
        // writers use.
        MakeRows(Db.Pool(), Db.Look());
    }
    void cleanup() { Db.TearDown(); }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        // The refusal text starts with the field label passed to ParseAmount, 优惠 here.
        QTest::addColumn<qint64>("cents");   // -1: refused
        QTest::addColumn<QString>("refusal");
        QTest::newRow("whole") << "1200" << qint64(120000) << "";
        QTest::newRow("one place") << "35.5" << qint64(3550) << "";
        QTest::newRow("two places") << "0.07" << qint64(7) << "";
        QTest::newRow("empty is 0") << "" << qint64(0) << "";
        QTest::newRow("three places") << "1.999" << qint64(-1) << "优惠 只能是数字，最多两位小数：1.999";
        QTest::newRow("negative") << "-5" << qint64(-1) << "优惠 只能是数字，最多两位小数：-5";
        QTest::newRow("letters") << "五十" << qint64(-1) << "优惠 只能是数字，最多两位小数：五十";
        // Ten trillion yuan is refused as too big rather than as a bad number.
        QTest::newRow("too big") << "10000000000000" << qint64(-1) << "优惠 太大：10000000000000";
        // Eighteen digits whose cents overflow 64 bits and wrap round to 84: not 0.84 yuan.
        QTest::newRow("wraps round") << "184467440737095517" << qint64(-1) << "优惠 太大：184467440737095517";
    }

    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(QString, refusal);
        // Starts at -1 and is compared only for accepted rows, since a refusal promises nothing
        // about it.
        qint64 got = -1;
        QCOMPARE(ParseAmount(text, QStringLiteral("优惠"), &got), refusal);
        if (cents >= 0)
            QCOMPARE(got, cents);
        // Accepted rows format their own cents, e.g. 3550 gives "35.50"; refused rows instead
        // check that a negative formats with its sign, -250 giving "-2.50".
        QCOMPARE(CentsText(cents >= 0 ? cents : -250), cents >= 0 ? QString::number(cents / 100.0, 'f', 2) : "-2.50");
    }

    // One order through every path, the sums checked after each step.
    void everyPathKeepsTheSums()
    {
        TFbConnection& look = Db.Look();
        // 定金 at registration, then corrected up and down: never a rewritten row.
        const qint64 order = SaveOrder(look, 0, "200", WeChat, 52000);
        QVERIFY(order > 100);
        CheckSums();
        // Raising the deposit to 300 adds a row of +100 instead of rewriting the first one.
        QCOMPARE(SaveOrder(look, order, "300", WeChat, 52000), order);
        // Lowering it to 250 adds a KIND 3 row of -50 in cash whose REFUND_OF names the latest
        // KIND 1 row; 200 + 100 - 50 = 250.
        QCOMPARE(SaveOrder(look, order, "250", CashMethodId, 52000), order);
        QCOMPARE(Text(look, QStringLiteral("SELECT KIND, METHOD_ID, AMOUNT, COALESCE(REFUND_OF, 0) FROM TB_PAYMENT "
                                           "WHERE REPAIR_ID = ? ORDER BY ID"),
                      {I(order)}),
                 QStringLiteral("1|2|200.00|0;1|2|100.00|0;3|1|-50.00|%1")
                     .arg(Scalar(look, QStringLiteral("SELECT MAX(ID) FROM TB_PAYMENT WHERE KIND = 1"))));
        // PAID and EARNEST both equal the sum of the three rows.
        QCOMPARE(Text(look, QStringLiteral("SELECT PAID, EARNEST, MILEAGE FROM TB_REPAIR WHERE ID = ?"), {I(order)}),
                 QStringLiteral("250.00|250.00|52000"));
        CheckSums();

        // 暂存: parts leave stock, labour is recorded, nothing is paid, the order stays open.
        TCheckout first = Checkout(order, false);
        // Mileage is text; the save turns it into the integer column, refusing decimals (see the
        // mileage row of refusals).
        first.Mileage = QStringLiteral("52100");
        // Two filters at 15 and one disc at 150: 30 + 150 in parts.
        first.NewParts = {{Filter, QStringLiteral("2"), QStringLiteral("15")}, {Disc, QStringLiteral("1"), QStringLiteral("150")}};
        // The first line is 1.5 hours at 120 = 180 with worker Clerk; the second gives only an
        // amount of 150 and no worker.
        first.NewLabour = {{QStringLiteral("更换刹车片"), QStringLiteral("1.5"), QStringLiteral("120"), QString(), Clerk},
                           {QStringLiteral("四轮定位"), QString(), QString(), QStringLiteral("150")}};
        const TCheckoutSaved draft = SaveCheckout(Db.Pool(), first);
        // 30 + 150 in parts plus 180 + 150 in labour = 510 yuan, held in cents.
        QCOMPARE(draft.DueCents, qint64(30 + 150 + 180 + 150) * 100);
        // A draft takes no money: IS_PAY stays 0 and PAID stays the 250 deposit, while the mileage
        // is already written.
        QCOMPARE(Text(look, QStringLiteral("SELECT IS_PAY, PAID, MILEAGE FROM TB_REPAIR WHERE ID = ?"), {I(order)}),
                 QStringLiteral("0|250.00|52100"));
        // Lot 1 went from 10 to 8, lot 2 from 2 to 1.
        QCOMPARE(Text(look, QStringLiteral("SELECT LIST(STOCK_COUNT) FROM (SELECT STOCK_COUNT FROM TB_STOCK ORDER BY ID)")),
                 QStringLiteral("8,1"));
        // Labour given only as an amount stores NULL hours and rate; COALESCE shows the missing
        // worker as 0.
        QCOMPARE(Text(look, QStringLiteral("SELECT ITEM_NAME, HOURS, RATE, AMOUNT, COALESCE(WORKER_ID, 0) FROM TB_LABOUR "
                                           "ORDER BY ID")),
                 QStringLiteral("更换刹车片|1.50|120.00|180.00|2;四轮定位|<null>|<null>|150.00|0"));
        CheckSums();

        // The disc taken back: it returns to its lot.
        TCheckout second = Checkout(order, false);
        // LineIds follow the order of NewParts, so index 1 is the disc.
        second.RemovedParts = {draft.Parts.LineIds[1]};
        SaveCheckout(Db.Pool(), second);
        // Lot 2 is back at 2.
        QCOMPARE(Text(look, QStringLiteral("SELECT LIST(STOCK_COUNT) FROM (SELECT STOCK_COUNT FROM TB_STOCK ORDER BY ID)")),
                 QStringLiteral("8,2"));
        CheckSums();

        // 保存 with a discount and a split payment that leaves 50 owed (挂账).
        const std::optional<TOrderMoney> open = ReadOrderMoney(Db.Pool(), order);
        QVERIFY(open && !open->Settled);
        QCOMPARE(open->Due, QStringLiteral("360.00"));   // 30 + 180 + 150
        TCheckout settle = Checkout(order, true);
        // ShownDue must equal what the database computes after the discount, 360 - 10 = 350, or
        // the save is refused as changed elsewhere.
        settle.Discount = QStringLiteral("10");
        settle.ShownDue = QStringLiteral("350");
        // The WeChat share with an empty amount writes no row, hence two payment IDs; paid becomes
        // 250 + 20 + 30 = 300, leaving 50 owed.
        settle.Payments = {{CashMethodId, QStringLiteral("20")}, {Alipay, QStringLiteral("30")}, {WeChat, QString()}};
        const TCheckoutSaved settled = SaveCheckout(Db.Pool(), settle);
        QCOMPARE(settled.PaymentIds.size(), 2);
        QCOMPARE(settled.OwedCents(), qint64(5000));
        QCOMPARE(Text(look, QStringLiteral("SELECT IS_PAY, DUE, PAID, DISCOUNT, SETTLER_ID FROM TB_REPAIR WHERE ID = ?"),
                      {I(order)}),
                 QStringLiteral("1|350.00|300.00|10.00|2"));
        // The receivables view lists the order with exactly 50 owed.
        QCOMPARE(Scalar(look, QStringLiteral("SELECT COUNT(*) FROM V_RECEIVABLE WHERE ID = ? AND OWED = 50"), {I(order)}),
                 qint64(1));
        CheckSums();

        // 收款 of the balance: more is refused, the rest is taken.
        QCOMPARE(Refusal([&] { CollectPayment(Db.Pool(), order, {{WeChat, QStringLiteral("60")}}, Clerk); }),
                 QStringLiteral("收款 60.00 元超过欠款 50.00 元。"));
        // The last argument is an optional note stored with the collection.
        CollectPayment(Db.Pool(), order, {{WeChat, QStringLiteral("50")}}, Clerk, QStringLiteral("月底结清"));
        // Once the balance is paid the order leaves the receivables view, and a further collection
        // is refused below.
        QCOMPARE(Scalar(look, QStringLiteral("SELECT COUNT(*) FROM V_RECEIVABLE WHERE ID = ?"), {I(order)}), qint64(0));
        QCOMPARE(Refusal([&] { CollectPayment(Db.Pool(), order, {{WeChat, QStringLiteral("1")}}, Clerk); }),
                 QStringLiteral("维修单 %1 没有欠款。").arg(order));
        CheckSums();

        // 反结账: logged with the totals before; the payments stay.
        QCOMPARE(Refusal([&] { ReverseCheckout(Db.Pool(), order, QStringLiteral("  "), Clerk); }),
                 QStringLiteral("请填写反结账的原因。"));
        ReverseCheckout(Db.Pool(), order, QStringLiteral("四轮定位没有做"), Clerk);
        // The log keeps the totals from before: parts 30, labour 180 + 150 = 330, discount 10, due
        // 350, and paid 300 + 50 = 350.
        QCOMPARE(Text(look, QStringLiteral("SELECT REPAIR_ID, OPERATOR_ID, REASON, PARTS_BEFORE, LABOUR_BEFORE, "
                                           "DISCOUNT_BEFORE, DUE_BEFORE, PAID_BEFORE FROM TB_REPAIR_REVERSAL")),
                 QStringLiteral("%1|2|四轮定位没有做|30.00|330.00|10.00|350.00|350.00").arg(order));
        // The order reopens with IS_PAY 0 and no settle time, while its payments and PAID stay
        // untouched.
        QCOMPARE(Text(look, QStringLiteral("SELECT IS_PAY, PAID, SETTLE_TIME FROM TB_REPAIR WHERE ID = ?"), {I(order)}),
                 QStringLiteral("0|350.00|<null>"));
        // An order that is open again cannot be reversed a second time.
        QCOMPARE(Refusal([&] { ReverseCheckout(Db.Pool(), order, QStringLiteral("再来"), Clerk); }),
                 QStringLiteral("维修单 %1 尚未结账，不需要反结账。").arg(order));
        CheckSums();

        // The labour not done is taken off; 保存 gives the excess back as a refund.
        const std::optional<TOrderMoney> reopened = ReadOrderMoney(Db.Pool(), order);
        // Labour[1] is the second line, 四轮定位, which was never done.
        QVERIFY(reopened && reopened->Labour.size() == 2);
        TCheckout again = Checkout(order, true);
        again.RemovedLabour = {reopened->Labour[1].Id};
        again.Discount = QStringLiteral("10");
        // The method through which the excess is paid back.
        again.RefundMethodId = WeChat;
        // The new due is 30 + 180 - 10 = 200 while 350 has been paid, so any further payment is
        // refused.
        QCOMPARE(Refusal([&] {
                     TCheckout paying = again;
                     paying.Payments = {{CashMethodId, QStringLiteral("1")}};
                     SaveCheckout(Db.Pool(), paying);
                 }),
                 QStringLiteral("本单已收 350.00 元，多于应收 200.00 元，不能再收款。"));
        // Saving without payments writes one refund row for the excess, 350 - 200 = 150.
        const TCheckoutSaved refunded = SaveCheckout(Db.Pool(), again);
        QCOMPARE(refunded.PaymentIds.size(), 1);
        QCOMPARE(Text(look, QStringLiteral("SELECT KIND, METHOD_ID, AMOUNT FROM TB_PAYMENT WHERE ID = ?"),
                      {I(refunded.PaymentIds[0])}),
                 QStringLiteral("3|2|-150.00"));
        // PAID becomes 350 - 150 = 200, equal to DUE.
        QCOMPARE(Text(look, QStringLiteral("SELECT IS_PAY, DUE, PAID FROM TB_REPAIR WHERE ID = ?"), {I(order)}),
                 QStringLiteral("1|200.00|200.00"));
        CheckSums();

        // Read back as the checkout window and the slip show it.
        const std::optional<TOrderMoney> m = ReadOrderMoney(Db.Pool(), order);
        QVERIFY(m && m->Settled);
        QCOMPARE(QStringList({m->PartsTotal, m->LabourTotal, m->Discount, m->Due, m->Paid, m->Owed, m->Mileage}),
                 QStringList({"30.00", "180.00", "10.00", "200.00", "200.00", "0.00", "52100"}));
        // Deposit 200, +100, -50, cash 20, Alipay 30, collection 50 and refund -150: seven rows
        // summing to 200.
        QCOMPARE(m->Payments.size(), 7);
        QCOMPARE(m->Payments.last().KindName, QStringLiteral("退款"));
        QCOMPARE(m->Payments.last().MethodName, QStringLiteral("微信"));
        QCOMPARE(m->Labour[0].WorkerName, QStringLiteral("王师傅"));
        // One reversal was logged for this order.
        QCOMPARE(m->Reversals, 1);
    }

    // What the writers refuse: nothing is written, no sequence number is drawn.
    void refusals_data()
    {
        // Each row breaks one thing in an otherwise valid settle of order 7: one filter at 10 plus
        // labour of 1 × 120 = 130, paid 130 in cash.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("labour without item") << "noitem" << "工时第 2 行没有填写项目。";
        // With the rate cleared, hours alone give no amount.
        QTest::newRow("labour without amount") << "noamount" << "工时第 1 行没有金额（请填写金额，或同时填写工时和单价）。";
        QTest::newRow("hours over 999.99") << "hours" << "工时第 1 行的工时“1000”必须在 0 到 999.99 之间。";
        QTest::newRow("worker who left") << "worker" << "工时第 1 行的维修工（编号 3）不存在或已离职，请重新选择。";
        // 500 is more than the 130 total.
        QTest::newRow("discount above total") << "discount" << "优惠 500.00 元不能大于合计 130.00 元。";
        // 100 + 31 = 131 exceeds the 130 due.
        QTest::newRow("paying more than due") << "overpay" << "本次收款 131.00 元超过应收余额 130.00 元。";
        QTest::newRow("payment while 暂存") << "draftpay" << "暂存不收款：收款请在结账（保存）时填写。";
        QTest::newRow("unknown method") << "method" << "付款方式（编号 99）不存在，请重新选择。";
        // The window showed 100 while the database computes 130.
        QTest::newRow("due changed elsewhere") << "shown"
                                               << "维修单 7 已在其他工作站改动，应收现为 130.00 元（结账窗口显示 100.00 元）。"
                                                  "请关闭结账窗口后重新打开。";
        QTest::newRow("mileage with decimals") << "mileage" << "里程 只能是整数：12.5";
        QTest::newRow("line of another order") << "removed" << "材料明细 999 不属于维修单 7（可能已被取回），请重新打开结账。";
        QTest::newRow("missing order") << "order" << "维修单 77 不存在（可能已被删除）。";
        // Order 7 is open, so collecting on it is refused and left to the checkout window.
        QTest::newRow("collect an open order") << "collect" << "维修单 7 尚未结账，请在结账窗口收款。";
        QTest::newRow("reverse without reason") << "reverse" << "请填写反结账的原因。";
        // Two filters at 15 make 30, but only 20 is paid.
        QTest::newRow("counter sale paid short") << "sale" << "收款合计 20.00 元与销售金额 30.00 元不符。";
    }

    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, refusal);
        // Snapshot taken first; the compare at the end proves that the refused call left
        // everything as it was, generators included.
        const QString before = State(Db.Look());
        TCheckout c = Checkout(7, true);
        c.NewParts = {{Filter, QStringLiteral("1"), QStringLiteral("10")}};
        c.NewLabour = {{QStringLiteral("常规保养"), QStringLiteral("1"), QStringLiteral("120"), QString()}};
        c.Payments = {{CashMethodId, QStringLiteral("130")}};
        if (what == "noitem")
            c.NewLabour << TLabourLine{QStringLiteral(" "), QString(), QString(), QStringLiteral("10")};
        else if (what == "noamount")
            c.NewLabour[0].Rate.clear();
        else if (what == "hours")
            c.NewLabour[0].Hours = QStringLiteral("1000");
        else if (what == "worker")
            c.NewLabour[0].WorkerId = Gone;
        else if (what == "discount")
            c.Discount = QStringLiteral("500");
        else if (what == "overpay")
            c.Payments = {{CashMethodId, QStringLiteral("100")}, {WeChat, QStringLiteral("31")}};
        else if (what == "draftpay")
            c.Settle = false;
        else if (what == "method")
            c.Payments = {{99, QStringLiteral("130")}};
        else if (what == "shown")
            c.ShownDue = QStringLiteral("100");
        else if (what == "mileage")
            c.Mileage = QStringLiteral("12.5");
        else if (what == "removed")
            c.RemovedParts = {999};
        else if (what == "order")
            c.RepairId = 77;
        // Only one writer runs per row: the three rows that aim at other writers ignore the
        // prepared checkout.
        const QString got = Refusal([&] {
            if (what == "collect")
                CollectPayment(Db.Pool(), 7, {{CashMethodId, QStringLiteral("10")}}, Clerk);
            else if (what == "reverse")
                ReverseCheckout(Db.Pool(), 7, QString(), Clerk);
            else if (what == "sale")
                SaveSalesBill(Db.Pool(), TSalesBill{Clerk, {{Filter, QStringLiteral("2"), QStringLiteral("15")}}},
                              {{CashMethodId, QStringLiteral("20")}});
            else
                SaveCheckout(Db.Pool(), c);
        });
        QCOMPARE(got, refusal);
        QCOMPARE(State(Db.Look()), before);
    }

    // A counter sale's payment by method: split, in one piece with its lines.
    void counterSalePayment()
    {
        // 2 × 15 + 150.50 = 180.50, split as 80.50 in cash and 100 by Alipay.
        TSalesBill bill{Clerk, {{Filter, QStringLiteral("2"), QStringLiteral("15")}, {Disc, QStringLiteral("1"), QStringLiteral("150.50")}}};
        const TSalesSaved saved = SaveSalesBill(Db.Pool(), bill, {{CashMethodId, QStringLiteral("80.50")}, {Alipay, QStringLiteral("100")}});
        const QVector<TPaymentRead> paid = ReadSalesPayments(Db.Pool(), saved.BillNo);
        QCOMPARE(paid.size(), 2);
        // Read back in entry order, method names with amounts formatted to two decimals.
        QCOMPARE(paid[0].MethodName + paid[0].Amount + paid[1].MethodName + paid[1].Amount,
                 QStringLiteral("现金80.50支付宝100.00"));
        // Counter-sale payments carry no order, only their bill number.
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT WHERE REPAIR_ID IS NOT NULL")), qint64(0));
        // The old way in, without shares, takes the whole amount in cash.
        const TSalesSaved cash = SaveSalesBill(Db.Pool(), TSalesBill{Clerk, {{Filter, QStringLiteral("1"), QStringLiteral("9.90")}}});
        // Without shares, the whole 9.90 is written as one row of method 1.
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT METHOD_ID, AMOUNT FROM TB_PAYMENT WHERE SALES_BILL_NO = ?"),
                      {I(cash.BillNo)}),
                 QStringLiteral("1|9.90"));
        CheckSums();
    }

    // Money rows are never changed, whoever asks; neither is the reversal log.
    void moneyRowsAreFixed_data()
    {
        // Each statement touches every row of its table, whoever runs it.
        QTest::addColumn<QString>("sql");
        QTest::newRow("update payment") << "UPDATE TB_PAYMENT SET AMOUNT = 1";
        QTest::newRow("delete payment") << "DELETE FROM TB_PAYMENT";
        QTest::newRow("update reversal") << "UPDATE TB_REPAIR_REVERSAL SET REASON = 'x'";
        QTest::newRow("delete reversal") << "DELETE FROM TB_REPAIR_REVERSAL";
    }

    void moneyRowsAreFixed()
    {
        QFETCH(QString, sql);
        // A deposit, a settle and a reversal make sure both tables hold rows to attack.
        const qint64 order = SaveOrder(Db.Look(), 0, "100");
        TCheckout c = Checkout(order, true);
        c.NewLabour = {{QStringLiteral("常规保养"), QString(), QString(), QStringLiteral("100")}};
        SaveCheckout(Db.Pool(), c);
        ReverseCheckout(Db.Pool(), order, QStringLiteral("改价"), Clerk);
        const QString before = State(Db.Look());
        // The null entry stands for the pool and the other for the direct connection, so each
        // statement is tried both ways.
        for (TFbConnection* c : {static_cast<TFbConnection*>(nullptr), &Db.Look()}) {
            try {
                if (c)
                    c->Execute(sql);
                else
                    Db.Pool().Execute(sql);
                // Reached only when the statement did not throw.
                QFAIL("changed a money row");
            } catch (const TFbError& e) {
                // Either marker in the database's message is accepted as the refusal.
                QVERIFY2(e.Text().contains(QStringLiteral("E_MONEY_ROW_FIXED")) || e.Text().contains(QStringLiteral("never changed")),
                         qPrintable(e.Text()));
            }
        }
        // Neither attempt may have left a trace.
        QCOMPARE(State(Db.Look()), before);
    }

    // The procedures themselves refuse a settled order, and an order with money on it.
    void settledOrdersRefusedByProcedures()
    {
        TFbConnection& look = Db.Look();
        // One open order with a deposit, one open order without money (which gets a draft labour
        // line), and order 7 settled for 50.
        const qint64 withDeposit = SaveOrder(look, 0, "100");
        const qint64 plain = SaveOrder(look, 0, "0");
        TCheckout draft = Checkout(plain, false);
        draft.NewLabour = {{QStringLiteral("常规保养"), QString(), QString(), QStringLiteral("80")}};
        SaveCheckout(Db.Pool(), draft);
        TCheckout c = Checkout(7, true);
        c.NewLabour = {{QStringLiteral("故障诊断"), QString(), QString(), QStringLiteral("50")}};
        c.Payments = {{CashMethodId, QStringLiteral("50")}};
        SaveCheckout(Db.Pool(), c);

        const QString before = State(look);
        // The registration procedure returns 0 for a settled order instead of editing it.
        QCOMPARE(SaveOrder(look, 7, "0"), qint64(0));   // settled: not edited
        QCOMPARE(Scalar(look, QStringLiteral("SELECT SUCESS FROM SP_DEL_REPAIR(7)")), qint64(0));
        // An open order with money on it is refused deletion as well.
        QCOMPARE(Scalar(look, QStringLiteral("SELECT SUCESS FROM SP_DEL_REPAIR(?)"), {I(withDeposit)}), qint64(0));
        QCOMPARE(State(look), before);
        // Open and without money: it goes, with its labour lines.
        QCOMPARE(Scalar(look, QStringLiteral("SELECT SUCESS FROM SP_DEL_REPAIR(?)"), {I(plain)}), plain);
        QCOMPARE(Scalar(look, QStringLiteral("SELECT COUNT(*) FROM TB_LABOUR WHERE REPAIR_ID = ?"), {I(plain)}), qint64(0));
        CheckSums();
    }

    // A line taken back whose lot the carry-forward removed cannot return to stock: refused whole.
    void lineOfACarriedLot()
    {
        TCheckout draft = Checkout(7, false);
        // Both discs of lot 2 are taken, leaving the lot at zero.
        draft.NewParts = {{Disc, QStringLiteral("2"), QStringLiteral("150")}};
        const TCheckoutSaved saved = SaveCheckout(Db.Pool(), draft);
        // The carry-forward removes the emptied lot, as the next check confirms.
        CarryForwardStock(Db.Pool());
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE ID = ?"), {I(Disc)}), qint64(0));
        const QString before = State(Db.Look());
        TCheckout back = Checkout(7, false);
        // Every line is taken back; the refusal names the first one and nothing of the draft
        // changes.
        back.RemovedParts = saved.Parts.LineIds;
        QCOMPARE(Refusal([&] { SaveCheckout(Db.Pool(), back); }),
                 QStringLiteral("材料明细 %1 的库存批次已经结转，不能退回库存。").arg(saved.Parts.LineIds[0]));
        QCOMPARE(State(Db.Look()), before);
    }

    // Two desks collect the same balance at once: one payment, one refusal, never both.
    void twoDesksCollectOneBalance()
    {
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int k = 0; k < 2; ++k) {
            // Each desk is this same test program started again with --desk and the database
            // location, which main sends to RunDesk.
            desks.push_back(StartDesk(QStringLiteral("--desk"), Db.Location()));
            QVERIFY(desks.back());
        }
        // Each round has 100 owed; even rounds send 60 twice (the second exceeds the 40 left), odd
        // rounds 100 twice (the second finds no debt). Either way, one OK and one REFUSED.
        for (int round = 0; round < 8; ++round) {
            const qint64 order = SaveOrder(Db.Look(), 0, "0");
            TCheckout c = Checkout(order, true);
            c.NewLabour = {{QStringLiteral("常规保养"), QString(), QString(), QStringLiteral("100")}};
            SaveCheckout(Db.Pool(), c);   // 100 owed
            for (auto& d : desks)
                d->write(QStringLiteral("P %1 %2\n").arg(order).arg(round % 2 ? 100 : 60).toUtf8());
            QStringList answers;
            for (auto& d : desks)
                answers << ReadDeskLine(*d);
            const QString all = answers.join(QLatin1String(" / "));
            QVERIFY2(answers.filter(QStringLiteral("OK")).size() == 1, qPrintable(all));
            QVERIFY2(answers.filter(QStringLiteral("REFUSED")).size() == 1, qPrintable(all));
            // Exactly one payment row exists: the zero deposit and the settle wrote none, and the
            // losing desk none.
            QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT WHERE REPAIR_ID = ?"), {I(order)}),
                     qint64(1));
        }
        for (auto& d : desks)
            StopDesk(*d);
        CheckSums();
    }
};

// A hand-written main in place of QTEST_MAIN so that a desk child is served before any test setup;
// only the exact form "--desk <location>" selects that.
int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--desk") == 0)
        return RunDesk(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestMoney test;
    // Sets the test source path as QTEST_MAIN would, before the test object runs.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_money.moc"
