#pragma once
// A backup that proves itself: written under a temporary name in its folder, restored to a
// spare file, validated and counted against what the backup wrote, and only then renamed to
// its own name. A failure never touches an earlier backup: a backup that could not be written
// leaves nothing, one that does not check out is kept as <name>.BAD with the reason beside it.
//
// Everything here is synchronous and runs the database server's services one after another;
// TMaintenance runs it on a worker thread. cancel is looked at every second or so.
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

using TProgress = std::function<void(const QString& line)>;

struct TFolderCheck {
    bool Ok = false;
    QString Reason;   // in Chinese: what is wrong and what to change
};
// Makes the folder if need be and checks that the database server can write into it and this
// program can rename and remove there. Where this program may, the folder is given to the
// database server's account with mode 0750 (nobody else reads the shop's data).
TFolderCheck CheckBackupFolder(const QString& folder);

struct TQuickCheck {
    bool Ok = false;
    bool Damaged = false;   // the validation found errors (otherwise it could not run)
    QString Reason;   // in Chinese
    QString Detail;   // the lines of the validation that name the damage, or the server's text
};
// The server's online validation of every table and index of a live database: a page that
// cannot be read is named here rather than by a backup that stops half way.
TQuickCheck QuickCheck(const QString& database, const TProgress& progress = {},
                       const std::atomic<bool>* cancel = nullptr);

struct TBackupPlan {
    QString Database;   // the live database
    QString Final;   // the backup's own name
    QString Spare;   // where the verification restores to (beside the database)
    bool CheckFirst = true;   // run QuickCheck on the live database before the backup
    bool WholeSchema = true;   // false: a database of an older schema (before its upgrade)
};

struct TBackupOutcome {
    enum TKind { Verified, FolderRefused, Damaged, BackupFailed, VerifyFailed, Cancelled };
    TKind Kind = BackupFailed;
    QString Message;   // in Chinese, for the user
    QString Detail;   // the server's text, for 详细信息 and the log
    QString File;   // the backup (Verified) or the kept .BAD file (VerifyFailed)
    QString Counts;   // "维修单 300，…" of the verified copy
    qint64 Bytes = 0;
    double BackupSeconds = 0;   // writing the backup
    double TotalSeconds = 0;   // with the checks and the verification
    bool Ok() const { return Kind == Verified; }
};

TBackupOutcome RunVerifiedBackup(const TBackupPlan& plan, const TProgress& progress = {},
                                 const std::atomic<bool>* cancel = nullptr);

// The temporary name a backup is written under, and the names a failed one is kept as.
QString PartName(const QString& final);   // <folder>/.<name>.part
QString BadName(const QString& final);   // <name>.BAD
QString BadReasonName(const QString& final);   // <name>.BAD.txt

// Whether a line of gbak's output is one of its own error lines ("gbak: ERROR:…"), not a table
// whose name holds the word.
bool IsGbakError(const QString& line);

// Per table the rows gbak reports in its verbose lines ("writing data for table X" …
// "N records written", or the same when restoring).
QHash<QString, qint64> GbakCounts(const QStringList& lines, bool restoring);
