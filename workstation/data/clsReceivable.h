#pragma once
// List source of the receivables (应收账款): the settled repair orders that still owe money,
// with what was due, what came in, the balance and how many days it has been owed. Read only:
// a balance is paid off through 收款, never edited.
#include "DataHead.h"

class TReceivable : public TData {
public:
    TReceivable();
    // A balance goes away only by being paid.
    QString DeleteRefusal(TConPool& pool, const QString& id) const override;
};
