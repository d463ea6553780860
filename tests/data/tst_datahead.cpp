// The paged list source on a real database: counting in the server, the ROWS clause and
// its texts, page moves, filters (bracketed, bound, quoted), what the grid is given and the
// value operations.
#include "DataHead.h"
#include "clsRepair.h"
#include "DbFixture.h"
#include "OrdersList.h"

#include <QtTest>

#include <stdexcept>

Q_DECLARE_METATYPE(TFbValue)

namespace {

// 250 settled orders (ID 1-250), then 101 open ones, one of them with a quote in its car
// number and one with the empty date.
const char* const FillOrders =
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
    "  WHILE (I < 250) DO BEGIN "
    "    INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, REPAIR_DATE, MEMO) "
    "    VALUES ('京A' || :I, '车主' || :I, '138' || :I, 1, DATE '2024-05-01', ''); I = I + 1; END "
    "  I = 0; "
    "  WHILE (I < 99) DO BEGIN "
    "    INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, REPAIR_DATE, MEMO) "
    "    VALUES ('京B' || :I, '客户' || :I, '139' || :I, 0, DATE '2024-06-01', ''); I = I + 1; END "
    "  INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, REPAIR_DATE, MEMO) "
    "  VALUES ('O''Neil', '奥尼尔', '1', 0, DATE '2024-06-02', ''); "
    "  INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, REPAIR_DATE, MEMO) "
    "  VALUES ('EMPTYDATE', '无日期', '2', 0, DATE '1900-01-01', ''); "
    "END";


}   // namespace

class TestDataHead : public QObject {
    Q_OBJECT

    TDbFixture Db;
    TDataSetLoan FSet;

    // The four-column list over the orders, on the test's data set.
    std::unique_ptr<TData> Orders(const QString& filter = QString()) { return OrdersList(FSet.get(), filter); }

private slots:
    void initTestCase()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        Db.Pool().Execute(QString::fromUtf8(FillOrders));
        QCOMPARE(Db.Pool().Execute(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR")).At(0, 0).AsInt64(), 351);
        FSet = TDataSetLoan(&Db.Pool());
        QVERIFY(FSet);
    }

    void cleanupTestCase()
    {
        FSet.reset();
        Db.TearDown();
    }

    void constructed()
    {
        TData d;
        QCOMPARE(d.DataSet, nullptr);
        QCOMPARE(d.PageSize, 100);
        QCOMPARE(d.PageCount, 0);
        QCOMPARE(d.PageIndex, 1);
        QCOMPARE(d.TotalCount, 0);
        QCOMPARE(d.PageRecordCount, 0);
        QCOMPARE(d.RecordIndex, 1);
        QVERIFY(d.Columns.isEmpty() && d.BaseSQL.isEmpty() && d.Filter.isEmpty());
        QCOMPARE(PagingClause(2, 100), QStringLiteral(" ROWS (2 - 1) * 100 + 1 TO 2 * 100"));
        // Opening without a data set does nothing.
        d.SetBaseSQL(QStringLiteral("SELECT * FROM V_REPAIR"));
        d.Open();
        QCOMPARE(d.PageCount, 0);
        // A plain list source has no save procedure.
        TSPResultInfo r;
        TStoredProcLoan proc(&Db.Pool());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, d.Execute(proc.get(), TExecMode::New, r));
    }

