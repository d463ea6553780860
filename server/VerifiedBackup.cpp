/*
 * Makes a backup through the database server's backup service and proves it before it takes its
 * final name. The proof restores it into a spare file, compares per-table row counts, runs the
 * server's validation and then CheckDatabase. RunService drives one service at a time on the
 * calling thread. GbakCounts turns the verbose output of the backup and the restore into counts
 * that can be compared. The file is written under a hidden .part name. It is renamed over Final
 * only after every check passes, and kept as .BAD with a reason file when verification fails. The
 * spare is removed on every path that reaches the restore. The cancel flag is polled between
 * reads.
 */
#include "VerifiedBackup.h"

#include "DbCheck.h"
#include "DbErrors.h"
#include "Log.h"
#include "Maintenance.h"
#include "Platform.h"
#include "Services.h"

#include <ibase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Runs one service to its end on this thread, keeping its lines. cancel stops reading (the
// service itself runs on in the server, into files nobody will use).
bool RunService(const TSpb& request, QStringList* lines, const TProgress& progress,
                const std::atomic<bool>* cancel, QString* error, bool* cancelled)
{
    *cancelled = false;
    // The manager is local, so it detaches when the function returns. An attach or start failure
    // leaves the server's text in error.
    TServiceManager manager;
    if (!manager.Attach(error) || !manager.Start(request, error))
        return false;
    for (;;) {
        // Polled before each read. With a one-second read timeout, a cancel is noticed within
        // about a second even while the service is silent.
        if (cancel && *cancel) {
            *cancelled = true;
            return false;
        }
        QString line;
        switch (manager.ReadLine(1, &line, error)) {
        case TServiceManager::TRead::Line:
            lines->append(line);
            if (progress)
                progress(line);
            break;
        case TServiceManager::TRead::Waiting: break;
        case TServiceManager::TRead::End: return true;
        case TServiceManager::TRead::Failed: return false;
        }
    }
}

QStringList ErrorLines(const QStringList& lines)
{
    QStringList found;
    for (const QString& l : lines)
        if (IsGbakError(l))
            found << l.trimmed();
    return found;
}

// The validation's lines that name damage: "Error: Data page 325 … is bad",
// "Relation 135 (TB_REPAIR) : 2 ERRORS found".
QStringList DamageLines(const QStringList& lines)
{
    // The word boundary keeps words that merely end in "error" from counting as damage.
    static const QRegularExpression damage(QStringLiteral("\\bError:|ERRORS found"));
    QStringList found;
    for (const QString& l : lines)
        if (damage.match(l).hasMatch())
            found << l.trimmed();
    return found;
}

QString ServerSentence(const QString& error, const QString& file)
{
    // When DescribeServerFailure has no sentence for the text, a fixed sentence pointing to the
    // details stands in for it.
    const TErrorText t = DescribeServerFailure({}, error, file);
    return t.Text.isEmpty() ? QStringLiteral("数据库服务报告了错误，原因见详细信息。") : t.Text;
}

// Empty names and absent files are ignored, and a failed removal is not reported.
void RemoveQuietly(const QString& file)
{
    if (!file.isEmpty() && QFileInfo::exists(file))
        QFile::remove(file);
}

TBackupOutcome Outcome(TBackupOutcome::TKind kind, const QString& message, const QString& detail = QString())
{
    TBackupOutcome o;
    o.Kind = kind;
    o.Message = message;
    o.Detail = detail;
    return o;
}

const QString EarlierKept = QStringLiteral("以前的备份都原样保留。");

}   // namespace

bool IsGbakError(const QString& line)
{
    // The line is trimmed first, so leading spaces do not hide an error; "gbak:ERROR" with no
    // space matches as well.
    static const QRegularExpression gbakError(QStringLiteral("^gbak:\\s*ERROR"));
    return gbakError.match(line.trimmed()).hasMatch();
}

