#pragma once
// What the business windows share with the shell above them: the session record, the
// program's one pool and folder, the modes a window opens in, and the permission test.
#include "ControlHead.h"
#include "FunctionList.h"
#include "Session.h"

#include <QString>

class TConPool;

struct TSymbol {
    QString Version;
    QString ServerIP;
    QString ModuleName;
    int Port = 0;
    int TimeOut = 0;
    TUserInfo User;
    TTheUnit TheUnit;
    TRightInfo Rights[RightCount];   // in the order of the function list
    int CountPerPage = 0;
    // The database account from dbuser and dbpassword, upper-cased; empty while the settings
    // name none (and then the program does not start).
    QString DbUser;
    QString DbPassword;
};

extern TSymbol Symbol;
extern TConPool* Pool;   // created at start-up, never destroyed before the process ends
extern QString AppPath;   // the program folder, ending in a path separator
QString SettingsPath();   // AppPath + "configure.xml"

// The modes a function's window opens in.
constexpr int ModeNew = 0;
constexpr int ModeEdit = 1;

namespace FunctionTexts {
extern const QString NoRight;   // "权限不足！"
}   // namespace FunctionTexts

// Whether the operator holds right for the function, without a word: what a menu offers.
bool Granted(TFunction function, TRight right);
// True when the operator holds right for the function; otherwise shows "权限不足！" first.
// A function no permission governs is refused.
bool CheckRight(TFunction function, TRight right);
// The same for a function named by its caption; a name that is no function is refused.
bool CheckRight(const QString& functionName, TRight right);
// Whether the operator logged in is the administrator.
bool OperatorIsAdministrator();
