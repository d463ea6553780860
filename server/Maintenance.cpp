#include "Maintenance.h"

#include "Chinese.h"
#include "Clock.h"
#include "DbErrors.h"
#include "Log.h"
#include "Services.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

// ---- TServiceJob ----------------------------------------------------------------------

TServiceJob::TServiceJob(QObject* parent)
    : QObject(parent)
{
}

TServiceJob::~TServiceJob()
{
    FCancel = true;
    Join();
}

void TServiceJob::Join()
{
    if (FWorker.joinable())
        FWorker.join();
    FManager.reset();
}

bool TServiceJob::Start(const TSpb& request, QString* error)
{
    if (FRunning)
        return false;
    Join();
    FManager = std::make_unique<TServiceManager>();
    if (!FManager->Attach(error) || !FManager->Start(request, error)) {
        FManager.reset();   // detaches in every case
        return false;
    }
    FCancel = false;
    FRunning = true;
    FWorker = std::thread([this] { Read(); });
    return true;
}

void TServiceJob::Read()
{
    // Runs on the worker: reads until the service ends, nothing else. A service whose
    // output is not read stalls.
    bool ok = false;
    QString error;
    while (!FCancel) {
        QString line;
        const TServiceManager::TRead r = FManager->ReadLine(1, &line, &error);
        if (r == TServiceManager::TRead::Line) {
            QMetaObject::invokeMethod(
                this, [this, line] { emit Line(line); }, Qt::QueuedConnection);
            continue;
        }
        if (r == TServiceManager::TRead::Waiting)
            continue;
        ok = r == TServiceManager::TRead::End;
        break;
    }
    FManager->Detach();
    if (FCancel)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, ok, error] {
            Join();
            FRunning = false;
            emit Finished(ok, error);
        },
        Qt::QueuedConnection);
}

// ---- TMaintenance ---------------------------------------------------------------------

const QString TMaintenance::BackupOk = QStringLiteral("数据库备份成功!");
const QString TMaintenance::BackupFailed = QStringLiteral("备份失败，请检查数据库备份参数！");
const QString TMaintenance::RestoreOk = QStringLiteral("数据库恢复成功!");
const QString TMaintenance::RestoreFailed = QStringLiteral("恢复失败，请检查数据库文件！");
const QString TMaintenance::RestoreInUse =
    QStringLiteral("恢复失败：仍有工作站连接着数据库，数据库未作改动。请让所有工作站退出登录后再恢复。");
const QString TMaintenance::RestoreIncomplete =
    QStringLiteral("恢复没有做完就停止了，备份文件可能不完整或已损坏。数据库未作改动。");
const QString TMaintenance::RestoreEndMark = QStringLiteral("finishing, closing, and going home");

TMaintenance::TMaintenance(TServerSettings* settings, QObject* parent)
    : QObject(parent)
    , FSettings(settings)
{
}

TMaintenance::~TMaintenance()
{
    FCancel = true;   // a backup stops reading within a second; its part file is removed
    if (FBackupWorker.joinable())
        FBackupWorker.join();
    if (FChecker.joinable())
        FChecker.join();
    // Ending in the middle of a restore: the service runs on into its own file, which never
    // replaces the database, and the database must not stay shut.
    if (FOp == TOp::Restore) {
        QString error;
        if (FShut)
            BringOnline(FLiveFile, &error);
        QFile::remove(RestoreTarget());
        RemoveJournal();
    }
}

bool TMaintenance::Busy() const
{
    // The quick check is not: a backup or restore asked for meanwhile waits for its end.
    return FOp == TOp::Backup || FOp == TOp::Restore;
}

QString TMaintenance::DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-M-d"));
}

QString TMaintenance::BackupFileName(const QString& folder, const QDate& date)
{
    return WithTrailingSeparator(folder) + DateText(date) + QStringLiteral(".BAK");
}

QString TMaintenance::RestoreTarget() const
{
    return FSettings->AppPath + QStringLiteral("DATA/DATA.restore.FDB");
}

