// The session's queries without a window: the credential check, the company data, the rights,
// the password change and the stock carry-forward, against a real database.
#include "ConPool.h"
#include "FbClient.h"
#include "Bills.h"
#include "OpLog.h"
#include "Session.h"
#include "DbFixture.h"

#include <QtTest>

namespace {
// Stored both as the employee's PW and as a kind-1 TB_PASSWORD row; the login rows succeed against
// it with the password 123456.
const QString Digest123456 = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
}

class TestSession : public QObject {
    Q_OBJECT
    TDbFixture Db;
    // ID of the employee inserted in initTestCase, shared by every slot; 0 until then.
    qint64 Li = 0;

    // Runs sql through the pool and returns the first column of the first row, or -1 when no row
    // comes back.
    qint64 Scalar(const QString& sql)
    {
        const TFbResult r = Db.Pool().Execute(sql);
        return r.RowCount() ? r.At(0, 0).AsInt64() : -1;
    }

    // A lot of the test part holding count; its ID.
    qint64 AddLot(int count)
    {
        // Each lot goes to the commodity with the lowest ID; RETURNING hands back the new lot's
        // ID.
        return Db.Look()
            .Execute(QStringLiteral("INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT) VALUES "
                                    "((SELECT MIN(ID) FROM TB_COMMODITY), ?) RETURNING ID"),
                     {TFbValue::FromInt(count)})
            .At(0, 0)
            .AsInt64();
    }
    // Like Scalar, but on the fixture's Look connection and with parameters; -1 when no row comes
    // back.
    qint64 Look(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Db.Look().Execute(sql, params);
        return r.RowCount() ? r.At(0, 0).AsInt64() : -1;
    }
    // 1 while the lot exists, 0 once it is deleted.
    qint64 LotCount(qint64 id)
    {
        return Look(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE ID = ?"), {TFbValue::FromInt(id)});
    }
    // Counts the log rows written under the carry-forward's function name.
    qint64 CarryLogRows()
    {
        return Look(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG WHERE FUNCTION_NAME = '库存结转'"));
    }
    // The administrator again, as the fixture set him.
    void AsAdministrator()
    {
        // Used after a slot switches to the clerk, so later slots and cleanups run with the
        // administrator's rights.
        Db.Pool().SetOperator(AdministratorOperator());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        // The doubled quote is SQL escaping: the stored name is O'Li, so every login by name
        // passes a quote.
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES ('测试配件')"));
        Db.Pool().Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('O''Li', ?)"),
                          {TFbValue::FromText(Digest123456)});
        Li = Scalar(QStringLiteral("SELECT ID FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = 'O''Li'"));
        QVERIFY(Li > 0);
        // As an old database has it: the unsalted digest, replaced at the first login.
        Db.Look().Execute(QStringLiteral("INSERT INTO TB_PASSWORD (EMPLOYEE_ID, KIND, HASH) VALUES (?, 1, ?)"),
                          {TFbValue::FromInt(Li), TFbValue::FromText(Digest123456)});
    }

    void findsTheUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("found");
        // The rows run in order on one database: the first login replaces the kind-1 digest with a
        // salted kind-2 hash, and the second row proves the salted form accepts the same password.
        QTest::newRow("right password") << "O'Li" << "123456" << true;
        QTest::newRow("right again, now salted") << "O'Li" << "123456" << true;
        QTest::newRow("wrong password") << "O'Li" << "1234567" << false;
        // The injected quote must match nobody; the name has to reach the query as a value, not as
        // SQL.
        QTest::newRow("quote cannot widen") << "x' OR '1'='1" << "123456" << false;
        QTest::newRow("unknown name") << "nobody" << "123456" << false;
    }

