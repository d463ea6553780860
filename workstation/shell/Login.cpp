/*
 * The login dialog. While it is being built it starts a TCP connection to the server named in
 * Symbol. Pressing 登录 sends a check-in carrying the drive fingerprint. The reply gives the
 * database location, which Pool opens. Then the schema version is checked, and LogIn checks the
 * password in the database. FWaiting marks a check-in still awaiting an answer: csRead feeds the
 * reader and OnReply accepts a reply only while it is set, and the reply, the time-out or a
 * network error clears it. On success, Symbol gets the user, the name joins configure.xml's
 * loginlist, and the pool stays attached; any other close detaches the pool.
 */
#include "Login.h"

#include "Application.h"
#include "ConPool.h"
#include "DbErrors.h"
#include "FbClient.h"
#include "FlatButton.h"
#include "Gbk.h"
#include "GlobalHead.h"
#include "HandshakeProtocol.h"
#include "Log.h"
#include "IntegerEdit.h"
#include "LabeledEdit.h"
#include "StarMask.h"
#include "MoravekHead.h"
#include "Product.h"
#include "ServerChecks.h"
#include "XmlFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTcpSocket>
#include <QTimer>

namespace {

// This entry is appended below the saved names whenever there are any. Choosing it empties the
// list, and btnOKClick refuses it as a user name.
const QString ClearListEntry = QStringLiteral("清除登录列表");
const QString NameMissing = QStringLiteral("请输入用户名");

// The 设置, 保存 and 返回 buttons are flat and borderless, drawn like underlined links.
TFlatButton* LinkButton(const QString& caption, QWidget* parent)
{
    auto* b = new TFlatButton(caption, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #1f5fa8; text-decoration: underline; }"));
    return b;
}

QPixmap Picture(const QString& name)
{
    QPixmap p;
    p.load(AppPath + QStringLiteral("Images/") + name);   // decoration only: missing is fine
    return p;
}

}   // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("用户登录"));
    setFont(SongFont(14));
    setFixedSize(257, 221);
    setModal(true);

    lblUser = new QLabel(QStringLiteral("登录用户"), this);
    lblUser->setGeometry(24, 78, 64, 22);
    cbbUser = new QComboBox(this);
    cbbUser->setEditable(true);
    cbbUser->setGeometry(92, 78, 140, 22);
    cbbUser->setInsertPolicy(QComboBox::NoInsert);
    NameAfterLabel(lblUser, cbbUser);
    edtPW = new TLabeledEdit(QStringLiteral("登录密码"), this);
    edtPW->SetBounds(92, 108, 140, 22);
    MaskWithStars(edtPW);
    lbl1 = new QLabel(QStringLiteral("新安装系统的初始密码为123456"), this);
    lbl1->setFont(SongFont(12));
    lbl1->setGeometry(24, 136, 220, 16);
    btnOK = new TFlatButton(QStringLiteral("登录"), this);
    btnOK->SetBounds(40, 166, 76, 26);
    btnCancel = new TFlatButton(QStringLiteral("取消"), this);
    btnCancel->SetBounds(140, 166, 76, 26);
    btnNet = LinkButton(QStringLiteral("设置"), this);
    btnNet->SetBounds(200, 198, 44, 18);

    // The network panel lies over the name and password fields.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setAutoFillBackground(true);
    frame->setGeometry(12, 70, 233, 90);
    pnlNet = frame;
    edtIP = new TLabeledEdit(QStringLiteral("IP"), pnlNet);
    edtIP->SetBounds(60, 10, 150, 22);
    intPort = new TIntegerEdit(QStringLiteral("端口"), pnlNet);
    intPort->SetBounds(60, 38, 80, 22);
    intPort->SetRange(1025, 6000);
    btnSave = LinkButton(QStringLiteral("保存"), pnlNet);
    btnSave->SetBounds(120, 66, 40, 18);
    btnReturn = LinkButton(QStringLiteral("返回"), pnlNet);
    btnReturn->SetBounds(170, 66, 40, 18);
    pnlNet->hide();

    setTabOrder(cbbUser, edtPW);
    setTabOrder(edtPW, btnNet);
    btnOK->setDefault(true);

