// Qt's own texts in Chinese and one date format, whatever the system's locale says.
#include "Chinese.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QtTest>

class TestChinese : public QObject {
    Q_OBJECT
private slots:
    // Starting from the C locale shows that Install itself makes Chinese, China the default. On
    // failure, the message lists the folders TranslationFolders returns.
    void qtDialogsSpeakChinese()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY2(Chinese::Install(QCoreApplication::instance()),
                 qPrintable(Chinese::TranslationFolders().join(QLatin1Char(' '))));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().territory(), QLocale::China);
        // The buttons of a question box, as the platform theme names them.
        for (const char* english : {"&Yes", "&No", "Show Details..."}) {
            const QString shown = QCoreApplication::translate("QPlatformTheme", english);
            const QString other = QCoreApplication::translate("QMessageBox", english);
            QVERIFY2(shown != QLatin1String(english) || other != QLatin1String(english), english);
        }
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "&Yes").contains(QStringLiteral("是")));
    }

    void datesAreYearMonthDay_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China);
    }

    void datesAreYearMonthDay()
    {
        QFETCH(QLocale, system);
        // Each row sets a different default locale, yet the expected texts stay year-month-day
        // with zero padding and a 24-hour time.
        QLocale::setDefault(system);
        QCOMPARE(Chinese::DateText(QDate(2026, 12, 13)), QStringLiteral("2026-12-13"));
        QCOMPARE(Chinese::DateText(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
        QCOMPARE(Chinese::MomentText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
                 QStringLiteral("2024-03-05 14:07:09"));
        // Setting the default back to Chinese, China keeps the next row or test from starting
        // under this row's locale.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
};

// Runs with a core application and no widgets.
QTEST_GUILESS_MAIN(TestChinese)
#include "tst_chinese.moc"