    void findsTheUser()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, found);
        const TLogin login = LogIn(Db.Pool(), name, password);
        QCOMPARE(login.Outcome == TLoginOutcome::LoggedIn, found);
        if (found)
            QCOMPARE(login.UserId.toLongLong(), Li);
        // Logging out after each row makes every row start without a session.
        LogOut(Db.Pool());
        // Kind 2 holds after every row, failing ones included, because the first row already
        // upgraded it and nothing turns it back.
        QCOMPARE(Look(QStringLiteral("SELECT KIND FROM TB_PASSWORD WHERE EMPLOYEE_ID = ?"), {TFbValue::FromInt(Li)}), 2);
        // Failed attempts are cleared so those recorded by one row do not carry into later rows or
        // slots.
        Db.Look().Execute(QStringLiteral("DELETE FROM TB_LOGIN_FAIL"));
    }

    void readsTheCompanyAndTheRights()
    {
        const TTheUnit unit = ReadTheUnit(Db.Pool());
        QVERIFY(!unit.TheUnitName.isEmpty());

        Db.Pool().Execute(QStringLiteral(
                              "INSERT INTO TB_RIGHT (USER_ID, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, IS_DELETE) "
                              "VALUES (?, '送修登记', 1, 1, 0, 0)"),
                          {TFbValue::FromInt(Li)});
        Db.Pool().Execute(QStringLiteral(
                              "INSERT INTO TB_RIGHT (USER_ID, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, IS_DELETE) "
                              "VALUES (?, '供应商', 0, 1, 1, 1)"),
                          {TFbValue::FromInt(Li)});
        // RightCount entries; only the first three get function names, the rest stay empty.
        TRightInfo rights[RightCount];
        rights[0].FunctionName = QStringLiteral("送修登记");
        rights[1].FunctionName = QStringLiteral("供应商");
        rights[2].FunctionName = QStringLiteral("工具管理");
        rights[2].Grants = AllRights;   // left over from an earlier operator: must go
        // 供应商 has append, alter and delete but no read, and comes back with no grants at all; 工具管理
        // has no row, and its leftover grants are cleared.
        ReadRights(Db.Pool(), QString::number(Li), rights);
        QCOMPARE(rights[0].Grants, TRights(RightBit(rtRead) | RightBit(rtAppend)));
        QCOMPARE(rights[1].Grants, TRights(0));
        QCOMPARE(rights[2].Grants, TRights(0));
    }

    void changesThePassword()
    {
        const QString fresh = QStringLiteral("新的'密码");
        QCOMPARE(int(LogIn(Db.Pool(), QStringLiteral("O'Li"), QStringLiteral("123456")).Outcome),
                 int(TLoginOutcome::LoggedIn));
        // A wrong old password is refused and changes nothing, so the next call still succeeds
        // with the original password.
        QVERIFY(!ChangeOwnPassword(Db.Pool(), QStringLiteral("O'Li"), QStringLiteral("wrong"), fresh));
        QVERIFY(ChangeOwnPassword(Db.Pool(), QStringLiteral("O'Li"), QStringLiteral("123456"), fresh));
        LogOut(Db.Pool());
        // The new password, quote included, logs in as the same employee.
        QCOMPARE(LogIn(Db.Pool(), QStringLiteral("O'Li"), fresh).UserId.toLongLong(), Li);
        LogOut(Db.Pool());
        // Without a session nobody's password changes.
        QVERIFY(!ChangeOwnPassword(Db.Pool(), QStringLiteral("O'Li"), fresh, QStringLiteral("另一个")));
    }

    void carriesTheStockForward()
    {
        const qint64 empty1 = AddLot(0);
        const qint64 empty2 = AddLot(0);
        const qint64 full = AddLot(3);
        // Counted over the whole table, which may already hold empty lots from earlier slots,
        // hence at least 2 rather than exactly 2.
        const qint64 counted = CountEmptyStockLots(Db.Pool());
        QCOMPARE(counted, Look(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK WHERE STOCK_COUNT = 0")));
        QVERIFY(counted >= 2);
        const qint64 all = Look(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK"));
        const qint64 logs = CarryLogRows();

        // The carry-forward returns how many lots it deleted, here the number counted just before.
        QCOMPARE(CarryForwardStock(Db.Pool()), counted);
        QCOMPARE(Look(QStringLiteral("SELECT COUNT(*) FROM TB_STOCK")), all - counted);
        QCOMPARE(LotCount(empty1), qint64(0));
        QCOMPARE(LotCount(empty2), qint64(0));
        QCOMPARE(LotCount(full), qint64(1));
        QCOMPARE(CountEmptyStockLots(Db.Pool()), qint64(0));

        // One row, signed by the operator, naming the number and the lots.
        QCOMPARE(CarryLogRows(), logs + 1);
        const TFbResult row = Db.Look().Execute(QStringLiteral(
            "SELECT EMPLOYEE_ID, ACTION_NAME, CHANGES FROM TB_OPLOG WHERE FUNCTION_NAME = '库存结转' "
            "ORDER BY ID DESC ROWS 1"));
        // The row is signed with operator ID 1, the administrator the fixture runs as here.
        QCOMPARE(row.At(0, 0).AsInt64(), qint64(1));
        QCOMPARE(row.At(0, 1).AsString(), QStringLiteral("结转"));
        const QString changes = row.At(0, 2).AsString();
        QVERIFY2(changes.startsWith(QStringLiteral("删除数量为 0 的库存批次 %1 个").arg(counted)), qPrintable(changes));
        QVERIFY2(changes.contains(QString::number(empty1)) && changes.contains(QString::number(empty2)),
                 qPrintable(changes));
        // The full lot's ID must not appear as a listed entry after a separator.
        QVERIFY2(!changes.contains(QStringLiteral(", %1").arg(full)), qPrintable(changes));

        // Nothing left to delete: nothing done, nothing logged.
        QCOMPARE(CarryForwardStock(Db.Pool()), qint64(0));
        QCOMPARE(CarryLogRows(), logs + 1);
    }

    // Counted, then one lot received into and another sold out at another desk before the
    // carry-forward ran: only what holds nothing when it runs goes, and the number says so.
    void deletesOnlyWhatIsStillEmpty()
    {
        const qint64 received = AddLot(0);
        const qint64 stays = AddLot(0);
        const qint64 soldOut = AddLot(2);
        const qint64 counted = CountEmptyStockLots(Db.Pool());
        // Exactly 2 here, since the previous slot left no empty lots.
        QCOMPARE(counted, qint64(2));
        // Stands in for other desks acting between the count and the carry-forward: one empty lot
        // is filled, one full lot emptied.
        Db.Look().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = 4 WHERE ID = ?"),
                          {TFbValue::FromInt(received)});
        Db.Look().Execute(QStringLiteral("UPDATE TB_STOCK SET STOCK_COUNT = 0 WHERE ID = ?"),
                          {TFbValue::FromInt(soldOut)});
        // Still 2, but a different pair: the lots empty when it runs, not those counted.
        QCOMPARE(CarryForwardStock(Db.Pool()), qint64(2));
        QCOMPARE(LotCount(received), qint64(1));
        QCOMPARE(LotCount(stays), qint64(0));
        QCOMPARE(LotCount(soldOut), qint64(0));
        const QString changes = Db.Look()
                                    .Execute(QStringLiteral("SELECT CHANGES FROM TB_OPLOG WHERE FUNCTION_NAME = "
                                                            "'库存结转' ORDER BY ID DESC ROWS 1"))
                                    .At(0, 0)
                                    .AsString();
        // The IDs follow the count after a full-width colon, in ascending order, separated by
        // comma and space.
        QCOMPARE(changes, QStringLiteral("删除数量为 0 的库存批次 2 个，编号：%1, %2").arg(stays).arg(soldOut));
    }

    void carryForwardNeedsTheRight_data()
    {
        QTest::addColumn<int>("grants");   // the clerk's grants of 库存结转
        QTest::addColumn<bool>("runs");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("read only") << int(RightBit(rtRead)) << false;
        QTest::newRow("read and append") << int(RightBit(rtRead) | RightBit(rtAppend)) << false;
        // Only alter lets it run; append without alter is refused like read alone.
        QTest::newRow("read and alter") << int(RightBit(rtRead) | RightBit(rtAlter)) << true;
    }

    void carryForwardNeedsTheRight()
    {
        QFETCH(int, grants);
        QFETCH(bool, runs);
        const qint64 lot = AddLot(0);
        const qint64 logs = CarryLogRows();
        TRightInfo rights[RightCount];
        // Every other entry keeps no grants, so the clerk holds at most this one function.
        rights[RightIndex(TFunction::CarryForward)].Grants = TRights(grants);
        Db.Pool().SetOperator(MakeOperator(QString::number(Li), QStringLiteral("O'Li"), rights));
        bool refused = false;
        try {
            CarryForwardStock(Db.Pool());
        } catch (const TBillRefused& e) {
            refused = true;
            QCOMPARE(e.Text(), QStringLiteral("权限不足！"));
        }
        // Restored before any QCOMPARE, since a failing comparison leaves the slot and would
        // otherwise keep the clerk for later slots.
        AsAdministrator();
        QCOMPARE(refused, !runs);
        QCOMPARE(LotCount(lot), qint64(runs ? 0 : 1));
        QCOMPARE(CarryLogRows(), logs + (runs ? 1 : 0));
        if (runs)
            QCOMPARE(Look(QStringLiteral("SELECT EMPLOYEE_ID FROM TB_OPLOG WHERE FUNCTION_NAME = '库存结转' "
                                         "ORDER BY ID DESC ROWS 1")),
                     Li);
        // Deletes the lot a refused row left behind, so the next slot starts with no empty lots.
        CarryForwardStock(Db.Pool());
    }

    // The log row and the delete are one unit: undone together, neither is left.
    void carryForwardAndItsLogRowGoTogether()
    {
        const qint64 lot = AddLot(0);
        const qint64 logs = CarryLogRows();
        // The throw inside RunInTransaction undoes both the delete and its log row, and the
        // exception comes back out to QVERIFY_THROWS_EXCEPTION.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Db.Pool().RunInTransaction([&] {
            // Inside the unit the call returns 1, since this lot is the only empty one.
            QCOMPARE(CarryForwardStock(Db.Pool()), qint64(1));
            throw std::runtime_error("a later step of the same unit fails");
        }));
        QCOMPARE(LotCount(lot), qint64(1));
        QCOMPARE(CarryLogRows(), logs);
        CarryForwardStock(Db.Pool());
        QCOMPARE(LotCount(lot), qint64(0));
        QCOMPARE(CarryLogRows(), logs + 1);
    }

    void carryForwardChangesText_data()
    {
        QTest::addColumn<int>("lots");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("a few") << 3 << false;
        // 2000 six-digit IDs with separators need about 16000 characters, far beyond the 4000 the
        // text may take.
        QTest::newRow("more than the column holds") << 2000 << true;
    }

    void carryForwardChangesText()
    {
        QFETCH(int, lots);
        QFETCH(bool, cut);
        QVector<qint64> ids;
        for (int k = 0; k < lots; ++k)
            ids.push_back(100000 + k);
        const QString text = CarryForwardChanges(ids);
        // Whatever the count, the text fits in 4000 characters.
        QVERIFY(text.size() <= 4000);
        QVERIFY(text.startsWith(QStringLiteral("删除数量为 0 的库存批次 %1 个，编号：100000").arg(lots)));
        // Only a cut text ends with an ellipsis and the full count in brackets.
        QCOMPARE(text.endsWith(QStringLiteral("…（共 %1 个）").arg(lots)), cut);
        // Every ID listed is whole: the list stops between two of them.
        const QString list = text.mid(text.indexOf(QStringLiteral("：")) + 1).section(QStringLiteral("…"), 0, 0);
        const QStringList listed = list.split(QStringLiteral(", "));
        for (int k = 0; k < listed.size(); ++k)
            QCOMPARE(listed[k], QString::number(ids[k]));
        // Every ID is listed exactly when the text was not cut.
        QCOMPARE(listed.size() == lots, !cut);
    }

    // The database is shared by all slots, so it is torn down once after the last.
    void cleanupTestCase() { Db.TearDown(); }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
