// The daily backup's timing, the rotation of the backup folders, the copy to a second folder
// and the settings behind them. Moments are passed in or set on the clock: nothing waits.
#include "BackupSchedule.h"
#include "Clock.h"
#include "Maintenance.h"
#include "ServerRecorder.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace BackupSchedule;

namespace {

// Parses the "yyyy-MM-dd HH:mm" form every due row uses; any other shape gives an invalid
// QDateTime, the same value the rows pass for "never".
QDateTime At(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Parses the zero-padded ISO day used in the test's own lists, which is not the form of the backup
// names themselves.
QDate Day(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// Builds a backup name in the form the code under test writes: month and day without padding and
// an upper-case .BAK, so 2024-03-05 becomes "2024-3-5.BAK". The backupDateOf rows show that padded
// or lower-case forms are not taken as backups.
QString Name(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-M-d")) + QStringLiteral(".BAK");
}

// Backup names of the listed days ("2024-03-01") and of the inclusive ranges ("2024-03-01..2024-03-10").
QStringList Names(const QStringList& days)
{
    QStringList names;
    for (const QString& item : days) {
        // A single day has no "..", so the split gives one element and the first and last ends are
        // the same day, giving one name; "2024-03-01..2024-03-03" gives three.
        const QStringList ends = item.split(QStringLiteral(".."));
        for (QDate d = Day(ends.first()); d <= Day(ends.last()); d = d.addDays(1))
            names << Name(d);
    }
    return names;
}

// Creates or truncates the file and succeeds only if all of content was written; the default empty
// content is enough wherever only the name matters, as in the rotation tests.
bool Touch(const QString& path, const QByteArray& content = QByteArray())
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Gives an empty array when the file cannot be opened, so a comparison with non-empty expected
// content also fails when the file is missing.
QByteArray Content(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sorts a copy, so lists whose order is not fixed, from a folder or from the rule under test,
// compare as sets of names.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Lists plain files including hidden ones, so any hidden leftover shows up and breaks the
// comparison; folders are left out, which keeps the rotation test's folder named like a backup out
// of the list.
QStringList FilesIn(const QString& folder)
{
    return Sorted(QDir(folder).entryList(QDir::Files | QDir::Hidden));
}

}   // namespace

// Checks the scheduling and rotation rules as pure functions, then against temporary folders the
// rotation, the copy to a second folder and the reading and writing of server.xml; where the code
// takes today from the clock, the test sets it first.
class TestBackupSchedule : public QObject {
    Q_OBJECT

private slots:
    // Puts back the real clock after every test function, so a moment set by one test cannot leak
    // into the next.
    void cleanup() { Clock::SetClockForTests(QDateTime()); }

    // Each row gives the moment, the last verified backup, the daily time, the last attempt and
    // whether this is the first check after a start. Together they fix the rule: on a later check
    // nothing is due before the daily time; from the daily time there is one attempt per daily
    // slot, not repeated after a failure; on a first check a verification more than a day old
    // makes a backup due at any hour.
    void due_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("lastVerified");
        QTest::addColumn<QTime>("dailyAt");
        QTest::addColumn<QDateTime>("lastAttempt");
        QTest::addColumn<bool>("firstCheck");
        QTest::addColumn<bool>("due");
        const QTime noon(12, 30);
        const QDateTime never;
        // A verification a minute after yesterday's daily time, so today's daily time is the next
        // one due.
        const QDateTime yesterday = At("2024-03-13 12:31");

        QTest::newRow("before the daily time")
            << At("2024-03-14 12:29") << yesterday << noon << never << false << false;
        QTest::newRow("at the daily time") << At("2024-03-14 12:30") << yesterday << noon << never << false << true;
        QTest::newRow("after it, last tried yesterday")
            << At("2024-03-14 15:00") << yesterday << noon << At("2024-03-13 12:30") << false << true;
        QTest::newRow("tried today and failed: not again")
            << At("2024-03-14 15:00") << yesterday << noon << At("2024-03-14 12:30") << false << false;
        // An attempt at 08:00 came before today's 12:30, so it does not use up today's slot; at
        // 12:31 the backup is still due, whereas the row above, attempted at 12:30, is not.
        QTest::newRow("tried this morning, before the daily time")
            << At("2024-03-14 12:31") << At("2024-03-11 12:31") << noon << At("2024-03-14 08:00") << false << true;
        QTest::newRow("verified since the daily time, then restarted")
            << At("2024-03-14 15:00") << At("2024-03-14 12:35") << noon << never << true << false;
        QTest::newRow("first start, verified over a day ago")
            << At("2024-03-14 08:00") << At("2024-03-13 07:59") << noon << never << true << true;
        QTest::newRow("first start, verified under a day ago")
            << At("2024-03-14 08:00") << At("2024-03-13 08:01") << noon << never << true << false;
        QTest::newRow("first start, never verified")
            << At("2024-03-14 08:00") << never << noon << never << true << true;
        // Never verified, but this is not the first check and it is before the daily time: nothing
        // is due, so a failed start-up backup waits for the daily time instead of being retried.
        QTest::newRow("later check, never verified, before the daily time")
            << At("2024-03-14 08:00") << never << noon << At("2024-03-14 07:00") << false << false;
        QTest::newRow("later check, verified days ago, before the daily time")
            << At("2024-03-14 08:00") << At("2024-03-10 12:31") << noon << never << false << false;
        // With the daily time at 23:45, the attempt last night belongs to the slot that began
        // then, so the new calendar day at 00:05 does not make the backup due again.
        QTest::newRow("midnight: tried last night at 23:45")
            << At("2024-03-14 00:05") << At("2024-03-13 23:50") << QTime(23, 45) << At("2024-03-13 23:45") << false
            << false;
        // The same moment as a first check: the verification is only 15 minutes old, well under a
        // day.
        QTest::newRow("midnight: first start 15 minutes after last night's backup")
            << At("2024-03-14 00:05") << At("2024-03-13 23:50") << QTime(23, 45) << never << true << false;
        // At 00:15 the 00:10 slot has begun, and the 23:59 attempt came before it, so a new backup
        // is due.
        QTest::newRow("midnight: daily at 00:10, tried at 23:59")
            << At("2024-03-14 00:15") << At("2024-03-13 23:59") << QTime(0, 10) << At("2024-03-13 23:59") << false
            << true;
        // A daily time of exactly midnight is due at that very minute, and the attempt at
        // yesterday's midnight belongs to the earlier slot.
        QTest::newRow("midnight: daily at 00:00, at midnight")
            << At("2024-03-14 00:00") << At("2024-03-13 00:01") << QTime(0, 0) << At("2024-03-13 00:00") << false
            << true;
    }

    // Calls the free rule with the row's whole state; scheduleOverADay checks the same rule
    // through TBackupSchedule, which keeps the last attempt and the first-check flag itself.
    void due()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, lastVerified);
        QFETCH(QTime, dailyAt);
        QFETCH(QDateTime, lastAttempt);
        QFETCH(bool, firstCheck);
        QFETCH(bool, due);
        QCOMPARE(BackupDue(now, lastVerified, dailyAt, lastAttempt, firstCheck), due);
    }

