/*
 * Gives the Windows side of the same calls: only ReplaceFile does real work, and the server
 * account and folder rights are not judged, so those checks pass.
 */
#include "Platform.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace Platform {

bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
    const std::wstring a = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring b = QDir::toNativeSeparators(to).toStdWString();
    // Overwrites an existing target, and with write-through it returns only after the move is
    // flushed to disk.
    if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = QStringLiteral("无法改名 %1 为 %2（错误 %3）")
                     .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to))
                     .arg(GetLastError());
    return false;
}

QString DatabaseServerUser()
{
    return QString();
}

bool ServerCanWrite(const QString&, QString*)
{
    return true;   // the service runs as the system account
}

bool CloseFolder(const QString&)
{
    return true;   // the folder's ACL is the installer's
}

void CloseFile(const QString&)
{
}

bool CanWrite(const QString& folder)
{
    // The folder's writability for this program, as Qt reports it.
    return QFileInfo(folder).isWritable();
}

}   // namespace Platform
