/*
 * Builds the table of the workstation's functions once and answers every question the shell asks
 * of it: which row belongs to a function or name, which roots and children the tree shows, and
 * what each pop-up item is called, needs and does. Rows come from MakeTable through Row, which
 * turns the flags and optional parts into a TModule; the pop-up and delete paths then go through
 * PopItemRight, RunBillItem and PrintOrderDocument. The table is read only after its first build,
 * so pointers into it stay valid.
 */
#include "Modules.h"

#include "BillCorrect.h"
#include "Collect.h"
#include "Commodity.h"
#include "Dic.h"
#include "Employee.h"
#include "LabourItem.h"
#include "OpLogFilter.h"
#include "PayMethod.h"
#include "Payment.h"
#include "Repair.h"
#include "Reverse.h"
#include "Right.h"
#include "Sales.h"
#include "Slip.h"
#include "Storage.h"
#include "Supplier.h"
#include "TheUnit.h"
#include "Tool.h"

#include "clsCommodity.h"
#include "clsContact.h"
#include "clsEmployee.h"
#include "clsLabourItem.h"
#include "clsOpLog.h"
#include "clsPayMethod.h"
#include "clsReceivable.h"
#include "clsRepair.h"
#include "clsSales.h"
#include "clsStock.h"
#include "clsStorage.h"
#include "clsSupplier.h"
#include "clsTool.h"

namespace {

// Each call of the returned factory makes a new, empty T handed back as TData, so every showing of
// a node gets its own list; T must derive from TData.
template <class T> std::function<std::unique_ptr<TData>()> List()
{
    return [] { return std::unique_ptr<TData>(std::make_unique<T>()); };
}

// What a row's list allows, as flags, so that the table reads as one line per function.
enum : unsigned { NewEdit = 1, Find = 2, AddressBook = 4 };

// Name comes from FunctionName, so the table never spells a name. The flags become booleans bit by
// bit: NewEdit | Find is 3, giving CanNew and CanFind true and AddressBook false. Leaving out the
// later arguments gives no list, no filter, no window, no pop-up, and DeleteAs Count, meaning the
// list's own delete.
TModule Row(TFunction function, const QString& root, std::function<std::unique_ptr<TData>()> list = {},
            unsigned flags = 0, const TCondition& baseFilter = {}, std::function<void(int, TData*)> window = {},
            const QVector<TPopItem>& popUp = {}, TPopItem deleteAs = TPopItem::Count)
{
    TModule m;
    m.Function = function;
    m.Name = FunctionName(function);
    m.Root = root;
    m.MakeList = std::move(list);
    m.BaseFilter = baseFilter;
    m.CanNew = flags & NewEdit;
    m.CanFind = flags & Find;
    m.AddressBook = flags & AddressBook;
    m.PopUp = popUp;
    m.DeleteAs = deleteAs;
    m.Window = std::move(window);
    return m;
}

// Row has no parameter for a list's own find window, so this takes the finished row by value, sets
// Find and returns it.
TModule WithFind(TModule m, std::function<bool(TCondition*)> find)
{
    m.Find = std::move(find);
    return m;
}

// The row order is the tree's order, and ModuleRoots takes the roots in the order they first
// appear here. Rows with an empty root stay out of the tree and are reached only through
// FindModule.
QVector<TModule> MakeTable()
{
    const QString basic = QStringLiteral("基础数据");
    const QString repair = QStringLiteral("维修业务");
    const QString parts = QStringLiteral("配件业务");
    const QString stock = QStringLiteral("库存管理");
    const QString codes = QStringLiteral("代码维护");
    const QString system = QStringLiteral("系统管理");
    // An order's pop-up: the money of the order and its two printouts.
    const QVector<TPopItem> order = {TPopItem::Checkout, TPopItem::Collect, TPopItem::Reverse, TPopItem::PrintSlip,
                                     TPopItem::PrintTicket};
    // In the tree's order; a row without a list opens its window when the node is chosen.
    // The business windows register their factories (Window) here as they are built.
    return {
        Row(TFunction::Supplier, basic, List<TSupplier>(), NewEdit, {}, OpenSupplier),
        Row(TFunction::Contact, basic, List<TContact>(), AddressBook),
        Row(TFunction::Employee, basic, List<TEmployee>(), NewEdit, {}, OpenEmployee),
        Row(TFunction::Dic, basic, {}, 0, {}, OpenDic),
        Row(TFunction::Commodity, basic, List<TCommodity>(), NewEdit | Find, {}, OpenCommodity),
        Row(TFunction::Repair, repair, List<TRepair>(), NewEdit | Find, {}, OpenRepair, order),
        // The history is the settled orders only.
        Row(TFunction::History, repair, List<TRepair>(), Find, {QStringLiteral("IS_PAY = ?"), {TFbValue::FromInt(1)}}),
        Row(TFunction::Receivable, repair, List<TReceivable>(), 0, {}, {}, {TPopItem::Collect}),
        Row(TFunction::Storage, parts, {}, 0, {}, OpenStorage),
        Row(TFunction::Sales, parts, {}, 0, {}, OpenSales),
        // A saved bill is taken back, never deleted: 删除 voids it.
        Row(TFunction::StorageList, parts, List<TStorage>(), Find, {}, OpenStorage,
            {TPopItem::VoidStorage, TPopItem::ReopenStorage}, TPopItem::VoidStorage),
        Row(TFunction::SalesList, parts, List<TSales>(), Find, {}, OpenSales, {TPopItem::VoidSales, TPopItem::ReturnSales},
            TPopItem::VoidSales),
        Row(TFunction::Stock, stock, List<TStock>(), Find),
        Row(TFunction::Tool, stock, List<TTool>(), NewEdit, {}, OpenTool),
        Row(TFunction::LabourItem, codes, List<TLabourItem>(), NewEdit, {}, OpenLabourItem),
        Row(TFunction::PayMethod, codes, List<TPayMethodList>(), NewEdit, {}, OpenPayMethod),
        // Opened from the menus and the grid's pop-up only.
        Row(TFunction::TheUnit, QString(), {}, 0, {}, OpenTheUnit),
        Row(TFunction::Payment, QString(), {}, 0, {}, OpenPayment),
        Row(TFunction::Collect, QString(), {}, 0, {}, OpenCollect),
        Row(TFunction::Reverse, QString(), {}, 0, {}, OpenReverse),
        // Read only, the last days first (see clsOpLog); 查询 narrows it by its own window.
        WithFind(Row(TFunction::OpLog, system, List<TOpLogList>(), Find), AskOpLogFilter),
        Row(TFunction::CarryForward, QString(), {}, 0, {}, {}),
        Row(TFunction::Right, QString(), {}, 0, {}, OpenRight),
    };
}

}   // namespace

