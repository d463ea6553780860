/*
 * Defines the parts catalogue list: the V_COMMODITY view with four columns, a save that sends the
 * name and the unit and 规格 keys to SP_UD_COMMODITY or SP_DEL_COMMODITY, and a check that looks for
 * another part with the same name and 规格. NameClash reads the same column values that Execute
 * sends.
 */
#include "clsCommodity.h"

TCommodity::TCommodity()
{
    BaseSQL = QStringLiteral("SELECT * FROM V_COMMODITY");
    Columns.reserve(4);
    AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 6, 50);
    AddColumn(QStringLiteral("COMMODITY_NAME"), QStringLiteral("商品名"), 32, 200);
    AddColumn(QStringLiteral("UNIT_NAME"), QStringLiteral("单位"), 32, 80);
    AddColumn(QStringLiteral("STANDARD_NAME"), QStringLiteral("规格"), 32, 80);
}

void TCommodity::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    if (!BeginSave(proc, mode, QStringLiteral("SP_UD_COMMODITY"), QStringLiteral("SP_DEL_COMMODITY"), result))
        return;
    AddText(proc, QStringLiteral("COMMODITY_NAME"));
    AddKey(proc, QStringLiteral("UNIT_ID"), QStringLiteral("UNIT_NAME"));
    AddKey(proc, QStringLiteral("STANDARD_ID"), QStringLiteral("STANDARD_NAME"));
    RunProc(proc, result);
}

QString TCommodity::NameClash(TConPool& pool) const
{
    // Stays 0 when KeyValue sets nothing, and C.ID <> 0 then leaves every part of a nonzero ID in
    // the comparison.
    int id = 0;
    KeyValue(&id);
    // The same comparison as SP_UD_COMMODITY's, with the values it would be given.
    const TFbResult r =
        pool.Execute(QStringLiteral(
                         "SELECT FIRST 1 C.ID, C.COMMODITY_NAME, COALESCE(S.STANDARD_NAME, '') FROM TB_COMMODITY C "
                         "LEFT JOIN TB_STANDARD S ON S.ID = C.STANDARD_ID "
                         "WHERE C.COMMODITY_NAME = CAST(? AS VARCHAR(32)) AND COALESCE(C.STANDARD_ID, 0) = ? "
                         "AND C.ID <> ? ORDER BY C.ID"),
                     {TFbValue::FromText(GetValue(QStringLiteral("COMMODITY_NAME"))),
                      TFbValue::FromInt(GetKey(QStringLiteral("STANDARD_NAME"))), TFbValue::FromInt(id)});
    // A part with no 规格 and a save with none both compare as 0 through COALESCE, so two parts of
    // one name without 规格 clash; FIRST 1 with ORDER BY C.ID names the lowest ID when several
    // clash.
    if (r.RowCount() == 0)
        return QString();
    // An empty 规格 is named 无规格 in the sentence, otherwise 规格 followed by its name.
    const QString standard = r.At(0, 2).AsString().trimmed();
    return QStringLiteral("已有同名同规格的配件：编号 %1 %2（%3），不能重复保存。请改名或选择其他规格。")
        .arg(r.At(0, 0).AsString(), r.At(0, 1).AsString().trimmed(),
             standard.isEmpty() ? QStringLiteral("无规格") : QStringLiteral("规格 ") + standard);
}
