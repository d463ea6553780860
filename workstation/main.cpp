#include "Application.h"
#include "Chinese.h"
#include "ConPool.h"
#include "FbStopSignals.h"
#include "GlobalHead.h"
#include "Log.h"
#include "Mdi.h"
#include "Product.h"
#include "Session.h"
#include "StopSignals.h"
#include "WindowHead.h"

#include <QSessionManager>

namespace {

// The session and the pool's attachment, closed however the program ends: by the user, by
// a stop signal, at the session's end, or when the display goes (Qt's xcb plugin then calls
// exit(1) from inside the event loop, and the last will runs from exit's handlers).
void CloseDatabase()
{
    if (!Pool)
        return;
    try {
        LogOut(*Pool);
    } catch (const std::exception&) {
        // A server already gone: nothing left to end.
    }
    try {
        Pool->Close();
    } catch (const std::exception&) {
    }
}

void Stop(const QString& why)
{
    qCInfo(lcStart).noquote() << QStringLiteral("Wrenfield 退出：%1").arg(why);
    // exit, not quit: quit would first ask the windows to close, and the main window asks
    // the user. Every event loop running (a dialog's too) ends.
    QCoreApplication::exit(0);
}

}   // namespace

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QApplication::setApplicationName(ProductName());
    Chinese::Install(&app);   // Qt's own dialogs and dates in Chinese, whatever the system says
    // Before anything is attached, so that the client library chains to our handlers.
    StopSignals::TNotifier* stop = StopSignals::Install();
    FbKeepStopSignals();
    // The program folder, the pool and the settings first; the windows take them from there.
    if (!StartUp(QString()))
        return 1;
    Log::Install(AppPath + QStringLiteral("Wrenfield.log"));
    qCInfo(lcStart).noquote() << QStringLiteral("Wrenfield 启动，程序目录 %1").arg(AppPath);
    StopSignals::SetLastWill(CloseDatabase);
    struct TEnd {
        ~TEnd()
        {
            StopSignals::RunLastWill();
            StopSignals::Disarm();
        }
    } end;
    QObject::connect(stop, &StopSignals::TNotifier::StopRequested, &app,
                     [](int signal) { Stop(QStringLiteral("收到信号 %1").arg(signal)); });
    // The desktop session ends: the database is closed while the network still stands.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [](QSessionManager&) { Stop(QStringLiteral("桌面会话结束")); });
    TfrmMdi main;
    if (!main.Created())
        return 1;
    // The login comes before the main window ever appears; giving up ends the program.
    if (!main.Login() || StopSignals::Received())
        return 0;
    // The login attached the pool, and the client library took the signals then.
    StopSignals::Retake();
    main.showMaximized();
    return app.exec();
}
