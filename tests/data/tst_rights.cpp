// The data beneath the permission window against a real database: the tree lists the
// employees still employed under their departments, by ID; an employee's first visit makes
// a row per function, in the function order, in one go, an older employee gets the rows he
// lacks, and two workstations opening the same new employee at once leave one each; a save writes
// every shown row or none, and refuses bad flags, a missing employee and rows that went or
// belong to someone else. The desks are processes of this test program ("--rights LOCATION").
#include "ConPool.h"
#include "DbFixture.h"
#include "Desks.h"
#include "FbClient.h"
#include "Rights.h"
#include "Session.h"
#include "TestDb.h"
#include "Values.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

using TestValues::I;
using TestValues::T;

// One command: "L userId" loads (creating) the employee's rows; the answer is
// "OK id,id,..." in the order returned, or "ERR text".
int RunRightsDesk(const QString& location)
{
    // The desk opens a pool of its own on the given database, so each desk process is a separate
    // workstation with its own connection. If the open fails, it prints one "ERR" line and exits
    // with 1. simplified() folds the message onto a single line, so the parent can read it as one
    // answer.
    TConPool pool;
    try {
        pool.Open(location);
    } catch (const std::exception& e) {
        std::printf("ERR %s\n", QString::fromUtf8(e.what()).simplified().toUtf8().constData());
        return 1;
    }
    // The handler gets the words of one command. Only exactly two words with "L" first are
    // understood; anything else is answered "ERR unknown command" without asking the database
    // anything.
    return ServeCommands([&](const QStringList& w) {
        if (w.size() != 2 || w[0] != QLatin1String("L"))
            return QStringLiteral("ERR unknown command");
        // IDs are joined in the order LoadEmployeeRights returns them, so two desks' answers can
        // be compared as plain text. A thrown error becomes an "ERR" answer instead of ending the
        // desk, so the next round is still served.
        try {
            QStringList ids;
            for (const TRightRow& row : LoadEmployeeRights(pool, w[1], FunctionNames()))
                ids << row.ID;
            return QStringLiteral("OK ") + ids.join(QLatin1Char(','));
        } catch (const std::exception& e) {
            return QStringLiteral("ERR ") + QString::fromUtf8(e.what()).simplified();
        }
    });
}

// The function names of rows in their order, used to check that loaded rows follow
// FunctionNames().
QStringList Names(const QVector<TRightRow>& rows)
{
    QStringList out;
    for (const TRightRow& r : rows)
        out << r.FunctionName;
    return out;
}

// A row as one text: "function|read|append|alter|delete".
QString Flags(const TRightRow& r)
{
    // The flags are joined as the row holds them, as text. Stored() builds the same shape from the
    // database, so a loaded row and a stored row compare directly.
    return QStringList{r.FunctionName, r.IsRead, r.IsAppend, r.IsAlter, r.IsDelete}.join(QLatin1Char('|'));
}

// How save() spoils its rows or its user before saving; AllRows spoils nothing and is the one case
// expected to be saved.
enum class TSaveCase { AllRows, BadFlag, NoEmployee, BlankRow, RowGone, OthersRow, NotAnId };

}   // namespace

// Registered so that QFETCH can carry a TSaveCase column.
Q_DECLARE_METATYPE(TSaveCase)

class TestRights : public QObject {
    Q_OBJECT

    TDbFixture Db;   // its Look() is another workstation
    // Counter behind NewName. The fixture is set up once for the whole class, so every test must
    // make names that no earlier test used.
    int FSerial = 0;

