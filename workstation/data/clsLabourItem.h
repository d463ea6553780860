#pragma once
// List source of the workshop's usual labour items (工时项目): a name, the standard hours and
// the rate that fill a labour line when the item is picked.
#include "DataHead.h"

class TConPool;

// Whether another item (not exceptId) already has the name, blanks around it ignored, as the
// save procedure compares it. Throws TFbError.
bool LabourItemNameTaken(TConPool& pool, const QString& name, qint64 exceptId);

class TLabourItem : public TData {
public:
    TLabourItem();
    // Mode 0 or 1 saves through SP_UD_LABOUR_ITEM, mode 2 deletes through SP_DEL_LABOUR_ITEM.
    // Hours and rate are stored as exact decimals; the window has checked them.
    void Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result) override;
    QString TableName() const override { return QStringLiteral("TB_LABOUR_ITEM"); }
};
