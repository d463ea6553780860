/*
 * Lists the labour items and saves them through SP_UD_LABOUR_ITEM or SP_DEL_LABOUR_ITEM, with a
 * name check run apart from the save.
 */
#include "clsLabourItem.h"

#include "ConPool.h"
#include "FbClient.h"

bool LabourItemNameTaken(TConPool& pool, const QString& name, qint64 exceptId)
{
    // The name is trimmed here, so " 换机油 " is found taken when 换机油 exists under another ID.
    // COUNT(*) always returns one row to read.
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_LABOUR_ITEM WHERE LABOUR_ITEM_NAME = ? AND ID <> ?"),
                     {TFbValue::FromText(name.trimmed()), TFbValue::FromInt(exceptId)});
    return r.At(0, 0).AsInt64() > 0;
}

TLabourItem::TLabourItem()
{
    BaseSQL = QStringLiteral("SELECT * FROM V_LABOUR_ITEM");
    // The reserve matches the five AddColumn calls below, and the hours and rate columns use
    // AmountLength as the amounts do.
    Columns.reserve(5);
    AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 6, 50);
    AddColumn(QStringLiteral("LABOUR_ITEM_NAME"), QStringLiteral("项目名称"), 64, 200);
    // Numbers keep room for any decimal text: a cut would store another number.
    AddColumn(QStringLiteral("HOURS"), QStringLiteral("标准工时"), AmountLength, 80);
    AddColumn(QStringLiteral("RATE"), QStringLiteral("单价"), AmountLength, 80);
    AddColumn(QStringLiteral("MEMO"), QStringLiteral("备注"), 128, 200);
}

void TLabourItem::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    if (!BeginSave(proc, mode, QStringLiteral("SP_UD_LABOUR_ITEM"), QStringLiteral("SP_DEL_LABOUR_ITEM"), result))
        return;
    AddText(proc, QStringLiteral("LABOUR_ITEM_NAME"));
    AddDecimal(proc, QStringLiteral("HOURS"));
    AddDecimal(proc, QStringLiteral("RATE"));
    AddText(proc, QStringLiteral("MEMO"));
    RunProc(proc, result);
}
