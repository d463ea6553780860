/*
 * Holds the server's main window, which runs startup, serving, backups, restores and schema
 * upgrades, and shows their state in the status bar and tray. The constructor wires the handshake
 * listener and the maintenance worker, builds the controls and the tray icon, then calls StartUp.
 * StartUp reads server.xml, settles an interrupted restore and checks the schema version; Serve
 * runs only when the schema is ready. Every maintenance job reports through OnMaintenanceDone, and
 * the flags FUpgradeBackup, FRestoring and FScheduled decide how its outcome is read. FDamage and
 * FSettings.LastVerified drive the tray icon and are also written into the database for the
 * workstations.
 */
#include "Main.h"

#include "AutoRun.h"
#include "BackupSchedule.h"
#include "ServerState.h"
#include "Clock.h"
#include "DbAccount.h"
#include "DbErrors.h"
#include "DbUser.h"
#include "FbClient.h"
#include "Log.h"
#include "SchemaUpgrade.h"
#include "FlatButton.h"
#include "FlatPanel.h"
#include "Handshake.h"
#include "IntegerEdit.h"
#include "IpEdit.h"
#include "LabeledEdit.h"
#include "StarMask.h"
#include "Maintenance.h"
#include "Workstations.h"
#include "Product.h"
#include "ServerHead.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

using namespace Haskett;

namespace {

// Panel 0 of the status bar shows these through SetServiceState.
const QString Running = QStringLiteral("运行中...");
const QString Paused = QStringLiteral("已暂停");
const QString PauseCaption = QStringLiteral("暂停服务");
const QString ResumeCaption = QStringLiteral("启动服务");
const QString BrowseCaption = QStringLiteral("浏览");
const QString ErrorCaption = QStringLiteral("错误");
const QString NoticeCaption = QStringLiteral("提示");
const QString ConfirmCaption = QStringLiteral("确认：");
const QString ExitQuestion = QStringLiteral("确定要退出系统吗？");
const QString StartedBalloon = QStringLiteral("服务端已启动！");
const QString NoWorkstations = QStringLiteral("当前连接用户数 0");
const QString BackingUp = QStringLiteral("正在备份...");
const QString Restoring = QStringLiteral("正在恢复...");
const QString UpgradeBackingUp = QStringLiteral("数据库需要升级，正在先行备份...");

// When set, this overrides the real tray check in HasTray; when empty, Qt is asked.
std::optional<bool> TrayForTests;

// The database server's English text as a Chinese sentence with cause and remedy where it
// is a known one (the text itself then goes to *detail), else the text as it is.
QString Explained(const QString& error, QString* detail)
{
    // An empty first argument is passed; an empty Text means the error was not recognised. In that
    // case the raw text is returned and *detail is cleared, so callers that log detail add
    // nothing.
    const TErrorText t = DescribeServerFailure({}, error);
    if (t.Text.isEmpty()) {
        detail->clear();
        return error;
    }
    *detail = error;
    return t.Text;
}

TLabeledEdit* Field(const QString& caption, QWidget* parent, int x, int y, int w)
{
    auto* e = new TLabeledEdit(caption, parent);
    // Every field made here is 22 pixels high; only position and width vary.
    e->SetBounds(x, y, w, 22);
    return e;
}

}   // namespace

QString TfrmHaskett::Caption()
{
    return ProductName() + QStringLiteral("－服务端");
}

QString TfrmHaskett::TrayTip()
{
    return ProductName();
}

QString TfrmHaskett::HomePage()
{
    return ProductHomePage();
}

QIcon TfrmHaskett::AppIcon()
{
    return ProductIcon();
}

bool TfrmHaskett::HasTray()
{
    return TrayForTests ? *TrayForTests : QSystemTrayIcon::isSystemTrayAvailable();
}

void TfrmHaskett::SetTrayForTests(std::optional<bool> available)
{
    TrayForTests = available;
}

TfrmHaskett::TfrmHaskett(const QString& appPath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The trailing separator lets later code append names directly, as in AppPath +
    // "DATA/BEFORE-UPGRADE".
    FSettings.AppPath = WithTrailingSeparator(appPath.isEmpty() ? QCoreApplication::applicationDirPath() : appPath);
    FHandshake = new THandshake(this);
    // The lambdas read FSettings each time they are called, so later changes to DBPath or LocalIP
    // reach the handshake without re-wiring.
    FHandshake->DBPath = [this] { return FSettings.DBPath; };
    FHandshake->LocalIP = [this] { return FSettings.LocalIP; };
    connect(FHandshake, &THandshake::PanelChanged, this, [this](const QString& text) {
        // The text is kept so that RefreshConnections can fall back to it when the database cannot
        // be counted.
        FHandshakePanel = text;
        RefreshConnections();
    });
    FMaintenance = new TMaintenance(&FSettings, this);
    connect(FMaintenance, &TMaintenance::Progress, this, [this](int lines, const QString& line) {
        // For example, 12 lines and a last line of "  writing data  " give "12 writing data",
        // which is then elided to the label's width.
        const QString text = QStringLiteral("%1 %2").arg(lines).arg(line.simplified());
        lblProgress->setText(lblProgress->fontMetrics().elidedText(text, Qt::ElideRight, lblProgress->width()));
    });
    connect(FMaintenance, &TMaintenance::Done, this, &TfrmHaskett::OnMaintenanceDone);
    connect(FMaintenance, &TMaintenance::Checked, this, &TfrmHaskett::OnQuickCheck);

    // The controls and tray must exist before StartUp, which writes to lblProgress, the panels and
    // trycn.
    CreateControls();
    CreateTray();
    FConnectionTimer = new QTimer(this);
    // The connection count refreshes every 5 s, but only once Serve starts the timer.
    FConnectionTimer->setInterval(5000);
    connect(FConnectionTimer, &QTimer::timeout, this, &TfrmHaskett::RefreshConnections);
    FScheduleTimer = new QTimer(this);
    // The backup schedule is polled every 30 s; the timer starts in Serve.
    FScheduleTimer->setInterval(30000);
    connect(FScheduleTimer, &QTimer::timeout, this, &TfrmHaskett::ScheduleTick);
    StartUp();
}

