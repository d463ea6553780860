#pragma once
// What both programs set up before their first window: Qt's own texts (是/否, 另存为,
// 详细信息, the calendar) in Chinese, and Chinese/China as the locale every formatting
// without an explicit format falls back on. Dates the user reads go through DateText.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QString>

class QCoreApplication;

namespace Chinese {
// Loads Qt's zh_CN translations into app and sets the default locale. The .qm files are
// looked for beside the program first (where the Windows installation ships them), then in
// Qt's own translation folder. False when no translation was found: the program still runs,
// with Qt's dialogs in English.
bool Install(QCoreApplication* app);
// The folders Install looks in, in order.
QStringList TranslationFolders();
// A date as the whole system writes it: yyyy-MM-dd, whatever the system's locale.
QString DateText(const QDate& date);
// A moment as yyyy-MM-dd HH:mm:ss.
QString MomentText(const QDateTime& moment);
}   // namespace Chinese
