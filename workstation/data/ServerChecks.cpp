/*
 * Compares the schema version stored in the database with the one this program was built for, and
 * turns the result into the login's refusal sentence. It also reads what the server program
 * recorded about the database (damage, last verified backup) and turns that into a warning and a
 * status-bar line. Both readers catch every exception and report it in the returned record, so the
 * windows can call them without a try block.
 */
#include "ServerChecks.h"

#include "ConPool.h"
#include "DbErrors.h"
#include "FbClient.h"
#include "SchemaUpgrade.h"
#include "ServerState.h"

TSchemaCheck CheckSchemaVersion(TConPool& pool)
{
    TSchemaCheck check;
    check.Program = ProgramSchemaVersion();
    try {
        check.Database = SchemaVersion(pool.Connection());
    } catch (const std::exception& e) {
        // Reset because the header promises 0 for an unreadable version.
        check.Database = 0;
        check.Fit = TSchemaFit::Unreadable;
        check.Error = FbErrorText(e);
        return check;
    }
    if (check.Database > check.Program)
        check.Fit = TSchemaFit::DatabaseNewer;
    else if (check.Database < check.Program)
        check.Fit = TSchemaFit::DatabaseOlder;
    else
        check.Fit = TSchemaFit::Same;
    return check;
}

QString SchemaRefusalText(const TSchemaCheck& check)
{
    switch (check.Fit) {
    case TSchemaFit::Same:
        return QString();
    case TSchemaFit::DatabaseNewer:
        return QStringLiteral("数据库的版本（%1）比本工作站程序的版本（%2）新，不能登录。请安装新版的工作站程序。")
            .arg(check.Database)
            .arg(check.Program);
    case TSchemaFit::DatabaseOlder:
        return QStringLiteral("数据库的版本（%1）比本工作站程序的版本（%2）旧，不能登录：服务器还没有升级它。"
                              "请在服务器上启动新版的服务端程序，它会先备份再升级数据库。")
            .arg(check.Database)
            .arg(check.Program);
    case TSchemaFit::Unreadable:
        break;
    }
    // Reached for Unreadable, and for any value outside the enum, since the switch has no default.
    return QStringLiteral("无法读取数据库的版本，不能登录：服务器给出的可能不是本系统的数据库，"
                          "或本工作站的数据库用户无权读取它。请通知管理员检查服务端的设置。");
}

TServerNotes ReadServerNotes(TConPool& pool)
{
    TServerNotes notes;
    try {
        const QHash<QString, QString> state = ReadServerState(pool.Connection());
        // Trimmed so that a value of only spaces counts as no damage.
        notes.Damaged = state.value(ServerState::Damaged).trimmed();
        notes.LastVerifiedBackup = ServerState::ParseIsoTime(state.value(ServerState::LastVerifiedBackup));
    } catch (const std::exception& e) {
        notes.Error = FbErrorText(e);
    }
    return notes;
}

QString DamagedText(const TServerNotes& notes)
{
    if (notes.Damaged.isEmpty())
        return QString();
    return QStringLiteral("服务器检查发现数据库已损坏：%1\n请立即通知管理员：在服务端用最近一次验证过的备份恢复数据库。"
                          "继续录入的单据可能丢失。")
        .arg(notes.Damaged);
}

QString BackupNote(const TServerNotes& notes, const QDateTime& now)
{
    if (!notes.Error.isEmpty())
        return QStringLiteral("注意：无法读取服务端对数据库的检查结果，请检查服务端的自动备份。");
    if (!notes.LastVerifiedBackup.isValid())
        return QStringLiteral("注意：数据库还没有验证过的备份，请检查服务端的自动备份。");
    // A backup stamped later than now gives a negative count and so counts as recent.
    const qint64 seconds = notes.LastVerifiedBackup.secsTo(now);
    if (seconds <= qint64(BackupWarnDays) * 86400)
        return QString();
    // The day count is truncated: a backup 10 days and 5 hours old (882000 s) reads "10 天前".
    return QStringLiteral("注意：最近一次验证过的备份是 %1（%2 天前），请检查服务端的自动备份。")
        .arg(notes.LastVerifiedBackup.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
        .arg(seconds / 86400);
}