TfrmHaskett::~TfrmHaskett()
{
    // Before the settings it reads go with this window's members.
    delete FMaintenance;
    FMaintenance = nullptr;
    // SetBusy pushed an override cursor while busy; restoring it here keeps Qt's cursor stack
    // balanced.
    FHandshake->Stop();
    if (FBusy)
        QApplication::restoreOverrideCursor();
}

void TfrmHaskett::CreateControls()
{
    setWindowTitle(Caption());
    setWindowIcon(AppIcon());
    setFont(SongFont(14));
    // The size is fixed because every child is placed at absolute coordinates.
    setFixedSize(514, 420);

    pnlNet = new TFlatPanel(QStringLiteral("网络设置"), this);
    pnlNet->SetBounds(6, 2, 502, 172);
    edtLocalIP = new TIpEdit(QStringLiteral("本地IP"), pnlNet);
    edtLocalIP->SetBounds(90, 24, 150, 22);
    // The IP is filled from LocalAddress at startup and cannot be edited.
    edtLocalIP->setEnabled(false);
    intPort = new TIntegerEdit(QStringLiteral("开放端口"), pnlNet);
    intPort->SetBounds(340, 24, 90, 22);
    intPort->SetRange(MinPort, MaxPort);
    edtDBPath = Field(QStringLiteral("数据库路径"), pnlNet, 90, 56, 340);
    btnBroDB = new TFlatButton(BrowseCaption, pnlNet);
    btnBroDB->SetBounds(436, 56, 50, 22);
    edtContPass = Field(QStringLiteral("连接密码"), pnlNet, 90, 88, 150);
    MaskWithStars(edtContPass);
    edtContPass->setText(QStringLiteral("tarnwell"));
    edtContPass->setEnabled(false);
    chkAutoRun = new QCheckBox(QStringLiteral("开机自启动(推荐)"), pnlNet);
    chkAutoRun->setGeometry(270, 88, 200, 22);
    btnStopOrRun = new TFlatButton(PauseCaption, pnlNet);
    btnStopOrRun->SetBounds(90, 128, 100, 28);
    btnSave = new TFlatButton(QStringLiteral("保存设置"), pnlNet);
    btnSave->SetBounds(210, 128, 100, 28);
    btnHide = new TFlatButton(QStringLiteral("隐藏窗口"), pnlNet);
    btnHide->SetBounds(330, 128, 100, 28);

    pnlData = new TFlatPanel(QStringLiteral("数据维护"), this);
    pnlData->SetBounds(6, 178, 502, 218);
    lbl1 = new QLabel(QStringLiteral("单击'浏览'按钮选择路径,点击'开始备份'进行数据库备份。"), pnlData);
    lbl1->setFont(SongFont(12));
    lbl1->setGeometry(14, 20, 480, 16);
    lbl2 = new QLabel(QStringLiteral("备份完毕后，请将备份文件转移到安全的环境中。"), pnlData);
    lbl2->setFont(SongFont(12));
    lbl2->setGeometry(14, 38, 480, 16);
    edtLastDate = Field(QStringLiteral("上次备份日期"), pnlData, 110, 58, 320);
    edtLastDate->setEnabled(false);
    edtLastPath = Field(QStringLiteral("上次备份路径"), pnlData, 110, 84, 320);
    edtLastPath->setEnabled(false);
    edtBakPath = Field(QStringLiteral("本次备份路径"), pnlData, 110, 110, 320);
    btnBroBak = new TFlatButton(BrowseCaption, pnlData);
    btnBroBak->SetBounds(436, 110, 50, 22);
    edtRecoverFile = Field(QStringLiteral("从该文件恢复"), pnlData, 110, 136, 320);
    btnBroRecover = new TFlatButton(BrowseCaption, pnlData);
    btnBroRecover->SetBounds(436, 136, 50, 22);
    btnBackup = new TFlatButton(QStringLiteral("开始备份"), pnlData);
    btnBackup->SetBounds(110, 170, 100, 28);
    btnRecover = new TFlatButton(QStringLiteral("开始恢复"), pnlData);
    btnRecover->SetBounds(220, 170, 100, 28);
    lblProgress = new QLabel(pnlData);
    lblProgress->setFont(SongFont(12));
    lblProgress->setGeometry(330, 176, 164, 16);

    stat = new QStatusBar(this);
    stat->setSizeGripEnabled(false);
    stat->setGeometry(0, 398, 514, 22);
    // Panel 0 holds the service state and panel 1 the connection count; PanelText reads any of the
    // three.
    const int widths[3] = {150, 150, 50};
    for (int i = 0; i < 3; ++i) {
        FPanels[i] = new QLabel(stat);
        FPanels[i]->setFixedWidth(widths[i]);
        stat->addWidget(FPanels[i]);
    }
    FPanels[1]->setText(NoWorkstations);

    connect(btnSave, &QPushButton::clicked, this, &TfrmHaskett::btnSaveClick);
    connect(btnStopOrRun, &QPushButton::clicked, this, &TfrmHaskett::btnStopOrRunClick);
    connect(btnBroDB, &QPushButton::clicked, this, &TfrmHaskett::btnBroDBClick);
    connect(btnHide, &QPushButton::clicked, this, &TfrmHaskett::btnHideClick);
    connect(chkAutoRun, &QCheckBox::clicked, this, &TfrmHaskett::chkAutoRunClick);
    connect(btnBroBak, &QPushButton::clicked, this, &TfrmHaskett::btnBroBakClick);
    connect(btnBroRecover, &QPushButton::clicked, this, &TfrmHaskett::btnBroRecoverClick);
    connect(btnBackup, &QPushButton::clicked, this, &TfrmHaskett::btnBackupClick);
    connect(btnRecover, &QPushButton::clicked, this, &TfrmHaskett::btnRecoverClick);

    // Without a primary screen the window stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmHaskett::CreateTray()
{
    // The icon and its menu exist everywhere; where there is no notification area (a bare
    // X server, the offscreen platform) it is simply never shown.
    trycn = new QSystemTrayIcon(AppIcon(), this);
    trycn->setToolTip(TrayTip());
    pm = new QMenu(this);
    popSetting = pm->addAction(QStringLiteral("选项设置(&S)"), this, &TfrmHaskett::popSettingClick);
    popHomePage = pm->addAction(QStringLiteral("浏览网站(&H)"), this, &TfrmHaskett::popHomePageClick);
    N1 = pm->addSeparator();
    popExit = pm->addAction(QStringLiteral("退 出(&E)"), this, &TfrmHaskett::popExitClick);
    trycn->setContextMenu(pm);
    connect(trycn, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A double click does the same as the "settings" menu item: it shows and raises the
        // window.
        if (reason == QSystemTrayIcon::DoubleClick)
            popSettingClick();
    });
}

