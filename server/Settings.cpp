/*
 * Reads and rewrites server.xml through TXmlFile, and picks the IPv4 address the server reports
 * for itself. ReadServerXml insists on four elements and reads the others leniently, falling back
 * to defaults. Each Write function goes through Rewrite: the whole file is loaded, only the named
 * elements are set, and the file is saved, so every other element stays as it was. The address
 * choice prefers an address other machines can reach over a loopback one.
 */
#include "Settings.h"

#include "DbAccount.h"
#include "Log.h"
#include "XmlFile.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

// Examples: "C:\data" becomes "C:\data\" on Windows, and "/srv/x/" is unchanged. An empty text
// stays empty, so callers must handle that case themselves.
QString WithTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
#ifdef _WIN32
    if (folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('\\');
#else
    return folder + QLatin1Char('/');
#endif
}

bool ReadServerXml(const QString& path, TServerSettings* s, QString* error)
{
    TXmlFile xml;
    if (!xml.Load(path)) {
        if (error)
            *error = xml.ErrorText();
        return false;
    }
    // The four elements are checked before anything is written into s, so a refused file leaves s
    // as it was.
    for (const char* name : {"port", "dbpath", "lastdate", "lastpath"}) {
        if (!xml.HasChild(QLatin1String(name))) {
            if (error)
                *error = QStringLiteral("配置文件 %1 缺少元素 %2").arg(path, QLatin1String(name));
            return false;
        }
    }
    s->Port = TXmlFile::ToInt(xml.Text(QStringLiteral("port")), DefaultPort);
    s->DBPath = xml.Text(QStringLiteral("dbpath"));
    s->LastDate = xml.Text(QStringLiteral("lastdate"));
    s->LastPath = xml.Text(QStringLiteral("lastpath"));
    // The user is trimmed but the password is not, so spaces in a password survive.
    s->DbUser = xml.Text(DbAccount::UserElement()).trimmed();
    s->DbPassword = xml.Text(DbAccount::PasswordElement());

    // A wrong backup time must not stop the server: the default keeps the backups coming.
    s->BackupFolder = xml.Text(QStringLiteral("backupfolder")).trimmed();
    s->CopyFolder = xml.Text(QStringLiteral("copyfolder")).trimmed();
    const QString timeText = xml.Text(QStringLiteral("backuptime")).trimmed();
    // "09:05" matches the first format and "9:05" the second. An empty text falls to the default
    // without a warning, while "25:00" is logged and also becomes 12:30.
    s->BackupTime = QTime::fromString(timeText, BackupTimeFormat());
    if (!s->BackupTime.isValid())   // 9:05 as well as 09:05
        s->BackupTime = QTime::fromString(timeText, QStringLiteral("H:mm"));
    if (!s->BackupTime.isValid()) {
        if (!timeText.isEmpty())
            qCWarning(lcMaintain).noquote()
                << QStringLiteral("配置文件 %1 中的每日备份时间“%2”无法识别（应为 时:分，如 12:30），按 %3 备份")
                       .arg(path, timeText, DefaultBackupTime().toString(BackupTimeFormat()));
        s->BackupTime = DefaultBackupTime();
    }
    const QString verifiedText = xml.Text(QStringLiteral("lastverified")).trimmed();
    // An empty element means never verified and gives no warning. Only an unreadable non-empty
    // text is logged.
    s->LastVerified = verifiedText.isEmpty() ? QDateTime() : QDateTime::fromString(verifiedText, LastVerifiedFormat());
    if (!verifiedText.isEmpty() && !s->LastVerified.isValid())
        qCWarning(lcMaintain).noquote()
            << QStringLiteral("配置文件 %1 中的上次验证备份时间“%2”无法识别，按从未备份处理").arg(path, verifiedText);
    return true;
}

namespace {

// Fails at load or save with TXmlFile's text. The elements are set in list order before one save.
bool Rewrite(const QString& path, const QList<QPair<QString, QString>>& texts, QString* error)
{
    TXmlFile xml;
    if (!xml.Load(path)) {
        if (error)
            *error = xml.ErrorText();
        return false;
    }
    for (const auto& t : texts)
        xml.SetText(t.first, t.second);
    if (!xml.Save()) {
        if (error)
            *error = xml.ErrorText();
        return false;
    }
    return true;
}

}   // namespace

bool WriteNetworkSettings(const QString& path, const QString& portText, const QString& dbPath, QString* error)
{
    return Rewrite(path, {{QStringLiteral("port"), portText}, {QStringLiteral("dbpath"), dbPath}}, error);
}

bool WriteLastBackup(const QString& path, const QString& date, const QString& file, QString* error)
{
    return Rewrite(path, {{QStringLiteral("lastdate"), date}, {QStringLiteral("lastpath"), file}}, error);
}

bool WriteBackupSettings(const QString& path, const QString& backupFolder, const QTime& backupTime,
                         const QString& copyFolder, QString* error)
{
    // An invalid time is written as the default, so the next read yields the same 12:30 rather
    // than a warning.
    const QTime at = backupTime.isValid() ? backupTime : DefaultBackupTime();
    return Rewrite(path,
                   {{QStringLiteral("backupfolder"), backupFolder.trimmed()},
                    {QStringLiteral("backuptime"), at.toString(BackupTimeFormat())},
                    {QStringLiteral("copyfolder"), copyFolder.trimmed()}},
                   error);
}

bool WriteLastVerified(const QString& path, const QDateTime& at, QString* error)
{
    // An invalid moment is written as an empty element, which ReadServerXml takes as never
    // verified without a warning.
    return Rewrite(path,
                   {{QStringLiteral("lastverified"), at.isValid() ? at.toString(LastVerifiedFormat()) : QString()}},
                   error);
}

namespace {

QString Dotted(const QHostAddress& a)
{
    // toIPv4Address gives the address as a number, most significant octet first: 0xC0A80105 prints
    // as 192.168.1.5.
    const quint32 v = a.toIPv4Address();
    return QString::asprintf("%d.%d.%d.%d", int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

}   // namespace

QString ChooseLocalAddress(const QList<QHostAddress>& resolved, const QList<QHostAddress>& interfaces)
{
    // Linux maps the host name to 127.0.1.1 or 127.0.0.1 as often as not; an address a
    // workstation on another machine cannot reach is no use in the replies.
    const QHostAddress* loopback = nullptr;
    // IPv6 addresses are skipped. The first non-loopback IPv4 address returns at once, and only
    // the first loopback one is remembered.
    for (const QHostAddress& a : resolved) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (!a.isLoopback())
            return Dotted(a);
        if (!loopback)
            loopback = &a;
    }
    if (!loopback)
        return QString();   // the name does not resolve
    for (const QHostAddress& a : interfaces)
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return Dotted(a);
    return Dotted(*loopback);
}

QString LocalAddressOf(const QString& hostName)
{
    if (hostName.isEmpty())
        return QString();
    // QHostInfo::fromName is a blocking lookup, so this waits on name resolution.
    return ChooseLocalAddress(QHostInfo::fromName(hostName).addresses(), QNetworkInterface::allAddresses());
}

QString LocalAddress()
{
    return LocalAddressOf(QHostInfo::localHostName());
}
