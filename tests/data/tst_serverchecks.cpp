// What the login asks of the database: its schema version against the program's, and what the
// server program wrote about it (damage, the last verified backup), on real databases.
#include "Clock.h"
#include "ConPool.h"
#include "DbFixture.h"
#include "FbClient.h"
#include "SchemaUpgrade.h"
#include "ServerChecks.h"
#include "ServerState.h"
#include "TestDb.h"

#include <QtTest>

// Registers TSchemaFit with Qt's meta-type system, so QTest::addColumn and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(TSchemaFit)

namespace {

// Replaces V_SCHEMA with a view whose single VERSION column is whatever the given SELECT yields.
// CREATE OR ALTER works whether or not the view exists, so a row can put any value where the check
// reads the version.
void SetVersionView(TFbConnection& c, const QString& select)
{
    c.Execute(QStringLiteral("CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS ") + select);
}

}   // namespace

class TestServerChecks : public QObject {
    Q_OBJECT

private slots:
    // How the database's recorded version compares; the texts name both versions.
    void schemaVersion_data()
    {
        QTest::addColumn<int>("made");   // newdb --version; 0: the newest
        QTest::addColumn<QString>("view");   // V_SCHEMA set to this SELECT afterwards; empty: kept
        QTest::addColumn<TSchemaFit>("fit");
        QTest::addColumn<QString>("words");   // part of the refusal; empty: none
        // The expected texts are built from the program's own version, so the rows stay right when
        // that number moves; with a program at 30, the older row makes a database at 29 and
        // expects both numbers in the refusal.
        const int program = ProgramSchemaVersion();
        const QString cast = QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM RDB$DATABASE");
        QTest::newRow("same") << 0 << QString() << TSchemaFit::Same << QString();
        QTest::newRow("older: a restored old backup")
            << program - 1 << QString() << TSchemaFit::DatabaseOlder
            << QStringLiteral("数据库的版本（%1）比本工作站程序的版本（%2）旧，不能登录：服务器还没有升级它。")
                   .arg(program - 1)
                   .arg(program);
        // The creating tool only makes versions up to the newest, so a newer database is faked:
        // made at the newest, then the view casts program+1 to INTEGER.
        QTest::newRow("newer") << 0 << cast.arg(program + 1) << TSchemaFit::DatabaseNewer
                               << QStringLiteral("数据库的版本（%1）比本工作站程序的版本（%2）新，不能登录。"
                                                 "请安装新版的工作站程序。")
                                      .arg(program + 1)
                                      .arg(program);
        // A view returning a bare constant is expected to give Unreadable and, as the body checks,
        // a non-empty Error, not a comparison of 99 against the program.
        QTest::newRow("not this system's version view")
            << 0 << QStringLiteral("SELECT 99 FROM RDB$DATABASE") << TSchemaFit::Unreadable
            << QStringLiteral("无法读取数据库的版本，不能登录");
    }

