// The database server opened to the shop's network (scripts/setup --lan) refuses a client
// that does not encrypt the wire, and the workstation's attachments do encrypt it. Shown on a
// Firebird server of the test's own, in a network namespace of its own with two addresses it
// makes itself (a veth pair), so that the real network and the shared server are never
// touched. Needs root; skips where the namespace or the second server cannot be made.
#include "ConPool.h"
#include "DbAccount.h"
#include "FbClient.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <firebird/Interface.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const char ServerAddress[] = "10.200.7.1";
const char ClientAddress[] = "10.200.7.2";
const QString FirebirdHome = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// Runs a command to its end; its output on failure.
bool Run(const QString& program, const QStringList& args, QString* out, const QByteArray& input = QByteArray(),
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted()) {
        *out = program + QStringLiteral(": cannot start");
        return false;
    }
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Listening(const char* address, int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

bool CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(QFileInfo(from).canonicalFilePath(), to);
}

// An attachment with the configuration text given instead of the workstation's: what a
// client of another make (or a careless setting) sends. 0 when it attached, else the first
// error code of the status vector.
intptr_t AttachWith(const QString& location, const QByteArray& config, QString* text)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper s(master->getStatus());
    try {
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&s, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&s, isc_dpb_user_name, DbAccount::UserName().toUtf8().constData());
        dpb->insertString(&s, isc_dpb_password, DbAccount::MasterPassword().toUtf8().constData());
        dpb->insertString(&s, isc_dpb_config, config.constData());
        IProvider* prov = master->getDispatcher();
        IAttachment* att = prov->attachDatabase(&s, location.toUtf8().constData(), dpb->getBufferLength(&s),
                                                dpb->getBuffer(&s));
        att->detach(&s);
        prov->release();
        dpb->dispose();
        s.dispose();
        return 0;
    } catch (const FbException& e) {
        char buf[512] = {};
        master->getUtilInterface()->formatStatus(buf, sizeof buf - 1, e.getStatus());
        *text = QString::fromUtf8(buf);
        const intptr_t code = e.getStatus()->getErrors()[1];
        s.dispose();
        return code;
    }
}

}   // namespace

