#include "DbErrors.h"

#include "FbClient.h"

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
};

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
    if (fb && !fb->Codes().empty())
        return {QStringLiteral("数据库操作失败。请把下面的详细信息告诉系统管理员。"), own};
    return {own, QString()};
}
