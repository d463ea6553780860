#pragma once
// List source of the payment methods (付款方式): 现金, 微信, 支付宝, 银行卡 and what a shop adds.
// 现金 (ID 1) is the default and stays; so does a method that money was taken by.
#include "DataHead.h"

class TConPool;

// Whether another method (not exceptId) already has the name, blanks around it ignored, as the
// save procedure compares it. Throws TFbError.
bool PayMethodNameTaken(TConPool& pool, const QString& name, qint64 exceptId);

namespace PayMethodTexts {
extern const QString DefaultStays;   // "“%1”是默认的付款方式，不能删除。"
extern const QString UsedStays;   // "已有 %2 笔收付款使用“%1”，不能删除。"
}   // namespace PayMethodTexts

class TPayMethodList : public TData {
public:
    TPayMethodList();
    // Mode 0 or 1 saves through SP_UD_PAY_METHOD, mode 2 deletes through SP_DEL_PAY_METHOD.
    void Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result) override;
    QString TableName() const override { return QStringLiteral("TB_PAY_METHOD"); }
    // The default method and a method payments name are not deleted; the procedure refuses
    // the same.
    QString DeleteRefusal(TConPool& pool, const QString& id) const override;
};
