/*
 * Checks a set of widgets through a native library that is loaded for each call. The file name
 * depends on the platform, and the library lives in the executable's folder unless SetLibraryDir
 * named another one. IsCtrlEmpty loads it and resolves SetPromptHandler and IsCtrlEmpty. While the
 * check runs, the library's prompts go through ShowMsg. TLoaded unloads the library on every
 * return. A library or function that cannot be found is reported and counts as an empty control.
 */
#include "TesselonHead.h"

#include "Gbk.h"
#include "ControlHead.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>

#include <vector>

namespace {

using TPrompt = void (*)(const char*, const char*);
using TSetPromptHandler = void (*)(TPrompt);
using TIsCtrlEmpty = int (*)(void* const*, int);

// This is the folder set by SetLibraryDir; while it is empty, LibraryPath uses the executable's
// folder.
QString& LibraryDirOverride()
{
    static QString dir;
    return dir;
}

// Called from inside the library: no exception may travel back through its C frames.
void PromptThroughShowMsg(const char* gbkText, const char* gbkCaption)
{
    try {
        // The library hands over GBK bytes, and a null pointer becomes an empty text.
        ShowMsg(Gbk::Decode(QByteArray(gbkText ? gbkText : "")), Gbk::Decode(QByteArray(gbkCaption ? gbkCaption : "")));
    } catch (...) {
    }
}

// Unloads on every way out of the check.
struct TLoaded {
    QLibrary Library;
    explicit TLoaded(const QString& path)
        : Library(path)
    {
    }
    ~TLoaded()
    {
        if (Library.isLoaded())
            Library.unload();
    }
};

}   // namespace

namespace Tesselon {

QString LibraryName()
{
#ifdef _WIN32
    return QStringLiteral("Tesselon.dll");
#else
    return QStringLiteral("libTesselon.so");
#endif
}

QString LibraryPath()
{
    const QString dir = LibraryDirOverride().isEmpty() ? QCoreApplication::applicationDirPath() : LibraryDirOverride();
    return QDir(dir).filePath(LibraryName());
}

void SetLibraryDir(const QString& dir)
{
    LibraryDirOverride() = dir;
}

}   // namespace Tesselon

bool IsCtrlEmpty(std::initializer_list<QWidget*> controls)
{
    const QString name = Tesselon::LibraryName();
    TLoaded loaded(Tesselon::LibraryPath());
    if (!loaded.Library.load()) {
        ShowMsg(QString::fromUtf8("找不到支持库 %1：%2").arg(name, loaded.Library.errorString()), Texts::CaptionError);
        // A library that cannot be loaded answers as though a control were empty.
        return true;
    }
    auto setPrompt = reinterpret_cast<TSetPromptHandler>(loaded.Library.resolve("SetPromptHandler"));
    auto check = reinterpret_cast<TIsCtrlEmpty>(loaded.Library.resolve("IsCtrlEmpty"));
    const char* missing = !setPrompt ? "SetPromptHandler" : (!check ? "IsCtrlEmpty" : nullptr);
    if (missing) {
        ShowMsg(QString::fromUtf8("支持库 %1 中没有函数 %2").arg(name, QString::fromLatin1(missing)),
                Texts::CaptionError);
        return true;
    }
    // The handler is set only for the length of the check and is cleared again before TLoaded
    // unloads the library.
    setPrompt(&PromptThroughShowMsg);
    std::vector<void*> pointers(controls.begin(), controls.end());
    // The widgets go over as an array of their pointers, in the order given; a nonzero answer
    // means empty.
    const int empty = check(pointers.data(), int(pointers.size()) - 1);
    setPrompt(nullptr);
    return empty != 0;
}
