// The amount in capital numerals, as the settlement slip prints it under 应收.
#include "Capital.h"

#include <QtTest>

#include <limits>

// Amounts are given as whole cents, so 123450 reads as 1,234.50 yuan.
class TestCapital : public QObject {
    Q_OBJECT

private slots:
    void amounts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("capital");

        // Zero reads 零元整. 整 ends every amount whose 分 digit is zero. An amount under one yuan
        // starts at its first nonzero unit, with no 零元.
        QTest::newRow("zero") << qint64(0) << "零元整";
        QTest::newRow("1,234.50") << qint64(123450) << "壹仟贰佰叁拾肆元伍角整";
        // Whole yuan, 角 only, 分 only, both.
        QTest::newRow("1.00") << qint64(100) << "壹元整";
        QTest::newRow("10.00: 壹拾, not 拾") << qint64(1000) << "壹拾元整";
        QTest::newRow("0.50") << qint64(50) << "伍角整";
        QTest::newRow("0.10") << qint64(10) << "壹角整";
        QTest::newRow("0.07") << qint64(7) << "柒分";
        QTest::newRow("0.01") << qint64(1) << "壹分";
        QTest::newRow("0.55") << qint64(55) << "伍角伍分";
        QTest::newRow("10.10") << qint64(1010) << "壹拾元壹角整";
        QTest::newRow("1,680.32") << qint64(168032) << "壹仟陆佰捌拾元叁角贰分";
        // Zeros inside, read once; none for zeros at the end of a group.
        QTest::newRow("1,005.07") << qint64(100507) << "壹仟零伍元零柒分";
        QTest::newRow("1,000.01") << qint64(100001) << "壹仟元零壹分";
        QTest::newRow("1,050.00") << qint64(105000) << "壹仟零伍拾元整";
        QTest::newRow("20,020.20") << qint64(2002020) << "贰万零贰拾元贰角整";
        // Across the 万 group, 100,005 is 壹拾万 followed by a single 零 for the empty thousands
        // through tens.
        QTest::newRow("100,005.00") << qint64(10000500) << "壹拾万零伍元整";
        QTest::newRow("107,000.53") << qint64(10700053) << "壹拾万柒仟元伍角叁分";
        QTest::newRow("1,000,001.00") << qint64(100000100) << "壹佰万零壹元整";
        QTest::newRow("10,000,000.00") << qint64(1000000000) << "壹仟万元整";
        QTest::newRow("10,050,000.00") << qint64(1005000000) << "壹仟零伍万元整";
        QTest::newRow("10,000,100.00") << qint64(1000010000) << "壹仟万零壹佰元整";
        // 亿 and beyond.
        QTest::newRow("100,000,000.00") << qint64(10000000000) << "壹亿元整";
        QTest::newRow("120,000,000.00") << qint64(12000000000) << "壹亿贰仟万元整";
        QTest::newRow("100,500,000.00") << qint64(10050000000) << "壹亿零伍拾万元整";
        QTest::newRow("100,010,000.00") << qint64(10001000000) << "壹亿零壹万元整";
        QTest::newRow("100,000,005.00") << qint64(10000000500) << "壹亿零伍元整";
        // 1,000,000,000,000 yuan reads 壹万亿, with 万 before 亿.
        QTest::newRow("1,000,000,000,000.00") << qint64(100000000000000) << "壹万亿元整";
        QTest::newRow("largest NUMERIC(15,2)") << qint64(999999999999999)
                                               << "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        // Negative amounts (a refund).
        QTest::newRow("-1,234.50") << qint64(-123450) << "负壹仟贰佰叁拾肆元伍角整";
        QTest::newRow("-0.07") << qint64(-7) << "负柒分";
        // The smallest qint64 has no positive counterpart, so these cents cannot be negated as a
        // qint64. They are 92,233,720,368,547,758.08 yuan, and the expected reading nests the
        // groups, with 亿 appearing twice.
        QTest::newRow("most negative cents: no overflow")
            << std::numeric_limits<qint64>::min()
            << "负玖亿贰仟贰佰叁拾叁万柒仟贰佰零叁亿陆仟捌佰伍拾肆万柒仟柒佰伍拾捌元零捌分";
    }

    void amounts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, capital);
        QCOMPARE(CapitalAmount(cents), capital);
    }
};

// The amounts need no application object.
QTEST_APPLESS_MAIN(TestCapital)
#include "tst_capital.moc"
