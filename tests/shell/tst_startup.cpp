// Start-up of the workstation: the settings file, its defaults, what is kept when it is
// rewritten, and a program that stops clearly when the file is missing or incomplete.
#include "Application.h"
#include "ConPool.h"
#include "GlobalHead.h"
#include "Mdi.h"
#include "Recorder.h"
#include "XmlFile.h"

#include <QTreeWidget>
#include <QtTest>

namespace {

// Writes the bytes as given, with no encoding step. A failed open records the failure but returns
// only from this helper, so the calling test keeps running.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Builds a configure document whose four elements hold the given bytes verbatim, with no escaping,
// followed by an empty loginlist; Settings("50", "h", "4305", "7") gives
// <countperpage>50</countperpage><ip>h</ip><port>4305</port><timeout>7</timeout>. An empty
// argument yields an empty element, not a missing one.
QByteArray Settings(const QByteArray& countperpage, const QByteArray& ip, const QByteArray& port,
                    const QByteArray& timeout)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configure>"
           "<countperpage>"
        + countperpage + "</countperpage><ip>" + ip + "</ip><port>" + port + "</port><timeout>" + timeout
        + "</timeout><loginlist/></configure>\n";
}

}   // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the four written texts with the values LoadSettings must leave in Symbol. The
    // time-out is written in seconds and read in milliseconds. In these rows count, port and
    // time-out fall back to 100, 4305 and 5000 whenever their text is not a plain decimal integer,
    // while the ip is taken exactly as written.
    void settingsDefaults_data()
    {
        QTest::addColumn<QByteArray>("countperpage");
        QTest::addColumn<QByteArray>("ip");
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<QByteArray>("timeout");
        QTest::addColumn<int>("wantCount");
        QTest::addColumn<QString>("wantIp");
        QTest::addColumn<int>("wantPort");
        QTest::addColumn<int>("wantTimeOut");
        // 7 seconds become 7 × 1000 = 7000 ms; the count and port are taken as written.
        QTest::newRow("as written") << QByteArray("50") << QByteArray("192.168.1.9") << QByteArray("4306")
                                    << QByteArray("7") << 50 << "192.168.1.9" << 4306 << 7000;
        QTest::newRow("port letters") << QByteArray("100") << QByteArray("srv") << QByteArray("abc") << QByteArray("5")
                                      << 100 << "srv" << 4305 << 5000;
        // Empty elements still count as present. The load succeeds, the numbers take their
        // defaults and the ip stays an empty string, unlike the missing element in
        // unusableSettings.
        QTest::newRow("all empty") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << 100 << "" << 4305
                                   << 5000;
        // The ip is not trimmed: both blanks survive.
        QTest::newRow("ip kept with blanks") << QByteArray("100") << QByteArray(" 10.0.0.1 ") << QByteArray("4305")
                                             << QByteArray("5") << 100 << " 10.0.0.1 " << 4305 << 5000;
        // None of these is read in its other notation: 1e2 is not 100, 0x10 is not 16 and 2.5 is
        // not taken as seconds, so each falls back to its default.
        QTest::newRow("not decimal") << QByteArray("1e2") << QByteArray("h") << QByteArray("0x10") << QByteArray("2.5")
                                     << 100 << "h" << 4305 << 5000;
        QTest::newRow("chinese host") << QByteArray("100") << QByteArray("维修服务器") << QByteArray("4305")
                                      << QByteArray("5") << 100 << "维修服务器" << 4305 << 5000;
        // A time-out that would never fire, or fire at once, is kept within 1 to 120 s.
        QTest::newRow("timeout 0") << QByteArray("100") << QByteArray("h") << QByteArray("4305") << QByteArray("0")
                                   << 100 << "h" << 4305 << 1000;
        // A negative time-out is raised to the 1 s floor, 1000 ms, the same as 0.
        QTest::newRow("timeout negative") << QByteArray("100") << QByteArray("h") << QByteArray("4305")
                                          << QByteArray("-3") << 100 << "h" << 4305 << 1000;
        // 2147483647 is the largest int; as seconds it is far above 120, so the result is the 120
        // s ceiling, 120000 ms.
        QTest::newRow("timeout huge") << QByteArray("100") << QByteArray("h") << QByteArray("4305")
                                      << QByteArray("2147483647") << 100 << "h" << 4305 << 120000;
    }

    void settingsDefaults()
    {
        QFETCH(QByteArray, countperpage);
        QFETCH(QByteArray, ip);
        QFETCH(QByteArray, port);
        QFETCH(QByteArray, timeout);
        // A fresh directory per row is removed when it goes out of scope, so no earlier row's file
        // is ever read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("configure.xml"));
        WriteFile(path, Settings(countperpage, ip, port, timeout));
        QString error;
        // On failure the loader's error text becomes the test's message.
        QVERIFY2(LoadSettings(path, &error), qPrintable(error));
        QTEST(Symbol.CountPerPage, "wantCount");
        QTEST(Symbol.ServerIP, "wantIp");
        QTEST(Symbol.Port, "wantPort");
        QTEST(Symbol.TimeOut, "wantTimeOut");
    }

    // An empty content means no file is written at all; mentions is a fragment the returned error
    // must contain.
    void unusableSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing") << QByteArray() << "找不到配置文件";
        QTest::newRow("not xml") << QByteArray("<configure><ip>1.2.3.4</configure>") << "格式错误";
        // The root here is c, not configure; the expected error still names the missing element.
        QTest::newRow("no ip") << QByteArray("<c><countperpage>1</countperpage><port>1</port><timeout>1</timeout></c>")
                               << "ip";
        QTest::newRow("no timeout") << QByteArray("<c><countperpage>1</countperpage><ip>a</ip><port>1</port></c>")
                                    << "timeout";
    }

    void unusableSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("configure.xml"));
        // Only the missing row skips the write, so its path names no file.
        if (!content.isEmpty())
            WriteFile(path, content);
        QString error;
        QVERIFY(!LoadSettings(path, &error));
        QVERIFY2(error.contains(mentions), qPrintable(error));
    }

    // The file has a different root with an attribute, a comment, an upper-case IP and elements
    // LoadSettings never reads. After two SetText calls and Save, a second load must see the new
    // values and every other node as it was.
    void rewriteKeepsTheRest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("configure.xml"));
        WriteFile(path,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings version=\"2\">\n"
                  "  <!-- 由安装程序写入 -->\n  <IP>10.1.1.1</IP>\n  <port>4305</port>\n"
                  "  <printer name=\"前台\"><copies>2</copies></printer>\n"
                  "  <loginlist><name>张三</name></loginlist>\n</settings>\n");
        TXmlFile xml;
        QVERIFY(xml.Load(path));
        xml.SetText(QStringLiteral("ip"), QStringLiteral("10.2.2.2"));   // names ignore letter case
        xml.SetText(QStringLiteral("port"), QStringLiteral("4400"));
        QVERIFY(xml.Save());

        TXmlFile again;
        QVERIFY(again.Load(path));
        QCOMPARE(again.Text(QStringLiteral("ip")), QStringLiteral("10.2.2.2"));
        QCOMPARE(again.Text(QStringLiteral("port")), QStringLiteral("4400"));
        QCOMPARE(again.Document().documentElement().tagName(), QStringLiteral("settings"));
        QCOMPARE(again.Document().documentElement().attribute(QStringLiteral("version")), QStringLiteral("2"));
        const QDomElement printer = again.Child(QStringLiteral("printer"));
        QCOMPARE(printer.attribute(QStringLiteral("name")), QStringLiteral("前台"));
        QCOMPARE(printer.firstChildElement(QStringLiteral("copies")).text(), QStringLiteral("2"));
        QCOMPARE(again.Child(QStringLiteral("loginlist")).firstChildElement().text(), QStringLiteral("张三"));
        // A comment is not an element, so its survival is checked on the raw saved text.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("由安装程序写入")));
    }

    // The configure.xml kept beside the workstation sources, found through TARNWELL_SOURCE_DIR,
    // must load and carry the defaults: 100 rows, port 4305 and a 5 s time-out, with some ip
    // filled in.
    void shippedSettingsAreComplete()
    {
        QString error;
        QVERIFY2(LoadSettings(QStringLiteral(TARNWELL_SOURCE_DIR "/workstation/configure.xml"), &error),
                 qPrintable(error));
        QCOMPARE(Symbol.CountPerPage, 100);
        QCOMPARE(Symbol.Port, 4305);
        QCOMPARE(Symbol.TimeOut, 5000);
        QVERIFY(!Symbol.ServerIP.isEmpty());
    }

    // RunGuarded returns false when the action throws, and the exception's text appears once under
    // 错误. A call that throws nothing returns true, and the message count stays at 1.
    void uncaughtErrorsReachTheErrorDisplay()
    {
        TRecorder rec;
        QVERIFY(!RunGuarded([] { throw TFbError(QStringLiteral("lock conflict on no wait transaction")); }));
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("错误"));
        QCOMPARE(rec.Last(), QStringLiteral("lock conflict on no wait transaction"));
        QVERIFY(RunGuarded([] {}));
        QCOMPARE(rec.Messages.size(), 1);
    }

    // An empty directory has no configure.xml, so the main window reports itself not created after
    // exactly one error box, with the error icon, that names the file.
    void stopsWithoutSettings()
    {
        TRecorder rec;
        QTemporaryDir dir;
        TfrmMdi mdi(dir.path());
        QVERIFY(!mdi.Created());
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("错误"));
        QCOMPARE(rec.Messages[0].Icon, TMsgIcon::Error);
        QVERIFY(rec.Last().contains(QStringLiteral("configure.xml")));
    }

    // Only the database account elements are added before the closing tag. Start-up must succeed
    // without a message, create Pool without connecting it and keep AppPath with one trailing
    // slash.
    void startsWithSettings()
    {
        TRecorder rec;
        QTemporaryDir dir;
        // With the installation's account, which a workstation needs to start.
        WriteFile(dir.filePath(QStringLiteral("configure.xml")),
                  Settings("100", "127.0.0.1", "4305", "5")
                      .replace("</configure>", "<dbuser>TW_0A1B2C3D</dbuser><dbpassword>pw-for-start</dbpassword></configure>"));
        TfrmMdi mdi(dir.path());
        QVERIFY(mdi.Created());
        QVERIFY(rec.Messages.isEmpty());
        QVERIFY(Pool);
        QVERIFY(!Pool->Connected());
        QVERIFY(AppPath.endsWith(QLatin1Char('/')));
        // cleanPath drops trailing or doubled separators, so appending one '/' gives the
        // single-slash form expected.
        QCOMPARE(AppPath, QDir::cleanPath(dir.path()) + QLatin1Char('/'));
        QCOMPARE(Symbol.ServerIP, QStringLiteral("127.0.0.1"));
        // The tree's 17 children (操作日志 under 系统管理) with "本单位", "维修结账", "反结账"
        // and "收款", and the 库存结转 of the 系统 menu, are the 22 function names.
        QCOMPARE(mdi.tvMain()->topLevelItemCount(), 6);
        QCOMPARE(RightCount, 22);
        // Every right's name must match FunctionNames() at the same index, so the order of that
        // list matters; index 7 is 送修登记.
        for (int i = 0; i < RightCount; ++i)
            QCOMPARE(Symbol.Rights[i].FunctionName, FunctionNames()[i]);
        QCOMPARE(Symbol.Rights[7].FunctionName, QStringLiteral("送修登记"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