void TfrmHaskett::StartUp()
{
    if (HasTray()) {
        trycn->show();
        trycn->showMessage(TrayTip(), StartedBalloon, QSystemTrayIcon::NoIcon, 3000);
    }
    QString error;
    // On a bad server.xml nothing is served and no timer is started; the window remains so that
    // the error can be seen.
    if (!ReadServerXml(FSettings.XmlPath(), &FSettings, &error)) {
        qCWarning(lcStart).noquote() << error;
        ShowMsg(error, ErrorCaption, TMsgIcon::Error);
        return;
    }
    FSettings.LocalIP = LocalAddress();
    qCInfo(lcStart).noquote()
        << QStringLiteral("Haskett 启动，程序目录 %1，数据库 %2").arg(FSettings.AppPath, FSettings.DBPath);
    // A weak or missing master password is only logged and shown in the tray; startup goes on.
    const QString masterWarning =
        MasterPasswordWarning(DbAccount::MasterPassword(), DbAccount::MasterPasswordFile());
    if (!masterWarning.isEmpty()) {
        qCWarning(lcStart).noquote() << masterWarning;
        if (HasTray())
            trycn->showMessage(TrayTip(), masterWarning, QSystemTrayIcon::Warning, 15000);
    }
    // A restore the program did not live to finish is settled before anything else looks at
    // the database.
    QString recovered;
    bool recoveredOk = true;
    // This runs before PrepareSchema, so the version is read from the settled file. A failed
    // recovery is announced as a warning.
    if (FMaintenance->RecoverInterruptedRestore(&recovered, &recoveredOk))
        Notice(recovered, !recoveredOk);
    // Waiting continues in FinishUpgrade once the upgrade backup reports. Refused leaves the
    // service stopped.
    if (PrepareSchema() == TSchemaStep::Ready)
        Serve();
}

void TfrmHaskett::OnQuickCheck(const TQuickCheck& check)
{
    // A check that did not run (neither Damaged nor Ok) leaves the earlier damage state unchanged
    // and is only logged.
    if (check.Damaged) {
        SetDamage(check.Reason, check.Detail);
    } else if (check.Ok) {
        SetDamage(QString(), QString());
    } else {
        qCWarning(lcMaintain).noquote() << QStringLiteral("数据库检查没有做成：") + check.Reason << check.Detail;
    }
}

