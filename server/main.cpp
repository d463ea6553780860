// Haskett: the server program. It starts hidden in the notification area; "--show" opens
// its window at once. Where there is no notification area the window opens at start: hidden
// there, the server could be neither seen nor ended.
#include "Chinese.h"
#include "FbStopSignals.h"
#include "Handshake.h"
#include "Log.h"
#include "Main.h"
#include "Maintenance.h"
#include "Settings.h"
#include "StopSignals.h"

#include <QApplication>
#include <QSessionManager>

namespace {

void Stop(const QString& why)
{
    qCInfo(lcStart).noquote() << QStringLiteral("Haskett 退出：%1").arg(why);
    // exit, not quit: quit would first ask the window to close, which hides it or asks the
    // user. The window's destructor then stops the handshake and ends a running restore.
    QCoreApplication::exit(0);
}

}   // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Haskett"));
    Chinese::Install(&app);   // Qt's own dialogs and dates in Chinese, whatever the system says
    QApplication::setQuitOnLastWindowClosed(false);   // the window only hides
    // Before anything is attached, so that the client library chains to our handlers.
    StopSignals::TNotifier* stop = StopSignals::Install();
    FbKeepStopSignals();
    Log::Install(WithTrailingSeparator(QCoreApplication::applicationDirPath()) + QStringLiteral("Haskett.log"));
    QObject::connect(stop, &StopSignals::TNotifier::StopRequested, &app,
                     [](int signal) { Stop(QStringLiteral("收到信号 %1").arg(signal)); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [](QSessionManager&) { Stop(QStringLiteral("桌面会话结束")); });
    TfrmHaskett frm;
    // Ended from inside (the display gone, Qt's xcb plugin calling exit): the window never
    // reaches its destructor, so its duties are done here. The process ends right after.
    StopSignals::SetLastWill([&frm] {
        frm.Handshake()->Stop();
        delete frm.Maintenance();   // brings the live database online when a restore runs
    });
    // The start-up attached to the database, and the client library took the signals then.
    StopSignals::Retake();
    QObject::connect(&frm, &TfrmHaskett::Quit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (QApplication::arguments().contains(QStringLiteral("--show")) || !TfrmHaskett::HasTray())
        frm.popSettingClick();
    const int code = StopSignals::Received() ? 0 : app.exec();
    StopSignals::Disarm();   // the window's destructor does the rest, in order
    return code;
}
