/*
 * Works out which dated backup files a folder keeps, when the next backup is due, and how a
 * finished backup reaches a second folder. BackupDateOf and BadDateOf turn names into dates;
 * BackupsToRemove and BadToRemove choose files by date alone; RotateFolder deletes what they
 * choose. CopyToFolder copies through a QSaveFile and then rotates its target. TBackupSchedule
 * holds the state that BackupDue needs between timer checks.
 */
#include "BackupSchedule.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace BackupSchedule {

QDate BackupDateOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (!name.endsWith(BackupSuffix()))
        return QDate();
    const QString stem = name.left(name.size() - BackupSuffix().size());
    const QDate date = QDate::fromString(stem, QStringLiteral("yyyy-M-d"));
    // Parsing takes "2024-01-05" too; only the exact name the backup writes is ours.
    if (!date.isValid() || date.toString(QStringLiteral("yyyy-M-d")) != stem)
        return QDate();
    return date;
}

QDate BadDateOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (!name.endsWith(BadSuffix()))
        return QDate();
    // "2024-1-5.BAK.BAD" loses ".BAD" and is then read as the backup name "2024-1-5.BAK", so the
    // same exactness rules apply to it.
    return BackupDateOf(name.left(name.size() - BadSuffix().size()));
}

bool BackupDue(const QDateTime& now, const QDateTime& lastVerified, const QTime& dailyAt, const QDateTime& lastAttempt,
               bool firstCheckSinceStart)
{
    if (!now.isValid())
        return false;
    // Catch-up: more than 86400 seconds since the last verified backup makes a backup due whatever
    // the daily time. For example, verified Monday 20:00 and started Wednesday 08:00 is 36 hours.
    if (firstCheckSinceStart && (!lastVerified.isValid() || lastVerified.secsTo(now) > 24 * 60 * 60))
        return true;
    if (!dailyAt.isValid())
        return false;
    QDateTime todayAt = now;
    todayAt.setTime(dailyAt);
    if (now < todayAt)
        return false;
    // Due only when neither the last attempt nor the last verified backup is at or after today's
    // time. With dailyAt 18:00, a failed attempt at 18:00 keeps every later check today from being
    // due.
    const auto since = [&](const QDateTime& t) { return t.isValid() && t >= todayAt; };
    return !since(lastAttempt) && !since(lastVerified);
}

namespace {

int WeekKey(const QDate& d)
{
    int year = 0;
    const int week = d.weekNumber(&year);
    // Uses the ISO week's own year, so 30 December 2024, which is in week 1 of 2025, gets 202501
    // and shares its period with 2 January 2025.
    return year * 100 + week;
}

int MonthKey(const QDate& d)
{
    return d.year() * 100 + d.month();
}

// The newest date of each of the `count` newest periods among dates (sorted newest first).
template <typename Key> void KeepNewestPerPeriod(const QList<QDate>& newestFirst, int count, Key key, QSet<QDate>* kept)
{
    QSet<int> periods;
    for (const QDate& d : newestFirst) {
        const int k = key(d);
        // Dates come newest first, so the first date met in a period is that period's newest.
        // Later dates of a period already counted are skipped, and the loop ends at the first new
        // period once count periods are held.
        if (periods.contains(k))
            continue;
        if (periods.size() == count)
            break;
        periods.insert(k);
        kept->insert(d);
    }
}

}   // namespace

QStringList BackupsToRemove(const QStringList& fileNames, const QDate& today)
{
    QMap<QDate, QString> byDate;   // one backup a day: the name is the date
    for (const QString& name : fileNames) {
        const QDate d = BackupDateOf(name);
        // A date after today never enters the map, so it is neither kept nor removed. An invalid
        // today sets no limit.
        if (d.isValid() && (!today.isValid() || d <= today))
            byDate.insert(d, name);
    }
    QList<QDate> newestFirst = byDate.keys();
    std::reverse(newestFirst.begin(), newestFirst.end());

    QSet<QDate> kept;
    // The three rules add to one set, so a date that any of them keeps stays. Older weeks' and
    // months' newest backups join the newest days kept here.
    for (int i = 0; i < newestFirst.size() && i < KeptDays; ++i)
        kept.insert(newestFirst[i]);
    KeepNewestPerPeriod(newestFirst, KeptWeeks, WeekKey, &kept);
    KeepNewestPerPeriod(newestFirst, KeptMonths, MonthKey, &kept);

    QStringList removed;
    for (auto it = byDate.cbegin(); it != byDate.cend(); ++it)
        if (!kept.contains(it.key()))
            removed << it.value();
    return removed;
}

QStringList BadToRemove(const QStringList& fileNames)
{
    QMap<QDate, QString> byDate;
    for (const QString& name : fileNames) {
        const QDate d = BadDateOf(name);
        if (d.isValid())
            byDate.insert(d, name);
    }
    QStringList removed;
    // Five failed backups with KeptBad 3 give excess 2, and the map's ascending order removes the
    // two oldest. An excess of zero or less removes none.
    const int excess = int(byDate.size()) - KeptBad;
    for (auto it = byDate.cbegin(); it != byDate.cend() && removed.size() < excess; ++it)
        removed << it.value();
    return removed;
}

