// The entity sources against the project's schema: every list opens on its view and
// gives its grid every column, the employee codes show as names, and the five saving entities
// save and delete through the real procedures, looked at from a second attachment.
#include "clsCommodity.h"
#include "clsContact.h"
#include "clsEmployee.h"
#include "clsLabourItem.h"
#include "clsPayMethod.h"
#include "clsReceivable.h"
#include "clsRepair.h"
#include "clsSales.h"
#include "clsStock.h"
#include "clsStorage.h"
#include "clsSupplier.h"
#include "clsTool.h"
#include "DbFixture.h"
#include "Values.h"

#include <QtTest>

#include <functional>
#include <sys/stat.h>

namespace {

using TFactory = std::function<std::unique_ptr<TData>()>;

// Builds a factory that creates a new T, owned as a TData. This lets data rows carry the entity
// type to construct, and each call gives a fresh object, so no two rows or runs share entity
// state.
template <class T> TFactory Make()
{
    return [] { return std::unique_ptr<TData>(new T); };
}

using TestValues::I;

}   // namespace

// Registers the factory type with the meta-type system, so QTest::addColumn and QFETCH can carry
// it through a QVariant.
Q_DECLARE_METATYPE(TFactory)

class TestEntities : public QObject {
    Q_OBJECT

    QTemporaryDir FDemoDir;
    // Path of the demo database that initTestCase builds in FDemoDir. Only everyListOpens reads
    // it, through its own pool; every other test works on the fixture's database.
    QString FDemoPath;
    // The fixture's Pool() runs the writes and the stored procedures, while Look() gives the
    // second attachment that Peek reads through.
    TDbFixture Db;

    // What another workstation would read.
    TFbResult Peek(const QString& sql, const QVector<TFbValue>& params = {}) { return Db.Look().Execute(sql, params); }

    // Returns the first column of the first row as a 64-bit integer. It serves both COUNT(*)
    // queries and generator reads, and it assumes the query yields at least one row.
    qint64 Count(const QString& sql, const QVector<TFbValue>& params = {})
    {
        return Peek(sql, params).At(0, 0).AsInt64();
    }