    // The timer bounds one check-in, from the connect through to the reply. FormCreate sets its
    // interval from Symbol.TimeOut, in milliseconds: timeout 5 in configure.xml gives 5000.
    cs = new QTcpSocket(this);
    tmrTimeOut = new QTimer(this);
    tmrTimeOut->setSingleShot(true);

    // Every handler is connected through Guarded, the handler guard from ControlHead.
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmLogin::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, Guarded(this, &TfrmLogin::btnCancelClick));
    connect(btnNet, &QPushButton::clicked, this, Guarded(this, &TfrmLogin::btnNetClick));
    connect(btnSave, &QPushButton::clicked, this, Guarded(this, &TfrmLogin::btnSaveClick));
    connect(btnReturn, &QPushButton::clicked, this, Guarded(this, &TfrmLogin::btnReturnClick));
    connect(cbbUser, QOverload<int>::of(&QComboBox::activated), this, Guarded(this, &TfrmLogin::cbbUserClick));
    // Pressing Return in the password field logs in just as the button does.
    connect(edtPW, &QLineEdit::returnPressed, this, Guarded(this, &TfrmLogin::btnOKClick));
    FReader = new TMessageReader(this);
    connect(cs, &QTcpSocket::readyRead, this, Guarded(this, &TfrmLogin::csRead));
    connect(FReader, &TMessageReader::Message, this, Guarded(this, &TfrmLogin::OnReply));
    // When 登录 was pressed while the socket was still connecting, the check-in goes out as soon as
    // the connection stands. A connection made at start-up sends nothing until the user asks.
    connect(cs, &QTcpSocket::connected, this, [this] {
        if (FWaiting)
            SendCheckIn();
    });
    connect(cs, &QTcpSocket::errorOccurred, this, Guarded(this, &TfrmLogin::csError));
    connect(tmrTimeOut, &QTimer::timeout, this, Guarded(this, &TfrmLogin::tmrTimeOutTimer));

    // This runs from the constructor, so the connection attempt begins before the dialog is ever
    // shown.
    FormCreate();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::FormCreate()
{
    tmrTimeOut->setInterval(Symbol.TimeOut);
    FBackground = Picture(QStringLiteral("login.bmp"));
    const QPixmap ok = Picture(QStringLiteral("ok.bmp"));
    if (!ok.isNull())
        btnOK->setIcon(ok);
    const QPixmap cancel = Picture(QStringLiteral("cancel.bmp"));
    if (!cancel.isNull())
        btnCancel->setIcon(cancel);
    FMoravek = std::make_unique<TMoravek>();
    QString error;
    FMoravek->Load(&error);   // reported where an operation is needed
    // Connecting at once means the socket is usually ready by the time the user presses 登录.
    Connect();
}

void TfrmLogin::Connect()
{
    // Clearing the flag lets a failure of this new attempt be told again.
    FErrorShown = false;
    // abort drops whatever the socket held before. connectToHost is asynchronous, and its outcome
    // comes later through connected or errorOccurred.
    cs->abort();
    cs->connectToHost(Symbol.ServerIP, quint16(Symbol.Port));
    // A failure already known on return is reported here. FErrorShown keeps csError from showing
    // it a second time.
    if (cs->state() == QAbstractSocket::UnconnectedState)
        NetworkError();
}

// Ends any waiting check-in and throws away half-read reply bytes. The message appears at most
// once per Connect.
void TfrmLogin::NetworkError()
{
    tmrTimeOut->stop();
    FWaiting = false;
    FReader->Clear();
    if (FErrorShown)
        return;
    FErrorShown = true;
    ShowMsg(Texts::NetworkError, Texts::CaptionError, TMsgIcon::Error);
}

void TfrmLogin::csError()
{
    // A refused connection, a reset or a server that went away: the user hears of it once
    // per attempt, and the next "登录" connects afresh.
    if (FClosed || FSuccess)
        return;
    NetworkError();
}

void TfrmLogin::showEvent(QShowEvent* e)
{
    // FormShow runs inside the guard each time the dialog is shown, before the base class handles
    // the event.
    RunGuarded([this] { FormShow(); });
    QDialog::showEvent(e);
}

