#pragma once
// What every window and control of the workstation shares below the windows: the message
// captions and common texts, the message seam's helpers (every message box, file dialog and
// input box passes through the shared seams, where tests install their own answers), and the
// one guard for handlers.
#include "Seams.h"

#include <QString>

#include <exception>
#include <functional>

// ---- Shared texts -----------------------------------------------------------------
namespace Texts {
extern const QString CaptionError;   // "错误"
extern const QString CaptionQuestion;   // "询问"
extern const QString CaptionInfo;   // "提示"
extern const QString CaptionWarning;   // "警告"
extern const QString OperationOk;   // "操作成功！"
extern const QString OperationFailed;   // "操作失败！"
extern const QString RecordSaved;   // "记录保存成功！"
}   // namespace Texts

// ---- Messages -----------------------------------------------------------------------
// The caption chooses the icon ("错误", "警告", "提示", "询问"); "询问" asks Yes/No with No
// the default. Returns the user's answer.
TMsgAnswer ShowMsg(const QString& text, const QString& caption);
// detail: shown under the message on request (the database's own text, say).
TMsgAnswer ShowMsg(const QString& text, const QString& caption, TMsgIcon icon, const QString& detail = QString());
TMsgIcon IconForCaption(const QString& caption);
// A refusal the user can mend: "警告" with its icon.
void ShowWarning(const QString& text);
// A Yes/No question under any caption, No the default.
TMsgAnswer AskYesNo(const QString& text, const QString& caption);

// The general error display: an error no window catches is shown with its own text.
void ShowError(const std::exception& e);
void ShowError(const QString& text);

// ---- The guard ------------------------------------------------------------------------
// An error no handler catches reaches the general error display with its own text, the event
// that raised it is abandoned and the program goes on. No exception may cross a Qt slot or
// event handler, so every connection to a handler goes through Guarded and every overridden
// event handler runs its body through RunGuarded.

// Runs work; an exception is shown through the general error display and false is returned.
bool RunGuarded(const std::function<void()>& work);

// A handler as a slot that keeps its exceptions: connect(b, &QPushButton::clicked, this,
// Guarded(this, &TfrmX::btnOKClick)).
template <class TObj, class TRet, class... TArgs> auto Guarded(TObj* object, TRet (TObj::*handler)(TArgs...))
{
    return [object, handler](TArgs... args) { RunGuarded([&] { (object->*handler)(args...); }); };
}
template <class TFn> auto Guarded(TFn fn)
{
    return [fn](auto&&... args) { RunGuarded([&] { fn(args...); }); };
}
