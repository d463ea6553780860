// What a user is told about a database error: the common races and refusals each get a Chinese
// sentence saying what happened and what to do, the database's own words stay as the detail,
// and no English text of the database is ever the sentence. Errors the server really raises
// where a test can bring them about; the races' status vectors as Firebird reports them.
#include "DbErrors.h"
#include "DbFixture.h"
#include "FbClient.h"
#include "Values.h"

#include <ibase.h>

#include <QRegularExpression>
#include <QtTest>

#include <vector>

using TestValues::I;

// Lets TDbErrorKind be stored in a QVariant, which QTest::addColumn and QFETCH need for the kind
// columns of the data tables below.
Q_DECLARE_METATYPE(TDbErrorKind)

namespace {

// An error as the client reports it: the codes as GDS entries, in this order.
TFbError Reported(const QString& text, const std::vector<intptr_t>& codes)
{
    // Builds a Firebird status vector: each code becomes the pair (isc_arg_gds, code), in the
    // order given. For example, {isc_deadlock, isc_update_conflict} gives gds, deadlock, gds,
    // update_conflict and then the end marker.
    std::vector<intptr_t> status;
    for (intptr_t c : codes) {
        status.push_back(isc_arg_gds);
        status.push_back(c);
    }
    // isc_arg_end closes the vector, so a reader of the status knows where the codes stop.
    status.push_back(isc_arg_end);
    return TFbError(text, status.data());
}

// True when the text holds three or more ASCII letters in a row. reported() and raised() use it to
// show that none of the database's English words became the user's sentence.
bool HasLatinWord(const QString& text)
{
    // Static, so the pattern is compiled once for all rows.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return word.match(text).hasMatch();
}

}   // namespace

// All slots share one fixture, Db: initTestCase sets it up before any row runs and cleanupTestCase
// tears it down after the last.
class TestDbErrors : public QObject {
    Q_OBJECT
    TDbFixture Db;

    // The error the statement raises on the second attachment; fails the test when none.
    TFbError RaisedBy(const QString& sql, const QVector<TFbValue>& params = {})
    {
        // Runs the statement on Db.Look() and returns the TFbError it throws. When nothing is
        // thrown, it returns an error of text alone, so the caller's check fails showing "raised:
        // no error".
        try {
            Db.Look().Execute(sql, params);
        } catch (const TFbError& e) {
            return e;
        }
        return TFbError(QStringLiteral("no error"));
    }

private slots:
    // When the fixture cannot be set up, the whole case stops here with the fixture's own message.
    void initTestCase() { QVERIFY2(Db.SetUp(), qPrintable(Db.Error())); }
    void cleanupTestCase() { Db.TearDown(); }

    // Each row gives the database's text, the status codes in the order reported, the kind
    // expected and a fragment the Chinese sentence must contain.
    void reported_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<std::vector<intptr_t>>("codes");
        QTest::addColumn<TDbErrorKind>("kind");
        QTest::addColumn<QString>("says");   // part of the sentence