// Example: "/b/x.BAK" gives "/b/.x.BAK.part". It is in the same folder as the final name, so the
// last step is a rename within one folder.
QString PartName(const QString& final)
{
    const QFileInfo f(final);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".part");
}

QString BadName(const QString& final)
{
    // Example: "/b/x.BAK" is kept as "/b/x.BAK.BAD", with its reason in "/b/x.BAK.BAD.txt".
    return final + QStringLiteral(".BAD");
}

QString BadReasonName(const QString& final)
{
    return BadName(final) + QStringLiteral(".txt");
}

// A table line makes its upper-cased name the current table and sets its count to 0. Count lines
// then overwrite that count. Count lines before any table line are ignored. Example: "writing data
// for table TB_A", then "gbak: 20000 records written", then "gbak: 20500 records written" give
// TB_A = 20500. A table with no count line stays at 0.
QHash<QString, qint64> GbakCounts(const QStringList& lines, bool restoring)
{
    static const QRegularExpression tableBackup(QStringLiteral("writing data for table\\s+\"?([A-Za-z0-9_$]+)"));
    static const QRegularExpression tableRestore(QStringLiteral("restoring data for table\\s+\"?([A-Za-z0-9_$]+)"));
    static const QRegularExpression written(QStringLiteral("^gbak:\\s*(\\d+)\\s+records written"));
    static const QRegularExpression restored(QStringLiteral("^gbak:\\s*(\\d+)\\s+records restored"));
    const QRegularExpression& table = restoring ? tableRestore : tableBackup;
    const QRegularExpression& count = restoring ? restored : written;
    QHash<QString, qint64> counts;
    QString current;
    for (const QString& raw : lines) {
        const QString l = raw.trimmed();
        if (const auto m = table.match(l); m.hasMatch()) {
            current = m.captured(1).toUpper();
            counts.insert(current, 0);
            continue;
        }
        // gbak reports as it goes (every 20,000 records) and at the end: the last one counts.
        if (const auto m = count.match(l); m.hasMatch() && !current.isEmpty())
            counts[current] = m.captured(1).toLongLong();
        else if (l.contains(QStringLiteral("writing index")) || l.contains(QStringLiteral("restoring index")))
            continue;
    }
    return counts;
}

// Steps in order: an empty text is refused, then the folder is made if missing. Its rights are
// tightened, with only a warning when that fails. The server's account must be able to write, with
// Platform filling the reason when it cannot. Last, this program must be able to rename and remove
// files there. Ok is set only after every step passes.
TFolderCheck CheckBackupFolder(const QString& folder)
{
    TFolderCheck c;
    if (folder.trimmed().isEmpty()) {
        c.Reason = QStringLiteral("没有指定备份文件夹。");
        return c;
    }
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(path).isDir()) {
        // A file with the folder's name, or a failed mkpath, refuses the folder; an existing
        // folder is taken as it is.
        if (QFileInfo::exists(path) || !QDir().mkpath(path)) {
            c.Reason = QStringLiteral("备份文件夹 %1 无法建立（同名的文件已存在，或上层文件夹不能写入）。请另选一个文件夹。")
                           .arg(QDir::toNativeSeparators(path));
            return c;
        }
    }
    if (!Platform::CloseFolder(path))
        qCWarning(lcMaintain).noquote()
            << QStringLiteral("备份文件夹 %1 的权限无法收紧，其他用户可能读到备份").arg(QDir::toNativeSeparators(path));
    if (!Platform::ServerCanWrite(path, &c.Reason))
        return c;
    if (!Platform::CanWrite(path)) {
        c.Reason = QStringLiteral("服务端程序不能在备份文件夹 %1 中改名和删除文件，备份没有开始。"
                                  "请让运行服务端的用户能写入这个文件夹，或者另选一个文件夹。")
                       .arg(QDir::toNativeSeparators(path));
        return c;
    }
    c.Ok = true;
    return c;
}

