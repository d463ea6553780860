#pragma once
// The account that holds every permission without rows of its own, alone manages the
// others' permissions and is left out of the employee lists. Its login name is spelled here
// only; the database's seed row and procedures carry the same text.
#include <QString>

inline const QString AdministratorName = QStringLiteral("管理员");

// Whether a login name is the administrator's; letter case does not count, as at login.
inline bool IsAdministrator(const QString& loginName)
{
    return loginName.compare(AdministratorName, Qt::CaseInsensitive) == 0;
}