// A function-local static is built on the first call only, and C++ makes that first build happen
// once even when several threads call together.
const QVector<TModule>& Modules()
{
    static const QVector<TModule> table = MakeTable();
    return table;
}

// A linear scan that returns the first row with this function, or null when none matches, as for
// TFunction::Count.
const TModule* FindModule(TFunction function)
{
    for (const TModule& m : Modules())
        if (m.Function == function)
            return &m;
    return nullptr;
}

// Null when FindFunction does not know the name, and also when a known function has no row in the
// table.
const TModule* FindModule(const QString& name)
{
    TFunction function;
    return FindFunction(name, &function) ? FindModule(function) : nullptr;
}

// Checkout takes the Payment function's caption. VoidSales and VoidStorage share one caption
// because each lives on a different list. Count and any item not listed give an empty string.
QString PopItemCaption(TPopItem item)
{
    switch (item) {
    case TPopItem::Checkout: return FunctionName(TFunction::Payment);
    case TPopItem::Collect: return FunctionName(TFunction::Collect);
    case TPopItem::Reverse: return FunctionName(TFunction::Reverse);
    case TPopItem::PrintSlip: return QStringLiteral("打印结算单");
    case TPopItem::PrintTicket: return QStringLiteral("打印派工单");
    case TPopItem::VoidSales:
    case TPopItem::VoidStorage: return QStringLiteral("作废");
    case TPopItem::ReturnSales: return QStringLiteral("退货");
    case TPopItem::ReopenStorage: return QStringLiteral("作废并重开");
    default: return QString();
    }
}

// Count for an item with no right, which no operator can hold.
TFunction PopItemRight(TPopItem item)
{
    switch (item) {
    case TPopItem::Checkout: return TFunction::Payment;
    case TPopItem::Collect: return TFunction::Collect;
    case TPopItem::Reverse: return TFunction::Reverse;
    // A printout of an order changes nothing: whoever may see the orders may print them.
    case TPopItem::PrintSlip:
    case TPopItem::PrintTicket: return TFunction::Repair;
    // Shown to whoever may use the bill window; taking a bill back needs its 修改, checked on use.
    case TPopItem::VoidSales:
    case TPopItem::ReturnSales: return TFunction::Sales;
    case TPopItem::VoidStorage:
    case TPopItem::ReopenStorage: return TFunction::Storage;
    default: return TFunction::Count;
    }
}

// A bill number of zero or less asks nothing and returns false, so the list is not read again.
// Otherwise the called window's answer passes through unchanged.
bool RunBillItem(TPopItem item, qint64 billNo)
{
    if (billNo <= 0)
        return false;
    switch (item) {
    case TPopItem::VoidSales: return AskVoidSalesBill(billNo);
    case TPopItem::ReturnSales: return OpenSalesReturn(billNo);
    case TPopItem::VoidStorage: return AskVoidStorageBill(billNo);
    case TPopItem::ReopenStorage: return ReopenStorageBill(billNo);
    default: return false;
    }
}

// Duplicates are dropped, keeping the first appearance, so this table yields six roots in the
// order basic, repair, parts, stock, codes, system.
QStringList ModuleRoots()
{
    QStringList roots;
    for (const TModule& m : Modules())
        if (!m.Root.isEmpty() && !roots.contains(m.Root))
            roots << m.Root;
    return roots;
}

// The root must match exactly. An empty root returns the rows kept outside the tree, such as
// TheUnit and Payment.
QStringList ModulesUnder(const QString& root)
{
    QStringList names;
    for (const TModule& m : Modules())
        if (m.Root == root)
            names << m.Name;
    return names;
}

// An id of zero or less prints nothing, as does any item other than the two printouts.
void PrintOrderDocument(TPopItem item, qint64 repairId)
{
    if (repairId <= 0)
        return;
    if (item == TPopItem::PrintSlip)
        PrintSlipOfOrder(repairId);
    else if (item == TPopItem::PrintTicket)
        PrintTicketOfOrder(repairId);
}