class TestLan : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FRoot;   // the second server's FIREBIRD root
    std::unique_ptr<QProcess> FServer;
    QString FData;   // the database as that server sees it

    QString Location() const { return QLatin1String(ServerAddress) + QStringLiteral("/3050:") + FData; }

    // The server's root: Debian's files, our copies of the settings and of the security
    // database (SYSDBA with the master password), the --lan edit, its own lock folder.
    QString MakeRoot()
    {
        const QString r = FRoot->path();
        for (const char* link : {"plugins", "intl", "UDF", "lib", "include", "firebird.msg"})
            if (!QFile::link(FirebirdHome + QLatin1Char('/') + QLatin1String(link), r + QLatin1Char('/') + QLatin1String(link)))
                return QStringLiteral("cannot link %1").arg(QLatin1String(link));
        for (const char* conf : {"firebird.conf", "plugins.conf", "fbtrace.conf", "databases.conf"})
            if (!CopyFile(QStringLiteral("/etc/firebird/3.0/") + QLatin1String(conf), r + QLatin1Char('/') + QLatin1String(conf)))
                return QStringLiteral("cannot copy %1").arg(QLatin1String(conf));
        if (!CopyFile(QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"), r + QStringLiteral("/security3.fdb")))
            return QStringLiteral("cannot copy the security database");
        QDir(r).mkpath(QStringLiteral("lock"));
        QDir(r).mkpath(QStringLiteral("data"));
        // Firebird 3 requires encryption by default; a server set to let plain clients in
        // (and listening on localhost only, as Debian's does) is what the edit must mend.
        {
            QFile loose(r + QStringLiteral("/firebird.conf"));
            if (!loose.open(QIODevice::Append))
                return QStringLiteral("cannot extend firebird.conf");
            loose.write("\nWireCrypt = Enabled\nRemoteBindAddress = localhost\n");
        }
        QString out;
        if (!Run(QStringLiteral("bash"), {QStringLiteral(TARNWELL_SOURCE_DIR "/scripts/lan-config"), r + QStringLiteral("/firebird.conf")},
                 &out))
            return QStringLiteral("lan-config: ") + out;
        QFile conf(r + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::Append))
            return QStringLiteral("cannot extend firebird.conf");
        conf.write(QStringLiteral("RemoteServicePort = 3050\nSecurityDatabase = %1/security3.fdb\n").arg(r).toUtf8());
        conf.close();
        // The alias too, in its place: a second line of the same alias is an error.
        QFile dbs(r + QStringLiteral("/databases.conf"));
        if (!dbs.open(QIODevice::ReadWrite))
            return QStringLiteral("cannot open databases.conf");
        QString aliases = QString::fromUtf8(dbs.readAll());
        aliases.replace(QRegularExpression(QStringLiteral("^security\\.db\\s*=.*$"), QRegularExpression::MultilineOption),
                        QStringLiteral("security.db = %1/security3.fdb").arg(r));
        dbs.resize(0);
        dbs.seek(0);
        dbs.write(aliases.toUtf8());
        return QString();
    }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("the LAN test makes a network namespace and needs root");
        if (DbAccount::MasterPassword().isEmpty())
            QSKIP("no master password file (run scripts/setup)");
        if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")) || !QDir(FirebirdHome).exists())
            QSKIP("no Firebird server program to run a second server with");
        // This test program alone moves into a network of its own, with everything it starts.
        if (::unshare(CLONE_NEWNET) != 0)
            QSKIP(qPrintable(QStringLiteral("cannot make a network namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
        QString out;
        const QStringList steps[] = {
            {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
            {QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("twlan0"), QStringLiteral("type"), QStringLiteral("veth"),
             QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("twlan1")},
            {QStringLiteral("addr"), QStringLiteral("add"), QLatin1String(ServerAddress) + QStringLiteral("/24"), QStringLiteral("dev"),
             QStringLiteral("twlan0")},
            {QStringLiteral("addr"), QStringLiteral("add"), QLatin1String(ClientAddress) + QStringLiteral("/24"), QStringLiteral("dev"),
             QStringLiteral("twlan1")},
            {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("twlan0"), QStringLiteral("up")},
            {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("twlan1"), QStringLiteral("up")},
        };
        for (const QStringList& step : steps)
            if (!Run(QStringLiteral("ip"), step, &out))
                QSKIP(qPrintable(QStringLiteral("cannot make the test network (ip %1): %2").arg(step.join(QLatin1Char(' ')), out)));

        FRoot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarnwell-lan-XXXXXX"));
        QVERIFY(FRoot->isValid());
        const QString problem = MakeRoot();
        if (!problem.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot prepare a second Firebird server: ") + problem));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), FRoot->path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FRoot->path() + QStringLiteral("/lock"));
        env.insert(QStringLiteral("FIREBIRD_TMP"), FRoot->path() + QStringLiteral("/lock"));
        FServer = std::make_unique<QProcess>();
        FServer->setProcessEnvironment(env);
        FServer->setProcessChannelMode(QProcess::MergedChannels);
        FServer->start(QStringLiteral("/usr/sbin/firebird"), QStringList());
        if (!FServer->waitForStarted())
            QSKIP("cannot start a second Firebird server");
        for (int i = 0; i < 200 && !Listening(ServerAddress, 3050) && FServer->state() == QProcess::Running; ++i)
            QThread::msleep(50);
        if (!Listening(ServerAddress, 3050) && Listening("127.0.0.1", 3050))
            QFAIL("the server listens on localhost only: the LAN edit did not open it to the network");
        if (!Listening(ServerAddress, 3050))
            QSKIP(qPrintable(QStringLiteral("the second Firebird server does not listen: ")
                             + QString::fromUtf8(FServer->readAll())));

        // Its database, made over the LAN address by Firebird's own tool (which encrypts).
        FData = FRoot->path() + QStringLiteral("/data/lan.fdb");
        QProcessEnvironment isql = QProcessEnvironment::systemEnvironment();
        isql.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        isql.insert(QStringLiteral("ISC_PASSWORD"), DbAccount::MasterPassword());
        QVERIFY2(Run(QStringLiteral("isql-fb"), {QStringLiteral("-q")}, &out,
                     QStringLiteral("CREATE DATABASE '%1';\nCREATE TABLE T (N INTEGER);\nINSERT INTO T VALUES (7);\nCOMMIT;\n")
                         .arg(Location())
                         .toUtf8(),
                     isql)
                     && !out.contains(QLatin1String("SQLSTATE")),
                 qPrintable(out));
    }

    void cleanupTestCase()
    {
        if (FServer && FServer->state() != QProcess::NotRunning) {
            FServer->terminate();   // ours, by its pid
            if (!FServer->waitForFinished(10000)) {
                FServer->kill();
                FServer->waitForFinished(5000);
            }
        }
        FServer.reset();
        FRoot.reset();
    }

    // The workstation's pool attaches over the LAN address to a server that requires
    // encryption, which it can only do encrypted; it asks for encryption itself.
    void poolAttachesEncrypted()
    {
        QVERIFY2(QString::fromLatin1(TFbConnection::AttachConfig())
                     .contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*WireCrypt\\s*=\\s*(Enabled|Required)\\s*($|\\n)"))),
                 TFbConnection::AttachConfig().constData());
        TConPool pool;
        pool.Open(Location());
        const TFbResult r = pool.Connection().Execute(
            QStringLiteral("SELECT (SELECT N FROM T), RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), "
                           "RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') FROM RDB$DATABASE"));
        QCOMPARE(r.At(0, 0).AsInt64(), qint64(7));
        QVERIFY2(r.At(0, 1).AsString().startsWith(QStringLiteral("10.200.7.")), qPrintable(r.At(0, 1).AsString()));
        QCOMPARE(r.At(0, 2).AsString().trimmed(), QStringLiteral("TRUE"));
        pool.Close();
    }

    // Any client that encrypts gets in; one that turns encryption off is refused by the
    // server, with Firebird's own reason.
    void encryptionRequired_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("attaches");
        QTest::newRow("the workstation's") << TFbConnection::AttachConfig() << true;
        QTest::newRow("enabled") << QByteArray("WireCrypt = Enabled") << true;
        QTest::newRow("required") << QByteArray("WireCrypt = Required") << true;
        QTest::newRow("disabled") << QByteArray("WireCrypt = Disabled") << false;
    }

    void encryptionRequired()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, attaches);
        QString text;
        const intptr_t code = AttachWith(Location(), config, &text);
        if (attaches) {
            QVERIFY2(code == 0, qPrintable(text));
            return;
        }
        QVERIFY(code != 0);
        QVERIFY2(code == isc_wirecrypt_incompatible || text.contains(QLatin1String("encrypt"), Qt::CaseInsensitive),
                 qPrintable(text));
    }
};

QTEST_MAIN(TestLan)
#include "tst_lan.moc"
