#pragma once
// The workstation's functions, one row each, and the one place that knows every window. The
// navigation tree, the toolbar rules, the record actions and OpenModule read what a function
// does from this table; the function's name and its place among the permissions come from the
// function list, so no function name is spelled or compared anywhere else.
#include "DataHead.h"
#include "FunctionList.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

// What the grid's pop-up may offer on the selected row, in the menu's order.
// The last four take back a saved bill of the bill lists.
enum class TPopItem {
    Checkout,
    Collect,
    Reverse,
    PrintSlip,
    PrintTicket,
    VoidSales,   // 作废 of a counter-sales bill
    ReturnSales,   // 退货 of a sales bill's lines
    VoidStorage,   // 作废 of a stock-in bill (or 退货给供应商 of what is on the shelf)
    ReopenStorage,   // 作废并重开 of a stock-in bill
    Count
};

struct TModule {
    TFunction Function = TFunction::Count;
    QString Name;   // the function's name: node caption and FUNCTION_NAME of TB_RIGHT
    QString Root;   // the tree root it sits under; empty when it is not in the tree
    // The node's list source; empty when choosing the node opens the window instead.
    std::function<std::unique_ptr<TData>()> MakeList;
    TCondition BaseFilter;   // kept under every find on the list, its values bound
    bool CanNew = false;   // 新增 and 编辑 apply to the list
    bool CanFind = false;   // 查询 applies to the list
    // The list's own find window, giving the list's condition (true when the user chose one);
    // empty: 查询 shows the general find window.
    std::function<bool(TCondition* condition)> Find;
    bool AddressBook = false;   // the user chooses which address book first
    // What the grid's pop-up offers on the selected row (each only to an operator who holds its
    // right); empty: the list has no pop-up.
    QVector<TPopItem> PopUp;
    // What 删除 does on a row instead of deleting it (a saved bill is voided, never deleted);
    // Count: the list's own delete.
    TPopItem DeleteAs = TPopItem::Count;
    // Shows the function's window modally over list (mode ModeNew or ModeEdit); empty while the
    // window is not built yet.
    std::function<void(int mode, TData* list)> Window;
};

const QVector<TModule>& Modules();
// The row of a function name, letter case ignored; null for a name that is no function.
const TModule* FindModule(const QString& name);
const TModule* FindModule(TFunction function);
// A pop-up item's caption, and the function whose read right it needs.
QString PopItemCaption(TPopItem item);
TFunction PopItemRight(TPopItem item);
// Prints the settlement slip (PrintSlip) or the registration ticket (PrintTicket) of the order,
// reading it afresh; nothing in the database changes. Other items print nothing.
void PrintOrderDocument(TPopItem item, qint64 repairId);
// Runs a bill-list item (VoidSales … ReopenStorage) on the bill of that number, asking what it
// needs; true when the list is to be read again. Other items do nothing.
bool RunBillItem(TPopItem item, qint64 billNo);
// The tree's roots in their order.
QStringList ModuleRoots();
// The tree children of one root, in their order.
QStringList ModulesUnder(const QString& root);
