#include "DbErrors.h"

#include "FbClient.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TDbErrorKind ClassifyError(const std::exception& e)
{
    const auto* fb = dynamic_cast<const TFbError*>(&e);
    if (!fb)
        return TDbErrorKind::Other;
    // Shutdown first: a shut database also ends the attachment, and saying why helps more.
    if (fb->HasCode(FbCodes::Shutdown) || fb->HasCode(FbCodes::ShutdownInProgress))
        return TDbErrorKind::Shutdown;
    if (fb->IsConnectionLost())
        return TDbErrorKind::ConnectionLost;
    // An exception of ours first: its own words say why, whatever a trigger met on the way.
    if (fb->HasCode(FbCodes::UserException) || fb->HasCode(FbCodes::UserException2))
        return TDbErrorKind::Rule;
    // A wait that ran out (or was not allowed) reports the conflict behind it too: the wait
    // is what the user met.
    if (fb->HasCode(FbCodes::LockTimeout) || fb->HasCode(FbCodes::LockConflict))
        return TDbErrorKind::Locked;
    if (fb->HasCode(FbCodes::UpdateConflict) || fb->HasCode(FbCodes::ConcurrentTransaction))
        return TDbErrorKind::Changed;
    if (fb->HasCode(FbCodes::Deadlock))
        return TDbErrorKind::Deadlock;
    if (fb->HasCode(FbCodes::UniqueKey) || fb->HasCode(FbCodes::NoDuplicate))
        return TDbErrorKind::Duplicate;
    if (fb->HasCode(FbCodes::ForeignKeyTargetMissing))
        return TDbErrorKind::Gone;
    if (fb->HasCode(FbCodes::ForeignKey))
        return TDbErrorKind::InUse;
    if (fb->HasCode(FbCodes::Transliteration) || fb->HasCode(FbCodes::MalformedString))
        return TDbErrorKind::NotGbk;
    if (fb->HasCode(FbCodes::StringTruncation))
        return TDbErrorKind::TooLong;
    if (fb->HasCode(FbCodes::NumericOutOfRange) || fb->HasCode(FbCodes::ArithmeticError))
        return TDbErrorKind::OutOfRange;
    if (fb->HasCode(FbCodes::CheckConstraint))
        return TDbErrorKind::CheckFailed;
    return TDbErrorKind::Other;
}

