#pragma once
// List source of the parts catalogue.
#include "DataHead.h"

class TCommodity : public TData {
public:
    TCommodity();
    // Mode 0 or 1 saves through SP_UD_COMMODITY, mode 2 deletes through SP_DEL_COMMODITY.
    void Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result) override;
    QString TableName() const override { return QStringLiteral("TB_COMMODITY"); }
    // Why the part held in the values may not be saved: another part has its name and its 规格
    // (none counts as one 规格); the sentence names that part. Empty when none has; the save
    // procedure refuses the same. Throws TFbError.
    QString NameClash(TConPool& pool) const;
};
