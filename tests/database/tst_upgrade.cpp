// Schema versions: older databases brought to the newest by the compiled upgrade scripts
// keep every row and end up the same as a new database; a newer one is refused; a failing
// script leaves the version it started from.
#include "DbAccount.h"
#include "FbClient.h"
#include "SchemaUpgrade.h"
#include "ServerState.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Connects with the database account's user name and master password, the same credentials
// refusesForeignDatabase gives isql when it creates its own database.
void Attach(TFbConnection& c, const TTestDb& db)
{
    c.Attach(db.Location(), DbAccount::UserName(), DbAccount::MasterPassword());
}

// Turns a result into one string per row, with the cells joined by '|' in column order. A NULL
// cell becomes "<null>" and any other cell is trimmed, so an empty string stays empty and differs
// from NULL: (5, NULL, ' kg ') gives "5|<null>|kg". List comparisons rely on the query's ORDER BY.
QStringList Lines(TFbConnection& c, const QString& sql)
{
    const TFbResult r = c.Execute(sql);
    QStringList out;
    for (int row = 0; row < r.RowCount(); ++row) {
        QStringList cells;
        // Cells are read by index up to the result's column count, so the same helper serves every
        // query shape.
        for (int col = 0; col < r.Columns.size(); ++col)
            cells << (r.At(row, col).IsNull() ? QStringLiteral("<null>") : r.At(row, col).AsString().trimmed());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// What a schema is made of, as the system tables tell it: tables, views and their text,
// columns and their types, procedures and their text and parameters, triggers, indexes,
// constraints, sequences.
QStringList Metadata(TFbConnection& c)
{
    QStringList m;
    // Every query puts a literal tag in its first column, so lines from different catalogues never
    // compare as equal. Each query filters on the system flag to keep only user objects, and each
    // ends in an ORDER BY so the list is stable for QCOMPARE.
    m << Lines(c,
               QStringLiteral(
                   "SELECT 'relation', TRIM(RDB$RELATION_NAME), COALESCE(RDB$RELATION_TYPE, 0), RDB$VIEW_SOURCE "
                   "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2"));
    // Each column is joined to its domain through RDB$FIELD_SOURCE, so type, length, scale,
    // precision, character set, nullability and default all take part. Nullability and default
    // prefer the column's own setting over the domain's.
    m << Lines(
        c,
        QStringLiteral(
            "SELECT 'column', TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, "
            "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
            "F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
            "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2, 3"));
    m << Lines(c,
               QStringLiteral("SELECT 'procedure', TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2"));
    // Parameters are sorted by procedure, then by input/output type, then by position, so a
    // reordered parameter shows as a difference.
    m << Lines(c,
               QStringLiteral(
                   "SELECT 'parameter', TRIM(P.RDB$PROCEDURE_NAME), TRIM(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_TYPE, "
                   "P.RDB$PARAMETER_NUMBER, F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE "
                   "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                   "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2, 4, 5"));
    // Triggers carry their type, sequence, inactive flag and source, so a trigger re-created with
    // another body or firing order does not match.
    m << Lines(c,
               QStringLiteral(
                   "SELECT 'trigger', TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                   "RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2"));
    // The LEFT JOIN keeps an expression index that has no segments, with its segment cells
    // "<null>". Sorting by index and then segment position keeps multi-column indexes in key
    // order.
    m << Lines(c,
               QStringLiteral(
                   "SELECT 'index', TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
                   "COALESCE(I.RDB$INDEX_INACTIVE, 0), TRIM(S.RDB$FIELD_NAME), S.RDB$FIELD_POSITION, "
                   "I.RDB$EXPRESSION_SOURCE "
                   "FROM RDB$INDICES I LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                   "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2, 7"));
    // For a CHECK constraint the subquery takes the source of one trigger behind it. For any other
    // type the CONSTRAINT_TYPE condition leaves that cell NULL.
    m << Lines(
        c,
        QStringLiteral(
            "SELECT 'constraint', TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), "
            "TRIM(C.RDB$INDEX_NAME), (SELECT FIRST 1 T.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS K "
            "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = K.RDB$TRIGGER_NAME "
            "WHERE K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME AND C.RDB$CONSTRAINT_TYPE = 'CHECK') "
            "FROM RDB$RELATION_CONSTRAINTS C ORDER BY 2"));
    // Sequences are compared by name only, not by their current values.
    m << Lines(c,
               QStringLiteral("SELECT 'sequence', TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2"));
    return m;
}

QStringList Tables(TFbConnection& c)
{
    QStringList t;
    // RDB$VIEW_BLR IS NULL leaves out views, so only stored tables are listed. These are the
    // tables whose rows Content reads.
    for (const QString& line :
         Lines(c,
               QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1")))
        t << line;
    return t;
}

QStringList Columns(TFbConnection& c, const QString& table)
{
    // Column names come in position order. The table name placed in the literal is one that Tables
    // returned.
    return Lines(c,
                 QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                                "ORDER BY RDB$FIELD_POSITION")
                     .arg(table));
}

// Every row of every table, in the columns each table had before: table -> rows.
QMap<QString, QStringList> Content(TFbConnection& c, const QMap<QString, QStringList>& columns)
{
    QMap<QString, QStringList> rows;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        // A table without an ID (the name index) is ordered by all its columns.
        QString order = QStringLiteral("ID");
        // A table with no ID column is ordered by position over all its columns: three columns
        // give "1,2,3", so every row has a fixed place even without a key.
        if (!it.value().contains(order)) {
            QStringList all;
            for (int k = 1; k <= it.value().size(); ++k)
                all << QString::number(k);
            order = all.join(QLatin1Char(','));
        }
        // Only the columns captured beforehand are selected. The same query therefore reads a
        // database before and after the upgrade, and columns added by the scripts stay out of the
        // comparison.
        rows[it.key()] = Lines(
            c, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(it.value().join(QLatin1Char(',')), it.key(), order));
    }
    return rows;
}

// What versions 5 and 9 do to the rows: a link of 0 (none chosen) becomes NULL, as the
// foreign keys of versions 6 and 10 want it: a stock-in line's supplier or buyer, a part's
// unit or standard, an employee's post or department. Every other value stays.
QMap<QString, QStringList> WithBillLinks(QMap<QString, QStringList> rows, const QMap<QString, QStringList>& columns)
{
    // The link columns whose "0" the expected rows turn into NULL, grouped by table.
    const QMap<QString, QStringList> links = {
        {QStringLiteral("TB_STORAGE"), {QStringLiteral("SUPPLIER_ID"), QStringLiteral("BUYER_ID")}},
        {QStringLiteral("TB_COMMODITY"), {QStringLiteral("UNIT_ID"), QStringLiteral("STANDARD_ID")}},
        {QStringLiteral("TB_EMPLOYEE"), {QStringLiteral("POST_ID"), QStringLiteral("DEPARTMENT_ID")}}};
    for (auto it = links.begin(); it != links.end(); ++it) {
        // A table missing from the captured columns gives an empty name list. indexOf then returns
        // -1, and the k >= 0 check below skips that column.
        const QStringList names = columns.value(it.key());
        QList<int> linked;
        for (const QString& column : it.value())
            linked << int(names.indexOf(column));
        // Each stored row is split back into cells. Only a cell that is exactly "0" becomes
        // "<null>": with UNIT_ID at index 2, "900|x|0|1" becomes "900|x|<null>|1", while a NULL or
        // any other ID is kept.
        for (QString& row : rows[it.key()]) {
            QStringList cells = row.split(QLatin1Char('|'));
            for (int k : linked)
                if (k >= 0 && cells.value(k) == QLatin1String("0"))
                    cells[k] = QStringLiteral("<null>");
            row = cells.join(QLatin1Char('|'));
        }
    }
    // Version 26 moves the passwords out of the employees' rows (into TB_PASSWORD).
    const int pw = int(columns.value(QStringLiteral("TB_EMPLOYEE")).indexOf(QStringLiteral("PW")));
    for (QString& row : rows[QStringLiteral("TB_EMPLOYEE")]) {
        QStringList cells = row.split(QLatin1Char('|'));
        if (pw >= 0 && pw < cells.size())
            cells[pw] = QStringLiteral("<null>");
        row = cells.join(QLatin1Char('|'));
    }
    return rows;
}

// One line per bill of V_SALES_SUMMARY. The tests compare these lines before and after an upgrade.
QStringList Summary(TFbConnection& c)
{
    // The columns every version has: an upgrade leaves each bill's figures as they were.
    return Lines(c, QStringLiteral("SELECT ID, OUT_DATE, TOTAL_COUNT, TOTAL_PRICE, SALES_TYPE, GROSS_PROFIX "
                                   "FROM V_SALES_SUMMARY ORDER BY ID"));
}

// Rows written the way version 1 knows: a stock-in of two lots of one part at two prices,
// one lot sold empty, another line of the other lot, and one line without a lot.
void SellInVersionOneTerms(TFbConnection& c)
{
    c.Execute(QStringLiteral(
        "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (900, '刹车片', 1, 1)"));
    // Bill 90 takes in part 900 in two lines: 3 at 8.50 and 5 at 11.30.
    c.Execute(QStringLiteral("INSERT INTO TB_STORAGE (ID, BILL_NO, COMMODITY_ID, IN_COUNT, IN_PRICE, REFER_PRICE) "
                             "VALUES (900, 90, 900, 3, 8.50, 12)"));
    c.Execute(QStringLiteral("INSERT INTO TB_STORAGE (ID, BILL_NO, COMMODITY_ID, IN_COUNT, IN_PRICE, REFER_PRICE) "
                             "VALUES (901, 90, 900, 5, 11.30, 15)"));
    // Lot 900 holds 0 (sold empty), and lot 901 holds 4 of its 5.
    c.Execute(QStringLiteral("INSERT INTO TB_STOCK (ID, COMMODITY_ID, STOCK_COUNT, STORAGE_BILL_NO, STORAGE_ID) VALUES "
                             "(900, 900, 0, 90, 900)"));
    c.Execute(QStringLiteral("INSERT INTO TB_STOCK (ID, COMMODITY_ID, STOCK_COUNT, STORAGE_BILL_NO, STORAGE_ID) VALUES "
                             "(901, 900, 4, 90, 901)"));
    // Bill 70 sells 3 from lot 900 at 12 and 1 from lot 901 at 15. This gives a count of 4 and a
    // total of 51.00, and a profit of 51.00 − (3×8.50 + 1×11.30) = 14.20, as
    // upgradeFromEveryVersion expects.
    c.Execute(QStringLiteral("INSERT INTO TB_SALES (ID, BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                             "SALES_TYPE, STOCK_ID) VALUES (900, 70, 900, 3, 12, 1, 0, 900)"));
    c.Execute(QStringLiteral("INSERT INTO TB_SALES (ID, BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                             "SALES_TYPE, STOCK_ID) VALUES (901, 70, 900, 1, 15, 1, 0, 901)"));
    // This line has no STOCK_ID. After the upgrade its expected cost is (8.50 + 11.30) / 2 = 9.90,
    // the plain mean of the two lot prices; weighting by count would give 10.25. Bill 71's profit
    // is then 40 − 2×9.90 = 20.20.
    c.Execute(QStringLiteral("INSERT INTO TB_SALES (ID, BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                             "SALES_TYPE) VALUES (902, 71, 900, 2, 20, 1, 0)"));
}

// Reads a script from the source tree. An unreadable file gives an empty QString, so the
// comparison with the compiled text fails instead of the test stopping.
QString ScriptFile(const QString& name)
{
    QFile f(QStringLiteral(TARNWELL_SOURCE_DIR "/database/upgrade/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}   // namespace

// QtTest runs the private slots in declaration order. initTestCase fills FNewest once with a new
// database's metadata, and every upgraded database is compared against it.
class TestUpgrade : public QObject {
    Q_OBJECT

    QStringList FNewest;   // a new database's metadata

private slots:
    void initTestCase()
    {
        TTestDb db;
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        FNewest = Metadata(c);
        // Requiring more than 100 lines makes sure Metadata really read the catalogue, so that two
        // empty lists cannot pass as equal later.
        QVERIFY(FNewest.size() > 100);
    }

    void compiledScriptsAreTheFiles()
    {
        // Only files named with three digits and an underscore count. Sorting by name follows the
        // version order because the prefixes are zero-padded.
        const QStringList files = QDir(QStringLiteral(TARNWELL_SOURCE_DIR "/database/upgrade"))
                                      .entryList({QStringLiteral("[0-9][0-9][0-9]_*.sql")}, QDir::Files, QDir::Name);
        const std::vector<TSchemaScript>& scripts = CompiledSchemaScripts();
        // The number of compiled scripts must equal the number of files, so a new file that was
        // not built in fails here.
        QCOMPARE(int(scripts.size()), files.size());
        QVERIFY(!scripts.empty());
        for (size_t k = 0; k < scripts.size(); ++k) {
            // The k-th script brings the database to version k + 2, since a base database is
            // version 1 and the first script yields version 2, as failingScript also checks.
            QCOMPARE(scripts[k].Version, int(k) + 2);
            QCOMPARE(scripts[k].Name, files[int(k)]);
            // The compiled text must equal the file as UTF-8, which catches a build that holds a
            // stale copy.
            QCOMPARE(scripts[k].Text, ScriptFile(files[int(k)]));
            QString error;
            // A null statement list asks only whether the script parses; error receives the
            // refusal text.
            QVERIFY2(ParseSchemaScript(scripts[k].Text, nullptr, &error),
                     qPrintable(scripts[k].Name + QLatin1String(": ") + error));
            // Each script must redefine the version view with its own number in this exact text,
            // the form refusesNewerDatabase and failingScript use for V_SCHEMA.
            QVERIFY2(scripts[k].Text.contains(
                         QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM RDB$DATABASE").arg(scripts[k].Version)),
                     qPrintable(scripts[k].Name));
        }
        // The program's schema version is the version of the last script.
        QCOMPARE(ProgramSchemaVersion(), scripts.back().Version);
    }

    void parser_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");   // empty: refused
        QTest::addColumn<QString>("error");   // part of the refusal's text

        // Every accepted row starts with the dialect and AUTODDL OFF. The "autoddl" rows below are
        // refused without them.
        const QString head = QStringLiteral("/* head */\nSET SQL DIALECT 3;\nSET AUTODDL OFF;\n");
        // The SET lines and the closing COMMIT do not appear in the output. A trailing line
        // comment is dropped even when it holds a ';'.
        QTest::newRow("plain") << head + "CREATE TABLE A (ID INTEGER);  -- note; here\nCOMMIT;\n"
                               << QStringList{"CREATE TABLE A (ID INTEGER)"} << QString();
        // A ';' inside single quotes (with '' as an escaped quote), inside a double-quoted name or
        // inside a block comment does not end a statement. A block comment inside a statement
        // stays in its text, one between statements is dropped, and COMMIT WORK counts as the
        // closing commit.
        QTest::newRow("terminator in strings and comments")
            << head
                + "INSERT INTO A VALUES ('x;y', 'it''s;');\n/* a ; b */\nUPDATE \"A;\" SET B = 1 /* ; */;\nCOMMIT WORK;"
            << QStringList{"INSERT INTO A VALUES ('x;y', 'it''s;')", "UPDATE \"A;\" SET B = 1 /* ; */"} << QString();
        // Between SET TERM ^ and SET TERM ; ^, statements end at '^'. The procedure body with its
        // inner ';' and line comment is one statement and is kept verbatim, and SET STATISTICS
        // passes through while the SET TERM lines do not.
        QTest::newRow("set term around a body")
            << head
                + "SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  -- keep; this\n  X = 1;\nEND^\nSET TERM ; ^\nSET "
                  "STATISTICS INDEX IX_A;\nCOMMIT;"
            << QStringList{"CREATE PROCEDURE P AS\nBEGIN\n  -- keep; this\n  X = 1;\nEND", "SET STATISTICS INDEX IX_A"}
            << QString();
        // A script must close with a COMMIT. In the rows that follow, a statement after the commit
        // and a second commit are both refused.
        QTest::newRow("no commit") << head + "CREATE TABLE A (ID INTEGER);" << QStringList() << "COMMIT";
        QTest::newRow("after commit") << head + "COMMIT;\nCREATE TABLE A (ID INTEGER);\n"
                                      << QStringList() << "最后一句";
        QTest::newRow("autoddl on") << "SET AUTODDL ON;\nCREATE TABLE A (ID INTEGER);\nCOMMIT;" << QStringList()
                                    << "AUTODDL OFF";
        QTest::newRow("autoddl missing") << "CREATE TABLE A (ID INTEGER);\nCOMMIT;" << QStringList() << "AUTODDL OFF";
        QTest::newRow("commit in between")
            << head + "CREATE TABLE A (ID INTEGER);\nCOMMIT;\nCOMMIT;" << QStringList() << "最后一句";
        // ROLLBACK and COMMIT RETAINING are refused as transaction control; only the closing
        // COMMIT is allowed.
        QTest::newRow("rollback") << head + "ROLLBACK;\nCOMMIT;" << QStringList() << "事务控制";
        QTest::newRow("commit retaining") << head + "COMMIT RETAINING;\nCOMMIT;" << QStringList() << "事务控制";
        // Commands that belong to isql itself, such as INPUT and SET NAMES, are refused.
        QTest::newRow("isql input") << head + "INPUT 'x.sql';\nCOMMIT;" << QStringList() << "isql";
        QTest::newRow("isql set names") << head + "SET NAMES GBK;\nCOMMIT;" << QStringList() << "isql";
        // A last statement with no terminator is refused. In the next row an open quote swallows
        // the rest, including the COMMIT.
        QTest::newRow("unterminated") << head + "CREATE TABLE A (ID INTEGER)" << QStringList() << "结束符";
        QTest::newRow("open quote") << head + "INSERT INTO A VALUES ('x);\nCOMMIT;" << QStringList() << "引号";
        // A script that ends while '^' is still the terminator is refused, with a message naming
        // SET TERM.
        QTest::newRow("term left changed") << head + "SET TERM ^ ;\nCOMMIT^" << QStringList() << "SET TERM";
    }

    void parser()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        QVector<TScriptStatement> out;
        QString why;
        // An empty statements column marks a row that must be refused.
        const bool ok = ParseSchemaScript(script, &out, &why);
        if (statements.isEmpty()) {
            QVERIFY(!ok);
            QVERIFY2(why.contains(error), qPrintable(why));
            // Every refusal must also name a line, through the character "行".
            QVERIFY(why.contains(QStringLiteral("行")));
            return;
        }
        // Statement texts are compared exactly, so whitespace and comments kept inside a statement
        // count.
        QVERIFY2(ok, qPrintable(why));
        QStringList got;
        for (const TScriptStatement& s : out)
            got << s.Sql;
        QCOMPARE(got, statements);
    }

    void newDatabaseIsNewest()
    {
        TTestDb db;
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        QCOMPARE(SchemaVersion(c), ProgramSchemaVersion());
        QString report;
        // A new database is already at the program's version. The upgrade must report that nothing
        // is to be done and leave the metadata equal to FNewest.
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::UpToDate);
        QVERIFY2(report.contains(QStringLiteral("无需升级")), qPrintable(report));
        QCOMPARE(Metadata(c), FNewest);
    }

    // From every older version: the same schema as a new database, the same rows, the same
    // figures; a second run changes nothing.
    void upgradeFromEveryVersion_data()
    {
        QTest::addColumn<int>("version");
        // One row for each version from 1 up to one below the program's version. A new script adds
        // its row by itself.
        for (int v = 1; v < ProgramSchemaVersion(); ++v)
            QTest::newRow(qPrintable(QStringLiteral("version %1").arg(v))) << v;
    }

    void upgradeFromEveryVersion()
    {
        QFETCH(int, version);
        // The --version argument builds the database at that older version, and the next check
        // confirms it through SchemaVersion.
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QString::number(version)});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        QCOMPARE(SchemaVersion(c), version);
        // These rows use only columns that version 1 already has, so the same inserts work from
        // every starting version.
        SellInVersionOneTerms(c);
        QMap<QString, QStringList> columns;
        // Columns are recorded before the upgrade, so Content reads the same columns on both
        // sides.
        for (const QString& t : Tables(c))
            columns[t] = Columns(c, t);
        const QMap<QString, QStringList> before = Content(c, columns);
        const QStringList summary = Summary(c);
        // OUT_DATE is expected to be today, since the inserted rows gave no date. The figures are
        // the 51.00/14.20 and 40.00/20.20 traced in SellInVersionOneTerms.
        QCOMPARE(
            summary,
            (QStringList{QStringLiteral("70|%1|4|51.00|0|14.20").arg(QDate::currentDate().toString(Qt::ISODate)),
                         QStringLiteral("71|%1|2|40.00|0|20.20").arg(QDate::currentDate().toString(Qt::ISODate))}));

        QString report;
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Upgraded);
        QVERIFY2(report.contains(QStringLiteral("从第 %1 版升级到第 %2 版").arg(version).arg(ProgramSchemaVersion())),
                 qPrintable(report));
        QCOMPARE(SchemaVersion(c), ProgramSchemaVersion());
        QCOMPARE(Metadata(c), FNewest);
        // The expected rows are the old ones with their 0 links set to NULL and the employees' PW
        // cleared.
        QMap<QString, QStringList> upgraded = WithBillLinks(before, columns);
        // This applies only when the starting version already has the table. Its expected rows are
        // replaced whole by the four methods in ID order.
        if (columns.contains(QStringLiteral("TB_PAY_METHOD")) && version < 14)   // version 14 writes the methods
            upgraded[QStringLiteral("TB_PAY_METHOD")] = QStringList{"1|现金", "2|微信", "3|支付宝", "4|银行卡"};
        // The expected TB_PASSWORD row is the administrator's: the old digest sits in the HASH
        // column, and the columns Content does not know are read as "<null>".
        if (columns.contains(QStringLiteral("TB_PASSWORD")) && version < 26)   // version 26 moves the digests there
            upgraded[QStringLiteral("TB_PASSWORD")] =
                QStringList{QStringLiteral("1|1|<null>|<null>|e10adc3949ba59abbe56e057f20f883e|0|<null>")};
        // This makes sure WithBillLinks really changed something for these versions, so the
        // comparison below tests the NULL conversion.
        if (version < 9)
            QVERIFY(upgraded != before);   // the administrator has no post (0) before version 9
        QCOMPARE(Content(c, columns), upgraded);
        // The administrator's old digest is kept, to be replaced at his next login.
        QCOMPARE(Lines(c, QStringLiteral("SELECT EMPLOYEE_ID, KIND, HASH, MUST_CHANGE FROM TB_PASSWORD ORDER BY EMPLOYEE_ID")),
                 QStringList{QStringLiteral("1|1|e10adc3949ba59abbe56e057f20f883e|0")});
        // The bill figures must be identical after the upgrade.
        QCOMPARE(Summary(c), summary);
        // 900 and 901 take the price of their own lot; 902, with no lot, gets 9.90 as traced
        // above.
        QCOMPARE(Lines(c, QStringLiteral("SELECT ID, COST_PRICE FROM TB_SALES WHERE ID >= 900 ORDER BY ID")),
                 (QStringList{"900|8.50", "901|11.30", "902|9.90"}));   // lot, lot, the part's average

        // A second run must find nothing to do and change neither the schema nor the rows.
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::UpToDate);
        QCOMPARE(Metadata(c), FNewest);
        QCOMPARE(Content(c, columns), upgraded);
    }

    // A workshop's database of today, with rows in every table.
    void upgradeKeepsEveryRow()
    {
        // The --demo argument fills the version-1 database with rows, and the loop below checks
        // that every table has some.
        TTestDb db(QStringLiteral("DATA.FDB"),
                   {QStringLiteral("--version"), QStringLiteral("1"), QStringLiteral("--demo"), QStringLiteral("300")});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        QCOMPARE(SchemaVersion(c), 1);
        // Rights rows that leave out some grant columns. Content reads them again after the
        // upgrade to check they are kept.
        c.Execute(QStringLiteral("INSERT INTO TB_RIGHT (USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ, IS_APPEND) "
                                 "VALUES (2, '命令按钮', '配件销售', 1, 1)"));
        c.Execute(QStringLiteral(
            "INSERT INTO TB_RIGHT (USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ) VALUES (3, '树节点', '维修登记', 1)"));
        QMap<QString, QStringList> columns;
        for (const QString& t : Tables(c)) {
            columns[t] = Columns(c, t);
            // An empty table would leave its preservation untested, so every table needs at least
            // one row.
            QVERIFY2(c.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).At(0, 0).AsInt64() > 0, qPrintable(t));
        }
        QVERIFY(columns.size() >= 15);
        const QMap<QString, QStringList> before = Content(c, columns);
        const QStringList summary = Summary(c);
        QVERIFY(summary.size() > 10);
        // Lot prices of the lines sold from a lot, to compare with the costs they get.
        const QStringList lotCosts =
            Lines(c,
                  QStringLiteral("SELECT L.ID, G.IN_PRICE FROM TB_SALES L JOIN TB_STOCK K ON K.ID = L.STOCK_ID "
                                 "JOIN TB_STORAGE G ON G.ID = K.STORAGE_ID ORDER BY L.ID"));
        // One lot price per sales line means that every sale in the demo comes from a lot. The
        // last check of this test compares each sale's COST_PRICE with its lot's IN_PRICE.
        QCOMPARE(lotCosts.size(), int(c.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_SALES")).At(0, 0).AsInt64()));

        // The money already on the orders, for the payments version 14 writes for it.
        const qint64 settledPaid = c.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE IS_PAY = 1 AND PAID <> 0"))
                                       .At(0, 0)
                                       .AsInt64();
        const qint64 openDeposits = c.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE IS_PAY <> 1 AND EARNEST > 0"))
                                        .At(0, 0)
                                        .AsInt64();
        // Both kinds of order must occur, so that both kinds of payment are written.
        QVERIFY(settledPaid > 0 && openDeposits > 0);
        // Employees other than the administrator, who each receive seven new rights rows.
        const qint64 staff = c.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME <> '管理员'"))
                                 .At(0, 0)
                                 .AsInt64();

        QString report;
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Upgraded);
        QCOMPARE(SchemaVersion(c), ProgramSchemaVersion());

        // Every order's PAID is now the sum of its payments: one 收款 per settled order, one 定金
        // per open order with a deposit, whose PAID becomes that deposit; nothing is owed.
        QCOMPARE(c.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT")).At(0, 0).AsInt64(), settledPaid + openDeposits);
        // Counts the orders whose PAID differs from the sum of their payments. COALESCE compares
        // an order with no payments against 0.
        QCOMPARE(c.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR R WHERE R.PAID <> "
                                          "(SELECT COALESCE(SUM(P.AMOUNT), 0) FROM TB_PAYMENT P WHERE P.REPAIR_ID = R.ID)"))
                     .At(0, 0)
                     .AsInt64(),
                 qint64(0));
        // After the upgrade no order may show an amount owed.
        QCOMPARE(c.Execute(QStringLiteral("SELECT COUNT(*) FROM V_RECEIVABLE")).At(0, 0).AsInt64(), qint64(0));
        // The seven new functions' rights rows grant nothing to anyone; they are set aside to
        // compare the rows that were there.
        const QString added = QStringLiteral(
            "FUNCTION_NAME IN ('反结账', '收款', '应收账款', '工时项目', '付款方式', '操作日志', '库存结转')");
        // With 12 such employees the expected line is "84|0": 12 × 7 rows, and the highest sum of
        // grant flags is 0.
        QCOMPARE(Lines(c, QStringLiteral("SELECT COUNT(*), MAX(IS_READ + IS_APPEND + IS_ALTER + IS_DELETE) FROM TB_RIGHT "
                                         "WHERE ") + added),
                 QStringList{QStringLiteral("%1|0").arg(staff * 7)});
        // Removing the new rows lets TB_RIGHT be compared with the rows it had before.
        c.Execute(QStringLiteral("DELETE FROM TB_RIGHT WHERE ") + added);
        QMap<QString, QStringList> expected = WithBillLinks(before, columns);
        const QStringList repairColumns = columns.value(QStringLiteral("TB_REPAIR"));
        const int isPay = int(repairColumns.indexOf(QStringLiteral("IS_PAY")));
        const int earnest = int(repairColumns.indexOf(QStringLiteral("EARNEST")));
        const int paid = int(repairColumns.indexOf(QStringLiteral("PAID")));
        // An open order with a positive deposit takes the text of EARNEST as its PAID: IS_PAY 0,
        // EARNEST "150.00", PAID "0.00" gives PAID "150.00". A settled order keeps its PAID.
        for (QString& row : expected[QStringLiteral("TB_REPAIR")]) {
            QStringList cells = row.split(QLatin1Char('|'));
            if (cells[isPay] != QLatin1String("1") && cells[earnest].toDouble() > 0)
                cells[paid] = cells[earnest];
            row = cells.join(QLatin1Char('|'));
        }
        // Each table must keep exactly its former number of rows, which Content alone would not
        // show for tables ordered by every column.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            QCOMPARE(c.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(it.key())).At(0, 0).AsInt64(),
                     qint64(before[it.key()].size()));
        // After the adjustments above, every old column of every table must hold its former
        // values.
        QCOMPARE(Content(c, columns), expected);
        QCOMPARE(Summary(c), summary);
        // Each sale's cost is the in-price of the lot it was sold from.
        QCOMPARE(Lines(c, QStringLiteral("SELECT ID, COST_PRICE FROM TB_SALES ORDER BY ID")), lotCosts);

        // The carry-forward now takes the empty lots without touching a past bill's figures.
        const qint64 empty = c.Execute(QStringLiteral("DELETE FROM TB_STOCK WHERE STOCK_COUNT = 0")).RowsAffected;
        QVERIFY(empty > 0);
        // Deleting the lots must leave every bill's figures as they were.
        QCOMPARE(Summary(c), summary);

        // Running the upgrade again must find nothing to do and keep the figures.
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::UpToDate);
        QCOMPARE(Summary(c), summary);
    }

    // A version-8 database as two desks could leave it: names repeated up to letter case and
    // blanks, parts and employees with none (0) or with an entry that is gone. After the
    // upgrade every use points at the lowest ID of its name, none and gone are NULL and read
    // as '', and the database refuses a repeated name, a link to nothing and the delete of
    // an entry in use.
    void upgradeMergesDictionaries()
    {
        // The database is built at version 8, before the dictionaries are merged.
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QStringLiteral("8")});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        QCOMPARE(SchemaVersion(c), 8);
        // The units 20, 21 and 22 differ only in case and blanks; 23 equals the seeded unit 1 once
        // blanks go; 24 and 25 have no name. The parts and employees link to kept, merged, zero
        // and missing entries.
        for (const char* sql : {
                 "INSERT INTO TB_UNIT (ID, UNIT_NAME) VALUES (20, 'kg')",
                 "INSERT INTO TB_UNIT (ID, UNIT_NAME) VALUES (21, ' KG ')",
                 "INSERT INTO TB_UNIT (ID, UNIT_NAME) VALUES (22, 'Kg')",
                 "INSERT INTO TB_UNIT (ID, UNIT_NAME) VALUES (23, '个 ')",   // seeded 1 个
                 "INSERT INTO TB_UNIT (ID, UNIT_NAME) VALUES (24, NULL)",
                 "INSERT INTO TB_UNIT (ID, UNIT_NAME) VALUES (25, NULL)",
                 "INSERT INTO TB_STANDARD (ID, STANDARD_NAME) VALUES (30, ' 大号')",   // seeded 2 大号
                 "INSERT INTO TB_POST (ID, POST_NAME) VALUES (40, '经理  ')",   // seeded 1 经理
                 "INSERT INTO TB_DEPARTMENT (ID, DEPARTMENT_NAME) VALUES (50, 'It')",
                 "INSERT INTO TB_DEPARTMENT (ID, DEPARTMENT_NAME) VALUES (51, 'IT')",
                 "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (900, '刹车片', 22, 30)",
                 "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (901, '机油', 0, 0)",
                 "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (902, '雨刮', 999, 4)",
                 "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (903, '火花塞', 23, NULL)",
                 "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (904, '灯泡', 21, 2)",
                 "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME, UNIT_ID, STANDARD_ID) VALUES (905, '保险丝', 25, 1)",
                 "INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, POST_ID, DEPARTMENT_ID) VALUES (60, '张建国', 40, 51)",
                 "INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, POST_ID, DEPARTMENT_ID) VALUES (61, '李志强', 0, 77)",
                 "INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, POST_ID, DEPARTMENT_ID) VALUES (62, '王海涛', 2, 50)",
             })
            c.Execute(QString::fromUtf8(sql));
        // The sales line of a part keeps its part through the upgrade.
        c.Execute(QStringLiteral("INSERT INTO TB_SALES (ID, BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                                 "SALES_TYPE) VALUES (900, 70, 904, 2, 20, 1, 0)"));

        QString report;
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Upgraded);
        QCOMPARE(SchemaVersion(c), ProgramSchemaVersion());
        QCOMPARE(Metadata(c), FNewest);

        // 21 and 22 merge into 20, 23 merges into 1, and both nameless units stay, since NULL
        // names are not merged with each other.
        QCOMPARE(Lines(c, QStringLiteral("SELECT ID, UNIT_NAME FROM TB_UNIT ORDER BY ID")),
                 (QStringList{"1|个", "2|件", "3|套", "4|升", "5|只", "20|kg", "24|<null>", "25|<null>"}));
        // Standard 30 merges into the seeded 2, and post 40 into the seeded 1.
        QCOMPARE(Lines(c, QStringLiteral("SELECT ID FROM TB_STANDARD ORDER BY ID")), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(Lines(c, QStringLiteral("SELECT ID FROM TB_POST ORDER BY ID")), (QStringList{"1", "2", "3", "4"}));
        // Departments 50 and 51 become 50, which keeps its own spelling.
        QCOMPARE(Lines(c, QStringLiteral("SELECT ID, DEPARTMENT_NAME FROM TB_DEPARTMENT WHERE ID > 4 ORDER BY ID")),
                 QStringList{"50|It"});
        // The parts trace as follows. 900 goes from 22/30 to 20/2; 901's zeros and 902's missing
        // unit 999 become NULL, while 902 keeps standard 4; 903 goes from 23 to 1; 904 goes from
        // 21 to 20; 905 keeps the nameless unit 25. A NULL link or name reads as ''.
        QCOMPARE(Lines(c,
                       QStringLiteral("SELECT ID, UNIT_ID, UNIT_NAME, STANDARD_ID, STANDARD_NAME FROM V_COMMODITY "
                                      "ORDER BY ID")),
                 (QStringList{"900|20|kg|2|大号", "901|<null>||<null>|", "902|<null>||4|通用", "903|1|个|<null>|",
                              "904|20|kg|2|大号", "905|25||1|标准"}));
        // Employee 60 goes from 40/51 to 1/50. Employee 61's 0 post and missing department 77
        // become NULL, as do the administrator's links.
        QCOMPARE(Lines(c,
                       QStringLiteral("SELECT ID, POST_ID, POST_NAME, DEPARTMENT_ID, DEPARTMENT_NAME FROM V_EMPLOYEE "
                                      "ORDER BY ID")),
                 (QStringList{"1|<null>||<null>|", "60|1|经理|50|It", "61|<null>||<null>|", "62|2|维修工|50|It"}));
        // The sale of part 904 follows its unit from 21 to 20.
        QCOMPARE(Lines(c, QStringLiteral("SELECT COMMODITY_ID, UNIT_NAME FROM V_SALES")), QStringList{"904|kg"});

        // From here on the database itself keeps it so.
        const auto refused = [&](const QString& sql, intptr_t code) {
            try {
                c.Execute(sql);
            } catch (const TFbError& e) {
                return e.HasCode(code);
            }
            return false;
        };
        // ' KG' repeats unit 20's 'kg' once case and blanks are ignored.
        QVERIFY(refused(QStringLiteral("INSERT INTO TB_UNIT (ID, UNIT_NAME) VALUES (0, ' KG')"), FbCodes::NoDuplicate));
        QVERIFY(refused(QStringLiteral("UPDATE TB_POST SET POST_NAME = '经理' WHERE ID = 2"), FbCodes::NoDuplicate));
        QVERIFY(refused(QStringLiteral("UPDATE TB_COMMODITY SET UNIT_ID = 999 WHERE ID = 901"), FbCodes::ForeignKey));
        // Unit 20 and department 50 are still in use, so their deletes must fail on the foreign
        // key.
        QVERIFY(refused(QStringLiteral("DELETE FROM TB_UNIT WHERE ID = 20"), FbCodes::ForeignKey));
        QVERIFY(refused(QStringLiteral("DELETE FROM TB_DEPARTMENT WHERE ID = 50"), FbCodes::ForeignKey));
        c.Execute(QStringLiteral("DELETE FROM TB_UNIT WHERE ID = 24"));   // unused
        // A writer that still sends 0 stores none.
        c.Execute(QStringLiteral("UPDATE TB_COMMODITY SET UNIT_ID = 0, STANDARD_ID = 0 WHERE ID = 900"));
        c.Execute(QStringLiteral("UPDATE TB_EMPLOYEE SET POST_ID = 0, DEPARTMENT_ID = 0 WHERE ID = 60"));
        // The 0 written above is stored as NULL in every one of the four link columns.
        QCOMPARE(Lines(c, QStringLiteral("SELECT UNIT_ID, STANDARD_ID FROM TB_COMMODITY WHERE ID = 900")),
                 QStringList{"<null>|<null>"});
        QCOMPARE(Lines(c, QStringLiteral("SELECT POST_ID, DEPARTMENT_ID FROM TB_EMPLOYEE WHERE ID = 60")),
                 QStringList{"<null>|<null>"});
    }

    // A version-10 database as two desks opening one new employee could leave it: his rows
    // of one function written twice or three times (IDs as maximum plus one, the sequence
    // left behind), and rows without an employee or a function. After the upgrade each
    // employee has one row per function, the lowest ID, granting what any of them granted;
    // the others are gone, and the database refuses a second row or one without either.
    void upgradeMergesRights()
    {
        // The database is built at version 10, before the rights rows are merged.
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QStringLiteral("10")});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        QCOMPARE(SchemaVersion(c), 10);
        // User 7 has three rows for one function, one of them with another object type. User 8 has
        // a name that differs only by a trailing blank. User 9 has rows with NULL and 2 flags. One
        // row has no user and one has no function.
        for (const char* values : {
                 "500, 7, '命令按钮', '供应商', 1, 0, 0, 0",
                 "501, 7, '命令按钮', '供应商', 0, 1, 0, 0",
                 "502, 7, '树节点', '供应商', 0, 0, 0, 1",
                 "503, 7, '命令按钮', '本单位', 0, 0, 0, 0",
                 "504, 8, '命令按钮', '供应商', 0, 0, 1, 0",
                 "505, 8, '命令按钮', '本单位', 1, 1, 1, 1",
                 "506, 8, '命令按钮', '本单位 ', 0, 0, 0, 0",   // the same name to the key
                 "507, 9, '命令按钮', '工具管理', 0, NULL, NULL, 0",
                 "508, 9, '命令按钮', '工具管理', NULL, 1, NULL, 2",
                 "509, NULL, '命令按钮', '本单位', 1, 1, 1, 1",
                 "510, 7, '命令按钮', NULL, 1, 1, 1, 1",
                 "520, 7, '命令按钮', '维修结账', 1, 1, 1, 1",
             })
            c.Execute(QStringLiteral("INSERT INTO TB_RIGHT (ID, USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ, "
                                     "IS_APPEND, IS_ALTER, IS_DELETE) VALUES (%1)")
                          .arg(QString::fromUtf8(values)));

        QString report;
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Upgraded);
        QCOMPARE(SchemaVersion(c), ProgramSchemaVersion());
        QCOMPARE(Metadata(c), FNewest);
        // 500 keeps its own object type and takes read from 500, append from 501 and delete from
        // 502. 505 absorbs 506. For 507, a 2 does not turn delete on, and an alter that is NULL in
        // both rows stays NULL. Rows 509 and 510 are gone.
        QCOMPARE(Lines(c, QStringLiteral("SELECT ID, USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, "
                                         "IS_DELETE FROM TB_RIGHT ORDER BY ID")),
                 (QStringList{"500|7|命令按钮|供应商|1|1|0|1", "503|7|命令按钮|本单位|0|0|0|0",
                              "504|8|命令按钮|供应商|0|0|1|0", "505|8|命令按钮|本单位|1|1|1|1",
                              "507|9|命令按钮|工具管理|0|1|<null>|0", "520|7|命令按钮|维修结账|1|1|1|1"}));

        // A code of 0 accepts any TFbError, for the refusals whose error code the test leaves
        // open.
        const auto refused = [&](const QString& sql, intptr_t code) {
            try {
                c.Execute(sql);
            } catch (const TFbError& e) {
                return code == 0 || e.HasCode(code);
            }
            return false;
        };
        // The second row for user 7's function, a name differing by blanks and an update onto an
        // existing pair must all fail on the unique key.
        QVERIFY(refused(QStringLiteral("INSERT INTO TB_RIGHT (USER_ID, FUNCTION_NAME) VALUES (7, '供应商')"),
                        FbCodes::UniqueKey));
        QVERIFY(refused(QStringLiteral("INSERT INTO TB_RIGHT (USER_ID, FUNCTION_NAME) VALUES (8, '本单位  ')"),
                        FbCodes::UniqueKey));
        QVERIFY(refused(QStringLiteral("UPDATE TB_RIGHT SET FUNCTION_NAME = '供应商' WHERE ID = 503"), FbCodes::UniqueKey));
        QVERIFY(refused(QStringLiteral("INSERT INTO TB_RIGHT (USER_ID, FUNCTION_NAME) VALUES (NULL, '库存盘点')"), 0));
        QVERIFY(refused(QStringLiteral("INSERT INTO TB_RIGHT (USER_ID, FUNCTION_NAME) VALUES (7, NULL)"), 0));
        // A new row's ID comes after every stored one (the refused rows above used some).
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO TB_RIGHT (USER_ID, FUNCTION_NAME) VALUES (7, '库存盘点') "
                                         "RETURNING ID"))
                    .At(0, 0)
                    .AsInt64()
                > 520);
    }

    // The customers' address book: the version before the script shows the latest order's
    // plate under 联系人, the script the customer's own name; the address stays the latest.
    void customerContactIsTheName()
    {
        // Finds the version of the contact-name script by its file name. It stays 0 when the file
        // is absent, which fails the check below.
        int version = 0;
        for (const TSchemaScript& s : CompiledSchemaScripts())
            if (s.Name.endsWith(QLatin1String("_customer_contact_name.sql")))
                version = s.Version;
        QVERIFY(version > 1);
        // The database starts one version below that script, so the upgrade runs it along with any
        // later ones.
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QString::number(version - 1)});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        // Two orders with the same phone and owner but different plates and addresses; 901 is the
        // latest.
        c.Execute(QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE, ADDRESS) "
                                 "VALUES (900, '京A12345', '阿依古丽', '138', '旧址')"));
        c.Execute(QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE, ADDRESS) "
                                 "VALUES (901, '京B67890', '阿依古丽', '138', '新址')"));
        const QString book = QStringLiteral("SELECT ID, CONTACT_NAME, CONTACTOR, PHONE, ADDRESS FROM V_CONTACT_C "
                                            "WHERE PHONE = '138'");
        // One book row for the phone, carrying the first order's ID and the latest order's plate
        // and address.
        QCOMPARE(Lines(c, book), QStringList{QStringLiteral("900|阿依古丽|京B67890|138|新址")});
        QString report;
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Upgraded);
        // After the upgrade the contact column shows the owner's name, and the address is still
        // the latest.
        QCOMPARE(Lines(c, book), QStringList{QStringLiteral("900|阿依古丽|阿依古丽|138|新址")});
    }

    // Version 22: 客户姓名 of 32 characters. The orders, customers and receivables of a
    // version-21 database keep their names; afterwards a name of 32 characters goes through the
    // save procedure and the order's trigger into all three, and the lists show it whole.
    void upgradeWidensOwnerName()
    {
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QStringLiteral("21")});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        QCOMPARE(SchemaVersion(c), 21);
        // QString::size counts UTF-16 units. Every character here is a single unit, so size is the
        // character count: 16 here and 32 below.
        const QString sixteen = QStringLiteral("阿依古丽·买买提艾力·司马义·热");
        QCOMPARE(sixteen.size(), 16);
        const QString full = QStringLiteral("阿依古丽·买买提艾力·司马义·热合曼江·阿不都热依木·吐尔逊阿依");
        QCOMPARE(full.size(), 32);
        // Order 901 is settled with 100 due and nothing paid, so it also shows in V_RECEIVABLE.
        c.Execute(QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE, IS_PAY, DUE, PAID) "
                                 "VALUES (901, '新A1', ?, '+86 138-0013-8000', 1, 100, 0)"),
                  {TFbValue::FromText(sixteen)});
        c.Execute(QStringLiteral("INSERT INTO TB_REPAIR (ID, CAR_NO, CAR_OWNER, PHONE, IS_PAY, DUE, PAID) "
                                 "VALUES (902, '新A2', '王五', '139', 0, 0, 0)"));
        // One row holds the owner as the order, the customer list and the receivables each store
        // it.
        const QString owners = QStringLiteral(
            "SELECT (SELECT CAR_OWNER FROM TB_REPAIR WHERE ID = 901), "
            "(SELECT CAR_OWNER FROM TB_CUSTOMER WHERE FIRST_ID = 901), "
            "(SELECT CAR_OWNER FROM V_RECEIVABLE WHERE ID = 901) FROM RDB$DATABASE");
        const QStringList before = Lines(c, owners);
        // A 16-character name is carried into all three places before the upgrade.
        QCOMPARE(before, (QStringList{QStringList{sixteen, sixteen, sixteen}.join(QLatin1Char('|'))}));

        QString report;
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Upgraded);
        QCOMPARE(SchemaVersion(c), ProgramSchemaVersion());
        QCOMPARE(Lines(c, owners), before);
        QCOMPARE(Lines(c, QStringLiteral("SELECT CAR_OWNER FROM TB_REPAIR WHERE ID = 902")), QStringList{"王五"});

        // The order's trigger carries a full name into the customers and the receivables.
        c.Execute(QStringLiteral("UPDATE TB_REPAIR SET CAR_OWNER = ? WHERE ID = 901"), {TFbValue::FromText(full)});
        // The update of order 901 must carry the full 32-character name into the customer and the
        // receivable.
        QCOMPARE(Lines(c, owners), (QStringList{QStringList{full, full, full}.join(QLatin1Char('|'))}));
        // The contact book shows the full name for that phone.
        QCOMPARE(Lines(c, QStringLiteral("SELECT CONTACT_NAME FROM V_CONTACT_C WHERE PHONE = '+86 138-0013-8000'")),
                 QStringList{full});
        // The save procedure takes it for a new order, whole; a 33rd character is refused.
        const QString save = QStringLiteral(
            "SELECT SUCESS FROM SP_UD_REPAIR(0, '新A3', ?, '137', '', 0, '', 0, 0, 1, 1, '')");
        // The first argument 0 asks for a new order, and the SUCESS result is taken as its ID.
        const qint64 id = c.Execute(save, {TFbValue::FromText(full)}).At(0, 0).AsInt64();
        QVERIFY(id > 0);
        QCOMPARE(Lines(c, QStringLiteral("SELECT CAR_OWNER FROM V_REPAIR WHERE ID = %1").arg(id)), QStringList{full});
        // Adding a 33rd character must make the save procedure throw TFbError.
        bool refused = false;
        try {
            c.Execute(save, {TFbValue::FromText(full + QStringLiteral("多"))});
        } catch (const TFbError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // Version 27: a version-26 database with rows gets the server's state table, empty; the
    // server can write to it only after the upgrade and reads nothing before.
    void serverStateArrives()
    {
        // The database is built at version 26, before the server state table exists.
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QStringLiteral("26")});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        SellInVersionOneTerms(c);
        const QStringList summary = Summary(c);
        // Before the upgrade reading gives an empty map, while writing throws TFbError.
        QVERIFY(ReadServerState(c).isEmpty());
        bool refused = false;
        try {
            WriteServerState(c, ServerState::Damaged, QStringLiteral("x"));
        } catch (const TFbError&) {
            refused = true;
        }
        QVERIFY(refused);

        QString report;
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Upgraded);
        // The report names the script that created the table.
        QVERIFY2(report.contains(QStringLiteral("027_server_state.sql")), qPrintable(report));
        QCOMPARE(SchemaVersion(c), ProgramSchemaVersion());
        QCOMPARE(Summary(c), summary);
        QVERIFY(ReadServerState(c).isEmpty());
        // After the upgrade the state is still empty and can be written. Writing Damaged a second
        // time replaces its text.
        WriteServerState(c, ServerState::LastVerifiedBackup, QStringLiteral("2026-03-10T08:00:00"));
        WriteServerState(c, ServerState::Damaged, QStringLiteral("索引损坏"));
        WriteServerState(c, ServerState::Damaged, QString());
        const QHash<QString, QString> state = ReadServerState(c);
        // The empty text keeps the key, with an empty value: there are two entries, and Damaged
        // does not fall back to "absent".
        QCOMPARE(state.size(), 2);
        QCOMPARE(state.value(ServerState::LastVerifiedBackup), QStringLiteral("2026-03-10T08:00:00"));
        QCOMPARE(state.value(ServerState::Damaged, QStringLiteral("absent")), QString());
    }

    void refusesNewerDatabase()
    {
        TTestDb db;
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        const int newer = ProgramSchemaVersion() + 1;
        // Redefining V_SCHEMA is enough to make SchemaVersion report a higher version.
        c.Execute(
            QStringLiteral("CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(%1 AS INTEGER) FROM RDB$DATABASE")
                .arg(newer));
        // A tool row lets the test check that the refusal leaves the data untouched as well.
        c.Execute(QStringLiteral("INSERT INTO TB_TOOL (TOOL_NAME) VALUES ('扭力扳手')"));
        const QStringList meta = Metadata(c);
        const QStringList tools = Lines(c, QStringLiteral("SELECT * FROM TB_TOOL"));
        QCOMPARE(SchemaVersion(c), newer);

        QString report;
        // A newer database is refused with a report that names its version and says nothing was
        // changed, and the schema, rows and version all stay as they were.
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::TooNew);
        QVERIFY2(report.contains(QStringLiteral("第 %1 版").arg(newer)) && report.contains(QStringLiteral("新版程序"))
                     && report.contains(QStringLiteral("没有改动")),
                 qPrintable(report));
        QCOMPARE(Metadata(c), meta);
        QCOMPARE(Lines(c, QStringLiteral("SELECT * FROM TB_TOOL")), tools);
        QCOMPARE(SchemaVersion(c), newer);
    }

    void refusesForeignDatabase()
    {
        // QTemporaryDir removes the directory when the test ends.
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        const QString path = dir.filePath(QStringLiteral("OTHER.FDB"));
        QProcess isql;
        // isql-fb reads the script on stdin. Closing the write channel ends its input so that it
        // exits.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        QVERIFY(isql.waitForStarted());
        isql.write(QStringLiteral(
                       "CREATE DATABASE '%1' USER '%2' PASSWORD '%3';\nCREATE TABLE TB_OTHER (ID INTEGER);\nCOMMIT;\n")
                       .arg(TTestDb::ServerLocation(path), DbAccount::UserName(), DbAccount::MasterPassword())
                       .toUtf8());
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        // If no file was created, the failure prints isql's error output.
        QVERIFY2(QFile::exists(path), isql.readAllStandardError().constData());
        TFbConnection c;
        c.Attach(TTestDb::ServerLocation(path), DbAccount::UserName(), DbAccount::MasterPassword());
        const QStringList meta = Metadata(c);
        QString report;
        // A database without this system's schema is refused as Failed with that message, and its
        // metadata stays the same.
        QCOMPARE(UpgradeSchema(c, &report), TSchemaUpgrade::Failed);
        QVERIFY2(report.contains(QStringLiteral("不是本系统的数据库")), qPrintable(report));
        QCOMPARE(Metadata(c), meta);
        // The attachment must still answer after the refusal.
        c.Execute(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        c.Detach();
        QFile::remove(path);
    }

    // A script that fails is undone whole: the database stays at the version before it.
    void failingScript_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("expected");   // the version afterwards
        QTest::addColumn<bool>("applied");   // its changes are there
        QTest::addColumn<QString>("message");
        // A new table, a new column and a data change, all of which must vanish when the script
        // fails.
        const QString changes =
            QStringLiteral("CREATE TABLE TB_JUNK (ID INTEGER);\nALTER TABLE TB_TOOL ADD JUNK INTEGER;\n"
                           "UPDATE TB_TOOL SET TOOL_COUNT = 7;\n");
        const QString version =
            QStringLiteral("CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(3 AS INTEGER) FROM RDB$DATABASE;\n");
        QTest::newRow("a statement fails")
            << changes + "INSERT INTO TB_NOWHERE (ID) VALUES (1);\n" + version << 2 << false << "第 6 行";
        // The index is built from the rows that are there, which hold one name twice.
        QTest::newRow("a unique index on duplicates")
            << changes + "CREATE UNIQUE INDEX UX_TOOL_NAME ON TB_TOOL (TOOL_NAME);\n" + version << 2 << false
            << "提交时";
        // A script that commits its changes but never raises the version: they stay, and the
        // database reports version 2.
        QTest::newRow("a script without its version") << changes << 2 << true << "报告的是第 2 版";
        // ROLLBACK makes the script fail to parse, so none of it runs.
        QTest::newRow("a script that parses not") << changes + "ROLLBACK;\n" + version << 2 << false << "有误";
    }

    void failingScript()
    {
        QFETCH(QString, body);
        QFETCH(int, expected);
        QFETCH(bool, applied);
        QFETCH(QString, message);
        // The database starts at version 1.
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QStringLiteral("1")});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        Attach(c, db);
        // Two tools with the same name and a count of 2. They break the unique index, and the
        // UPDATE sets both counts to 7.
        c.Execute(QStringLiteral("INSERT INTO TB_TOOL (TOOL_NAME, TOOL_COUNT) VALUES ('千斤顶', 2)"));
        c.Execute(QStringLiteral("INSERT INTO TB_TOOL (TOOL_NAME, TOOL_COUNT) VALUES ('千斤顶', 2)"));
        // The real first script (version 2) followed by the broken version 3, wrapped with the
        // header and a COMMIT so that only the body can break it.
        const std::vector<TSchemaScript> scripts = {CompiledSchemaScripts().front(),
                                                    {3, QStringLiteral("003_broken.sql"),
                                                     QStringLiteral("SET SQL DIALECT 3;\nSET AUTODDL OFF;\n") + body
                                                         + QStringLiteral("COMMIT;\n")}};
        QCOMPARE(scripts.front().Version, 2);

        QString report;
        // This overload runs the given list instead of the compiled scripts.
        const TSchemaUpgrade outcome = UpgradeSchema(c, scripts, &report);
        QCOMPARE(outcome, TSchemaUpgrade::Failed);
        // The report must give the row's message and name the broken script.
        QVERIFY2(report.contains(message) && report.contains(QStringLiteral("003_broken.sql")), qPrintable(report));
        // Script 2 is committed in every row, so the version afterwards is 2.
        QCOMPARE(SchemaVersion(c), expected);
        // Whether the changes are present depends on the row's applied flag.
        QCOMPARE(Lines(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TB_JUNK'")),
                 QStringList{applied ? "1" : "0"});
        QCOMPARE(Lines(c,
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TB_TOOL' "
                                      "AND RDB$FIELD_NAME = 'JUNK'")),
                 QStringList{applied ? "1" : "0"});
        QCOMPARE(Lines(c, QStringLiteral("SELECT TOOL_COUNT FROM TB_TOOL")),
                 (applied ? QStringList{"7", "7"} : QStringList{"2", "2"}));
        // The unique index never stays behind.
        QCOMPARE(Lines(c, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UX_TOOL_NAME'")),
                 QStringList{"0"});
        // Version 2 itself stays whole.
        QCOMPARE(Lines(c,
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TB_SALES' "
                                      "AND RDB$FIELD_NAME = 'COST_PRICE'")),
                 QStringList{"1"});
        // After a rolled-back failure, a fresh attachment runs the compiled scripts from version 2
        // on and reaches FNewest.
        if (!applied) {
            // Mended, the same upgrade goes on from where it stopped, on a new attachment as
            // the report asks.
            QVERIFY2(message == QStringLiteral("有误") || report.contains(QStringLiteral("重新连接")),
                     qPrintable(report));
            // This new attachment follows the report's request, which the line above checks, to
            // reconnect.
            TFbConnection again;
            Attach(again, db);
            QCOMPARE(SchemaVersion(again), 2);
            QCOMPARE(UpgradeSchema(again, &report), TSchemaUpgrade::Upgraded);
            QVERIFY2(report.contains(QStringLiteral("从第 2 版升级")), qPrintable(report));
            QCOMPARE(Metadata(again), FNewest);
        }
    }
};

// Runs TestUpgrade under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