    void schemaVersion()
    {
        QFETCH(int, made);
        QFETCH(QString, view);
        QFETCH(TSchemaFit, fit);
        QFETCH(QString, words);
        // A zero made builds the default newest database; any other value is passed to the
        // creating tool as --version under the same file name.
        std::unique_ptr<TTestDb> db =
            made ? std::make_unique<TTestDb>(QStringLiteral("DATA.FDB"),
                                             QStringList{QStringLiteral("--version"), QString::number(made)})
                 : std::make_unique<TTestDb>();
        QVERIFY2(db->Ok(), qPrintable(db->Error()));
        // The view is altered over a separate connection before the pool opens, so the pool's
        // first query already sees the altered view.
        if (!view.isEmpty()) {
            TFbConnection owner;
            owner.Attach(db->Location(), TConPool::UserName, TConPool::Password);
            SetVersionView(owner, view);
        }
        TConPool pool;
        pool.SetAccount(TConPool::UserName, TConPool::Password);
        pool.Open(db->Location());
        const TSchemaCheck check = CheckSchemaVersion(pool);
        QCOMPARE(check.Fit, fit);
        QCOMPARE(check.Program, ProgramSchemaVersion());
        // Error must be filled exactly when the fit is Unreadable, and empty for Same,
        // DatabaseOlder and DatabaseNewer.
        QCOMPARE(check.Error.isEmpty(), fit != TSchemaFit::Unreadable);
        const QString text = SchemaRefusalText(check);
        if (words.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else
            QVERIFY2(text.contains(words), qPrintable(text));
        // Whatever the fit, the check is expected to leave the pool connected.
        QVERIFY(pool.Connected());
    }

    // The status bar's line at a moment: none, recent, older than two days.
    void backupNote_data()
    {
        QTest::addColumn<QString>("stored");   // LAST_VERIFIED_BACKUP; null: no row
        QTest::addColumn<int>("hoursLater");   // now, after 2026-03-10 08:00
        QTest::addColumn<QString>("note");
        // The stored moment equals the base of now in the body, so hoursLater is exactly the
        // backup's age.
        const QString at = QStringLiteral("2026-03-10T08:00:00");
        const QString none = QStringLiteral("注意：数据库还没有验证过的备份，请检查服务端的自动备份。");
        QTest::newRow("no backup verified yet") << QString() << 0 << none;
        QTest::newRow("not a moment") << QStringLiteral("昨天") << 0 << none;
        QTest::newRow("an hour ago") << at << 1 << QString();
        QTest::newRow("a day ago") << at << 24 << QString();
        // Exactly 48 hours still gives no note; the warning starts only past two days, as the
        // 49-hour row shows.
        QTest::newRow("two days to the hour") << at << 48 << QString();
        // At 49 hours the age shows as 2 days, so whole days are counted and the rest dropped; 72
        // hours shows 3.
        QTest::newRow("two days and an hour")
            << at << 49 << QStringLiteral("注意：最近一次验证过的备份是 2026-03-10 08:00（2 天前），请检查服务端的自动备份。");
        QTest::newRow("three days ago")
            << at << 72 << QStringLiteral("注意：最近一次验证过的备份是 2026-03-10 08:00（3 天前），请检查服务端的自动备份。");
        // A backup stamped five hours after now, a negative age, gives no note.
        QTest::newRow("ahead of the desk's clock") << at << -5 << QString();
    }

    void backupNote()
    {
        QFETCH(QString, stored);
        QFETCH(int, hoursLater);
        QFETCH(QString, note);
        // Each row gets a fresh fixture database, so without a write there is no
        // LAST_VERIFIED_BACKUP row.
        TDbFixture db;
        QVERIFY2(db.SetUp(), qPrintable(db.Error()));
        // A null stored means no row at all; a text that is not a moment is written, and the rows
        // expect it read the same as no row.
        if (!stored.isNull())
            WriteServerState(db.Look(), ServerState::LastVerifiedBackup, stored);
        const TServerNotes notes = ReadServerNotes(db.Pool());
        // In every row reading succeeds and no damage is reported, so only BackupNote's output
        // varies.
        QCOMPARE(notes.Error, QString());
        QCOMPARE(notes.Damaged, QString());
        QCOMPARE(DamagedText(notes), QString());
        // hoursLater is widened to 64 bits before turning into seconds; 49 gives 176400 seconds
        // past the stored moment.
        const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(8, 0)).addSecs(qint64(hoursLater) * 3600);
        QCOMPARE(BackupNote(notes, now), note);
    }

    // DAMAGED as the server leaves it: a description, cleared again once the database checked
    // whole (an empty value), or no row at all.
    void damage()
    {
        TDbFixture db;
        QVERIFY2(db.SetUp(), qPrintable(db.Error()));
        // A fresh database without a DAMAGED row gives no damage text.
        QCOMPARE(DamagedText(ReadServerNotes(db.Pool())), QString());
        const QString found = QStringLiteral("表 TB_SALES 的第 3 页索引损坏");
        WriteServerState(db.Look(), ServerState::Damaged, found);
        const TServerNotes notes = ReadServerNotes(db.Pool());
        QCOMPARE(notes.Damaged, found);
        // The server's description follows a fixed lead-in, and the instruction to the
        // administrator comes on a second line.
        QCOMPARE(DamagedText(notes),
                 QStringLiteral("服务器检查发现数据库已损坏：表 TB_SALES 的第 3 页索引损坏\n请立即通知管理员："
                                "在服务端用最近一次验证过的备份恢复数据库。继续录入的单据可能丢失。"));
        // An empty value clears the damage: it reads the same as no row.
        WriteServerState(db.Look(), ServerState::Damaged, QString());
        QCOMPARE(DamagedText(ReadServerNotes(db.Pool())), QString());
    }

