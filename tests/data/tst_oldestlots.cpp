// A sales line that names only the part, against a real database: its count is taken from the
// part's oldest lots first, one sales row per lot with that lot and its cost, so that the stock
// audit, a void, a return and the checkout's taking back still work lot by lot; a line chosen
// by hand keeps its own lot, and what the lots do not hold is refused with nothing written.
#include "Bills.h"
#include "ConPool.h"
#include "Corrections.h"
#include "DbFixture.h"
#include "FbClient.h"
#include "Money.h"
#include "Values.h"

#include <QtTest>

namespace {

using TestValues::Scalar;
using TestValues::Text;

constexpr qint64 Plug = 5;   // 火花塞, in three lots
constexpr qint64 Disc = 9;   // another part, one lot

template <class F> QString Refusal(F&& f)
{
    try {
        f();
    } catch (const TBillRefused& e) {
        return e.Text();
    }
    return QString();
}

// One line a row: "lot:count:price:cost", in the order written.
QString SalesRows(TFbConnection& c)
{
    return Text(c, QStringLiteral("SELECT STOCK_ID || ':' || OUT_COUNT || ':' || OUT_PRICE || ':' || COST_PRICE "
                                  "FROM TB_SALES ORDER BY ID"));
}

QString LotCounts(TFbConnection& c)
{
    return Text(c, QStringLiteral("SELECT LIST(STOCK_COUNT, ',') FROM (SELECT STOCK_COUNT FROM TB_STOCK ORDER BY ID)"));
}

}   // namespace

class TestOldestLots : public QObject {
    Q_OBJECT

    TDbFixture Db;
    QVector<qint64> FLots;   // the plug's three lots, oldest first, then the disc's

    void Audits()
    {
        const QStringList wrong = AuditStock(Db.Pool()) + AuditMoney(Db.Pool());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // "A:4" etc. with A, B, C the plug's lots and D the disc's.
    QString Named(QString text) const
    {
        return text.replace(QLatin1Char('A'), QString::number(FLots[0]))
            .replace(QLatin1Char('B'), QString::number(FLots[1]))
            .replace(QLatin1Char('C'), QString::number(FLots[2]))
            .replace(QLatin1Char('D'), QString::number(FLots[3]));
    }

private slots:
    void init()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        Db.Look().Execute(QStringLiteral(
            "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (5, '火花塞(大众)', 0, 0)"));
        Db.Look().Execute(QStringLiteral(
            "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (9, '刹车盘', 0, 0)"));
        Db.Look().Execute(QStringLiteral(
            "INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE) VALUES (7, '京A12345', '张三', '13800000000')"));
        Db.Look().Execute(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 100) FROM RDB$DATABASE"));
        FLots.clear();
        // Three stock-ins of four plugs each, bought at 30, 31 and 32, then one disc.
        const struct {
            qint64 Part;
            const char* Cost;
            const char* Refer;
        } in[] = {{Plug, "30", "62"}, {Plug, "31", "54"}, {Plug, "32", "69"}, {Disc, "100", "150"}};
        for (const auto& l : in) {
            TStorageBill b;
            b.OperatorId = 1;
            b.Lines = {{l.Part, QStringLiteral("4"), QLatin1String(l.Cost), QLatin1String(l.Refer)}};
            FLots << SaveStorageBill(Db.Pool(), b).LotIds.front();
        }
    }

    void cleanup() { Db.TearDown(); }

    // The lines of one bill; a line "P n" names the plug only, "A n" its oldest lot by hand.
    void split_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("rows");   // lot:count:price:cost, as written
        QTest::addColumn<QString>("left");   // what the lots hold after

