// Taking back saved bills against a real database: a counter sale voided (its stock back, its
// payments refunded by method), parts of a counter sale and of a settled order returned, a
// stock-in bill voided or, once used, its shelf sent back to the supplier, and a voided stock-in
// bill typed again. After every path the stock and the money audits are clean; every write
// leaves exactly one log row and a refused one none; a bill cannot be voided twice, also not by
// two desks at once; the correction rows cannot be changed.
#include "Bills.h"
#include "ConPool.h"
#include "Corrections.h"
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

constexpr qint64 Clerk = 2;
constexpr qint64 WeChat = 2;
constexpr qint64 Filter = 5;   // a part
constexpr qint64 Disc = 9;   // another

using TestValues::Scalar;
using TestValues::Text;

// Runs f and returns the text of the TBillRefused it throws, or an empty string when f finishes;
// any other exception is not caught here, so it fails the test instead of passing as a refusal.
template <class F> QString Refusal(F&& f)
{
    try {
        f();
    } catch (const TBillRefused& e) {
        return e.Text();
    }
    return QString();
}


// A desk for the race: "V bill" voids; answers "OK" or "REFUSED <text>".
int RunDesk(const QString& location)
{
    // The desk runs in its own process with its own pool on the given database, so the two desks
    // void as separate connections; it acts as the administrator, whose voids the parent expects
    // to get past the rights check.
    TConPool pool;
    pool.SetOperator(AdministratorOperator());
    try {
        pool.Open(location);
    } catch (const std::exception& e) {
        std::printf("ERR %s\n", e.what());
        return 1;
    }
    // Only "V <bill>" is accepted; a refusal is answered as REFUSED plus its text, and any other
    // error is squeezed onto one line by simplified so that one answer never spans two lines.
    return ServeCommands([&](const QStringList& w) {
        if (w.size() != 2 || w[0] != QLatin1String("V"))
            return QStringLiteral("ERR what?");
        try {
            // toLongLong gives 0 for a word that is not a number, so a bad bill number reaches
            // VoidSalesBill as bill 0.
            VoidSalesBill(pool, w[1].toLongLong(), QStringLiteral("两台同时作废"));
            return QStringLiteral("OK");
        } catch (const TBillRefused& e) {
            return QStringLiteral("REFUSED ") + e.Text();
        } catch (const std::exception& e) {
            return QStringLiteral("ERR ") + QString::fromUtf8(e.what()).simplified();
        }
    });
}

}   // namespace

// init gives every test a fresh database and cleanup tears it down, so no test sees another's
// stock, payments or log rows.
class TestCorrections : public QObject {
    Q_OBJECT

    TDbFixture Db;
    // Set by init from its stock-in bill: FilterLot starts at 10 and DiscLot at 2, and most tests
    // measure stock against these counts.
    qint64 InBill = 0;
    qint64 FilterLot = 0, DiscLot = 0;

    // Each audit returns its problems as lines; an empty list passes, and otherwise the joined
    // lines are the failure message.
    void CheckSums()
    {
        const QStringList money = AuditMoney(Db.Pool());
        QVERIFY2(money.isEmpty(), qPrintable(money.join(QLatin1Char('\n'))));
        const QStringList stock = AuditStock(Db.Pool());
        QVERIFY2(stock.isEmpty(), qPrintable(stock.join(QLatin1Char('\n'))));
    }

