/*
 * Finds and opens the user's guide. The path is built from AppPath. The function that opens a URL
 * lives in one function-local static that SetHelpOpener swaps out. OpenHelp first checks that the
 * index file exists, then passes its file URL to that opener.
 */
#include "Help.h"

#include "WindowHead.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

THelpOpener& Opener()
{
    static THelpOpener opener;
    return opener;
}

}   // namespace

QString HelpIndexPath()
{
    return AppPath + QStringLiteral("help/index.html");
}

THelpOpener SetHelpOpener(THelpOpener opener)
{
    THelpOpener old = Opener();
    Opener() = std::move(opener);
    return old;
}

bool OpenHelp(QString* error)
{
    const QString index = HelpIndexPath();
    if (!QFileInfo::exists(index)) {
        if (error)
            *error = QStringLiteral("找不到帮助文件 %1：请重新安装本程序，或把安装包中的 help 文件夹复制到程序文件夹中。")
                         .arg(QDir::toNativeSeparators(index));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(index);
    // An empty std::function tests false, so the default QDesktopServices::openUrl takes over;
    // this is how SetHelpOpener({}) restores the default.
    const bool opened = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
    if (!opened && error)
        *error = QStringLiteral("无法打开帮助：系统没有可以打开网页的浏览器。可以直接用浏览器打开文件 %1。")
                     .arg(QDir::toNativeSeparators(index));
    return opened;
}