void TfrmHaskett::SetDamage(const QString& reason, const QString& detail)
{
    // Remembering the earlier state makes the "check passed" notice appear only when a damage is
    // cleared, not at every clean start.
    const bool was = !FDamage.isEmpty();
    FDamage = reason;
    if (!reason.isEmpty()) {
        const QString last = FSettings.LastPath.isEmpty() ? QStringLiteral("最近一次验证过的备份")
                                                          : QDir::toNativeSeparators(FSettings.LastPath);
        Notice(QStringLiteral("%1\n请让各工作站停止录入，在服务端用 %2 恢复数据库；恢复前可把损坏的数据库文件另存一份交给技术人员。")
                   .arg(reason, last),
               true);
        if (!detail.isEmpty())
            qCWarning(lcMaintain).noquote() << detail;
    } else if (was) {
        Notice(QStringLiteral("数据库检查通过，没有发现损坏。"), false);
    }
    // The state row and tray are rewritten after every check, even when nothing changed.
    TellWorkstations();
    UpdateTray();
}

void TfrmHaskett::TellWorkstations()
{
    if (!QFileInfo::exists(FSettings.DataFile()))
        return;
    try {
        TFbConnection db;
        // Attaches as SYSDBA with the configured file, not through "localhost:", unlike the
        // workstation user setup.
        db.Attach(FSettings.DataFile(), DbAccount::UserName(), DbAccount::MasterPassword());
        WriteServerState(db, ServerState::Damaged, FDamage);
        // The verified time is written only when one exists; otherwise the row is left as the
        // database has it.
        if (FSettings.LastVerified.isValid())
            WriteServerState(db, ServerState::LastVerifiedBackup, ServerState::IsoTime(FSettings.LastVerified));
    } catch (const TFbError& e) {
        // A damaged or older database may refuse the row; the tray and the log have said it.
        qCWarning(lcMaintain).noquote() << QStringLiteral("无法把数据库状态告诉工作站：") + e.Text();
    }
}

bool TfrmHaskett::BackupOld() const
{
    // No verified backup ever counts as old. Otherwise the limit is BackupWarnDays in seconds; a
    // value of 3, for example, would mean 259200 seconds.
    return !FSettings.LastVerified.isValid()
        || FSettings.LastVerified.secsTo(Clock::Now()) > qint64(ServerState::BackupWarnDays) * 86400;
}

QString TfrmHaskett::TrayText() const
{
    // The second line is the backup line that Serve logs by taking section 1 of this text.
    QString text = TrayTip() + QLatin1Char('\n')
        + (FSettings.LastVerified.isValid()
               ? QStringLiteral("最近一次验证过的备份：%1").arg(FSettings.LastVerified.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
               : QStringLiteral("还没有验证过的备份"));
    if (!FDamage.isEmpty())
        text += QStringLiteral("\n数据库已损坏，请从备份恢复");
    return text;
}

void TfrmHaskett::UpdateTray()
{
    // The warning icon replaces the program icon for either damage or an old backup.
    const bool warn = !FDamage.isEmpty() || BackupOld();
    trycn->setIcon(warn ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : AppIcon());
    trycn->setToolTip(TrayText());
}

void TfrmHaskett::ScheduleTick()
{
    if (FMaintenance->Busy() || FBusy || !Listening())
        return;   // checked again in half a minute
    const QDateTime now = Clock::Now();
    if (!FSchedule.Due(now, FSettings.LastVerified))
        return;
    // The attempt is recorded before the backup starts, whether or not StartBackup succeeds.
    FSchedule.Attempted(now);
    const QString folder = FSettings.ScheduledBackupFolder();
    qCInfo(lcMaintain).noquote() << QStringLiteral("定时备份到 %1").arg(folder);
    // FScheduled tells OnMaintenanceDone to report to the tray and log instead of a dialog.
    FScheduled = true;
    SetBusy(true);
    lblProgress->setText(BackingUp);
    // If the backup cannot start, no job is running, so the flags set above are undone at once.
    if (!FMaintenance->StartBackup(folder)) {
        FScheduled = false;
        SetBusy(false);
    }
}

void TfrmHaskett::AfterVerifiedBackup()
{
    const TBackupOutcome& o = FMaintenance->LastBackup();
    // The verified time is the moment of this call, not the time of the backup file.
    FSettings.LastVerified = Clock::Now();
    QString error;
    // A failed write is only logged; the time in memory is still used for the tray and the
    // workstations.
    if (!WriteLastVerified(FSettings.XmlPath(), FSettings.LastVerified, &error))
        qCWarning(lcMaintain).noquote() << error;
    qCInfo(lcMaintain).noquote() << QStringLiteral("最近一次验证过的备份：%1，%2")
                                        .arg(FSettings.LastVerified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), o.File);
    const QString folder = QFileInfo(o.File).absolutePath();
    // Only the scheduled folder is thinned out: a folder picked for one backup may hold the
    // user's own files of the same names.
    if (QDir(folder) == QDir(FSettings.ScheduledBackupFolder())) {
        QStringList removed;
        if (!BackupSchedule::RotateFolder(folder, Clock::Today(), &removed, &error))
            qCWarning(lcMaintain).noquote() << error;
        for (const QString& r : removed) {
            // A removed bad backup also loses its companion ".txt" reason file.
            if (r.endsWith(BackupSchedule::BadSuffix()))
                QFile::remove(r + QStringLiteral(".txt"));   // its reason
            qCInfo(lcMaintain).noquote() << QStringLiteral("按保留规则删除旧备份 %1").arg(r);
        }
    }
    if (!FSettings.CopyFolder.isEmpty()) {
        QString copied;
        // A failed copy is reported as a warning notice; the verified backup itself stays.
        if (BackupSchedule::CopyToFolder(o.File, FSettings.CopyFolder, &copied, &error))
            qCInfo(lcMaintain).noquote() << QStringLiteral("备份已复制到 %1").arg(copied);
        else
            Notice(QStringLiteral("备份已完成并验证，但复制到第二备份文件夹没有成功：%1").arg(error), true);
    }
    TellWorkstations();
    UpdateTray();
}

