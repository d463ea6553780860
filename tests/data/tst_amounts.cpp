// The one rule for every amount and count typed: digits with at most two decimals (none for a
// whole count), nothing else; what breaks it is refused naming the field, never rounded or cut.
// The bill checks and the money's parsing answer the same as the rule itself.
#include "Bills.h"
#include "CheckoutLists.h"
#include "DataHead.h"

#include <QtTest>

// Tests the one amount rule through AmountRefusal, then through the functions that use it. Each
// row of rule_data pairs a typed text and a TAmountRule with the expected cents, or count, and the
// expected refusal. rule() checks that refusal and that the output is written only when the text
// is accepted. usersOfTheRule_data calls the rule's users while it builds its rows, so
// usersOfTheRule only compares two strings. Registering TAmountRule as a metatype lets it serve as
// a QTest column.
Q_DECLARE_METATYPE(TAmountRule)

class TestAmounts : public QObject {
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TAmountRule>("rule");
        QTest::addColumn<qint64>("value");   // cents (a count: the count); -1 when refused
        QTest::addColumn<QString>("refusal");
        // A default TAmountRule is the money rule: two decimals at most, and an empty text is
        // refused.
        const TAmountRule money;
        TAmountRule emptyZero;
        emptyZero.EmptyIsZero = true;
        const TAmountRule count = WholeCount;
        // Starts from the whole-count rule and only lowers its ceiling, so 99 passes and 100 is
        // refused with a text naming 99.
        TAmountRule upTo99 = WholeCount;
        upTo99.Most = 99;
        // The field name is fixed here because rule() always passes the same one; %1 is filled
        // with the text as typed, blanks and all.
        const QString notMoney = QStringLiteral("油箱油量 只能是数字，最多两位小数：%1");
        const QString notWhole = QStringLiteral("油箱油量 只能是整数：%1");

        QTest::newRow("whole") << "12" << money << qint64(1200) << QString();
        // Cents come from the digits, not from floating point: "12.5" gives 1250, and "0.05" gives
        // 5.
        QTest::newRow("one decimal") << "12.5" << money << qint64(1250) << QString();
        QTest::newRow("two decimals") << "0.05" << money << qint64(5) << QString();
        QTest::newRow("zero") << "0" << money << qint64(0) << QString();
        QTest::newRow("leading zeros") << "007.10" << money << qint64(710) << QString();
        // Blanks around the text are trimmed before the check, but a blank inside is refused (see
        // "space inside").
        QTest::newRow("blanks around") << " 35 " << money << qint64(3500) << QString();
        // Thirteen whole digits plus two decimals is the largest accepted, 999999999999999 cents;
        // a fourteenth whole digit gets the "too big" text, not the format text.
        QTest::newRow("thirteen digits") << "9999999999999.99" << money << qint64(999999999999999) << QString();
        QTest::newRow("fourteen digits") << "10000000000000" << money << qint64(-1)
                                         << QStringLiteral("油箱油量 太大：10000000000000");

        QTest::newRow("thousands separator") << "1,200" << money << qint64(-1) << notMoney.arg("1,200");
        // A sign is refused even when the value would be zero.
        QTest::newRow("minus zero") << "-0" << money << qint64(-1) << notMoney.arg("-0");
        QTest::newRow("negative") << "-5" << money << qint64(-1) << notMoney.arg("-5");
        QTest::newRow("plus sign") << "+5" << money << qint64(-1) << notMoney.arg("+5");
        QTest::newRow("three decimals") << "0.005" << money << qint64(-1) << notMoney.arg("0.005");
        QTest::newRow("1.999") << "1.999" << money << qint64(-1) << notMoney.arg("1.999");
        QTest::newRow("fraction") << "1/2" << money << qint64(-1) << notMoney.arg("1/2");
        QTest::newRow("space inside") << "1 200" << money << qint64(-1) << notMoney.arg("1 200");
        QTest::newRow("point alone at the end") << "5." << money << qint64(-1) << notMoney.arg("5.");
        QTest::newRow("no digit before the point") << ".5" << money << qint64(-1) << notMoney.arg(".5");
        QTest::newRow("exponent") << "1e3" << money << qint64(-1) << notMoney.arg("1e3");
        // Only ASCII digits count; full-width digits are refused like words.
        QTest::newRow("full-width digits") << "１２" << money << qint64(-1) << notMoney.arg("１２");
        QTest::newRow("words") << "半箱" << money << qint64(-1) << notMoney.arg("半箱");

        // Empty and blank-only texts get the "please fill in" text, not the format text.
        QTest::newRow("empty refused") << "" << money << qint64(-1) << QStringLiteral("请填写油箱油量。");
        QTest::newRow("blanks only refused") << "  " << money << qint64(-1) << QStringLiteral("请填写油箱油量。");
        QTest::newRow("empty as 0 where meant") << "" << emptyZero << qint64(0) << QString();
        // Accepting an empty text as 0 does not loosen the rule for anything else.
        QTest::newRow("sign refused where empty is 0") << "-1" << emptyZero << qint64(-1) << notMoney.arg("-1");