QString TMaintenance::KeptCopyName() const
{
    const QDateTime now = Clock::Now();
    return FSettings->AppPath
        + QStringLiteral("DATA/DATA-%1-%2.FDB").arg(DateText(now.date()), now.toString(QStringLiteral("hhmmss")));
}

QString TMaintenance::RestoreQuestion(const QString& backupFile, const QString& keptAs)
{
    return QStringLiteral("恢复会用备份文件\n%1\n中的数据替换数据库中现有的全部数据，备份以后录入的单据都将不再出现。\n\n"
                          "现在的数据库会原样保留为安全副本：\n%2\n\n"
                          "恢复期间所有工作站都不能使用数据库。确定要恢复吗？")
        .arg(QDir::toNativeSeparators(backupFile), QDir::toNativeSeparators(keptAs));
}

QString TMaintenance::KeptLine(const QString& keptAs)
{
    return QStringLiteral("恢复前的数据库已保留为：%1").arg(QDir::toNativeSeparators(keptAs));
}

QString TMaintenance::Explain(const QString& error, const QString& file)
{
    FDetail = error;
    qCWarning(lcMaintain).noquote() << QStringLiteral("数据库服务报告：") + error;
    const TErrorText t = DescribeServerFailure({}, error, file);
    if (!t.Text.isEmpty())
        return t.Text;
    // Our own texts (a failed check, a rename) are already written for the user.
    if (error.isEmpty() || (error.at(0).unicode() >= 0x4e00 && error.at(0).unicode() <= 0x9fff)) {
        FDetail.clear();
        return error;
    }
    return QStringLiteral("数据库服务报告了错误，原因见详细信息；请把详细信息告诉系统管理员。");
}

bool TMaintenance::InUse(const QString& file, bool* inUse, QString* error)
{
    TServiceManager manager;
    QStringList names;
    int attachments = 0;
    if (!manager.Attach(error) || !manager.AttachedDatabases(&names, &attachments, error))
        return false;
    const QFileInfo target(file);
    const QString canonical = target.canonicalFilePath();
#ifdef _WIN32
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    *inUse = false;
    for (const QString& name : names) {
        const QFileInfo info(name);
        const QString other = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(name);
        if (other.compare(canonical.isEmpty() ? QDir::cleanPath(target.absoluteFilePath()) : canonical, cs) == 0)
            *inUse = true;
    }
    return true;
}

bool TMaintenance::ShutDown(const QString& file, bool* inUse, QString* error)
{
    *inUse = false;
    TServiceManager manager;
    if (!manager.Attach(error))
        return false;
    TSpb spb(isc_action_svc_properties);
    spb.Text(isc_spb_dbname, file)
        .Byte(isc_spb_prp_shutdown_mode, isc_spb_prp_sm_full)
        .Int(isc_spb_prp_attachments_shutdown, 0);   // refused at once while anyone is attached
    if (manager.Run(spb, error))
        return true;
    *inUse = manager.Failed(isc_shutfail);
    return false;
}

bool TMaintenance::BringOnline(const QString& file, QString* error)
{
    TServiceManager manager;
    if (!manager.Attach(error))
        return false;
    TSpb spb(isc_action_svc_properties);
    spb.Text(isc_spb_dbname, file).Byte(isc_spb_prp_online_mode, isc_spb_prp_sm_normal);
    return manager.Run(spb, error);
}

