#pragma once
// Whether a database file can serve the workshop: it attaches, it is online, it holds every
// table of the schema and the administrator's account. A restore checks its new file with
// it before that file replaces the live database.
#include <QString>
#include <QStringList>
#include <QVector>

struct TTableCount {
    QString Table;   // TB_REPAIR
    QString Caption;   // 维修单
    qint64 Rows = 0;
};

struct TDbCheck {
    bool Ok = false;
    QString Reason;   // why not, in Chinese, with the server's text where it has one
    QVector<TTableCount> Counts;   // rows of the main tables, when Ok
    QString CountsText() const;   // "员工 21，维修单 300，…"
};

// file: a path on the machine of the database server, attached through the local server.
// wholeSchema: it must hold every table of this program's schema (a database to serve); false
// for a copy of a database of an older schema (the backup before an upgrade).
TDbCheck CheckDatabase(const QString& file, bool wholeSchema = true);

// The tables of database/schema.sql, as the program was built with it.
QStringList SchemaTables();

// Who and what a restore's log row names.
inline const QString RestoreLogEmployee = QStringLiteral("服务器");
inline const QString RestoreLogFunction = QStringLiteral("数据库维护");
// Adds the operation log's row of a restore to the database file that has just replaced the
// live one: 恢复, by the server, naming the backup file and what came back. A database from
// before the log (no TB_OPLOG) gets none. False with the server's text when the row could not
// be written; the restore stands either way.
bool LogRestore(const QString& file, const QString& backupFile, const QString& counts, QString* error);
