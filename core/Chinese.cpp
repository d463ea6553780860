/*
 * Sets Chinese/China as the default locale and loads Qt's own translations, trying each file name
 * in every search folder in turn. It also writes dates and moments in fixed patterns.
 */
#include "Chinese.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Chinese {

QStringList TranslationFolders()
{
    QStringList folders;
    const QString own = QCoreApplication::applicationDirPath();
    // The translations subfolder beside the program is searched first, then the program's folder,
    // and Qt's own folder last.
    if (!own.isEmpty()) {
        folders << own + QStringLiteral("/translations") << own;
    }
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folders;
}

bool Install(QCoreApplication* app)
{
    const QLocale china(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(china);
    bool any = false;
    // qtbase holds the dialogs' buttons and the calendar; "qt" is the umbrella file of older
    // installations that loads the same.
    for (const QString& name : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
        for (const QString& folder : TranslationFolders()) {
            // The translator is owned by app, so an installed one lives as long as the
            // application; one that fails to load is deleted at once.
            auto* t = new QTranslator(app);
            if (t->load(china, name, QStringLiteral("_"), folder)) {
                app->installTranslator(t);
                any = true;
                break;
            }
            delete t;
        }
        // "qt" is tried only when "qtbase" loaded from none of the folders.
        if (any)
            break;
    }
    return any;
}

QString DateText(const QDate& date)
{
    // A fixed pattern, so the default locale set in Install does not change the text.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString MomentText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}   // namespace Chinese
