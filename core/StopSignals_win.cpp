// The stop requests on Windows: the console's Ctrl+C, Ctrl+Break, close, logoff and shutdown
// through SetConsoleCtrlHandler (a handler that runs on a thread of its own), and the session's
// end through WM_ENDSESSION, after which Windows ends the process as soon as the message has
// been answered: the last will runs right there.
#include "StopSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <windows.h>

namespace StopSignals {
namespace {

std::atomic<int> ReceivedSignal{0};
std::atomic<long long> FirstMs{0};
TNotifier* Notifier = nullptr;


long long NowMs()
{
    return (long long)GetTickCount64() + 1;
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    const long long now = NowMs();
    long long first = 0;
    if (FirstMs.compare_exchange_strong(first, now)) {
        ReceivedSignal = int(event) + 1;
        QMetaObject::invokeMethod(
            Notifier, [] { emit Notifier->StopRequested(ReceivedSignal); }, Qt::QueuedConnection);
    } else if (now - first >= StopGraceMs) {
        _exit(128 + int(event));
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process when this returns: give the event loop its time.
        for (int i = 0; i < (StopGraceMs - 500) / 50 && WillArmed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return TRUE;
}

class TEndSessionFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam && WillArmed()) {
            RunLastWill();
            _exit(0);   // Windows ends the process once the message is answered in any case
        }
        return false;
    }
};


}   // namespace

TNotifier* Install()
{
    if (Notifier)
        return Notifier;
    Notifier = new TNotifier;
    Notifier->setParent(QCoreApplication::instance());
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    static TEndSessionFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    return Notifier;
}

void Retake()
{
    // The client library installs nothing on Windows that would take these events away.
}

int Received()
{
    return ReceivedSignal;
}

bool Installed(int)
{
    return Notifier != nullptr;
}

}   // namespace StopSignals