        QTest::newRow("count") << "42" << count << qint64(42) << QString();
        // A count takes no point at all, even when the decimals are zero.
        QTest::newRow("count with decimals") << "4.0" << count << qint64(-1) << notWhole.arg("4.0");
        QTest::newRow("negative count") << "-4" << count << qint64(-1) << notWhole.arg("-4");
        // The ceiling is 2147483647; an eleven-digit count gets the same ceiling text rather than
        // "too big".
        QTest::newRow("count past INTEGER") << "2147483648" << count << qint64(-1)
                                            << QStringLiteral("油箱油量 不能大于 2147483647：2147483648");
        QTest::newRow("count of eleven digits") << "99999999999" << count << qint64(-1)
                                                << QStringLiteral("油箱油量 不能大于 2147483647：99999999999");
        QTest::newRow("count at its most") << "99" << upTo99 << qint64(99) << QString();
        QTest::newRow("count past its most") << "100" << upTo99 << qint64(-1) << QStringLiteral("油箱油量 不能大于 99：100");
    }

    void rule()
    {
        QFETCH(QString, text);
        QFETCH(TAmountRule, rule);
        QFETCH(qint64, value);
        QFETCH(QString, refusal);
        // Preset to -1 so that a refused text which still wrote a value would fail the compare
        // below.
        qint64 got = -1;
        // An empty return means accepted.
        QCOMPARE(AmountRefusal(QStringLiteral("油箱油量"), text, &got, rule), refusal);
        if (refusal.isEmpty())
            QCOMPARE(got, value);
        else
            QCOMPARE(got, qint64(-1));   // a refused text sets nothing
    }

    // The bills, the money and the mileage answer by the same rule, naming their own fields.
    void usersOfTheRule_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // Only written to by ParseAmount; its value is never compared.
        qint64 cents = 0;
        QTest::newRow("price") << PriceProblem(QStringLiteral("1.999"), QStringLiteral("进货价"))
                               << QStringLiteral("进货价 只能是数字，最多两位小数：1.999");
        QTest::newRow("count") << CountProblem(QStringLiteral("1/2"), QStringLiteral("销售数量"))
                               << QStringLiteral("销售数量 只能是整数：1/2");
        // CountProblem also refuses 0, with its own "must be greater than 0" text.
        QTest::newRow("count of 0") << CountProblem(QStringLiteral("0"), QStringLiteral("进货数量"))
                                    << QStringLiteral("进货数量 必须大于 0：0");
        // Without a field name, CountProblem names a default field, and a plus sign is refused
        // here too.
        QTest::newRow("count with a sign") << CountProblem(QStringLiteral("+3")) << QStringLiteral("数量 只能是整数：+3");
        QTest::newRow("money") << ParseAmount(QStringLiteral("1,200"), QStringLiteral("优惠"), &cents)
                               << QStringLiteral("优惠 只能是数字，最多两位小数：1,200");
        // ParseAmount takes an empty text as 0, so it answers with no refusal.
        QTest::newRow("money, empty is 0") << ParseAmount(QString(), QStringLiteral("优惠"), &cents) << QString();
        // No output pointer is needed when only the refusal is wanted; the mileage rule takes no
        // decimals.
        QTest::newRow("mileage") << AmountRefusal(QStringLiteral("里程"), QStringLiteral("12.5"), nullptr, MileageRule)
                                 << QStringLiteral("里程 只能是整数：12.5");
        QTest::newRow("mileage empty") << AmountRefusal(QStringLiteral("里程"), QString(), nullptr, MileageRule) << QString();
        TStorageBill bill;
        // The line is part 1, count "2", purchase price "-0" and refer price "3", so only the
        // price breaks the rule.
        bill.Lines.push_back({1, QStringLiteral("2"), QStringLiteral("-0"), QStringLiteral("3")});
        // CheckStorageBill prefixes the refusal with the line's 1-based number and the field's
        // name.
        QTest::newRow("stock-in bill") << CheckStorageBill(bill) << QStringLiteral("第 1 行的进货价 只能是数字，最多两位小数：-0");
    }

    void usersOfTheRule()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void counts()
    {
        // ParseCount answers 0, not -1, for a text the rule refuses.
        QCOMPARE(ParseCount(QStringLiteral("5")), qint64(5));
        QCOMPARE(ParseCount(QStringLiteral("+5")), qint64(0));
        QCOMPARE(ParseCount(QStringLiteral("5.0")), qint64(0));
        QVERIFY(IsMileageText(QStringLiteral("123456")));
        QVERIFY(!IsMileageText(QStringLiteral("1,234")));
    }
};

// Runs without a GUI, since nothing here draws.
QTEST_GUILESS_MAIN(TestAmounts)
#include "tst_amounts.moc"
