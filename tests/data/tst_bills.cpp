// The bill writer against a real database: a stock-in makes one lot per line tied to that
// line; a sale takes from its lots and keeps lot and cost; a checkout marks the order paid
// once only; whatever is refused leaves nothing behind. Two desks selling the last piece at
// once, and a desk killed in the middle of a save, are child processes of this program
// ("--desk LOCATION"), each with its own attachment.
#include "Bills.h"
#include "Money.h"
#include "ConPool.h"
#include "FbClient.h"
#include "DbFixture.h"
#include "Desks.h"
#include "Values.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

using TestValues::I;

using TestValues::Scalar;
using TestValues::Text;

// The rows the tests need: parts 5 and 9, supplier 3, employee 2 as buyer, repair order 7.
void MakeMasterRows(TFbConnection& c)
{
    // The IDs are fixed because the tests and the desk commands refer to them by number.
    c.Execute(QStringLiteral(
        "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (5, '机油滤清器', 0, 0)"));
    c.Execute(QStringLiteral(
        "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (9, '刹车盘', 0, 0)"));
    c.Execute(QStringLiteral("INSERT INTO TB_SUPPLIER (ID, SUPPLIER_NAME) VALUES (3, '天津恒达汽车配件有限公司')"));
    c.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME) VALUES (2, '王采购')"));
    c.Execute(QStringLiteral(
        "INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE) VALUES (7, '京A12345', '张三', '13800000000')"));
    c.Execute(QStringLiteral(
        "INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE) VALUES (8, '京B54321', '李四', '13900000000')"));
    // Because the generator has moved on, orders inserted later without an ID (the desk tests)
    // cannot collide with 7 or 8.
    c.Execute(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 100) FROM RDB$DATABASE"));   // past the IDs given here
}

// Each line is part, count, purchase price and refer price as typed: 10 of part 5 at 8 (refer 12),
// and 1 of part 9 at 100 (refer 150).
TStorageBill TwoLineBill()
{
    TStorageBill b;
    b.SupplierId = 3;
    b.BuyerId = 2;
    b.OperatorId = 1;
    b.Lines = {{5, QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("12")},
               {9, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("150")}};
    return b;
}

// Everything a refused bill could have touched, as one text.
QString State(TFbConnection& c)
{
    // A test compares this text before and after a refused save; any row added or count changed
    // makes the two differ.
    return Text(c,
                QStringLiteral(
                    "SELECT (SELECT COUNT(*) FROM TB_STORAGE), (SELECT COUNT(*) FROM TB_STOCK), "
                    "(SELECT COUNT(*) FROM TB_SALES), (SELECT LIST(ID || ':' || STOCK_COUNT) FROM TB_STOCK), "
                    "(SELECT LIST(ID || ':' || IS_PAY || ':' || PAID) FROM TB_REPAIR) FROM RDB$DATABASE"));
}

// A desk: one command a line, one answer a line. "S lot count" sells, "P lot count" sells
// from the oldest lots of that lot's part, "C order lot count"
// checks an order out, "B lines rounds" saves rounds of big stock-in and sales bills and
// says "saved N" after each. Answers: "OK <bill>", "REFUSED <text>", "ERR <text>".
int RunDesk(const QString& location)
{
    // Each desk is its own process with its own pool, so its transactions run on an attachment
    // separate from the parent's.
    TConPool pool;
    // The operator is set before Open.
    pool.SetOperator(AdministratorOperator());
    try {
        pool.Open(location);
    } catch (const std::exception& e) {
        // Even a failed attachment prints one answer line, so the parent reading the desk is not
        // left waiting.
        std::printf("ERR %s\n", FbErrorText(e).simplified().toUtf8().constData());
        return 1;
    }
    // Each returned answer is one line; refusals and errors are caught inside, so a bad command
    // never ends the desk.
    return ServeCommands([&](const QStringList& w) {
        QString answer;
        try {
            if (w[0] == QLatin1String("S") && w.size() == 3) {
                TSalesBill b;
                b.OperatorId = 1;
                // Sells the given count from the given lot at 15 each.
                b.Lines = {{w[1].toLongLong(), w[2], QStringLiteral("15")}};
                answer = QStringLiteral("OK %1").arg(SaveSalesBill(pool, b).BillNo);
            } else if (w[0] == QLatin1String("P") && w.size() == 3) {
                // The part of that lot, from its oldest lots.
                TSalesBill b;
                b.OperatorId = 1;
                // Looks up the part of the given lot on the desk's own pool.
                const qint64 part = pool.Execute(QStringLiteral("SELECT COMMODITY_ID FROM TB_STOCK WHERE ID = ?"),
                                                 {I(w[1].toLongLong())})
                                        .At(0, 0)
                                        .AsInt64();
                // Lot 0 with a part set leaves the choice of lots to SaveSalesBill, which takes
                // the part's oldest lots.
                b.Lines = {{0, w[2], QStringLiteral("15"), part}};
                answer = QStringLiteral("OK %1").arg(SaveSalesBill(pool, b).BillNo);
            } else if (w[0] == QLatin1String("C") && w.size() == 4) {
                TCheckout b;
                b.RepairId = w[1].toLongLong();
                b.Settle = true;
                b.OperatorId = 1;
                // The new part line is lot, count and price 15; Settle marks the order paid.
                b.NewParts = {{w[2].toLongLong(), w[3], QStringLiteral("15")}};
                answer = QStringLiteral("OK %1").arg(SaveCheckout(pool, b).Parts.BillNo);
            } else if (w[0] == QLatin1String("B") && w.size() == 3) {
                const int lines = w[1].toInt();
                for (int round = 1; round <= w[2].toInt(); ++round) {
                    TStorageBill in;
                    in.SupplierId = 3;
                    in.BuyerId = 2;
                    in.OperatorId = 1;
                    // Lines alternate between parts 5 and 9, each bringing in 3 pieces at 8.50.
                    for (int k = 0; k < lines; ++k)
                        in.Lines.push_back(
                            {k % 2 ? 9 : 5, QStringLiteral("3"), QStringLiteral("8.50"), QStringLiteral("12")});
                    const TStorageSaved got = SaveStorageBill(pool, in);
                    TSalesBill out;
                    out.OperatorId = 1;
                    // Sells 2 from every lot just made, so each lot keeps 1 and every sales bill
                    // has as many lines as the stock-in.
                    for (qint64 lot : got.LotIds)
                        out.Lines.push_back({lot, QStringLiteral("2"), QStringLiteral("11")});
                    SaveSalesBill(pool, out);
                    // Flushed at once, because stdout to a pipe is buffered and the parent waits
                    // for each line while the rounds go on.
                    std::printf("saved %d\n", round);
                    std::fflush(stdout);
                }
                answer = QStringLiteral("OK done");
            } else {
                answer = QStringLiteral("ERR unknown command");
            }
        } catch (const TBillRefused& e) {
            answer = QStringLiteral("REFUSED ") + e.Text();
        } catch (const std::exception& e) {
            answer = QStringLiteral("ERR ") + FbErrorText(e).simplified();
        }
        return answer;
    });
}

}   // namespace

