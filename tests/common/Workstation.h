#pragma once
// What every window test needs: a workstation folder with its settings file, a click on a
// toolbar button as the user makes it, and an answer to the next modal window.
#include "ConPool.h"
#include "DataTool.h"
#include "WindowHead.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

// Writes configure.xml into the folder: 100 rows a page, a server at 127.0.0.1:4305, an
// installation's database account (which the program needs to start; the fresh test databases
// hold no such user, so the database fixture attaches with the tests' own account, and a test
// that opens the pool itself calls WorkAsOwner first), and the
// extra elements given. False when the file could not be written.
inline bool WriteTestSettings(const QTemporaryDir& folder, const QByteArray& extra = QByteArray())
{
    QFile f(folder.filePath(QStringLiteral("configure.xml")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("<configure><countperpage>100</countperpage><ip>127.0.0.1</ip><port>4305</port>"
            "<timeout>5</timeout><loginlist/><dbuser>TW_DESKTEST</dbuser><dbpassword>desk-test-account</dbpassword>"
            + extra + "</configure>");
    return f.error() == QFileDevice::NoError;
}

// After StartUp: the pool attaches with the account the test databases have.
inline void WorkAsOwner()
{
    if (Pool)
        Pool->SetAccount(TConPool::UserName, TConPool::Password);
}

// Clicks a toolbar button with the mouse; the button must be there and enabled.
inline void Click(TDataToolBar* bar, TOption o)
{
    QToolButton* b = bar->Button(o);
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Runs act on the next modal window once it has opened; gives up after 10 s.
inline void OnNextDialog(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    const QDeadlineTimer deadline(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (w)
            act(w);
    });
    timer->start();
}
