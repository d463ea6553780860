#pragma once
// Backup and restore of the program folder's DATA/DATA.FDB through the database server's
// own services. A service is followed to its very end: a worker thread does nothing but
// read its output, which reaches the UI thread as queued signals, so the UI thread (and the
// handshake it serves) never waits on the database server.
//
// A restore goes into a new file beside the database. The live database is shut to every
// attachment for the whole restore, so that nothing written meanwhile is lost by the swap;
// the new file replaces it only when the service has done all its work and the new file
// passes CheckDatabase. Every other ending brings the live database online again as it was.
#include "DbCheck.h"
#include "Settings.h"
#include "VerifiedBackup.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TSpb;
class TServiceManager;

// One service run on the database server, its output read until the service ends.
class TServiceJob : public QObject {
    Q_OBJECT
public:
    explicit TServiceJob(QObject* parent = nullptr);
    ~TServiceJob() override;   // stops reading; the service itself runs on in the server

    // Attaches to the service manager and starts the service on the caller's thread, then
    // hands the output to the worker. False with the server's text when either fails.
    bool Start(const TSpb& request, QString* error);
    bool Running() const { return FRunning; }

signals:
    void Line(const QString& text);
    // ok: the service finished without error; otherwise error holds the server's text.
    void Finished(bool ok, const QString& error);

private:
    void Read();
    void Join();

    std::unique_ptr<TServiceManager> FManager;
    std::thread FWorker;
    std::atomic<bool> FCancel{false};
    bool FRunning = false;
};

class TMaintenance : public QObject {
    Q_OBJECT
public:
    explicit TMaintenance(TServerSettings* settings, QObject* parent = nullptr);
    ~TMaintenance() override;

    enum class TBackupKind {
        Daily,   // dated yyyy-M-d.BAK, recorded as the last backup
        BeforeUpgrade,   // a name of its own each time, never recorded as the last backup
    };
    // Empty texts do nothing and return false. Otherwise the operation has begun (or has
    // already failed) and Done follows. The backup is verified before it takes its name.
    bool StartBackup(const QString& folder, TBackupKind kind = TBackupKind::Daily, int fromVersion = 0);
    // The database server's validation of the live database, off the UI thread; Checked follows.
    // Busy meanwhile, so that no backup or restore starts under it.
    bool StartQuickCheck();
    // The outcome of the last backup, for the caller's bookkeeping after Done.
    const TBackupOutcome& LastBackup() const { return FOutcome; }
    // A new name in folder for the backup before an upgrade from version: the time and the
    // version in it, and a number added when such a file exists already.
    static QString UpgradeBackupName(const QString& folder, const QDateTime& now, int version);
    QString SpareFile() const;   // where a verification restores to, beside DATA.FDB

    // The record of a running restore, beside the database: found at start when the program
    // did not live to finish one.
    QString JournalFile() const;
    // Brings the database back from an interrupted restore: the original when the swap had not
    // happened, the restored copy when it had and it checks out. False when there was nothing
    // to do; *message says which copy is live (or what went wrong).
    bool RecoverInterruptedRestore(QString* message, bool* ok);
    // keepAs: what the current DATA.FDB becomes (the name the user was told); empty: a
    // KeptCopyName of the moment.
    bool StartRestore(const QString& backupFile, const QString& keepAs = QString());
    bool Busy() const;

    // folder + separator (unless already there) + date as yyyy-M-d + ".BAK"
    static QString BackupFileName(const QString& folder, const QDate& date);
    static QString DateText(const QDate& date);   // yyyy-M-d: no separators of paths
    QString RestoreTarget() const;   // the new file beside DATA.FDB
    QString KeptCopyName() const;   // what the old DATA.FDB becomes
    // The question asked before a restore from backupFile, whose current database will be
    // kept as keptAs; and the line of the answer that says where it was kept.
    static QString RestoreQuestion(const QString& backupFile, const QString& keptAs);
    static QString KeptLine(const QString& keptAs);
    // The server's own text of the last failure, for the log and 详细信息; empty after a
    // success or when the message already is the whole story.
    QString LastDetail() const { return FDetail; }
    // A failure of the database server in a sentence for the user (its text kept in
    // LastDetail); file: the file the operation was about.
    QString Explain(const QString& error, const QString& file);

    // Whether the database server has an attachment to file; false with error when the
    // service manager could not tell.
    static bool InUse(const QString& file, bool* inUse, QString* error);
    // Shuts file to every attachment (a full shutdown that waits for none). False with the
    // server's text when it cannot; *inUse tells whether that is because of attachments.
    static bool ShutDown(const QString& file, bool* inUse, QString* error);
    static bool BringOnline(const QString& file, QString* error);
    // Whether the live database is shut by the running restore.
    bool LiveShut() const { return FShut; }

    // The last line of a restore that has done all its work; a restore that meets the end
    // of a cut backup file just stops, without an error, before it.
    static const QString RestoreEndMark;

    static const QString BackupOk;   // "数据库备份成功!"
    static const QString BackupFailed;   // "备份失败，请检查数据库备份参数！"
    static const QString RestoreOk;   // "数据库恢复成功!"
    static const QString RestoreFailed;   // "恢复失败，请检查数据库文件！"
    static const QString RestoreInUse;
    static const QString RestoreIncomplete;   // the reason when the end mark never came

signals:
    void Progress(int lines, const QString& lastLine);
    void Done(bool ok, const QString& message);
    void Checked(const TQuickCheck& check);

private:
    enum class TOp { None, Backup, Restore, Check };
    void Begin(TOp op, const TSpb& request);
    void OnBackupDone(const TBackupOutcome& outcome);
    void WriteJournal(const QString& step, const QString& kept = QString());
    void RemoveJournal();
    void OnFinished(bool ok, const QString& error);
    void FinishBackup();
    void FinishRestore();
    void OnChecked(const TDbCheck& check);
    void FailRestore(const QString& message);
    void Fail(const QString& message);
    void Succeed(const QString& message);

    TServerSettings* FSettings;
    TServiceJob* FJob = nullptr;
    TOp FOp = TOp::None;
    int FLines = 0;
    QString FLastLine;
    QStringList FErrorLines;
    bool FSawEnd = false;
    bool FShut = false;
    QString FLiveFile;   // the database the running restore replaces
    QString FRestoreFile;   // the backup the running restore reads
    std::thread FChecker;
    std::thread FBackupWorker;
    std::atomic<bool> FCancel{false};
    TBackupKind FBackupKind = TBackupKind::Daily;
    TBackupOutcome FOutcome;
    std::function<void()> FAfterCheck;   // a backup or restore asked for during the quick check
    QString FBackupFile;
    QString FKeepAs;   // what the running restore keeps the current database as
    QString FDetail;
};
