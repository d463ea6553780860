#pragma once
// The workstation's functions. Their names are the navigation nodes' captions and the
// FUNCTION_NAME of TB_RIGHT, spelled here only; a function's place in this list is the place
// of its entry among the operator's permissions (Symbol.Rights) and in a new employee's rows.
#include <QString>
#include <QStringList>

enum class TFunction {
    TheUnit,   // 本单位
    Payment,   // 维修结账
    Supplier,   // 供应商
    Contact,   // 通讯录
    Employee,   // 人事档案
    Dic,   // 数据字典
    Commodity,   // 商品字典
    Repair,   // 送修登记
    History,   // 维修历史
    Storage,   // 配件入库
    Sales,   // 配件销售
    StorageList,   // 进货明细
    SalesList,   // 销售明细
    Stock,   // 库存盘点
    Tool,   // 工具管理
    Reverse,   // 反结账: reopens a settled order
    Collect,   // 收款: what a settled order still owes
    Receivable,   // 应收账款: the settled orders still owing
    LabourItem,   // 工时项目: the workshop's usual labour items
    PayMethod,   // 付款方式: the ways money is paid
    OpLog,   // 操作日志: who changed what, read only
    CarryForward,   // 库存结转: deletes the empty stock lots
    // The functions below carry no permission entry.
    Right,   // 权限管理: the administrator's alone
    Count
};

// The number of permission entries: the functions before Right.
constexpr int RightCount = int(TFunction::Right);

// The function's entry among the permissions; -1 for one no permission governs.
constexpr int RightIndex(TFunction f)
{
    return int(f) >= 0 && int(f) < RightCount ? int(f) : -1;
}

QString FunctionName(TFunction f);
// The names of the functions that carry a permission, in the order of their entries.
const QStringList& FunctionNames();
// The function of a name, letter case ignored; false when the name is no function.
bool FindFunction(const QString& name, TFunction* f);