    void paging_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<QString>("lastText");
        QTest::addColumn<int>("lastCount");
        const QString base = QStringLiteral("SELECT * FROM V_REPAIR");
        const auto rows = [](int page) { return PagingClause(page, 100); };
        QTest::newRow("250 records, three pages")
            << "IS_PAY = 1" << 250 << 3 << "SELECT COUNT(*) FROM V_REPAIR WHERE IS_PAY = 1"
            << "SELECT * FROM V_REPAIR WHERE IS_PAY = 1 ROWS (1 - 1) * 100 + 1 TO 1 * 100" << 100
            << "SELECT * FROM V_REPAIR WHERE IS_PAY = 1 ROWS (3 - 1) * 100 + 1 TO 3 * 100" << 50;
        QTest::newRow("101 records, two pages")
            << "IS_PAY = 0" << 101 << 2 << "SELECT COUNT(*) FROM V_REPAIR WHERE IS_PAY = 0"
            << "SELECT * FROM V_REPAIR WHERE IS_PAY = 0 ROWS (1 - 1) * 100 + 1 TO 1 * 100" << 100
            << "SELECT * FROM V_REPAIR WHERE IS_PAY = 0 ROWS (2 - 1) * 100 + 1 TO 2 * 100" << 1;
        QTest::newRow("exactly 100, no ROWS clause")
            << "ID <= 100" << 100 << 1 << "SELECT COUNT(*) FROM V_REPAIR WHERE ID <= 100"
            << "SELECT * FROM V_REPAIR WHERE ID <= 100" << 100 << "SELECT * FROM V_REPAIR WHERE ID <= 100" << 100;
        QTest::newRow("no records") << "ID < 0" << 0 << 1 << "SELECT COUNT(*) FROM V_REPAIR WHERE ID < 0"
                                    << "SELECT * FROM V_REPAIR WHERE ID < 0" << 0
                                    << "SELECT * FROM V_REPAIR WHERE ID < 0" << 0;
        QTest::newRow("no filter") << "" << 351 << 4 << "SELECT COUNT(*) FROM V_REPAIR" << base + rows(1) << 100
                                   << base + rows(4) << 51;
        // The word ROWS inside the filter must not be taken for the paging clause.
        QTest::newRow("filter holding ROWS")
            << "CAR_NO <> 'ROWS' AND IS_PAY = 1" << 250 << 3
            << "SELECT COUNT(*) FROM V_REPAIR WHERE CAR_NO <> 'ROWS' AND IS_PAY = 1"
            << "SELECT * FROM V_REPAIR WHERE CAR_NO <> 'ROWS' AND IS_PAY = 1" + rows(1) << 100
            << "SELECT * FROM V_REPAIR WHERE CAR_NO <> 'ROWS' AND IS_PAY = 1" + rows(3) << 50;
    }

    void paging()
    {
        QFETCH(QString, filter);
        QFETCH(int, total);
        QFETCH(int, pages);
        QFETCH(QString, countText);
        QFETCH(QString, firstText);
        QFETCH(int, firstCount);
        QFETCH(QString, lastText);
        QFETCH(int, lastCount);

        auto d = Orders(filter);
        d->RecordIndex = 9;   // shows whether Open sets it
        QCOMPARE(d->CountSQL(), countText);
        d->Open();
        QCOMPARE(d->TotalCount, total);
        QCOMPARE(d->PageCount, pages);
        QCOMPARE(d->PageIndex, 1);
        QCOMPARE(FSet->CommandText(), firstText);
        QCOMPARE(d->PageRecordCount, firstCount);
        QCOMPARE(d->RecordIndex, firstCount > 0 ? 1 : 9);

        d->LastPage();
        QCOMPARE(d->PageIndex, pages);
        QCOMPARE(FSet->CommandText(), lastText);
        QCOMPARE(FSet->RecordCount(), lastCount);
        // No recount on a page move.
        QCOMPARE(d->TotalCount, total);
        QCOMPARE(d->PageRecordCount, firstCount);
        d->Close();
    }

    void pageMoves()
    {
        auto d = Orders(QStringLiteral("IS_PAY = 1"));
        d->Open();
        // On page 1, FirstPage and PriorPage run no query: the position survives.
        FSet->SetRecNo(5);
        d->FirstPage();
        d->PriorPage();
        QCOMPARE(FSet->RecNo(), 5);
        QCOMPARE(d->PageIndex, 1);

        d->NextPage();
        QCOMPARE(d->PageIndex, 2);
        QVERIFY(FSet->CommandText().endsWith(PagingClause(2, 100)));
        QCOMPARE(FSet->Result().At(0, FSet->Result().ColumnIndex(QStringLiteral("ID"))).AsInt64(), 101);
        d->NextPage();
        QCOMPARE(d->PageIndex, 3);
        FSet->SetRecNo(7);
        d->NextPage();
        d->LastPage();
        QCOMPARE(FSet->RecNo(), 7);
        QCOMPARE(d->PageIndex, 3);
        d->PriorPage();
        QCOMPARE(d->PageIndex, 2);
        d->FirstPage();
        QCOMPARE(d->PageIndex, 1);
        QCOMPARE(FSet->CommandText(), QStringLiteral("SELECT * FROM V_REPAIR WHERE IS_PAY = 1") + PagingClause(1, 100));

        // Close, SetFilter, Open on page 3 shows page 1 of the new result.
        d->LastPage();
        d->Close();
        QCOMPARE(d->PageIndex, 1);
        QCOMPARE(d->PageCount, 0);
        QCOMPARE(d->TotalCount, 0);
        QCOMPARE(d->PageRecordCount, 0);
        QCOMPARE(d->RecordIndex, 0);
        QVERIFY(!FSet->Active());
        d->SetFilter(QStringLiteral("IS_PAY = 0"));
        d->Open();
        QCOMPARE(d->PageIndex, 1);
        QCOMPARE(d->TotalCount, 101);
        QCOMPARE(FSet->CommandText(), QStringLiteral("SELECT * FROM V_REPAIR WHERE IS_PAY = 0") + PagingClause(1, 100));
        d->Close();
    }

    void filters_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVector<TFbValue>>("params");
        QTest::addColumn<QString>("listText");
        QTest::addColumn<int>("total");
        QTest::newRow("base with WHERE gets AND, bracketed")
            << "SELECT * FROM V_REPAIR"
            << "IS_PAY = 0"
            << "CAR_NO = 'EMPTYDATE' OR CAR_NO = '京A1'" << QVector<TFbValue>{}
            << "SELECT * FROM V_REPAIR WHERE IS_PAY = 0 AND (CAR_NO = 'EMPTYDATE' OR CAR_NO = '京A1')" << 1;
        QTest::newRow("bound value with a quote")
            << "SELECT * FROM V_REPAIR"
            << ""
            << "CAR_NO = ?" << QVector<TFbValue>{TFbValue::FromText(QStringLiteral("O'Neil"))}
            << "SELECT * FROM V_REPAIR WHERE CAR_NO = ?" << 1;
        QTest::newRow("quoted literal") << "SELECT * FROM V_REPAIR"
                                        << "" << QStringLiteral("CAR_NO = ") + QuotedStr(QStringLiteral("O'Neil"))
                                        << QVector<TFbValue>{} << "SELECT * FROM V_REPAIR WHERE CAR_NO = 'O''Neil'"
                                        << 1;
        QTest::newRow("quoted literal cannot widen the condition")
            << "SELECT * FROM V_REPAIR"
            << "" << QStringLiteral("CAR_NO = ") + QuotedStr(QStringLiteral("x' OR '1' = '1")) << QVector<TFbValue>{}
            << "SELECT * FROM V_REPAIR WHERE CAR_NO = 'x'' OR ''1'' = ''1'" << 0;
        QTest::newRow("LIKE") << "SELECT * FROM V_REPAIR"
                              << ""
                              << "CAR_NO LIKE '京A1%'" << QVector<TFbValue>{}
                              << "SELECT * FROM V_REPAIR WHERE CAR_NO LIKE '京A1%' ROWS (1 - 1) * 100 + 1 TO 1 * 100"
                              << 111;
    }

    void filters()
    {
        QFETCH(QString, base);
        QFETCH(QString, condition);
        QFETCH(QString, filter);
        QFETCH(QVector<TFbValue>, params);
        QFETCH(QString, listText);
        QFETCH(int, total);
        auto d = Orders();
        d->SetBaseSQL(base, {condition});
        d->SetFilter(filter, params);
        d->Open();
        QCOMPARE(FSet->CommandText(), listText);
        QCOMPARE(d->TotalCount, total);
        QCOMPARE(d->PageRecordCount, qMin(total, 100));
        d->Close();
    }

    // A function's own restriction is bound like a filter; its values come first, as its text
    // does, and a find added on top can never widen it.
    void baseConditionValuesBindBeforeTheFilter()
    {
        auto d = Orders();
        d->SetBaseSQL(QStringLiteral("SELECT * FROM V_REPAIR"), {QStringLiteral("IS_PAY = ?"), {TFbValue::FromInt(1)}});
        d->AddBaseCondition({QStringLiteral("CAR_NO LIKE ?"), {TFbValue::FromText(QStringLiteral("京A1%"))}});
        d->SetFilter(QStringLiteral("CAR_NO <> ? OR 1 = 1"), {TFbValue::FromText(QStringLiteral("京A1"))});
        d->Open();
        QVERIFY(FSet->CommandText().startsWith(
            QStringLiteral("SELECT * FROM V_REPAIR WHERE (IS_PAY = ?) AND (CAR_NO LIKE ?) AND (CAR_NO <> ? OR 1 = 1)")));
        const qint64 expected =
            Db.Pool().Execute(QStringLiteral("SELECT COUNT(*) FROM V_REPAIR WHERE IS_PAY = 1 AND CAR_NO LIKE '京A1%'"))
                .At(0, 0)
                .AsInt64();
        QVERIFY(expected > 0);
        QCOMPARE(qint64(d->TotalCount), expected);
        QCOMPARE(d->BaseParams().size(), 2);
        QCOMPARE(d->FilterParams().size(), 1);
        d->Close();
        // A new base replaces the values with the text.
        d->SetBaseSQL(QStringLiteral("SELECT * FROM V_REPAIR"));
        QVERIFY(d->BaseParams().isEmpty());
        QVERIFY(d->BaseCondition.isEmpty());
    }

    // A find's terms as a list condition: the window's own fields and relations only, joined as
    // chosen, every value bound whatever it holds.
    void findCondition_data()
    {
        QTest::addColumn<QStringList>("terms");   // "or|field|relation|value" each
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("one") << QStringList{"0|CAR_NO|=|京A1"} << "CAR_NO = ?" << QStringList{"京A1"};
        QTest::newRow("first join ignored, then AND and OR")
            << QStringList{"1|CAR_NO|LIKE|京A%", "0|CAR_OWNER|<>|张三", "1|CAR_NO|>=|京B"}
            << "CAR_NO LIKE ? AND CAR_OWNER <> ? OR CAR_NO >= ?" << QStringList{"京A%", "张三", "京B"};
        QTest::newRow("a column not offered is left out")
            << QStringList{"0|PAID|>|0", "0|CAR_OWNER|=|李四"} << "CAR_OWNER = ?" << QStringList{"李四"};
        QTest::newRow("a relation not offered is left out")
            << QStringList{"0|CAR_NO|= 1 OR 1 =|x", "0|CAR_NO|like|x"} << "" << QStringList{};
        QTest::newRow("a value is only a value")
            << QStringList{"0|CAR_OWNER|=|O'Neil') OR (1=1"} << "CAR_OWNER = ?" << QStringList{"O'Neil') OR (1=1"};
        QTest::newRow("no terms") << QStringList{} << "" << QStringList{};
    }

    void findCondition()
    {
        QFETCH(QStringList, terms);
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QVector<TFindTerm> t;
        for (const QString& line : terms) {
            const QStringList w = line.split(QLatin1Char('|'));
            t.push_back({w[0] == QLatin1String("1"), w[1], w[2], w[3]});
        }
        const TCondition c = FindCondition(t, RepairFindFields());
        QCOMPARE(c.Text, text);
        QStringList bound;
        for (const TFbValue& v : c.Params)
            bound << v.AsString();
        QCOMPARE(bound, values);
    }

    void filterAndBaseReplacement()
    {
        auto d = Orders(QStringLiteral("IS_PAY = 1"));
        // A value in other letter case is another filter: the database compares exactly.
        d->SetFilter(QStringLiteral("CAR_NO = 'jing'"));
        d->SetFilter(QStringLiteral("CAR_NO = 'JING'"));
        QCOMPARE(d->Filter, QStringLiteral("CAR_NO = 'JING'"));
        d->SetFilter(QStringLiteral("IS_PAY = 0"));
        QCOMPARE(d->Filter, QStringLiteral("IS_PAY = 0"));
        // Same text, other bound value: the value is replaced.
        d->SetFilter(QStringLiteral("CAR_NO = ?"), {TFbValue::FromText(QStringLiteral("a"))});
        d->SetFilter(QStringLiteral("CAR_NO = ?"), {TFbValue::FromText(QStringLiteral("b"))});
        QCOMPARE(d->FilterParams().value(0).AsString(), QStringLiteral("b"));
        d->SetBaseSQL(QStringLiteral("select * from V_REPAIR"));
        QCOMPARE(d->BaseSQL, QStringLiteral("select * from V_REPAIR"));
    }

    // What the grid is given: the visible columns' captions and widths, and per record the
    // visible columns' texts (FillGrid writes them, tested with the controls).
    void grid()
    {
        auto d = Orders(QStringLiteral("IS_PAY = 0"));
        d->Open();
        QStringList captions;
        QList<int> widths;
        for (const TData::TGridColumn& c : d->GridColumns()) {
            captions << c.Caption;
            widths << c.Width;
        }
        QCOMPARE(captions, (QStringList{"编号", "车牌号码", "送修日期"}));   // MEMO is hidden
        QCOMPARE(widths, (QList<int>{50, 80, 90}));
        QVector<QStringList> rows = d->PageRows();
        QCOMPARE(rows.size(), 100);
        QCOMPARE(rows[0], (QStringList{"251", "京B0", "2024-06-01"}));
        d->Close();

        // The empty date shows as empty text.
        d->SetFilter(QStringLiteral("CAR_NO = 'EMPTYDATE'"));
        d->Open();
        QCOMPARE(d->GetFieldText(QStringLiteral("REPAIR_DATE")), QString());
        QCOMPARE(d->GetFieldText(QStringLiteral("car_no")), QStringLiteral("EMPTYDATE"));
        QVERIFY_THROWS_EXCEPTION(TFbError, d->GetFieldText(QStringLiteral("NO_SUCH_FIELD")));
        rows = d->PageRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][2], QString());
        d->Close();

        // No records: no rows, the captions all the same.
        d->SetFilter(QStringLiteral("ID < 0"));
        d->Open();
        QVERIFY(d->PageRows().isEmpty());
        QCOMPARE(d->GridColumns().size(), 3);
        d->Close();

        // A closed list gives no rows, and Refresh runs nothing.
        QVERIFY(d->PageRows().isEmpty());
        QVERIFY(!d->Refresh());
    }

    void refreshShowsChanges()
    {
        auto d = Orders(QStringLiteral("CAR_OWNER = '刷新'"));
        d->Open();
        QVERIFY(d->PageRows().isEmpty());
        const qint64 id =
            Db.Pool()
                .Execute(QStringLiteral(
                    "INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES ('R1', '刷新', '9') RETURNING ID"))
                .At(0, 0)
                .AsInt64();
        QVERIFY(d->Refresh());
        QCOMPARE(d->PageRows().value(0).value(0), QString::number(id));
        Db.Pool().Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(id)});
        d->Close();
    }

    void setValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // Values are bound: every character is kept, and a value longer than its column is
        // kept too, to be refused when it is saved, never cut here.
        QTest::newRow("list-source characters kept") << "MEMO"
                                                     << "a,b'c%d*e?f<g=h>i+j!k"
                                                     << "a,b'c%d*e?f<g=h>i+j!k";
        QTest::newRow("longer than the column kept") << "CAR_NO"
                                                     << "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三"
                                                     << "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三";
        QTest::newRow("an emoji kept") << "MEMO" << "好😀" << "好😀";
        QTest::newRow("date exactly 10") << "REPAIR_DATE"
                                         << "2024-06-30"
                                         << "2024-06-30";
        QTest::newRow("key carried whole") << "ID"
                                           << "12345678"
                                           << "12345678";
        QTest::newRow("field name case") << "car_no"
                                         << "京A"
                                         << "京A";
        QTest::newRow("unknown field") << "NO_SUCH"
                                       << "x"
                                       << "";
    }

    void setValue()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        auto d = Orders();
        d->SetValue(field, text);
        QCOMPARE(d->GetValue(field), stored);
    }

    void dateValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        const QDate empty(1900, 1, 1);
        QTest::newRow("empty") << "" << empty;
        QTest::newRow("blank mask") << "    -  -  " << empty;
        QTest::newRow("underline mask") << "____-__-__" << empty;
        QTest::newRow("no date") << "abc" << empty;
        QTest::newRow("impossible day") << "2024-02-30" << empty;
        QTest::newRow("a date") << "2024-06-30" << QDate(2024, 6, 30);
    }

    void dateValue()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        auto d = Orders();
        d->Columns[3].Value = text;   // as typed, without cleaning or cut
        QCOMPARE(d->GetDateValue(QStringLiteral("REPAIR_DATE")), date);
    }

    void keys()
    {
        auto d = Orders();
        const struct {
            const char* key;
            int value;
        } cases[] = {{"", 0}, {"abc", 0}, {"12", 12}, {" 7 ", 7}, {"9x", 0}};
        for (const auto& c : cases) {
            d->SetKey(QStringLiteral("CAR_NO"), QString::fromUtf8(c.key));
            QCOMPARE(d->GetKey(QStringLiteral("CAR_NO")), c.value);
        }
        // Keys are stored unchanged, with no cleaning and no cut.
        d->SetKey(QStringLiteral("CAR_NO"), QStringLiteral("a'b,c123456789012345678"));
        QCOMPARE(d->Columns[2].Key, QStringLiteral("a'b,c123456789012345678"));
        QCOMPARE(d->GetKey(QStringLiteral("NO_SUCH")), 0);
        d->SetValue(QStringLiteral("MEMO"), QStringLiteral("x"));
        d->ClearValues();
        for (const TRecInfo& c : d->Columns)
            QVERIFY(c.Key.isEmpty() && c.Value.isEmpty());
    }

    // The column counts characters: 32 Chinese characters fill a VARCHAR(32); the refusal
    // names the field and what is wrong.
    void textRefusal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("32 Chinese into 32") << QString(32, QChar(0x4E00)) << 32 << QString();
        QTest::newRow("33 into 32") << QString(33, QChar(0x4E00)) << 32
                                    << QStringLiteral("客户姓名 最多 32 个字，现在 33 个字。");
        QTest::newRow("list-source characters") << QStringLiteral(", ' % * ? < = > + !") << 32 << QString();
        QTest::newRow("middle dot") << QStringLiteral("阿依古丽·买买提艾力·司马义") << 16 << QString();
        QTest::newRow("emoji") << QStringLiteral("张😀三😀") << 32 << QStringLiteral("客户姓名 含有无法保存的字符：😀");
        QTest::newRow("two unfit") << QStringLiteral("a😀b🚗") << 32 << QStringLiteral("客户姓名 含有无法保存的字符：😀🚗");
        QTest::newRow("no limit") << QString(10000, QLatin1Char('x')) << 0 << QString();
        QTest::newRow("empty") << QString() << 16 << QString();
    }

    void textRefusal()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, refusal);
        QCOMPARE(TextRefusal(QStringLiteral("客户姓名"), text, maxChars), refusal);
    }
};

QTEST_GUILESS_MAIN(TestDataHead)
#include "tst_datahead.moc"
