#pragma once
// How an employee's password is digested. New passwords: PBKDF2-SHA256 with a random salt of
// their own and a round count kept beside the hash, so that a copy of the database reveals no
// password and the count can rise later. The old unsalted MD5 digest is still made for an
// employee the database has not yet moved over (it is replaced at his next login).
#include <QString>

// About 50 ms here with Qt's PBKDF2 (scripts/bench login prints it); kept with every hash, so
// a later program may raise it and the hashes made before still check.
constexpr int PasswordRounds = 18000;
inline const QString DefaultPassword = QStringLiteral("123456");

enum class THashKind { Md5 = 1, Pbkdf2 = 2 };

struct TPasswordHash {
    QString Salt;   // 32 hexadecimal digits
    int Rounds = PasswordRounds;
    QString Hash;   // 64 hexadecimal digits
};

// A fresh salt from the system's random source, and the hash of password with it.
TPasswordHash MakePasswordHash(const QString& password, int rounds = PasswordRounds);
// The digest the database compares for password, made the way it says (kind, salt, rounds):
// lowercase hexadecimal.
QString PasswordProof(const QString& password, THashKind kind, const QString& salt, int rounds);
