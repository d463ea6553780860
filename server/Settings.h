#pragma once
// The server's settings, held in memory for the life of the program, and server.xml, the
// file they come from. The file is always read and written whole; nothing is cached.
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTime>

constexpr int DefaultPort = 4305;
constexpr int MinPort = 1025;
constexpr int MaxPort = 6000;

// The scheduled backup's settings as server.xml spells them.
inline QTime DefaultBackupTime()
{
    return QTime(12, 30);
}
inline QString BackupTimeFormat()
{
    return QStringLiteral("HH:mm");
}
inline QString LastVerifiedFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// A folder text with exactly one trailing separator.
QString WithTrailingSeparator(const QString& folder);

struct TServerSettings {
    QString AppPath;   // program folder, ending in a path separator
    int Port = DefaultPort;   // as read: no range check
    QString DBPath;   // what workstations are told
    QString LastDate;   // last backup date, as written by the backup
    QString LastPath;   // last backup file
    QString LocalIP;   // dotted IPv4; empty when the host name does not resolve
    // The workstations' own database user and its password (dbuser, dbpassword); empty while
    // the file names none, and then no workstation can attach.
    QString DbUser;
    QString DbPassword;
    // The daily backup. Files written before it existed lack these elements; the defaults apply.
    QString BackupFolder;   // as written; empty: BACKUP in the program folder (ScheduledBackupFolder)
    QTime BackupTime = DefaultBackupTime();   // each day at
    QString CopyFolder;   // a second folder every verified backup is copied to; empty: none
    QDateTime LastVerified;   // the last backup that passed verification; invalid: never
    bool AutoRun = false;   // the logon start entry exists
    bool ExitRequested = false;

    QString XmlPath() const { return AppPath + QStringLiteral("server.xml"); }
    // The file backup and restore always act on, whatever dbpath says.
    QString DataFile() const { return AppPath + QStringLiteral("DATA/DATA.FDB"); }
    // Where the scheduled backups go, with one trailing separator.
    QString ScheduledBackupFolder() const
    {
        const QString folder = BackupFolder.trimmed();
        return WithTrailingSeparator(folder.isEmpty() ? AppPath + QStringLiteral("BACKUP") : folder);
    }
};

// Reads port (DefaultPort unless a whole number), dbpath, lastdate and lastpath into s, and
// dbuser, dbpassword, backupfolder, backuptime, copyfolder and lastverified, which may be
// absent (a backup time or a last verification that cannot be read is logged and taken as
// absent). False with the reason when the file is missing, unreadable or lacks one of the four.
bool ReadServerXml(const QString& path, TServerSettings* s, QString* error);
// Rewrites port and dbpath, keeping everything else in the file.
bool WriteNetworkSettings(const QString& path, const QString& portText, const QString& dbPath, QString* error);
// Rewrites lastdate and lastpath, keeping everything else in the file.
bool WriteLastBackup(const QString& path, const QString& date, const QString& file, QString* error);
// Rewrites backupfolder, backuptime and copyfolder, keeping everything else in the file.
bool WriteBackupSettings(const QString& path, const QString& backupFolder, const QTime& backupTime,
                         const QString& copyFolder, QString* error);
// Rewrites lastverified (an invalid moment writes it empty), keeping everything else in the file.
bool WriteLastVerified(const QString& path, const QDateTime& at, QString* error);

// The first IPv4 address the host name resolves to, "%d.%d.%d.%d"; empty when it does not.
// A loopback address gives way to the first other IPv4 address of the machine's interfaces.
QString ChooseLocalAddress(const QList<QHostAddress>& resolved, const QList<QHostAddress>& interfaces);
QString LocalAddressOf(const QString& hostName);
QString LocalAddress();   // of this machine's own host name
