// What the login checks besides the password: a database of another schema version is refused
// before any login procedure runs, and after a login the main window passes on what the server
// found (damage as a warning, an old or missing verified backup in the status bar and the log).
#include "Clock.h"
#include "ConPool.h"
#include "DeskFixture.h"
#include "FbClient.h"
#include "FlatButton.h"
#include "GlobalHead.h"
#include "Handshake.h"
#include "LabeledEdit.h"
#include "Log.h"
#include "Login.h"
#include "Mdi.h"
#include "Recorder.h"
#include "SchemaUpgrade.h"
#include "ServerState.h"
#include "TestDb.h"
#include "XmlFile.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Admin = QStringLiteral("管理员");

void WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

void SetVersion(const QString& location, int version)
{
    TFbConnection owner;
    owner.Attach(location, TConPool::UserName, TConPool::Password);
    owner.Execute(
        QStringLiteral("CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(%1 AS INTEGER) FROM RDB$DATABASE")
            .arg(version));
}

// What a login leaves in the database: sessions, log rows, counted failures.
QString Traces(const QString& location)
{
    TFbConnection c;
    c.Attach(location, TConPool::UserName, TConPool::Password);
    return c
        .Execute(QStringLiteral("SELECT (SELECT COUNT(*) FROM TB_SESSION) || '/' || (SELECT COUNT(*) FROM TB_OPLOG) "
                                "|| '/' || (SELECT COUNT(*) FROM TB_LOGIN_FAIL) FROM RDB$DATABASE"))
        .At(0, 0)
        .AsString();
}

}   // namespace

class TestLoginChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;