        QTest::newRow("one lot covers it") << QStringList{"P 3"} << "A:3:20.00:30.00" << "1,4,4,4";
        QTest::newRow("three lots") << QStringList{"P 10"} << "A:4:20.00:30.00;B:4:20.00:31.00;C:2:20.00:32.00"
                                    << "0,0,2,4";
        QTest::newRow("every piece") << QStringList{"P 12"} << "A:4:20.00:30.00;B:4:20.00:31.00;C:4:20.00:32.00"
                                     << "0,0,0,4";
        QTest::newRow("two lines of the part") << QStringList{"P 3", "P 3"}
                                               << "A:3:20.00:30.00;A:1:20.00:30.00;B:2:20.00:31.00" << "0,2,4,4";
        QTest::newRow("a lot chosen by hand is kept from the others")
            << QStringList{"P 6", "A 3"} << "A:1:20.00:30.00;B:4:20.00:31.00;C:1:20.00:32.00;A:3:20.00:30.00"
            << "0,0,3,4";
        QTest::newRow("by hand alone") << QStringList{"B 2", "D 1"} << "B:2:20.00:31.00;D:1:20.00:100.00"
                                       << "4,2,4,3";
    }

    void split()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, rows);
        QFETCH(QString, left);
        TSalesBill b;
        b.OperatorId = 1;
        for (const QString& l : lines) {
            const QStringList w = l.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("P"))
                b.Lines.push_back({0, w[1], QStringLiteral("20"), Plug});
            else
                b.Lines.push_back({Named(w[0]).toLongLong(), w[1], QStringLiteral("20")});
        }
        const TSalesSaved saved = SaveSalesBill(Db.Pool(), b);
        QCOMPARE(SalesRows(Db.Look()), Named(rows));
        QCOMPARE(LotCounts(Db.Look()), left);
        QCOMPARE(saved.LineIds.size(), rows.count(QLatin1Char(';')) + 1);
        QCOMPARE(saved.LotIds.size(), saved.LineIds.size());
        QCOMPARE(saved.LineOf.size(), saved.LineIds.size());
        // One bill, paid once for what was typed.
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT COUNT(DISTINCT BILL_NO) FROM TB_SALES")), qint64(1));
        Audits();

        // Voided, every lot gets back what it gave.
        VoidSalesBill(Db.Pool(), saved.BillNo, QStringLiteral("客户不要了"));
        QCOMPARE(LotCounts(Db.Look()), QStringLiteral("4,4,4,4"));
        Audits();
    }

    // Parts returned from rows of one split line go back to the lot each row came from.
    void returnFromSplitLine()
    {
        TSalesBill b;
        b.OperatorId = 1;
        b.Lines = {{0, QStringLiteral("10"), QStringLiteral("20"), Plug}};
        const TSalesSaved saved = SaveSalesBill(Db.Pool(), b);
        QCOMPARE(saved.LineIds.size(), 3);
        TSalesReturn r;
        r.BillNo = saved.BillNo;
        r.Reason = QStringLiteral("多拿了");
        r.Lines = {{saved.LineIds[1], QStringLiteral("3")}, {saved.LineIds[2], QStringLiteral("2")}};
        const TReturnSaved back = ReturnSales(Db.Pool(), r);
        QCOMPARE(back.AmountCents, qint64(5 * 2000));
        QCOMPARE(LotCounts(Db.Look()), QStringLiteral("0,3,4,4"));
        Audits();
    }

    // At the checkout: the split rows are the order's parts, and taken back they return each
    // to its own lot.
    void checkoutSplitsAndTakesBack()
    {
        TCheckout c;
        c.RepairId = 7;
        c.OperatorId = 1;
        c.NewParts = {{0, QStringLiteral("9"), QStringLiteral("62"), Plug}};
        const TCheckoutSaved draft = SaveCheckout(Db.Pool(), c);
        QCOMPARE(draft.Parts.LineIds.size(), 3);
        QCOMPARE(Text(Db.Look(), QStringLiteral("SELECT LIST(SALES_TYPE) FROM TB_SALES")), QStringLiteral("7,7,7"));
        QCOMPARE(LotCounts(Db.Look()), QStringLiteral("0,0,3,4"));
        const std::optional<TOrderMoney> order = ReadOrderMoney(Db.Pool(), 7);
        QVERIFY(order);
        QCOMPARE(order->PartsTotal, QStringLiteral("558.00"));

        TCheckout again;
        again.RepairId = 7;
        again.OperatorId = 1;
        again.RemovedParts = draft.Parts.LineIds;
        again.NewParts = {{0, QStringLiteral("2"), QStringLiteral("62"), Plug}};
        SaveCheckout(Db.Pool(), again);
        QCOMPARE(LotCounts(Db.Look()), QStringLiteral("2,4,4,4"));
        Audits();
    }

    // What the lots do not hold is refused, naming what they hold, and nothing is written.
    void shortStockRefused_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("more than all lots") << QStringList{"P 13"}
                                            << "库存数量不足：配件 5（火花塞(大众)）的库存合计只有 12，本单要 13。";
        QTest::newRow("two lines together") << QStringList{"P 7", "P 6"}
                                            << "库存数量不足：配件 5（火花塞(大众)）的库存合计只有 12，本单要 13。";
        QTest::newRow("a lot by hand leaves too few")
            << QStringList{"A 4", "P 9"} << "库存数量不足：配件 5（火花塞(大众)）的库存合计只有 8，本单要 9。";
        QTest::newRow("a part without stock") << QStringList{"Q 1"}
                                              << "库存数量不足：配件 9（刹车盘）的库存合计只有 0，本单要 1。";
        QTest::newRow("a part that does not exist") << QStringList{"X 1"} << "配件（编号 77）不存在，请重新选择配件。";
    }

    void shortStockRefused()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, refusal);
        TSalesBill b;
        b.OperatorId = 1;
        b.Lines = {{FLots[3], QStringLiteral("4"), QStringLiteral("150")}};   // the discs all sold
        SaveSalesBill(Db.Pool(), b);
        b.Lines.clear();
        for (const QString& l : lines) {
            const QStringList w = l.split(QLatin1Char(' '));
            const qint64 part = w[0] == QLatin1String("P") ? Plug : w[0] == QLatin1String("Q") ? Disc : 77;
            if (w[0] == QLatin1String("A"))
                b.Lines.push_back({FLots[0], w[1], QStringLiteral("20")});
            else
                b.Lines.push_back({0, w[1], QStringLiteral("20"), part});
        }
        const QString before = LotCounts(Db.Look()) + SalesRows(Db.Look())
            + Text(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT"));
        const qint64 next = Scalar(Db.Look(), QStringLiteral("SELECT GEN_ID(GEN_SALES_BILL_NO, 0) FROM RDB$DATABASE"));
        QCOMPARE(Refusal([&] { SaveSalesBill(Db.Pool(), b); }), refusal);
        QCOMPARE(LotCounts(Db.Look()) + SalesRows(Db.Look())
                     + Text(Db.Look(), QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT")),
                 before);
        QCOMPARE(Scalar(Db.Look(), QStringLiteral("SELECT GEN_ID(GEN_SALES_BILL_NO, 0) FROM RDB$DATABASE")), next);
        QVERIFY(!Db.Pool().InTransaction());
        Audits();
    }

    // A line names a lot or a part; one naming neither is refused before the database is asked.
    void lineNamesLotOrPart()
    {
        TSalesBill b;
        b.OperatorId = 1;
        b.Lines = {{0, QStringLiteral("1"), QStringLiteral("20"), 0}};
        QCOMPARE(CheckSalesBill(b), QStringLiteral("第 1 行没有选择库存配件。"));
        b.Lines[0].CommodityId = Plug;
        QCOMPARE(CheckSalesBill(b), QString());
    }
};

QTEST_GUILESS_MAIN(TestOldestLots)
#include "tst_oldestlots.moc"
