// The login window against the real handshake service and a real database: check-in,
// attach, the credential check, the recent-names list, and every way the server can fail.
#include "ConPool.h"
#include "FbClient.h"
#include "FlatButton.h"
#include "Gbk.h"
#include "GlobalHead.h"
#include "Handshake.h"
#include "IntegerEdit.h"
#include "LabeledEdit.h"
#include "Login.h"
#include "MoravekHead.h"
#include "Recorder.h"
#include "TestDb.h"
#include "XmlFile.h"

#include <QComboBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QtTest>

#include <memory>

namespace {

// The operator most tests log in as, always with password 123456; logsIn expects the login to come
// back with ID "1" for this name.
const QString Admin = QStringLiteral("管理员");

// Builds the settings file's text: a fixed server address, port and timeout, with the login-list
// markup put in verbatim as %1. Passing an empty string leaves no loginlist element at all. The
// trailing other element lets tests check that rewriting the file keeps what the login window does
// not manage.
QString Settings(const QString& loginlist)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configure><countperpage>100</countperpage>"
                          "<ip>127.0.0.1</ip><port>4305</port><timeout>5</timeout>%1<other>保留</other></configure>\n")
        .arg(loginlist);
}

// Truncates and writes the text as UTF-8. A failing QVERIFY here returns from this helper only;
// the test is still recorded as failed.
void WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Reads the remembered names back from the settings file on disk. An unreadable file gives the
// one-element list "<unreadable>", so a comparison against an expected empty list fails instead of
// passing by accident.
QStringList LoginList()
{
    TXmlFile xml;
    if (!xml.Load(SettingsPath()))
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    // Every child element of loginlist adds its text, whatever its tag, in file order.
    const QDomElement list = xml.Child(QStringLiteral("loginlist"));
    for (QDomElement n = list.firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
        names << n.text();
    return names;
}

// A stand-in server that answers every check-in with the given pieces, one event-loop
// turn apart, so that they reach the workstation as separate reads.
struct TPiecesServer {
    QTcpServer Server;
    QList<QByteArray> Pieces;
    explicit TPiecesServer(QList<QByteArray> pieces)
        : Pieces(std::move(pieces))
    {
        // Each new connection gets its own readyRead handler; the server never closes or deletes
        // the socket itself.
        QObject::connect(&Server, &QTcpServer::newConnection, &Server, [this] {
            QTcpSocket* s = Server.nextPendingConnection();
            // Whatever the workstation sent is read and dropped, then all pieces are scheduled.
            // Piece i leaves 20 × i ms later: with two pieces, the first at 0 ms and the second at
            // 20 ms. The socket is the timers' context, so they are dropped if it goes.
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                s->readAll();
                for (int i = 0; i < Pieces.size(); ++i)
                    QTimer::singleShot(20 * i, s, [s, p = Pieces[i]] {
                        s->write(p);
                        // Flushing writes each piece at once, so the two pieces do not leave
                        // together as one packet.
                        s->flush();
                    });
            });
        });
    }
};

}   // namespace

// The database is made once in initTestCase and shared by every test. init gives each test a new
// folder, settings file, recorder and listening handshake server. cleanup destroys the window,
// then the server, then the recorder, and closes the pool.
class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestDb> Db;
    // The folder AppPath points to during one test; a new one is made in each init.
    std::unique_ptr<QTemporaryDir> Folder;
    // The real handshake service. Tests that need no server, or a different one, reset it so it
    // stops listening.
    std::unique_ptr<THandshake> Server;
    // Collects the messages the window would show; tests read Messages, Last() and each message's
    // Caption, Detail and Icon.
    std::unique_ptr<TRecorder> Rec;
    // The login window under test; a new one is made by each Open.
    std::unique_ptr<TfrmLogin> Dlg;

    // Listens on port, where 0 lets the system choose. Symbol.Port is then set to the port
    // actually bound, so the window connects there. serverDownThenUp passes the old Symbol.Port to
    // come back on the same port.
    void StartServer(const QString& dbPath, int port = 0)
    {
        Server = std::make_unique<THandshake>();
        // DBPath and LocalIP are callbacks the server asks; fixed answers keep the reply
        // independent of the machine.
        Server->DBPath = [dbPath] { return dbPath; };
        Server->LocalIP = [] { return QStringLiteral("127.0.0.1"); };
        QString error;
        QVERIFY2(Server->Listen(port, &error), qPrintable(error));
        Symbol.Port = Server->ServerPort();
    }

    // The window is shown so that its turning invisible can serve as the sign of a finished login.
    void Open()
    {
        Dlg = std::make_unique<TfrmLogin>();
        Dlg->show();
    }

    // Sets the combo's edit text rather than choosing an item, so any name, blanks included, can
    // be typed; nothing is trimmed here.
    void Type(const QString& name, const QString& password)
    {
        Dlg->cbbUser->setEditText(name);
        Dlg->edtPW->setText(password);
    }

    // Presses "登录" and waits until the window closes or says something.
    void Press()
    {
        // Messages are counted first. The wait then ends when the window hides or a new message
        // arrives, or after 10 s. Its result is ignored because each test asserts the outcome
        // itself.
        const int before = int(Rec->Messages.size());
        QTest::mouseClick(Dlg->btnOK, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return !Dlg->isVisible() || Rec->Messages.size() > before; }, 10000);
    }