    // The writer keeps one row per name with the clock's time, cuts what the column cannot
    // hold, and refuses in words on a database before the table; the reader says nothing there.
    void writerAndOlderDatabase()
    {
        TDbFixture db;
        QVERIFY2(db.SetUp(), qPrintable(db.Error()));
        const QDateTime fixed(QDate(2026, 5, 1), QTime(9, 30, 15));
        // Pins the clock so the CHANGED column can be compared to an exact instant; the null
        // QDateTime below unpins it so other tests see the real clock.
        Clock::SetClockForTests(fixed);
        WriteServerState(db.Look(), ServerState::LastVerifiedBackup, ServerState::IsoTime(fixed.addDays(-1)));
        // The second write to the same name replaces the first, which is why the table ends with
        // two rows, not three.
        WriteServerState(db.Look(), ServerState::LastVerifiedBackup, ServerState::IsoTime(fixed));
        // 600 characters exceed the column, so the writer cuts the value to ValueChars characters,
        // the last of them an ellipsis.
        WriteServerState(db.Look(), ServerState::Damaged, QString(600, QChar(0x574F)));   // 坏
        Clock::SetClockForTests(QDateTime());
        const TFbResult rows = db.Look().Execute(
            QStringLiteral("SELECT NAME, VAL, CHANGED, CHAR_LENGTH(VAL) FROM TB_SERVER_STATE ORDER BY NAME"));
        // The checks take the DAMAGED row as row 0 and the backup as row 1, which the ORDER BY
        // NAME gives.
        QCOMPARE(rows.RowCount(), 2);
        // The name is trimmed before comparing, allowing for a blank-padded column.
        QCOMPARE(rows.At(0, 0).AsString().trimmed(), ServerState::Damaged);
        // CHAR_LENGTH counts characters, not bytes, so the cut is measured in characters, ellipsis
        // included.
        QCOMPARE(rows.At(0, 3).AsInt64(), qint64(ServerState::ValueChars));
        QVERIFY(rows.At(0, 1).AsString().endsWith(QStringLiteral("坏…")));
        QCOMPARE(rows.At(1, 1).AsString(), QStringLiteral("2026-05-01T09:30:15"));
        // CHANGED holds the pinned clock time at the write, here equal to the value written.
        QCOMPARE(rows.At(1, 2).AsDateTime(), fixed);
        const QHash<QString, QString> state = ReadServerState(db.Pool().Connection());
        QCOMPARE(ServerState::ParseIsoTime(state.value(ServerState::LastVerifiedBackup)), fixed);

        // A database made at version 26 has no TB_SERVER_STATE; the refusal is expected to name
        // the table and 27.
        TTestDb old(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QStringLiteral("26")});
        QVERIFY2(old.Ok(), qPrintable(old.Error()));
        TFbConnection c;
        c.Attach(old.Location(), TConPool::UserName, TConPool::Password);
        // Reading there gives an empty map rather than an exception.
        QVERIFY(ReadServerState(c).isEmpty());
        QString refused;
        // If the write threw nothing, refused stays empty and the check below fails.
        try {
            WriteServerState(c, ServerState::Damaged, QStringLiteral("x"));
        } catch (const TFbError& e) {
            refused = e.Text();
        }
        QVERIFY2(refused.contains(QStringLiteral("TB_SERVER_STATE")) && refused.contains(QStringLiteral("27")),
                 qPrintable(refused));
    }
};

QTEST_GUILESS_MAIN(TestServerChecks)
#include "tst_serverchecks.moc"
