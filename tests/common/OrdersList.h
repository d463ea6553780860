#pragma once
// A plain list source over the repair orders with four columns, the second one hidden: what
// the list-source and grid tests open on their own orders.
#include "DataHead.h"

#include <memory>

inline TRecInfo TestColumn(const char* field, const char* caption, int maxLength, int width, bool visible = true)
{
    TRecInfo c;
    c.FieldName = QString::fromUtf8(field);
    c.Caption = QString::fromUtf8(caption);
    c.MaxLength = maxLength;
    c.Width = width;
    c.Visible = visible;
    return c;
}

inline std::unique_ptr<TData> OrdersList(TDataSet* set, const QString& filter = QString())
{
    auto d = std::make_unique<TData>();
    d->SetBaseSQL(QStringLiteral("SELECT * FROM V_REPAIR"));
    d->Columns = {TestColumn("ID", "编号", 6, 50), TestColumn("MEMO", "备注", 128, 80, false),
                  TestColumn("CAR_NO", "车牌号码", 16, 80), TestColumn("REPAIR_DATE", "送修日期", 10, 90)};
    d->SetDataSet(set);
    d->SetFilter(filter);
    return d;
}
