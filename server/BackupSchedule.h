#pragma once
// The daily backup's timing, the names of its files and how many of them a folder keeps.
// Nothing here reads the clock: every moment comes in as an argument, so that a test can
// walk through a year of days without waiting.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace BackupSchedule {

inline QString BackupSuffix()
{
    return QStringLiteral(".BAK");
}
// A backup that failed its verification is kept for a look as its own name plus this.
inline QString BadSuffix()
{
    return QStringLiteral(".BAD");
}

constexpr int KeptDays = 7;   // the backups of the newest days that have one
constexpr int KeptWeeks = 4;   // the newest backup of each of the newest ISO weeks that have one
constexpr int KeptMonths = 12;   // the newest backup of each of the newest months that have one
constexpr int KeptBad = 3;   // the newest failed backups

// The day a backup file is of: its name (a path is allowed) must be exactly what
// TMaintenance::BackupFileName writes, "yyyy-M-d.BAK"; invalid for any other name
// ("2024-01-05.BAK", "2024-1-5.bak", "2024-2-30.BAK", "2024-1-5.BAK.BAD").
QDate BackupDateOf(const QString& fileName);
// The day of a failed backup "yyyy-M-d.BAK.BAD"; invalid for any other name.
QDate BadDateOf(const QString& fileName);
// What a failed backup's file is renamed to.
inline QString BadFileName(const QString& backupFile)
{
    return backupFile + BadSuffix();
}

// Whether the daily backup is due at now.
// - When today's dailyAt has passed and nothing was tried since (lastAttempt, kept in memory
//   by the caller, whatever its outcome; or lastVerified, which survives a restart).
// - At the first check after the program starts, when the last verified backup is older
//   than a day or there is none: a machine that was off at the daily time catches up.
// A failed attempt is not retried over and over: the next try is at the next daily time or
// at the next start of the program.
bool BackupDue(const QDateTime& now, const QDateTime& lastVerified, const QTime& dailyAt, const QDateTime& lastAttempt,
               bool firstCheckSinceStart);

// Of the names in a folder, the dated backups the rotation removes: everything but the
// backups of the KeptDays newest days, the newest of each of the KeptWeeks newest weeks and
// of each of the KeptMonths newest months. Names that are not dated backups are never among
// them, nor is a backup dated after today (a clock once set wrong must not push the real
// backups out). The folder's order of names does not matter; what comes back is sorted.
QStringList BackupsToRemove(const QStringList& fileNames, const QDate& today);
// Of the names in a folder, the failed backups beyond the KeptBad newest.
QStringList BadToRemove(const QStringList& fileNames);

// Applies both to the files of folder (sub-folders are left alone). removed receives the
// full paths of the files removed. False with the reason when the folder cannot be read or
// a file cannot be removed (the others are removed all the same).
bool RotateFolder(const QString& folder, const QDate& today, QStringList* removed, QString* error);

// Copies a verified backup into a second folder (a USB disk, a share) under its own name:
// written under a temporary name there and renamed into place only when complete, so an
// earlier copy of the same name stays until the new one can take its place, and a failure
// removes only its own temporary file. The folder is never created: a missing one is a
// disk not plugged in. Then that folder is rotated as of Clock::Today(). copied receives the
// copy's path once it is in place (also when the rotation then fails); false with the reason
// when the copy or the rotation failed.
bool CopyToFolder(const QString& file, const QString& folder, QString* copied, QString* error);

}   // namespace BackupSchedule

// When to back up, for a program that checks now and then (a timer): Started at start,
// Due at every check, Attempted when a backup begins.
class TBackupSchedule {
public:
    explicit TBackupSchedule(const QTime& dailyAt)
        : FDailyAt(dailyAt)
    {
    }
    void SetDailyAt(const QTime& dailyAt) { FDailyAt = dailyAt; }
    QTime DailyAt() const { return FDailyAt; }

    // The program (re)starts: the next check is the start's.
    void Started() { FFirstCheck = true; }
    // One check; the first after Started also looks at how old lastVerified is.
    bool Due(const QDateTime& now, const QDateTime& lastVerified);
    // A backup began at now, whatever comes of it.
    void Attempted(const QDateTime& now) { FLastAttempt = now; }
    QDateTime LastAttempt() const { return FLastAttempt; }

private:
    QTime FDailyAt;
    QDateTime FLastAttempt;
    bool FFirstCheck = true;
};
