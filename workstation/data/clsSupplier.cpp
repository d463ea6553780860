/*
 * List source of suppliers, read from TB_SUPPLIER. Execute passes the six text columns to
 * SP_UD_SUPPLIER for a save or calls SP_DEL_SUPPLIER for a delete, after BeginSave has chosen
 * between them. NameClash asks the database beforehand whether another supplier already has the
 * name, so the user can be told which one.
 */
#include "clsSupplier.h"

TSupplier::TSupplier()
{
    BaseSQL = QStringLiteral("SELECT * FROM TB_SUPPLIER");
    Columns.reserve(7);
    AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 6, 50);
    AddColumn(QStringLiteral("SUPPLIER_NAME"), QStringLiteral("供应商名称"), 64, 200);
    AddColumn(QStringLiteral("CONTACTOR"), QStringLiteral("联系人"), 16, 80);
    AddColumn(QStringLiteral("MAIN_PRODUCT"), QStringLiteral("主营产品"), 64, 200);
    AddColumn(QStringLiteral("PHONE"), QStringLiteral("联系电话"), 32, 100);
    AddColumn(QStringLiteral("ADDRESS"), QStringLiteral("联系地址"), 128, 100);
    AddColumn(QStringLiteral("MEMO"), QStringLiteral("备注"), 128, 100);
}

void TSupplier::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    // When BeginSave returns false, Execute ends there: no column is added and no procedure runs.
    if (!BeginSave(proc, mode, QStringLiteral("SP_UD_SUPPLIER"), QStringLiteral("SP_DEL_SUPPLIER"), result))
        return;
    AddText(proc, QStringLiteral("SUPPLIER_NAME"));
    AddText(proc, QStringLiteral("CONTACTOR"));
    AddText(proc, QStringLiteral("MAIN_PRODUCT"));
    AddText(proc, QStringLiteral("PHONE"));
    AddText(proc, QStringLiteral("ADDRESS"));
    AddText(proc, QStringLiteral("MEMO"));
    RunProc(proc, result);
}

// The supplier's own ID is left out of the search, so saving a supplier without changing its name
// is no clash.
QString TSupplier::NameClash(TConPool& pool) const
{
    int id = 0;
    KeyValue(&id);
    // The same comparison as SP_UD_SUPPLIER's, with the value it would be given.
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT FIRST 1 S.ID, S.SUPPLIER_NAME FROM TB_SUPPLIER S "
                                    "WHERE S.SUPPLIER_NAME = CAST(? AS VARCHAR(64)) AND S.ID <> ? "
                                    "ORDER BY S.ID"),
                     {TFbValue::FromText(GetValue(QStringLiteral("SUPPLIER_NAME"))), TFbValue::FromInt(id)});
    // FIRST 1 with ORDER BY S.ID names the lowest-numbered holder of the name when several have
    // it.
    if (r.RowCount() == 0)
        return QString();
    return QStringLiteral("已有同名的供应商：编号 %1 %2，不能重复保存。请改用其他名称。")
        .arg(r.At(0, 0).AsString(), r.At(0, 1).AsString().trimmed());
}