    // A day as the server lives it: a start with an old backup, a failure that is not retried
    // in a loop, the daily time, a restart, then success.
    void scheduleOverADay()
    {
        // The schedule object holds only the daily time, the last attempt and whether a start is
        // pending, so each Due call passes in just the moment and the last verified time.
        TBackupSchedule s(QTime(12, 30));
        const QDateTime old = At("2024-03-11 12:31");
        // Started makes the next Due a first check; with the verification three days old, a backup
        // is due even at 08:00.
        s.Started();
        QVERIFY(s.Due(At("2024-03-14 08:00"), old));
        s.Attempted(At("2024-03-14 08:00"));   // and it fails: lastVerified stays old
        // The failed morning attempt makes later checks before the daily time not due, though
        // nothing has been verified.
        QVERIFY(!s.Due(At("2024-03-14 08:01"), old));
        QVERIFY(!s.Due(At("2024-03-14 12:29"), old));
        // The morning attempt came before 12:30, so the daily time still starts one.
        QVERIFY(s.Due(At("2024-03-14 12:30"), old));
        s.Attempted(At("2024-03-14 12:30"));   // fails again
        // The 12:30 attempt fills today's slot; the old verification starts nothing more until
        // tomorrow's daily time.
        QVERIFY(!s.Due(At("2024-03-14 12:31"), old));
        QVERIFY(!s.Due(At("2024-03-14 23:59"), old));

        s.Started();   // the program restarts
        // After a restart the first check sees a verification over a day old, so a backup is due
        // at 13:00 although today's slot was already tried.
        QVERIFY(s.Due(At("2024-03-14 13:00"), old));
        s.Attempted(At("2024-03-14 13:00"));
        const QDateTime verified = At("2024-03-14 13:04");
        // The verification at 13:04 is after today's daily time, so no further backup is due.
        QVERIFY(!s.Due(At("2024-03-14 13:05"), verified));
        s.Started();   // restarted again the same afternoon: nothing to catch up
        QVERIFY(!s.Due(At("2024-03-14 14:00"), verified));
        // Tomorrow follows the daily time again: not due at 12:29, due from 12:30.
        QVERIFY(!s.Due(At("2024-03-15 12:29"), verified));
        QVERIFY(s.Due(At("2024-03-15 12:30"), verified));
    }