// Damage lines decide first, even when the service failed or was cancelled partway. Then a cancel
// is reported, and then a failure to run is classed by its text. Ok is set only when the service
// ran to its end and named no damage.
TQuickCheck QuickCheck(const QString& database, const TProgress& progress, const std::atomic<bool>* cancel)
{
    TQuickCheck q;
    TSpb spb(isc_action_svc_validate);
    spb.Text(isc_spb_dbname, database);
    QStringList lines;
    QString error;
    bool cancelled = false;
    const bool ran = RunService(spb, &lines, progress, cancel, &error, &cancelled);
    const QStringList damage = DamageLines(lines);
    if (!damage.isEmpty()) {
        q.Damaged = true;
        q.Detail = damage.join(QLatin1Char('\n'));
        q.Reason = QStringLiteral("数据库 %1 已损坏：检查发现 %2 处错误（见详细信息）。")
                       .arg(QDir::toNativeSeparators(database))
                       .arg(damage.size());
        return q;
    }
    if (cancelled) {
        q.Reason = QStringLiteral("检查被中止。");
        return q;
    }
    if (!ran) {
        // A file the server cannot even open as a database is damaged as far as the shop is
        // concerned; a refused login or a missing server is not.
        q.Detail = error;
        const TErrorText t = DescribeServerFailure({}, error, database);
        q.Reason = t.Text.isEmpty() ? QStringLiteral("数据库 %1 无法检查：%2").arg(QDir::toNativeSeparators(database), error)
                                    : t.Text;
        static const QRegularExpression corrupt(
            QStringLiteral("consistency check|wrong page type|not a valid database|file is not a valid|checksum|corrupt"),
            QRegularExpression::CaseInsensitiveOption);
        q.Damaged = corrupt.match(error).hasMatch();
        if (q.Damaged)
            q.Reason = QStringLiteral("数据库 %1 已损坏，无法读取（见详细信息）。").arg(QDir::toNativeSeparators(database));
        return q;
    }
    q.Ok = true;
    return q;
}

