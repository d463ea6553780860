// Backups that prove themselves and restores that cannot strand the shop, against the real
// database server: a backup takes its name only after it restored and counted right, a failed
// one (a damaged database, a folder the server cannot write, a copy that does not restore)
// leaves every earlier backup as it was, an interrupted restore is settled at the next start
// with the copy that is whole, and a restored backup of an older schema is brought up to date.
#include "Clock.h"
#include "DbAccount.h"
#include "DbCheck.h"
#include "FbClient.h"
#include "FlatButton.h"
#include "LabeledEdit.h"
#include "Main.h"
#include "Maintenance.h"
#include "SchemaUpgrade.h"
#include "ServerState.h"
#include "ServerRecorder.h"
#include "TestDb.h"
#include "VerifiedBackup.h"

#include <QDir>
#include <QtTest>

#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

#include <memory>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Open(const QString& path, int mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

int Mode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 07777);
}

qint64 Orders(const QString& file)
{
    TFbConnection c;
    c.Attach(TTestDb::ServerLocation(file), DbAccount::UserName(), DbAccount::MasterPassword());
    return c.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR")).At(0, 0).AsInt64();
}

// Spoils the record index of two data pages of TB_REPAIR, as a disk error would: the file
// still opens, and the rows on those pages can no longer be read.
bool Damage(const QString& file)
{
    int relation = 0;
    {
        TFbConnection c;
        c.Attach(TTestDb::ServerLocation(file), DbAccount::UserName(), DbAccount::MasterPassword());
        relation = int(c.Execute(QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS "
                                                "WHERE RDB$RELATION_NAME = 'TB_REPAIR'"))
                           .At(0, 0)
                           .AsInt64());
    }
    QTest::qWait(300);   // the server lets go of the file when its last attachment has gone
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const int pageSize = 4096;
    int spoiled = 0;
    for (qint64 at = 0; at + pageSize <= f.size() && spoiled < 2; at += pageSize) {
        f.seek(at);
        const QByteArray page = f.read(pageSize);
        const auto u16 = [&](int o) { return int(uchar(page[o])) | int(uchar(page[o + 1])) << 8; };
        if (page[0] != 5 || u16(20) != relation)   // a data page of the table
            continue;
        QByteArray junk;
        for (int i = 0; i < u16(22); ++i)
            junk.append("\xf0\xff\x00\x70", 4);   // every record's offset beyond the page
        f.seek(at + 24);
        f.write(junk);
        ++spoiled;
    }
    return spoiled == 2;
}

}   // namespace

class TestBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestDb> Demo;   // 50 orders, copied for every test
    std::unique_ptr<TTestDb> Empty;   // no orders: the "other" copy of a restore
    std::unique_ptr<TTestDb> Db;   // the program folder
    std::unique_ptr<TServerRecorder> Rec;
    std::unique_ptr<TfrmHaskett> Frm;

    QString Program() const { return Db->Folder() + QLatin1Char('/'); }
    QString Data() const { return Program() + QStringLiteral("DATA/DATA.FDB"); }

    void StartServer()
    {
        Frm.reset();
        Rec.reset();   // one recorder at a time: an old one going would take the seam with it
        Rec = std::make_unique<TServerRecorder>();
        Frm = std::make_unique<TfrmHaskett>(Program());
    }

    // Runs the window's backup into folder and returns its one message.
    QString ClickBackup(const QString& folder)
    {
        Rec->Messages.clear();
        Frm->edtBakPath->setText(folder);
        QTest::mouseClick(Frm->btnBackup, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !Rec->Messages.isEmpty(); }, 120000))
            return QStringLiteral("(no message)");
        return Rec->Last();
    }

    // A backup of another database into 备份/2009-3-1.BAK of the program folder, to restore from.
    TBackupPlan PlanFor(const QString& database)
    {
        const QString folder = Program() + QStringLiteral("备份");
        QDir().mkpath(folder);
        Open(folder, 0777);
        TBackupPlan plan;
        plan.Database = database;
        plan.Final = folder + QStringLiteral("/2009-3-1.BAK");
        plan.Spare = Program() + QStringLiteral("DATA/VERIFY.FDB");
        return plan;
    }

    void WriteJournal(const QString& step, const QString& kept)
    {
        WriteText(Program() + QStringLiteral("DATA/RESTORE.JOURNAL"),
                  QStringLiteral("step=%1\nlive=%2\ntarget=%3\nbackup=/srv/备份/2009-3-1.BAK\nkept=%4\nshut=1\n")
                      .arg(step, Data(), Program() + QStringLiteral("DATA/DATA.restore.FDB"), kept));
    }

