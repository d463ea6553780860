/*
 * Keeps every function caption in one table indexed by TFunction and answers three questions from
 * it: the caption of a function, the captions that carry a permission in entry order, and the
 * function a caption names. Every answer goes through Names(), so the table's order must follow
 * the enum's order exactly.
 */
#include "FunctionList.h"

#include <array>

namespace {

const std::array<QString, int(TFunction::Count)>& Names()
{
    // Built once, on first use. The array is sized by TFunction::Count, so an enumerator added
    // without a caption here still compiles and gets an empty trailing name.
    static const std::array<QString, int(TFunction::Count)> names = {
        QStringLiteral("本单位"),   QStringLiteral("维修结账"), QStringLiteral("供应商"),   QStringLiteral("通讯录"),
        QStringLiteral("人事档案"), QStringLiteral("数据字典"), QStringLiteral("商品字典"), QStringLiteral("送修登记"),
        QStringLiteral("维修历史"), QStringLiteral("配件入库"), QStringLiteral("配件销售"), QStringLiteral("进货明细"),
        QStringLiteral("销售明细"), QStringLiteral("库存盘点"), QStringLiteral("工具管理"), QStringLiteral("反结账"),
        QStringLiteral("收款"),     QStringLiteral("应收账款"), QStringLiteral("工时项目"), QStringLiteral("付款方式"),
        QStringLiteral("操作日志"), QStringLiteral("库存结转"), QStringLiteral("权限管理")};
    return names;
}

}   // namespace

QString FunctionName(TFunction f)
{
    const int i = int(f);
    // A value outside 0..Count-1 gives an empty string rather than an index past the array.
    return i >= 0 && i < int(TFunction::Count) ? Names()[size_t(i)] : QString();
}

const QStringList& FunctionNames()
{
    static const QStringList names = [] {
        QStringList l;
        // Stops at RightCount, so Right is left out. For example, position 0 is TheUnit, which is
        // permission entry 0.
        for (int i = 0; i < RightCount; ++i)
            l << Names()[size_t(i)];
        return l;
    }();
    return names;
}

bool FindFunction(const QString& name, TFunction* f)
{
    for (int i = 0; i < int(TFunction::Count); ++i) {
        // Looks through all Count captions, Right's included, so a function without a permission
        // entry is still found. The first match wins.
        if (Names()[size_t(i)].compare(name, Qt::CaseInsensitive) == 0) {
            // f may be null when the caller only asks whether the name exists.
            if (f)
                *f = TFunction(i);
            return true;
        }
    }
    return false;
}