TBackupOutcome RunVerifiedBackup(const TBackupPlan& plan, const TProgress& progress, const std::atomic<bool>* cancel)
{
    QElapsedTimer total;
    total.start();
    const QString folder = QFileInfo(plan.Final).absolutePath();
    const TFolderCheck folderCheck = CheckBackupFolder(folder);
    if (!folderCheck.Ok)
        return Outcome(TBackupOutcome::FolderRefused,
                       TMaintenance::BackupFailed + QLatin1Char('\n') + folderCheck.Reason + QLatin1Char('\n') + EarlierKept);

    // The flag is checked after the check returns, so a cancel during it is reported as a cancel
    // whatever the check found.
    if (plan.CheckFirst) {
        if (progress)
            progress(QStringLiteral("检查数据库..."));
        const TQuickCheck q = QuickCheck(plan.Database, {}, cancel);
        if (cancel && *cancel)
            return Outcome(TBackupOutcome::Cancelled, QStringLiteral("备份被中止。") + EarlierKept);
        if (q.Damaged)
            return Outcome(TBackupOutcome::Damaged,
                           QStringLiteral("备份没有进行：%1\n%2请用最近一次验证过的备份恢复数据库。").arg(q.Reason, EarlierKept),
                           q.Detail);
        if (!q.Ok)
            return Outcome(TBackupOutcome::BackupFailed,
                           QStringLiteral("%1\n%2\n%3").arg(TMaintenance::BackupFailed, q.Reason, EarlierKept), q.Detail);
    }

    // Under a name of its own: whatever happens, no earlier backup is touched until this one
    // has proved itself.
    const QString part = PartName(plan.Final);
    // A .part left by an earlier run is removed, so the existence test after the backup speaks
    // only for this one.
    RemoveQuietly(part);
    QStringList backupLines;
    QString error;
    bool cancelled = false;
    QElapsedTimer backupTime;
    backupTime.start();
    {
        TSpb spb(isc_action_svc_backup);
        // Verbose output is needed: GbakCounts and ErrorLines read the lines it produces.
        spb.Text(isc_spb_dbname, plan.Database)
            .Text(isc_spb_bkp_file, part)
            .Int(isc_spb_options, isc_spb_bkp_ignore_limbo | isc_spb_bkp_non_transportable)
            .Flag(isc_spb_verbose);
        const bool ok = RunService(spb, &backupLines, progress, cancel, &error, &cancelled);
        const QStringList errors = ErrorLines(backupLines);
        if (cancelled) {
            RemoveQuietly(part);
            return Outcome(TBackupOutcome::Cancelled, QStringLiteral("备份被中止。") + EarlierKept);
        }
        // Any of these counts as a failed backup: the service failed, an error line was printed,
        // or the service ended without a file. The partial file is removed in every case.
        if (!ok || !errors.isEmpty() || !QFileInfo::exists(part)) {
            RemoveQuietly(part);
            // The server's own error lines are preferred over the status text, as they name what
            // went wrong.
            const QString text = !errors.isEmpty() ? errors.join(QLatin1Char('\n')) : error;
            return Outcome(TBackupOutcome::BackupFailed,
                           QStringLiteral("%1\n%2\n%3").arg(TMaintenance::BackupFailed, ServerSentence(text, part), EarlierKept),
                           text);
        }
    }
    const double backupSeconds = backupTime.elapsed() / 1000.0;
    Platform::CloseFile(part);
    const QHash<QString, qint64> written = GbakCounts(backupLines, false);
    // The counts are kept, so the lines are no longer needed.
    backupLines.clear();

    // From here the file exists; if it does not prove itself it is kept as .BAD, with why.
    auto keepBad = [&](const QString& why, const QString& detail) {
        RemoveQuietly(plan.Spare);
        TBackupOutcome o;
        o.Kind = TBackupOutcome::VerifyFailed;
        QString renameError;
        if (Platform::ReplaceFile(part, BadName(plan.Final), &renameError)) {
            o.File = BadName(plan.Final);
            QSaveFile reason(BadReasonName(plan.Final));
            if (reason.open(QIODevice::WriteOnly)) {
                reason.write((why + QLatin1Char('\n') + detail + QLatin1Char('\n')).toUtf8());
                reason.commit();
            }
        } else {
            RemoveQuietly(part);
        }
        o.Message = QStringLiteral("备份写成了，但验证没有通过：%1\n%2%3")
                        .arg(why, o.File.isEmpty() ? QString() : QStringLiteral("这个文件保留为 %1，不作为有效备份。\n")
                                                                     .arg(QDir::toNativeSeparators(o.File)),
                             EarlierKept);
        o.Detail = detail;
        return o;
    };

    if (progress)
        progress(QStringLiteral("验证备份..."));
    QStringList restoreLines;
    {
        // Without building the indexes: the rows are what is checked, and it is five times faster.
        TSpb spb(isc_action_svc_restore);
        // Replace lets the restore overwrite a spare left from an earlier run. The page size is
        // given because the backup is restored into a new file.
        spb.Text(isc_spb_bkp_file, part)
            .Text(isc_spb_dbname, plan.Spare)
            .Int(isc_spb_options, isc_spb_res_replace | isc_spb_res_deactivate_idx)
            .Int(isc_spb_res_page_size, 4096)
            .Flag(isc_spb_verbose);
        const bool ok = RunService(spb, &restoreLines, progress, cancel, &error, &cancelled);
        if (cancelled) {
            RemoveQuietly(part);
            RemoveQuietly(plan.Spare);
            return Outcome(TBackupOutcome::Cancelled, QStringLiteral("备份被中止。") + EarlierKept);
        }
        const QStringList errors = ErrorLines(restoreLines);
        bool sawEnd = false;
        // A restore of a cut backup file stops without an error before this closing line, so its
        // absence is the only sign of it.
        for (const QString& l : restoreLines)
            sawEnd = sawEnd || l.contains(QStringLiteral("finishing, closing, and going home"));
        if (!ok || !errors.isEmpty())
            return keepBad(QStringLiteral("备份文件不能恢复。"), errors.isEmpty() ? error : errors.join(QLatin1Char('\n')));
        if (!sawEnd)
            return keepBad(QStringLiteral("备份文件没有恢复完就停止了，文件可能不完整。"), restoreLines.value(restoreLines.size() - 1));
    }
    const QHash<QString, qint64> restored = GbakCounts(restoreLines, true);
    restoreLines.clear();
    QStringList differ;
    // Every table in the backup must come back with the same count; a table missing from the
    // restore counts as 0. Example: TB_A written 20500 and restored 20000 adds one line to differ.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (restored.value(it.key(), 0) != it.value())
            differ << QStringLiteral("%1：备份 %2 行，恢复 %3 行").arg(it.key()).arg(it.value()).arg(restored.value(it.key(), 0));
    if (!differ.isEmpty())
        return keepBad(QStringLiteral("恢复出的行数与备份时的数据库不符。"), differ.join(QLatin1Char('\n')));

    // The cancel test follows the check, so a cancel during validation is reported as a cancel
    // even if the check finished.
    const TQuickCheck valid = QuickCheck(plan.Spare, {}, cancel);
    if (cancel && *cancel) {
        RemoveQuietly(part);
        RemoveQuietly(plan.Spare);
        return Outcome(TBackupOutcome::Cancelled, QStringLiteral("备份被中止。") + EarlierKept);
    }
    if (!valid.Ok)
        return keepBad(QStringLiteral("恢复出的数据库没有通过数据库服务的检查。"), valid.Detail.isEmpty() ? valid.Reason : valid.Detail);

    // The main tables counted in the restored copy against the rows the backup read from the live
    // database, in the backup's own snapshot.
    const TDbCheck check = CheckDatabase(plan.Spare, plan.WholeSchema);
    if (!check.Ok)
        return keepBad(QStringLiteral("恢复出的数据库不完整。"), check.Reason);
    // differ is still empty here and is reused. Only tables that also appear in the backup's
    // counts are compared against CheckDatabase's rows.
    for (const TTableCount& c : check.Counts)
        if (written.contains(c.Table) && written.value(c.Table) != c.Rows)
            differ << QStringLiteral("%1：数据库 %2 行，恢复出 %3 行").arg(c.Caption).arg(written.value(c.Table)).arg(c.Rows);
    if (!differ.isEmpty())
        return keepBad(QStringLiteral("恢复出的行数与数据库不符。"), differ.join(QLatin1Char('\n')));
    // Reached only when every check passed; the spare is not needed once the backup has proved
    // itself.
    RemoveQuietly(plan.Spare);

    // ReplaceFile puts the verified file over any existing file of the same name in one step. On
    // failure the .part is removed and the earlier backups are left as they were.
    if (!Platform::ReplaceFile(part, plan.Final, &error)) {
        RemoveQuietly(part);
        return Outcome(TBackupOutcome::BackupFailed,
                       QStringLiteral("%1\n%2\n%3").arg(TMaintenance::BackupFailed, error, EarlierKept));
    }
    TBackupOutcome o;
    o.Kind = TBackupOutcome::Verified;
    o.File = plan.Final;
    o.Counts = check.CountsText();
    // The size is taken from the final name, after the rename.
    o.Bytes = QFileInfo(plan.Final).size();
    o.BackupSeconds = backupSeconds;
    o.TotalSeconds = total.elapsed() / 1000.0;
    o.Message = QStringLiteral("已验证：恢复出的数据与数据库一致（%1）。").arg(o.Counts);
    return o;
}
