#pragma once
// Short names for the values the tests bind to their statements.
#include "FbClient.h"

#include <QStringList>

namespace TestValues {
inline TFbValue I(qint64 v)
{
    return TFbValue::FromInt(v);
}
inline TFbValue T(const QString& v)
{
    return TFbValue::FromText(v);
}
// An exact decimal from its text ("12.50").
inline TFbValue D(const char* v)
{
    TFbValue r;
    TFbValue::ParseDecimal(QLatin1String(v), &r);
    return r;
}
// The first column of a statement's first row, as a number.
inline qint64 Scalar(TFbConnection& c, const QString& sql, const QVector<TFbValue>& params = {})
{
    return c.Execute(sql, params).At(0, 0).AsInt64();
}
// A statement's rows as text: cells joined by "|", rows by ";", NULL as "<null>".
inline QString Text(TFbConnection& c, const QString& sql, const QVector<TFbValue>& params = {})
{
    const TFbResult r = c.Execute(sql, params);
    QStringList rows;
    for (int row = 0; row < r.RowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < r.Columns.size(); ++col)
            cells << (r.At(row, col).IsNull() ? QStringLiteral("<null>") : r.At(row, col).AsString().trimmed());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}
}   // namespace TestValues
