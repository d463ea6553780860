#pragma once
// How the programs learn that they are to end from outside: a stop signal (SIGTERM from a
// shutdown or a logout, SIGINT, SIGHUP when the terminal goes), the console's Ctrl+C or close
// on Windows, or the session's end. The handler itself only records the signal and wakes the
// event loop (a byte down a pipe on Unix); StopRequested then comes on the main thread, where
// the program closes its attachments and leaves its event loop.
//
// The Firebird client library takes SIGINT and SIGTERM for itself when the first database or
// service is attached (found with sigaction: at load and at fb_get_master_interface nothing is
// installed, after the first attach, even a failed one, its handler is). Its handler shuts every
// attachment of the process and leaves the program running. Both programs therefore install
// these handlers before anything is attached (the library then chains to them), veto its own
// shutdown (FbKeepStopSignals in database/), and take the handlers back after the first
// attachment (Retake).
//
// A second signal while the program is stopping is ignored for StopGraceMs; one after that
// ends the process at once (_exit with 128 + the signal), for a stop that hangs.
#include <QObject>

#include <functional>

namespace StopSignals {
constexpr int StopGraceMs = 5000;

class TNotifier : public QObject {
    Q_OBJECT
signals:
    void StopRequested(int signal);
};

// Installs the handlers once and returns the object that reports them; later calls return
// the same object.
TNotifier* Install();
// Takes the handlers back from a library that replaced them since Install. Nothing before
// Install.
void Retake();
// The signal that asked the program to stop, 0 while none did.
int Received();
// Whether our handler is the one installed for signal (always true on Windows).
bool Installed(int signal);

// What must happen before the process ends however it ends: the attachments closed, the
// restore's database brought online. Runs at most once, on the thread that ends the program;
// also when something calls exit() while the program still runs (Qt's xcb plugin does when
// its display is gone), where the process then ends with code 0 without the rest of exit's
// work, which would tear down libraries under live objects; likewise on Windows at the
// session's end (WM_ENDSESSION). From those paths the will is the last thing the process does.
// Disarm when main returns.
void SetLastWill(std::function<void()> will);
void RunLastWill();
void Disarm();
bool WillArmed();   // a will is set and main has not returned
}   // namespace StopSignals