namespace {

// What to tell the user for each kind but Other.
QString Advice(TDbErrorKind kind)
{
    switch (kind) {
    case TDbErrorKind::ConnectionLost:
        return QStringLiteral("与数据库的连接已断开。请检查网络和服务器，然后再试一次：下一次操作会重新连接。");
    case TDbErrorKind::Shutdown:
        return QStringLiteral("数据库正在维护（例如正在恢复备份），暂时不能使用。请稍后再试。");
    case TDbErrorKind::Locked:
        return QStringLiteral(
            "这条记录正被其他工作站使用，等待超时，本次操作没有保存。请稍等片刻，待对方保存后再试一次。");
    case TDbErrorKind::Changed:
        return QStringLiteral("这条记录在您操作期间已被其他工作站修改，系统自动重试后仍未成功，本次操作没有保存。"
                              "请关闭窗口，重新打开核对后再做一次。");
    case TDbErrorKind::Deadlock:
        return QStringLiteral("本次操作与其他工作站的操作互相等待，系统自动重试后仍未成功，本次操作没有保存。"
                              "请稍后再试一次。");
    case TDbErrorKind::Gone:
        return QStringLiteral("所用的记录（例如所选的配件、供应商或员工）已被其他工作站删除，本次操作没有保存。"
                              "请重新选择后再试。");
    case TDbErrorKind::Rule:
        return QStringLiteral("数据库按规则拒绝了这次操作，没有保存。请把下面的详细信息告诉系统管理员。");
    case TDbErrorKind::Duplicate: return QStringLiteral("已有相同的记录，不能重复保存。请修改后再保存。");
    case TDbErrorKind::InUse: return QStringLiteral("这条记录还被其他记录使用，不能删除或修改。");
    case TDbErrorKind::TooLong: return QStringLiteral("输入的文字太长，超出了能保存的长度。请缩短后再试。");
    case TDbErrorKind::OutOfRange: return QStringLiteral("输入的数量或金额太大，超出了能保存的范围。请检查后再试。");
    case TDbErrorKind::CheckFailed: return QStringLiteral("输入的数值不符合要求（例如数量或金额不能为负数）。请检查后再试。");
    case TDbErrorKind::NotGbk:
        return QStringLiteral("输入的文字中有数据库不能保存的字符（例如表情符号）。请删去后再试。");
    case TDbErrorKind::Other: break;
    }
    return QString();
}

// The exceptions our procedures and triggers raise, by name, and what the user is told.
struct TRuleText {
    const char* Name;
    const char* Text;
};
const TRuleText RuleTexts[] = {
    {"E_MONEY_ROW_FIXED", "收款、退款和反结账记录保存后不能修改或删除。要更正，请另做一笔退款或反结账。"},
    {"E_LOG_ROW_FIXED", "操作日志只能查看，不能修改或删除。"},
    {"E_CORRECTION_ROW_FIXED", "作废和退货记录保存后不能修改或删除。"},
    {"E_SESSION_ENDED", "您的权限已变更，请重新登录。"},
    {"E_NO_RIGHT", "权限不足！"},
    {"E_PAID_NOT_PAYMENTS", "维修单的已收金额只能由收款和退款记录得出，不能直接修改。"},
};

// The server's own failures: by GDS code, or by the words of its text where a service gives
// only text. %1 is the file, %2 its folder.
struct TServerText {
    intptr_t Code;
    const char* Words;   // a part of the English text, matched without regard to case
    const char* Text;
};
const TServerText ServerTexts[] = {
    {335544472, "user name and password are not defined",
     "数据库服务拒绝登录：数据库用户名或密码不对。请系统管理员核对服务端 server.xml 中的 dbuser 和 dbpassword"
     "（或数据库管理员 SYSDBA 的密码，在服务器的 /etc/tarnwell/sysdba.password 中），改正后重新启动服务端。"},
    {336330817, "cannot open backup file",
     "数据库服务无法打开备份文件 %1：请确认文件夹 %2 存在，并允许数据库服务（Firebird，在 Linux 上是 firebird 用户）"
     "读写；或换一个这样的文件夹再试。"},
    {336330973, "could not write to",
     "数据库服务无法写入备份文件 %1：请确认磁盘没有写满，文件夹 %2 允许数据库服务写入，然后再试。"},
    {336330972, "could not read from",
     "数据库服务无法读取文件 %1：文件可能不完整或已损坏，请换一个备份文件再试。"},
    {336331094, "invalid data", "文件 %1 不是有效的数据库备份，或已损坏：请选择由本系统备份的 .BAK 文件。"},
    {336330796, "expected backup version", "文件 %1 不是本系统能读的数据库备份：请选择由本系统备份的 .BAK 文件。"},
    {336331096, "expected backup version", "文件 %1 不是本系统能读的数据库备份：请选择由本系统备份的 .BAK 文件。"},
    {335544733, "error while trying to create file",
     "数据库服务无法写入文件夹 %2：请确认文件夹存在、磁盘没有写满，并允许数据库服务（Firebird）写入；或换一个文件夹。"},
    {335544737, "error while trying to write to file",
     "数据库服务无法写入文件夹 %2：请确认文件夹存在、磁盘没有写满，并允许数据库服务（Firebird）写入；或换一个文件夹。"},
    {335544739, "error while trying to access file",
     "数据库服务无权访问文件 %1：请让系统管理员允许数据库服务（Firebird）读写文件夹 %2。"},
    {335544734, "error while trying to open file",
     "数据库服务无法打开文件 %1：请确认文件存在，并允许数据库服务（Firebird）读写文件夹 %2。"},
    {335544323, "is not a valid database",
     "文件 %1 不是有效的数据库文件：请检查服务端的数据库路径是否指向本系统的 DATA.FDB。"},
    {335544375, "unavailable database",
     "数据库服务没有运行或暂时不能使用：请在服务器上启动 Firebird 数据库服务，稍后再试。"},
    {335544352, "no permission for",
     "数据库用户没有做这项操作的权限：请重新启动服务端（它会重新授予工作站的权限），或告诉系统管理员。"},
    {335544344, "i/o error",
     "数据库服务读写文件 %1 时出错：请确认文件夹 %2 存在、磁盘没有写满，并允许数据库服务（Firebird）读写。"},
};

// The file a server text names: after "file" or "database" (quoted or not), else the first
// quoted text.
QString FileNamedIn(const QString& own)
{
    static const QRegularExpression afterFile(QStringLiteral("(?:file|database)\\s+\"?([^\\s\"]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QRegularExpressionMatch m = afterFile.match(own);
    if (m.hasMatch())
        return m.captured(1);
    m = quoted.match(own);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString Filled(const char* text, const QString& file)
{
    QString out = QString::fromUtf8(text);
    const QString shown = file.isEmpty() ? QStringLiteral("（未知）") : QDir::toNativeSeparators(file);
    QString folder = QStringLiteral("（未知）");
    if (!file.isEmpty())
        folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    // A path holding "%" must not be taken for a place marker: replace each marker once.
    out.replace(QStringLiteral("%1"), QStringLiteral("\x01"));
    out.replace(QStringLiteral("%2"), QStringLiteral("\x02"));
    out.replace(QChar(1), shown);
    out.replace(QChar(2), folder);
    return out;
}

QString RuleAdvice(const QString& own)
{
    // The status names the exception in its text ("exception 3 / E_NAME / message").
    for (const TRuleText& r : RuleTexts)
        if (own.contains(QLatin1String(r.Name), Qt::CaseInsensitive))
            return QString::fromUtf8(r.Text);
    return Advice(TDbErrorKind::Rule);
}

}   // namespace

TErrorText DescribeError(const std::exception& e)
{
    const QString own = FbErrorText(e);
    const TDbErrorKind kind = ClassifyError(e);
    if (kind == TDbErrorKind::Rule)
        return {RuleAdvice(own), own};
    if (kind != TDbErrorKind::Other)
        return {Advice(kind), own};
    // An error the database raised, in its own (English) words: never shown alone. Errors of
    // our own layer carry no code and are already written for the user.
    const auto* fb = dynamic_cast<const TFbError*>(&e);
    if (fb && !fb->Codes().empty()) {
        const TErrorText server = DescribeServerFailure(fb->Codes(), own);
        if (!server.Text.isEmpty())
            return server;
    }
    if (fb && !fb->Codes().empty())
        return {QStringLiteral("数据库操作失败。请把下面的详细信息告诉系统管理员。"), own};
    return {own, QString()};
}

TErrorText DescribeServerFailure(const std::vector<intptr_t>& codes, const QString& own, const QString& file)
{
    const QString named = file.isEmpty() ? FileNamedIn(own) : file;
    // The codes first, in the table's order (the most telling first); the words only where
    // no code is known.
    for (const TServerText& t : ServerTexts)
        for (intptr_t c : codes)
            if (c == t.Code)
                return {Filled(t.Text, named), own};
    for (const TServerText& t : ServerTexts)
        if (own.contains(QLatin1String(t.Words), Qt::CaseInsensitive))
            return {Filled(t.Text, named), own};
    return {QString(), own};
}