void TfrmLogin::FormShow()
{
    // The list is rebuilt from configure.xml on every show. No name is preselected. A missing file
    // or loginlist leaves the box empty.
    cbbUser->clear();
    TXmlFile xml;
    if (!xml.Load(SettingsPath()))
        return;
    const QDomElement list = xml.Child(QStringLiteral("loginlist"));
    if (list.isNull())
        return;
    for (QDomElement n = list.firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
        cbbUser->addItem(n.text());
    if (cbbUser->count() > 0)
        cbbUser->addItem(ClearListEntry);
    cbbUser->setCurrentIndex(-1);
    cbbUser->setEditText(QString());
}

void TfrmLogin::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    if (!FBackground.isNull()) {
        // The picture is drawn 260 pixels wide at its own height; the dialog itself is 257 pixels
        // wide.
        p.drawPixmap(QRect(0, 0, 260, FBackground.height()), FBackground);
        return;
    }
    // Without the picture a plain banner with the product's name stands in for it.
    QLinearGradient g(0, 0, 0, 60);
    g.setColorAt(0, QColor(0x2a, 0x6f, 0xbd));
    g.setColorAt(1, QColor(0x1f, 0x5f, 0xa8));
    p.fillRect(QRect(0, 0, width(), 60), g);
    QFont f = SongFont(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, width(), 60), Qt::AlignCenter, ProductName());
}

void TfrmLogin::cbbUserClick(int index)
{
    // Only the last item counts, and only when it reads ClearListEntry. With 张三, 李四 and the entry
    // listed, only index 2 clears the list.
    if (index < 0 || index != cbbUser->count() - 1 || cbbUser->itemText(index) != ClearListEntry)
        return;
    // The box is emptied even when the file cannot be loaded afterwards; the file is then left as
    // it was.
    cbbUser->clear();
    cbbUser->setEditText(QString());
    TXmlFile xml;
    if (!xml.Load(SettingsPath()))
        return;
    QDomElement list = xml.Child(QStringLiteral("loginlist"));
    if (list.isNull())
        return;
    // The names are removed but the loginlist element itself stays, because CheckUser adds names
    // only to an existing list.
    while (!list.firstChild().isNull())
        list.removeChild(list.firstChild());
    if (!xml.Save())
        ShowMsg(xml.ErrorText(), Texts::CaptionError);
}

void TfrmLogin::btnOKClick()
{
    // Nobody has an empty name: asked for here, before the server is troubled, and never
    // told as a wrong password.
    const QString name = cbbUser->currentText().trimmed();
    if (name.isEmpty() || name == ClearListEntry) {
        ShowMsg(NameMissing, Texts::CaptionWarning, TMsgIcon::Warning);
        cbbUser->setFocus();
        return;
    }
    // When an earlier attempt has already attached the pool, for instance after a wrong password,
    // the user check runs again without a new handshake.
    if (Pool->Connected()) {
        CheckUser();
        return;
    }
    if (FWaiting)
        return;   // a check-in is on its way
    // The flag and the timer are set before any sending, so a check-in made from the connected
    // handler is also bounded by the time-out.
    FWaiting = true;
    tmrTimeOut->start();
    if (cs->state() == QAbstractSocket::ConnectedState) {
        SendCheckIn();
        return;
    }
    // Not connected (the server was down or went away): try again before giving up.
    if (cs->state() != QAbstractSocket::ConnectingState && cs->state() != QAbstractSocket::HostLookupState)
        Connect();
}

// The fingerprint is appended to Handshake::CheckIn as Latin-1. When it cannot be read, the wait
// ends, so 登录 can be pressed again.
void TfrmLogin::SendCheckIn()
{
    QString fingerprint, error;
    if (!FMoravek->GetDriveMD5(&fingerprint, &error)) {
        tmrTimeOut->stop();
        FWaiting = false;
        ShowMsg(error, Texts::CaptionError);
        return;
    }
    cs->write(Handshake::CheckIn + fingerprint.toLatin1());
    // FCheckIns counts the check-ins that have been sent.
    ++FCheckIns;
}

void TfrmLogin::csRead()
{
    // The socket is always drained. Bytes that arrive while nothing is asked are discarded instead
    // of staying behind in front of the next reply.
    const QByteArray bytes = cs->readAll();
    if (FWaiting)
        FReader->Feed(bytes);   // nothing asked for: dropped
}