class TestBills : public QObject {
    Q_OBJECT

    TDbFixture Db;   // its Look() sees only what the pool committed

    // Lots of 10 × part 5 (at 8) and 1 × part 9 (at 100), from bill 1.
    TStorageSaved StockIn() { return SaveStorageBill(Db.Pool(), TwoLineBill()); }
    // Part 9 comes in 套 of the 标准 size; part 5 has neither.
    void NameUnitOfPart9()
    {
        // Part 5 keeps unit and standard 0, which read back as empty names.
        Db.Look().Execute(QStringLiteral("UPDATE TB_COMMODITY SET UNIT_ID = 3, STANDARD_ID = 1 WHERE ID = 9"));
    }

private slots:
    void init()
    {
        // Each test starts on a fresh database, so the bill numbers and lots of one test never
        // reach another.
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        MakeMasterRows(Db.Look());
    }

    void cleanup() { Db.TearDown(); }

    void stockInMakesOneLotPerLine()
    {
        const TStorageSaved saved = StockIn();
        QCOMPARE(saved.BillNo, qint64(1));   // the first bill ever
        QCOMPARE(saved.LineIds.size(), 2);
        QCOMPARE(saved.LotIds.size(), 2);
        // Rows are joined with ';' and columns with '|', and prices read back with two decimals.
        QCOMPARE(Text(Db.Look(),
                      QStringLiteral("SELECT ID, BILL_NO, COMMODITY_ID, IN_COUNT, SUPPLIER_ID, BUYER_ID, "
                                     "OPERATOR_ID, IN_PRICE, REFER_PRICE FROM TB_STORAGE ORDER BY ID")),
                 QStringLiteral("%1|1|5|10|3|2|1|8.00|12.00;%2|1|9|1|3|2|1|100.00|150.00")
                     .arg(saved.LineIds[0])
                     .arg(saved.LineIds[1]));
        // Each lot carries its bill number and the ID of the line that made it.
        QCOMPARE(Text(Db.Look(),
                      QStringLiteral("SELECT ID, COMMODITY_ID, STOCK_COUNT, STORAGE_BILL_NO, STORAGE_ID "
                                     "FROM TB_STOCK ORDER BY ID")),
                 QStringLiteral("%1|5|10|1|%2;%3|9|1|1|%4")
                     .arg(saved.LotIds[0])
                     .arg(saved.LineIds[0])
                     .arg(saved.LotIds[1])
                     .arg(saved.LineIds[1]));
        // The next bill draws the next number.
        QCOMPARE(StockIn().BillNo, qint64(2));
        // An empty audit means every part's lots equal what came in minus what was sold.
        QVERIFY(AuditStock(Db.Pool()).isEmpty());
    }