private slots:
    // Pool is made only if absent. Rows are inserted under the owner account before any test runs.
    void initTestCase()
    {
        if (!Pool)
            Pool = new TConPool();
        Db = std::make_unique<TTestDb>();
        QVERIFY2(Db->Ok(), qPrintable(Db->Error()));
        // One more operator with a Latin name, password 123456.
        TFbConnection c;
        c.Attach(Db->Location(), TConPool::UserName, TConPool::Password);
        c.Execute(QStringLiteral(
            "INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, PW) VALUES (NEXT VALUE FOR GEN_EMPLOYEE_ID, 'Wang', "
            "'e10adc3949ba59abbe56e057f20f883e')"));
        // One who has left, and one whose password is six question marks.
        c.Execute(QStringLiteral(
            "INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, PW, STATUS) VALUES (NEXT VALUE FOR GEN_EMPLOYEE_ID, '老刘', "
            "'e10adc3949ba59abbe56e057f20f883e', 1)"));
        // The digest is computed here and bound as a parameter, as the next statement does for the
        // password table.
        c.Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (ID, EMPLOYEE_NAME, PW) VALUES (NEXT VALUE FOR GEN_EMPLOYEE_ID, "
                                 "'问号', ?)"),
                  {TFbValue::FromText(QString::fromLatin1(
                      QCryptographicHash::hash("??????", QCryptographicHash::Md5).toHex()))});
        // The passwords as an older database kept them: unsalted digests, in their own table.
        c.Execute(QStringLiteral("INSERT INTO TB_PASSWORD (EMPLOYEE_ID, KIND, HASH) SELECT ID, 1, "
                                 "IIF(EMPLOYEE_NAME = '问号', ?, 'e10adc3949ba59abbe56e057f20f883e') FROM TB_EMPLOYEE "
                                 "WHERE EMPLOYEE_NAME IN ('Wang', '老刘', '问号')"),
                  {TFbValue::FromText(QString::fromLatin1(
                      QCryptographicHash::hash("??????", QCryptographicHash::Md5).toHex()))});
    }

    // Settings are written and loaded first. The fields set after them override what the file
    // gave: a short timeout and no logged-in user carried over from an earlier test. The server
    // starts last, so Symbol.Port ends as its listening port.
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        AppPath = Folder->path() + QLatin1Char('/');
        WriteFile(SettingsPath(), Settings(QStringLiteral("<loginlist/>")));
        QString error;
        QVERIFY(LoadSettings(SettingsPath(), &error));
        Symbol.TimeOut = 3000;
        Symbol.User = TUserInfo();
        Rec = std::make_unique<TRecorder>();
        StartServer(Db->Path());
    }

    // Pool->Close() ends any attachment a test made, because the pool outlives each test.
    void cleanup()
    {
        Dlg.reset();
        Server.reset();
        Rec.reset();
        Pool->Close();
    }

    // A whole successful login: no message, the dialog accepted, user and version set, the name
    // remembered, one check-in sent, and the server listing the loopback address.
    void logsIn()
    {
        Open();
        Type(Admin, QStringLiteral("123456"));
        Press();
        QVERIFY2(Rec->Messages.isEmpty(), qPrintable(Rec->Last()));
        QVERIFY(!Dlg->isVisible());
        QVERIFY(Dlg->Succeeded());
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));
        QCOMPARE(Symbol.User.ID, QStringLiteral("1"));
        QCOMPARE(Symbol.User.UserName, Admin);
        QVERIFY(Pool->HasSession());
        QCOMPARE(Symbol.Version, QStringLiteral("1.0.0.1"));
        QCOMPARE(LoginList(), QStringList{Admin});
        QCOMPARE(Dlg->CheckInsSent(), 1);
        QVERIFY(Pool->Connected());
        QCOMPARE(Server->CheckedIn(), QStringList{QStringLiteral("127.0.0.1")});
    }

    // Fingerprint is computed from this machine's drive, as the workstation does, so the server
    // takes the client for its own machine; the login must still succeed.
    void plainPathFromTheServerMachine()
    {
        // The server recognises its own machine and answers with the path alone.
        Server->Fingerprint = [](QString* out) {
            TMoravek m;
            QString error;
            return m.GetDriveMD5(out, &error);
        };
        Open();
        Type(Admin, QStringLiteral("123456"));
        Press();
        QVERIFY2(Dlg->Succeeded(), qPrintable(Rec->Last()));
    }

    // Waits on visibility alone, since a successful login shows no message.
    void enterInThePasswordFieldLogsIn()
    {
        Open();
        Type(Admin, QStringLiteral("123456"));
        QTest::keyClick(Dlg->edtPW, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !Dlg->isVisible(); }, 10000));
        QVERIFY(Dlg->Succeeded());
    }

    // The operation log's rows since the one of ID after: employee ID, name, action, changes.
    QStringList LogSince(qint64 after)
    {
        TFbConnection c;
        c.Attach(Db->Location(), TConPool::UserName, TConPool::Password);
        const TFbResult r = c.Execute(QStringLiteral("SELECT COALESCE(EMPLOYEE_ID, 0), EMPLOYEE_NAME, FUNCTION_NAME, "
                                                     "ACTION_NAME, COALESCE(CHANGES, '') FROM TB_OPLOG WHERE ID > ? "
                                                     "ORDER BY ID"),
                                      {TFbValue::FromInt(after)});
        QStringList rows;
        for (int k = 0; k < r.RowCount(); ++k)
            rows << QStringList{r.At(k, 0).AsString(), r.At(k, 1).AsString().trimmed(), r.At(k, 2).AsString().trimmed(),
                                r.At(k, 3).AsString().trimmed(), r.At(k, 4).AsString().trimmed()}
                        .join(QLatin1Char('|'));
        return rows;
    }

    // The highest log ID, or 0 on an empty table. Taken before a test acts, so that LogSince shows
    // only that test's rows.
    qint64 LastLogId()
    {
        TFbConnection c;
        c.Attach(Db->Location(), TConPool::UserName, TConPool::Password);
        return c.Execute(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM TB_OPLOG")).At(0, 0).AsInt64();
    }

    // After the refusal the pool stays attached, so the second press sends no new check-in and
    // CheckInsSent stays 1. The log then holds two rows: the failure without an ID, then the login
    // under ID 1.
    void wrongPasswordThenRight()
    {
        const qint64 mark = LastLogId();
        Open();
        Type(Admin, QStringLiteral("654321"));
        Press();
        // The failed attempt is in the log under the name typed, with nobody's ID.
        QCOMPARE(LogSince(mark), QStringList{QStringLiteral("0|%1|登录|登录失败|用户名或密码错误").arg(Admin)});
        QCOMPARE(Rec->Last(), QStringLiteral("密码错误！"));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("警告"));
        QVERIFY(Dlg->isVisible());
        QVERIFY(Pool->Connected());
        // A name is remembered only after a successful login.
        QVERIFY(LoginList().isEmpty());
        Dlg->edtPW->setText(QStringLiteral("123456"));
        Press();
        QVERIFY(Dlg->Succeeded());
        QCOMPARE(Dlg->CheckInsSent(), 1);   // the second attempt went straight to the check
        QCOMPARE(LogSince(mark).value(1), QStringLiteral("1|%1|登录|登录|").arg(Admin));
        QCOMPARE(LogSince(mark).size(), 2);
    }

    // listBefore is raw markup put into loginlist. The name is trimmed, but the password is not,
    // so "123456 " fails. Typed "Wang" against a stored "WANG" keeps one entry with the stored
    // spelling. A new name goes after those already listed. A quote or SQL-like text is simply a
    // wrong password.
    void namesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("listBefore");
        QTest::addColumn<QStringList>("listAfter");
        QTest::newRow("trailing blank") << Admin + QLatin1Char(' ') << "123456" << true << "" << QStringList{Admin};
        QTest::newRow("blanks around") << " Wang  "
                                       << "123456" << true << "" << QStringList{"Wang"};
        QTest::newRow("known in other case") << "Wang"
                                             << "123456" << true << "<name>WANG</name>" << QStringList{"WANG"};
        QTest::newRow("appended") << "Wang"
                                  << "123456" << true << "<name>张三</name>" << QStringList{"张三", "Wang"};
        QTest::newRow("password not trimmed") << "Wang"
                                              << "123456 " << false << "" << QStringList{};
        QTest::newRow("quote in name") << "O'Brien"
                                       << "123456" << false << "" << QStringList{};
        QTest::newRow("injection") << "' OR ''='"
                                   << "x' OR '1'='1" << false << "" << QStringList{};
    }

    // The settings file is rewritten after init and before Open, so the window's list comes from
    // this row's listBefore.
    void namesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(QString, listBefore);
        QFETCH(QStringList, listAfter);
        WriteFile(SettingsPath(), Settings(QStringLiteral("<loginlist>%1</loginlist>").arg(listBefore)));
        Open();
        Type(typed, password);
        Press();
        QCOMPARE(Dlg->Succeeded(), ok);
        if (ok)
            QCOMPARE(Symbol.User.UserName, typed.trimmed());   // the name without its blanks
        else
            QCOMPARE(Rec->Last(), QStringLiteral("密码错误！"));
        QCOMPARE(LoginList(), listAfter);
        // Rewriting the list must leave the rest of the file in place.
        QVERIFY(ReadText().contains(QStringLiteral("<other>保留</other>")));
    }

    // The gate: one who has left is told so; a password with characters the digest would
    // turn into "?" is refused before it is compared, so it cannot open another's account.
    void gateRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("says");   // empty: logs in
        // Departed names the trimmed name, so the row with a trailing blank expects the same text.
        QTest::newRow("departed") << "老刘" << "123456" << Texts::Departed.arg(QStringLiteral("老刘"));
        QTest::newRow("departed with blanks") << "老刘 " << "123456" << Texts::Departed.arg(QStringLiteral("老刘"));
        QTest::newRow("emoji password") << "问号" << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(6)
                                        << Texts::PasswordNotGbk;
        QTest::newRow("accented capitals") << "问号" << QString::fromUtf8("\xC3\x80").repeated(6)
                                           << Texts::PasswordNotGbk;
        // Six literal question marks are 问号's real password and must still log in.
        QTest::newRow("the question marks themselves") << "问号"
                                                       << "??????"
                                                       << "";
        QTest::newRow("departed, wrong password") << "老刘"
                                                  << "654321"
                                                  << "密码错误！";
        // No name is asked for, not told as a wrong password.
        QTest::newRow("empty name") << ""
                                    << "123456"
                                    << "请输入用户名";
        QTest::newRow("blank name") << "   "
                                    << "123456"
                                    << "请输入用户名";
    }

    // An empty says means the login must succeed. Otherwise the refusal is a warning, the window
    // stays open, no user is set, and no name is remembered.
    void gateRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, says);
        Open();
        Type(name, password);
        Press();
        if (says.isEmpty()) {
            QVERIFY2(Dlg->Succeeded(), qPrintable(Rec->Last()));
            return;
        }
        QCOMPARE(Rec->Last(), says);
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("警告"));
        QVERIFY(!Dlg->Succeeded());
        QVERIFY(Dlg->isVisible());
        QVERIFY(Symbol.User.ID.isEmpty());
        QVERIFY(LoginList().isEmpty());
    }

    // A non-empty list ends with a clear entry. Choosing a name keeps both items. Choosing the
    // clear entry empties the combo and the file's list. The handler is called directly after each
    // index is set.
    void recentNames()
    {
        WriteFile(SettingsPath(), Settings(QStringLiteral("<loginlist><name>张三</name></loginlist>")));
        Open();
        QCOMPARE(Dlg->cbbUser->count(), 2);
        QCOMPARE(Dlg->cbbUser->itemText(0), QStringLiteral("张三"));
        QCOMPARE(Dlg->cbbUser->itemText(1), QStringLiteral("清除登录列表"));
        Dlg->cbbUser->setCurrentIndex(0);
        Dlg->cbbUserClick(0);
        QCOMPARE(Dlg->cbbUser->currentText(), QStringLiteral("张三"));
        QCOMPARE(Dlg->cbbUser->count(), 2);
        Dlg->cbbUser->setCurrentIndex(1);
        Dlg->cbbUserClick(1);
        QCOMPARE(Dlg->cbbUser->count(), 0);
        QCOMPARE(Dlg->cbbUser->currentText(), QString());
        QVERIFY(LoginList().isEmpty());
        // The emptied list element stays in the file, unlike the next test, where having no
        // element means no name is ever remembered.
        QVERIFY(ReadText().contains(QStringLiteral("loginlist")));

        Dlg.reset();
        Open();   // an empty list has no clear entry
        QCOMPARE(Dlg->cbbUser->count(), 0);
    }

    // Settings(QString()) writes no loginlist element; after a successful login the file still has
    // none.
    void withoutALoginListTheNameIsNotRemembered()
    {
        WriteFile(SettingsPath(), Settings(QString()));
        Open();
        QCOMPARE(Dlg->cbbUser->count(), 0);
        Type(Admin, QStringLiteral("123456"));
        Press();
        QVERIFY(Dlg->Succeeded());
        QVERIFY(!ReadText().contains(QStringLiteral("loginlist")));
    }

    // This server accepts and never writes. With the real server reset and a timeout of 300, the
    // press ends in the timeout message captioned 提示, and nothing is attached.
    void serverSilent()
    {
        QTcpServer silent;   // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        Server.reset();
        Symbol.Port = silent.serverPort();
        Symbol.TimeOut = 300;
        Open();
        Type(Admin, QStringLiteral("123456"));
        Press();
        QCOMPARE(Rec->Last(), QStringLiteral("连接超时！"));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("提示"));
        QVERIFY(Dlg->isVisible());
        QVERIFY(!Pool->Connected());
    }

    // Nothing listens, so showing the window already gives one network error. A press retries and
    // adds one more error. Once the server is back on the same port, the next press logs in with
    // no further message, so the count stays 2.
    void serverDownThenUp()
    {
        Server.reset();   // nothing listens on the port now
        Open();
        QVERIFY(QTest::qWaitFor([&] { return !Rec->Messages.isEmpty(); }, 5000));
        QCOMPARE(Rec->Last(), QStringLiteral("网络通信错误！"));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("错误"));
        QCOMPARE(Rec->Messages.size(), 1);

        Type(Admin, QStringLiteral("123456"));
        Press();   // tries to connect again, and says so when it cannot
        QCOMPARE(Rec->Messages.size(), 2);
        QCOMPARE(Rec->Last(), QStringLiteral("网络通信错误！"));
        QVERIFY(Dlg->isVisible());

        StartServer(Db->Path(), Symbol.Port);
        Press();
        QVERIFY2(Dlg->Succeeded(), qPrintable(Rec->Last()));
        QCOMPARE(Rec->Messages.size(), 2);
    }

    // Once the window's socket cs is connected, stopping the server raises the error without any
    // press. Listening again on the same port lets the next press log in.
    void serverGoesAway()
    {
        Open();
        QTRY_COMPARE(Dlg->cs->state(), QAbstractSocket::ConnectedState);
        Server->Stop();   // a paused server closes every connection
        QVERIFY(QTest::qWaitFor([&] { return !Rec->Messages.isEmpty(); }, 5000));
        QCOMPARE(Rec->Last(), QStringLiteral("网络通信错误！"));
        QString error;
        QVERIFY(Server->Listen(Symbol.Port, &error));
        Type(Admin, QStringLiteral("123456"));
        Press();
        QVERIFY2(Dlg->Succeeded(), qPrintable(Rec->Last()));
    }

    // The server names a file that does not exist. The message names the path, has no icon and
    // carries the database's own text as detail. Because nothing was attached, a second press
    // repeats the check-in, so CheckInsSent is 2, unlike after a wrong password.
    void attachFails()
    {
        StartServer(Folder->path() + QStringLiteral("/none.fdb"));
        Open();
        Type(Admin, QStringLiteral("123456"));
        Press();
        // Why, in Chinese, naming the file the server cannot open.
        QVERIFY2(Rec->Last().startsWith(QStringLiteral("数据库连接失败!\n数据库服务无法打开文件 ")), qPrintable(Rec->Last()));
        QVERIFY2(Rec->Last().contains(Folder->path() + QStringLiteral("/none.fdb")), qPrintable(Rec->Last()));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("错误"));
        QCOMPARE(Rec->Messages.last().Icon, TMsgIcon::None);
        // The database's own words go with it, for whoever has to find out why.
        QVERIFY2(Rec->Messages.last().Detail.contains(QStringLiteral("none.fdb")),
                 qPrintable(Rec->Messages.last().Detail));
        QVERIFY(Dlg->isVisible());
        Press();   // not attached: the handshake is repeated
        QCOMPARE(Dlg->CheckInsSent(), 2);
    }

    // Stand-in servers: the reply in pieces is put together; a reply that is not the
    // database location is a network error, never silence.
    void replies_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("logsIn");
        // The reply is "DBPATH#" followed by the GBK-encoded path. The tag is 7 bytes, so cut 3
        // splits inside the tag, cut 7 falls right after '#', and cut 12 splits inside the path.
        const QByteArray reply = "DBPATH#" + Gbk::Encode(Db->Path());
        for (int cut : {3, 7, 12})
            QTest::addRow("cut at %d", cut) << QList<QByteArray>{reply.left(cut), reply.mid(cut)} << true;
        QTest::newRow("no location") << QList<QByteArray>{QByteArrayLiteral("HELLO#there")} << false;
    }

    // The real handshake server is reset, so only the piecewise server answers, on its own port.
    void replies()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, logsIn);
        TPiecesServer server(pieces);
        QVERIFY(server.Server.listen(QHostAddress::LocalHost, 0));
        Server.reset();
        Symbol.Port = server.Server.serverPort();
        Open();
        Type(Admin, QStringLiteral("123456"));
        Press();
        if (logsIn) {
            QVERIFY2(Dlg->Succeeded(), qPrintable(Rec->Last()));
            QVERIFY(Rec->Messages.isEmpty());
            return;
        }
        QCOMPARE(Rec->Last(), QStringLiteral("网络通信错误！"));
        QCOMPARE(Rec->Messages.last().Caption, QStringLiteral("错误"));
        QVERIFY(Dlg->isVisible());
        QVERIFY(!Pool->Connected());
    }

    // After a wrong password the pool is still attached. Cancel rejects the dialog and detaches
    // it.
    void cancelEndsIt()
    {
        Open();
        Type(Admin, QStringLiteral("654321"));
        Press();
        QVERIFY(Pool->Connected());
        QTest::mouseClick(Dlg->btnCancel, Qt::LeftButton);
        QVERIFY(!Dlg->isVisible());
        QCOMPARE(Dlg->result(), int(QDialog::Rejected));
        QVERIFY(!Dlg->Succeeded());
        QVERIFY(!Pool->Connected());
    }

    // Saving writes the trimmed address and the new port to the file. Symbol keeps the running
    // values, as the message asking for a restart implies. The panel stays open until 返回 is
    // clicked.
    void networkPanel()
    {
        Symbol.Port = 4305;
        Open();
        QVERIFY(!Dlg->pnlNet->isVisible());
        QTest::mouseClick(Dlg->btnNet, Qt::LeftButton);
        QVERIFY(Dlg->pnlNet->isVisible());
        QCOMPARE(Dlg->edtIP->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(Dlg->intPort->text(), QString::number(Symbol.Port));
        Dlg->edtIP->setText(QStringLiteral(" 192.168.1.20 "));
        Dlg->intPort->setText(QStringLiteral("4400"));
        const int port = Symbol.Port;
        QTest::mouseClick(Dlg->btnSave, Qt::LeftButton);
        QCOMPARE(Rec->Last(), QStringLiteral("设置成功\n请重启本软件！"));
        QVERIFY(Dlg->pnlNet->isVisible());
        QVERIFY(ReadText().contains(QStringLiteral("<ip>192.168.1.20</ip>")));
        QVERIFY(ReadText().contains(QStringLiteral("<port>4400</port>")));
        QCOMPARE(Symbol.ServerIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(Symbol.Port, port);
        QTest::mouseClick(Dlg->btnReturn, Qt::LeftButton);
        QVERIFY(!Dlg->pnlNet->isVisible());
    }

private:
    // The settings file's raw text, or empty if it cannot be opened.
    static QString ReadText()
    {
        QFile f(SettingsPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