bool RotateFolder(const QString& folder, const QDate& today, QStringList* removed, QString* error)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        if (error)
            *error = QStringLiteral("备份文件夹 %1 不存在，不能清理旧备份").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Hidden and system files are listed too; sub-folders are not.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList failed;
    for (const QString& name : BackupsToRemove(names, today) + BadToRemove(names)) {
        const QString path = dir.filePath(name);
        if (QFile::remove(path)) {
            if (removed)
                *removed << path;
        } else {
            failed << name;
        }
    }
    if (!failed.isEmpty()) {
        if (error)
            *error = QStringLiteral("不能删除备份文件夹 %1 中的旧备份：%2")
                         .arg(QDir::toNativeSeparators(folder), failed.join(QStringLiteral("、")));
        return false;
    }
    return true;
}

bool CopyToFolder(const QString& file, const QString& folder, QString* copied, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo target(folder);
    // Never created here: on a missing USB disk that would put the copy on the system disk.
    if (folder.trimmed().isEmpty() || !target.isDir() || !target.isWritable())
        return fail(QStringLiteral("第二备份文件夹 %1 不存在或不能写入（U盘没有插好？）").arg(shown));

    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能读取备份文件 %1，没有复制到第二备份文件夹 %2：%3")
                        .arg(QDir::toNativeSeparators(file), shown, source.errorString()));
    const QString destination = QDir(folder).filePath(QFileInfo(file).fileName());
    // A destination that does not exist has an empty canonical path and never matches. A match
    // means the copy would overwrite its own source.
    if (QFileInfo(destination).canonicalFilePath() == QFileInfo(file).canonicalFilePath())
        return fail(
            QStringLiteral("第二备份文件夹 %1 就是备份所在的文件夹，请另选一个（最好在另一块磁盘上）").arg(shown));

    // QSaveFile writes beside the destination and renames over it only at commit; anything
    // short of that removes its temporary file and leaves the earlier copy as it was.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return fail(
            QStringLiteral("第二备份文件夹 %1 不存在或不能写入（U盘没有插好？）：%2").arg(shown, out.errorString()));
    const qint64 expected = source.size();
    qint64 written = 0;
    bool writeFailed = false;
    QString writeError;
    while (!writeFailed) {
        // Reads 1 MiB at a time; an empty buffer ends the loop, whether at end of file or on a
        // read error.
        const QByteArray buffer = source.read(1 << 20);
        if (buffer.isEmpty())
            break;
        // A write may stop short without an error (the disk fills up in the middle of it);
        // only the next one reports why.
        qint64 done = 0;
        while (done < buffer.size()) {
            const qint64 n = out.write(buffer.constData() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        written += done;
        if (done != buffer.size()) {
            writeFailed = true;
            writeError = out.errorString();
        }
    }
    // A byte count that differs from the size taken before copying counts as a read failure, for
    // example when the file grew while being read. After a write failure the count is not
    // compared.
    const bool readFailed = source.error() != QFileDevice::NoError || (!writeFailed && written != expected);
    if (readFailed || writeFailed) {
        out.cancelWriting();
        out.commit();   // refused after cancelWriting; removes the temporary file
        if (readFailed)
            return fail(QStringLiteral("读取备份文件 %1 出错，没有复制到第二备份文件夹 %2：%3")
                            .arg(QDir::toNativeSeparators(file), shown,
                                 source.error() != QFileDevice::NoError ? source.errorString()
                                                                        : QStringLiteral("文件在复制时改变了大小")));
        return fail(QStringLiteral("复制备份到第二备份文件夹 %1 失败（磁盘已满或U盘被拔出？），原有的备份没有改动：%2")
                        .arg(shown, writeError));
    }
    // Only commit puts the copy in place; a failed commit leaves any earlier copy of that name.
    if (!out.commit())
        return fail(QStringLiteral("复制备份到第二备份文件夹 %1 失败（磁盘已满或U盘被拔出？），原有的备份没有改动：%2")
                        .arg(shown, out.errorString()));
    if (copied)
        *copied = destination;

    // Rotates only after a copy is in place; a failed rotation returns false even though copied is
    // already set.
    return RotateFolder(folder, Clock::Today(), nullptr, error);
}

}   // namespace BackupSchedule

bool TBackupSchedule::Due(const QDateTime& now, const QDateTime& lastVerified)
{
    // The flag is cleared before the check, so only the first call after construction or Started
    // gets the catch-up, whatever that call returns.
    const bool first = FFirstCheck;
    FFirstCheck = false;
    return BackupSchedule::BackupDue(now, lastVerified, FDailyAt, FLastAttempt, first);
}
