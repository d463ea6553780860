// 帮助主题: the guide beside the program, opened through the opener seam (no browser starts),
// covering each of a day's tasks; a missing guide is said in Chinese, naming the file.
#include "Help.h"
#include "WindowHead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestHelp : public QObject {
    Q_OBJECT
    QList<QUrl> Opened;

private slots:
    void init()
    {
        Opened.clear();
        SetHelpOpener([this](const QUrl& url) {
            Opened << url;
            return true;
        });
    }
    void cleanup() { SetHelpOpener(THelpOpener()); }

    void opensTheGuideBesideTheProgram()
    {
        // The build puts the guide where the program is, as the installation does.
        AppPath = QStringLiteral(TARNWELL_BIN_DIR "/");
        QString error;
        QVERIFY2(OpenHelp(&error), qPrintable(error));
        QCOMPARE(Opened.size(), 1);
        QVERIFY(Opened[0].isLocalFile());
        QFile f(Opened[0].toLocalFile());
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(Opened[0].toLocalFile()));
        const QString text = QString::fromUtf8(f.readAll());
        // A day's tasks, each with a section of its own.
        for (const char* task : {"送修登记", "维修结账", "配件入库", "配件销售", "更正", "查询", "导出", "备份", "恢复"})
            QVERIFY2(text.contains(QString::fromUtf8(task)), task);
        for (const char* id : {"register", "checkout", "stockin", "sell", "correct", "find", "export", "backup",
                               "restore"})
            QVERIFY2(text.contains(QStringLiteral("<h2 id=\"%1\">").arg(QLatin1String(id))), id);
        QVERIFY(QFile::exists(QStringLiteral(TARNWELL_BIN_DIR "/help/style.css")));
    }

    void missingGuideIsSaid()
    {
        QTemporaryDir empty;
        AppPath = empty.path() + QLatin1Char('/');
        QString error;
        QVERIFY(!OpenHelp(&error));
        QVERIFY(Opened.isEmpty());
        QVERIFY2(error.contains(QStringLiteral("找不到帮助文件")), qPrintable(error));
        QVERIFY2(error.contains(empty.path()), qPrintable(error));
    }

    void noBrowserIsSaid()
    {
        AppPath = QStringLiteral(TARNWELL_BIN_DIR "/");
        SetHelpOpener([](const QUrl&) { return false; });
        QString error;
        QVERIFY(!OpenHelp(&error));
        QVERIFY2(error.contains(QStringLiteral("浏览器")), qPrintable(error));
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
