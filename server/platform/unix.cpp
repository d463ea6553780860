/*
 * Gives the POSIX side of the backup folder's file handling: renaming over a file, finding the
 * database server's account, judging from mode bits whether that account can write into a folder
 * and reach it through every folder above, and narrowing the folder's and file's modes.
 * ServerAccount supplies the uid, gid and groups that ServerCanWrite and CloseFolder judge with.
 * When the account is unknown, ServerCanWrite passes and CloseFolder falls back to this program's
 * own rights.
 */
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool ServerAccount(uid_t* uid, gid_t* gid, std::vector<gid_t>* groups)
{
    const QByteArray name = Platform::DatabaseServerUser().toLocal8Bit();
    if (name.isEmpty())
        return false;
    const passwd* pw = ::getpwnam(name.constData());
    if (!pw)
        return false;
    *uid = pw->pw_uid;
    *gid = pw->pw_gid;
    // getgrouplist returns -1 when the account is in more than n groups and sets n to the number
    // needed, so the buffer is resized and filled again; the resize then trims it to the groups
    // actually written.
    int n = 64;
    groups->assign(size_t(n), 0);
    if (::getgrouplist(name.constData(), pw->pw_gid, groups->data(), &n) < 0) {
        groups->assign(size_t(n), 0);
        ::getgrouplist(name.constData(), pw->pw_gid, groups->data(), &n);
    }
    groups->resize(size_t(n));
    return true;
}

}   // namespace

namespace Platform {

bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
    // rename replaces an existing target in one step when both names are on the same filesystem.
    if (::rename(Native(from).constData(), Native(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("无法改名 %1 为 %2：%3")
                     .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                          QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

QString DatabaseServerUser()
{
    // Debian's package runs the server as firebird; a test may name another account.
    const QByteArray env = qgetenv("TARNWELL_DB_SERVER_USER");
    const QString name = env.isEmpty() ? QStringLiteral("firebird") : QString::fromLocal8Bit(env);
    // Empty when the account does not exist, which ServerAccount takes as unknown.
    return ::getpwnam(name.toLocal8Bit().constData()) ? name : QString();
}

bool ServerCanWrite(const QString& folder, QString* how)
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    // Without a known account there is nothing to judge by, so the folder is not refused here.
    if (!ServerAccount(&uid, &gid, &groups))
        return true;
    struct stat st {};
    if (::stat(Native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (how)
            *how = QStringLiteral("备份文件夹 %1 不存在，也无法建立。请另选一个文件夹。").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    bool ok = false;
    // Only one class of bits applies, as the kernel picks it: owner first, then a group the
    // account is in, then others; uid 0 is judged by the owner bits.
    if (uid == 0 || st.st_uid == uid)
        ok = (st.st_mode & S_IWUSR) && (st.st_mode & S_IXUSR);
    else if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
        ok = (st.st_mode & S_IWGRP) && (st.st_mode & S_IXGRP);
    else
        ok = (st.st_mode & S_IWOTH) && (st.st_mode & S_IXOTH);
    // Every folder above must let it through as well.
    QDir up(QFileInfo(folder).absoluteFilePath());
    // Each parent needs only search (x) permission. A parent that cannot be stat'ed ends the climb
    // with the result so far.
    while (ok && up.cdUp()) {
        struct stat p {};
        if (::stat(Native(up.absolutePath()).constData(), &p) != 0)
            break;
        if (uid == 0 || p.st_uid == uid)
            ok = p.st_mode & S_IXUSR;
        else if (std::find(groups.begin(), groups.end(), p.st_gid) != groups.end())
            ok = p.st_mode & S_IXGRP;
        else
            ok = p.st_mode & S_IXOTH;
        if (up.isRoot())
            break;
    }
    if (!ok && how) {
        const QString user = DatabaseServerUser();
        *how = QStringLiteral("数据库服务（系统用户 %1）不能在备份文件夹 %2 中写文件，备份没有开始。\n"
                              "请以 root 执行：chown %1:%1 '%2' && chmod 750 '%2'\n"
                              "（并确认它上面的每一层文件夹 %1 都能进入），或者另选一个文件夹。")
                   .arg(user, QDir::toNativeSeparators(folder));
    }
    return ok;
}

bool CloseFolder(const QString& folder)
{
    const QByteArray path = Native(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    const bool known = ServerAccount(&uid, &gid, &groups);
    // As root with a known account, the folder is given to the server's uid and gid, then mode
    // 0750.
    if (::geteuid() == 0 && known) {
        if (st.st_uid != uid || st.st_gid != gid)
            if (::chown(path.constData(), uid, gid) != 0)
                return false;
        return ::chmod(path.constData(), 0750) == 0;
    }
    // The folder is ours but its group is one the server belongs to, so the group gets write as
    // well.
    if (known && st.st_uid != uid && st.st_uid == ::geteuid()
        && std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
        return ::chmod(path.constData(), 0770) == 0;   // shared with the server through its group
    if (st.st_uid == ::geteuid())
        return ::chmod(path.constData(), 0750) == 0;
    // A folder owned by someone else cannot be re-moded: it counts as closed only when others have
    // no bits at all.
    return (st.st_mode & 0007) == 0;
}

// Owner reads and writes, the group reads, others nothing; a failed chmod is ignored.
void CloseFile(const QString& file)
{
    ::chmod(Native(file).constData(), 0640);
}

bool CanWrite(const QString& folder)
{
    // This program's own rights (unlike ServerCanWrite, which judges the server's account).
    return ::access(Native(folder).constData(), W_OK | X_OK) == 0;
}

}   // namespace Platform
