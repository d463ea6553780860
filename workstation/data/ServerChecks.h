#pragma once
// What the login asks of the database before and after the operator's password: whether the
// database's schema is the one this program was built for, and what the server program has
// found out about the database (its last verified backup, damage). Plain functions over the
// pool; the login window and the main window show what they return.
#include "ServerState.h"

#include <QDateTime>
#include <QString>

class TConPool;

// ---- The schema version, before any login procedure runs --------------------------------
enum class TSchemaFit {
    Same,   // the database is the program's version: the login may go on
    DatabaseNewer,   // a newer program made it: this workstation must be updated
    DatabaseOlder,   // the server has not upgraded it yet (a restored old backup, say)
    Unreadable   // its version cannot be read: not this system's database, or no rights
};
struct TSchemaCheck {
    TSchemaFit Fit = TSchemaFit::Unreadable;
    int Database = 0;   // the database's version; 0 when unreadable
    int Program = 0;   // the program's own
    QString Error;   // Unreadable: the database's own text
};
// Reads the version of the database the pool is attached to and compares it with the
// program's; never throws (an error is Unreadable). Reads only.
TSchemaCheck CheckSchemaVersion(TConPool& pool);
// What the user is told when the login is refused; empty for Same.
QString SchemaRefusalText(const TSchemaCheck& check);

// ---- What the server says, after a successful login -------------------------------------
struct TServerNotes {
    QString Damaged;   // the server's description of the damage; empty: checked whole
    QDateTime LastVerifiedBackup;   // invalid: none recorded (or not readable as a moment)
    QString Error;   // the state could not be read: the database's text; nothing else is known
};
// Reads TB_SERVER_STATE; a database without it says nothing. Never throws.
TServerNotes ReadServerNotes(TConPool& pool);
// Backups older than this are pointed out (the server's tray uses the same).
constexpr int BackupWarnDays = ServerState::BackupWarnDays;
// The warning for a damaged database; empty when the server found none.
QString DamagedText(const TServerNotes& notes);
// The status-bar line about the backups at now: none verified, or the last verified more than
// BackupWarnDays ago, or the state not readable; empty while the last one is recent.
QString BackupNote(const TServerNotes& notes, const QDateTime& now);