    // Only names in the exact form BackupFileName writes carry a date: unpadded digits, an
    // upper-case .BAK, a real calendar day, nothing before or after; the folder part is ignored.
    // Every other name gives an invalid QDate.
    void backupDateOf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("date");
        QTest::newRow("ours") << QStringLiteral("2024-3-5.BAK") << QDate(2024, 3, 5);
        QTest::newRow("two-digit month and day") << QStringLiteral("2024-12-25.BAK") << QDate(2024, 12, 25);
        QTest::newRow("with its folder") << QStringLiteral("/srv/BACKUP/2024-3-5.BAK") << QDate(2024, 3, 5);
        QTest::newRow("zero-padded") << QStringLiteral("2024-03-05.BAK") << QDate();
        QTest::newRow("lower case") << QStringLiteral("2024-3-5.bak") << QDate();
        QTest::newRow("no such day") << QStringLiteral("2024-2-30.BAK") << QDate();
        QTest::newRow("failed backup") << QStringLiteral("2024-3-5.BAK.BAD") << QDate();
        QTest::newRow("temporary") << QStringLiteral("2024-3-5.BAK.tmp") << QDate();
        QTest::newRow("prefix") << QStringLiteral("x2024-3-5.BAK") << QDate();
        QTest::newRow("other") << QStringLiteral("DATA.FDB") << QDate();
    }

    // Besides the row, checks that BackupDateOf reads back what BackupFileName writes, and that
    // BadDateOf on BadFileName of a name gives the same result as BackupDateOf, so a failed backup
    // keeps the date of the backup it would have been and a name that is not a backup stays
    // undated.
    void backupDateOf()
    {
        QFETCH(QString, name);
        QFETCH(QDate, date);
        QCOMPARE(BackupDateOf(name), date);
        QCOMPARE(BackupDateOf(TMaintenance::BackupFileName(QStringLiteral("/x"), QDate(2024, 3, 5))),
                 QDate(2024, 3, 5));
        QCOMPARE(BadDateOf(BadFileName(name)), date);
    }

    // As the rows show it, rotation keeps the seven newest days that have a backup, the newest
    // backup of each of the four newest ISO weeks that have one and of the twelve newest months
    // that have one; any other dated backup, on or before today, is removed. Names that are not
    // backups are left out of both sides.
    void backupsToRemove_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("removed");

        // Five days, all among the seven newest: nothing goes.
        QTest::newRow("fewer than seven") << Names({"2024-03-05..2024-03-09"}) << Day("2024-03-09") << QStringList();
        // The seven newest days that have a backup reach back across the gap.
        QTest::newRow("a gap of weeks") << Names({"2024-01-01..2024-01-10", "2024-03-20..2024-03-21"})
                                        << Day("2024-03-21") << Names({"2024-01-01..2024-01-05"});
        // Weeks 13, 12, 10 and 9 of 2024 have one, week 8 is the fifth; February's newest is the 28th.
        QTest::newRow("newest of the weeks that have one")
            << Names({"2024-02-20", "2024-02-27", "2024-02-28", "2024-03-05", "2024-03-06", "2024-03-19", "2024-03-20",
                      "2024-03-25..2024-03-31"})
            << Day("2024-03-31") << Names({"2024-02-20", "2024-02-27", "2024-03-05", "2024-03-19"});
        // One on the 15th of each month with none from March to May 2023: the twelve newest
        // months that have one reach back to October 2022.
        {
            // One day a month from January 2022 to December 2023, skipping March to May 2023, in
            // ISO form so Names can parse it.
            QStringList days;
            for (QDate d(2022, 1, 15); d <= QDate(2023, 12, 15); d = d.addMonths(1))
                if (d.year() == 2022 || d.month() < 3 || d.month() > 5)
                    days << d.toString(Qt::ISODate);
            QTest::newRow("newest of the months that have one")
                << Names(days) << Day("2023-12-15")
                << Names({"2022-01-15", "2022-02-15", "2022-03-15", "2022-04-15", "2022-05-15", "2022-06-15",
                          "2022-07-15", "2022-08-15", "2022-09-15"});
        }
        // The 2030 backup is neither removed nor takes one of the seven slots: the seven newest up
        // to today are 2024-03-04 to 2024-03-10, Sunday March 3 is its week's newest, so only
        // March 1 and 2 go.
        QTest::newRow("dated after today: kept and not counted")
            << (Names({"2024-03-01..2024-03-10"}) << QStringLiteral("2030-1-1.BAK")) << Day("2024-03-10")
            << Names({"2024-03-01", "2024-03-02"});
        // Padded, lower-case, impossible-day, .BAD, .tmp and suffixed names are left alone and not
        // counted. Of March 2 to 10 only the 2nd goes, since Sunday the 3rd is the newest of that
        // week.
        QTest::newRow("names not ours") << (Names({"2024-03-02..2024-03-10"})
                                            << QStringList{"notes.txt", "2024-03-01.BAK", "2024-3-1.bak",
                                                           "2024-2-30.BAK", "2024-3-1.BAK.BAD", "2024-3-1.BAK.tmp",
                                                           "2023-1-1.BAK.x1Yz9Q"})
                                        << Day("2024-03-10") << Names({"2024-03-02"});
    }

    // Runs the rule a second time on the reversed list to show the result rests on the dates
    // alone.
    void backupsToRemove()
    {
        QFETCH(QStringList, names);
        QFETCH(QDate, today);
        QFETCH(QStringList, removed);
        QCOMPARE(Sorted(BackupsToRemove(names, today)), Sorted(removed));
        std::reverse(names.begin(), names.end());   // the folder's order does not matter
        QCOMPARE(Sorted(BackupsToRemove(names, today)), Sorted(removed));
    }

    // The rows keep the three newest failed backups by their date and remove the older ones; only
    // names of the form date.BAK.BAD count.
    void badToRemove_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("three") << QStringList{"2024-9-30.BAK.BAD", "2024-10-1.BAK.BAD", "2024-10-2.BAK.BAD"}
                               << QStringList();
        // By day, not by text: "2024-9-30" sorts after "2024-10-1".
        QTest::newRow("five across a month")
            << QStringList{"2024-10-2.BAK.BAD", "2024-9-30.BAK.BAD", "2024-10-11.BAK.BAD",
                           "2024-9-9.BAK.BAD",  "2024-10-1.BAK.BAD", "2024-10-3.BAK"}
            << QStringList{"2024-9-9.BAK.BAD", "2024-9-30.BAK.BAD"};
        // Four names have the failed form, 1-3 to 1-6; the three newest stay and 1-3 goes, while
        // the others are not touched.
        QTest::newRow("not ours") << QStringList{"old.BAD",          "2024-1-1.BAD",     "2024-1-2.BAK.bad",
                                                 "2024-1-3.BAK.BAD", "2024-1-4.BAK.BAD", "2024-1-5.BAK.BAD",
                                                 "2024-1-6.BAK.BAD"}
                                  << QStringList{"2024-1-3.BAK.BAD"};
    }

    void badToRemove()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, removed);
        QCOMPARE(Sorted(BadToRemove(names)), Sorted(removed));
    }

    // 400 days of daily backups ending in the first days of 2021 (ISO week 53 of 2020 spans
    // New Year), the folder rotated after each; a failed backup now and then; files of others.
    void rotationOverFourHundredDays()
    {
        // Each simulated day writes that day's backup, sometimes a .BAD beside it, rotates as of
        // that day, and checks the new backup survives. The count of dated files can never exceed
        // days plus weeks plus months, since a backup kept for several reasons is still one file.
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString folder = tmp.path();
        // Names rotation must leave alone: a padded date and a temporary name, beside the notes.
        const QStringList others{"notes.txt", "2020-03-01.BAK", "2020-3-1.BAK.tmp"};
        for (const QString& name : others)
            QVERIFY(Touch(folder + QLatin1Char('/') + name));
        // A directory named like a backup; rotation must neither count nor remove it.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("2019-1-2.BAK")));   // a folder, not a backup

        // The first day is 399 days before the last, which gives 400 days of backups.
        const QDate last(2021, 1, 5);
        QStringList bad;
        for (QDate day = last.addDays(-399); day <= last; day = day.addDays(1)) {
            Clock::SetClockForTests(QDateTime(day, QTime(12, 30)));
            const QString file = TMaintenance::BackupFileName(folder, Clock::Today());
            QVERIFY(Touch(file));
            // The 7th of each month gets a failed file too; bad fills in date order, so its tail
            // is the newest.
            if (day.day() == 7) {   // that day's first backup failed its verification
                QVERIFY(Touch(BadFileName(file)));
                bad << QFileInfo(BadFileName(file)).fileName();
            }
            QStringList removed;
            QString error;
            QVERIFY2(RotateFolder(folder, Clock::Today(), &removed, &error), qPrintable(error));
            QVERIFY(QFile::exists(file));
            // QDir::Files leaves out the directory, and BackupDateOf leaves out the others' names
            // and the .BAD files.
            const QStringList files = QDir(folder).entryList(QDir::Files);
            const auto dated = std::count_if(files.cbegin(), files.cend(),
                                             [](const QString& name) { return BackupDateOf(name).isValid(); });
            QVERIFY(dated <= KeptDays + KeptWeeks + KeptMonths);
        }

        // Worked out by the calendar: the last seven days; the last day and the Sundays of
        // the three weeks before; the last day and the last day of each of the eleven months before.
        QSet<QDate> kept;
        // The seven days from 2020-12-30 to 2021-01-05.
        for (int i = 0; i < 7; ++i)
            kept << last.addDays(-i);
        // dayOfWeek runs 1 for Monday to 7 for Sunday, so 2021-01-05, a Tuesday, gives Sunday
        // 2021-01-03, then 2020-12-27 and 2020-12-20; the last day itself is its own week's
        // newest.
        const QDate sunday = last.addDays(-last.dayOfWeek());
        kept << sunday << sunday.addDays(-7) << sunday.addDays(-14);
        // One day before the first of each month gives that month's last day: 2020-12-31,
        // 2020-11-30 and so on back to 2020-02-29 for k = 10; January 2021's newest is the last
        // day itself.
        const QDate firstOfMonth(last.year(), last.month(), 1);
        for (int k = 0; k < 11; ++k)
            kept << firstOfMonth.addMonths(-k).addDays(-1);
        QStringList expected = others;
        for (const QDate& d : kept)
            expected << Name(d);
        // Only the newest KeptBad failed files remain.
        expected << bad.mid(bad.size() - KeptBad);
        QCOMPARE(FilesIn(folder), Sorted(expected));
        QVERIFY(QFileInfo(folder + QStringLiteral("/2019-1-2.BAK")).isDir());
        QVERIFY(expected.contains(QStringLiteral("2020-12-20.BAK")));   // week 51: ISO weeks, not calendar years
    }

    // A folder that does not exist fails rather than counting as empty: false, an error naming the
    // folder with native separators, nothing reported removed.
    void rotateMissingFolder()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + QStringLiteral("/gone");
        QStringList removed;
        QString error;
        QVERIFY(!RotateFolder(folder, QDate(2024, 3, 10), &removed, &error));
        QVERIFY(error.contains(QDir::toNativeSeparators(folder)));
        QVERIFY(removed.isEmpty());
    }

    // The copy replaces an earlier one of the same name, leaves nothing else behind and rotates
    // the second folder as of today.
    void copyToFolder()
    {
        QTemporaryDir tmp;
        const QString source = tmp.path() + QStringLiteral("/BACKUP");
        const QString second = tmp.path() + QStringLiteral("/USB");
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(second));
        // A size that is no round number, ending in a marker, so a copy cut short fails the
        // content comparison.
        const QByteArray data = QByteArray(3 * 1024 * 1024 + 17, 'x') + QByteArray("end");
        const QString file = source + QStringLiteral("/2024-3-10.BAK");
        QVERIFY(Touch(file, data));
        // Every day from February 20 to March 10 already has a copy in the second folder,
        // including the same day's name, which the copy must replace.
        for (const QString& name : Names({"2024-02-20..2024-03-10"}))
            QVERIFY(Touch(second + QLatin1Char('/') + name, "earlier"));
        QVERIFY(Touch(second + QStringLiteral("/readme.txt")));

        // The rotation of the second folder takes 2024-03-10 from the clock as today.
        Clock::SetClockForTests(At("2024-03-10 12:40"));
        QString copied, error;
        QVERIFY2(CopyToFolder(file, second, &copied, &error), qPrintable(error));
        QCOMPARE(copied, second + QStringLiteral("/2024-3-10.BAK"));
        QCOMPARE(Content(copied), data);
        // Copying leaves the source as it was.
        QCOMPARE(Content(file), data);
        // Feb 20..Mar 10, 2024: the last seven, Sunday Mar 3 and Feb 25, the end of February.
        QCOMPARE(FilesIn(second),
                 Sorted(Names({"2024-02-25", "2024-02-29", "2024-03-03", "2024-03-04..2024-03-10"})
                        << QStringLiteral("readme.txt")));
    }

    void copyToMissingFolder_data()
    {
        // "-" stands for an empty setting, turned into an empty QString below.
        QTest::addColumn<QString>("folder");   // under the temporary folder; "-": empty setting
        QTest::newRow("not there") << QStringLiteral("USB");
        QTest::newRow("a file in its place") << QStringLiteral("file");
        QTest::newRow("none set") << QStringLiteral("-");
    }

    void copyToMissingFolder()
    {
        QFETCH(QString, folder);
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/2024-3-10.BAK");
        QVERIFY(Touch(file, "backup"));
        QVERIFY(Touch(tmp.path() + QStringLiteral("/file"), "mine"));
        const QString target = folder == QLatin1String("-") ? QString() : tmp.path() + QLatin1Char('/') + folder;
        // Taken before the call, to show a failed copy leaves the temporary folder exactly as it
        // was.
        const QStringList before = FilesIn(tmp.path());

        QString copied, error;
        QVERIFY(!CopyToFolder(file, target, &copied, &error));
        // The message has the same form in each case, with the target in native separators, empty
        // when no folder is set.
        QCOMPARE(error,
                 QStringLiteral("第二备份文件夹 %1 不存在或不能写入（U盘没有插好？）")
                     .arg(QDir::toNativeSeparators(target)));
        QVERIFY(copied.isEmpty());
        QCOMPARE(FilesIn(tmp.path()), before);
        // A missing second folder is not created.
        QVERIFY(!QFileInfo(tmp.path() + QStringLiteral("/USB")).exists());
        // A file standing where the folder should be is not overwritten.
        QCOMPARE(Content(tmp.path() + QStringLiteral("/file")), QByteArray("mine"));
    }

    // A copy that cannot be completed (the disk fills up; the backup cannot be read) keeps
    // the earlier copy as it was and leaves no temporary file.
    void failedCopyKeepsEarlierCopy()
    {
        QTemporaryDir tmp;
        const QString second = tmp.path() + QStringLiteral("/USB");
        QVERIFY(QDir().mkpath(second));
        const QString earlier = second + QStringLiteral("/2024-3-10.BAK");
        QVERIFY(Touch(earlier, "earlier copy"));
        QString copied, error;

        // The source does not exist yet at this point, so this is the case of a backup that cannot
        // be read.
        QVERIFY(!CopyToFolder(tmp.path() + QStringLiteral("/2024-3-10.BAK"), second, &copied, &error));
        QVERIFY(error.contains(QStringLiteral("不能读取备份文件")));
        // Nothing is left beside the earlier copy, such as a partial file.
        QCOMPARE(FilesIn(second), QStringList{QStringLiteral("2024-3-10.BAK")});
        QCOMPARE(Content(earlier), QByteArray("earlier copy"));

#ifdef Q_OS_UNIX
        // Tests run as root, so no folder is read-only to them: a file size limit makes the
        // write fail half-way instead, as a full disk does.
        const QString file = tmp.path() + QStringLiteral("/2024-3-10.BAK");
        // A 1 MiB source against a 256 KiB file size limit, so the write stops part-way.
        QVERIFY(Touch(file, QByteArray(1024 * 1024, 'n')));
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        rlimit small = saved;
        small.rlim_cur = 256 * 1024;
        // Exceeding the limit raises SIGXFSZ, which ends the process by default; ignored, the
        // write fails with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const bool ok = CopyToFolder(file, second, &copied, &error);
        // The limit and the handler are restored before any check, so a failing check cannot leave
        // them in force for the tests after it.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!ok);
        QVERIFY(copied.isEmpty());
        // The error names the second folder, the one whose write failed.
        QVERIFY2(error.contains(QDir::toNativeSeparators(second)), qPrintable(error));
        QCOMPARE(FilesIn(second), QStringList{QStringLiteral("2024-3-10.BAK")});
        QCOMPARE(Content(earlier), QByteArray("earlier copy"));
#endif
    }

    // A server.xml with none of the backup elements reads as the defaults: no backup folder, the
    // scheduled folder under the program folder, 12:30, no second folder, never verified.
    void settingsOfAnOldFile()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/server.xml");
        QVERIFY(WriteText(path, ServerXml(QStringLiteral("4305"), QStringLiteral("/srv/DATA.FDB"))));
        TServerSettings s;
        // ScheduledBackupFolder is built from AppPath, so it must be set, ending in a slash,
        // before the folder is checked.
        s.AppPath = tmp.path() + QLatin1Char('/');
        QString error;
        QVERIFY2(ReadServerXml(path, &s, &error), qPrintable(error));
        QCOMPARE(s.BackupFolder, QString());
        QCOMPARE(s.ScheduledBackupFolder(), tmp.path() + QStringLiteral("/BACKUP/"));
        QCOMPARE(s.BackupTime, QTime(12, 30));
        QCOMPARE(s.CopyFolder, QString());
        QVERIFY(!s.LastVerified.isValid());

        // The file a fresh installation ships reads the same.
        TServerSettings shipped;
        // TARNWELL_BIN_DIR is pasted as a string literal before the file name, pointing at the
        // server.xml the build puts beside the program.
        QVERIFY2(ReadServerXml(QStringLiteral(TARNWELL_BIN_DIR "/server.xml"), &shipped, &error), qPrintable(error));
        QCOMPARE(shipped.BackupTime, QTime(12, 30));
        QCOMPARE(shipped.BackupFolder, QString());
        QCOMPARE(shipped.CopyFolder, QString());
        QVERIFY(!shipped.LastVerified.isValid());
    }

    // Elements that cannot be read still let the file be read: the time falls back to 12:30 and
    // the verification to invalid, with a warning naming server.xml; empty elements fall back
    // without one, and a one-digit hour with spaces is accepted.
    void settingsAsWritten_data()
    {
        QTest::addColumn<QString>("elements");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("verified");
        QTest::addColumn<bool>("logged");
        const QTime byDefault(12, 30);
        QTest::newRow("all set") << QStringLiteral("<backuptime>07:05</backuptime><lastverified>2024-03-10 12:31:05"
                                                   "</lastverified>")
                                 << QTime(7, 5) << QDateTime(QDate(2024, 3, 10), QTime(12, 31, 5)) << false;
        QTest::newRow("hour of one digit")
            << QStringLiteral("<backuptime> 7:05 </backuptime>") << QTime(7, 5) << QDateTime() << false;
        QTest::newRow("empty") << QStringLiteral("<backuptime/><lastverified/>") << byDefault << QDateTime() << false;
        QTest::newRow("no such hour") << QStringLiteral("<backuptime>25:00</backuptime>") << byDefault << QDateTime()
                                      << true;
        QTest::newRow("words") << QStringLiteral("<backuptime>中午</backuptime>") << byDefault << QDateTime() << true;
        QTest::newRow("unreadable verification")
            << QStringLiteral("<lastverified>昨天</lastverified>") << byDefault << QDateTime() << true;
    }

    void settingsAsWritten()
    {
        QFETCH(QString, elements);
        QFETCH(QTime, time);
        QFETCH(QDateTime, verified);
        QFETCH(bool, logged);
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/server.xml");
        QVERIFY(WriteText(path, ServerXml(QStringLiteral("4305"), QStringLiteral("x"), elements)));
        // Registered before the read, so the expected warning is matched instead of printed, and
        // the test fails if it never comes.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("server\\.xml")));
        TServerSettings s;
        QString error;
        QVERIFY2(ReadServerXml(path, &s, &error), qPrintable(error));
        QCOMPARE(s.BackupTime, time);
        QCOMPARE(s.LastVerified, verified);
    }

    // Writing the backup settings and the last verification keeps everything else in the file,
    // and writing again replaces rather than adds.
    void settingsRoundTrip()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/server.xml");
        // Besides port and database, the file holds account elements, a comment and an unknown
        // element, all of which writing must keep.
        QVERIFY(WriteText(path,
                          ServerXml(QStringLiteral("4321"), QStringLiteral("/srv/DATA.FDB"),
                                    QStringLiteral("  <dbuser>DESK</dbuser>\n  <dbpassword>pw</dbpassword>\n"
                                                   "  <!-- 维修站 -->\n  <extra>保留</extra>\n"))));
        QString error;
        QVERIFY2(WriteLastBackup(path, QStringLiteral("2024-3-9"), QStringLiteral("/b/2024-3-9.BAK"), &error),
                 qPrintable(error));
        // Written twice, to show that a second write replaces the elements instead of adding more.
        for (int i = 0; i < 2; ++i) {
            // The folder is given with surrounding spaces and read back trimmed.
            QVERIFY2(WriteBackupSettings(path, QStringLiteral(" /mnt/备份 "), QTime(21, 5),
                                         QStringLiteral("/media/usb"), &error),
                     qPrintable(error));
            QVERIFY2(WriteLastVerified(path, QDateTime(QDate(2024, 3, 10), QTime(12, 31, 5)), &error),
                     qPrintable(error));
        }

        TServerSettings s;
        s.AppPath = QStringLiteral("/opt/haskett/");
        QVERIFY2(ReadServerXml(path, &s, &error), qPrintable(error));
        QCOMPARE(s.Port, 4321);
        QCOMPARE(s.DBPath, QStringLiteral("/srv/DATA.FDB"));
        QCOMPARE(s.LastDate, QStringLiteral("2024-3-9"));
        QCOMPARE(s.LastPath, QStringLiteral("/b/2024-3-9.BAK"));
        QCOMPARE(s.DbUser, QStringLiteral("DESK"));
        QCOMPARE(s.DbPassword, QStringLiteral("pw"));
        QCOMPARE(s.BackupFolder, QStringLiteral("/mnt/备份"));
        // ScheduledBackupFolder adds the trailing slash to the set folder.
        QCOMPARE(s.ScheduledBackupFolder(), QStringLiteral("/mnt/备份/"));
        QCOMPARE(s.BackupTime, QTime(21, 5));
        QCOMPARE(s.CopyFolder, QStringLiteral("/media/usb"));
        QCOMPARE(s.LastVerified, QDateTime(QDate(2024, 3, 10), QTime(12, 31, 5)));

        const QString text = ReadText(path);
        QVERIFY(text.contains(QStringLiteral("<!-- 维修站 -->")));
        QVERIFY(text.contains(QStringLiteral("<extra>保留</extra>")));
        QVERIFY(text.contains(QStringLiteral("<backuptime>21:05</backuptime>")));
        QVERIFY(text.contains(QStringLiteral("<lastverified>2024-03-10 12:31:05</lastverified>")));
        for (const char* name : {"<backupfolder>", "<backuptime>", "<copyfolder>", "<lastverified>"})
            QCOMPARE(text.count(QLatin1String(name)), 1);

        // Cleared again: the program's own folder and no second copy, never verified.
        QVERIFY(WriteBackupSettings(path, QString(), QTime(21, 5), QString(), &error));
        // An invalid QDateTime is written as never verified.
        QVERIFY(WriteLastVerified(path, QDateTime(), &error));
        QVERIFY(ReadServerXml(path, &s, &error));
        QCOMPARE(s.ScheduledBackupFolder(), QStringLiteral("/opt/haskett/BACKUP/"));
        QCOMPARE(s.CopyFolder, QString());
        QVERIFY(!s.LastVerified.isValid());
    }
};

// Runs without a QApplication: nothing here builds a window, unlike the backup tests that drive
// the server window.
QTEST_GUILESS_MAIN(TestBackupSchedule)
#include "tst_backupschedule.moc"