    // The current STOCK_COUNT of one stock row, looked up by its id.
    qint64 Lot(qint64 id) { return Scalar(Db.Look(), QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = ?"), {I(id)}); }
    // Counting every log row lets a test check that one write added exactly one row.
    qint64 LogRows() { return Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG")); }
    // The newest log row: function|action|record.
    QString LastLog()
    {
        // Highest ID first, so this is the newest row; the expected strings carry four parts
        // joined by '|', the last being the employee id.
        return Text(Db.Look(), QStringLiteral("SELECT FIRST 1 FUNCTION_NAME, ACTION_NAME, RECORD_KEY, EMPLOYEE_ID "
                                              "FROM TB_OPLOG ORDER BY ID DESC"));
    }
    // Everything a refused correction could have touched.
    QString State()
    {
        // One row from RDB$DATABASE that holds every stock count, the number of payment,
        // correction and log rows, and each order's PAID and DUE; if this text is equal before and
        // after a refused call, nothing was written.
        return Text(Db.Look(), QStringLiteral(
                                   "SELECT (SELECT LIST(ID || ':' || STOCK_COUNT) FROM TB_STOCK), "
                                   "(SELECT COUNT(*) FROM TB_PAYMENT), (SELECT COUNT(*) FROM TB_SALES_VOID), "
                                   "(SELECT COUNT(*) FROM TB_SALES_RETURN), (SELECT COUNT(*) FROM TB_STORAGE_VOID), "
                                   "(SELECT COUNT(*) FROM TB_SUPPLIER_RETURN), (SELECT COUNT(*) FROM TB_OPLOG), "
                                   "(SELECT LIST(ID || ':' || PAID || ':' || DUE) FROM TB_REPAIR) FROM RDB$DATABASE"));
    }

    // A counter sale of the filter, paid as given.
    qint64 Sell(qint64 count, const char* price, const QVector<TPayShare>& shares)
    {
        // Operator 1 sells from FilterLot; count and price go in as text. For example, Sell(3,
        // "12", {{cash, "20"}, {WeChat, "16"}}) is a 36.00 bill paid in two shares.
        TSalesBill bill;
        bill.OperatorId = 1;
        bill.Lines = {{FilterLot, QString::number(count), QLatin1String(price)}};
        return SaveSalesBill(Db.Pool(), bill, shares).BillNo;
    }

private slots:
    void init()
    {
        // Commodities 5 and 9 match Filter and Disc, employee 2 is the clerk, and order 7 is the
        // repair every checkout in these tests uses.
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        TFbConnection& c = Db.Look();
        c.Execute(QStringLiteral("INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (5, '机油滤清器', 0, 0)"));
        c.Execute(QStringLiteral("INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (9, '刹车盘', 0, 0)"));
        c.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS) VALUES (2, '王师傅', 0)"));
        c.Execute(QStringLiteral(
            "INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE) VALUES (7, '京A12345', '张三', '13800000000')"));
        // GEN_ID moves the repair generator forward by 100, away from the order inserted with the
        // explicit ID 7.
        c.Execute(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 100) FROM RDB$DATABASE"));
        TStorageBill in;
        in.OperatorId = 1;
        // The filter comes in as 10 at in-price 8 and the disc as 2 at in-price 100; LotIds follow
        // this line order.
        in.Lines = {{Filter, QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("12")},
                    {Disc, QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("150")}};
        const TStorageSaved saved = SaveStorageBill(Db.Pool(), in);
        InBill = saved.BillNo;
        FilterLot = saved.LotIds[0];
        DiscLot = saved.LotIds[1];
    }
    void cleanup() { Db.TearDown(); }

    // The bill writers each check the right and leave one log row; refused, none.
    void writersLogAndCheckRights()
    {
        // The stock-in made in init is already logged, under operator 1.
        QCOMPARE(LastLog(), QStringLiteral("配件入库|新增|%1|1").arg(InBill));
        const qint64 bill = Sell(1, "12", {{CashMethodId, QStringLiteral("12")}});
        QCOMPARE(LastLog(), QStringLiteral("配件销售|新增|%1|1").arg(bill));
        TCheckout c;
        c.RepairId = 7;
        c.OperatorId = 1;
        c.NewParts = {{DiscLot, QStringLiteral("1"), QStringLiteral("150")}};
        // One disc at 150 is added and the order saved; settling then takes 100 in cash and
        // CollectPayment takes the remaining 50 by WeChat, so 100 + 50 covers the 150 due.
        SaveCheckout(Db.Pool(), c);
        QCOMPARE(LastLog(), QStringLiteral("维修结账|保存|7|1"));
        c.NewParts.clear();
        c.Settle = true;
        c.Payments = {{CashMethodId, QStringLiteral("100")}};
        SaveCheckout(Db.Pool(), c);
        QCOMPARE(LastLog(), QStringLiteral("维修结账|结账|7|1"));
        CollectPayment(Db.Pool(), 7, {{WeChat, QStringLiteral("50")}}, 1);
        QCOMPARE(LastLog(), QStringLiteral("收款|收款|7|1"));
        // Reopening the settled order is logged under its own function name.
        ReverseCheckout(Db.Pool(), 7, QStringLiteral("少算工时"), 1);
        QCOMPARE(LastLog(), QStringLiteral("反结账|反结账|7|1"));
        CheckSums();

        // A clerk with no grants: each writer refuses before writing anything.
        TOperator clerk;
        // This clerk has no grants at all, so every writer below must refuse.
        clerk.Id = Clerk;
        clerk.Name = QStringLiteral("王师傅");
        Db.Pool().SetOperator(clerk);
        const QString before = State();
        TStorageBill in;
        in.Lines = {{Filter, QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("12")}};
        QCOMPARE(Refusal([&] { SaveStorageBill(Db.Pool(), in); }), QStringLiteral("权限不足！"));
        QCOMPARE(Refusal([&] { Sell(1, "12", {{CashMethodId, QStringLiteral("12")}}); }), QStringLiteral("权限不足！"));
        // c still has Settle set for order 7; only its payments are cleared before the refused
        // save.
        c.Payments.clear();
        QCOMPARE(Refusal([&] { SaveCheckout(Db.Pool(), c); }), QStringLiteral("权限不足！"));
        QCOMPARE(Refusal([&] { ReverseCheckout(Db.Pool(), 7, QStringLiteral("再改"), Clerk); }), QStringLiteral("权限不足！"));
        QCOMPARE(Refusal([&] { VoidSalesBill(Db.Pool(), bill, QStringLiteral("不要了")); }), QStringLiteral("权限不足！"));
        QCOMPARE(Refusal([&] { VoidStorageBill(Db.Pool(), InBill, QStringLiteral("录错")); }), QStringLiteral("权限不足！"));
        QCOMPARE(State(), before);
        // 新增 of 配件销售 sells but does not take back.
        clerk.Grants[RightIndex(TFunction::Sales)] = RightBit(rtRead) | RightBit(rtAppend);
        Db.Pool().SetOperator(clerk);
        const qint64 own = Sell(1, "12", {{CashMethodId, QStringLiteral("12")}});
        QCOMPARE(LastLog(), QStringLiteral("配件销售|新增|%1|%2").arg(own).arg(Clerk));
        QCOMPARE(Refusal([&] { VoidSalesBill(Db.Pool(), own, QStringLiteral("不要了")); }), QStringLiteral("权限不足！"));
        clerk.Grants[RightIndex(TFunction::Sales)] |= RightBit(rtAlter);
        Db.Pool().SetOperator(clerk);
        VoidSalesBill(Db.Pool(), own, QStringLiteral("不要了"));
        QCOMPARE(LastLog(), QStringLiteral("配件销售|作废|%1|%2").arg(own).arg(Clerk));
        CheckSums();
    }

    // A counter sale paid by two methods, voided: stock back, each payment refunded by its method.
    void voidCounterBill()
    {
        // 3 filters at 12 make 36.00, paid as 20 in cash and 16 by WeChat; the lot drops from 10
        // to 7.
        const qint64 bill = Sell(3, "12", {{CashMethodId, QStringLiteral("20")}, {WeChat, QStringLiteral("16")}});
        QCOMPARE(Lot(FilterLot), qint64(7));
        const qint64 logs = LogRows();
        // The reason is given with spaces around it; the stored REASON below has none.
        const TSalesVoided done = VoidSalesBill(Db.Pool(), bill, QStringLiteral("  客户不要了 "));
        // 3600 cents is the 20.00 cash share plus the 16.00 WeChat share.
        QCOMPARE(done.RefundedCents, qint64(3600));
        QCOMPARE(Lot(FilterLot), qint64(10));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT EMPLOYEE_ID, REASON FROM TB_SALES_VOID WHERE BILL_NO = ?"), {I(bill)}),
                 QStringLiteral("1|客户不要了"));
        // The self-join on REFUND_OF pairs each refund with the payment it reverses: kind 3, the
        // same method, and the amount negated, cash (method 1) first and WeChat (method 2) second.
        QCOMPARE(Text(Db.Look(),
                      QStringLiteral("SELECT R.KIND, R.METHOD_ID, R.AMOUNT, P.METHOD_ID, P.AMOUNT FROM TB_PAYMENT R "
                                     "JOIN TB_PAYMENT P ON P.ID = R.REFUND_OF WHERE R.SALES_BILL_NO = ? ORDER BY R.ID"),
                      {I(bill)}),
                 QStringLiteral("3|1|-20.00|1|20.00;3|2|-16.00|2|16.00"));
        QCOMPARE(LogRows(), logs + 1);
        QCOMPARE(LastLog(), QStringLiteral("配件销售|作废|%1|1").arg(bill));
        // Still listed, marked, counting nothing.
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT TOTAL_PRICE, NET_PRICE, GROSS_PROFIX, STATE FROM V_SALES_SUMMARY "
                                                "WHERE ID = ?"),
                      {I(bill)}),
                 QStringLiteral("36.00|0.00|0.00|已作废"));
        CheckSums();

        // Not twice: the refusal says who voided it and why; nothing written, no log row.
        const QString before = State();
        // The second void must say it cannot void again and quote the first reason.
        const QString again = Refusal([&] { VoidSalesBill(Db.Pool(), bill, QStringLiteral("再作废")); });
        QVERIFY2(again.contains(QStringLiteral("不能再次作废")) && again.contains(QStringLiteral("客户不要了")),
                 qPrintable(again));
        // A voided bill also refuses a return of its line.
        QVERIFY(Refusal([&] { ReturnSales(Db.Pool(), {bill, {{ReadSalesBillState(Db.Pool(), bill)->Lines[0].SalesId,
                                                               QStringLiteral("1")}},
                                                      CashMethodId, QStringLiteral("退一个")}); })
                    .contains(QStringLiteral("不能退货")));
        QCOMPARE(State(), before);
    }

    // Per row: the void reason, whether the bill comes from a checkout, whether its number is
    // pushed past any real bill, and how the refusal must begin; a %1 there is filled with the
    // bill number.
    void voidRefusals_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("repairBill");
        QTest::addColumn<bool>("unknownBill");
        QTest::addColumn<QString>("refusal");   // the start of it
        QTest::newRow("no reason") << "   " << false << false << "请填写作废原因。";
        // 129 characters against a limit of 128; the refusal reports both numbers.
        QTest::newRow("reason too long") << QString(129, QLatin1Char('x')) << false << false << "作废原因 最多 128 个字，现在 129 个字。";
        QTest::newRow("a checkout's parts") << "录错" << true << false << "销售单 %1 是维修单 7 结账时领用的配件";
        QTest::newRow("no such bill") << "录错" << false << true << "销售单 %1 不存在。";
    }

    void voidRefusals()
    {
        QFETCH(QString, reason);
        QFETCH(bool, repairBill);
        QFETCH(bool, unknownBill);
        QFETCH(QString, refusal);
        qint64 bill = 0;
        if (repairBill) {
            TCheckout c;
            c.RepairId = 7;
            c.OperatorId = 1;
            c.NewParts = {{FilterLot, QStringLiteral("2"), QStringLiteral("12")}};
            // Parts taken at a checkout are stored as a sales bill; voiding it directly is
            // refused, and the refusal must also point to reversing the checkout.
            bill = SaveCheckout(Db.Pool(), c).Parts.BillNo;
        } else {
            bill = Sell(2, "12", {{CashMethodId, QStringLiteral("24")}});
        }
        // The fresh database holds only the one or two bills made here, so adding 1000 gives a
        // number no bill has.
        if (unknownBill)
            bill += 1000;
        const QString before = State();
        const QString text = Refusal([&] { VoidSalesBill(Db.Pool(), bill, reason); });
        // The expected start has %1 filled with the number actually voided, including the shifted
        // one.
        QVERIFY2(text.startsWith(refusal.contains(QLatin1String("%1")) ? refusal.arg(bill) : refusal), qPrintable(text));
        if (repairBill)
            QVERIFY(text.contains(QStringLiteral("反结账")));
        QCOMPARE(State(), before);
    }

    // Two returns by another method, one too many, then the rest voided: every step adds up.
    void returnCounterThenVoid()
    {
        // 4 filters at 12 make 48.00 paid in cash; the lot goes from 10 to 6, and the return below
        // brings it to 7.
        const qint64 bill = Sell(4, "12", {{CashMethodId, QStringLiteral("48")}});
        const qint64 line = ReadSalesBillState(Db.Pool(), bill)->Lines[0].SalesId;
        // The refund goes out by WeChat although the bill was paid in cash: the return chooses its
        // own method.
        const TReturnSaved r = ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("1")}}, WeChat, QStringLiteral("坏了")});
        QCOMPARE(r.AmountCents, qint64(1200));
        QCOMPARE(r.RefundedCents, qint64(1200));
        QCOMPARE(Lot(FilterLot), qint64(7));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT SALES_ID, RETURN_COUNT, AMOUNT, EMPLOYEE_ID, REASON FROM TB_SALES_RETURN")),
                 QStringLiteral("%1|1|12.00|1|坏了").arg(line));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT METHOD_ID, AMOUNT FROM TB_PAYMENT WHERE ID = ?"), {I(r.RefundIds[0])}),
                 QStringLiteral("2|-12.00"));
        QCOMPARE(LastLog(), QStringLiteral("配件销售|退货|%1|1").arg(bill));
        // Net 36.00 is 48 less the 12 returned; gross profit 12.00 is the 3 kept times (12 − 8
        // in-price).
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT NET_PRICE, GROSS_PROFIX, STATE FROM V_SALES_SUMMARY WHERE ID = ?"),
                      {I(bill)}),
                 QStringLiteral("36.00|12.00|有退货"));
        CheckSums();

        // More than is left: refused with the numbers, nothing written.
        const QString before = State();
        // Sold 4, returned 1, so at most 3 more can go back, and 4 is refused with all four
        // numbers.
        QCOMPARE(Refusal([&] { ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("4")}}, CashMethodId, QStringLiteral("全退")}); }),
                 QStringLiteral("“机油滤清器”售出 4，已退 1，最多还能退 3，本次要退 4。"));
        QCOMPARE(Refusal([&] { ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("1")}}, CashMethodId, QString()}); }),
                 QStringLiteral("请填写退货原因。"));
        QCOMPARE(Refusal([&] { ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("0")}}, CashMethodId, QStringLiteral("x")}); }),
                 QStringLiteral("请填写要退货的数量。"));
        // Counts must be whole numbers; 1.5 is refused and named in the text.
        QCOMPARE(Refusal([&] { ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("1.5")}}, CashMethodId, QStringLiteral("x")}); }),
                 QStringLiteral("退货数量 只能是整数：1.5"));
        QCOMPARE(State(), before);

        // The void gives back what is left: 3 parts and 36 of the 48 paid.
        const TSalesVoided v = VoidSalesBill(Db.Pool(), bill, QStringLiteral("整单取消"));
        QCOMPARE(v.RefundedCents, qint64(3600));
        QCOMPARE(Lot(FilterLot), qint64(10));
        // The bill's payments now add up to 48 − 12 − 36 = 0; the sum is multiplied by 100 and
        // cast so it compares as whole cents.
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT CAST(SUM(AMOUNT) * 100 AS BIGINT) FROM TB_PAYMENT WHERE SALES_BILL_NO = ?"),
                        {I(bill)}),
                 qint64(0));
        CheckSums();
    }

    // A settled order's part returned: the due drops, what was paid above it goes back on the
    // order, PAID stays the sum of its payments; an open order's parts are refused here.
    void returnRepairPart()
    {
        // 2 filters at 12 plus 100 of labour make a due of 124; the lot drops from 10 to 8.
        TCheckout c;
        c.RepairId = 7;
        c.OperatorId = 1;
        c.NewParts = {{FilterLot, QStringLiteral("2"), QStringLiteral("12")}};
        c.NewLabour = {{QStringLiteral("换机油"), QString(), QString(), QStringLiteral("100")}};
        const qint64 bill = SaveCheckout(Db.Pool(), c).Parts.BillNo;
        const qint64 line = ReadSalesBillState(Db.Pool(), bill)->Lines[0].SalesId;
        const QString before = State();
        // Parts of an order that is not settled cannot be returned here; the refusal starts by
        // naming order 7.
        QVERIFY(Refusal([&] { ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("1")}}, CashMethodId, QStringLiteral("多领")}); })
                    .startsWith(QStringLiteral("维修单 7 尚未结账")));
        QCOMPARE(State(), before);

        TCheckout settle;
        settle.RepairId = 7;
        settle.OperatorId = 1;
        settle.Settle = true;
        // Settling pays exactly the 124 due in cash.
        settle.Payments = {{CashMethodId, QStringLiteral("124")}};
        SaveCheckout(Db.Pool(), settle);
        // Returning 1 filter refunds 12 by WeChat on order 7: DUE goes from 124 to 112 and PAID
        // from 124 to 112, and the lot goes back to 9.
        const TReturnSaved r =
            ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("1")}}, WeChat, QStringLiteral("多领了一个")});
        QCOMPARE(r.RefundedCents, qint64(1200));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT DUE, PAID FROM TB_REPAIR WHERE ID = 7")), QStringLiteral("112.00|112.00"));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT REPAIR_ID, KIND, METHOD_ID, AMOUNT FROM TB_PAYMENT WHERE ID = ?"),
                      {I(r.RefundIds[0])}),
                 QStringLiteral("7|3|2|-12.00"));
        QCOMPARE(Lot(FilterLot), qint64(9));
        CheckSums();

        // The order reopened and settled again counts the part as returned: nothing more to pay.
        ReverseCheckout(Db.Pool(), 7, QStringLiteral("核对"), 1);
        // The reopened order's due stays 112, so settling again with no new payments leaves
        // nothing owed against the 112 already paid.
        QCOMPARE(ReadOrderMoney(Db.Pool(), 7)->Due, QStringLiteral("112.00"));
        settle.Payments.clear();
        const TCheckoutSaved again = SaveCheckout(Db.Pool(), settle);
        QCOMPARE(again.OwedCents(), qint64(0));
        // A returned line stays: the checkout cannot take it back.
        ReverseCheckout(Db.Pool(), 7, QStringLiteral("再核对"), 1);
        TCheckout takeBack;
        takeBack.RepairId = 7;
        takeBack.OperatorId = 1;
        // Removing the returned line from the order is refused because a return is recorded
        // against it.
        takeBack.RemovedParts = {line};
        QVERIFY(Refusal([&] { SaveCheckout(Db.Pool(), takeBack); }).contains(QStringLiteral("已有退货记录")));
        CheckSums();
    }

    // An untouched stock-in bill voided, then typed again from what the void gave back.
    void voidStorageAndReopen()
    {
        // Nothing was sold from the bill, so the whole 10 and 2 leave the shelf and the void hands
        // back the bill's lines for typing again.
        const TStorageBill voided = VoidStorageBill(Db.Pool(), InBill, QStringLiteral("供应商开错单"));
        QCOMPARE(Lot(FilterLot), qint64(0));
        QCOMPARE(Lot(DiscLot), qint64(0));
        QCOMPARE(LastLog(), QStringLiteral("配件入库|作废|%1|1").arg(InBill));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT STATE FROM V_STORAGE_SUMMARY WHERE ID = ?"), {I(InBill)}),
                 QStringLiteral("已作废"));
        QCOMPARE(voided.Lines.size(), 2);
        QCOMPARE(voided.Lines[0].CommodityId, Filter);
        QCOMPARE(voided.Lines[0].Count, QStringLiteral("10"));
        QCOMPARE(voided.Lines[1].InPrice, QStringLiteral("100.00"));
        CheckSums();
        // A bill that is already voided refuses a second void.
        QVERIFY(Refusal([&] { VoidStorageBill(Db.Pool(), InBill, QStringLiteral("再来")); }).contains(QStringLiteral("不能再次作废")));
        // Nothing of a voided bill can be sold.
        TSalesBill sale;
        // The voided filter lot now holds 0, so even one filter fails with a shortage.
        sale.Lines = {{FilterLot, QStringLiteral("1"), QStringLiteral("12")}};
        QVERIFY(Refusal([&] { SaveSalesBill(Db.Pool(), sale); }).startsWith(QStringLiteral("库存数量不足")));

        // The returned lines are a ready bill; only the filter count changes, to 8, and the new
        // lot holds exactly that.
        TStorageBill again = voided;
        again.Lines[0].Count = QStringLiteral("8");
        const TStorageSaved reopened = SaveStorageBill(Db.Pool(), again);
        QCOMPARE(Lot(reopened.LotIds[0]), qint64(8));
        CheckSums();
    }

    // A stock-in bill sold from is refused, naming the lot; what is on the shelf goes back to the
    // supplier instead.
    void usedStorageGoesBackToSupplier()
    {
        // Selling 3 leaves 7 of the filter lot; the void is then refused with TStorageInUse, which
        // carries each lot's state.
        Sell(3, "12", {{CashMethodId, QStringLiteral("36")}});
        const QString before = State();
        QVector<TStorageLotState> lines;
        QString text;
        try {
            VoidStorageBill(Db.Pool(), InBill, QStringLiteral("录错"));
        } catch (const TStorageInUse& e) {
            text = e.Text();
            lines = e.Lines;
        }
        // The refusal names the filter lot with 10 in and 7 now, and leaves out the untouched disc
        // lot.
        QVERIFY2(text.contains(QStringLiteral("库存 %1（机油滤清器）入库 10，现存 7").arg(FilterLot)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("库存 %1").arg(DiscLot)), qPrintable(text));
        QCOMPARE(State(), before);
        // ShelfOf turns the lot states into one return line per lot; the filter line sends back
        // the 7 still on the shelf.
        const QVector<TSupplierReturnLine> shelf = ShelfOf(lines);
        QCOMPARE(shelf.size(), 2);
        QCOMPARE(shelf[0].Count, QStringLiteral("7"));

        // Asking to return 8 when 7 are on the shelf is refused, and both numbers are named.
        QCOMPARE(Refusal([&] { ReturnToSupplier(Db.Pool(), InBill, {{shelf[0].StorageId, QStringLiteral("8")}}, QStringLiteral("退")); }),
                 QStringLiteral("库存 %1（机油滤清器）现存 7，不能退给供应商 8。").arg(FilterLot));
        QCOMPARE(State(), before);
        // Returning the whole shelf empties both lots and writes one row per lot, 7 and 2, each
        // with the employee and the reason.
        ReturnToSupplier(Db.Pool(), InBill, shelf, QStringLiteral("质量问题"));
        QCOMPARE(Lot(FilterLot), qint64(0));
        QCOMPARE(Lot(DiscLot), qint64(0));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT RETURN_COUNT, EMPLOYEE_ID, REASON FROM TB_SUPPLIER_RETURN ORDER BY ID")),
                 QStringLiteral("7|1|质量问题;2|1|质量问题"));
        QCOMPARE(LastLog(), QStringLiteral("配件入库|退货|%1|1").arg(InBill));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT STATE FROM V_STORAGE_SUMMARY WHERE ID = ?"), {I(InBill)}),
                 QStringLiteral("有退供"));
        CheckSums();
    }

    // The correction rows are only ever added.
    void rowsAreFixed()
    {
        // One sold, one returned, and the bill voided after that, so both TB_SALES_RETURN and
        // TB_SALES_VOID hold a row to attack.
        const qint64 bill = Sell(1, "12", {{CashMethodId, QStringLiteral("12")}});
        const qint64 line = ReadSalesBillState(Db.Pool(), bill)->Lines[0].SalesId;
        ReturnSales(Db.Pool(), {bill, {{line, QStringLiteral("1")}}, CashMethodId, QStringLiteral("坏")});
        VoidSalesBill(Db.Pool(), bill, QStringLiteral("取消"));
        // Each statement must fail with a TFbError that names E_CORRECTION_ROW_FIXED; if a
        // statement goes through, refused stays false and the statement itself becomes the failure
        // message.
        for (const char* sql : {"UPDATE TB_SALES_VOID SET REASON = 'x'", "DELETE FROM TB_SALES_VOID",
                                "UPDATE TB_SALES_RETURN SET RETURN_COUNT = 2", "DELETE FROM TB_SALES_RETURN"}) {
            bool refused = false;
            try {
                Db.Look().Execute(QLatin1String(sql));
            } catch (const TFbError& e) {
                refused = e.Text().contains(QLatin1String("E_CORRECTION_ROW_FIXED"));
                QVERIFY2(refused, qPrintable(e.Text()));
            }
            QVERIFY2(refused, sql);
        }
    }

    // Two desks void the same bill at once: one void, one refusal, never two.
    void twoDesksVoidOneBill()
    {
        // Two copies of this test program are started in desk mode on the same database.
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int k = 0; k < 2; ++k) {
            desks.push_back(StartDesk(QStringLiteral("--desk"), Db.Location()));
            QVERIFY(desks.back());
        }
        // Each round sells a fresh bill and writes the same void to both desks before reading
        // either answer, so the two voids run at the same time.
        for (int round = 0; round < 3; ++round) {
            const qint64 bill = Sell(1, "12", {{CashMethodId, QStringLiteral("12")}});
            for (auto& d : desks)
                d->write(QStringLiteral("V %1\n").arg(bill).toUtf8());
            QStringList answers;
            for (auto& d : desks)
                answers << ReadDeskLine(*d);
            const QString all = answers.join(QLatin1String(" / "));
            // Exactly one desk answers OK and the other carries the cannot-void-again text; the
            // single 12.00 cash payment gets one refund and one void log row.
            QVERIFY2(answers.filter(QRegularExpression(QStringLiteral("^OK$"))).size() == 1, qPrintable(all));
            QVERIFY2(answers.filter(QStringLiteral("不能再次作废")).size() == 1, qPrintable(all));
            QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT WHERE SALES_BILL_NO = ? AND KIND = 3"),
                            {I(bill)}),
                     qint64(1));
            QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE ACTION_NAME = '作废' AND RECORD_KEY = ?"),
                            {T(QString::number(bill))}),
                     qint64(1));
        }
        for (auto& d : desks)
            StopDesk(*d);
        // The three bills each sold 1 and each was voided once, so the lot is back at 10.
        QCOMPARE(Lot(FilterLot), qint64(10));
        CheckSums();
    }
};

int main(int argc, char** argv)
{
    // Started as "--desk <location>", the program serves as a race desk before any
    // QCoreApplication exists; otherwise it runs the tests.
    if (argc == 3 && qstrcmp(argv[1], "--desk") == 0)
        return RunDesk(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestCorrections test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_corrections.moc"