    // The result is filled in by the entity's Execute and handed back by value.
    TSPResultInfo Run(TData& d, TExecMode mode)
    {
        TStoredProcLoan sp(&Db.Pool());
        // The stored procedure is borrowed from the fixture's pool for this one Execute only and
        // goes back when the loan leaves scope. Anything Execute throws, such as TValueRefused in
        // repairSave, reaches the caller before the result is returned.
        TSPResultInfo result;
        d.Execute(sp.get(), mode, result);
        return result;
    }

private slots:
    // The fixture must be up before anything else, so its error text becomes the failure message.
    // The demo database is then built by the project's newdb script with 150 demo records. A
    // nonzero exit fails the whole run and shows the script's output.
    void initTestCase()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));

        ::chmod(QFile::encodeName(FDemoDir.path()).constData(), 0777);
        FDemoPath = FDemoDir.filePath(QStringLiteral("DEMO.FDB"));
        QString out;
        QVERIFY2(RunProjectScript(QStringLiteral("newdb"), {FDemoPath, QStringLiteral("--demo"), QStringLiteral("150")},
                                  &out)
                     == 0,
                 qPrintable(out));
    }

    // Releases what Db.SetUp acquired, once, after the last test.
    void cleanupTestCase() { Db.TearDown(); }

    // Each row carries the entity factory, the SQL that ListSQL must return, a contact book name
    // for ChooseBook (empty keeps the default), and the number of columns the entity declares.
    void everyListOpens_data()
    {
        QTest::addColumn<TFactory>("make");
        QTest::addColumn<QString>("baseSql");
        QTest::addColumn<QString>("override");
        QTest::addColumn<int>("columns");
        // The employee list leaves out the row named '管理员'. everyListOpens also checks that this
        // name never appears in any row's second cell.
        QTest::newRow("TEmployee") << Make<TEmployee>() << "SELECT * FROM V_EMPLOYEE WHERE EMPLOYEE_NAME <> '管理员'"
                                   << "" << 14;
        QTest::newRow("TRepair") << Make<TRepair>() << "SELECT * FROM V_REPAIR"
                                 << "" << 16;
        QTest::newRow("TSales") << Make<TSales>() << "SELECT * FROM V_SALES_SUMMARY"
                                << "" << 10;
        QTest::newRow("TSupplier") << Make<TSupplier>() << "SELECT * FROM TB_SUPPLIER"
                                   << "" << 7;
        QTest::newRow("TContact customers") << Make<TContact>() << "SELECT * FROM V_CONTACT_C"
                                            << "" << 5;
        // All three contact rows share one base view and one column count. Only the book handed to
        // ChooseBook differs.
        QTest::newRow("TContact employees") << Make<TContact>() << "SELECT * FROM V_CONTACT_C"
                                            << "员工通讯录" << 5;
        QTest::newRow("TContact suppliers") << Make<TContact>() << "SELECT * FROM V_CONTACT_C"
                                            << "供应商通讯录" << 5;
        QTest::newRow("TCommodity") << Make<TCommodity>() << "SELECT * FROM V_COMMODITY"
                                    << "" << 4;
        QTest::newRow("TTool") << Make<TTool>() << "SELECT * FROM TB_TOOL"
                               << "" << 8;
        QTest::newRow("TStorage") << Make<TStorage>() << "SELECT * FROM V_STORAGE_SUMMARY"
                                  << "" << 7;
        QTest::newRow("TStock") << Make<TStock>() << "SELECT * FROM V_STOCK"
                                << "" << 7;
        QTest::newRow("TLabourItem") << Make<TLabourItem>() << "SELECT * FROM V_LABOUR_ITEM"
                                     << "" << 5;
        QTest::newRow("TPayMethodList") << Make<TPayMethodList>() << "SELECT * FROM V_PAY_METHOD"
                                        << "" << 2;
        QTest::newRow("TReceivable") << Make<TReceivable>() << "SELECT * FROM V_RECEIVABLE"
                                     << "" << 9;
    }

    // Each list's columns exist in its view: the rows for the grid read every one of them.
    void everyListOpens()
    {
        QFETCH(TFactory, make);
        QFETCH(QString, baseSql);
        QFETCH(QString, override);
        QFETCH(int, columns);
        // A separate pool on the demo database rather than the fixture's, so every view has the
        // demo rows that the TotalCount check needs.
        TConPool pool;
        pool.Open(TTestDb::ServerLocation(FDemoPath));
        TDataSetLoan set(&pool);
        std::unique_ptr<TData> d = make();
        // ListSQL and the column list are checked before opening, so they must not depend on a
        // data set being attached.
        QCOMPARE(d->ListSQL(), baseSql);
        QCOMPARE(d->Columns.size(), columns);
        QCOMPARE(d->Columns[0].FieldName, QStringLiteral("ID"));
        // Only TContact rows carry a book name, which is what makes the cast valid. ChooseBook
        // must accept each name given.
        if (!override.isEmpty())
            QVERIFY(static_cast<TContact*>(d.get())->ChooseBook(override));
        d->SetDataSet(set.get());
        d->Open();
        QVERIFY(d->TotalCount > 0);
        // Pages hold 100 records, and the page count rounds up. For example, 150 records give (150
        // + 99) / 100 = 2 pages, 100 records give 1, and 101 give 2.
        QCOMPARE(d->PageCount, (d->TotalCount + 99) / 100);
        const QVector<TData::TGridColumn> captions = d->GridColumns();
        // The grid shows the visible columns, in their order (a code column hides behind its words).
        QVector<TRecInfo> visible;
        // Collects the columns marked Visible, in declaration order. The grid captions and the row
        // cells are both compared against this list.
        for (const TRecInfo& c : d->Columns)
            if (c.Visible)
                visible << c;
        QCOMPARE(captions.size(), visible.size());
        for (int c = 0; c < visible.size(); ++c) {
            QCOMPARE(captions[c].Caption, visible[c].Caption);
            QCOMPARE(captions[c].Width, visible[c].Width);
        }
        // PageRows returns the current page as text, one string per visible column, so its length
        // must match PageRecordCount.
        const QVector<QStringList> rows = d->PageRows();
        QCOMPARE(rows.size(), d->PageRecordCount);
        // The first cell of the first row must not be empty; for every list that is the visible
        // ID.
        QVERIFY(!rows.value(0).value(0).isEmpty());
        for (const QStringList& row : rows) {
            QCOMPARE(row.size(), visible.size());
            // The check applies to every list, but it only has a row to exclude in the employee
            // list, whose SQL already filters that name out.
            QVERIFY(row[1] != QStringLiteral("管理员"));
        }
        // Closing here leaves the pool's data set free when the loan returns it at scope end.
        d->Close();
    }

    // The first employee has every code set to a value found in its table. The second has
    // education 9 and office type 7, which are outside their tables, and no birthday, post or
    // department. The rows are then read back through PageRows to see how codes are turned into
    // words.
    void employeeList()
    {
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, SEX, BIRTHDAY, EDUCATION, STATUS, "
                                         "OFFICE_TYPE, POST_ID, DEPARTMENT_ID) "
                                         "VALUES ('李娜', 1, DATE '1990-03-04', 7, 1, 3, 2, 1)"));
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, SEX, EDUCATION, STATUS, OFFICE_TYPE) "
                                         "VALUES ('王强', 0, 9, 0, 7)"));
        TDataSetLoan set(&Db.Pool());
        TEmployee e;
        e.SetDataSet(set.get());
        // An OR in the filter cannot bring the administrator in.
        e.SetFilter(QStringLiteral("SEX = 1 OR SEX = 0"));
        e.Open();
        // Expecting exactly 2 also requires that TB_EMPLOYEE holds no other employee with SEX 0 or
        // 1 at this point.
        QCOMPARE(e.TotalCount, 2);
        const QVector<QStringList> rows = e.PageRows();
        QCOMPARE(rows.size(), 2);
        // The row inserted first is expected first. Cells 5 and 7 are expected empty on both rows.
        QCOMPARE(rows[0].mid(0, 11),
                 (QStringList{rows[0][0], "李娜", "女", "1990-03-04", "博士生", "", "离职", "", "其他", "维修工",
                              "维修部"}));
        // Codes outside their tables show as their numbers; the empty dates as empty text.
        QCOMPARE(rows[1].mid(1, 10), (QStringList{"王强", "男", "", "9", "", "正常", "", "7", "", ""}));
        e.Close();

        // No records: no row, and so no code names.
        e.SetFilter(QStringLiteral("ID < 0"));
        e.Open();
        QVERIFY(e.PageRows().isEmpty());
        e.Close();
        // Gives the data set back to the pool before the cleanup DELETE runs through that same
        // pool.
        set.reset();
        // Removes both rows by name, so later tests that count or list employees see the table as
        // it was.
        Db.Pool().Execute(QStringLiteral("DELETE FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME IN ('李娜', '王强')"));
    }

    void repairSave()
    {
        TRepair r;
        r.SetValue(QStringLiteral("ID"), QStringLiteral("0"));
        r.SetValue(QStringLiteral("CAR_NO"), QStringLiteral("京A'12345"));
        r.SetValue(QStringLiteral("CAR_OWNER"), QStringLiteral("张三"));
        r.SetValue(QStringLiteral("PHONE"), QStringLiteral("13800000000"));
        r.SetValue(QStringLiteral("EARNEST"), QStringLiteral("100.5"));
        r.SetValue(QStringLiteral("FAULT"), QStringLiteral("刹车异响"));
        r.SetKey(QStringLiteral("OPERATOR_NAME"), QStringLiteral("1"));
        const qint64 before = Count(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 0) FROM RDB$DATABASE"));
        // An amount that is no number is refused before anything is written, never stored as 0.
        for (const auto& [field, text] : {std::pair{"OIL", "abc"}, std::pair{"QUOTE", "inf"}}) {
            r.SetValue(QString::fromLatin1(field), QString::fromLatin1(text));
            QVERIFY_THROWS_EXCEPTION(TValueRefused, Run(r, TExecMode::New));
            r.SetValue(QString::fromLatin1(field), QString());
        }
        // No row exists and the generator is unchanged, so the refusal happened before the
        // procedure ran.
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE CAR_OWNER = '张三'")), 0);
        QCOMPARE(Count(QStringLiteral("SELECT GEN_ID(GEN_REPAIR_ID, 0) FROM RDB$DATABASE")), before);
        QVERIFY(Run(r, TExecMode::New).Success);
        TFbResult row =
            Peek(QStringLiteral("SELECT ID, CAR_NO, OIL, EARNEST, QUOTE, ACCEPTER_ID, OPERATOR_ID, FAULT, IS_PAY "
                                "FROM TB_REPAIR WHERE CAR_OWNER = '张三'"));
        QCOMPARE(row.RowCount(), 1);
        const qint64 id = row.At(0, 0).AsInt64();
        // For example, if the generator stood at 41, the new order gets 42. This assumes nothing
        // else drew from GEN_REPAIR_ID in between.
        QCOMPARE(id, before + 1);   // the generator's key
        QCOMPARE(row.At(0, 1).AsString(), QStringLiteral("京A'12345"));   // kept whole: values are bound
        // Amounts come back with two decimals: an empty OIL becomes 0.00, and 100.5 becomes
        // 100.50.
        QCOMPARE(row.At(0, 2).AsString(), QStringLiteral("0.00"));   // empty
        QCOMPARE(row.At(0, 3).AsString(), QStringLiteral("100.50"));
        QCOMPARE(row.At(0, 4).AsString(), QStringLiteral("0.00"));
        // With no accepter key set, the order stores 0, not NULL.
        QCOMPARE(row.At(0, 5).AsInt64(), 0);   // no accepter chosen
        QCOMPARE(row.At(0, 6).AsInt64(), 1);
        QCOMPARE(row.At(0, 7).AsString(), QStringLiteral("刹车异响"));

        // Saving again with its key changes that record, in mode 1 as in mode 0.
        r.SetValue(QStringLiteral("ID"), QString::number(id));
        r.SetValue(QStringLiteral("OIL"), QStringLiteral("12.5"));
        QVERIFY(Run(r, TExecMode::Edit).Success);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE CAR_OWNER = '张三'")), 1);
        QCOMPARE(Peek(QStringLiteral("SELECT OIL FROM TB_REPAIR WHERE ID = ?"), {I(id)}).At(0, 0).AsString(),
                 QStringLiteral("12.50"));

        // A key that is no whole number is refused rather than saved as a new record.
        r.Columns[0].Value = QStringLiteral("12x");
        QVERIFY(!Run(r, TExecMode::New).Success);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE CAR_OWNER = '张三'")), 1);
        // A key that does not exist: the procedure refuses.
        r.SetValue(QStringLiteral("ID"), QStringLiteral("999999"));
        QVERIFY(!Run(r, TExecMode::New).Success);
    }

    // Whether an order is settled and what was received, by the order's own flag.
    void orderPayment_data()
    {
        // isPay -1 stands for "no such order": nothing is inserted, and key 999999 is looked up
        // instead.
        QTest::addColumn<int>("isPay");   // -1: no such order
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("amount");   // what is read back
        QTest::newRow("unpaid") << 0 << "0"
                                << "0.00";
        QTest::newRow("paid") << 1 << "200.5"
                              << "200.50";
        QTest::newRow("paid nothing (labour on the house)") << 1 << "0"
                                                            << "0.00";
        QTest::newRow("missing") << -1 << ""
                                 << "";
    }

    void orderPayment()
    {
        QFETCH(int, isPay);
        QFETCH(QString, paid);
        QFETCH(QString, amount);
        // Key 999999 is assumed to belong to no repair order in the fixture.
        qint64 id = 999999;
        if (isPay >= 0) {
            TFbValue p;
            // Turns the text into a decimal parameter, which must parse. For example, "200.5" is
            // bound as a decimal and later read back as "200.50".
            QVERIFY(TFbValue::ParseDecimal(paid, &p));
            id = Db.Pool()
                     .Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, IS_PAY, PAID) "
                                              "VALUES ('津C1', '付款测试', ?, ?) RETURNING ID"),
                               {I(isPay), p})
                     .At(0, 0)
                     .AsInt64();
        }
        // ReadOrderPayment returns an empty optional when the key has no order.
        const std::optional<TOrderPayment> got = ReadOrderPayment(Db.Pool(), id);
        // The test row is deleted before any comparison, because a failing QCOMPARE returns from
        // the function and would otherwise leave the row behind.
        Db.Pool().Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE CAR_OWNER = '付款测试'"));
        QCOMPARE(bool(got), isPay >= 0);
        if (!got)
            return;
        // Paid follows IS_PAY alone. The "paid nothing" row reads Paid true with amount 0.00, so
        // Paid is not derived from the amount.
        QCOMPARE(got->Paid, isPay == 1);
        QCOMPARE(got->Amount, amount);
    }

    // Whether the name is another employee's: the employee's own name is not taken by itself.
    void employeeNameTaken_data()
    {
        QTest::addColumn<QString>("name");
        // "self" leaves out the row that owns the name, "other" leaves out 'Ann Lee''s row, and
        // "none" passes 0, which leaves out nothing.
        QTest::addColumn<QString>("except");   // whose ID is left out: "self", "other" or "none" (0)
        QTest::addColumn<bool>("taken");
        QTest::newRow("another's name") << "重名甲"
                                        << "other" << true;
        QTest::newRow("a new employee with a used name") << "重名甲"
                                                         << "none" << true;
        QTest::newRow("own name") << "重名甲"
                                  << "self" << false;
        QTest::newRow("nobody's name") << "无此人"
                                       << "none" << false;
        // 'Ann Lee' exists with other letter case, and the row expects not taken, so names are
        // compared case for case.
        QTest::newRow("other letter case") << "ann lee"
                                           << "none" << false;
        // O'Neil's own row is not excluded, since "other" excludes 'Ann Lee', so the quoted name
        // must be found.
        QTest::newRow("quote in the name") << "O'Neil"
                                           << "other" << true;
    }

    void employeeNameTaken()
    {
        QFETCH(QString, name);
        QFETCH(QString, except);
        QFETCH(bool, taken);
        QVector<qint64> ids;
        // Three employees are inserted for each data row and all three are deleted before the
        // comparison, so rows never see each other's inserts.
        for (const char* n : {"重名甲", "Ann Lee", "O'Neil"})
            ids << Db.Pool()
                       .Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME) VALUES (?) RETURNING ID"),
                                 {TFbValue::FromText(QString::fromUtf8(n))})
                       .At(0, 0)
                       .AsInt64();
        // "Self" is O'Neil's row when testing that name, and 重名甲's row otherwise.
        const qint64 self = name == QLatin1String("O'Neil") ? ids[2] : ids[0];
        // For example, "other" with 重名甲 excludes ids[1] ('Ann Lee'), which does not own the name,
        // so 重名甲 still counts as taken.
        const qint64 exceptId = except == QLatin1String("self") ? self : except == QLatin1String("other") ? ids[1] : 0;
        const bool got = EmployeeNameTaken(Db.Pool(), name, exceptId);
        for (qint64 id : ids)
            Db.Pool().Execute(QStringLiteral("DELETE FROM TB_EMPLOYEE WHERE ID = ?"), {I(id)});
        QCOMPARE(got, taken);
    }

    // A part is known by its name and 规格: a second of both is refused, named after the first,
    // by the check the window asks and by the save procedure alike.
    void partNameClash_data()
    {
        // Which standard the part being saved gets: A and B are the first two standards by ID, and
        // "none" means key 0.
        QTest::addColumn<QString>("standard");   // "A", "B" or "none"
        QTest::addColumn<QString>("whose");   // "new", "self" (the first, unchanged) or "other"
        QTest::addColumn<QString>("clashWith");   // "first" (规格 A), "plain" (no 规格) or ""
        QTest::newRow("new, same name and 规格") << "A" << "new" << "first";
        QTest::newRow("new, other 规格") << "B" << "new" << "";
        QTest::newRow("new, both without 规格") << "none" << "new" << "plain";
        QTest::newRow("itself unchanged") << "A" << "self" << "";
        QTest::newRow("another renamed onto it") << "A" << "other" << "first";
        QTest::newRow("another renamed, no 规格") << "none" << "other" << "plain";
    }

    void partNameClash()
    {
        QFETCH(QString, standard);
        QFETCH(QString, whose);
        QFETCH(QString, clashWith);
        // The serial persists across data rows, so each row uses a new name (滤清器1, 滤清器2, ...).
        // Parts left by earlier rows then cannot clash.
        static int serial = 0;
        const QString name = QStringLiteral("滤清器%1").arg(++serial);
        // The test needs at least two standards in the fixture's TB_STANDARD.
        const TFbResult standards = Peek(QStringLiteral("SELECT FIRST 2 ID, STANDARD_NAME FROM TB_STANDARD ORDER BY ID"));
        QCOMPARE(standards.RowCount(), 2);
        // Inserts a part through the reading attachment and returns its new ID.
        const auto add = [&](const QString& n, const TFbValue& st) {
            return Peek(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME, STANDARD_ID) VALUES (?, ?) RETURNING ID"),
                        {TFbValue::FromText(n), st})
                .At(0, 0)
                .AsInt64();
        };
        // Three parts: the name with standard A, the same name with no standard, and a second name
        // with standard A. The "other" rows rename that second part onto the first name.
        const qint64 first = add(name, I(standards.At(0, 0).AsInt64()));
        const qint64 plain = add(name, TFbValue());
        const qint64 other = add(name + QStringLiteral("乙"), I(standards.At(0, 0).AsInt64()));
        // For example, "B" uses the second standard's ID, which no part with this name has, so no
        // clash is expected.
        const qint64 key = standard == QLatin1String("A")   ? standards.At(0, 0).AsInt64()
                           : standard == QLatin1String("B") ? standards.At(1, 0).AsInt64()
                                                            : 0;
        const qint64 id = whose == QLatin1String("self") ? first : whose == QLatin1String("other") ? other : 0;

        TCommodity part;
        part.SetValue(QStringLiteral("ID"), QString::number(id));
        part.SetValue(QStringLiteral("COMMODITY_NAME"), name);
        // Key 0 stands for no standard, and with it the part clashes with the one stored without a
        // standard, as the "both without 规格" row expects.
        part.SetKey(QStringLiteral("STANDARD_NAME"), QString::number(key));
        // NameClash returns an empty string when nothing clashes. Otherwise it returns the message
        // naming the first matching part.
        const QString clash = part.NameClash(Db.Pool());
        if (clashWith.isEmpty()) {
            QVERIFY2(clash.isEmpty(), qPrintable(clash));
        } else {
            // The message names the clashing part by its ID and name, then either its standard's
            // name with surrounding spaces trimmed, or the words for no standard.
            const QString what = clashWith == QLatin1String("first")
                                     ? QStringLiteral("编号 %1 %2（规格 %3）")
                                           .arg(first)
                                           .arg(name, standards.At(0, 1).AsString().trimmed())
                                     : QStringLiteral("编号 %1 %2（无规格）").arg(plain).arg(name);
            QCOMPARE(clash, QStringLiteral("已有同名同规格的配件：%1，不能重复保存。请改名或选择其他规格。").arg(what));
        }
        // The procedure decides the same, whatever the window asked.
        const qint64 before = Count(QStringLiteral("SELECT COUNT(*) FROM TB_COMMODITY"));
        // A nonzero ID saves over that part, while 0 creates one.
        const TSPResultInfo saved = Run(part, id ? TExecMode::Edit : TExecMode::New);
        QCOMPARE(saved.Success, clashWith.isEmpty());
        // The count grows by one only when a new part was actually saved. Renaming an existing
        // part leaves the count unchanged.
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_COMMODITY")), before + (saved.Success && !id ? 1 : 0));
        // The second part carries the shared name only if it was renamed onto it and the save went
        // through; otherwise it keeps its 乙 suffix.
        QCOMPARE(Peek(QStringLiteral("SELECT COMMODITY_NAME FROM TB_COMMODITY WHERE ID = ?"), {I(other)}).At(0, 0).AsString(),
                 whose == QLatin1String("other") && saved.Success ? name : name + QStringLiteral("乙"));
    }

    void supplierNameClash_data()
    {
        QTest::addColumn<QString>("name");   // "taken" for the existing one's
        QTest::addColumn<bool>("self");   // saving the existing one itself
        QTest::addColumn<bool>("clash");
        QTest::newRow("new, taken name") << "taken" << false << true;
        QTest::newRow("itself") << "taken" << true << false;
        QTest::newRow("new, free name") << "新供应商" << false << false;
        QTest::newRow("quote in the name") << "O'Brien's" << false << false;
    }

    void supplierNameClash()
    {
        QFETCH(QString, name);
        QFETCH(bool, self);
        QFETCH(bool, clash);
        static int serial = 0;
        // Each row gets a fresh existing supplier, for example 华通配件3, so rows never clash with
        // each other's leftovers.
        const QString taken = QStringLiteral("华通配件%1").arg(++serial);
        const qint64 existing =
            Peek(QStringLiteral("INSERT INTO TB_SUPPLIER (SUPPLIER_NAME) VALUES (?) RETURNING ID"), {TFbValue::FromText(taken)})
                .At(0, 0)
                .AsInt64();
        // A free name gets the serial appended, for example 新供应商3, so it cannot match a supplier
        // from an earlier row.
        const QString typed = name == QLatin1String("taken") ? taken : name + QString::number(serial);
        TSupplier supplier;
        // Saving "itself" passes the existing supplier's ID, which keeps its own name from
        // counting as taken.
        supplier.SetValue(QStringLiteral("ID"), QString::number(self ? existing : 0));
        supplier.SetValue(QStringLiteral("SUPPLIER_NAME"), typed);
        const QString said = supplier.NameClash(Db.Pool());
        QCOMPARE(said, clash ? QStringLiteral("已有同名的供应商：编号 %1 %2，不能重复保存。请改用其他名称。").arg(existing).arg(taken)
                             : QString());
        // The count is read by the name stored in the entity, before and after the save. It must
        // grow only for a successful new supplier.
        const qint64 before = Count(QStringLiteral("SELECT COUNT(*) FROM TB_SUPPLIER WHERE SUPPLIER_NAME = ?"),
                                    {TFbValue::FromText(supplier.GetValue(QStringLiteral("SUPPLIER_NAME")))});
        QCOMPARE(Run(supplier, self ? TExecMode::Edit : TExecMode::New).Success, !clash);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_SUPPLIER WHERE SUPPLIER_NAME = ?"),
                       {TFbValue::FromText(supplier.GetValue(QStringLiteral("SUPPLIER_NAME")))}),
                 before + (!clash && !self ? 1 : 0));
    }

    // Two new orders are made, and a sales row is then tied to the first one. Deleting that order
    // must fail and keep both rows, while the untied order deletes normally.
    void deleteReferenced()
    {
        TRepair r;
        r.SetValue(QStringLiteral("ID"), QStringLiteral("0"));
        r.SetValue(QStringLiteral("CAR_OWNER"), QStringLiteral("结账客户"));
        r.SetValue(QStringLiteral("PHONE"), QStringLiteral("1"));
        // ID stays "0" for the second Run as well, so that run also creates a new order.
        QVERIFY(Run(r, TExecMode::New).Success);
        const qint64 paid =
            Peek(QStringLiteral("SELECT ID FROM TB_REPAIR WHERE CAR_OWNER = '结账客户'")).At(0, 0).AsInt64();
        r.SetValue(QStringLiteral("CAR_OWNER"), QStringLiteral("散客"));
        QVERIFY(Run(r, TExecMode::New).Success);
        const qint64 free =
            Peek(QStringLiteral("SELECT ID FROM TB_REPAIR WHERE CAR_OWNER = '散客'")).At(0, 0).AsInt64();
        // The checkout recorded a part of the catalogue for the first order.
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES ('结账配件')"));
        const qint64 part =
            Peek(QStringLiteral("SELECT ID FROM TB_COMMODITY WHERE COMMODITY_NAME = '结账配件'")).At(0, 0).AsInt64();
        // The sales row carries the first order's ID in SALES_TYPE. This link is what makes its
        // delete fail below.
        Db.Pool().Execute(QStringLiteral(
                              "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, SALES_TYPE) "
                              "VALUES (1, ?, 1, 10, ?)"),
                          {I(part), I(paid)});
        const qint64 rows = Count(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR"));

        r.SetValue(QStringLiteral("ID"), QString::number(paid));
        // The refused delete removes nothing: the order count is unchanged and the sales row is
        // still there.
        QVERIFY(!Run(r, ExecDelete).Success);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR")), rows);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SALES_TYPE = ?"), {I(paid)}), 1);

        r.SetValue(QStringLiteral("ID"), QString::number(free));
        // The unreferenced order deletes, the count drops by one, and the referenced order is
        // still present.
        QVERIFY(Run(r, ExecDelete).Success);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR")), rows - 1);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE ID = ?"), {I(paid)}), 1);
        // Clears every sales row, not just the one inserted here.
        Db.Pool().Execute(QStringLiteral("DELETE FROM TB_SALES"));
    }

    // Each row saves one entity as new, checks one derived value of the saved row, shows it in the
    // list, and deletes it. Fields ending in _NAME, apart from each entity's own name field, are
    // lookups resolved to keys.
    void saveAndDelete_data()
    {
        QTest::addColumn<TFactory>("make");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("values");   // field=value pairs
        QTest::addColumn<QString>("check");   // SELECT of one value of the saved row
        QTest::addColumn<QString>("expected");
        // The expected text shows that saving a new employee also writes a TB_PASSWORD row (KIND
        // 2, MUST_CHANGE 1). An empty ENTRY_DATE is stored as 1900-01-01, and the post and
        // department names become the IDs the fixture gives them.
        QTest::newRow("employee")
            << Make<TEmployee>() << "TB_EMPLOYEE"
            << QStringList{"EMPLOYEE_NAME=赵敏",
                           "SEX=1",
                           "BIRTHDAY=1995-07-08",
                           "EDUCATION=5",
                           "STATUS=0",
                           "ENTRY_DATE=",
                           "OFFICE_TYPE=2",
                           "POST_NAME=库管员",
                           "DEPARTMENT_NAME=配件部",
                           "PHONE=139",
                           "ADDRESS=北京",
                           "MEMO=新人"}
            << "SELECT (SELECT P.KIND || '/' || P.MUST_CHANGE FROM TB_PASSWORD P WHERE P.EMPLOYEE_ID = E.ID) || '|' || SEX || '|' || BIRTHDAY || '|' || EDUCATION || '|' || ENTRY_DATE || '|' || "
               "OFFICE_TYPE"
               " || '|' || POST_ID || '|' || DEPARTMENT_ID || '|' || MEMO FROM TB_EMPLOYEE E WHERE EMPLOYEE_NAME = '赵敏'"
            << "2/1|1|1995-07-08|5|1900-01-01|2|3|2|新人";
        QTest::newRow("supplier")
            << Make<TSupplier>() << "TB_SUPPLIER"
            << QStringList{"SUPPLIER_NAME=华北配件", "CONTACTOR=周", "MAIN_PRODUCT=滤清器", "PHONE=010",
                           "ADDRESS=天津",           "MEMO=m"}
            << "SELECT CONTACTOR || MAIN_PRODUCT || ADDRESS FROM TB_SUPPLIER WHERE SUPPLIER_NAME = '华北配件'"
            << "周滤清器天津";
        QTest::newRow("commodity")
            << Make<TCommodity>() << "TB_COMMODITY"
            << QStringList{"COMMODITY_NAME=火花塞", "UNIT_NAME=只", "STANDARD_NAME=通用"}
            << "SELECT UNIT_NAME || STANDARD_NAME FROM V_COMMODITY WHERE COMMODITY_NAME = '火花塞'"
            << "只通用";
        QTest::newRow("tool, empty buy date")
            << Make<TTool>() << "TB_TOOL"
            << QStringList{"TOOL_NAME=千斤顶", "TOOL_COUNT=2", "BUY_DATE=", "CHECK_DATE=2024-06-30",
                           "MANUFACTURER=世达"}
            << "SELECT TOOL_COUNT || '|' || BUY_DATE || '|' || CHECK_DATE FROM TB_TOOL WHERE TOOL_NAME = '千斤顶'"
            << "2|1900-01-01|2024-06-30";
    }

    void saveAndDelete()
    {
        QFETCH(TFactory, make);
        QFETCH(QString, table);
        QFETCH(QStringList, values);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // Each data row gets a fresh entity, so no values carry over from a previous row.
        std::unique_ptr<TData> d = make();
        // As the record window stores them: 0 for a new record, keys of the chosen lookups.
        d->SetValue(QStringLiteral("ID"), QStringLiteral("0"));
        for (const QString& pair : values) {
            // Splits at the first '=' only, so the value keeps any later '='. "ENTRY_DATE=" gives
            // an empty value.
            const QString field = pair.section('=', 0, 0), value = pair.section('=', 1);
            d->SetValue(field, value);
            if (field.endsWith(QLatin1String("_NAME")) && field != QLatin1String("EMPLOYEE_NAME")
                && field != QLatin1String("SUPPLIER_NAME") && field != QLatin1String("COMMODITY_NAME")
                && field != QLatin1String("TOOL_NAME")) {
                // Strips the 5-character "_NAME" to name the lookup table. For example, POST_NAME
                // queries TB_POST by POST_NAME, and that ID is then stored as the field's key.
                const QString dict = field.left(field.size() - 5);
                // The key is set after the text, so the entity holds both the shown name and the
                // chosen ID, as the record window does.
                d->SetKey(field,
                          QString::number(Peek(QStringLiteral("SELECT ID FROM TB_%1 WHERE %1_NAME = ?").arg(dict),
                                               {TFbValue::FromText(value)})
                                              .At(0, 0)
                                              .AsInt64()));
            }
        }
        const qint64 before = Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        QVERIFY(Run(*d, TExecMode::New).Success);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), before + 1);
        QCOMPARE(Peek(check).At(0, 0).AsString(), expected);

        // The list shows the saved row; an empty date as empty text.
        const qint64 id = Peek(QStringLiteral("SELECT MAX(ID) FROM %1").arg(table)).At(0, 0).AsInt64();
        {
            // The inner block returns the data set to the pool before the delete runs.
            TDataSetLoan set(&Db.Pool());
            d->SetDataSet(set.get());
            d->SetFilter(QStringLiteral("ID = %1").arg(id));
            d->Open();
            QCOMPARE(d->TotalCount, 1);
            if (table == QLatin1String("TB_TOOL"))
                QCOMPARE(d->GetFieldText(QStringLiteral("BUY_DATE")), QString());
            d->Close();
        }

        // The delete is aimed at the saved row by its ID, which is also the ID shown in the list.
        d->SetValue(QStringLiteral("ID"), QString::number(id));
        QVERIFY(Run(*d, ExecDelete).Success);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), before);
        // Deleting what is gone reports failure.
        QVERIFY(!Run(*d, ExecDelete).Success);
    }

    // Keys above 999999 are carried whole: save and delete act on that record, not on the
    // one whose key is its first six digits.
    void longKeys()
    {
        // The long key's first six digits are exactly the short key. A key cut to six digits would
        // act on the wrong row.
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_TOOL (ID, TOOL_NAME) VALUES (123456, '短号')"));
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_TOOL (ID, TOOL_NAME) VALUES (1234567, '长号')"));
        TTool t;
        t.SetValue(QStringLiteral("ID"), QStringLiteral("1234567"));
        t.SetValue(QStringLiteral("TOOL_NAME"), QStringLiteral("长号改"));
        // A nonzero key saves over that record, even in New mode, as repairSave also shows.
        QVERIFY(Run(t, TExecMode::New).Success);
        QCOMPARE(Peek(QStringLiteral("SELECT TOOL_NAME FROM TB_TOOL WHERE ID = 1234567")).At(0, 0).AsString(),
                 QStringLiteral("长号改"));
        QCOMPARE(Peek(QStringLiteral("SELECT TOOL_NAME FROM TB_TOOL WHERE ID = 123456")).At(0, 0).AsString(),
                 QStringLiteral("短号"));
        QVERIFY(Run(t, ExecDelete).Success);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_TOOL WHERE ID = 1234567")), 0);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM TB_TOOL WHERE ID = 123456")), 1);
        // The long row is already deleted, so only the short one is left to remove.
        Db.Pool().Execute(QStringLiteral("DELETE FROM TB_TOOL WHERE ID = 123456"));
    }

    // Entities that only list: neither saving nor deleting may do anything.
    void listOnlyEntitiesRunNothing_data()
    {
        QTest::addColumn<TFactory>("make");
        QTest::newRow("TSales") << Make<TSales>();
        QTest::newRow("TContact") << Make<TContact>();
        QTest::newRow("TStorage") << Make<TStorage>();
        QTest::newRow("TStock") << Make<TStock>();
    }

    void listOnlyEntitiesRunNothing()
    {
        QFETCH(TFactory, make);
        std::unique_ptr<TData> d = make();
        // Gives a real key, so a failure cannot come from a missing ID.
        d->SetValue(QStringLiteral("ID"), QStringLiteral("1"));
        TStoredProcLoan sp(&Db.Pool());
        // A preset name and an empty parameter list make any use of the procedure visible
        // afterwards.
        sp->SetStoredProcName(QStringLiteral("UNTOUCHED"));
        sp->ClearParams();
        // Both new and delete must report failure.
        for (TExecMode mode : {TExecMode::New, ExecDelete}) {
            TSPResultInfo result;
            d->Execute(sp.get(), mode, result);
            QVERIFY(!result.Success);
        }
        // The procedure was neither renamed nor given parameters, so nothing was prepared for a
        // call.
        QCOMPARE(sp->StoredProcName(), QStringLiteral("UNTOUCHED"));
        QVERIFY(sp->Params().empty());
    }
};

// Runs the tests with a core application only, since no widgets are created.
QTEST_GUILESS_MAIN(TestEntities)
#include "tst_entities.moc"
