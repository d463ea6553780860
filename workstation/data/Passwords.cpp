/*
 * Makes the lowercase hexadecimal password digests: MakePasswordHash draws a new salt and digests
 * with PBKDF2, while PasswordProof rebuilds either kind from what the database holds.
 */
#include "Passwords.h"

#include "Gbk.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

TPasswordHash MakePasswordHash(const QString& password, int rounds)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words, giving 32 hex digits of salt.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), int(salt.size() / 4));
    TPasswordHash h;
    h.Salt = QString::fromLatin1(salt.toHex());
    h.Rounds = rounds;
    h.Hash = PasswordProof(password, THashKind::Pbkdf2, h.Salt, rounds);
    return h;
}

QString PasswordProof(const QString& password, THashKind kind, const QString& salt, int rounds)
{
    if (kind == THashKind::Md5)
        // As the old digest was made: of the GBK bytes.
        return QString::fromLatin1(QCryptographicHash::hash(Gbk::Encode(password), QCryptographicHash::Md5).toHex());
    // The salt's hex text itself is the PBKDF2 salt. A round count of zero or less becomes 1. The
    // 32-byte key gives 64 hex digits.
    return QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                                  salt.toLatin1(), rounds > 0 ? rounds : 1, 32)
                                   .toHex());
}
