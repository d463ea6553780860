#pragma once
// What the server needs of the operating system beyond Qt, one file per platform
// (platform/unix.cpp, platform/win.cpp), chosen in CMake.
#include <QString>

namespace Platform {

// Replaces to with from in one step: the file system's rename over an existing file, so that
// a reader finds either the old file or the new one, never neither.
bool ReplaceFile(const QString& from, const QString& to, QString* error);

// The account the database server runs as ("firebird" on Debian); empty where folder rights
// are not worked out (Windows, where the service runs as the system).
QString DatabaseServerUser();

// Whether that account may make and rename files in folder; where not, *how says in Chinese what
// to change. True where the account is unknown.
bool ServerCanWrite(const QString& folder, QString* how);

// A folder for the shop's data: given to the database server's account when this program may
// (it runs as root), and closed to everyone else: 0750. A folder shared with the server through
// its group (this program runs as another user) keeps the group's write and loses only the
// rights of others. False when nothing could be changed and others may still read.
bool CloseFolder(const QString& folder);

// A file of the shop's data: 0640 where this program may change it.
void CloseFile(const QString& file);

// Whether this program may make, rename and remove files in folder.
bool CanWrite(const QString& folder);

}   // namespace Platform
