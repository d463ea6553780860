#include "clsReceivable.h"

#include "FunctionList.h"

TReceivable::TReceivable()
{
    // The view's own condition is the expression of IX_REPAIR_OWING, so that the few orders
    // owing are found through the index among all the orders; nothing is added to it here, and
    // no ORDER BY, which would sort every balance before the first page could be shown.
    BaseSQL = QStringLiteral("SELECT * FROM V_RECEIVABLE");
    Columns.reserve(9);
    AddColumn(QStringLiteral("ID"), QStringLiteral("单号"), 10, 60);
    AddColumn(QStringLiteral("CAR_NO"), QStringLiteral("车牌"), 32, 80);
    AddColumn(QStringLiteral("CAR_OWNER"), QStringLiteral("车主"), 32, 80);
    AddColumn(QStringLiteral("PHONE"), QStringLiteral("电话"), 32, 100);
    AddColumn(QStringLiteral("SETTLE_DATE"), QStringLiteral("结账日期"), 10, 80);
    AddColumn(QStringLiteral("DUE"), QStringLiteral("应收"), AmountLength, 80);
    AddColumn(QStringLiteral("PAID"), QStringLiteral("已收"), AmountLength, 80);
    AddColumn(QStringLiteral("OWED"), QStringLiteral("欠款"), AmountLength, 80);
    AddColumn(QStringLiteral("DAYS_OWED"), QStringLiteral("欠款天数"), 8, 70);
}

QString TReceivable::DeleteRefusal(TConPool&, const QString&) const
{
    return QStringLiteral("%1不能删除，欠款请用“%2”收回。")
        .arg(FunctionName(TFunction::Receivable), FunctionName(TFunction::Collect));
}
