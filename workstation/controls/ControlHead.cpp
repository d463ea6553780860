/*
 * Message and error helpers. Each message fills a TMessageRequest and passes it to RunMessage, and
 * the caption decides the icon and whether Yes/No is asked. Errors are logged under lcData before
 * they are shown. RunGuarded turns any exception that escapes its work into such an error message
 * and a false result.
 */
#include "ControlHead.h"

#include "DbErrors.h"
#include "Log.h"

namespace Texts {
const QString CaptionError = QStringLiteral("错误");
const QString CaptionQuestion = QStringLiteral("询问");
const QString CaptionInfo = QStringLiteral("提示");
const QString CaptionWarning = QStringLiteral("警告");
const QString OperationOk = QStringLiteral("操作成功！");
const QString OperationFailed = QStringLiteral("操作失败！");
const QString RecordSaved = QStringLiteral("记录保存成功！");
}   // namespace Texts

// ---- Messages -----------------------------------------------------------------------

void ShowWarning(const QString& text)
{
    ShowMsg(text, Texts::CaptionWarning, TMsgIcon::Warning);
}

// Compares exact strings against the shared captions; any other caption, the empty one included,
// gets no icon.
TMsgIcon IconForCaption(const QString& caption)
{
    if (caption == Texts::CaptionError)
        return TMsgIcon::Error;
    if (caption == Texts::CaptionWarning)
        return TMsgIcon::Warning;
    if (caption == Texts::CaptionInfo)
        return TMsgIcon::Information;
    if (caption == Texts::CaptionQuestion)
        return TMsgIcon::Question;
    return TMsgIcon::None;
}

TMsgAnswer ShowMsg(const QString& text, const QString& caption)
{
    return ShowMsg(text, caption, IconForCaption(caption));
}

TMsgAnswer ShowMsg(const QString& text, const QString& caption, TMsgIcon icon, const QString& detail)
{
    TMessageRequest r;
    r.Text = text;
    r.Caption = caption;
    r.Icon = icon;
    r.Detail = detail;
    // Only the question caption asks Yes/No here, whatever icon is passed; AskYesNo below asks
    // under any caption.
    r.Question = caption == Texts::CaptionQuestion;
    return RunMessage(r);
}

TMsgAnswer AskYesNo(const QString& text, const QString& caption)
{
    TMessageRequest r;
    r.Text = text;
    r.Caption = caption;
    r.Icon = TMsgIcon::Question;
    r.Question = true;
    return RunMessage(r);
}

void ShowError(const std::exception& e)
{
    const TErrorText t = DescribeError(e);
    // The detail is appended after a separator only when it is non-empty, so the log line never
    // ends in a bare separator.
    qCWarning(lcData).noquote() << t.Text << (t.Detail.isEmpty() ? QString() : QStringLiteral(" | ") + t.Detail);
    ShowMsg(t.Text, Texts::CaptionError, TMsgIcon::Error, t.Detail);
}

void ShowError(const QString& text)
{
    qCWarning(lcData).noquote() << text;
    ShowMsg(text, Texts::CaptionError);
}

// ---- The guard ------------------------------------------------------------------------

bool RunGuarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
    } catch (...) {
        // Anything not derived from std::exception carries no text, so a fixed unknown-error text
        // is shown instead.
        ShowError(QStringLiteral("未知错误"));
    }
    // Reached only after an error has been shown.
    return false;
}