bool TMaintenance::StartBackup(const QString& folder, TBackupKind kind, int fromVersion)
{
    if (folder.isEmpty() || Busy())
        return false;
    if (FOp == TOp::Check) {
        FAfterCheck = [this, folder, kind, fromVersion] { StartBackup(folder, kind, fromVersion); };
        return true;
    }
    FDetail.clear();
    FOutcome = TBackupOutcome();
    FBackupKind = kind;
    FBackupFile = kind == TBackupKind::BeforeUpgrade ? UpgradeBackupName(folder, Clock::Now(), fromVersion)
                                                     : BackupFileName(folder, Clock::Today());
    TBackupPlan plan;
    plan.Database = FSettings->DataFile();
    plan.Final = FBackupFile;
    plan.Spare = SpareFile();
    // The database before an upgrade is of the older schema by definition.
    plan.WholeSchema = kind != TBackupKind::BeforeUpgrade;
    FOp = TOp::Backup;
    FLines = 0;
    FCancel = false;
    if (FBackupWorker.joinable())
        FBackupWorker.join();
    // The services run one after another on the worker; the UI thread and the handshake it
    // serves never wait on them.
    FBackupWorker = std::thread([this, plan] {
        const TBackupOutcome outcome = RunVerifiedBackup(
            plan,
            [this](const QString& line) {
                QMetaObject::invokeMethod(
                    this, [this, line] { emit Progress(++FLines, line); }, Qt::QueuedConnection);
            },
            &FCancel);
        QMetaObject::invokeMethod(
            this, [this, outcome] { OnBackupDone(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

bool TMaintenance::StartQuickCheck()
{
    if (FOp != TOp::None || !QFileInfo::exists(FSettings->DataFile()))
        return false;
    FOp = TOp::Check;
    FCancel = false;
    if (FBackupWorker.joinable())
        FBackupWorker.join();
    const QString data = FSettings->DataFile();
    FBackupWorker = std::thread([this, data] {
        const TQuickCheck check = QuickCheck(data, {}, &FCancel);
        QMetaObject::invokeMethod(
            this,
            [this, check] {
                if (FBackupWorker.joinable())
                    FBackupWorker.join();
                FOp = TOp::None;
                emit Checked(check);
                if (auto next = std::move(FAfterCheck)) {
                    FAfterCheck = nullptr;
                    next();
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

QString TMaintenance::UpgradeBackupName(const QString& folder, const QDateTime& now, int version)
{
    const QString stem = WithTrailingSeparator(folder) + DateText(now.date()) + QLatin1Char('-')
        + now.toString(QStringLiteral("hhmmss")) + (version > 0 ? QStringLiteral("-v%1").arg(version) : QString());
    QString name = stem + QStringLiteral(".BAK");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(BadName(name)); ++n)
        name = stem + QStringLiteral("-%1.BAK").arg(n);
    return name;
}

QString TMaintenance::SpareFile() const
{
    return FSettings->AppPath + QStringLiteral("DATA/VERIFY.FDB");
}

void TMaintenance::OnBackupDone(const TBackupOutcome& outcome)
{
    if (FBackupWorker.joinable())
        FBackupWorker.join();
    FOutcome = outcome;
    FDetail = outcome.Detail;
    if (!FDetail.isEmpty())
        qCWarning(lcMaintain).noquote() << QStringLiteral("数据库服务报告：") + FDetail;
    if (!outcome.Ok()) {
        Fail(outcome.Message);
        return;
    }
    FinishBackup();
}

bool TMaintenance::StartRestore(const QString& backupFile, const QString& keepAs)
{
    if (backupFile.isEmpty() || Busy())
        return false;
    if (FOp == TOp::Check) {
        // The validation is attached: the restore would find the database in use.
        FAfterCheck = [this, backupFile, keepAs] { StartRestore(backupFile, keepAs); };
        return true;
    }
    FDetail.clear();
    FOutcome = TBackupOutcome();
    FKeepAs = keepAs;
    // Refuse at once rather than after a long restore; checked again before the swap.
    bool inUse = false;
    QString error;
    if (!InUse(FSettings->DataFile(), &inUse, &error)) {
        Fail(RestoreFailed + QLatin1Char('\n') + Explain(error, FSettings->DataFile()));
        return true;
    }
    if (inUse) {
        Fail(RestoreInUse);
        return true;
    }
    // From here to the swap nobody may attach: a workstation's save in between would be lost
    // with the old file. A file the server cannot open as a database cannot be shut, but
    // then nobody can write to it either.
    const QString data = FSettings->DataFile();
    FLiveFile = data;
    FRestoreFile = backupFile;
    FShut = false;
    // Written before anything is changed: a program that dies from here on finds it at its next
    // start and brings the database back (RecoverInterruptedRestore).
    WriteJournal(QStringLiteral("restoring"));
    if (QFileInfo::exists(data)) {
        if (ShutDown(data, &inUse, &error)) {
            FShut = true;
        } else if (inUse) {
            BringOnline(data, &error);
            RemoveJournal();
            Fail(RestoreInUse);
            return true;
        }
    }
    // Into a new file beside the database: the database itself is not touched until the
    // restore has finished cleanly. A leftover of an earlier attempt is replaced.
    TSpb spb(isc_action_svc_restore);
    spb.Text(isc_spb_bkp_file, backupFile)
        .Text(isc_spb_dbname, RestoreTarget())
        .Int(isc_spb_options, isc_spb_res_replace | isc_spb_res_use_all_space)
        .Int(isc_spb_res_page_size, 4096)
        .Int(isc_spb_res_buffers, 3000)
        .Flag(isc_spb_verbose);
    Begin(TOp::Restore, spb);
    return true;
}

void TMaintenance::Begin(TOp op, const TSpb& request)
{
    FOp = op;
    FLines = 0;
    FLastLine.clear();
    FErrorLines.clear();
    FSawEnd = false;
    if (!FJob) {
        FJob = new TServiceJob(this);
        connect(FJob, &TServiceJob::Line, this, [this](const QString& line) {
            ++FLines;
            FLastLine = line.trimmed();
            if (FLastLine.contains(RestoreEndMark))
                FSawEnd = true;
            if (IsGbakError(FLastLine))
                FErrorLines << FLastLine;
            emit Progress(FLines, line);
        });
        connect(FJob, &TServiceJob::Finished, this, &TMaintenance::OnFinished);
    }
    QString error;
    if (!FJob->Start(request, &error))
        OnFinished(false, error);
}

void TMaintenance::OnFinished(bool ok, const QString& error)
{
    if (FOp == TOp::Restore) {
        // The service may end quietly half way (a cut file): only its own last line says
        // that it did all its work.
        if (!ok)
            FailRestore(RestoreFailed + QLatin1Char('\n') + Explain(error, FRestoreFile));
        else if (!FErrorLines.isEmpty())
            FailRestore(RestoreFailed + QLatin1Char('\n') + Explain(FErrorLines.join(QLatin1Char('\n')), FRestoreFile));
        else if (!FSawEnd)
            FailRestore(RestoreFailed + QLatin1Char('\n') + RestoreIncomplete
                        + (FLastLine.isEmpty() ? QString() : QStringLiteral("\n最后一步：%1").arg(FLastLine)));
        else
            FinishRestore();
    }
}

void TMaintenance::FailRestore(const QString& message)
{
    QFile::remove(RestoreTarget());
    if (FShut) {
        QString error;
        BringOnline(FLiveFile, &error);
        FShut = false;
    }
    RemoveJournal();
    Fail(message);
}

void TMaintenance::FinishBackup()
{
    const QString verified = BackupOk + QLatin1Char('\n') + FOutcome.Message;
    if (FBackupKind == TBackupKind::BeforeUpgrade) {
        Succeed(verified);   // not the shop's last backup: a restore offers the daily ones
        return;
    }
    // The date as every date the user reads: yyyy-MM-dd (the file's own name keeps yyyy-M-d).
    const QString date = Chinese::DateText(Clock::Today());
    QString error;
    if (!WriteLastBackup(FSettings->XmlPath(), date, FBackupFile, &error)) {
        Fail(QStringLiteral("备份已写成并验证（%1），但设置文件没有记下它：%2").arg(QDir::toNativeSeparators(FBackupFile), error));
        return;
    }
    FSettings->LastDate = date;
    FSettings->LastPath = FBackupFile;
    Succeed(verified);
}

void TMaintenance::FinishRestore()
{
    // The check attaches and counts: off the UI thread, like the service itself.
    if (FChecker.joinable())
        FChecker.join();
    const QString fresh = RestoreTarget();
    FChecker = std::thread([this, fresh] {
        const TDbCheck check = CheckDatabase(fresh);
        QMetaObject::invokeMethod(
            this, [this, check] { OnChecked(check); }, Qt::QueuedConnection);
    });
}

void TMaintenance::OnChecked(const TDbCheck& check)
{
    if (FChecker.joinable())
        FChecker.join();
    if (!check.Ok) {
        FailRestore(RestoreFailed + QLatin1Char('\n') + Explain(check.Reason, FRestoreFile));
        return;
    }
    const QString data = FLiveFile;
    const QString fresh = RestoreTarget();
    bool inUse = false;
    QString error;
    if (!InUse(data, &inUse, &error) || inUse) {
        FailRestore(inUse ? RestoreInUse : RestoreFailed + QLatin1Char('\n') + Explain(error, data));
        return;
    }
    QString kept;
    if (QFileInfo::exists(data)) {
        kept = FKeepAs.isEmpty() || QFileInfo::exists(FKeepAs) ? KeptCopyName() : FKeepAs;
        WriteJournal(QStringLiteral("swapping"), kept);
        if (!QFile::rename(data, kept)) {
            FailRestore(RestoreFailed + QLatin1Char('\n')
                        + QStringLiteral("无法改名 %1 为 %2")
                              .arg(QDir::toNativeSeparators(data), QDir::toNativeSeparators(kept)));
            return;
        }
    }
    if (!QFile::rename(fresh, data)) {
        if (!kept.isEmpty())
            QFile::rename(kept, data);   // put the old database back
        FailRestore(
            RestoreFailed + QLatin1Char('\n')
            + QStringLiteral("无法改名 %1 为 %2").arg(QDir::toNativeSeparators(fresh), QDir::toNativeSeparators(data)));
        return;
    }
    // The new file is online from its restore; the kept copy was shut with the old name and
    // is opened again so that it can be looked into.
    if (FShut && !kept.isEmpty())
        BringOnline(kept, &error);
    FShut = false;
    RemoveJournal();
    // The restored database says itself that it was restored, and from what.
    QString logError;
    const bool logged = LogRestore(data, FRestoreFile, check.CountsText(), &logError);
    if (!logged)
        qCWarning(lcMaintain).noquote() << QStringLiteral("操作日志未能记录这次恢复：") + logError;
    Succeed(RestoreOk + QLatin1Char('\n') + QStringLiteral("恢复的数据：") + check.CountsText()
            + (kept.isEmpty() ? QString() : QLatin1Char('\n') + KeptLine(kept))
            + (logged ? QString() : QStringLiteral("\n操作日志未能记录这次恢复：") + logError));
}

void TMaintenance::Fail(const QString& message)
{
    FOp = TOp::None;
    emit Done(false, message);
}

void TMaintenance::Succeed(const QString& message)
{
    FOp = TOp::None;
    emit Done(true, message);
}

// ---- The restore's journal -------------------------------------------------------------

QString TMaintenance::JournalFile() const
{
    return FSettings->AppPath + QStringLiteral("DATA/RESTORE.JOURNAL");
}

void TMaintenance::WriteJournal(const QString& step, const QString& kept)
{
    QSaveFile f(JournalFile());
    if (f.open(QIODevice::WriteOnly)) {
        const QString text = QStringLiteral("step=%1\nlive=%2\ntarget=%3\nbackup=%4\nkept=%5\nshut=%6\n")
                                 .arg(step, FLiveFile, RestoreTarget(), FRestoreFile, kept)
                                 .arg(FShut ? 1 : 0);
        f.write(text.toUtf8());
        if (f.commit())
            return;
    }
    qCWarning(lcMaintain).noquote() << QStringLiteral("无法写恢复记录 %1").arg(JournalFile());
}

void TMaintenance::RemoveJournal()
{
    QFile::remove(JournalFile());
}

bool TMaintenance::RecoverInterruptedRestore(QString* message, bool* ok)
{
    *ok = true;
    QFile f(JournalFile());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QHash<QString, QString> j;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            j.insert(line.left(eq), line.mid(eq + 1));
    }
    f.close();
    const QString live = j.value(QStringLiteral("live"), FSettings->DataFile());
    const QString target = j.value(QStringLiteral("target"), RestoreTarget());
    const QString kept = j.value(QStringLiteral("kept"));
    const QString backup = j.value(QStringLiteral("backup"));
    QString error;
    qCWarning(lcMaintain).noquote() << QStringLiteral("上次的恢复没有做完（%1），现在处理").arg(j.value(QStringLiteral("step")));

    auto original = [&](const QString& how) {
        // The restore's own file is unfinished or unproven: it goes, the database as it was stays.
        QFile::remove(target);
        if (!BringOnline(live, &error))
            qCInfo(lcMaintain).noquote() << QStringLiteral("重新上线：") + error;   // it was not shut
        *message = QStringLiteral("上次从 %1 恢复数据库时服务端程序中途退出，恢复没有完成。%2\n"
                                  "现在使用的是恢复前原来的数据库 %3，它已重新上线，数据没有改动。")
                       .arg(QDir::toNativeSeparators(backup), how, QDir::toNativeSeparators(live));
    };
    auto restored = [&](const QString& counts) {
        if (!kept.isEmpty())
            BringOnline(kept, &error);
        *message = QStringLiteral("上次从 %1 恢复数据库时服务端程序中途退出，但恢复已经做完并通过检查。\n"
                                  "现在使用的是恢复出的数据库（%2）；恢复前的数据库保留为 %3。")
                       .arg(QDir::toNativeSeparators(backup), counts, QDir::toNativeSeparators(kept));
    };

    const bool liveThere = QFileInfo::exists(live);
    const bool keptThere = !kept.isEmpty() && QFileInfo::exists(kept);
    if (j.value(QStringLiteral("step")) != QStringLiteral("swapping") || (liveThere && !keptThere)) {
        original(QString());
    } else if (!liveThere && keptThere) {
        // Half way through the swap: the old file moved aside, the new one not yet in place.
        const TDbCheck check = QFileInfo::exists(target) ? CheckDatabase(target) : TDbCheck();
        if (check.Ok && QFile::rename(target, live)) {
            restored(check.CountsText());
        } else if (QFile::rename(kept, live)) {
            original(QStringLiteral("恢复出的文件没有通过检查。"));
        } else {
            *ok = false;
            *message = QStringLiteral("上次的恢复中途中断，原来的数据库在 %1，但无法改回 %2。请手工把它改名回去。")
                           .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(live));
        }
    } else if (liveThere && keptThere) {
        // Both renames happened; the file in place is the restored one.
        const TDbCheck check = CheckDatabase(live);
        if (check.Ok) {
            restored(check.CountsText());
        } else {
            const QString failed = live + QStringLiteral(".failed");
            QFile::remove(failed);
            if (QFile::rename(live, failed) && QFile::rename(kept, live)) {
                original(QStringLiteral("恢复出的文件没有通过检查，已改名为 %1。").arg(QDir::toNativeSeparators(failed)));
            } else {
                *ok = false;
                *message = QStringLiteral("上次的恢复中途中断，恢复出的数据库没有通过检查，原来的数据库在 %1。请手工换回。")
                               .arg(QDir::toNativeSeparators(kept));
            }
        }
    } else {
        *ok = false;
        *message = QStringLiteral("上次的恢复中途中断，数据库文件 %1 不见了。请从最近一次验证过的备份恢复。")
                       .arg(QDir::toNativeSeparators(live));
    }
    RemoveJournal();   // the caller tells the user and the log
    return true;
}