private slots:
    void initTestCase()
    {
        Clock::SetClockForTests(QDateTime(QDate(2009, 3, 5), QTime(10, 30)));
        Demo = std::make_unique<TTestDb>(QStringLiteral("DEMO.FDB"),
                                         QStringList{QStringLiteral("--demo"), QStringLiteral("50")});
        QVERIFY2(Demo->Ok(), qPrintable(Demo->Error()));
        Empty = std::make_unique<TTestDb>(QStringLiteral("EMPTY.FDB"));
        QVERIFY2(Empty->Ok(), qPrintable(Empty->Error()));
    }

    void cleanupTestCase()
    {
        Clock::SetClockForTests(QDateTime());
    }

    void init()
    {
        Db = std::make_unique<TTestDb>(QStringLiteral("DATA/DATA.FDB"));
        QVERIFY2(Db->Ok(), qPrintable(Db->Error()));
        QFile::remove(Data());
        QVERIFY(QFile::copy(Demo->Path(), Data()));
        Open(Data(), 0666);
        QVERIFY(WriteText(Program() + QStringLiteral("server.xml"), ServerXml(QStringLiteral("0"), Data())));
    }

    void cleanup()
    {
        Frm.reset();
        Rec.reset();
        Db.reset();
    }

    // The backup is written under a name of its own, restored and counted, and only then takes
    // the day's name, replacing an earlier backup of the same day; the folder and the file are
    // closed to other users.
    void verifiedBackupTakesItsNameLast()
    {
        StartServer();
        const QString folder = Program() + QStringLiteral("备份");
        QDir().mkpath(folder);
        Open(folder, 0777);
        const QString final = folder + QStringLiteral("/2009-3-5.BAK");
        QVERIFY(WriteText(final, QStringLiteral("an earlier backup of the same day")));

        const QString message = ClickBackup(folder);
        QVERIFY2(message.startsWith(TMaintenance::BackupOk) && message.contains(QStringLiteral("已验证")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("维修单 50")), qPrintable(message));
        QVERIFY(ReadAll(final).size() > 100000);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("2009-3-5.BAK")});
        QVERIFY(!QFileInfo::exists(Frm->Maintenance()->SpareFile()));
        QCOMPARE(Mode(folder), 0750);
        QCOMPARE(Mode(final), 0640);
        QCOMPARE(QFileInfo(folder).owner(), QStringLiteral("firebird"));
        QCOMPARE(Frm->Settings().LastPath, final);
    }

    // A backup that cannot be made leaves the earlier one byte for byte, and says why in words.
    void failedBackupKeepsEarlierOne_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("said");
        QTest::newRow("damaged database") << "damaged" << "已损坏";
        QTest::newRow("folder the server cannot reach") << "closed" << "数据库服务（系统用户 firebird）不能";
    }

    void failedBackupKeepsEarlierOne()
    {
        QFETCH(QString, failure);
        QFETCH(QString, said);
        StartServer();
        const QString outer = Program() + QStringLiteral("外层");
        const QString folder = outer + QStringLiteral("/备份");
        QDir().mkpath(folder);
        Open(outer, 0755);
        QString message = ClickBackup(folder);
        QVERIFY2(message.startsWith(TMaintenance::BackupOk), qPrintable(message));
        const QString final = folder + QStringLiteral("/2009-3-5.BAK");
        const QByteArray good = ReadAll(final);
        QVERIFY(!good.isEmpty());

        if (failure == QLatin1String("damaged")) {
            Frm.reset();
            QVERIFY(Damage(Data()));
            StartServer();
            // Named at start, before any backup.
            QTRY_VERIFY_WITH_TIMEOUT(!Frm->Notices().isEmpty(), 30000);
            QVERIFY2(Frm->Notices().last().contains(said), qPrintable(Frm->Notices().join('|')));
        } else {
            Open(outer, 0700);   // root's alone: the database server cannot get through
        }
        message = ClickBackup(folder);
        Open(outer, 0755);
        QVERIFY2(message.contains(said), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("以前的备份都原样保留")), qPrintable(message));
        QCOMPARE(ReadAll(final), good);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("2009-3-5.BAK")});
    }

    // A backup written whole that cannot be restored is kept as .BAD with the reason beside it.
    void unprovenBackupKeptAsBad()
    {
        const QString folder = Program() + QStringLiteral("备份");
        QDir().mkpath(folder);
        const QString closed = Program() + QStringLiteral("closed");
        QDir().mkpath(closed);
        Open(closed, 0700);
        TBackupPlan plan;
        plan.Database = Data();
        plan.Final = folder + QStringLiteral("/2009-3-5.BAK");
        plan.Spare = closed + QStringLiteral("/VERIFY.FDB");   // the server cannot restore there
        const TBackupOutcome o = RunVerifiedBackup(plan);
        QCOMPARE(int(o.Kind), int(TBackupOutcome::VerifyFailed));
        QVERIFY2(o.Message.contains(QStringLiteral("验证没有通过")), qPrintable(o.Message));
        QVERIFY(!QFileInfo::exists(plan.Final));
        QCOMPARE(o.File, BadName(plan.Final));
        QVERIFY(QFileInfo(o.File).size() > 100000);
        QVERIFY(ReadAll(BadReasonName(plan.Final)).contains("备份文件不能恢复"));
    }

    void gbakCounts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backup") << QStringList{"gbak:    writing data for table TB_A", "gbak:20000 records written",
                                               "gbak:25000 records written", "gbak:    writing index X",
                                               "gbak:    writing data for table TB_B", "gbak:0 records written"}
                                << false << "TB_A=25000 TB_B=0";
        QTest::newRow("restore, an empty table says nothing")
            << QStringList{"gbak:restoring data for table TB_A ", "gbak:   7 records restored ",
                           "gbak:restoring data for table TB_B "}
            << true << "TB_A=7 TB_B=0";
        QTest::newRow("a table named like the words") << QStringList{"gbak:    writing table TB_RECORDS",
                                                                      "gbak:    writing column RECORDS"}
                                                       << false << "";
    }

    void gbakCounts()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, restoring);
        QFETCH(QString, expected);
        const QHash<QString, qint64> counts = GbakCounts(lines, restoring);
        QStringList got;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            got << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        got.sort();
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
    }

    // A backup before an upgrade never takes the name of an earlier one.
    void upgradeBackupNamesNeverRepeat()
    {
        const QString folder = Program() + QStringLiteral("BEFORE-UPGRADE");
        QDir().mkpath(folder);
        const QDateTime now(QDate(2009, 3, 5), QTime(10, 30, 7));
        const QString first = TMaintenance::UpgradeBackupName(folder, now, 25);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("2009-3-5-103007-v25.BAK"));
        QVERIFY(WriteText(first, QStringLiteral("x")));
        const QString second = TMaintenance::UpgradeBackupName(folder, now, 25);
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("2009-3-5-103007-v25-2.BAK"));
        QVERIFY(WriteText(BadName(second), QStringLiteral("x")));
        QCOMPARE(QFileInfo(TMaintenance::UpgradeBackupName(folder, now, 25)).fileName(),
                 QStringLiteral("2009-3-5-103007-v25-3.BAK"));
    }

    // The program died at some moment of a restore; at its next start the database is online
    // and whole, and the notice says which copy is live. The original holds 50 orders, the
    // restored copy none.
    void interruptedRestoreSettledAtStart_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("restoredLive");
        QTest::newRow("restoring, before the swap") << "restoring" << false;
        QTest::newRow("old file moved aside, new one not in place") << "aside" << true;
        QTest::newRow("swap done") << "swapped" << true;
        QTest::newRow("swap done, restored copy spoiled") << "spoiled" << false;
    }

    void interruptedRestoreSettledAtStart()
    {
        QFETCH(QString, moment);
        QFETCH(bool, restoredLive);
        const QString target = Program() + QStringLiteral("DATA/DATA.restore.FDB");
        const QString kept = Program() + QStringLiteral("DATA/DATA-2009-3-5-103000.FDB");
        bool inUse = false;
        QString error;
        QVERIFY2(TMaintenance::ShutDown(Data(), &inUse, &error), qPrintable(error));   // as the restore does
        if (moment == QLatin1String("restoring")) {
            QVERIFY(WriteText(target, QStringLiteral("half a restore")));
            WriteJournal(QStringLiteral("restoring"), QString());
        } else {
            QVERIFY(QFile::copy(Empty->Path(), target));
            Open(target, 0666);
            WriteJournal(QStringLiteral("swapping"), kept);
            QVERIFY(QFile::rename(Data(), kept));
            if (moment != QLatin1String("aside"))
                QVERIFY(QFile::rename(target, Data()));
            if (moment == QLatin1String("spoiled")) {
                QFile::remove(Data());
                QVERIFY(WriteText(Data(), QStringLiteral("not a database")));
            }
        }

        StartServer();
        QVERIFY(!Frm->Notices().isEmpty());
        const QString notice = Frm->Notices().first();
        QVERIFY2(notice.contains(restoredLive ? QStringLiteral("现在使用的是恢复出的数据库")
                                              : QStringLiteral("现在使用的是恢复前原来的数据库")),
                 qPrintable(notice));
        QVERIFY(Frm->Listening());
        QCOMPARE(Orders(Data()), restoredLive ? 0 : 50);
        QVERIFY(!QFileInfo::exists(Program() + QStringLiteral("DATA/RESTORE.JOURNAL")));
        QVERIFY(!QFileInfo::exists(target));
        if (restoredLive)
            QCOMPARE(Orders(kept), 50);   // the original kept and online, to be looked into
        QVERIFY(CheckDatabase(Data()).Ok);
    }

    // The daily backup with the clock moved day by day, no real waiting: one backup a day at
    // the daily time, none twice, and the scheduled folder keeps exactly what the rotation keeps
    // (7 days, the newest of each week and month); the tray and the workstations are told.
    void scheduleKeepsTheRotation()
    {
        Clock::SetClockForTests(QDateTime(QDate(2009, 2, 27), QTime(9, 0)));
        QVERIFY(WriteText(Program() + QStringLiteral("server.xml"),
                          ServerXml(QStringLiteral("0"), Data(), QStringLiteral("  <backuptime>12:30</backuptime>\n"))));
        StartServer();
        const QString folder = Frm->Settings().ScheduledBackupFolder();
        Frm->ScheduleTick();   // what the timer does half a minute after the start
        QTRY_VERIFY_WITH_TIMEOUT(!Frm->Maintenance()->Busy() && !Frm->BackupOld(), 60000);   // the first start of a day
        QVERIFY(Frm->TrayText().contains(QStringLiteral("最近一次验证过的备份：2009-02-27 09:00")));
        for (QDate day(2009, 2, 27); day <= QDate(2009, 3, 8); day = day.addDays(1)) {
            Clock::SetClockForTests(QDateTime(day, QTime(12, 29)));
            Frm->ScheduleTick();
            QVERIFY(!Frm->Maintenance()->Busy() || day == QDate(2009, 2, 27));
            Clock::SetClockForTests(QDateTime(day, QTime(12, 31)));
            for (int i = 0; i < 2; ++i) {   // a second tick the same day starts nothing
                Frm->ScheduleTick();
                QTRY_VERIFY_WITH_TIMEOUT(!Frm->Maintenance()->Busy(), 60000);
            }
            QVERIFY2(Frm->Maintenance()->LastBackup().Ok(), qPrintable(Frm->Maintenance()->LastBackup().Message));
            QCOMPARE(Frm->Settings().LastVerified, QDateTime(day, QTime(12, 31)));
        }
        QStringList kept = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        kept.sort();
        QCOMPARE(kept, (QStringList{"2009-2-28.BAK", "2009-3-1.BAK", "2009-3-2.BAK", "2009-3-3.BAK", "2009-3-4.BAK",
                                    "2009-3-5.BAK", "2009-3-6.BAK", "2009-3-7.BAK", "2009-3-8.BAK"}));
        QVERIFY(Rec->Messages.isEmpty());   // nobody sits at the server: no boxes
        // The workstations read when the last verified backup was made.
        TFbConnection c;
        c.Attach(TTestDb::ServerLocation(Data()), DbAccount::UserName(), DbAccount::MasterPassword());
        QCOMPARE(ReadServerState(c).value(ServerState::LastVerifiedBackup), QStringLiteral("2009-03-08T12:31:00"));
        // Three days later with nothing verified: the tray warns.
        Clock::SetClockForTests(QDateTime(QDate(2009, 3, 11), QTime(8, 0)));
        QVERIFY(Frm->BackupOld());
        Clock::SetClockForTests(QDateTime(QDate(2009, 3, 5), QTime(10, 30)));
    }

    // A real Haskett killed with SIGKILL in the middle of a restore (the service still running
    // in the database server) and after it: started again, the database is online and whole,
    // and the notice says which copy is live. The moments inside the swap are the on-disk
    // states of interruptedRestoreSettledAtStart.
    void killedDuringRestore_data()
    {
        QTest::addColumn<bool>("afterSwap");
        QTest::newRow("killed while restoring") << false;
        QTest::newRow("killed after the swap") << true;
    }

    void killedDuringRestore()
    {
        QFETCH(bool, afterSwap);
        // A backup with other rows than the live database: 300 orders against 50.
        TTestDb big(QStringLiteral("BIG.FDB"), QStringList{QStringLiteral("--demo"), QStringLiteral("300")});
        QVERIFY2(big.Ok(), qPrintable(big.Error()));
        TBackupPlan plan = PlanFor(big.Path());
        QVERIFY2(RunVerifiedBackup(plan).Ok(), "backup of the 300 orders");

        const QString journal = Program() + QStringLiteral("DATA/RESTORE.JOURNAL");
        const QString target = Program() + QStringLiteral("DATA/DATA.restore.FDB");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TW_RESTORE_CHILD"), Program());
        env.insert(QStringLiteral("TW_RESTORE_BACKUP"), plan.Final);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        const auto kept = [&] {
            return !QDir(Program() + QStringLiteral("DATA")).entryList({QStringLiteral("DATA-*.FDB")}).isEmpty();
        };
        QElapsedTimer t;
        t.start();
        bool caught = false;
        while (t.elapsed() < 60000 && child.state() == QProcess::Running) {
            caught = afterSwap ? kept() && !QFileInfo::exists(journal)
                               : ReadAll(journal).startsWith("step=restoring") && QFileInfo::exists(target);
            if (caught)
                break;
            QThread::msleep(2);
        }
        QVERIFY2(caught, "the moment to kill at never came");
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));

        StartServer();
        QVERIFY(Frm->Listening());
        if (afterSwap) {
            QVERIFY(Frm->Notices().isEmpty());   // nothing was left half done
            QCOMPARE(Orders(Data()), 300);
        } else {
            QVERIFY(!Frm->Notices().isEmpty());
            QVERIFY2(Frm->Notices().first().contains(QStringLiteral("现在使用的是恢复前原来的数据库")),
                     qPrintable(Frm->Notices().first()));
            QCOMPARE(Orders(Data()), 50);
            QVERIFY(!QFileInfo::exists(journal));
        }
        QVERIFY(CheckDatabase(Data()).Ok);
    }

    // A backup from before an upgrade is restored and brought up to date before anyone works on
    // it, with its own backup first; the last backup stays the one the user restored from.
    void restoredOldBackupIsUpgraded()
    {
        TTestDb old(QStringLiteral("OLD.FDB"),
                    QStringList{QStringLiteral("--version"), QStringLiteral("25"), QStringLiteral("--demo"),
                                QStringLiteral("20")});
        QVERIFY2(old.Ok(), qPrintable(old.Error()));
        TBackupPlan plan = PlanFor(old.Path());
        plan.WholeSchema = false;
        const TBackupOutcome made = RunVerifiedBackup(plan);
        QVERIFY2(made.Ok(), qPrintable(made.Message + made.Detail));

        StartServer();
        QTRY_VERIFY_WITH_TIMEOUT(!Frm->Maintenance()->Busy(), 30000);
        Rec->Answers.enqueue(Haskett::TMsgAnswer::Yes);
        Frm->edtRecoverFile->setText(plan.Final);
        QTest::mouseClick(Frm->btnRecover, Qt::LeftButton);
        const auto version = [this] {
            TFbConnection c;
            c.Attach(Data(), DbAccount::UserName(), DbAccount::MasterPassword());
            return SchemaVersion(c);
        };
        QTRY_VERIFY_WITH_TIMEOUT(Rec->Messages.size() >= 2 && !Frm->Maintenance()->Busy()
                                     && Frm->Maintenance()->LastBackup().Ok(),
                                 120000);
        QTRY_COMPARE_WITH_TIMEOUT(version(), ProgramSchemaVersion(), 60000);
        QVERIFY2(Rec->Messages[1].Text.startsWith(TMaintenance::RestoreOk), qPrintable(Rec->Messages[1].Text));
        QCOMPARE(Orders(Data()), 20);
        // The sales of the new program work on it at once.
        TFbConnection c;
        c.Attach(TTestDb::ServerLocation(Data()), DbAccount::UserName(), DbAccount::MasterPassword());
        c.Execute(QStringLiteral("SELECT COUNT(COST_PRICE) FROM TB_SALES"));
        const QStringList before = QDir(Program() + QStringLiteral("DATA/BEFORE-UPGRADE")).entryList({QStringLiteral("*.BAK")});
        QCOMPARE(before, QStringList{QStringLiteral("2009-3-5-103000-v25.BAK")});
        QVERIFY(Frm->Listening());
        QVERIFY(!Frm->Settings().LastPath.contains(QStringLiteral("BEFORE-UPGRADE")));
    }
};

// The child of killedDuringRestore: Haskett's window on the program folder TW_RESTORE_CHILD,
// restoring TW_RESTORE_BACKUP as a user would, until the test kills it.
int RestoreChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TServerRecorder rec;
    rec.Answers.enqueue(Haskett::TMsgAnswer::Yes);
    TfrmHaskett frm(qEnvironmentVariable("TW_RESTORE_CHILD"));
    frm.edtRecoverFile->setText(qEnvironmentVariable("TW_RESTORE_BACKUP"));
    QTimer::singleShot(0, [&] { QTest::mouseClick(frm.btnRecover, Qt::LeftButton); });
    return app.exec();
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet("TW_RESTORE_CHILD"))
        return RestoreChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
