/*
 * Lists the payment methods, saves them through SP_UD_PAY_METHOD or SP_DEL_PAY_METHOD, and
 * explains before a delete why it would be refused. DeleteRefusal reads the method's name and the
 * number of payments that name it in one query, then picks a sentence from PayMethodTexts.
 */
#include "clsPayMethod.h"

#include "ConPool.h"
#include "FbClient.h"
#include "Money.h"

namespace PayMethodTexts {
const QString DefaultStays = QStringLiteral("“%1”是默认的付款方式，不能删除。");
// arg fills the lowest marker first, so .arg(name).arg(used) puts the name in %1 and the count in
// %2, even though %2 comes first in the text.
const QString UsedStays = QStringLiteral("已有 %2 笔收付款使用“%1”，不能删除。");
}   // namespace PayMethodTexts

bool PayMethodNameTaken(TConPool& pool, const QString& name, qint64 exceptId)
{
    // The name is trimmed, and the row under exceptId is left out so that a method saved again
    // under its own name is not counted.
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_PAY_METHOD WHERE PAY_METHOD_NAME = ? AND ID <> ?"),
                     {TFbValue::FromText(name.trimmed()), TFbValue::FromInt(exceptId)});
    return r.At(0, 0).AsInt64() > 0;
}

TPayMethodList::TPayMethodList()
{
    BaseSQL = QStringLiteral("SELECT * FROM V_PAY_METHOD");
    Columns.reserve(2);
    AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 6, 50);
    AddColumn(QStringLiteral("PAY_METHOD_NAME"), QStringLiteral("名称"), 16, 200);
}

void TPayMethodList::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    if (!BeginSave(proc, mode, QStringLiteral("SP_UD_PAY_METHOD"), QStringLiteral("SP_DEL_PAY_METHOD"), result))
        return;
    AddText(proc, QStringLiteral("PAY_METHOD_NAME"));
    RunProc(proc, result);
}

QString TPayMethodList::DeleteRefusal(TConPool& pool, const QString& id) const
{
    bool number = false;
    const qint64 key = id.trimmed().toLongLong(&number);
    // A key that is not a number, or an ID with no row, refuses nothing.
    if (!number)
        return QString();
    const TFbResult r = pool.Execute(QStringLiteral("SELECT M.PAY_METHOD_NAME, "
                                                    "(SELECT COUNT(*) FROM TB_PAYMENT P WHERE P.METHOD_ID = M.ID) "
                                                    "FROM TB_PAY_METHOD M WHERE M.ID = ?"),
                                     {TFbValue::FromInt(key)});
    if (r.RowCount() == 0)
        return QString();
    const QString name = r.At(0, 0).AsString();
    // The default method is refused before its count is read, so it stays even when no payment
    // names it.
    if (key == CashMethodId)
        return PayMethodTexts::DefaultStays.arg(name);
    const qint64 used = r.At(0, 1).AsInt64();
    // With 3 payments the sentence reads 已有 3 笔收付款使用 followed by the quoted name; with none the
    // delete is not refused.
    return used > 0 ? PayMethodTexts::UsedStays.arg(name).arg(used) : QString();
}
