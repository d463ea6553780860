// The project's own database: seed, keys from sequences, the save and delete procedures'
// rules, the views the lists read, and the newdb script.
#include "ConPool.h"
#include "DbFixture.h"
#include "Values.h"

#include <QCryptographicHash>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Pairs a procedure parameter name with the value it receives. Call turns each pair into an input
// parameter. Name points at a string literal from the builders below, which dictionaryLinks
// compares with qstrcmp to replace single arguments.
struct TArg {
    const char* Name;
    TFbValue Value;
};

using TestValues::D;
using TestValues::I;
using TestValues::T;
// Wraps a calendar date as a TFbValue so the argument builders can pass birthdays, entry dates and
// tool dates like any other value.
TFbValue Day(int y, int m, int d)
{
    return TFbValue::FromDate(QDate(y, m, d));
}

const QString DefaultDigest = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");   // 123456

}   // namespace

// Every slot gets a database from Db.SetUp in init and gives it back in cleanup. The slots rely on
// this: seed counts exactly one employee, and keysAndBillNumbersFromSequences expects keys and
// bill numbers to start at 1. Procedures run through Call, and one-value queries through Scalar.
class TestSchema : public QObject {
    Q_OBJECT

    TDbFixture Db;

    // Calls a procedure through the shared executor and answers its SUCESS.
    int Call(const QString& name, const QList<TArg>& args)
    {
        // Borrows an executor from the fixture's pool for the length of this call; the loan hands
        // it back when sp goes out of scope.
        TStoredProcLoan sp(&Db.Pool());
        sp->SetStoredProcName(name);
        // The executor is shared between borrowers, so parameters left by an earlier call are
        // cleared before this call's own are created.
        sp->ClearParams();
        // Inputs are created as ftUnknown, so each one takes its type from the TFbValue assigned
        // to it: integer, text, decimal, date or NULL.
        for (const TArg& a : args)
            sp->CreateParam(TFieldType::ftUnknown, QLatin1String(a.Name), TParamType::ptInput).Value = a.Value;
        // Each procedure called here answers through SUCESS, which is read back after execution.
        // The tests treat it as the record's key on success and 0 on a refusal.
        sp->CreateParam(TFieldType::ftInteger, QStringLiteral("SUCESS"), TParamType::ptOutput);
        sp->Prepare();
        sp->ExecProc();
        return sp->ParamByName(QStringLiteral("SUCESS")).AsInteger();
    }

    // Answers the first column of the first row as a 64-bit integer. Callers use it for COUNT,
    // MAX, NEXT VALUE and single-row lookups, which always return a row.
    qint64 Scalar(const QString& sql, const QVector<TFbValue>& params = {})
    {
        return Db.Pool().Execute(sql, params).At(0, 0).AsInt64();
    }

    // Builds a complete argument list for SP_UD_EMPLOYEE. An id of 0 asks for a new record, and a
    // non-zero id updates that record, as employeeSave shows. POST_ID 2 and DEPARTMENT_ID 1 point
    // at entries the seed provides.
    QList<TArg> Employee(qint64 id, const QString& name, const QString& pw)
    {
        return {{"ID", I(id)},
                {"EMPLOYEE_NAME", T(name)},
                {"PW", T(pw)},
                {"SEX", I(1)},
                {"BIRTHDAY", Day(1990, 5, 1)},
                {"EDUCATION", I(4)},
                {"ID_CODE", T(QStringLiteral("110101199005010011"))},
                {"STATUS", I(0)},
                {"ENTRY_DATE", Day(2020, 3, 1)},
                {"OFFICE_TYPE", I(0)},
                {"POST_ID", I(2)},
                {"DEPARTMENT_ID", I(1)},
                {"MEMO", T(QString())},
                {"PHONE", T(QStringLiteral("13800000000"))},
                {"ADDRESS", T(QStringLiteral("北京市朝阳区"))}};
    }

    // Builds the arguments for SP_UD_REPAIR. accepter and op are employee keys. earnest is a
    // decimal string that D converts. The default 100.10 is what repairSave later reads back as
    // PAID, and "0" makes a repair that took no deposit.
    QList<TArg> Repair(qint64 id, const QString& owner, qint64 accepter, qint64 op, const char* earnest = "100.10")
    {
        return {{"ID", I(id)},
                {"CAR_NO", T(QStringLiteral("京A12345"))},
                {"CAR_OWNER", T(owner)},
                {"PHONE", T(QStringLiteral("13900000000"))},
                {"ADDRESS", T(QStringLiteral("海淀区"))},
                {"OIL", D("12.5")},
                {"FAULT", T(QStringLiteral("刹车异响"))},
                {"EARNEST", D(earnest)},
                {"QUOTE", D("350.20")},
                {"ACCEPTER_ID", I(accepter)},
                {"OPERATOR_ID", I(op)},
                {"MEMO", T(QString())}};
    }

    // Builds the arguments for SP_UD_SUPPLIER; id 0 asks for a new supplier, whose key the call
    // answers.
    QList<TArg> Supplier(qint64 id, const QString& name)
    {
        return {{"ID", I(id)},
                {"SUPPLIER_NAME", T(name)},
                {"CONTACTOR", T(QStringLiteral("王经理"))},
                {"MAIN_PRODUCT", T(QStringLiteral("滤清器"))},
                {"PHONE", T(QStringLiteral("010-88886666"))},
                {"ADDRESS", T(QStringLiteral("丰台区"))},
                {"MEMO", T(QString())}};
    }

    // Builds the shortest argument list in the file; UNIT_ID 1 and STANDARD_ID 2 are seeded
    // dictionary entries, and dictionaryLinks overwrites both per case.
    QList<TArg> Commodity(qint64 id, const QString& name)
    {
        return {{"ID", I(id)}, {"COMMODITY_NAME", T(name)}, {"UNIT_ID", I(1)}, {"STANDARD_ID", I(2)}};
    }

