// What the checkout's labour lines are picked from, against a real database: the usual labour
// items by name with their standard hours and rate, and the employees who may be named as the
// worker (in service, not the administrator's login), by name; and the mileage a window takes.
#include "CheckoutLists.h"
#include "ConPool.h"
#include "DbFixture.h"
#include "FbClient.h"
#include "Values.h"

#include <QtTest>

using TestValues::I;
using TestValues::T;

class TestCheckoutLists : public QObject {
    Q_OBJECT
    TDbFixture Db;

private slots:
    void initTestCase() { QVERIFY2(Db.SetUp(), qPrintable(Db.Error())); }
    void cleanupTestCase() { Db.TearDown(); }

    void labourItemsByName()
    {
        QVERIFY(ReadLabourItems(Db.Pool()).isEmpty());
        for (const char* item : {"更换刹车片|1|120", "常规保养|1.5|80", "四轮定位|0|150.5"}) {
            const QStringList f = QString::fromUtf8(item).split(QLatin1Char('|'));
            TFbValue hours, rate;
            QVERIFY(TFbValue::ParseDecimal(f[1], &hours));
            QVERIFY(TFbValue::ParseDecimal(f[2], &rate));
            Db.Pool().Execute(QStringLiteral(
                                  "INSERT INTO TB_LABOUR_ITEM (LABOUR_ITEM_NAME, HOURS, RATE) VALUES (?, ?, ?)"),
                              {T(f[0]), hours, rate});
        }
        QStringList got;
        for (const TLabourItemEntry& item : ReadLabourItems(Db.Pool())) {
            QVERIFY(item.Id > 0);
            got << QStringLiteral("%1|%2|%3").arg(item.Name, item.Hours, item.Rate);
        }
        // By name as the database orders it (code points here).
        QCOMPARE(got, (QStringList{"四轮定位|0.00|150.50", "常规保养|1.50|80.00", "更换刹车片|1.00|120.00"}));
    }

    void workersInService()
    {
        for (const char* e : {"钱师傅|0", "孙离职|1", "Anna|0"})
            Db.Pool().Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, STATUS) VALUES (?, ?)"),
                              {T(QString::fromUtf8(e).section(QLatin1Char('|'), 0, 0)),
                               I(QString::fromUtf8(e).section(QLatin1Char('|'), 1).toInt())});
        Db.Pool().Execute(QStringLiteral(
            "INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME) VALUES ('周未定')"));   // the default status: in service
        QStringList names;
        for (const TLookupEntry& w : ReadWorkersInService(Db.Pool())) {
            QVERIFY(w.Id > 0);
            names << w.Name;
        }
        QCOMPARE(names, (QStringList{"Anna", "周未定", "钱师傅"}));   // not 管理员, not who has left
    }

    void mileageText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty: none") << "" << true;
        QTest::newRow("whole") << " 120000 " << true;
        QTest::newRow("nine digits") << "999999999" << true;
        QTest::newRow("ten digits") << "1000000000" << false;
        QTest::newRow("decimals") << "12.5" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("unit typed") << "120公里" << false;
    }

    void mileageText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QCOMPARE(IsMileageText(typed), taken);
    }
};

QTEST_MAIN(TestCheckoutLists)
#include "tst_checkoutlists.moc"