void TfrmHaskett::Notice(const QString& text, bool warning)
{
    // FNotices only grows; nothing here clears it.
    FNotices << text;
    if (warning)
        qCWarning(lcMaintain).noquote() << text;
    else
        qCInfo(lcMaintain).noquote() << text;
    if (HasTray())
        trycn->showMessage(TrayTip(), text, warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information, 15000);
    // The label shows just the first line, elided; the full text goes to the tooltip.
    lblProgress->setText(lblProgress->fontMetrics().elidedText(text.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight,
                                                                lblProgress->width()));
    lblProgress->setToolTip(text);
}

void TfrmHaskett::Serve()
{
    // This runs at every Serve, including the one after a restore, so the restored file gets this
    // installation's user and grants.
    PrepareWorkstationUser();
    // At every start: a damaged database is named now, not by a backup that fails later.
    FMaintenance->StartQuickCheck();
    if (FHandshake->IsListening())
        return;   // serving already: the database was restored and brought up to date
    QString error;
    // If listening fails, Serve returns before any timer starts, so the schedule and counts stay
    // idle.
    if (!FHandshake->Listen(FSettings.Port, &error)) {
        qCWarning(lcStart).noquote() << error;
        ShowMsg(error, ErrorCaption, TMsgIcon::Error);
        return;
    }
    SetServiceState(Running);
    RefreshConnections();
    FConnectionTimer->start();
    // The daily time is reapplied from settings at each Serve.
    FSchedule.SetDailyAt(FSettings.BackupTime);
    FSchedule.Started();
    qCInfo(lcMaintain).noquote() << TrayText().section(QLatin1Char('\n'), 1, 1)
            + QStringLiteral("；每天 %1 定时备份到 %2")
                                        .arg(FSettings.BackupTime.toString(QStringLiteral("HH:mm")),
                                             FSettings.ScheduledBackupFolder());
    FScheduleTimer->start();
    UpdateTray();
    // Clearing ExitRequested here means closing the window hides it again until the Exit menu item
    // is used.
    FSettings.ExitRequested = false;
    FSettings.AutoRun = AutoRun::Exists(QCoreApplication::applicationFilePath());
}

void TfrmHaskett::PrepareWorkstationUser()
{
    // If only one of name and password is set, the call below still runs and reports the problem
    // through WorkstationUserProblem.
    if (FSettings.DbUser.isEmpty() && FSettings.DbPassword.isEmpty())
        return;   // none named: no workstation can attach until server.xml names one
    if (!QFileInfo::exists(FSettings.DataFile()))
        return;   // nothing to grant on yet
    QString error;
    // The :: qualifier calls the free function from DbUser.h, not this member.
    if (!::PrepareWorkstationUser(FSettings.DataFile(), FSettings.DbUser, FSettings.DbPassword, &error)) {
        // The service still starts: workstations whose settings name no user of their own
        // are not concerned, and the others say that they cannot attach.
        QString detail;
        const QString text = Explained(error, &detail)
            + QStringLiteral("\n工作站以该用户连接数据库将会失败，请检查 server.xml 的 dbuser 和 dbpassword。");
        qCWarning(lcMaintain).noquote() << text << detail;
        ShowMsg(text, ErrorCaption, TMsgIcon::Error, this, detail);
        return;
    }
    qCInfo(lcMaintain).noquote() << QStringLiteral("工作站的数据库用户 %1 已设置，权限已授予").arg(FSettings.DbUser.toUpper());
}