    // Builds the arguments for SP_UD_TOOL. The only use is in deleteRefusesReferencedRecords,
    // where the tool must save and then be deletable.
    QList<TArg> Tool(qint64 id, const QString& name)
    {
        return {{"ID", I(id)},
                {"TOOL_NAME", T(name)},
                {"TOOL_COUNT", I(3)},
                {"BUY_DATE", Day(1900, 1, 1)},
                {"CHECK_DATE", Day(2024, 6, 30)},
                {"MANUFACTURER", T(QStringLiteral("世达"))},
                {"AFTERMARKET_PHONE", T(QStringLiteral("400-000-0000"))},
                {"MEMO", T(QString())}};
    }

private slots:
    // QVERIFY2 stops the slot with the fixture's own error text when the database cannot be
    // prepared.
    void init() { QVERIFY2(Db.SetUp(), qPrintable(Db.Error())); }

    void cleanup() { Db.TearDown(); }

    // Checks the state a fresh database starts in: the administrator with key 1 and the default
    // digest in TB_PASSWORD, one employee, one TB_THEUNIT row, no permission rows, and at least
    // three entries in each dictionary.
    void seed()
    {
        const TFbResult admin =
            Db.Pool().Execute(QStringLiteral("SELECT E.ID, P.HASH, E.STATUS FROM TB_EMPLOYEE E "
                                             "JOIN TB_PASSWORD P ON P.EMPLOYEE_ID = E.ID WHERE E.EMPLOYEE_NAME = '管理员'"));
        // The join needs a TB_PASSWORD row, so exactly one row proves both that the administrator
        // exists and that his password is stored apart from TB_EMPLOYEE.
        QCOMPARE(admin.RowCount(), 1);
        QCOMPARE(admin.At(0, 0).AsInt64(), 1);
        QCOMPARE(admin.At(0, 1).AsString(), DefaultDigest);
        // Ties the constant to its plain text, so the seed's hash and the digest the program
        // computes for "123456" are shown to agree.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex()),
                 DefaultDigest);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE")), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_THEUNIT")), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT")), 0);
        // Each word builds both the table name and its name column; for example "UNIT" reads ID
        // and UNIT_NAME from TB_UNIT.
        for (const char* t : {"DEPARTMENT", "POST", "UNIT", "STANDARD"}) {
            const QString table = QLatin1String(t);
            QVERIFY(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_%1").arg(table)) >= 3);
            // Each dictionary reads through ID and <word>_NAME.
            const TFbResult r = Db.Pool().Execute(QStringLiteral("SELECT ID,%1_NAME FROM TB_%1").arg(table));
            // Only the first row is read, so this checks that the dictionary's names are filled,
            // not that every entry has one.
            QVERIFY(!r.At(0, 1).AsString().isEmpty());
        }
        // No password stays where the employees are read.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE PW IS NOT NULL")), 0);
    }

    // The key of a new supplier and each kind of bill number come from their own sequences. Two
    // new suppliers therefore answer 1 and then 2. The storage bill sequence still starts at 1
    // after the sales sequence has handed out its own 1.
    void keysAndBillNumbersFromSequences()
    {
        QCOMPARE(Call(QStringLiteral("SP_UD_SUPPLIER"), Supplier(0, QStringLiteral("甲供应商"))), 1);
        QCOMPARE(Call(QStringLiteral("SP_UD_SUPPLIER"), Supplier(0, QStringLiteral("乙供应商"))), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT NEXT VALUE FOR GEN_SALES_BILL_NO FROM RDB$DATABASE")), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT NEXT VALUE FOR GEN_STORAGE_BILL_NO FROM RDB$DATABASE")), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT NEXT VALUE FOR GEN_SALES_BILL_NO FROM RDB$DATABASE")), 2);

        // Two workstations inserting at the same moment never share a key. The lines name a
        // part of the catalogue: the database refuses lines of none.
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES ('并发配件')"));
        // A plain INSERT returns nothing, so the part's key is looked up by its name before the
        // sales lines can refer to it.
        const qint64 part = Scalar(QStringLiteral("SELECT ID FROM TB_COMMODITY WHERE COMMODITY_NAME = '并发配件'"));
        // Two separate attachments, each with its own transaction, stand for two workstations;
        // neither can see the other's uncommitted row.
        TFbConnection a, b;
        a.Attach(Db.Location(), TConPool::UserName, TConPool::Password);
        b.Attach(Db.Location(), TConPool::UserName, TConPool::Password);
        // Both transactions stay open across both inserts, so the keys are handed out while each
        // row is still invisible to the other connection.
        TFbTransaction ta(a), tb(b);
        const qint64 ka =
            a.Execute(QStringLiteral("INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, SALES_TYPE) "
                                     "VALUES (1, ?, 1, 1, 0) RETURNING ID"),
                      {I(part)}, &ta)
                .At(0, 0)
                .AsInt64();
        const qint64 kb =
            b.Execute(QStringLiteral("INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, SALES_TYPE) "
                                     "VALUES (2, ?, 1, 1, 0) RETURNING ID"),
                      {I(part)}, &tb)
                .At(0, 0)
                .AsInt64();
        // The keys are compared before either commit, which shows that neither transaction waits
        // on the other to obtain a key.
        QVERIFY(ka != kb);
        ta.Commit();
        tb.Commit();
        // TB_SALES starts empty in a fresh database, so exactly two distinct keys means both rows
        // committed under different IDs.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM TB_SALES")), 2);
    }

    void employeeSave()
    {
        // A new employee's key must be above 1, because the seeded administrator holds key 1.
        const int id = Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(0, QStringLiteral("张伟"), DefaultDigest));
        QVERIFY(id > 1);
        QCOMPARE(Db.Pool()
                     .Execute(QStringLiteral("SELECT HASH FROM TB_PASSWORD WHERE EMPLOYEE_ID = ?"), {I(id)})
                     .At(0, 0)
                     .AsString(),
                 DefaultDigest);

        // The employee changes the password; a later save of the record must not reset it.
        const QString own = QStringLiteral("0123456789abcdef0123456789abcdef");
        // Stands in for the employee's own password change by writing the hash straight into
        // TB_PASSWORD.
        Db.Pool().Execute(QStringLiteral("UPDATE TB_PASSWORD SET HASH = ? WHERE EMPLOYEE_ID = ?"), {T(own), I(id)});
        // Saving the record again with the default digest still answers the same key; the next
        // check shows the hash is left as the employee set it.
        QCOMPARE(Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(id, QStringLiteral("张伟"), DefaultDigest)), id);
        QCOMPARE(
            Db.Pool().Execute(QStringLiteral("SELECT HASH FROM TB_PASSWORD WHERE EMPLOYEE_ID = ?"), {I(id)}).At(0, 0).AsString(),
            own);

        // Refusals answer 0 and change nothing.
        QCOMPARE(Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(0, QStringLiteral("张伟"), DefaultDigest)), 0);
        // These are refused in turn: the same name again as a new record, the administrator's name
        // as a new record, and renaming a saved employee to it.
        QCOMPARE(Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(0, QStringLiteral("管理员"), DefaultDigest)), 0);
        QCOMPARE(Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(id, QStringLiteral("管理员"), DefaultDigest)), 0);
        // Saving the administrator's record (key 1) under another name is refused, and so is
        // updating key 9999, which does not exist.
        QCOMPARE(Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(1, QStringLiteral("老板"), DefaultDigest)), 0);
        QCOMPARE(Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(9999, QStringLiteral("李四"), DefaultDigest)), 0);
        // Two rows means only the administrator and the first save remain, and each refused call
        // left nothing behind.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE")), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = '管理员'")), 1);
    }

    // A part's unit and standard, an employee's post and department: the program sends 0 for
    // none and gets it stored as NULL (read back as ''); an entry that is not there (another
    // desk deleted it) is the procedure's refusal, 0, on a new record and on a saved one, and
    // changes nothing.
    void dictionaryLinks_data()
    {
        // Every case runs once against the part procedure and once against the employee procedure,
        // so the five rows per pass give ten data rows.
        QTest::addColumn<bool>("employee");
        // The value -1 does not reach the procedure as a number; link in dictionaryLinks turns it
        // into a NULL argument.
        QTest::addColumn<int>("first");   // unit or post; -1: NULL
        QTest::addColumn<int>("second");   // standard or department
        QTest::addColumn<bool>("saved");
        // The four cells are joined by '|'. A NULL key reads as "<null>", and the name of a
        // missing link reads as an empty string. For example, "none as 0" expects
        // "<null>|<null>||".
        QTest::addColumn<QString>("stored");   // "first|second|first name|second name"
        for (bool employee : {false, true}) {
            const QString who = employee ? QStringLiteral("employee: ") : QStringLiteral("part: ");
            QTest::newRow(qPrintable(who + "chosen"))
                << employee << 2 << 3 << true << (employee ? "2|3|维修工|财务部" : "2|3|件|小号");
            QTest::newRow(qPrintable(who + "none as 0")) << employee << 0 << 0 << true << "<null>|<null>||";
            QTest::newRow(qPrintable(who + "none as NULL")) << employee << -1 << -1 << true << "<null>|<null>||";
            // Key 999 names no entry, so saved is false and the new record must be refused; stored
            // is then unused.
            QTest::newRow(qPrintable(who + "first gone")) << employee << 999 << 1 << false << "";
            QTest::newRow(qPrintable(who + "second gone")) << employee << 1 << 999 << false << "";
        }
    }

    // Runs each case twice: first as a new record, then as an update of a record saved with links
    // 1 and 1. A refusal must answer 0 and leave the row count or the existing row as it was.
    void dictionaryLinks()
    {
        QFETCH(bool, employee);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, saved);
        QFETCH(QString, stored);
        const QString proc = employee ? QStringLiteral("SP_UD_EMPLOYEE") : QStringLiteral("SP_UD_COMMODITY");
        const char* firstName = employee ? "POST_ID" : "UNIT_ID";
        const char* secondName = employee ? "DEPARTMENT_ID" : "STANDARD_ID";
        const QString read = employee ? QStringLiteral("SELECT POST_ID, DEPARTMENT_ID, POST_NAME, DEPARTMENT_NAME "
                                                       "FROM V_EMPLOYEE WHERE ID = ?")
                                      : QStringLiteral("SELECT UNIT_ID, STANDARD_ID, UNIT_NAME, STANDARD_NAME "
                                                       "FROM V_COMMODITY WHERE ID = ?");
        // Only -1 becomes NULL. The value 0 is sent as the integer 0, and the expected "<null>"
        // shows the procedure storing it as NULL.
        const auto link = [](int k) { return k < 0 ? TFbValue() : I(k); };
        // Starts from the normal builder and replaces just the two link arguments, found by name,
        // so every other argument stays valid for the procedure.
        const auto args = [&](qint64 id, const QString& name, int a, int b) {
            QList<TArg> list = employee ? Employee(id, name, DefaultDigest) : Commodity(id, name);
            for (TArg& arg : list) {
                if (qstrcmp(arg.Name, firstName) == 0)
                    arg.Value = link(a);
                if (qstrcmp(arg.Name, secondName) == 0)
                    arg.Value = link(b);
            }
            return list;
        };
        // Renders the view row as one comparable string. IsNull is tested first, so a NULL key
        // shows as "<null>" and cannot be mistaken for an empty name.
        const auto row = [&](qint64 id) {
            const TFbResult r = Db.Pool().Execute(read, {I(id)});
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << (r.At(0, c).IsNull() ? QStringLiteral("<null>") : r.At(0, c).AsString());
            return cells.join(QLatin1Char('|'));
        };
        const QString table = employee ? QStringLiteral("TB_EMPLOYEE") : QStringLiteral("TB_COMMODITY");
        // The count is taken before the save, so the check holds however many rows the seed or
        // earlier saves leave in the table.
        const qint64 rows = Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));

        // A new record.
        const int id = Call(proc, args(0, QStringLiteral("张伟"), first, second));
        // A non-zero answer must match the case's saved flag, and the count then grows by exactly
        // one only when the record was saved.
        QCOMPARE(id != 0, saved);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), rows + (saved ? 1 : 0));
        if (saved)
            QCOMPARE(row(id), stored);

        // A saved one, chosen 1 and 1 before.
        const int other = Call(proc, args(0, QStringLiteral("李娜"), 1, 1));
        // This second record always uses existing links 1 and 1, so its save must succeed in every
        // case.
        QVERIFY(other > 0);
        // The row is captured before the update. For a "gone" case, the refused update must leave
        // it reading exactly as before, with both links still at 1.
        const QString before = row(other);
        QCOMPARE(Call(proc, args(other, QStringLiteral("李娜"), first, second)), saved ? other : 0);
        QCOMPARE(row(other), saved ? stored : before);
    }

    void repairSave()
    {
        const int id =
            Call(QStringLiteral("SP_UD_REPAIR"), Repair(0, QStringLiteral("欧阳诸葛司马上官东方皇甫尉迟公羊"), 1, 1));
        QVERIFY(id > 0);
        TFbResult r = Db.Pool().Execute(
            QStringLiteral(
                "SELECT REPAIR_DATE, OIL, EARNEST, QUOTE, PAID, IS_PAY, ACCEPTER_NAME, OPERATOR_NAME, CAR_OWNER "
                "FROM V_REPAIR WHERE ID = ?"),
            {I(id)});
        // The database sets the repair date on insert; it is not among the arguments Repair
        // passes.
        QCOMPARE(r.At(0, 0).AsDate(), QDate::currentDate());   // set by the database
        // OIL was sent as 12.5 and reads back as "12.50", so the value is kept with two decimals.
        QCOMPARE(r.At(0, 1).AsString(), QStringLiteral("12.50"));
        QCOMPARE(r.At(0, 2).AsString(), QStringLiteral("100.10"));
        QCOMPARE(r.At(0, 3).AsString(), QStringLiteral("350.20"));
        // On a new registration the deposit is counted as paid, so PAID equals EARNEST at 100.10.
        QCOMPARE(r.At(0, 4).AsString(), QStringLiteral("100.10"));   // the deposit is money paid
        QCOMPARE(r.At(0, 5).AsInt64(), 0);
        // Both the accepter and the operator were key 1, so the view resolves both to the
        // administrator's name.
        QCOMPARE(r.At(0, 6).AsString(), QStringLiteral("管理员"));
        QCOMPARE(r.At(0, 7).AsString(), QStringLiteral("管理员"));
        QCOMPARE(r.At(0, 8).AsString(), QStringLiteral("欧阳诸葛司马上官东方皇甫尉迟公羊"));

        // The date and the money survive a later save of the registration.
        Db.Pool().Execute(QStringLiteral("UPDATE TB_REPAIR SET REPAIR_DATE = '2020-01-02' WHERE ID = ?"), {I(id)});
        // The update changes the owner. The following checks show that the repair date, PAID and
        // IS_PAY are kept from the stored row rather than reset.
        QCOMPARE(Call(QStringLiteral("SP_UD_REPAIR"), Repair(id, QStringLiteral("王五"), 1, 1)), id);
        r = Db.Pool().Execute(QStringLiteral("SELECT REPAIR_DATE, PAID, IS_PAY, CAR_OWNER FROM TB_REPAIR WHERE ID = ?"),
                              {I(id)});
        QCOMPARE(r.At(0, 0).AsString(), QStringLiteral("2020-01-02"));
        QCOMPARE(r.At(0, 1).AsString(), QStringLiteral("100.10"));
        QCOMPARE(r.At(0, 2).AsInt64(), 0);
        QCOMPARE(r.At(0, 3).AsString(), QStringLiteral("王五"));
        // Updating key 4242, which does not exist, is a refusal answering 0.
        QCOMPARE(Call(QStringLiteral("SP_UD_REPAIR"), Repair(4242, QStringLiteral("王五"), 1, 1)), 0);
        // A settled order is not changed by it.
        Db.Pool().Execute(QStringLiteral("UPDATE TB_REPAIR SET IS_PAY = 1 WHERE ID = ?"), {I(id)});
        // Once IS_PAY is 1, a save with a new owner and a deposit of 300 is refused.
        QCOMPARE(Call(QStringLiteral("SP_UD_REPAIR"), Repair(id, QStringLiteral("赵六"), 1, 1, "300")), 0);
        r = Db.Pool().Execute(QStringLiteral("SELECT PAID, EARNEST, CAR_OWNER FROM TB_REPAIR WHERE ID = ?"), {I(id)});
        // The three cells are joined and compared at once: PAID and EARNEST stay 100.10, and the
        // owner stays as the previous successful save left it.
        QCOMPARE(r.At(0, 0).AsString() + r.At(0, 1).AsString() + r.At(0, 2).AsString(), QStringLiteral("100.10100.10王五"));
    }

    void deleteRefusesReferencedRecords()
    {
        // The first employee becomes the accepter of a repair. The second gets only a permission
        // row, so its deletion must succeed and remove that row as well.
        const int emp = Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(0, QStringLiteral("刘洋"), DefaultDigest));
        const int free = Call(QStringLiteral("SP_UD_EMPLOYEE"), Employee(0, QStringLiteral("陈静"), DefaultDigest));
        // This repair took no deposit, so only the sales line inserted below keeps it from
        // deletion. Because that deletion is refused, the repair still references emp when emp's
        // deletion is tried.
        const int repair = Call(QStringLiteral("SP_UD_REPAIR"), Repair(0, QStringLiteral("赵六"), emp, 1, "0"));
        const int bareRepair = Call(QStringLiteral("SP_UD_REPAIR"), Repair(0, QStringLiteral("钱七"), 1, 1, "0"));
        // The default deposit of 100.10 is what makes this repair undeletable.
        const int paidRepair = Call(QStringLiteral("SP_UD_REPAIR"), Repair(0, QStringLiteral("孙八"), 1, 1));
        const int supplier = Call(QStringLiteral("SP_UD_SUPPLIER"), Supplier(0, QStringLiteral("丙供应商")));
        const int freeSupplier = Call(QStringLiteral("SP_UD_SUPPLIER"), Supplier(0, QStringLiteral("丁供应商")));
        const int part = Call(QStringLiteral("SP_UD_COMMODITY"), Commodity(0, QStringLiteral("机油滤清器")));
        const int freePart = Call(QStringLiteral("SP_UD_COMMODITY"), Commodity(0, QStringLiteral("雨刮片")));
        const int tool = Call(QStringLiteral("SP_UD_TOOL"), Tool(0, QStringLiteral("扭力扳手")));
        // A stock-in line refers to both the part and the supplier, which keeps both from
        // deletion.
        Db.Pool().Execute(QStringLiteral(
                              "INSERT INTO TB_STORAGE (BILL_NO, COMMODITY_ID, IN_COUNT, SUPPLIER_ID, BUYER_ID, "
                              "OPERATOR_ID, IN_DATE, IN_PRICE, REFER_PRICE) "
                              "VALUES (1, ?, 10, ?, 1, 1, CURRENT_DATE, 8, 12)"),
                          {I(part), I(supplier)});
        // The sales line's SALES_TYPE carries the repair's key. This ties the line to that repair
        // and also marks the part as sold.
        Db.Pool().Execute(
            QStringLiteral(
                "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_DATE, OUT_PRICE, OPERATOR_ID, SALES_TYPE) "
                "VALUES (1, ?, 1, CURRENT_DATE, 12, 1, ?)"),
            {I(part), I(repair)});
        Db.Pool().Execute(QStringLiteral(
                              "INSERT INTO TB_RIGHT (USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ) VALUES (?, "
                              "'命令按钮', '通讯录', 1)"),
                          {I(free)});

        // Gives the delete procedure, the table whose row count it changes, the key to delete, and
        // whether a deletion is expected.
        struct TCase {
            const char* proc;
            const char* table;
            int id;
            bool deleted;
        };
        const TCase cases[] = {
            {"SP_DEL_EMPLOYEE", "TB_EMPLOYEE", emp, false},   // accepter of a repair
            {"SP_DEL_EMPLOYEE", "TB_EMPLOYEE", 1, false},   // the administrator
            {"SP_DEL_EMPLOYEE", "TB_EMPLOYEE", free, true},
            {"SP_DEL_REPAIR", "TB_REPAIR", repair, false},   // parts recorded at checkout
            {"SP_DEL_REPAIR", "TB_REPAIR", bareRepair, true},
            {"SP_DEL_REPAIR", "TB_REPAIR", paidRepair, false},   // a deposit was taken
            {"SP_DEL_SUPPLIER", "TB_SUPPLIER", supplier, false},   // on a stock-in bill
            {"SP_DEL_SUPPLIER", "TB_SUPPLIER", freeSupplier, true},
            {"SP_DEL_COMMODITY", "TB_COMMODITY", part, false},   // bought and sold
            {"SP_DEL_COMMODITY", "TB_COMMODITY", freePart, true},
            {"SP_DEL_TOOL", "TB_TOOL", tool, true},
            {"SP_DEL_TOOL", "TB_TOOL", 777, false},   // no such record
        };
        // For each case the table is counted before and after. A deletion must answer the key and
        // lower the count by one; a refusal must answer 0 and leave the count as it was.
        for (const TCase& c : cases) {
            const QString what = QStringLiteral("%1(%2)").arg(QLatin1String(c.proc)).arg(c.id);
            const qint64 before = Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table)));
            const int r = Call(QLatin1String(c.proc), {{"ID", I(c.id)}});
            const qint64 after = Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table)));
            // The failure message names the procedure and key, for example "SP_DEL_TOOL(777)",
            // because all the cases share the same checks.
            QVERIFY2(c.deleted ? r == c.id : r == 0, qPrintable(what));
            QVERIFY2(after == before - (c.deleted ? 1 : 0), qPrintable(what));
        }
        // A deleted employee's permission rows go with him.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT WHERE USER_ID = ?"), {I(free)}), 0);
    }

    // A stock lot may reach zero but never go below it, either through an UPDATE or through an
    // INSERT with a negative count. Each violation must raise TFbError.
    void stockNeverBelowZero()
    {
        const qint64 part =
            Db.Pool()
                .Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES ('库存配件') RETURNING ID"))
                .At(0, 0)
                .AsInt64();
        const qint64 lot = Db.Pool()
                               .Execute(QStringLiteral("INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT, "
                                                       "STORAGE_BILL_NO) VALUES (?, 2, 1) RETURNING ID"),
                                        {I(part)})
                               .At(0, 0)
                               .AsInt64();
        // Taking both pieces of a lot of two brings it to exactly 0, which must be allowed.
        Db.Pool().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = STOCK_COUNT - 2 WHERE ID = ?"), {I(lot)});
        QVERIFY_THROWS_EXCEPTION(
            TFbError,
            Db.Pool().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = STOCK_COUNT - 1 WHERE ID = ?"),
                              {I(lot)}));
        QVERIFY_THROWS_EXCEPTION(
            TFbError,
            Db.Pool().Execute(QStringLiteral("INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT) VALUES (?, -5)"),
                              {I(part)}));
        // The count is still 0, so the failed update changed nothing.
        QCOMPARE(Scalar(QStringLiteral("SELECT STOCK_COUNT FROM TB_STOCK WHERE ID = ?"), {I(lot)}), 0);
    }

    void viewsCarryTheListColumns_data()
    {
        // Lists the columns that the program's lists read from each source. Both views and plain
        // tables are checked.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("V_EMPLOYEE")
            << "V_EMPLOYEE"
            << QStringList{"ID",      "EMPLOYEE_NAME", "SEX",         "BIRTHDAY",     "EDUCATION",       "ID_CODE",
                           "STATUS",  "ENTRY_DATE",    "OFFICE_TYPE", "POST_NAME",    "DEPARTMENT_NAME", "PHONE",
                           "ADDRESS", "MEMO",          "POST_ID",     "DEPARTMENT_ID"};
        QTest::newRow("V_REPAIR")
            << "V_REPAIR" << QStringList{"ID",      "REPAIR_DATE", "CAR_NO",        "CAR_OWNER",   "PHONE",
                                         "ADDRESS", "OIL",         "FAULT",         "EARNEST",     "QUOTE",
                                         "PAID",    "ACCEPTER_ID", "ACCEPTER_NAME", "OPERATOR_ID", "OPERATOR_NAME",
                                         "IS_PAY",  "MEMO"};
        QTest::newRow("V_SALES_SUMMARY") << "V_SALES_SUMMARY"
                                         << QStringList{"ID",          "OUT_DATE",   "TOTAL_COUNT", "TOTAL_PRICE",
                                                        "SALES_TYPE", "GROSS_PROFIX", "NET_PRICE",   "STATE"};
        QTest::newRow("V_STORAGE_SUMMARY")
            << "V_STORAGE_SUMMARY"
            << QStringList{"ID", "IN_DATE", "TOTAL_COUNT", "TOTAL_PRICE", "GROSS_PROFIX", "STATE"};
        QTest::newRow("V_COMMODITY") << "V_COMMODITY" << QStringList{"ID",        "COMMODITY_NAME", "UNIT_ID",
                                                                     "UNIT_NAME", "STANDARD_ID",    "STANDARD_NAME"};
        QTest::newRow("V_STOCK") << "V_STOCK" << QStringList{"ID",         "COMMODITY_ID",  "COMMODITY_NAME",
                                                             "UNIT_NAME",  "STANDARD_NAME", "REFER_PRICE",
                                                             "STOCK_COUNT"};
        QTest::newRow("V_STORAGE")
            << "V_STORAGE"
            << QStringList{"ID",          "BILL_NO",   "COMMODITY_ID",  "COMMODITY_NAME", "IN_COUNT",  "IN_PRICE",
                           "REFER_PRICE", "UNIT_NAME", "STANDARD_NAME", "SUPPLIER_NAME",  "BUYER_NAME"};
        QTest::newRow("V_SALES") << "V_SALES"
                                 << QStringList{"ID",         "BILL_NO",   "COMMODITY_ID", "COMMODITY_NAME",
                                                "OUT_COUNT",  "OUT_PRICE", "UNIT_NAME",    "STANDARD_NAME",
                                                "SALES_TYPE", "COST_PRICE"};
        QTest::newRow("V_CONTACT_E") << "V_CONTACT_E"
                                     << QStringList{"ID", "CONTACT_NAME", "CONTACTOR", "PHONE", "ADDRESS"};
        QTest::newRow("V_CONTACT_C") << "V_CONTACT_C"
                                     << QStringList{"ID", "CONTACT_NAME", "CONTACTOR", "PHONE", "ADDRESS"};
        QTest::newRow("V_CONTACT_S") << "V_CONTACT_S"
                                     << QStringList{"ID", "CONTACT_NAME", "CONTACTOR", "PHONE", "ADDRESS"};
        QTest::newRow("TB_SUPPLIER") << "TB_SUPPLIER"
                                     << QStringList{"ID",    "SUPPLIER_NAME", "CONTACTOR", "MAIN_PRODUCT",
                                                    "PHONE", "ADDRESS",       "MEMO"};
        QTest::newRow("TB_TOOL") << "TB_TOOL"
                                 << QStringList{"ID",         "TOOL_NAME",    "TOOL_COUNT",        "BUY_DATE",
                                                "CHECK_DATE", "MANUFACTURER", "AFTERMARKET_PHONE", "MEMO"};
        QTest::newRow("TB_RIGHT") << "TB_RIGHT" << QStringList{"ID",      "USER_ID",   "OBJECT_TYPE", "FUNCTION_NAME",
                                                               "IS_READ", "IS_APPEND", "IS_ALTER",    "IS_DELETE"};
        QTest::newRow("TB_THEUNIT") << "TB_THEUNIT"
                                    << QStringList{"ID", "THEUNIT_NAME", "PER_IN_CHAR", "PHONE", "ADDRESS"};
    }

    // Finds each listed column by name in the result's description, so the checks hold even when
    // the source has no rows.
    void viewsCarryTheListColumns()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, columns);
        // ROWS 1 keeps the query cheap; only the column description is needed.
        const TFbResult r = Db.Pool().Execute(QStringLiteral("SELECT * FROM %1 ROWS 1").arg(view));
        for (const QString& c : columns)
            QVERIFY2(r.ColumnIndex(c) >= 0, qPrintable(view + QLatin1Char('.') + c));
        // Lists show the key in their first column.
        if (view != QLatin1String("V_STORAGE") && view != QLatin1String("V_SALES"))
            QCOMPARE(r.Columns[0].Name, QStringLiteral("ID"));
        // The three contact views must have exactly five columns each.
        if (view.startsWith(QLatin1String("V_CONTACT")))
            QCOMPARE(r.Columns.size(), 5);
    }

    void summariesAddUp()
    {
        // The new part is the only one in this case's bills, so the bill 7 and bill 3 summaries
        // count just its lines.
        const int part = Call(QStringLiteral("SP_UD_COMMODITY"), Commodity(0, QStringLiteral("刹车片")));
        // The bill's supplier is this case's own: the database refuses a bill of none.
        const int supplier = Call(QStringLiteral("SP_UD_SUPPLIER"), Supplier(0, QStringLiteral("刹车片供应商")));
        // One stock-in bill of two lines, one lot each.
        for (const char* line : {"10, 8.50, 12.00", "2, 100.00, 150.00"}) {
            const qint64 sid =
                Db.Pool()
                    .Execute(QStringLiteral("INSERT INTO TB_STORAGE (BILL_NO, COMMODITY_ID, IN_COUNT, IN_PRICE, "
                                            "REFER_PRICE, SUPPLIER_ID, BUYER_ID, OPERATOR_ID, IN_DATE) "
                                            "VALUES (7, ?, %1, ?, 1, 1, CURRENT_DATE) RETURNING ID")
                                 .arg(QLatin1String(line)),
                             {I(part), I(supplier)})
                    .At(0, 0)
                    .AsInt64();
            // Each lot copies its line's count and bill number and keeps the line's key in
            // STORAGE_ID, which V_STOCK and the sales cost below draw on.
            Db.Pool().Execute(QStringLiteral(
                                  "INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT, STORAGE_BILL_NO, STORAGE_ID) "
                                  "SELECT COMMODITY_ID, IN_COUNT, BILL_NO, ID FROM TB_STORAGE WHERE ID = ?"),
                              {I(sid)});
        }
        TFbResult s = Db.Pool().Execute(
            QStringLiteral("SELECT TOTAL_COUNT, TOTAL_PRICE, GROSS_PROFIX FROM V_STORAGE_SUMMARY WHERE ID = 7"));
        QCOMPARE(s.RowCount(), 1);
        // The total count is 10 + 2.
        QCOMPARE(s.At(0, 0).AsInt64(), 12);
        QCOMPARE(s.At(0, 1).AsString(), QStringLiteral("285.00"));   // 10 × 8.50 + 2 × 100
        QCOMPARE(s.At(0, 2).AsString(), QStringLiteral("135.00"));   // 10 × 3.50 + 2 × 50
        const TFbResult lots =
            Db.Pool().Execute(QStringLiteral("SELECT ID, REFER_PRICE, STOCK_COUNT FROM V_STOCK ORDER BY ID"));
        // Two lots exist, one per line. Ordered by key, the first is the 8.50 line, whose list
        // price is 12.00.
        QCOMPARE(lots.RowCount(), 2);
        QCOMPARE(lots.At(0, 1).AsString(), QStringLiteral("12.00"));

        // A sales bill taken from the first lot: profit against that lot's purchase price.
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_DATE, OUT_PRICE, "
                                         "OPERATOR_ID, SALES_TYPE, STOCK_ID) "
                                         "VALUES (3, ?, 4, CURRENT_DATE, 11.00, 1, 0, ?)"),
                          {I(part), I(lots.At(0, 0).AsInt64())});
        // Sales bill 3 takes 4 pieces from the first lot at 11.00, which is the only line in that
        // bill.
        s = Db.Pool().Execute(QStringLiteral(
            "SELECT TOTAL_COUNT, TOTAL_PRICE, GROSS_PROFIX, SALES_TYPE FROM V_SALES_SUMMARY WHERE ID = 3"));
        QCOMPARE(s.At(0, 0).AsInt64(), 4);
        // The total price is 4 × 11.00.
        QCOMPARE(s.At(0, 1).AsString(), QStringLiteral("44.00"));
        QCOMPARE(s.At(0, 2).AsString(), QStringLiteral("10.00"));   // 4 × (11 − 8.50)
        QCOMPARE(s.At(0, 3).AsInt64(), 0);
    }

    // A sales line keeps the cost it was sold at: emptying and carrying forward its lot, or a
    // later stock-in of the same part at another price, leaves the bill's figures as they were.
    void salesLineKeepsItsCost()
    {
        // Each part and supplier is new, so bills 5, 8 and 9 hold only this case's lines.
        const int part = Call(QStringLiteral("SP_UD_COMMODITY"), Commodity(0, QStringLiteral("火花塞")));
        const int supplier = Call(QStringLiteral("SP_UD_SUPPLIER"), Supplier(0, QStringLiteral("火花塞供应商")));
        // Writes one stock-in line on bill 5 with a list price of 40 and a lot made from it. It
        // answers the lot's key, which the sales lines use as STOCK_ID.
        auto stockIn = [&](const char* count, const char* price) {
            const qint64 sid =
                Db.Pool()
                    .Execute(QStringLiteral("INSERT INTO TB_STORAGE (BILL_NO, COMMODITY_ID, IN_COUNT, IN_PRICE, "
                                            "REFER_PRICE, SUPPLIER_ID, BUYER_ID, OPERATOR_ID) "
                                            "VALUES (5, ?, %1, %2, 40, ?, 1, 1) RETURNING ID")
                                 .arg(QLatin1String(count), QLatin1String(price)),
                             {I(part), I(supplier)})
                    .At(0, 0)
                    .AsInt64();
            return Db.Pool()
                .Execute(QStringLiteral(
                             "INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT, STORAGE_BILL_NO, STORAGE_ID) "
                             "SELECT COMMODITY_ID, IN_COUNT, BILL_NO, ID FROM TB_STORAGE WHERE ID = ? RETURNING ID"),
                         {I(sid)})
                .At(0, 0)
                .AsInt64();
        };
        // Creates two lots of the same part: 2 at 20.00 and 6 at 31.00.
        const qint64 cheap = stockIn("2", "20.00");
        const qint64 dear = stockIn("6", "31.00");
        // Today's writers send no cost: the line takes its lot's price, or without a lot the
        // part's average; a writer that knows the cost sends it.
        const char* insert = "INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                             "SALES_TYPE, STOCK_ID%1) VALUES (?, ?, ?, ?, 1, 0, ?%2)";
        // Bill 8 sells 2 from the cheap lot at 35.00 without a cost, so the line takes the lot's
        // 20.00.
        Db.Pool().Execute(QString::fromLatin1(insert).arg(QString(), QString()),
                          {I(8), I(part), I(2), D("35.00"), I(cheap)});
        // Empties the cheap lot as the sale would, so that the carry-forward below deletes it.
        Db.Pool().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = STOCK_COUNT - 2 WHERE ID = ?"), {I(cheap)});
        Db.Pool().Execute(QString::fromLatin1(insert).arg(QString(), QString()),
                          {I(8), I(part), I(1), D("36.00"), I(dear)});
        // This bill 9 line has no lot and no cost. Its expected cost of 25.50 equals (20.00 +
        // 31.00) / 2 over the part's two stock-in prices.
        Db.Pool().Execute(QString::fromLatin1(insert).arg(QString(), QString()),
                          {I(9), I(part), I(1), D("40.00"), TFbValue()});
        // Filling %1 and %2 adds COST_PRICE and its placeholder, so this line's stated 30.10 wins
        // over its lot's 31.00.
        Db.Pool().Execute(QString::fromLatin1(insert).arg(QStringLiteral(", COST_PRICE"), QStringLiteral(", ?")),
                          {I(9), I(part), I(1), D("40.00"), I(dear), D("30.10")});
        // The costs are listed in the order of the inserts above, which ORDER BY ID reproduces.
        const QStringList costs = {"20.00", "31.00", "25.50", "30.10"};
        TFbResult lines =
            Db.Pool().Execute(QStringLiteral("SELECT COST_PRICE FROM V_SALES WHERE COMMODITY_ID = ? ORDER BY ID"),
                              {I(part)});
        QCOMPARE(lines.RowCount(), costs.size());
        for (int k = 0; k < costs.size(); ++k)
            QCOMPARE(lines.At(k, 0).AsString(), costs[k]);

        const QString summary = QStringLiteral(
            "SELECT ID, TOTAL_COUNT, TOTAL_PRICE, GROSS_PROFIX FROM V_SALES_SUMMARY WHERE ID IN (8, 9) ORDER BY ID");
        // Flattens each bill's key, count, total and profit into one string so the whole summary
        // can be compared at once.
        auto figures = [&] {
            const TFbResult r = Db.Pool().Execute(summary);
            QStringList out;
            for (int k = 0; k < r.RowCount(); ++k)
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(r.At(k, 0).AsString(), r.At(k, 1).AsString(), r.At(k, 2).AsString(),
                                r.At(k, 3).AsString());
            return out;
        };
        // 2 × (35 − 20) + (36 − 31); (40 − 25.50) + (40 − 30.10)
        const QStringList expected = {"8 3 106.00 35.00", "9 2 80.00 24.40"};
        // Bill 8 counts 3 pieces at 2 × 35 + 36 = 106. Bill 9 counts 2 pieces at 40 + 40 = 80.
        QCOMPARE(figures(), expected);

        // The carry-forward as the main window runs it, then a dearer stock-in of the same part.
        QCOMPARE(Db.Pool().Execute(QStringLiteral("DELETE FROM TB_STOCK WHERE STOCK_COUNT = 0")).RowsAffected, 1);
        // The cheap lot is the one deleted. Its sales line now has no lot to read a price from.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE ID = ?"), {I(cheap)}), 0);
        // A third stock-in at 50.00 changes the part's prices, and the unchanged figures show each
        // line keeps its own stored cost.
        stockIn("10", "50.00");
        QCOMPARE(figures(), expected);

        // A cost below zero is refused like a negative price.
        QVERIFY_THROWS_EXCEPTION(TFbError,
                                 Db.Pool().Execute(QString::fromLatin1(insert).arg(QStringLiteral(", COST_PRICE"),
                                                                                   QStringLiteral(", ?")),
                                                   {I(10), I(part), I(1), D("40.00"), I(dear), D("-1.00")}));
    }

    // Running the newdb script on the fixture's existing database must fail with a message. The
    // file size and its single employee must be unchanged afterwards.
    void newdbRefusesToOverwrite()
    {
        QFile f(Db.Path());
        const qint64 size = f.size();
        QString out;
        // A non-zero exit code is the refusal, and the captured output must carry some
        // explanation.
        QVERIFY(RunProjectScript(QStringLiteral("newdb"), {Db.Path()}, &out) != 0);
        QVERIFY(!out.trimmed().isEmpty());
        QCOMPARE(QFile(Db.Path()).size(), size);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE")), 1);
    }

    void demoData()
    {
        // The temporary directory and the demo database inside it are removed when dir is
        // destroyed at the end of the slot.
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        // The directory is made writable for all users before the script creates DEMO.FDB inside
        // it.
        const QString path = dir.filePath(QStringLiteral("DEMO.FDB"));
        QString out;
        // The demo option with 300 must give exactly 300 repairs, as checked below; the script's
        // output becomes the failure message.
        QVERIFY2(RunProjectScript(QStringLiteral("newdb"), {path, QStringLiteral("--demo"), QStringLiteral("300")},
                                  &out)
                     == 0,
                 qPrintable(out));
        // A separate pool is opened because the demo database is not the fixture's, and it is
        // closed at the end of the slot.
        TConPool pool;
        pool.Open(TTestDb::ServerLocation(path));
        QCOMPARE(pool.Execute(QStringLiteral("SELECT COUNT(*) FROM V_REPAIR")).At(0, 0).AsInt64(), 300);
        QVERIFY(pool.Execute(QStringLiteral("SELECT COUNT(*) FROM V_REPAIR WHERE IS_PAY = 1")).At(0, 0).AsInt64() > 0);
        QVERIFY(pool.Execute(QStringLiteral("SELECT COUNT(*) FROM V_SALES_SUMMARY")).At(0, 0).AsInt64() > 0);
        QVERIFY(pool.Execute(QStringLiteral("SELECT COUNT(*) FROM V_STORAGE_SUMMARY")).At(0, 0).AsInt64() > 0);
        // Generated demo sales must never drive a lot below zero.
        QCOMPARE(pool.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE STOCK_COUNT < 0")).At(0, 0).AsInt64(),
                 0);
        // Names are Chinese and fit their columns.
        const QString owner =
            pool.Execute(QStringLiteral("SELECT FIRST 1 CAR_OWNER FROM TB_REPAIR")).At(0, 0).AsString();
        // 0x4E00 is the first code point of the CJK Unified Ideographs block, so the owner's name
        // starts with a Chinese character.
        QVERIFY(!owner.isEmpty() && owner.at(0).unicode() >= 0x4E00);
        // Sequences continue past the demo's keys.
        const qint64 maxId = pool.Execute(QStringLiteral("SELECT MAX(ID) FROM TB_REPAIR")).At(0, 0).AsInt64();
        // An insert without an ID takes its key from the sequence. A key above the demo's largest
        // shows the script moved the sequence past the keys it wrote.
        const qint64 id =
            pool.Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_OWNER) VALUES ('新客户') RETURNING ID"))
                .At(0, 0)
                .AsInt64();
        QVERIFY(id > maxId);
        const qint64 maxBill = pool.Execute(QStringLiteral("SELECT MAX(BILL_NO) FROM TB_SALES")).At(0, 0).AsInt64();
        // The same holds for sales bill numbers: the next value must exceed the highest bill
        // number the demo data used.
        QVERIFY(
            pool.Execute(QStringLiteral("SELECT NEXT VALUE FOR GEN_SALES_BILL_NO FROM RDB$DATABASE")).At(0, 0).AsInt64()
            > maxBill);
        // The pool is closed before dir goes out of scope, so the database file is no longer
        // attached when the directory is removed.
        pool.Close();
    }
};

// Runs the slots without a GUI application object. The moc include that follows is needed because
// TestSchema declares Q_OBJECT in this source file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
