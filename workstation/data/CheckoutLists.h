#pragma once
// What the checkout's labour lines are picked from: the workshop's usual labour items (工时项目)
// with their standard hours and rate, and the employees in service who may be named as the
// line's worker. Also the rule of a typed mileage, which registration and checkout share.
#include "DataHead.h"
#include "Lookups.h"

#include <QString>
#include <QVector>

class TConPool;

struct TLabourItemEntry {
    qint64 Id = 0;
    QString Name;
    QString Hours;   // as the database gives them: "1.50"
    QString Rate;   // "120.00"
};

// Every labour item, by name. Throws TFbError.
QVector<TLabourItemEntry> ReadLabourItems(TConPool& pool);
// The employees in service (status 正常), by name; the administrator's login is no worker.
// Throws TFbError.
QVector<TLookupEntry> ReadWorkersInService(TConPool& pool);

// A mileage as the order keeps it: whole km, at most MileageDigits digits (an INTEGER column),
// by the rule of counts (AmountRefusal with MileageRule); empty is none.
constexpr int MileageDigits = 9;
constexpr TAmountRule MileageRule{true, true, 999999999};
bool IsMileageText(const QString& text);
