#pragma once
// 帮助主题: the user's guide, HTML files in the folder help/ beside the program, opened in
// the system's browser. A browser shows the guide's pictures and tables as written, lets
// the clerk keep it open beside the program and print a page; a help window of our own
// would only be a poorer browser to maintain.
#include <QString>
#include <QUrl>

#include <functional>

// The guide's first page: <program folder>/help/index.html.
QString HelpIndexPath();
// Opens the guide; false with a Chinese reason when the file is missing or no browser took it.
bool OpenHelp(QString* error);
// What opens a URL (QDesktopServices::openUrl by default); tests put in their own, so that no
// browser starts. Returns the one it replaces; an empty function restores the default.
using THelpOpener = std::function<bool(const QUrl&)>;
THelpOpener SetHelpOpener(THelpOpener opener);
