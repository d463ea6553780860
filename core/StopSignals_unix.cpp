// The stop signals on Unix: the self-pipe. The handler does only what is safe in a signal
// handler (clock_gettime, write, _exit); the rest happens on the event loop.
#include "StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace StopSignals {
namespace {

const int Signals[] = {SIGTERM, SIGINT, SIGHUP};

int Pipe[2] = {-1, -1};
std::atomic<int> ReceivedSignal{0};
std::atomic<long long> FirstMs{0};   // when the first stop signal came; 0: none yet
TNotifier* Notifier = nullptr;


long long NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000 + 1;   // never 0
}

void OnSignal(int signal)
{
    const int savedErrno = errno;
    const long long now = NowMs();
    long long first = 0;
    if (FirstMs.compare_exchange_strong(first, now)) {
        ReceivedSignal = signal;
        const char byte = char(signal);
        if (write(Pipe[1], &byte, 1) < 0) {
            // The pipe is full or gone: a stop is already on its way.
        }
    } else if (now - first >= StopGraceMs) {
        _exit(128 + signal);
    }
    errno = savedErrno;
}

void Take(int signal)
{
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : Signals)
        sigaddset(&sa.sa_mask, s);
    sa.sa_flags = SA_RESTART;
    sigaction(signal, &sa, nullptr);
}


}   // namespace

TNotifier* Install()
{
    if (Notifier)
        return Notifier;
    Notifier = new TNotifier;
    Notifier->setParent(QCoreApplication::instance());
    if (pipe(Pipe) != 0)
        return Notifier;   // no pipe, no handlers: the signals keep their default action
    for (int fd : Pipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    auto* reader = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, Notifier);
    QObject::connect(reader, &QSocketNotifier::activated, Notifier, [] {
        char buffer[16];
        while (read(Pipe[0], buffer, sizeof buffer) > 0) {
        }
        emit Notifier->StopRequested(ReceivedSignal);
    });
    for (int s : Signals)
        Take(s);
    return Notifier;
}

void Retake()
{
    if (!Notifier || Pipe[0] < 0)
        return;
    for (int s : Signals)
        if (!Installed(s))
            Take(s);
}

int Received()
{
    return ReceivedSignal;
}

bool Installed(int signal)
{
    struct sigaction sa {};
    if (sigaction(signal, nullptr, &sa) != 0)
        return false;
    return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == OnSignal;
}
}   // namespace StopSignals
