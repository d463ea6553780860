#include "GlobalHead.h"

#include "ConPool.h"
#include "DbAccount.h"
#include "FbClient.h"
#include "XmlFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

namespace Texts {
const QString ExitQuestion = QStringLiteral("你确定要退出系统吗？");
const QString WrongPassword = QStringLiteral("密码错误！");
const QString LoginWait = QStringLiteral("密码错误次数过多，请 %1 秒后再试。");
const QString AdministratorDefaultPassword =
    QStringLiteral("管理员仍在使用初始密码 123456，任何人都能以管理员身份登录。请在 系统 → 修改密码 中修改。");
const QString ChooseOwnPassword = QStringLiteral("您使用的是管理员给的初始密码，请先设置自己的密码。");
const QString PasswordNotGbk =
    QStringLiteral("密码中有不能使用的字符（例如表情符号或不常用的外文字母）。请只用字母、数字、标点和汉字。");
const QString Departed = QStringLiteral("“%1”已离职，不能再登录。如需使用本系统，请与管理员联系。");
const QString DbConnectFailed = QStringLiteral("数据库连接失败!");
const QString NetworkError = QStringLiteral("网络通信错误！");
const QString TimedOut = QStringLiteral("连接超时！");
// What to do is the same either way: the two lines come from the server's settings.
const QString CopyAccountLines =
    QStringLiteral("请打开服务器上服务端程序目录中的 server.xml，把其中的 <dbuser>…</dbuser> 和 <dbpassword>…</dbpassword> "
                   "两行原样复制到本程序目录的 configure.xml 中");
const QString NoDbAccount = QStringLiteral("配置文件 %1 中没有本店的数据库用户（dbuser 和 dbpassword）。\n") +
                            CopyAccountLines + QStringLiteral("，保存后重新启动本程序。");
const QString DbaAccount =
    QStringLiteral("配置文件 %1 中的数据库用户是数据库管理员 SYSDBA，工作站不能以它连接数据库。\n") + CopyAccountLines +
    QStringLiteral("，替换原来的两行，保存后重新启动本程序。");
}   // namespace Texts

// ---- Settings -----------------------------------------------------------------------

bool StartUp(const QString& programFolder)
{
    AppPath = QDir::cleanPath(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    if (!AppPath.endsWith(QLatin1Char('/')))
        AppPath += QLatin1Char('/');
    if (!Pool)
        Pool = new TConPool();   // lives until the process ends
    QString error;
    if (!LoadSettings(SettingsPath(), &error)) {
        ShowMsg(error + QStringLiteral("\n程序无法启动，请检查配置文件。"), Texts::CaptionError);
        return false;
    }
    // No fallback to SYSDBA: its password stays on the server machine.
    const DbAccount::TAccount account = DbAccount::FromSettings(Symbol.DbUser, Symbol.DbPassword);
    if (!account.Usable) {
        const QString& text = account.User == QLatin1String("SYSDBA") ? Texts::DbaAccount : Texts::NoDbAccount;
        ShowMsg(text.arg(SettingsPath()), Texts::CaptionError);
        return false;
    }
    Pool->SetAccount(account.User, account.Password);
    return true;
}

bool LoadSettings(const QString& path, QString* error)
{
    TXmlFile xml;
    if (!xml.Load(path)) {
        if (error)
            *error = xml.ErrorText();
        return false;
    }
    QStringList missing;
    for (const char* name : {"countperpage", "ip", "port", "timeout"})
        if (!xml.HasChild(QLatin1String(name)))
            missing << QLatin1String(name);
    if (!missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("配置文件 %1 缺少设置项：%2").arg(path, missing.join(QStringLiteral("、")));
        return false;
    }
    Symbol.CountPerPage = TXmlFile::ToInt(xml.Text(QStringLiteral("countperpage")), 100);
    Symbol.ServerIP = xml.Text(QStringLiteral("ip"));   // taken as it stands
    Symbol.Port = TXmlFile::ToInt(xml.Text(QStringLiteral("port")), 4305);
    // Clamped: below a second nothing can answer, and a huge figure would make the login
    // wait forever (or overflow into a negative interval).
    Symbol.TimeOut =
        qBound(MinTimeOutSeconds, TXmlFile::ToInt(xml.Text(QStringLiteral("timeout")), 5), MaxTimeOutSeconds) * 1000;
    // Taken as written; StartUp refuses an account a workstation may not use.
    const DbAccount::TAccount account =
        DbAccount::FromSettings(xml.Text(DbAccount::UserElement()), xml.Text(DbAccount::PasswordElement()));
    Symbol.DbUser = account.User;
    Symbol.DbPassword = account.Password;
    return true;
}