void TfrmLogin::OnReply(const QByteArray& message)
{
    // Only the first complete message of a check-in counts, because the flag is cleared right
    // below.
    if (!FWaiting)
        return;
    tmrTimeOut->stop();
    FWaiting = false;
    if (Handshake::Keyword(message) != Handshake::DbPath) {
        // Something answered on the port, but not with the database location.
        ShowMsg(Texts::NetworkError, Texts::CaptionError);
        return;
    }
    // The payload of the DbPath reply is GBK text: the database location that Pool opens.
    const QString location = Gbk::Decode(Handshake::Payload(message));
    try {
        Pool->Open(location);
    } catch (const std::exception& e) {
        qCWarning(lcSession).noquote() << QStringLiteral("数据库连接失败：%1 | %2").arg(location, FbErrorText(e));
        // Why, in Chinese, where the server's words say (a refused database user, a missing
        // file, a server that is not running); its own text under 详细信息.
        const TErrorText why = DescribeError(e);
        // The server's reason is added only when DescribeError gave both a text and a detail.
        // Otherwise the user sees just the general text, with the raw error always under details.
        const QString text = why.Detail.isEmpty() || why.Text.isEmpty() ? Texts::DbConnectFailed
                                                                         : Texts::DbConnectFailed + QLatin1Char('\n') + why.Text;
        ShowMsg(text, Texts::CaptionError, TMsgIcon::None, FbErrorText(e));
        return;
    }
    // The pool is now attached; CheckUser finds the user's name and password from the dialog.
    CheckUser();
}

// The socket stays as it is. A late reply is dropped, since FWaiting is now false.
void TfrmLogin::tmrTimeOutTimer()
{
    tmrTimeOut->stop();
    FWaiting = false;
    FReader->Clear();
    ShowMsg(Texts::TimedOut, Texts::CaptionInfo, TMsgIcon::Information);
}

void TfrmLogin::CheckUser()
{
    // A character GBK cannot hold would reach the digest as "?", and two different passwords
    // would open the same account.
    if (!Gbk::Fits(edtPW->text())) {
        ShowMsg(Texts::PasswordNotGbk, Texts::CaptionWarning, TMsgIcon::Warning);
        edtPW->setFocus();
        return;
    }
    // The name counts without blanks around it, here and in everything the session does with
    // it: the database ignores trailing blanks, the administrator's test and the list do not.
    const QString name = cbbUser->currentText().trimmed();
    if (!Pool->Connected()) {
        ShowMsg(Texts::DbConnectFailed, Texts::CaptionError, TMsgIcon::None);
        return;
    }
    // A database of another schema version fails somewhere in the middle of the work ("Column
    // unknown"): refused before the login procedure runs, so that nothing is written to it.
    const TSchemaCheck schema = CheckSchemaVersion(*Pool);
    // Any fit other than Same is refused, whichever way the versions differ.
    if (schema.Fit != TSchemaFit::Same) {
        const QString text = SchemaRefusalText(schema);
        qCWarning(lcSession).noquote() << QStringLiteral("登录被拒绝：%1（数据库 %2）%3")
                                              .arg(text, Pool->Location(), schema.Error);
        // The next try attaches afresh: the server may have upgraded the database meanwhile.
        Pool->Close();
        ShowMsg(text, Texts::CaptionError, TMsgIcon::Error, schema.Error);
        return;
    }
    // The database checks the password, keeps count of wrong ones and writes the log rows.
    const TLogin login = LogIn(*Pool, name, edtPW->text());
    // Each refusal logs the name and returns with the dialog still open and the pool still
    // attached, so the next 登录 comes straight back here.
    switch (login.Outcome) {
    case TLoginOutcome::Waiting:
        qCInfo(lcSession).noquote() << QStringLiteral("登录被拒绝（密码错误次数过多，等待中）：") + name;
        ShowMsg(Texts::LoginWait.arg(login.WaitSeconds), Texts::CaptionWarning, TMsgIcon::Warning);
        return;
    case TLoginOutcome::Departed:
        qCInfo(lcSession).noquote() << QStringLiteral("登录被拒绝（已离职）：") + name;
        ShowMsg(Texts::Departed.arg(name), Texts::CaptionWarning, TMsgIcon::Warning);
        return;
    case TLoginOutcome::Wrong:
        qCInfo(lcSession).noquote() << QStringLiteral("登录被拒绝（用户名或密码错误）：") + name;
        // A wrong password that also starts a wait shows both lines. With WaitSeconds 30 this
        // reads 密码错误！ followed by 密码错误次数过多，请 30 秒后再试。
        ShowMsg(login.WaitSeconds > 0 ? Texts::WrongPassword + QLatin1Char('\n') + Texts::LoginWait.arg(login.WaitSeconds)
                                      : Texts::WrongPassword,
                Texts::CaptionWarning, TMsgIcon::Warning);
        return;
    case TLoginOutcome::LoggedIn:
        break;
    }
    const QString id = login.UserId;
    qCInfo(lcSession).noquote() << QStringLiteral("登录：%1（编号 %2），数据库 %3").arg(name, id, Pool->Location());
    // FSuccess is set before accept, so done reports Accepted and FormClose leaves the pool
    // attached for the session.
    FSuccess = true;
    FMustChange = login.MustChange;
    FDefaultPassword = login.DefaultPassword;
    // The typed password is kept on the dialog only when it must be changed.
    if (FMustChange)
        FTypedPassword = edtPW->text();
    Symbol.User.ID = id;
    Symbol.User.UserName = name;
    QString error;
    QString version;
    // When the version cannot be read, Symbol.Version keeps what it held.
    if (FMoravek->GetVersion(QCoreApplication::applicationFilePath(), &version, &error))
        Symbol.Version = version;

    // Remember the name; a missing list only means it is not remembered.
    TXmlFile xml;
    if (xml.Load(SettingsPath())) {
        QDomElement list = xml.Child(QStringLiteral("loginlist"));
        if (!list.isNull()) {
            bool known = false;
            // The comparison ignores case: with Admin listed, a login as admin adds nothing.
            for (QDomElement n = list.firstChildElement(); !n.isNull() && !known; n = n.nextSiblingElement())
                known = n.text().compare(name, Qt::CaseInsensitive) == 0;
            if (!known) {
                QDomElement n = xml.Document().createElement(QStringLiteral("name"));
                n.appendChild(xml.Document().createTextNode(name));
                list.appendChild(n);
                // A failed save is shown, but the login goes on regardless.
                if (!xml.Save())
                    ShowMsg(xml.ErrorText(), Texts::CaptionError);
            }
        }
    }
    accept();
}

