#pragma once
// What the server program tells the workstations through the database (TB_SERVER_STATE,
// schema version 27): one text per name. Haskett writes as SYSDBA; the workstations' own
// database user may only read it, which they do at login.
#include <QDateTime>
#include <QHash>
#include <QString>

class TFbConnection;

namespace ServerState {
// The date and time of the last backup that was verified, as IsoTime writes it.
inline const QString LastVerifiedBackup = QStringLiteral("LAST_VERIFIED_BACKUP");
// What the server's check found wrong with the database, in Chinese; empty or no row while
// the database checked whole.
inline const QString Damaged = QStringLiteral("DAMAGED");
// A last verified backup older than this is pointed out: by the server's tray and at the
// workstations' login.
constexpr int BackupWarnDays = 2;
// The longest value the table keeps, in characters.
constexpr int ValueChars = 500;

// A moment as the values hold it: yyyy-MM-ddTHH:mm:ss, local time.
QString IsoTime(const QDateTime& t);
// The moment of such a text; invalid for anything else (empty included).
QDateTime ParseIsoTime(const QString& text);
}   // namespace ServerState

// Sets name to value (UPDATE OR INSERT), CHANGED the clock's now, in a transaction of its
// own. A value longer than ServerState::ValueChars is cut there, ending in "…". Throws
// TFbError, also on a database older than version 27, which has no table for it.
void WriteServerState(TFbConnection& connection, const QString& name, const QString& value);
// Every name and its value (NULL as empty text); empty on a database older than version 27.
// Throws TFbError.
QHash<QString, QString> ReadServerState(TFbConnection& connection);
