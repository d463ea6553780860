#include "FbStopSignals.h"

#include <ibase.h>

namespace {

// Firebird's doc/README.fb_shutdown (2.5 and later, unchanged in 3.0): the client library
// catches SIGINT and SIGTERM (POSIX only) and calls fb_shutdown with reason
// fb_shutrsn_signal, which detaches every attachment of the process; a callback registered
// with fb_shut_confirmation that returns non-zero means "shutdown will not be performed".
// The library's handler chains to one installed before it, so ours still sees the signal.
int VetoSignalShutdown(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

}   // namespace

bool FbKeepStopSignals(QString* error)
{
    static bool registered = false;
    if (registered)
        return true;
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, VetoSignalShutdown, fb_shut_confirmation, nullptr);
    if (status[0] == 1 && status[1] != 0) {
        if (error)
            *error = QStringLiteral("Firebird 客户端拒绝了关闭回调（错误码 %1）").arg(status[1]);
        return false;
    }
    registered = true;
    return true;
}
