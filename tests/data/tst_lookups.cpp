// What the lookup fields read, against a real database: the whole list of a table, the
// entries whose name holds a keyword taken literally, the name of one entry (also once it is
// gone), and nothing asked for a table word that is no plain word.
#include "ConPool.h"
#include "DbFixture.h"
#include "FbClient.h"
#include "Lookups.h"
#include "Values.h"

#include <QtTest>

#include <memory>

using TestValues::I;
using TestValues::T;

namespace {

// Entries as "id|name", sorted by ID: the table gives them in no promised order.
QStringList Texts(QVector<TLookupEntry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const TLookupEntry& a, const TLookupEntry& b) { return a.Id < b.Id; });
    QStringList out;
    for (const TLookupEntry& e : entries)
        out << QStringLiteral("%1|%2").arg(e.Id).arg(e.Name);
    return out;
}

}   // namespace

class TestLookups : public QObject {
    Q_OBJECT

    TDbFixture Db;
    QStringList FStandards;   // every standard as "id|name", the four of a new database first

    qint64 AddStandard(const QString& name)
    {
        return Db.Pool()
            .Execute(QStringLiteral("INSERT INTO TB_STANDARD (STANDARD_NAME) VALUES (?) RETURNING ID"),
                      {name.isNull() ? TFbValue() : T(name)})
            .At(0, 0)
            .AsInt64();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        FStandards = QStringList{"1|标准", "2|大号", "3|小号", "4|通用"};
        for (const char* name : {"50%off", "5a0off", "a_b", "axb", "O'Neil", "back\\slash"})
            FStandards
                << QStringLiteral("%1|%2").arg(AddStandard(QString::fromUtf8(name))).arg(QString::fromUtf8(name));
        FStandards << QStringLiteral("%1|").arg(AddStandard(QString()));   // an entry without a name
    }

    void cleanupTestCase()
    {
        Db.TearDown();
    }

    void everyEntry()
    {
        TDataSetLoan set(&Db.Pool());
        QVERIFY(set);
        QCOMPARE(Texts(ReadLookupEntries(*set.get(), QStringLiteral("STANDARD"))), FStandards);
        QVERIFY(!set->Active());   // handed back empty
        QCOMPARE(Texts(ReadLookupEntries(*set.get(), QStringLiteral("DEPARTMENT"))),
                 (QStringList{"1|维修部", "2|配件部", "3|财务部", "4|办公室"}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("percent as itself") << "0%" << QStringList{"50%off"};
        QTest::newRow("underscore as itself") << "a_" << QStringList{"a_b"};
        QTest::newRow("backslash as itself") << "k\\s" << QStringList{"back\\slash"};
        QTest::newRow("quote") << "O'N" << QStringList{"O'Neil"};
        QTest::newRow("chinese") << "号" << QStringList{"大号", "小号"};
        QTest::newRow("no match") << "zzz" << QStringList{};
        QTest::newRow("empty: every entry with a name")
            << ""
            << QStringList{"标准", "大号", "小号", "通用", "50%off", "5a0off", "a_b", "axb", "O'Neil", "back\\slash"};
    }

    void search()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        TDataSetLoan set(&Db.Pool());
        QStringList got;
        for (const QString& e : Texts(FindLookupEntries(*set.get(), QStringLiteral("STANDARD"), keyword)))
            got << e.section(QLatin1Char('|'), 1);
        QCOMPARE(got, names);
    }

    // A keyword the database cannot hold is its error, not an empty list.
    void searchRefused()
    {
        TDataSetLoan set(&Db.Pool());
        QVERIFY_THROWS_EXCEPTION(TFbError,
                                 FindLookupEntries(*set.get(), QStringLiteral("STANDARD"),
                                                   QString::fromUtf8("\xF0\x9F\x98\x80")));
    }

    void name_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<qint64>("id");   // -1: an entry removed after it was made
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("name");
        QTest::newRow("an entry") << "UNIT" << qint64(2) << true << "件";
        QTest::newRow("an employee") << "EMPLOYEE" << qint64(1) << true << "管理员";
        QTest::newRow("no such ID") << "UNIT" << qint64(999) << false << "";
        QTest::newRow("0: nothing chosen") << "POST" << qint64(0) << false << "";
        QTest::newRow("entry gone") << "STANDARD" << qint64(-1) << false << "";
    }

    void name()
    {
        QFETCH(QString, word);
        QFETCH(qint64, id);
        QFETCH(bool, exists);
        QFETCH(QString, name);
        if (id < 0) {
            id = AddStandard(QStringLiteral("将删除"));
            QCOMPARE(ReadLookupName(Db.Pool(), word, id).value_or(QStringLiteral("<none>")), QStringLiteral("将删除"));
            Db.Pool().Execute(QStringLiteral("DELETE FROM TB_STANDARD WHERE ID = ?"), {I(id)});
        }
        const std::optional<QString> got = ReadLookupName(Db.Pool(), word, id);
        QCOMPARE(bool(got), exists);
        QCOMPARE(got.value_or(QString()), name);
    }

    // The word becomes part of the statement: anything but a plain upper-case word asks
    // nothing, so even a pool that is not attached answers.
    void onlyPlainWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("plain");
        QTest::newRow("table word") << "STANDARD" << true;
        QTest::newRow("with digit and underscore") << "A_1" << true;
        QTest::newRow("lower case") << "unit" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("starts with a digit") << "1UNIT" << false;
        QTest::newRow("statement text") << "UNIT WHERE 1=1 --" << false;
        QTest::newRow("quote") << "UNIT'" << false;
    }

    void onlyPlainWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, plain);
        QCOMPARE(IsLookupWord(word), plain);
        QCOMPARE(LookupListStatement(word).isEmpty(), !plain);
        if (plain)
            return;
        TConPool detached;
        TDataSet set(&detached);
        QVERIFY(ReadLookupEntries(set, word).isEmpty());
        QVERIFY(FindLookupEntries(set, word, QStringLiteral("a")).isEmpty());
        QVERIFY(!ReadLookupName(detached, word, 1));
    }
};

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
