/*
 * Holds the session globals and the permission checks built on them. Granted looks up the
 * function's rights entry by its index. CheckRight adds the warning when a right is missing, and
 * its name overload first maps a caption to a function.
 */
#include "WindowHead.h"

#include "Administrator.h"

TSymbol Symbol;
TConPool* Pool = nullptr;
QString AppPath;

QString SettingsPath()
{
    return AppPath + QStringLiteral("configure.xml");
}

namespace FunctionTexts {
const QString NoRight = QStringLiteral("权限不足！");
}   // namespace FunctionTexts

bool Granted(TFunction function, TRight right)
{
    const int index = RightIndex(function);
    // The entry is found by its place in the function list, never by its text.
    return index >= 0 && HasRight(Symbol.Rights[index].Grants, right);
}

bool CheckRight(TFunction function, TRight right)
{
    const bool granted = Granted(function, right);
    if (!granted)
        ShowMsg(FunctionTexts::NoRight, Texts::CaptionWarning, TMsgIcon::Warning);
    return granted;
}

bool CheckRight(const QString& functionName, TRight right)
{
    // Count is the default, and it stays when no function carries that caption.
    TFunction function = TFunction::Count;
    FindFunction(functionName, &function);
    return CheckRight(function, right);
}

bool OperatorIsAdministrator()
{
    return IsAdministrator(Symbol.User.UserName);
}
