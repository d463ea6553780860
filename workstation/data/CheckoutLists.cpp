/*
 * Reads the checkout's pick lists and checks a typed mileage. Each reader runs one query through
 * the pool, copies every row in query order, and lets query errors pass up to the caller.
 */
#include "CheckoutLists.h"

#include "Administrator.h"
#include "ConPool.h"
#include "FbClient.h"

#include <algorithm>

QVector<TLabourItemEntry> ReadLabourItems(TConPool& pool)
{
    // ID after the name keeps items with equal names in a fixed order; hours and rate stay as the
    // database's text.
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT ID, LABOUR_ITEM_NAME, HOURS, RATE FROM TB_LABOUR_ITEM ORDER BY LABOUR_ITEM_NAME, ID"));
    QVector<TLabourItemEntry> items;
    items.reserve(r.RowCount());
    for (int row = 0; row < r.RowCount(); ++row)
        items.push_back(
            {r.At(row, 0).AsInt64(), r.At(row, 1).AsString(), r.At(row, 2).AsString(), r.At(row, 3).AsString()});
    return items;
}

QVector<TLookupEntry> ReadWorkersInService(TConPool& pool)
{
    // A NULL status counts as in service. The administrator's name is bound as a parameter and
    // excluded.
    const TFbResult r = pool.Execute(QStringLiteral("SELECT ID, EMPLOYEE_NAME FROM TB_EMPLOYEE "
                                                    "WHERE COALESCE(STATUS, 0) = 0 AND EMPLOYEE_NAME <> ? "
                                                    "ORDER BY EMPLOYEE_NAME, ID"),
                                     {TFbValue::FromText(AdministratorName)});
    QVector<TLookupEntry> workers;
    workers.reserve(r.RowCount());
    for (int row = 0; row < r.RowCount(); ++row)
        workers.push_back({r.At(row, 0).AsInt64(), r.At(row, 1).AsString()});
    return workers;
}

bool IsMileageText(const QString& text)
{
    // No field name or output is needed: only whether MileageRule refuses the text matters.
    return AmountRefusal(QString(), text, nullptr, MileageRule).isEmpty();
}
