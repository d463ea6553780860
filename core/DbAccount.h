#pragma once
// The database accounts of the system. SYSDBA's password is the installation's own: made at
// random by scripts/setup and kept in one file on the server machine (MasterPasswordFile),
// readable by Haskett's user only; nothing compiled into a program carries it. Haskett, the
// scripts and the tests' second connections attach as SYSDBA with it. The workstations never
// do: they attach as the installation's own user (named in configure.xml and server.xml),
// who may only read and write rows.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace DbAccount {
inline QString UserName()
{
    return QStringLiteral("sysdba");
}

// Where the master password lives; TARNWELL_SYSDBA_FILE names another file (tests, a second
// installation on one machine).
inline QString MasterPasswordFile()
{
    const QString over = qEnvironmentVariable("TARNWELL_SYSDBA_FILE");
    return over.isEmpty() ? QStringLiteral("/etc/tarnwell/sysdba.password") : over;
}

// The password in a password file: its first line, without the line end. Empty when the
// file is missing or unreadable; the server then refuses the login and says so.
inline QString ReadPasswordFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray line = f.readLine(1024);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

inline QString MasterPassword()
{
    return ReadPasswordFile(MasterPasswordFile());
}

// The fixed SYSDBA password early installations shared, known by its SHA-256 only so that no
// program carries the word. Such a server is open to anyone who has seen another one.
inline bool IsOldFixedPassword(const QString& password)
{
    static const QByteArray digest =
        QByteArrayLiteral("10d229aad5ae9036edba7d93eaef78a03cd6bd0dfb5397d9f6059f3e9d2d3f8f");
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex() == digest;
}

// The elements of configure.xml and server.xml that hold the workstations' account.
inline QString UserElement()
{
    return QStringLiteral("dbuser");
}
inline QString PasswordElement()
{
    return QStringLiteral("dbpassword");
}

// A user name the programs will create and grant to: a plain identifier, so that it means
// the same quoted or not and can never carry SQL with it. SYSDBA is not one.
inline bool IsWorkstationUserName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return plain.match(name).hasMatch() && name.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0;
}

// The account a settings file names. Usable only with both elements given and a user other
// than SYSDBA: there is no default to fall back to.
struct TAccount {
    QString User;
    QString Password;
    bool Usable = false;
};
inline TAccount FromSettings(const QString& user, const QString& password)
{
    const QString name = user.trimmed().toUpper();
    return {name, password, !name.isEmpty() && !password.isEmpty() && name != QLatin1String("SYSDBA")};
}
}   // namespace DbAccount