TfrmHaskett::TSchemaStep TfrmHaskett::PrepareSchema()
{
    // Returns Ready to serve now, Refused to stay stopped, or Waiting while an upgrade backup
    // runs.
    const QString file = FSettings.DataFile();
    if (!QFileInfo::exists(file))
        return TSchemaStep::Ready;   // nothing here to upgrade; the workstations will say what is wrong
    int version = 0;
    try {
        TFbConnection db;
        db.Attach(file, DbAccount::UserName(), DbAccount::MasterPassword());
        version = SchemaVersion(db);
    } catch (const TFbError& e) {
        // Served as before: the workstations meet the same error and say what it is.
        qCWarning(lcMaintain).noquote() << QStringLiteral("无法读取数据库版本：%1 | %2").arg(file, e.Text());
        return TSchemaStep::Ready;
    }
    // The same version needs nothing; a newer database is refused untouched; an older one goes on
    // to the backup.
    if (version == ProgramSchemaVersion())
        return TSchemaStep::Ready;
    if (version > ProgramSchemaVersion()) {
        const QString text = QStringLiteral("数据库 %1 的版本 (%2) 比本程序 (%3) 新，服务没有启动，数据库未作改动。\n"
                                            "请安装新版的服务端和工作站程序。")
                                 .arg(QDir::toNativeSeparators(file))
                                 .arg(version)
                                 .arg(ProgramSchemaVersion());
        qCWarning(lcMaintain).noquote() << text;
        ShowMsg(text, ErrorCaption, TMsgIcon::Error);
        return TSchemaStep::Refused;
    }
    // Older: a verified backup first, beside the database, under a name of its own (an
    // upgrade tried again must not overwrite the only copy from before it), then the upgrade.
    const QString folder = FSettings.AppPath + QStringLiteral("DATA/BEFORE-UPGRADE");
    qCInfo(lcMaintain).noquote() << QStringLiteral("数据库版本 %1，程序版本 %2：先备份到 %3，再升级")
                                        .arg(version)
                                        .arg(ProgramSchemaVersion())
                                        .arg(folder);
    // FUpgradeBackup routes the Done signal to FinishUpgrade. The old file name is cleared so that
    // a failed run cannot pass an earlier file off as this backup.
    FUpgradeBackup = true;
    FUpgradeBackupFile.clear();
    SetBusy(true);
    lblProgress->setText(UpgradeBackingUp);
    // If the backup cannot start, the upgrade is abandoned and nothing is served.
    if (!FMaintenance->StartBackup(folder, TMaintenance::TBackupKind::BeforeUpgrade, version)) {
        FUpgradeBackup = false;
        SetBusy(false);
        return TSchemaStep::Refused;
    }
    // Busy stays set until FinishUpgrade clears it.
    return TSchemaStep::Waiting;
}

void TfrmHaskett::FinishUpgrade(bool backupOk, const QString& message)
{
    FUpgradeBackup = false;
    SetBusy(false);
    lblProgress->clear();
    // The file name is taken only on success; otherwise it stays empty, and the existence test
    // below fails.
    if (backupOk)
        FUpgradeBackupFile = FMaintenance->LastBackup().File;
    const QFileInfo bak(FUpgradeBackupFile);
    // Even a reported success is refused when the file is missing or has zero bytes.
    if (!backupOk || !bak.exists() || bak.size() == 0) {
        const QString text =
            QStringLiteral("数据库需要升级，但升级前的备份没有成功，服务没有启动，数据库未作改动。\n%1")
                .arg(backupOk ? QStringLiteral("备份文件 %1 不存在或为空。").arg(FUpgradeBackupFile) : message);
        // The service is only listening here on the restore path, where it was already serving.
        if (FHandshake->IsListening()) {
            // A restored database of an older schema that could not be brought up to date:
            // workstations refuse it at login, and the service waits for a restart.
            FHandshake->Stop();
            SetServiceState(Paused);
        }
        qCWarning(lcMaintain).noquote() << text;
        ShowMsg(text, ErrorCaption, TMsgIcon::Error, this, FMaintenance->LastDetail());
        return;
    }
    QString report;
    // Failed is the default, so an exception thrown while attaching counts as a failed upgrade.
    // The inner block ends the connection's lifetime before Serve attaches again.
    TSchemaUpgrade outcome = TSchemaUpgrade::Failed;
    {
        TFbConnection db;
        try {
            db.Attach(FSettings.DataFile(), DbAccount::UserName(), DbAccount::MasterPassword());
            outcome = UpgradeSchema(db, &report);
        } catch (const TFbError& e) {
            report = e.Text();
        }
    }
    // UpToDate also serves, so a database upgraded meanwhile is not treated as a failure.
    if (outcome == TSchemaUpgrade::Upgraded || outcome == TSchemaUpgrade::UpToDate) {
        qCInfo(lcMaintain).noquote()
            << QStringLiteral("数据库已升级（升级前备份 %1）：%2").arg(FUpgradeBackupFile, report);
        Serve();
        return;
    }
    QString detail;
    const QString text = QStringLiteral("数据库升级失败，服务没有启动。升级前的备份在 %1。\n%2")
                             .arg(QDir::toNativeSeparators(FUpgradeBackupFile), Explained(report, &detail));
    if (FHandshake->IsListening()) {
        FHandshake->Stop();
        SetServiceState(Paused);
    }
    qCWarning(lcMaintain).noquote() << text << detail;
    ShowMsg(text, ErrorCaption, TMsgIcon::Error, this, detail);
}

bool TfrmHaskett::Listening() const
{
    return FHandshake->IsListening();
}

