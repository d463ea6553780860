// The general error display as a user meets it: a Chinese sentence under 错误, the database's
// own words behind 详细信息 (the message's detail) and in the log, never as the sentence.
#include "ControlHead.h"
#include "FbClient.h"
#include "Recorder.h"

#include <ibase.h>

#include <QtTest>

#include <stdexcept>

namespace {

QStringList Logged;

void KeepLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    Logged << text;
}

}   // namespace

class TestErrorDisplay : public QObject {
    Q_OBJECT

private slots:
    void databaseTextIsTheDetail_data()
    {
        QTest::addColumn<intptr_t>("code");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("changed meanwhile")
            << intptr_t(isc_update_conflict) << QStringLiteral("update conflicts with concurrent update")
            << QStringLiteral("这条记录在您操作期间已被其他工作站修改，系统自动重试后仍未成功，本次操作没有保存。"
                              "请关闭窗口，重新打开核对后再做一次。");
        QTest::newRow("log row")
            << intptr_t(isc_except)
            << QStringLiteral("exception 5\nE_LOG_ROW_FIXED\nThe operation log is never changed or deleted.")
            << QStringLiteral("操作日志只能查看，不能修改或删除。");
    }

    void databaseTextIsTheDetail()
    {
        QFETCH(intptr_t, code);
        QFETCH(QString, own);
        QFETCH(QString, sentence);
        TRecorder rec;
        Logged.clear();
        const QtMessageHandler old = qInstallMessageHandler(KeepLog);
        const intptr_t status[] = {isc_arg_gds, code, isc_arg_end};
        QVERIFY(!RunGuarded([&] { throw TFbError(own, status); }));
        qInstallMessageHandler(old);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("错误"));
        QCOMPARE(rec.Messages[0].Icon, TMsgIcon::Error);
        QCOMPARE(rec.Messages[0].Text, sentence);
        QCOMPARE(rec.Messages[0].Detail, own);
        // Whoever supports the workshop finds both in the log.
        QCOMPARE(Logged.size(), 1);
        QVERIFY2(Logged[0].contains(sentence) && Logged[0].contains(own), qPrintable(Logged[0]));
    }

    // A refusal of our own is already the user's sentence: nothing behind it.
    void ownTextHasNoDetail()
    {
        TRecorder rec;
        QVERIFY(!RunGuarded([] { throw std::runtime_error("权限不足！"); }));
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Text, QStringLiteral("权限不足！"));
        QVERIFY(rec.Messages[0].Detail.isEmpty());
    }
};

QTEST_MAIN(TestErrorDisplay)
#include "tst_errordisplay.moc"
