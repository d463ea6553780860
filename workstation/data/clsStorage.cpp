/*
 * List source of stock-in bills, read from the view V_STORAGE_SUMMARY with the newest bill first.
 * The constructor sets the query and the seven columns the list shows, from the bill's number and
 * date through its totals and state to the operator's name.
 */
#include "clsStorage.h"

TStorage::TStorage()
{
    BaseSQL = QStringLiteral("SELECT * FROM V_STORAGE_SUMMARY");
    SortDescending = true;   // the newest bill first
    Columns.reserve(7);
    AddColumn(QStringLiteral("ID"), QStringLiteral("单号"), 6, 50);
    AddColumn(QStringLiteral("IN_DATE"), QStringLiteral("入库日期"), 10, 80);
    AddColumn(QStringLiteral("TOTAL_COUNT"), QStringLiteral("整单总数"), 8, 80);
    AddColumn(QStringLiteral("TOTAL_PRICE"), QStringLiteral("总金额"), 8, 80);
    AddColumn(QStringLiteral("GROSS_PROFIX"), QStringLiteral("毛利润"), 8, 80);
    AddColumn(QStringLiteral("STATE"), QStringLiteral("状态"), 8, 60);
    AddColumn(QStringLiteral("OPERATOR_NAME"), QStringLiteral("操作员"), 32, 70);
}

void TStorage::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    Q_UNUSED(proc);
    Q_UNUSED(mode);
    Q_UNUSED(result);
}