void TfrmLogin::btnCancelClick()
{
    // reject goes through done, and so through FormClose, which detaches the pool.
    reject();
}

void TfrmLogin::btnNetClick()
{
    // IP and port are refilled from Symbol on every toggle, which discards edits that were not
    // saved.
    pnlNet->setVisible(!pnlNet->isVisible());
    edtIP->setText(Symbol.ServerIP);
    intPort->setText(QString::number(Symbol.Port));
}

void TfrmLogin::btnReturnClick()
{
    pnlNet->hide();
}

void TfrmLogin::btnSaveClick()
{
    TXmlFile xml;
    if (!xml.Load(SettingsPath())) {
        ShowMsg(xml.ErrorText(), Texts::CaptionError);
        return;
    }
    // Only configure.xml changes. Symbol and the socket keep the old address, hence the request to
    // restart.
    xml.SetText(QStringLiteral("ip"), edtIP->text().trimmed());
    xml.SetText(QStringLiteral("port"), intPort->text());
    if (!xml.Save()) {
        ShowMsg(xml.ErrorText(), Texts::CaptionError);
        return;
    }
    ShowMsg(QStringLiteral("设置成功\n请重启本软件！"), Texts::CaptionInfo, TMsgIcon::Information);
}

// Every way the dialog closes passes through here. Once FSuccess is set, the result is Accepted
// even if the close came some other way.
void TfrmLogin::done(int result)
{
    FormClose();
    QDialog::done(FSuccess ? QDialog::Accepted : result);
}

// FClosed makes this run only once and makes csError ignore errors from then on. After a
// successful login it returns before touching the pool, and the socket is left for the dialog's
// destruction.
void TfrmLogin::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    tmrTimeOut->stop();
    FBackground = QPixmap();
    if (FMoravek)
        FMoravek->Unload();
    if (FSuccess)
        return;
    Pool->Close();
    cs->abort();
}