        // isc_deadlock opens this row and the "deadlock" row yet the kinds differ (Changed and
        // Deadlock). The lock rows share deadlock and update_conflict too. So the kind cannot come
        // from the first code alone; it depends on the codes that go with it.
        const QString conflict = QStringLiteral("deadlock\nupdate conflicts with concurrent update\n"
                                                "concurrent transaction number is 812");
        QTest::newRow("changed meanwhile")
            << conflict << std::vector<intptr_t>{isc_deadlock, isc_update_conflict, isc_concurrent_transaction}
            << TDbErrorKind::Changed << "已被其他工作站修改";
        QTest::newRow("lock time-out")
            << QStringLiteral("lock time-out on wait transaction\ndeadlock\nupdate conflicts with concurrent update")
            << std::vector<intptr_t>{isc_lock_timeout, isc_deadlock, isc_update_conflict} << TDbErrorKind::Locked
            << "等待超时";
        QTest::newRow("no wait") << QStringLiteral("lock conflict on no wait transaction")
                                 << std::vector<intptr_t>{isc_lock_conflict, isc_deadlock, isc_update_conflict}
                                 << TDbErrorKind::Locked << "正被其他工作站使用";
        QTest::newRow("deadlock") << QStringLiteral("deadlock\ndeadlock")
                                  << std::vector<intptr_t>{isc_deadlock, isc_deadlock} << TDbErrorKind::Deadlock
                                  << "互相等待";
        // The status carries only isc_except. The exception's name in the text picks the sentence,
        // while "unknown exception of ours" has the same code and gets only the general refusal.
        QTest::newRow("money row") << QStringLiteral("exception 3\nE_MONEY_ROW_FIXED\nA payment or a reversal is never "
                                                     "changed or deleted: write a new row that corrects it.")
                                   << std::vector<intptr_t>{isc_except} << TDbErrorKind::Rule << "另做一笔退款";
        QTest::newRow("correction row") << QStringLiteral("exception 5\nE_CORRECTION_ROW_FIXED\nA void or a return is "
                                                          "never changed or deleted.")
                                        << std::vector<intptr_t>{isc_except} << TDbErrorKind::Rule << "作废和退货记录";
        QTest::newRow("unknown exception of ours")
            << QStringLiteral("exception 9\nE_SOMETHING_NEW\nNot allowed.") << std::vector<intptr_t>{isc_except}
            << TDbErrorKind::Rule << "数据库按规则拒绝了这次操作";
        QTest::newRow("connection") << QStringLiteral("Error reading data from the connection.")
                                    << std::vector<intptr_t>{isc_net_read_err} << TDbErrorKind::ConnectionLost
                                    << "连接已断开";
        // Any code not matched above falls to Other, whose sentence sends the user to the
        // administrator with the detail.
        QTest::newRow("anything else") << QStringLiteral("Dynamic SQL Error\nSQL error code = -104")
                                       << std::vector<intptr_t>{isc_dsql_error} << TDbErrorKind::Other
                                       << "请把下面的详细信息告诉系统管理员";
    }

    // Four checks per row: the kind, the fragment, no English word in the sentence, and the
    // database's text kept exactly as the detail.
    void reported()
    {
        QFETCH(QString, own);
        QFETCH(std::vector<intptr_t>, codes);
        QFETCH(TDbErrorKind, kind);
        QFETCH(QString, says);
        const TFbError e = Reported(own, codes);
        QCOMPARE(ClassifyError(e), kind);
        const TErrorText t = DescribeError(e);
        QVERIFY2(t.Text.contains(says), qPrintable(t.Text));
        QVERIFY2(!HasLatinWord(t.Text), qPrintable(t.Text));
        QCOMPARE(t.Detail, own);
    }

    // What the server itself raises, as it reports it.
    void raised_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<TDbErrorKind>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("log row changed") << "UPDATE TB_OPLOG SET CHANGES = 'x'" << TDbErrorKind::Rule
                                         << "操作日志只能查看，不能修改或删除。";
        QTest::newRow("log row deleted") << "DELETE FROM TB_OPLOG" << TDbErrorKind::Rule
                                         << "操作日志只能查看，不能修改或删除。";
        QTest::newRow("part gone") << "INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT) VALUES (987654, 1)"
                                   << TDbErrorKind::Gone << "已被其他工作站删除";
        QTest::newRow("part in use") << "DELETE FROM TB_COMMODITY WHERE COMMODITY_NAME = '有库存的配件'"
                                     << TDbErrorKind::InUse << "还被其他记录使用";
        // MIN(ID) reuses an id that already exists, so the insert hits the key. This needs at
        // least one part, which raised() ensures before running it.
        QTest::newRow("duplicate key") << "INSERT INTO TB_COMMODITY (ID, COMMODITY_NAME) SELECT MIN(ID), 'x' FROM "
                                          "TB_COMMODITY"
                                       << TDbErrorKind::Duplicate << "已有相同的记录";
    }

    void raised()
    {
        QFETCH(QString, sql);
        QFETCH(TDbErrorKind, kind);
        QFETCH(QString, says);
        // Seeds the data each row needs, guarded by a count so that repeating it for every row
        // adds the rows only once. The log row gives the UPDATE and DELETE rows a row to act on.
        if (Db.Look().Execute(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG")).At(0, 0).AsInt64() == 0)
            Db.Look().Execute(QStringLiteral("INSERT INTO TB_OPLOG (EMPLOYEE_NAME, FUNCTION_NAME, ACTION_NAME) "
                                             "VALUES ('管理员', '库存结转', '结转')"));
        // A part with a stock row pointing at it is what makes "part in use" refuse the delete.
        // "part gone" instead points its stock row at an id, 987654, that the inserts here do not
        // create.
        if (Db.Look()
                .Execute(QStringLiteral("SELECT COUNT(*) FROM TB_COMMODITY WHERE COMMODITY_NAME = '有库存的配件'"))
                .At(0, 0)
                .AsInt64()
            == 0) {
            // RETURNING hands back the new part's id, so the stock row (count 2) can refer to it.
            const qint64 part = Db.Look()
                                    .Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES "
                                                            "('有库存的配件') RETURNING ID"))
                                    .At(0, 0)
                                    .AsInt64();
            Db.Look().Execute(QStringLiteral("INSERT INTO TB_STOCK (COMMODITY_ID, STOCK_COUNT) VALUES (?, 2)"),
                              {I(part)});
        }
        const TFbError e = RaisedBy(sql);
        // An error without status codes is not the server's own, so the row fails here, showing
        // the text that came back.
        QVERIFY2(!e.Codes().empty(), qPrintable(QStringLiteral("raised: ") + e.Text()));
        QCOMPARE(ClassifyError(e), kind);
        const TErrorText t = DescribeError(e);
        QVERIFY2(t.Text.contains(says), qPrintable(t.Text + QStringLiteral(" | ") + e.Text()));
        QVERIFY2(!HasLatinWord(t.Text), qPrintable(t.Text));
        // The detail must be the server's whole text, unchanged.
        QCOMPARE(t.Detail, e.Text());
    }

    // The server's own failures (a refused login, a file it cannot reach, a backup it cannot
    // open): a Chinese sentence with the cause and the remedy, naming the file or its folder;
    // the server's text stays whole as the detail. By code where the status has one, by the
    // words where a service reports only text.
    void serverFailures_data()
    {
        // The codes are converted to intptr_t one by one before the call, since
        // DescribeServerFailure takes a std::vector<intptr_t>.
        QTest::addColumn<QList<qint64>>("codes");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("says");   // each must be in the sentence
        // Its folder is the path up to the last slash, /srv/备份. Rows expect it followed by a
        // space, so it appears in the sentence as a word of its own.
        const QString bak = QStringLiteral("/srv/备份/2026-12-13.BAK");
        QTest::newRow("login by code") << QList<qint64>{335544472}
                                       << "Your user name and password are not defined. Ask your database "
                                          "administrator to set up a Firebird login."
                                       << "" << QStringList{"用户名或密码不对", "dbpassword", "重新启动服务端"};
        QTest::newRow("login by words") << QList<qint64>{}
                                        << "gbak: ERROR:Your user name and password are not defined." << ""
                                        << QStringList{"用户名或密码不对"};
        QTest::newRow("backup file by code, folder named")
            << QList<qint64>{336330817, 335544344} << "cannot open backup file /srv/备份/2026-12-13.BAK" << bak
            << QStringList{"无法打开备份文件 /srv/备份/2026-12-13.BAK", "文件夹 /srv/备份 ", "读写"};
        // No codes and no file given: both the kind and the path must be read out of gbak's line.
        // The folder /tmp/x is then cut from that path.
        QTest::newRow("backup file from gbak's line, file from the text")
            << QList<qint64>{} << "gbak: ERROR:cannot open backup file /tmp/x/1.BAK" << ""
            << QStringList{"/tmp/x/1.BAK", "文件夹 /tmp/x "};
        // The file is named only inside the quoted text, and the sentence must name its folder,
        // /nope, as the thing to fix.
        QTest::newRow("cannot create: the folder to fix")
            << QList<qint64>{335544344, 335544733}
            << "I/O error during \"open O_CREAT\" operation for file \"/nope/DATA.restore.FDB\"\n"
               "-Error while trying to create file\n-Permission denied"
            << "" << QStringList{"数据库服务无法写入文件夹 /nope：", "请确认文件夹存在"};
        QTest::newRow("I/O error alone") << QList<qint64>{335544344}
                                         << "I/O error during \"open\" operation for file \"/a/b.FDB\"" << ""
                                         << QStringList{"读写文件 /a/b.FDB 时出错", "文件夹 /a "};
        QTest::newRow("unavailable") << QList<qint64>{335544375} << "unavailable database" << ""
                                     << QStringList{"启动 Firebird 数据库服务"};
        QTest::newRow("not a backup") << QList<qint64>{336331094} << "gbak: ERROR:invalid data" << bak
                                      << QStringList{"不是有效的数据库备份", ".BAK"};
        QTest::newRow("not a database") << QList<qint64>{335544323}
                                        << "file /x/DATA.FDB is not a valid database" << ""
                                        << QStringList{"文件 /x/DATA.FDB 不是有效的数据库文件"};
        // The path holds "%1". The sentence must show it literally, so the path must not be read
        // as a QString::arg placeholder when the sentence is built.
        QTest::newRow("a percent in the path stays") << QList<qint64>{336330817} << "cannot open backup file"
                                                     << "/srv/100%1/a.BAK"
                                                     << QStringList{"/srv/100%1/a.BAK", "文件夹 /srv/100%1 "};
    }

    void serverFailures()
    {
        QFETCH(QList<qint64>, codes);
        QFETCH(QString, own);
        QFETCH(QString, file);
        QFETCH(QStringList, says);
        std::vector<intptr_t> v;
        for (qint64 c : codes)
            v.push_back(intptr_t(c));
        // The file argument may be empty; rows with an empty file rely on the path in the text
        // instead.
        const TErrorText t = DescribeServerFailure(v, own, file);
        for (const QString& s : says)
            QVERIFY2(t.Text.contains(s), qPrintable(s + QStringLiteral(" not in: ") + t.Text));
        QCOMPARE(t.Detail, own);
        // An error the table does not know says so with an empty sentence, for the caller's own.
        QVERIFY(DescribeServerFailure({335544336}, QStringLiteral("deadlock")).Text.isEmpty());
    }

    // A login the server really refuses reaches the workstation's display in Chinese.
    void refusedLoginReallyRaised()
    {
        // A separate connection, not the fixture's, so a refused attach leaves the shared
        // attachments untouched.
        TFbConnection c;
        try {
            c.Attach(Db.Location(), QStringLiteral("SYSDBA"), QStringLiteral("not-the-password"));
            // Reached only if the server accepts the wrong password.
            QFAIL("the server took a wrong password");
        } catch (const TFbError& e) {
            const TErrorText t = DescribeError(e);
            QVERIFY2(t.Text.contains(QStringLiteral("用户名或密码不对")), qPrintable(t.Text + " | " + e.Text()));
            // Even for a real refusal, the detail stays the server's exact text.
            QCOMPARE(t.Detail, e.Text());
        }
    }

    // An error of our own layer is already written for the user: shown as it is, no detail.
    void ownLayerTextAsItIs()
    {
        // An error made from text alone, as this program's own layer raises them, with no status
        // codes.
        const TFbError e(QStringLiteral("没有选择员工，不能读取权限。"));
        QCOMPARE(ClassifyError(e), TDbErrorKind::Other);
        const TErrorText t = DescribeError(e);
        QCOMPARE(t.Text, e.Text());
        // The text is already meant for the user, so there is no detail to show under it.
        QVERIFY(t.Detail.isEmpty());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDbErrors)
#include "tst_dberrors.moc"