    void stockInWithoutSupplierStoresNone()
    {
        TStorageBill b = TwoLineBill();
        b.SupplierId = 0;
        b.BuyerId = 0;
        // A supplier and buyer of 0 are stored as NULL, so DISTINCT gives the single row
        // "<null>|<null>".
        SaveStorageBill(Db.Pool(), b);
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT DISTINCT SUPPLIER_ID, BUYER_ID FROM TB_STORAGE")),
                 QStringLiteral("<null>|<null>"));
    }

    // Lots: 0 is part 5's lot (10 at 8), 1 is part 9's (1 at 100).
    void sales_data()
    {
        QTest::addColumn<QList<int>>("lots");   // lot index of each line
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QString>("refusal");   // empty: saved
        QTest::addColumn<QString>("after");   // lot counts afterwards

        // 2 taken from lot 0 leaves 10 − 2 = 8; lot 1 keeps its 1.
        QTest::newRow("one line") << QList<int>{0} << QStringList{"2"} << ""
                                  << "8,1";
        QTest::newRow("two lots") << QList<int>{0, 1} << QStringList{"3", "1"} << ""
                                  << "7,0";
        // Lines on the same lot are added up before the check: 6 + 4 takes lot 0's 10 exactly.
        QTest::newRow("two lines on one lot count together") << QList<int>{0, 1, 0} << QStringList{"6", "1", "4"} << ""
                                                             << "0,0";
        // 6 + 5 = 11 is more than 10, and the refusal names the total of 11, not either line; {A}
        // and {B} become the lot IDs.
        QTest::newRow("two lines on one lot too many together")
            << QList<int>{0, 0} << QStringList{"6", "5"} << "库存数量不足：库存 {A}（机油滤清器）只有 10，本单要 11"
            << "10,1";
        QTest::newRow("the second line more than its lot holds")
            << QList<int>{0, 1} << QStringList{"2", "2"} << "库存数量不足：库存 {B}（刹车盘）只有 1，本单要 2"
            << "10,1";
    }

    void sales()
    {
        QFETCH(QList<int>, lots);
        QFETCH(QStringList, counts);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        const TStorageSaved in = StockIn();
        TSalesBill b;
        b.OperatorId = 1;
        for (int k = 0; k < lots.size(); ++k)
            b.Lines.push_back({in.LotIds[lots[k]], counts[k], QStringLiteral("35.5")});
        const QString before = State(Db.Look());
        if (refusal.isEmpty()) {
            const TSalesSaved saved = SaveSalesBill(Db.Pool(), b);
            QCOMPARE(saved.BillNo, qint64(1));
            QCOMPARE(saved.LineIds.size(), lots.size());
            QStringList expected;
            for (int k = 0; k < lots.size(); ++k)
                expected << QStringLiteral("%1|1|%2|%3|35.50|0|1|%4|%5")
                                .arg(saved.LineIds[k])
                                .arg(lots[k] == 0 ? 5 : 9)
                                .arg(counts[k])
                                .arg(in.LotIds[lots[k]])
                                .arg(lots[k] == 0 ? QStringLiteral("8.00") : QStringLiteral("100.00"));
            QCOMPARE(Text(Db.Look(),
                          QStringLiteral("SELECT ID, BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, SALES_TYPE, "
                                         "OPERATOR_ID, STOCK_ID, COST_PRICE FROM TB_SALES ORDER BY ID")),
                     expected.join(QLatin1Char(';')));
        } else {
            try {
                SaveSalesBill(Db.Pool(), b);
                QFAIL("saved");
            } catch (const TBillRefused& e) {
                QVERIFY2(e.Text().contains(QString(refusal)
                                               .replace(QLatin1String("{A}"), QString::number(in.LotIds[0]))
                                               .replace(QLatin1String("{B}"), QString::number(in.LotIds[1]))),
                         qPrintable(e.Text()));
            }
            QCOMPARE(State(Db.Look()), before);
            // A refused bill must also leave no transaction open on the pool.
            QVERIFY(!Db.Pool().InTransaction());
            // The next bill saves as usual.
            b.Lines = {{in.LotIds[0], QStringLiteral("1"), QStringLiteral("20")}};
            // After a refusal the pool still saves; selling 1 from lot 0 leaves the counts at 9,1.
            QVERIFY(SaveSalesBill(Db.Pool(), b).BillNo >= 1);
            after = QStringLiteral("9,1");
        }
        QCOMPARE(Text(Db.Look(),
                      QStringLiteral(
                          "SELECT LIST(STOCK_COUNT, ',') FROM (SELECT STOCK_COUNT FROM TB_STOCK ORDER BY ID)")),
                 after);
        QVERIFY2(AuditStock(Db.Pool()).isEmpty(), qPrintable(AuditStock(Db.Pool()).join(QLatin1Char('\n'))));
    }

    void checkout()
    {
        const TStorageSaved in = StockIn();
        TCheckout c;
        c.RepairId = 7;
        c.Settle = true;
        c.OperatorId = 1;
        // Parts 2 × 30 + 1 × 180 = 240, plus 110 labour, make the 350 paid in cash below.
        c.NewParts = {{in.LotIds[0], QStringLiteral("2"), QStringLiteral("30")},
                      {in.LotIds[1], QStringLiteral("1"), QStringLiteral("180")}};
        c.NewLabour = {{QStringLiteral("更换刹车片"), QString(), QString(), QStringLiteral("110")}};
        c.Payments = {{CashMethodId, QStringLiteral("350")}};
        const TSalesSaved saved = SaveCheckout(Db.Pool(), c).Parts;
        QCOMPARE(saved.LineIds.size(), 2);
        // A checkout's sales lines carry the repair order's ID (7) as sales type, and the two
        // lines share one bill number.
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT BILL_NO, SALES_TYPE, COUNT(*) FROM TB_SALES GROUP BY 1, 2")),
                 QStringLiteral("%1|7|2").arg(saved.BillNo));
        // 10 − 2 = 8 remain in lot 0, and lot 1's single piece is gone.
        QCOMPARE(Text(Db.Look(),
                      QStringLiteral(
                          "SELECT LIST(STOCK_COUNT, ',') FROM (SELECT STOCK_COUNT FROM TB_STOCK ORDER BY ID)")),
                 QStringLiteral("8,0"));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT IS_PAY, PAID FROM TB_REPAIR WHERE ID = 7")),
                 QStringLiteral("1|350.00"));

        // Again: refused whole, nothing taken from stock.
        const QString before = State(Db.Look());
        // Only the parts and the payment change; the order is still 7, which is already paid.
        c.NewParts = {{in.LotIds[0], QStringLiteral("1"), QStringLiteral("30")}};
        c.NewLabour.clear();
        c.Payments = {{CashMethodId, QStringLiteral("30")}};
        try {
            SaveCheckout(Db.Pool(), c);
            QFAIL("settled twice");
        } catch (const TBillRefused& e) {
            QVERIFY2(e.Text().contains(QStringLiteral("维修单 7 已经结账")), qPrintable(e.Text()));
        }
        QCOMPARE(State(Db.Look()), before);
        QVERIFY(AuditStock(Db.Pool()).isEmpty());
    }

    void labourOnlyCheckout()
    {
        TCheckout c;
        c.RepairId = 8;
        c.Settle = true;
        c.OperatorId = 1;
        c.NewLabour = {{QStringLiteral("故障诊断"), QString(), QString(), QStringLiteral("120.50")}};
        c.Payments = {{CashMethodId, QStringLiteral("120.50")}};
        const TSalesSaved saved = SaveCheckout(Db.Pool(), c).Parts;
        // With labour only, no sales bill is drawn: the number is 0 and no sales rows exist.
        QCOMPARE(saved.BillNo, qint64(0));
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES")), qint64(0));
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT IS_PAY, PAID FROM TB_REPAIR WHERE ID = 8")),
                 QStringLiteral("1|120.50"));
        // Order 7 is untouched: not paid and nothing recorded as paid.
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT IS_PAY, PAID FROM TB_REPAIR WHERE ID = 7")),
                 QStringLiteral("0|0.00"));
    }

    // A saved stock-in bill read back as its window shows it: every line in the order written,
    // supplier and buyer by name, none where the bill stored none.
    void readStorageBill_data()
    {
        // Bill 99 does not exist.
        QTest::addColumn<int>("bill");   // 1: two lines with supplier and buyer; 2: neither; else none
        QTest::addColumn<QString>("names");   // supplier|buyer
        QTest::addColumn<QString>("lines");   // id, part, name, count, prices, unit, standard
        QTest::newRow("two lines in order") << 1 << "天津恒达汽车配件有限公司|王采购"
                                            << "{1}|5|机油滤清器|10|8.00|12.00||;{2}|9|刹车盘|1|100.00|150.00|套|标准";
        QTest::newRow("no supplier, no buyer") << 2 << "|"
                                               << "{3}|9|刹车盘|2|7.50|9.00|套|标准";
        QTest::newRow("no such bill") << 99 << ""
                                      << "";
    }

    void readStorageBill()
    {
        QFETCH(int, bill);
        QFETCH(QString, names);
        QFETCH(QString, lines);
        // Names the unit before any bill is saved, so reading back shows them for part 9.
        NameUnitOfPart9();
        const TStorageSaved first = StockIn();
        TStorageBill b;
        b.OperatorId = 1;
        // No supplier or buyer is set on this bill.
        b.Lines = {{9, QStringLiteral("2"), QStringLiteral("7.5"), QStringLiteral("9")}};
        const TStorageSaved second = SaveStorageBill(Db.Pool(), b);
        QCOMPARE(second.BillNo, qint64(2));
        // A bill that does not exist reads as an empty optional.
        const std::optional<TStorageBillRead> read = ReadStorageBill(Db.Pool(), bill);
        if (lines.isEmpty()) {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        // A supplier or buyer stored as none reads back as an empty name, so that row expects "|".
        QCOMPARE(read->SupplierName + QLatin1Char('|') + read->BuyerName, names);
        QStringList got;
        for (const TStorageLineRead& l : read->Lines)
            got << QStringList{QString::number(l.Id), l.CommodityId, l.CommodityName, l.InCount, l.InPrice,
                               l.ReferPrice,          l.UnitName,    l.StandardName}
                       .join(QLatin1Char('|'));
        QCOMPARE(got.join(QLatin1Char(';')),
                 QString(lines)
                     .replace(QLatin1String("{1}"), QString::number(first.LineIds[0]))
                     .replace(QLatin1String("{2}"), QString::number(first.LineIds[1]))
                     .replace(QLatin1String("{3}"), QString::number(second.LineIds[0])));
    }

    // The lines of a counter sale by its number, and those of a checkout by the order's ID,
    // each in the order written and only its own.
    void readSalesLines_data()
    {
        QTest::addColumn<QString>("by");   // "bill" or "order"
        QTest::addColumn<int>("key");   // -1: the counter sale's bill number
        QTest::addColumn<QString>("lines");   // lot, part, name, count, price, unit, standard
        // The lines come back in the order written, lot 0 twice, with no merging of lines on the
        // same lot.
        QTest::newRow("a sale of three lines") << "bill" << -1
                                               << "{A}|5|机油滤清器|2|35.50||;{B}|9|刹车盘|1|180.00|套|标准;"
                                                  "{A}|5|机油滤清器|3|30.00||";
        QTest::newRow("no such bill") << "bill" << 99 << "";
        // Only the checkout's line of order 7 comes back; the counter sale's lines do not.
        QTest::newRow("an order's checkout") << "order" << 7 << "{A}|5|机油滤清器|1|40.00||";
        QTest::newRow("an order without parts") << "order" << 8 << "";
        // Counter sales have sales type 0, yet asking for order 0 finds no lines.
        QTest::newRow("type 0 is no order") << "order" << 0 << "";
    }

    void readSalesLines()
    {
        QFETCH(QString, by);
        QFETCH(int, key);
        QFETCH(QString, lines);
        NameUnitOfPart9();
        const TStorageSaved in = StockIn();
        TSalesBill sale;
        sale.OperatorId = 1;
        sale.Lines = {{in.LotIds[0], QStringLiteral("2"), QStringLiteral("35.5")},
                      {in.LotIds[1], QStringLiteral("1"), QStringLiteral("180")},
                      {in.LotIds[0], QStringLiteral("3"), QStringLiteral("30")}};
        const TSalesSaved sold = SaveSalesBill(Db.Pool(), sale);
        TCheckout c;
        c.RepairId = 7;
        c.Settle = true;
        c.OperatorId = 1;
        c.NewParts = {{in.LotIds[0], QStringLiteral("1"), QStringLiteral("40")}};
        c.Payments = {{CashMethodId, QStringLiteral("40")}};
        const TSalesSaved checkedOut = SaveCheckout(Db.Pool(), c).Parts;

        // A negative key stands for the number the counter sale was actually given.
        const qint64 k = key < 0 ? sold.BillNo : key;
        const QVector<TSalesLineRead> read =
            by == QLatin1String("bill") ? ReadSalesBill(Db.Pool(), k) : ReadCheckoutLines(Db.Pool(), k);
        QStringList got;
        QVector<qint64> ids;
        for (const TSalesLineRead& l : read) {
            got << QStringList{l.StockId,  l.CommodityId, l.CommodityName, l.OutCount,
                               l.OutPrice, l.UnitName,    l.StandardName}
                       .join(QLatin1Char('|'));
            ids << l.Id;
        }
        QCOMPARE(got.join(QLatin1Char(';')),
                 QString(lines)
                     .replace(QLatin1String("{A}"), QString::number(in.LotIds[0]))
                     .replace(QLatin1String("{B}"), QString::number(in.LotIds[1])));
        // The line IDs must also match those the save returned, in the same order.
        if (key < 0)
            QCOMPARE(ids, sold.LineIds);
        else if (!lines.isEmpty())
            QCOMPARE(ids, checkedOut.LineIds);
    }

    void readSalesLinesWithoutAnAttachment()
    {
        // Never opened, so reading through it throws before any query runs.
        TConPool closed;
        try {
            ReadSalesBill(closed, 1);
            QFAIL("read without an attachment");
        } catch (const TFbError& e) {
            QCOMPARE(e.Text(), QStringLiteral("数据库连接尚未打开，无法读取销售明细。"));
        }
    }

    // What a lot holds is what is committed now, whichever desk sold from it.
    void lotStock_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<qint64>("held");   // -1: no such lot
        QTest::newRow("fresh lot") << "" << qint64(10);
        QTest::newRow("after a sale here") << "sell here 3" << qint64(7);
        QTest::newRow("after another desk sold") << "sell elsewhere 4" << qint64(6);
        QTest::newRow("sold out") << "sell here 10" << qint64(0);
        QTest::newRow("carried forward") << "remove" << qint64(-1);
        QTest::newRow("no such lot") << "ask 999999" << qint64(-1);
    }

    void lotStock()
    {
        QFETCH(QString, meanwhile);
        QFETCH(qint64, held);
        // Also checks the fresh lot before anything else happens.
        const qint64 lot = StockIn().LotIds[0];   // 10 of part 5
        QCOMPARE(ReadLotStock(Db.Pool(), lot).value_or(-1), qint64(10));
        const QStringList w = meanwhile.split(QLatin1Char(' '));
        qint64 asked = lot;
        if (w[0] == QLatin1String("sell")) {
            TSalesBill b;
            b.OperatorId = 1;
            b.Lines = {{lot, w[2], QStringLiteral("15")}};
            if (w[1] == QLatin1String("here")) {
                SaveSalesBill(Db.Pool(), b);
            } else {
                // A second pool with the same operator; its committed sale must show through the
                // test's pool: 10 − 4 = 6.
                TConPool desk;
                desk.SetOperator(Db.Pool().Operator());
                desk.Open(Db.Location());
                SaveSalesBill(desk, b);
            }
        } else if (w[0] == QLatin1String("remove")) {
            // Deleting the lot, as a carry-forward does with empty lots, makes the read answer
            // none (-1 here).
            Db.Look().Execute(QStringLiteral("DELETE FROM TB_STOCK WHERE ID = ?"), {I(lot)});
        } else if (w[0] == QLatin1String("ask")) {
            asked = w[1].toLongLong();
        }
        QCOMPARE(ReadLotStock(Db.Pool(), asked).value_or(-1), held);
    }

    // Refused before anything is written; the sequences are not drawn either.
    void refused_data()
    {
        QTest::addColumn<QString>("kind");   // storage, sales, checkout
        QTest::addColumn<QString>("field");   // which value of the first line (or header) is set
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("empty stock-in") << "storage"
                                        << "empty"
                                        << ""
                                        << "入库单中没有任何配件";
        QTest::newRow("empty sale") << "sales"
                                    << "empty"
                                    << ""
                                    << "销售单中没有任何配件";
        QTest::newRow("stock-in count 1.5") << "storage"
                                            << "count"
                                            << "1.5"
                                            << "进货数量 只能是整数：1.5";
        QTest::newRow("stock-in count 0") << "storage"
                                          << "count"
                                          << "0"
                                          << "进货数量 必须大于 0：0";
        QTest::newRow("stock-in count -3") << "storage"
                                           << "count"
                                           << "-3"
                                           << "进货数量 只能是整数：-3";
        QTest::newRow("stock-in count letters") << "storage"
                                                << "count"
                                                << "十"
                                                << "进货数量 只能是整数：十";
        QTest::newRow("stock-in count too big") << "storage"
                                                << "count"
                                                << "99999999999"
                                                << "进货数量 不能大于 2147483647：99999999999";
        QTest::newRow("purchase price letters") << "storage"
                                                << "price"
                                                << "abc"
                                                << "进货价 只能是数字，最多两位小数：abc";
        QTest::newRow("purchase price negative") << "storage"
                                                 << "price"
                                                 << "-8"
                                                 << "进货价 只能是数字，最多两位小数：-8";
        QTest::newRow("purchase price three places") << "storage"
                                                     << "price"
                                                     << "8.125"
                                                     << "进货价 只能是数字，最多两位小数：8.125";
        QTest::newRow("purchase price 1e2") << "storage"
                                            << "price"
                                            << "1e2"
                                            << "进货价 只能是数字，最多两位小数：1e2";
        QTest::newRow("refer price negative") << "storage"
                                              << "refer"
                                              << "-0.01"
                                              << "参考售价 只能是数字，最多两位小数：-0.01";
        QTest::newRow("missing supplier") << "storage"
                                          << "supplier"
                                          << "99"
                                          << "供应商（编号 99）不存在";
        QTest::newRow("missing buyer") << "storage"
                                       << "buyer"
                                       << "98"
                                       << "采购员（编号 98）不存在";
        QTest::newRow("missing part") << "storage"
                                      << "part"
                                      << "97"
                                      << "配件（编号 97）不存在";
        QTest::newRow("sale count 1.5") << "sales"
                                        << "count"
                                        << "1.5"
                                        << "销售数量 只能是整数：1.5";
        QTest::newRow("sale price letters") << "sales"
                                            << "price"
                                            << "abc"
                                            << "销售价 只能是数字，最多两位小数：abc";
        QTest::newRow("sale price negative") << "sales"
                                             << "price"
                                             << "-1"
                                             << "销售价 只能是数字，最多两位小数：-1";
        QTest::newRow("missing lot") << "sales"
                                     << "lot"
                                     << "999"
                                     << "库存 999 不存在";
        QTest::newRow("checkout amount letters") << "checkout"
                                                 << "paid"
                                                 << "三百五"
                                                 << "收款金额 只能是数字，最多两位小数：三百五";
        QTest::newRow("checkout amount negative") << "checkout"
                                                  << "paid"
                                                  << "-350"
                                                  << "收款金额 只能是数字，最多两位小数：-350";
        QTest::newRow("checkout paying more than due") << "checkout"
                                                       << "paid"
                                                       << "9999"
                                                       << "超过应收余额";
        QTest::newRow("checkout discount above total") << "checkout"
                                                       << "discount"
                                                       << "9999"
                                                       << "优惠 9999.00 元不能大于合计";
        QTest::newRow("checkout count 1.5") << "checkout"
                                            << "count"
                                            << "1.5"
                                            << "只能是整数：1.5";
        QTest::newRow("checkout missing order") << "checkout"
                                                << "order"
                                                << "77"
                                                << "维修单 77 不存在";
        QTest::newRow("checkout lot short") << "checkout"
                                            << "count"
                                            << "11"
                                            << "库存数量不足";
    }

    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        const TStorageSaved in = StockIn();
        const QString before = State(Db.Look());
        const QString sequences =
            Text(Db.Look(),
                 QStringLiteral("SELECT GEN_ID(GEN_STORAGE_BILL_NO, 0), GEN_ID(GEN_SALES_BILL_NO, 0), "
                                "GEN_ID(GEN_STORAGE_ID, 0), GEN_ID(GEN_STOCK_ID, 0), "
                                "GEN_ID(GEN_SALES_ID, 0) FROM RDB$DATABASE"));
        QString text;
        try {
            if (kind == QLatin1String("storage")) {
                TStorageBill b = TwoLineBill();
                TStorageLine& l = b.Lines[0];
                if (field == QLatin1String("empty"))
                    b.Lines.clear();
                else if (field == QLatin1String("count"))
                    l.Count = value;
                else if (field == QLatin1String("price"))
                    l.InPrice = value;
                else if (field == QLatin1String("refer"))
                    l.ReferPrice = value;
                else if (field == QLatin1String("supplier"))
                    b.SupplierId = value.toLongLong();
                else if (field == QLatin1String("buyer"))
                    b.BuyerId = value.toLongLong();
                else if (field == QLatin1String("part"))
                    b.Lines[1].CommodityId = value.toLongLong();
                // For the fields that need no database lookup, CheckStorageBill alone must already
                // refuse; the supplier, buyer and part can only be found missing by the save.
                QVERIFY(!CheckStorageBill(b).isEmpty() || field == "supplier" || field == "buyer" || field == "part");
                SaveStorageBill(Db.Pool(), b);
            } else {
                TSalesLine l{in.LotIds[0], QStringLiteral("1"), QStringLiteral("20")};
                if (field == QLatin1String("count"))
                    l.Count = value;
                else if (field == QLatin1String("price"))
                    l.Price = value;
                else if (field == QLatin1String("lot"))
                    l.StockId = value.toLongLong();
                if (kind == QLatin1String("sales")) {
                    TSalesBill b;
                    b.OperatorId = 1;
                    if (field != QLatin1String("empty"))
                        b.Lines = {{in.LotIds[1], QStringLiteral("1"), QStringLiteral("200")}, l};
                    SaveSalesBill(Db.Pool(), b);
                } else {
                    TCheckout c;
                    c.RepairId = field == QLatin1String("order") ? value.toLongLong() : 7;
                    c.Settle = true;
                    // Unless the payment is the field under test, 200 is paid, under the 220 due
                    // for the two parts.
                    c.Payments = {{CashMethodId, field == QLatin1String("paid") ? value : QStringLiteral("200")}};
                    if (field == QLatin1String("discount"))
                        c.Discount = value;
                    c.OperatorId = 1;
                    c.NewParts = {{in.LotIds[1], QStringLiteral("1"), QStringLiteral("200")}, l};
                    SaveCheckout(Db.Pool(), c);
                }
            }
            // Reached only when the save threw nothing.
            QFAIL("saved");
        } catch (const TBillRefused& e) {
            text = e.Text();
        }
        QVERIFY2(text.contains(refusal), qPrintable(text));
        QCOMPARE(State(Db.Look()), before);
        // A stock shortage is the one refusal for which the generators are not compared.
        if (refusal != QLatin1String("库存数量不足"))
            QCOMPARE(Text(Db.Look(),
                          QStringLiteral("SELECT GEN_ID(GEN_STORAGE_BILL_NO, 0), GEN_ID(GEN_SALES_BILL_NO, 0), "
                                         "GEN_ID(GEN_STORAGE_ID, 0), GEN_ID(GEN_STOCK_ID, 0), "
                                         "GEN_ID(GEN_SALES_ID, 0) FROM RDB$DATABASE")),
                     sequences);
        // No transaction is left open on the pool either.
        QVERIFY(!Db.Pool().InTransaction());
    }

    // Any other error reaches the caller with the database's text, and the bill is undone.
    void databaseErrorUndoesTheBill()
    {
        StockIn();
        const QString before = State(Db.Look());
        // A trigger that refuses the second line of any bill, as a stand-in for any database error.
        Db.Look().Execute(QStringLiteral("CREATE EXCEPTION EX_TEST_LINE 'the second line is refused'"));
        // The trigger throws when the bill already has a row, so the first line is inserted and
        // the second fails, which makes the undo observable.
        Db.Look().Execute(QStringLiteral(
            "CREATE TRIGGER TB_STORAGE_TEST FOR TB_STORAGE ACTIVE BEFORE INSERT POSITION 9 AS BEGIN "
            "IF (EXISTS (SELECT 1 FROM TB_STORAGE G WHERE G.BILL_NO = NEW.BILL_NO)) THEN EXCEPTION EX_TEST_LINE; END"));
        // The pool is reopened so that the save below runs on an attachment opened after the
        // trigger was created.
        Db.Pool().Close();
        Db.Pool().Open(Db.Location());
        try {
            StockIn();
            QFAIL("saved");
        } catch (const TFbError& e) {
            QVERIFY2(e.Text().contains(QStringLiteral("the second line is refused")), qPrintable(e.Text()));
        }
        QCOMPARE(State(Db.Look()), before);
        QVERIFY(AuditStock(Db.Pool()).isEmpty());
    }

    void auditFindsWhatIsWrong()
    {
        const TStorageSaved in = StockIn();
        QVERIFY(AuditStock(Db.Pool()).isEmpty());
        // A lot changed behind the bills' back, and a sales bill number drawn twice.
        Db.Look().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = 4 WHERE ID = ?"), {I(in.LotIds[0])});
        // A counter sale of lot 1's only piece on bill 40, with the lot set to 0 so that part 9
        // still sums right.
        Db.Look().Execute(QStringLiteral(
                              "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                              "SALES_TYPE, STOCK_ID) VALUES (40, 9, 1, 150, 1, 0, ?)"),
                          {I(in.LotIds[1])});
        Db.Look().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = 0 WHERE ID = ?"), {I(in.LotIds[1])});
        // A second row on bill 40 with another sales type (7) makes two bills share one number.
        Db.Look().Execute(
            QStringLiteral("INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                           "SALES_TYPE) VALUES (40, 9, 0, 150, 1, 7)"));
        const QStringList found = AuditStock(Db.Pool());
        // Exactly these two findings, in this order: part 5's sum, then the shared bill number.
        QCOMPARE(found.size(), 2);
        QVERIFY2(found[0].contains(QStringLiteral("配件 5：库存合计 4，但入库 10 减去销售 0 是 10")),
                 qPrintable(found[0]));
        QVERIFY2(found[1].contains(QStringLiteral("销售单号 40 被两张以上的销售单使用")), qPrintable(found[1]));

        // The carry-forward's deletions of empty lots keep the sums right and the lines' cost.
        Db.Look().Execute(QStringLiteral("DELETE FROM TB_SALES WHERE OUT_COUNT = 0"));
        Db.Look().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = 10 WHERE ID = ?"), {I(in.LotIds[0])});
        // Only lot 1 is empty, so exactly one lot is deleted.
        QCOMPARE(Db.Look().Execute(QStringLiteral("DELETE FROM TB_STOCK WHERE STOCK_COUNT = 0")).RowsAffected,
                 qint64(1));
        // After its lot is deleted, the sale reads with no lot yet keeps its cost of 100.00.
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT STOCK_ID, COST_PRICE FROM TB_SALES")),
                 QStringLiteral("<null>|100.00"));
        QVERIFY(AuditStock(Db.Pool()).isEmpty());
    }

    // The keys refuse what points nowhere, and the delete procedures answer 0 for it.
    void foreignKeys_data()
    {
        QTest::addColumn<QString>("sql");
        // 96 and 9696 match no row made by MakeMasterRows or StockIn.
        QTest::newRow("line of a missing part")
            << "INSERT INTO TB_STORAGE (BILL_NO, COMMODITY_ID, IN_COUNT, SUPPLIER_ID) VALUES (50, 96, 1, 3)";
        QTest::newRow("line of a missing supplier")
            << "INSERT INTO TB_STORAGE (BILL_NO, COMMODITY_ID, IN_COUNT, SUPPLIER_ID) VALUES (50, 5, 1, 96)";
        QTest::newRow("line of a missing buyer")
            << "INSERT INTO TB_STORAGE (BILL_NO, COMMODITY_ID, IN_COUNT, BUYER_ID) VALUES (50, 5, 1, 96)";
        QTest::newRow("lot of a missing line")
            << "INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT, STORAGE_ID) VALUES (5, 1, 9696)";
        QTest::newRow("sale of a missing lot")
            << "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, STOCK_ID) VALUES (50, 5, 1, 9696)";
        QTest::newRow("sale of a missing part")
            << "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT) VALUES (50, 96, 1)";
    }

    void foreignKeys()
    {
        QFETCH(QString, sql);
        try {
            Db.Look().Execute(sql);
            QFAIL("no key refused it");
        } catch (const TFbError& e) {
            // Only a foreign-key error passes; any other error fails the row.
            QVERIFY2(e.HasCode(FbCodes::ForeignKey), qPrintable(e.Text()));
        }
    }

    void deleteProceduresRefuseReferredRows()
    {
        StockIn();
        // After the stock-in, supplier 3, part 5 and employee 2 are all referred to, so each
        // procedure answers 0.
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT SUCESS FROM SP_DEL_SUPPLIER(3)")), qint64(0));
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT SUCESS FROM SP_DEL_COMMODITY(5)")), qint64(0));
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT SUCESS FROM SP_DEL_EMPLOYEE(2)")), qint64(0));
        // The supplier row is still there after the refused delete.
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_SUPPLIER WHERE ID = 3")), qint64(1));
    }

    // Two desks sell the last piece of a lot at the same moment: one bill, one refusal.
    void twoDesksSellTheLastPiece_data()
    {
        QTest::addColumn<QString>("command");   // %1: the lot, %2: the round
        // A counter sale has no order, so only %1 is used.
        QTest::newRow("counter sale") << "S %1 1";
        QTest::newRow("checkout") << "C %2 %1 1";
        QTest::newRow("the part's oldest lots") << "P %1 1";
    }

    void twoDesksSellTheLastPiece()
    {
        QFETCH(QString, command);
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int k = 0; k < 2; ++k) {
            // Starts this same program with "--desk" and the database location; main sends it to
            // RunDesk.
            desks.push_back(StartDesk(QStringLiteral("--desk"), Db.Location()));
            QVERIFY(desks.back());
        }
        for (int round = 0; round < 10; ++round) {
            // Each round brings in a new lot holding one piece of part 9 for both desks to race
            // over.
            const qint64 lot = StockIn().LotIds[1];   // one piece of part 9
            // Each desk gets its own order, so in a checkout the two clash only over the stock.
            for (auto& d : desks) {   // each desk its own order
                const qint64 order = Scalar(Db.Look(),
                                            QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) "
                                                           "VALUES ('京C1', '王五', '1') RETURNING ID"));
                d->write(command.arg(lot).arg(order).toUtf8() + '\n');
            }
            QStringList answers;
            // Waits for one answer from each desk in turn before checking the round.
            for (auto& d : desks)
                answers << ReadDeskLine(*d);
            const QString all = answers.join(QLatin1String(" / "));
            // Exactly one answer carries a bill number of 1 or more, and exactly one is the stock
            // refusal.
            QCOMPARE(answers.filter(QRegularExpression(QStringLiteral("^OK [1-9]"))).size(), 1);
            QVERIFY2(answers.filter(QStringLiteral("REFUSED 库存数量不足")).size() == 1, qPrintable(all));
            // The lot ends at 0 with a single sale against it, so the piece was neither sold twice
            // nor lost.
            QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = ?"), {I(lot)}),
                     qint64(0));
            QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE STOCK_ID = ?"), {I(lot)}),
                     qint64(1));
        }
        for (auto& d : desks)
            StopDesk(*d);
        QVERIFY(AuditStock(Db.Pool()).isEmpty());
    }

    // Two desks settle the same order at once: it is paid once, its part taken once.
    void twoDesksSettleOneOrder()
    {
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int k = 0; k < 2; ++k) {
            desks.push_back(StartDesk(QStringLiteral("--desk"), Db.Location()));
            QVERIFY(desks.back());
        }
        const qint64 lot = StockIn().LotIds[0];
        for (int round = 0; round < 10; ++round) {
            const qint64 order = Scalar(Db.Look(),
                                        QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) "
                                                       "VALUES ('京C1', '王五', '1') RETURNING ID"));
            const QByteArray line = QStringLiteral("C %1 %2 1\n").arg(order).arg(lot).toUtf8();
            // Both desks get the same command for the same order and the same lot.
            for (auto& d : desks)
                d->write(line);
            QStringList answers;
            for (auto& d : desks)
                answers << ReadDeskLine(*d);
            QCOMPARE(answers.filter(QRegularExpression(QStringLiteral("^OK [1-9]"))).size(), 1);
            QVERIFY2(answers.filter(QStringLiteral("已经结账")).size() == 1, qPrintable(answers.join(" / ")));
            // A checkout's lines carry the order ID as sales type, so only one of the two
            // checkouts wrote any.
            QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SALES_TYPE = ?"),
                            {I(order)}),
                     qint64(1));
        }
        // Ten rounds of 1 piece each empty lot 0's 10.
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = ?"), {I(lot)}),
                 qint64(0));
        for (auto& d : desks)
            StopDesk(*d);
        QVERIFY(AuditStock(Db.Pool()).isEmpty());
    }

    // A desk killed while it saves big bills leaves whole bills or none.
    void killedDeskLeavesWholeBills()
    {
        constexpr int Lines = 150;
        auto desk = StartDesk(QStringLiteral("--desk"), Db.Location());
        QVERIFY(desk);
        // Asks for 1000 rounds, far more than finish before the kill.
        desk->write(QStringLiteral("B %1 1000\n").arg(Lines).toUtf8());
        QCOMPARE(ReadDeskLine(*desk), QStringLiteral("saved 1"));
        QCOMPARE(ReadDeskLine(*desk), QStringLiteral("saved 2"));
        // The third pair of bills is under way when the desk dies.
        QTRY_VERIFY_WITH_TIMEOUT(
            Scalar(Db.Look(), QStringLiteral("SELECT GEN_ID(GEN_STORAGE_BILL_NO, 0) FROM RDB$DATABASE")) >= 3, 30000);
        desk->kill();   // SIGKILL
        QVERIFY(desk->waitForFinished(10000));
        desk.reset();
        // Every bill there is whole.
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT DISTINCT COUNT(*) FROM TB_STORAGE GROUP BY BILL_NO")),
                 QString::number(Lines));
        // Each sales bill sells from every lot of its stock-in, so whole sales bills also have 150
        // lines.
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT DISTINCT COUNT(*) FROM TB_SALES GROUP BY BILL_NO")),
                 QString::number(Lines));
        // The two bills already reported as saved must have survived the kill.
        QVERIFY(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(DISTINCT BILL_NO) FROM TB_STORAGE")) >= 2);
        QVERIFY2(AuditStock(Db.Pool()).isEmpty(), qPrintable(AuditStock(Db.Pool()).join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv)
{
    // Desk mode is chosen before QCoreApplication exists, so a desk never starts the test runner.
    if (argc == 3 && qstrcmp(argv[1], "--desk") == 0)
        return RunDesk(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestBills test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bills.moc"
