#pragma once
// List source of suppliers.
#include "DataHead.h"

class TSupplier : public TData {
public:
    TSupplier();
    // Mode 0 or 1 saves through SP_UD_SUPPLIER, mode 2 deletes through SP_DEL_SUPPLIER.
    void Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result) override;
    QString TableName() const override { return QStringLiteral("TB_SUPPLIER"); }
    // Why the supplier held in the values may not be saved: another supplier has its name; the
    // sentence names him. Empty when none has; the save procedure refuses the same. Throws
    // TFbError.
    QString NameClash(TConPool& pool) const;
};