void TfrmHaskett::RefreshConnections()
{
    int count = 0;
    QString error;
    // A backup or restore attaches itself, and a restore must find the database free.
    if (!FMaintenance->Busy() && QFileInfo::exists(FSettings.DataFile())
        && CountWorkstations(FSettings.DataFile(), &count, &error)) {
        FPanels[1]->setText(THandshake::PanelText(count));
        return;
    }
    if (!FHandshakePanel.isEmpty())
        FPanels[1]->setText(FHandshakePanel);
}

QString TfrmHaskett::PanelText(int index) const
{
    // Any index outside 0–2 gives an empty string rather than touching FPanels.
    return index >= 0 && index < 3 ? FPanels[index]->text() : QString();
}

void TfrmHaskett::SetServiceState(const QString& text)
{
    FPanels[0]->setText(text);
}

void TfrmHaskett::showEvent(QShowEvent* e)
{
    // Each showing starts from the settings in memory: unsaved edits are dropped.
    edtLocalIP->SetIP(FSettings.LocalIP);
    intPort->SetValue(FSettings.Port);
    edtDBPath->setText(FSettings.DBPath);
    chkAutoRun->setChecked(FSettings.AutoRun);
    edtLastDate->setText(FSettings.LastDate);
    edtLastPath->setText(FSettings.LastPath);
    edtRecoverFile->setText(FSettings.LastPath);
    // The backup path is filled only when empty, so a folder the user chose survives later
    // showings.
    if (edtBakPath->text().isEmpty())
        edtBakPath->setText(QDir::toNativeSeparators(FSettings.ScheduledBackupFolder()));
    QWidget::showEvent(e);
}

void TfrmHaskett::closeEvent(QCloseEvent* e)
{
    // Hidden without a notification area, the program could be neither shown nor ended.
    if (!FSettings.ExitRequested && HasTray()) {
        e->ignore();
        hide();
        return;
    }
    // Even a deliberate exit is confirmed; "no" leaves the window open.
    if (AskQuestion(ExitQuestion, ConfirmCaption, this) != TMsgAnswer::Yes) {
        e->ignore();
        return;
    }
    e->accept();
    // FFinished and Stop come before Quit, so whoever handles Quit finds the listener already
    // stopped.
    FFinished = true;
    FHandshake->Stop();
    emit Quit();
}

void TfrmHaskett::btnSaveClick()
{
    // An empty database path makes Save do nothing, without any message.
    if (edtDBPath->text().isEmpty())
        return;
    intPort->Normalize();
    QString error;
    // The settings in memory change only after server.xml was written, so a failed write leaves
    // both as they were.
    if (!WriteNetworkSettings(FSettings.XmlPath(), intPort->text(), edtDBPath->text(), &error)) {
        ShowMsg(error, ErrorCaption, TMsgIcon::Error);
        return;
    }
    FSettings.Port = intPort->Value();
    FSettings.DBPath = edtDBPath->text();
}

void TfrmHaskett::btnStopOrRunClick()
{
    // Pausing disables Save until the service is resumed; the timers keep running.
    if (FHandshake->IsListening()) {
        FHandshake->Stop();
        btnSave->setEnabled(false);
        btnStopOrRun->setText(ResumeCaption);
        SetServiceState(Paused);
        return;
    }
    QString error;
    if (!FHandshake->Listen(FSettings.Port, &error)) {
        ShowMsg(error, ErrorCaption, TMsgIcon::Error);
        return;
    }
    btnSave->setEnabled(true);
    btnStopOrRun->setText(PauseCaption);
    SetServiceState(Running);
}

void TfrmHaskett::btnBroDBClick()
{
    TFileRequest r;
    r.Mode = TFileRequest::Open;
    r.Filter = QStringLiteral("数据库文件(*.FDB)");
    r.DefaultSuffix = QStringLiteral("FDB");
    const QString file = AskFileName(r);
    if (!file.isEmpty())
        edtDBPath->setText(QDir::toNativeSeparators(file));
}

void TfrmHaskett::btnHideClick()
{
    if (HasTray())
        hide();
    else
        showMinimized();
}

void TfrmHaskett::chkAutoRunClick(bool checked)
{
    // A key that cannot be opened is not reported; the flag follows the box regardless.
    AutoRun::Set(QCoreApplication::applicationFilePath(), checked);
    FSettings.AutoRun = checked;
}

void TfrmHaskett::btnBroBakClick()
{
    TFileRequest r;
    r.Mode = TFileRequest::Folder;
    r.Caption = QStringLiteral("请选择文件夹:");
    const QString folder = AskFileName(r);
    if (!folder.isEmpty())
        edtBakPath->setText(QDir::toNativeSeparators(folder));
}

void TfrmHaskett::btnBroRecoverClick()
{
    TFileRequest r;
    r.Mode = TFileRequest::Open;
    r.Filter = QStringLiteral("数据库备份文件(*.BAK)");
    r.DefaultSuffix = QStringLiteral("BAK");
    const QString file = AskFileName(r);
    if (!file.isEmpty())
        edtRecoverFile->setText(QDir::toNativeSeparators(file));
}

