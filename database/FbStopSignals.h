#pragma once
// The Firebird client library's own answer to SIGINT and SIGTERM, vetoed: the programs stop on
// those signals themselves (core/StopSignals.h), closing their attachments in order.
#include <QString>

// Registers the veto. False with the reason when the library refuses the callback.
bool FbKeepStopSignals(QString* error = nullptr);
