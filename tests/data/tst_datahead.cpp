// The paged list source on a real database: counting in the server, pages read by key in
// either order, sorting by a column, finds by a fragment, filters (bracketed, bound, quoted),
// what the grid is given and the value operations.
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
        // Every third order has an address, many of them alike: runs with and without a value.
        Db.Pool().Execute(QStringLiteral("UPDATE TB_REPAIR SET ADDRESS = 'A' || MOD(ID, 7) WHERE MOD(ID, 3) = 0"));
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

    // Pages read by key give exactly the pages of the list's order counted out by position,
    // forward to the end, the last page straight away, and back to the first: with ties in
    // the sort value (one date for 250 orders), records without a value (ADDRESS), a filter,
    // and both directions.
    void keysetPaging_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("total");
        QTest::newRow("newest first") << "" << true << "" << 100 << 351;
        QTest::newRow("oldest first") << "" << false << "" << 100 << 351;
        QTest::newRow("date ties, descending") << "REPAIR_DATE" << true << "" << 100 << 351;
        QTest::newRow("date ties, ascending") << "REPAIR_DATE" << false << "" << 100 << 351;
        QTest::newRow("without values first") << "ADDRESS" << false << "" << 40 << 351;
        QTest::newRow("without values last") << "ADDRESS" << true << "" << 40 << 351;
        QTest::newRow("filtered, by plate") << "CAR_NO" << false << "IS_PAY = 0" << 30 << 101;
        QTest::newRow("exactly one page") << "" << true << "ID <= 100" << 100 << 100;
        QTest::newRow("nothing") << "CAR_NO" << true << "ID < 0" << 100 << 0;
    }

    void keysetPaging()
    {
        QFETCH(QString, sort);
        QFETCH(bool, descending);
        QFETCH(QString, filter);
        QFETCH(int, pageSize);
        QFETCH(int, total);
        auto d = Orders(filter);
        d->Columns.push_back(TestColumn("ADDRESS", "联系地址", 128, 80));
        d->PageSize = pageSize;
        d->SetSort(sort, descending);
        const int pages = qMax(1, (total + pageSize - 1) / pageSize);
        // The oracle: the same order counted out by position.
        const auto expected = [&](int page) {
            const TFbResult r = Db.Pool().Execute(
                QStringLiteral("SELECT ID FROM (%1) ROWS %2 TO %3")
                    .arg(d->OrderedSQL())
                    .arg((page - 1) * pageSize + 1)
                    .arg(page * pageSize));
            QList<qint64> ids;
            for (int k = 0; k < r.RowCount(); ++k)
                ids << r.At(k, 0).AsInt64();
            return ids;
        };
        const auto shown = [&] {
            QList<qint64> ids;
            const TFbResult& r = FSet->Result();
            for (int k = 0; k < r.RowCount(); ++k)
                ids << r.At(k, r.ColumnIndex(QStringLiteral("ID"))).AsInt64();
            return ids;
        };

        d->OpenRows();
        QVERIFY(!d->Counted());
        QCOMPARE(shown(), expected(1));
        QCOMPARE(d->PageRecordCount, int(expected(1).size()));
        d->Count();
        QVERIFY(d->Counted());
        QCOMPARE(d->TotalCount, total);
        QCOMPARE(d->PageCount, pages);
        for (int page = 2; page <= pages; ++page) {
            d->NextPage();
            QCOMPARE(d->PageIndex, page);
            QCOMPARE(shown(), expected(page));
        }
        d->NextPage();   // past the end: nothing moves
        QCOMPARE(d->PageIndex, pages);
        d->FirstPage();
        QCOMPARE(shown(), expected(1));
        d->LastPage();
        QCOMPARE(d->PageIndex, pages);
        QCOMPARE(shown(), expected(pages));
        QCOMPARE(d->PageRecordCount, int(expected(pages).size()));
        for (int page = pages - 1; page >= 1; --page) {
            d->PriorPage();
            QCOMPARE(d->PageIndex, page);
            QCOMPARE(shown(), expected(page));
        }
        // Every record once, in order, for the export.
        QStringList all;
        d->ForEachRow([&all](const QStringList& texts) {
            all << texts.first();
            return true;
        }, 7);
        QStringList oracle;
        const TFbResult r = Db.Pool().Execute(QStringLiteral("SELECT ID FROM (%1)").arg(d->OrderedSQL()));
        for (int k = 0; k < r.RowCount(); ++k)
            oracle << r.At(k, 0).AsString();
        QCOMPARE(all, oracle);
        d->Close();
    }

    // The last page without the count counts first; paging before the count goes by the rows.
    void pagesBeforeTheCount()
    {
        auto d = Orders(QStringLiteral("IS_PAY = 1"));
        d->OpenRows();
        QCOMPARE(d->PageCount, 2);   // more follow: at least a second page
        d->NextPage();
        d->NextPage();
        QCOMPARE(d->PageIndex, 3);
        QCOMPARE(d->PageCount, 3);   // the end was reached
        QCOMPARE(d->PageRecordCount, 50);
        d->FirstPage();
        d->LastPage();
        QVERIFY(d->Counted());
        QCOMPARE(d->TotalCount, 250);
        QCOMPARE(d->PageIndex, 3);
        QCOMPARE(d->PageRecordCount, 50);
        // A closed list reads nothing.
        d->Close();
        QCOMPARE(d->PageCount, 0);
        QCOMPARE(d->TotalCount, 0);
        d->NextPage();
        QVERIFY(!FSet->Active());
    }

    // A click on a column sorts by it ascending, a second click reverses, another column
    // starts ascending again; the first page is read again each time.
    void sortByColumn()
    {
        auto d = Orders(QStringLiteral("IS_PAY = 0"));
        d->SetSort(QString(), true);
        d->Open();
        const auto firstPlate = [&] { return FSet->Result().At(0, FSet->Result().ColumnIndex(QStringLiteral("CAR_NO"))).AsString(); };
        QCOMPARE(firstPlate(), QStringLiteral("EMPTYDATE"));   // the newest order
        d->NextPage();
        // The database's own order of the plates is the one expected.
        const auto plate = [&](const char* order) {
            return Db.Pool()
                .Execute(QStringLiteral("SELECT FIRST 1 CAR_NO FROM TB_REPAIR WHERE IS_PAY = 0 ORDER BY %1")
                             .arg(QLatin1String(order)))
                .At(0, 0)
                .AsString();
        };
        d->SortBy(QStringLiteral("CAR_NO"));
        QCOMPARE(d->PageIndex, 1);
        QVERIFY(!d->SortDescending);
        QCOMPARE(firstPlate(), plate("CAR_NO, ID"));
        d->SortBy(QStringLiteral("car_no"));
        QVERIFY(d->SortDescending);
        QCOMPARE(firstPlate(), plate("CAR_NO DESC, ID DESC"));
        QVERIFY(plate("CAR_NO, ID") != plate("CAR_NO DESC, ID DESC"));
        d->SortBy(QStringLiteral("REPAIR_DATE"));
        QCOMPARE(d->SortField, QStringLiteral("REPAIR_DATE"));
        QVERIFY(!d->SortDescending);
        QCOMPARE(firstPlate(), QStringLiteral("EMPTYDATE"));   // 1900-01-01
        d->SortBy(QStringLiteral("NOT_A_COLUMN"));   // ignored
        QCOMPARE(d->SortField, QStringLiteral("REPAIR_DATE"));
        QCOMPARE(d->TotalCount, 101);   // the count stays
        d->Close();
    }

    // A find by 包含 matches the text anywhere in the field, the user's % and _ as themselves.
    void findContains_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        QTest::newRow("plate fragment") << "CAR_NO" << "京A1" << 111;
        QTest::newRow("inside the plate") << "CAR_NO" << "A24" << 11;   // 京A24, 京A240 … 京A249
        QTest::newRow("percent as itself") << "MEMO" << "0%" << 1;
        QTest::newRow("underscore as itself") << "MEMO" << "A_C" << 1;
        QTest::newRow("backslash as itself") << "MEMO" << "\\" << 1;
        QTest::newRow("a quote") << "CAR_NO" << "O'N" << 1;
        QTest::newRow("longer than the column") << "CAR_NO" << QString(40, QLatin1Char('x')) << 0;
        QTest::newRow("settled as a word") << "PAY_STATE" << "未结" << 101;
    }

    void findContains()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, found);
        Db.Pool().Execute(QStringLiteral("UPDATE TB_REPAIR SET MEMO = CASE ID WHEN 1 THEN '50%' WHEN 2 THEN '5000' "
                                         "WHEN 3 THEN 'A_C' WHEN 4 THEN 'AxC' WHEN 5 THEN 'a\\b' ELSE '' END"));
        const QVector<TFindField> fields = {{QStringLiteral("x"), field}};
        const TCondition c = FindCondition({{false, field, FindContains, typed}}, fields);
        auto d = Orders();
        d->SetFilter(c.Text, c.Params);
        d->Open();
        QCOMPARE(d->TotalCount, found);
        d->Close();
        Db.Pool().Execute(QStringLiteral("UPDATE TB_REPAIR SET MEMO = ''"));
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
            << "SELECT * FROM V_REPAIR WHERE (IS_PAY = 0) AND (CAR_NO = 'EMPTYDATE' OR CAR_NO = '京A1')" << 1;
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
                              << "SELECT * FROM V_REPAIR WHERE CAR_NO LIKE '京A1%'" << 111;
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
        QCOMPARE(d->CountSQL(), listText.replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT COUNT(*)")));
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
            QStringLiteral("SELECT * FROM V_REPAIR WHERE ((IS_PAY = ?) AND (CAR_NO LIKE ?)) AND (CAR_NO <> ? OR 1 = 1)")));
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
            << QStringList{"1|CAR_NO|包含|京A%", "0|CAR_OWNER|<>|张三", "1|CAR_NO|>=|京B"}
            << "CAR_NO LIKE CAST(? AS VARCHAR(255)) ESCAPE '\\' AND CAR_OWNER <> ? OR CAR_NO >= ?"
            << QStringList{"%京A\\%%", "张三", "京B"};
        QTest::newRow("a column not offered is left out")
            << QStringList{"0|PAID|>|0", "0|CAR_OWNER|=|李四", "0|CAR_NO|LIKE|x"} << "CAR_OWNER = ?" << QStringList{"李四"};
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
