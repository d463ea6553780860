// The stop signals with the Firebird client library in the process. Each case runs in a child
// process of this program ("--child SIGNAL retake|chain LOCATION"), since a stop signal is taken once per
// process: it attaches, is sent the signal, and reports on stdout whether the signal reached
// the event loop, whether its attachment still answers (the client library's own handler
// would have shut it) and whether a second signal at once was ignored. "chain" leaves the
// library's handler in place, which then passes the signal on to ours and must be vetoed.
#include "ConPool.h"
#include "FbClient.h"
#include "FbStopSignals.h"
#include "StopSignals.h"
#include "TestDb.h"

#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

void Say(const char* key, bool value)
{
    std::printf("%s=%d\n", key, value ? 1 : 0);
    std::fflush(stdout);
}

int RunChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int signal = QString::fromLatin1(argv[2]).toInt();
    const bool retake = qstrcmp(argv[3], "retake") == 0;
    const QString location = QString::fromLocal8Bit(argv[4]);
    StopSignals::TNotifier* stop = StopSignals::Install();
    Say("veto", FbKeepStopSignals());
    TFbConnection db;
    try {
        db.Attach(location, TConPool::UserName, TConPool::Password);
    } catch (const std::exception& e) {
        std::printf("attach failed: %s\n", FbErrorText(e).toUtf8().constData());
        return 1;
    }
    // The library took the signals at this first attachment; Retake takes them back.
    Say("library_took", !StopSignals::Installed(signal));
    if (retake) {
        StopSignals::Retake();
        Say("ours_after_retake", StopSignals::Installed(signal));
    }

    int received = 0;
    QObject::connect(stop, &StopSignals::TNotifier::StopRequested, &app, [&](int s) {
        received = s;
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [signal] { kill(getpid(), signal); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    app.exec();
    Say("reached_event_loop", received == signal);
    // The library's shutdown runs on a thread of its own once its handler has run: give it
    // the time to do its harm if the veto failed.
    QThread::msleep(500);
    bool answers = false;
    try {
        answers = db.Execute(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).At(0, 0).AsInt64() == 1;
    } catch (const std::exception&) {
    }
    Say("attachment_answers", answers);
    kill(getpid(), signal);   // within the grace time: the stop already under way goes on
    Say("second_ignored", true);
    db.Detach();
    return 0;
}

// "--hang": a program whose stop never finishes; it says "ready" and waits.
int RunHanging(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    StopSignals::Install();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

}   // namespace

class TStopSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void signalStopsThroughTheEventLoop_data();
    void signalStopsThroughTheEventLoop();
    void secondSignalEndsAHangingStopAfterTheGrace();
};

void TStopSignalsTest::signalStopsThroughTheEventLoop_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("retake");
    // The library's own handler takes SIGTERM and SIGINT at the first attachment.
    QTest::newRow("SIGTERM, taken back") << int(SIGTERM) << true;
    QTest::newRow("SIGTERM, library's handler chaining") << int(SIGTERM) << false;
    QTest::newRow("SIGINT, library's handler chaining") << int(SIGINT) << false;
    QTest::newRow("SIGHUP, left alone by the library") << int(SIGHUP) << true;
}

void TStopSignalsTest::signalStopsThroughTheEventLoop()
{
    QFETCH(int, signal);
    QFETCH(bool, retake);
    TTestDb db;
    QVERIFY2(db.Ok(), qPrintable(db.Error()));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::number(signal),
                 retake ? QStringLiteral("retake") : QStringLiteral("chain"), db.Location()});
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);   // not ended by the signal
    QVERIFY2(child.exitCode() == 0, qPrintable(out));
    QStringList expected = {QStringLiteral("veto=1"), QStringLiteral("reached_event_loop=1"), QStringLiteral("attachment_answers=1"),
                            QStringLiteral("second_ignored=1")};
    if (signal != SIGHUP)
        expected << QStringLiteral("library_took=1");
    if (retake)
        expected << QStringLiteral("ours_after_retake=1");
    for (const QString& line : expected)
        QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral(" missing in:\n") + out));
}

void TStopSignalsTest::secondSignalEndsAHangingStopAfterTheGrace()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hang")});
    QVERIFY(child.waitForReadyRead(10000));
    QElapsedTimer sinceFirst;
    kill(pid_t(child.processId()), SIGTERM);
    sinceFirst.start();
    QVERIFY(!child.waitForFinished(1000));   // the first one asks; nothing listens here
    kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(!child.waitForFinished(1000));   // a second one within the grace time: ignored
    QTest::qWait(int(StopSignals::StopGraceMs - sinceFirst.elapsed()) + 300);
    kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 128 + SIGTERM);
}

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--hang") == 0)
        return RunHanging(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    QCoreApplication app(argc, argv);
    TStopSignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stopsignals.moc"
