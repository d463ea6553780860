#pragma once
// The shell's head: the texts of the login and the main window, the settings file and the
// program's start. What the windows share with the shell (the session record Symbol, Pool,
// AppPath) is in WindowHead, the messages and the guard in ControlHead; both come with this.
#include "ControlHead.h"
#include "WindowHead.h"

#include <QString>

// ---- Shared texts -----------------------------------------------------------------
namespace Texts {
extern const QString ExitQuestion;   // "你确定要退出系统吗？"
extern const QString WrongPassword;   // "密码错误！"
extern const QString LoginWait;   // %1: seconds
extern const QString AdministratorDefaultPassword;
extern const QString ChooseOwnPassword;
// A password with a character the digest cannot tell apart from others (an emoji).
extern const QString PasswordNotGbk;
extern const QString Departed;   // "“%1”已离职，不能登录。…"
extern const QString DbConnectFailed;   // "数据库连接失败!"
extern const QString NetworkError;   // "网络通信错误！"
extern const QString TimedOut;   // "连接超时！"
}   // namespace Texts

// ---- Settings (configure.xml) -----------------------------------------------------
// Reads countperpage, ip, port and timeout into Symbol, and the database account (dbuser and
// dbpassword, both optional). False, with the reason, when the file is missing or unreadable
// or one of the four elements is absent: the program must not reach the login window without
// a server address.
bool LoadSettings(const QString& path, QString* error);
constexpr int MinTimeOutSeconds = 1;   // the handshake time-out is kept within these
constexpr int MaxTimeOutSeconds = 120;
// The program's start: AppPath from programFolder (empty: the executable's folder), the one
// Pool, and configure.xml read into Symbol, the Pool attaching with its account. False, with
// the reason shown, when the settings cannot be read: the program must then end.
bool StartUp(const QString& programFolder);