private slots:
    void initTestCase()
    {
        if (!Pool)
            Pool = new TConPool();
    }

    // The version of the database the server names, against the program's: refused in words,
    // nothing written, the window left for another try, which logs in once the versions agree.
    void schemaVersion_data()
    {
        QTest::addColumn<int>("version");   // what the database says it is
        QTest::addColumn<QString>("refusal");   // empty: logs in
        const int program = ProgramSchemaVersion();
        QTest::newRow("same") << program << QString();
        QTest::newRow("older") << program - 1
                               << QStringLiteral("数据库的版本（%1）比本工作站程序的版本（%2）旧，不能登录：服务器还没有"
                                                 "升级它。请在服务器上启动新版的服务端程序，它会先备份再升级数据库。")
                                      .arg(program - 1)
                                      .arg(program);
        QTest::newRow("newer") << program + 1
                               << QStringLiteral("数据库的版本（%1）比本工作站程序的版本（%2）新，不能登录。"
                                                 "请安装新版的工作站程序。")
                                      .arg(program + 1)
                                      .arg(program);
    }

    void schemaVersion()
    {
        QFETCH(int, version);
        QFETCH(QString, refusal);
        const int program = ProgramSchemaVersion();
        // An older one as newdb makes it, with that version's tables and procedures.
        TTestDb db = version < program
            ? TTestDb(QStringLiteral("DATA.FDB"), {QStringLiteral("--version"), QString::number(version)})
            : TTestDb();
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        if (version > program)
            SetVersion(db.Location(), version);

        Folder = std::make_unique<QTemporaryDir>();
        AppPath = Folder->path() + QLatin1Char('/');
        WriteFile(SettingsPath(),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configure><countperpage>100</countperpage>"
                                 "<ip>127.0.0.1</ip><port>4305</port><timeout>5</timeout><loginlist/></configure>\n"));
        QString error;
        QVERIFY2(LoadSettings(SettingsPath(), &error), qPrintable(error));
        Symbol.User = TUserInfo();
        THandshake server;
        server.DBPath = [&db] { return db.Path(); };
        server.LocalIP = [] { return QStringLiteral("127.0.0.1"); };
        QVERIFY2(server.Listen(0, &error), qPrintable(error));
        Symbol.Port = server.ServerPort();
        TRecorder rec;
        const QString before = Traces(db.Location());

        TfrmLogin dlg;
        dlg.show();
        const auto press = [&] {
            const int shown = int(rec.Messages.size());
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
            (void)QTest::qWaitFor([&] { return !dlg.isVisible() || rec.Messages.size() > shown; }, 10000);
        };
        dlg.cbbUser->setEditText(Admin);
        dlg.edtPW->setText(QStringLiteral("123456"));
        press();
        if (refusal.isEmpty()) {
            QVERIFY2(dlg.Succeeded(), qPrintable(rec.Last()));
            QVERIFY(rec.Messages.isEmpty());
            Pool->Close();
            return;
        }
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Last(), refusal);
        QCOMPARE(rec.Messages.last().Caption, QStringLiteral("错误"));
        QVERIFY(!dlg.Succeeded());
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.edtPW->text(), QStringLiteral("123456"));
        QCOMPARE(Symbol.User.ID, QString());
        QVERIFY(!Pool->Connected());
        QVERIFY(!Pool->HasSession());
        QCOMPARE(Traces(db.Location()), before);

        // The server's side mended (upgraded, or the newer program's database replaced): the
        // same window logs in on the next press.
        SetVersion(db.Location(), program);
        press();
        QVERIFY2(dlg.Succeeded(), qPrintable(rec.Last()));
        QCOMPARE(rec.Messages.size(), 1);
        QVERIFY(Pool->HasSession());
        dlg.close();
        Pool->Close();
    }

    // A version view that is not this system's: refused with a sentence, its reason as detail.
    void unreadableVersion()
    {
        TTestDb db;
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        {
            TFbConnection owner;
            owner.Attach(db.Location(), TConPool::UserName, TConPool::Password);
            owner.Execute(QStringLiteral("CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT 99 FROM RDB$DATABASE"));
        }
        TRecorder rec;
        Pool->SetAccount(TConPool::UserName, TConPool::Password);
        Pool->Open(db.Location());
        const QString before = Traces(db.Location());
        TfrmLogin dlg;
        dlg.cbbUser->setEditText(Admin);
        dlg.edtPW->setText(QStringLiteral("123456"));
        dlg.CheckUser();
        QVERIFY(!dlg.Succeeded());
        QCOMPARE(rec.Messages.size(), 1);
        QVERIFY2(rec.Last().startsWith(QStringLiteral("无法读取数据库的版本，不能登录")), qPrintable(rec.Last()));
        QVERIFY2(rec.Messages.last().Detail.contains(QStringLiteral("V_SCHEMA")), qPrintable(rec.Messages.last().Detail));
        QCOMPARE(Traces(db.Location()), before);
        QVERIFY(!Pool->Connected());
    }

    // After the login: damage is a warning and the login goes on; a verified backup older than
    // two days, or none, is a line in the status bar and in the log, never a box.
    void serverNotes_data()
    {
        QTest::addColumn<QString>("backup");   // LAST_VERIFIED_BACKUP; null: no row
        QTest::addColumn<QString>("damaged");   // DAMAGED; null: no row
        QTest::addColumn<QString>("note");   // the status bar's line
        QTest::addColumn<QString>("warning");   // the box; empty: none
        const QString at = QStringLiteral("2026-03-10T08:00:00");   // the clock is fixed 3 days later
        const QString damage = QStringLiteral("表 TB_REPAIR 的数据页校验失败");
        const QString warning = QStringLiteral("服务器检查发现数据库已损坏：表 TB_REPAIR 的数据页校验失败\n"
                                               "请立即通知管理员：在服务端用最近一次验证过的备份恢复数据库。"
                                               "继续录入的单据可能丢失。");
        const QString old = QStringLiteral("注意：最近一次验证过的备份是 2026-03-10 08:00（3 天前），请检查服务端的自动备份。");
        QTest::newRow("no backup") << QString() << QString() << "注意：数据库还没有验证过的备份，请检查服务端的自动备份。"
                                   << QString();
        QTest::newRow("a day old") << QStringLiteral("2026-03-12T08:00:00") << QString() << QString() << QString();
        QTest::newRow("three days old") << at << QString() << old << QString();
        QTest::newRow("damaged") << QStringLiteral("2026-03-12T20:00:00") << damage << QString() << warning;
        QTest::newRow("damage cleared") << QStringLiteral("2026-03-12T20:00:00") << QStringLiteral("") << QString()
                                        << QString();
        QTest::newRow("damaged, backup old") << at << damage << old << warning;
    }

    void serverNotes()
    {
        QFETCH(QString, backup);
        QFETCH(QString, damaged);
        QFETCH(QString, note);
        QFETCH(QString, warning);
        TDeskFixture desk;
        QVERIFY2(desk.SetUp(), qPrintable(desk.Error()));
        if (!backup.isNull())
            WriteServerState(desk.Look(), ServerState::LastVerifiedBackup, backup);
        if (!damaged.isNull())
            WriteServerState(desk.Look(), ServerState::Damaged, damaged);
        Clock::SetClockForTests(QDateTime(QDate(2026, 3, 13), QTime(8, 0)));
        const QString logFile = desk.FilePath(QStringLiteral("notes.log"));
        Log::Install(logFile);
        TRecorder& rec = desk.Record();
        TDeskFixture::LogIn(QStringLiteral("1"), Admin);
        {
            TfrmMdi frm(desk.FolderPath());
            QVERIFY(frm.Created());
            frm.FormShow();
            frm.show();
            Log::Uninstall();
            Clock::SetClockForTests(QDateTime());
            QCOMPARE(frm.ServerNote(), note);
            QStringList boxes;
            for (const TMessageRequest& m : rec.Messages)
                boxes << m.Caption + QLatin1Char('|') + m.Text;
            QCOMPARE(boxes, warning.isEmpty() ? QStringList() : QStringList{QStringLiteral("警告|") + warning});
            // The login went on: the operator is in the status bar and at the pool.
            QCOMPARE(frm.MainText(2), QStringLiteral("操作员:%1").arg(Admin));
            QCOMPARE(Pool->Operator().Id, qint64(1));
        }
        QFile log(logFile);   // begun at the first line
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        if (!note.isEmpty())
            QVERIFY2(logged.contains(note), qPrintable(logged));
        if (!warning.isEmpty())
            QVERIFY2(logged.contains(damaged), qPrintable(logged));
        if (note.isEmpty() && warning.isEmpty())
            QVERIFY2(!logged.contains(QStringLiteral("注意")), qPrintable(logged));
        desk.TearDown();
    }
};

QTEST_MAIN(TestLoginChecks)
#include "tst_loginchecks.moc"
