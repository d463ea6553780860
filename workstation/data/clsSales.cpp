#include "clsSales.h"

TSales::TSales()
{
    BaseSQL = QStringLiteral("SELECT * FROM V_SALES_SUMMARY");
    SortDescending = true;   // the newest bill first
    Columns.reserve(10);
    AddColumn(QStringLiteral("ID"), QStringLiteral("单号"), 6, 50);
    AddColumn(QStringLiteral("OUT_DATE"), QStringLiteral("销售日期"), 10, 80);
    AddColumn(QStringLiteral("TOTAL_COUNT"), QStringLiteral("总数量"), 8, 50);
    AddColumn(QStringLiteral("TOTAL_PRICE"), QStringLiteral("总金额"), 8, 50);
    AddColumn(QStringLiteral("SALES_TYPE"), QStringLiteral("销售类型"), 8, 80);
    Columns.back().Visible = false;   // the code; the list shows it as words
    AddColumn(QStringLiteral("SALES_KIND"), QStringLiteral("销售类型"), 24, 100);
    AddColumn(QStringLiteral("GROSS_PROFIX"), QStringLiteral("毛利润"), 8, 80);
    // A voided bill stays in the list, counting nothing; returns lower what it kept.
    AddColumn(QStringLiteral("NET_PRICE"), QStringLiteral("实收金额"), 8, 80);
    AddColumn(QStringLiteral("STATE"), QStringLiteral("状态"), 8, 60);
    AddColumn(QStringLiteral("OPERATOR_NAME"), QStringLiteral("操作员"), 32, 70);
}

void TSales::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    Q_UNUSED(proc);
    Q_UNUSED(mode);
    Q_UNUSED(result);
}