    // Takes its ID from the generator and returns it as text, the form the rights functions take.
    // Status 0 is the employed one. An empty TFbValue for the department stores NULL.
    QString AddEmployee(const QString& name, int status = 0, const TFbValue& department = I(1))
    {
        return Db.Look()
            .Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS, DEPARTMENT_ID) "
                                    "VALUES (NEXT VALUE FOR GEN_EMPLOYEE_ID, ?, ?, ?) RETURNING ID"),
                     {T(name), I(status), department})
            .At(0, 0)
            .AsString();
    }

    // For example, NewName("保存") on the third call of the run gives the stem followed by "3".
    QString NewName(const char* stem) { return QStringLiteral("%1%2").arg(QString::fromUtf8(stem)).arg(++FSerial); }

    // The user ID goes through toLongLong, so an empty or non-numeric text counts as user 0.
    qint64 Count(const QString& userId)
    {
        return Db.Look()
            .Execute(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT WHERE USER_ID = ?"), {I(userId.toLongLong())})
            .At(0, 0)
            .AsInt64();
    }

    // The stored rows of an employee as Flags() writes them, in ID order.
    QStringList Stored(const QString& userId)
    {
        // ORDER BY ID gives the order rows were made in. For a first visit that is function order,
        // since the generator hands out rising IDs, so Stored() can be compared with rows in load
        // order.
        const TFbResult r =
            Db.Look().Execute(QStringLiteral(
                                  "SELECT FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, IS_DELETE FROM TB_RIGHT "
                                  "WHERE USER_ID = ? ORDER BY ID"),
                              {I(userId.toLongLong())});
        QStringList out;
        for (int k = 0; k < r.RowCount(); ++k) {
            QStringList cells;
            // Five columns, the same five parts Flags() joins.
            for (int c = 0; c < 5; ++c)
                cells << r.At(k, c).AsString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Every employee the tree lists, "department:ID:name".
    QStringList Listed(const QVector<TRightDepartment>& tree)
    {
        // The department part is 0 for the node of employees without a department.
        QStringList out;
        for (const TRightDepartment& d : tree)
            for (const TRightEmployee& e : d.Employees)
                out << QStringLiteral("%1:%2:%3").arg(d.ID).arg(e.ID, e.Name);
        return out;
    }

private slots:
    // The database lives through all tests and keeps their employees. The size check lets later
    // tests compare row counts with RightCount.
    void initTestCase()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        QCOMPARE(FunctionNames().size(), RightCount);
    }

    void cleanupTestCase() { Db.TearDown(); }

    // Status 1 is left out of the tree whatever the department; status 0 with a NULL department
    // goes under node 0.
    void treeListsTheEmployed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("department");   // false: none (NULL)
        QTest::addColumn<QString>("node");   // "department ID:" he is listed under; empty: not listed
        QTest::newRow("employed") << 0 << true << "2:";
        QTest::newRow("departed") << 1 << true << "";
        QTest::newRow("no department") << 0 << false << "0:";
        QTest::newRow("departed, no department") << 1 << false << "";
    }

    void treeListsTheEmployed()
    {
        QFETCH(int, status);
        QFETCH(bool, department);
        QFETCH(QString, node);
        const QString name = NewName("员工");
        // With department false an empty TFbValue is passed, which the insert stores as NULL.
        const QString id = AddEmployee(name, status, department ? I(2) : TFbValue());
        // The administrator in a department is left out all the same.
        Db.Look().Execute(QStringLiteral("UPDATE TB_EMPLOYEE SET DEPARTMENT_ID = 1 WHERE EMPLOYEE_NAME = '管理员'"));
        // Loaded after the administrator was moved into department 1, so his absence below is not
        // due to a missing department.
        const QVector<TRightDepartment> tree = LoadRightTree(Db.Pool());
        QStringList departments;
        for (const TRightDepartment& d : tree)
            departments << QStringLiteral("%1:%2").arg(d.ID).arg(d.Name);
        // The first four nodes are the fixture's departments in ID order.
        QCOMPARE(departments.mid(0, 4), (QStringList{"1:维修部", "2:配件部", "3:财务部", "4:办公室"}));
        // The node of those without a department comes last, and only with someone under it.
        const bool anyWithout = Db.Look()
                                    .Execute(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE STATUS = 0 "
                                                            "AND DEPARTMENT_ID IS NULL AND EMPLOYEE_NAME <> '管理员'"))
                                    .At(0, 0)
                                    .AsInt64()
                                > 0;
        // Earlier tests in this run may already have added someone without a department, so the
        // expected node is worked out from the database instead of fixed.
        QCOMPARE(departments.mid(4), anyWithout ? QStringList{"0:（无部门）"} : QStringList{});
        const QStringList all = Listed(tree);
        // Surrounding the ID with colons keeps ID 5 from matching an entry for 15 or 50.
        for (const QString& entry : all) {
            QVERIFY2(!entry.endsWith(QStringLiteral(":管理员")), qPrintable(entry));
            if (entry.contains(QLatin1Char(':') + id + QLatin1Char(':')))
                QCOMPARE(entry, node + id + QLatin1Char(':') + name);
        }
        // Covers the departed rows too: with an empty node the employee must not appear at all.
        QCOMPARE(all.contains(node + id + QLatin1Char(':') + name), !node.isEmpty());
    }

    // Before version 10 a department could be deleted under its employees: they are listed
    // with those who have none, so that they can still be given rights.
    void treeListsAGoneDepartmentsEmployeesApart()
    {
        // A database of its own at version 9, so deleting departments here touches nothing the
        // other tests use.
        TTestDb db(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QStringLiteral("9")});
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        TFbConnection c;
        c.Attach(db.Location(), TConPool::UserName, TConPool::Password);
        // IDs 20 and 21 are set by hand. 20 keeps department 3; the department of 21 is deleted
        // next while he still points at it.
        c.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS, DEPARTMENT_ID) "
                                 "VALUES (20, '留下', 0, 3)"));
        c.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, STATUS, DEPARTMENT_ID) "
                                 "VALUES (21, '部门没了', 0, 4)"));
        c.Execute(QStringLiteral("DELETE FROM TB_DEPARTMENT WHERE ID = 4"));
        TConPool pool;
        pool.Open(db.Location());
        const QVector<TRightDepartment> tree = LoadRightTree(pool);
        // Three departments remain after deleting 4, plus the no-department node, which comes
        // last: four in all.
        QCOMPARE(tree.size(), 4);
        QCOMPARE(tree.last().Name, QStringLiteral("（无部门）"));
        // 21 sits under node 0 because his department row is gone, though his DEPARTMENT_ID column
        // still holds 4.
        QCOMPARE(Listed(tree), (QStringList{"3:20:留下", "0:21:部门没了"}));
        // And with no department at all everyone is under that node.
        c.Execute(QStringLiteral("DELETE FROM TB_DEPARTMENT"));
        // With every department deleted, both employees fall under node 0.
        QCOMPARE(Listed(LoadRightTree(pool)), (QStringList{"0:20:留下", "0:21:部门没了"}));
        // Nobody without one: no such node.
        c.Execute(QStringLiteral("DELETE FROM TB_EMPLOYEE WHERE ID IN (20, 21)"));
        // With no departments and nobody left to list, the tree has no node at all.
        QVERIFY(LoadRightTree(pool).isEmpty());
    }

    // Rights of an employee without a department are made and saved as anyone's.
    void noDepartmentEmployeeGetsRights()
    {
        // The employee is first checked to be listed under node 0, the way the window would reach
        // him.
        const QString name = NewName("无部门");
        const QString id = AddEmployee(name, 0, TFbValue());
        QVERIFY(Listed(LoadRightTree(Db.Pool())).contains(QStringLiteral("0:%1:%2").arg(id, name)));
        QVector<TRightRow> rows = LoadEmployeeRights(Db.Pool(), id, FunctionNames());
        QCOMPARE(rows.size(), RightCount);
        rows[0].IsRead = QStringLiteral("1");
        QVERIFY(SaveEmployeeRights(Db.Pool(), id, rows).Ok());
        // The first stored row by ID is the first function, since a first visit makes the rows in
        // function order.
        QCOMPARE(Stored(id).first(), rows[0].FunctionName + QStringLiteral("|1|0|0|0"));
    }

    void firstVisitCreatesTheRows()
    {
        const QString id = AddEmployee(NewName("新员工"));
        // GEN_ID with step 0 reads the generator without moving it, so every row made next must
        // have an ID above this value.
        const qint64 before =
            Db.Look().Execute(QStringLiteral("SELECT GEN_ID(GEN_RIGHT_ID, 0) FROM RDB$DATABASE")).At(0, 0).AsInt64();
        // The first visit both makes the rows and returns them.
        const QVector<TRightRow> rows = LoadEmployeeRights(Db.Pool(), id, FunctionNames());
        QCOMPARE(Names(rows), FunctionNames());
        QCOMPARE(Count(id), qint64(RightCount));
        qint64 last = before;
        for (const TRightRow& r : rows) {
            QCOMPARE(r.ObjectType, QStringLiteral("命令按钮"));
            QCOMPARE(Flags(r), r.FunctionName + QStringLiteral("|0|0|0|0"));
            QVERIFY(r.ID.toLongLong() > last);   // from the generator, one after the other
            last = r.ID.toLongLong();
        }
        // The second visit finds them and makes none.
        const QVector<TRightRow> again = LoadEmployeeRights(Db.Pool(), id, FunctionNames());
        // The second visit leaves the count at RightCount and returns the same IDs in the same
        // order.
        QCOMPARE(Count(id), qint64(RightCount));
        QCOMPARE(again.size(), rows.size());
        for (int k = 0; k < rows.size(); ++k)
            QCOMPARE(again[k].ID, rows[k].ID);
    }

    // Each data row gives the rows stored before the first visit, and the rows whose name is no
    // function. The loader keeps those after the function rows, as Flags() writes them.
    void olderEmployeeGetsTheMissingRows_data()
    {
        QTest::addColumn<QStringList>("present");   // "function|read|append|alter|delete"
        QTest::addColumn<QStringList>("extra");   // rows after the functions' own, as Flags() writes them
        QTest::newRow("three rows") << QStringList{"工具管理|1|0|0|1", "本单位|1|1|1|1", "供应商|0|1|0|0"}
                                    << QStringList();
        QTest::newRow("all but one") << [] {
            QStringList all;
            for (const QString& n : FunctionNames())
                if (n != QLatin1String("维修历史"))
                    all << n + QStringLiteral("|1|0|1|0");
            return all;
        }() << QStringList();
        // "<null>" is stored as NULL. Both 2 and NULL must come back as 0.
        QTest::newRow("a flag stored otherwise reads 0") << QStringList{"通讯录|2|<null>|1|0"} << QStringList();
        QTest::newRow("a name of no function")
            << QStringList{"维修登记|1|0|0|0", "库存盘点|1|1|0|0"} << QStringList{"维修登记|1|0|0|0"};
    }

    void olderEmployeeGetsTheMissingRows()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, extra);
        const QString id = AddEmployee(NewName("老员工"));
        QHash<QString, QString> expected;   // function -> flags as read
        QHash<QString, QString> ids;
        for (const QString& p : present) {
            const QStringList c = p.split(QLatin1Char('|'));
            // "<null>" becomes an empty TFbValue, stored as NULL; any other text is stored as its
            // integer, so "2" is stored as 2.
            const auto flag = [](const QString& s) { return s == QLatin1String("<null>") ? TFbValue() : I(s.toInt()); };
            // These rows get OBJECT_TYPE 树节点, unlike the 命令按钮 of rows the loader makes, so the
            // check below can tell kept rows from new ones.
            ids[c[0]] = Db.Look()
                            .Execute(QStringLiteral("INSERT INTO TB_RIGHT (ID, USER_ID, OBJECT_TYPE, FUNCTION_NAME, "
                                                    "IS_READ, IS_APPEND, IS_ALTER, IS_DELETE) VALUES "
                                                    "(NEXT VALUE FOR GEN_RIGHT_ID, ?, '树节点', ?, ?, ?, ?, ?) "
                                                    "RETURNING ID"),
                                     {I(id.toLongLong()), T(c[0]), flag(c[1]), flag(c[2]), flag(c[3]), flag(c[4])})
                            .At(0, 0)
                            .AsString();
            // Only "1" reads as 1. For example, "通讯录|2|<null>|1|0" is expected back as
            // "通讯录|0|0|1|0".
            QStringList read = c;
            for (int k = 1; k < 5; ++k)
                read[k] = c[k] == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            expected[c[0]] = read.join(QLatin1Char('|'));
        }
        const QVector<TRightRow> rows = LoadEmployeeRights(Db.Pool(), id, FunctionNames());
        // Every function gets a row, and the rows of names that are no function come on top.
        QCOMPARE(rows.size(), RightCount + extra.size());
        QCOMPARE(Names(rows.mid(0, RightCount)), FunctionNames());
        QStringList tail;
        for (const TRightRow& r : rows.mid(RightCount))
            tail << Flags(r);
        QCOMPARE(tail, extra);
        // The stored count equals what was returned: nothing was made twice for a function already
        // present, and nothing was dropped.
        QCOMPARE(Count(id), qint64(rows.size()));
        for (const TRightRow& r : rows) {
            if (ids.contains(r.FunctionName)) {   // kept as it was
                QCOMPARE(r.ID, ids[r.FunctionName]);
                QCOMPARE(r.ObjectType, QStringLiteral("树节点"));
                QCOMPARE(Flags(r), expected[r.FunctionName]);
            } else {   // made now
                QCOMPARE(r.ObjectType, QStringLiteral("命令按钮"));
                QCOMPARE(Flags(r), r.FunctionName + QStringLiteral("|0|0|0|0"));
            }
        }
    }

    void loadRefusesAnEmployeeWhoIsGone()
    {
        // An ID with no employee throws TFbError and leaves no rows behind; an empty ID throws as
        // well.
        QVERIFY_THROWS_EXCEPTION(TFbError, LoadEmployeeRights(Db.Pool(), QStringLiteral("987654"), FunctionNames()));
        QCOMPARE(Count(QStringLiteral("987654")), qint64(0));
        QVERIFY_THROWS_EXCEPTION(TFbError, LoadEmployeeRights(Db.Pool(), QString(), FunctionNames()));
    }

    // Two workstations choose the same new employee at the same moment, many times over.
    void twoDesksOpenTheSameNewEmployee()
    {
        // Each desk is this program started with "--rights" and the fixture's location, handled in
        // main.
        auto first = StartDesk(QStringLiteral("--rights"), Db.Location());
        auto second = StartDesk(QStringLiteral("--rights"), Db.Location());
        QVERIFY(first && second);
        // Each round uses a new employee, so both loads are first visits. The line goes to both
        // desks before either answer is read, so the two loads overlap.
        for (int round = 0; round < 20; ++round) {
            const QString id = AddEmployee(NewName("同时"));
            const QByteArray line = "L " + id.toUtf8() + '\n';
            first->write(line);
            second->write(line);
            first->waitForBytesWritten(5000);
            second->waitForBytesWritten(5000);
            const QString a = ReadDeskLine(*first);
            const QString b = ReadDeskLine(*second);
            QVERIFY2(a.startsWith(QLatin1String("OK ")), qPrintable(a));
            QVERIFY2(b.startsWith(QLatin1String("OK ")), qPrintable(b));
            QCOMPARE(a, b);   // both show the same rows
            QCOMPARE(a.mid(3).split(QLatin1Char(',')).size(), RightCount);
            // Equal answers with RightCount IDs, and RightCount rows stored, mean one set of rows
            // was made between the two desks, not one set per desk.
            QCOMPARE(Count(id), qint64(RightCount));
        }
        StopDesk(*first);
        StopDesk(*second);
    }

    void twoEmployeesOfOneName()
    {
        // The login index tells the names apart; the window's name search did not.
        const QString lower = AddEmployee(QStringLiteral("Zhang"));
        const QString upper = AddEmployee(QStringLiteral("ZHANG"));
        const QStringList listed = Listed(LoadRightTree(Db.Pool()));
        QVERIFY(listed.contains(QStringLiteral("1:%1:Zhang").arg(lower)));
        QVERIFY(listed.contains(QStringLiteral("1:%1:ZHANG").arg(upper)));

        // Each gets his own RightCount rows, and 2 * RightCount distinct IDs show that no row is
        // shared between the two names.
        QVector<TRightRow> mine = LoadEmployeeRights(Db.Pool(), lower, FunctionNames());
        const QVector<TRightRow> theirs = LoadEmployeeRights(Db.Pool(), upper, FunctionNames());
        QCOMPARE(Count(lower), qint64(RightCount));
        QCOMPARE(Count(upper), qint64(RightCount));
        QSet<QString> ids;
        for (const TRightRow& r : mine + theirs)
            ids.insert(r.ID);
        QCOMPARE(ids.size(), 2 * RightCount);
        // Only the lower-case employee's rows get the read flag; the upper-case employee's must
        // stay all zero.
        for (TRightRow& r : mine)
            r.IsRead = QStringLiteral("1");
        QVERIFY(SaveEmployeeRights(Db.Pool(), lower, mine).Ok());
        for (const QString& s : Stored(lower))
            QVERIFY2(s.contains(QStringLiteral("|1|0|0|0")), qPrintable(s));
        for (const QString& s : Stored(upper))
            QVERIFY2(s.endsWith(QStringLiteral("|0|0|0|0")), qPrintable(s));
        // The other one's rows are not saved as this one's.
        QVERIFY(!SaveEmployeeRights(Db.Pool(), upper, mine).Ok());
    }

    void save_data()
    {
        QTest::addColumn<TSaveCase>("kind");
        QTest::addColumn<QString>("value");   // the bad flag
        QTest::addColumn<QString>("message");   // part of the refusal; empty: saved
        QTest::newRow("every row") << TSaveCase::AllRows << QString() << QString();
        // In the BadFlag cases the value goes into the last row's IsAlter. Each of these texts,
        // though close to 1 or holding SQL, must be refused.
        QTest::newRow("flag 2") << TSaveCase::BadFlag << "2"
                                << "只能是0（禁止）或1（可用）";
        QTest::newRow("flag empty") << TSaveCase::BadFlag << ""
                                    << "只能是0（禁止）或1（可用）";
        QTest::newRow("flag with a blank") << TSaveCase::BadFlag << " 1"
                                           << "只能是0（禁止）或1（可用）";
        QTest::newRow("flag full width") << TSaveCase::BadFlag << "１"
                                         << "只能是0（禁止）或1（可用）";
        QTest::newRow("flag as SQL") << TSaveCase::BadFlag << "1, IS_READ = 1"
                                     << "只能是0（禁止）或1（可用）";
        // No user chosen, and the single blank row with no user, both expect the NoEmployeeChosen
        // text.
        QTest::newRow("no employee chosen") << TSaveCase::NoEmployee << QString() << NoEmployeeChosen;
        QTest::newRow("the blank row") << TSaveCase::BlankRow << QString() << NoEmployeeChosen;
        QTest::newRow("a row gone meanwhile") << TSaveCase::RowGone << QString() << "没有保存任何改动";
        QTest::newRow("another employee's row") << TSaveCase::OthersRow << QString() << "不属于这名员工";
        QTest::newRow("not an ID") << TSaveCase::NotAnId << QString() << "不是已保存的权限记录";
    }

    // Every flag of every row changes; a refusal anywhere, even in the last row, writes none.
    void save()
    {
        QFETCH(TSaveCase, kind);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString id = AddEmployee(NewName("保存"));
        QVector<TRightRow> rows = LoadEmployeeRights(Db.Pool(), id, FunctionNames());
        // The rows as first made, all flags 0.
        const QStringList before = Stored(id);
        // Row k gets read k%2, append (k/2)%2, alter (k/4)%2 and delete 1. For example, k=5 gives
        // 1|0|1|1 and k=2 gives 0|1|0|1. Every column varies across rows, so a save that skipped
        // one would show.
        for (int k = 0; k < rows.size(); ++k) {
            rows[k].IsRead = QString::number(k % 2);
            rows[k].IsAppend = QString::number((k / 2) % 2);
            rows[k].IsAlter = QString::number((k / 4) % 2);
            rows[k].IsDelete = QStringLiteral("1");
        }
        // Taken before any case spoils the rows, so this is what AllRows must store.
        QStringList wanted;
        for (const TRightRow& r : rows)
            wanted << Flags(r);
        QString user = id;
        // Each case spoils only the last row or the user, so a refusal has to undo whatever was
        // written for earlier rows.
        switch (kind) {
        case TSaveCase::AllRows: break;
        case TSaveCase::BadFlag: rows.last().IsAlter = value; break;
        case TSaveCase::NoEmployee: user.clear(); break;
        case TSaveCase::BlankRow:
            user.clear();
            rows = {TRightRow()};
            break;
        // Deleted through Look(), another workstation, between loading and saving.
        case TSaveCase::RowGone:
            Db.Look().Execute(QStringLiteral("DELETE FROM TB_RIGHT WHERE ID = ?"), {I(rows.last().ID.toLongLong())});
            break;
        // The last row is given the ID of a row that belongs to a new other employee, made for him
        // here.
        case TSaveCase::OthersRow: {
            const QString other = AddEmployee(NewName("别人"));
            rows.last().ID = LoadEmployeeRights(Db.Pool(), other, FunctionNames()).last().ID;
            break;
        }
        // An ID text that is no number.
        case TSaveCase::NotAnId: rows.last().ID = QStringLiteral("1 OR 1=1"); break;
        }
        // Read after the case's change, so for RowGone it already lacks the deleted row.
        const QStringList stored = Stored(id);
        const TRightSaveReport report = SaveEmployeeRights(Db.Pool(), user, rows);
        // Saved or refused, the pool must be left with no transaction open.
        QVERIFY(!Db.Pool().InTransaction());
        if (message.isEmpty()) {
            QVERIFY2(report.Ok(), qPrintable(report.Error));
            QCOMPARE(Stored(id), wanted);
            return;
        }
        QVERIFY(!report.Ok());
        QVERIFY2(report.Error.contains(message), qPrintable(report.Error));
        QCOMPARE(Stored(id), stored);   // nothing written
        // For RowGone, stored differs from before by the deleted row, so only the other cases are
        // also held to before.
        if (kind != TSaveCase::RowGone)
            QCOMPARE(stored, before);
    }
};

int main(int argc, char** argv)
{
    // With exactly "--rights LOCATION" the program runs as a desk for
    // twoDesksOpenTheSameNewEmployee and never reaches the tests. The location is read in the
    // local 8-bit encoding.
    if (argc == 3 && qstrcmp(argv[1], "--rights") == 0) {
        QCoreApplication app(argc, argv);
        return RunRightsDesk(QString::fromLocal8Bit(argv[2]));
    }
    // Any other arguments run the tests, with the arguments passed on to QTest.
    QCoreApplication app(argc, argv);
    TestRights test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rights.moc"