void TfrmHaskett::SetBusy(bool busy)
{
    // Repeated calls with the same value do nothing, so the override cursor is pushed and popped
    // exactly once per busy period.
    if (busy == FBusy)
        return;
    FBusy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    btnBackup->setEnabled(!busy);
    btnRecover->setEnabled(!busy);
}

void TfrmHaskett::btnBackupClick()
{
    // A click while a job runs is ignored rather than queued.
    if (edtBakPath->text().isEmpty() || FMaintenance->Busy())
        return;
    SetBusy(true);
    lblProgress->setText(BackingUp);
    qCInfo(lcMaintain).noquote() << QStringLiteral("开始备份到 %1").arg(edtBakPath->text());
    FMaintenance->StartBackup(edtBakPath->text());
}

void TfrmHaskett::btnRecoverClick()
{
    if (edtRecoverFile->text().isEmpty() || FMaintenance->Busy())
        return;
    // Everything entered since the backup goes: said before, with where the current data stays.
    const QString keepAs = FMaintenance->KeptCopyName();
    if (AskQuestion(TMaintenance::RestoreQuestion(edtRecoverFile->text(), keepAs), ConfirmCaption, this)
        != TMsgAnswer::Yes)
        return;
    SetBusy(true);
    lblProgress->setText(Restoring);
    qCInfo(lcMaintain).noquote() << QStringLiteral("开始从 %1 恢复").arg(edtRecoverFile->text());
    // FRestoring makes OnMaintenanceDone treat the outcome as a restore rather than a backup.
    FRestoring = true;
    FMaintenance->StartRestore(edtRecoverFile->text(), keepAs);
}

void TfrmHaskett::OnMaintenanceDone(bool ok, const QString& message)
{
    // An upgrade backup takes precedence over every other handling of the outcome.
    if (FUpgradeBackup) {
        FinishUpgrade(ok, message);
        return;
    }
    qCInfo(lcMaintain).noquote() << (ok ? QStringLiteral("完成：") : QStringLiteral("失败：")) + message;
    // The flag is copied and cleared before any step below can start new maintenance.
    const bool scheduled = FScheduled;
    FScheduled = false;
    // Only a successful backup (not a restore) whose outcome is Ok updates the verified time.
    if (ok && !FRestoring && FMaintenance->LastBackup().Ok())
        AfterVerifiedBackup();
    if (!ok && FMaintenance->LastBackup().Kind == TBackupOutcome::Damaged)
        SetDamage(message.section(QLatin1Char('\n'), 0, 0), FMaintenance->LastDetail());
    bool upgrading = false;
    if (FRestoring) {
        FRestoring = false;
        // A backup from before an upgrade is brought to this program's schema before anyone
        // uses it (with its own backup first); then, like any restored database, it gets this
        // installation's user and grants, which a backup from elsewhere does not hold.
        if (ok) {
            // Busy is cleared first so that PrepareSchema can set it again for an upgrade backup.
            // upgrading then keeps it set below.
            SetBusy(false);
            const TSchemaStep step = PrepareSchema();
            upgrading = step == TSchemaStep::Waiting;
            // Refused does neither step: no user setup and no quick check.
            if (step == TSchemaStep::Ready) {
                PrepareWorkstationUser();
                // The restored file carries the state of its own day: checked, and told anew.
                FMaintenance->StartQuickCheck();
            }
        }
    }
    if (!upgrading)
        SetBusy(false);
    lblProgress->clear();
    // The fields show what the backup just wrote to server.xml, not only on the next showing.
    edtLastDate->setText(FSettings.LastDate);
    edtLastPath->setText(FSettings.LastPath);
    // The restore field is filled only when empty, so a file the user picked is kept.
    if (ok && !FSettings.LastPath.isEmpty() && edtRecoverFile->text().isEmpty())
        edtRecoverFile->setText(FSettings.LastPath);
    // Nobody waits at the server for a scheduled backup: its outcome goes to the tray and the
    // log, a failure with a warning.
    if (scheduled) {
        if (!ok)
            Notice(QStringLiteral("定时备份没有成功：") + message, true);
        else if (HasTray())
            trycn->showMessage(TrayTip(), message.section(QLatin1Char('\n'), 0, 0), QSystemTrayIcon::Information, 5000);
        UpdateTray();
        return;
    }
    UpdateTray();
    // Backups and restores started by hand end in a dialog with the maintenance detail attached.
    ShowMsg(message, NoticeCaption, ok ? TMsgIcon::Information : TMsgIcon::Warning, this, FMaintenance->LastDetail());
}

void TfrmHaskett::popSettingClick()
{
    // The window is shown only if hidden, then brought to the front.
    if (isHidden())
        show();
    raise();
    activateWindow();
}

void TfrmHaskett::popHomePageClick()
{
    QDesktopServices::openUrl(QUrl(HomePage()));
}

void TfrmHaskett::popExitClick()
{
    // The flag lets closeEvent skip hiding to the tray and ask the exit question instead.
    FSettings.ExitRequested = true;
    close();
}
