// The last will, the same on every platform; the stop requests themselves are in
// StopSignals_unix.cpp and StopSignals_win.cpp.
#include "StopSignals.h"

#include <atomic>
#include <cstdlib>

namespace StopSignals {
namespace {

std::function<void()> Will;
std::atomic<bool> WillRan{false};
std::atomic<bool> Armed{false};
bool AtExitRegistered = false;

void AtExit()
{
    // exit() called while the program runs: its objects are alive and some library's static
    // destructors would run under them. The will closes what the database server must see
    // closed; the rest ends here.
    if (!Armed)
        return;
    RunLastWill();
    std::_Exit(0);
}

}   // namespace

void SetLastWill(std::function<void()> will)
{
    Will = std::move(will);
    WillRan = false;
    Armed = true;
    if (!AtExitRegistered) {
        // Registered after the libraries' own handlers, so it runs before them.
        std::atexit(AtExit);
        AtExitRegistered = true;
    }
}

void RunLastWill()
{
    if (WillRan.exchange(true))
        return;
    if (Will)
        Will();
}

void Disarm()
{
    Armed = false;
}

bool WillArmed()
{
    return Armed;
}

}   // namespace StopSignals
