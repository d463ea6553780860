#pragma once
// The one way a list's record is saved or deleted: the operator's right checked, the record
// read before and after, the entity's procedure run and one operation-log row written, all in
// one unit of work. A save the procedure refuses leaves no row.
#include "DataHead.h"
#include "FunctionList.h"

#include <QString>

class TConPool;

// What a failed save or delete says when the record went meanwhile.
inline const QString RecordGoneText = QStringLiteral("这条记录已被其他工作站删除，请刷新列表后再试。");

// Saves (TExecMode::New or Edit) or deletes (Delete) the record held in list's column values
// through list.Execute, as function: the operator needs 新增, 修改 or 删除 on it (TBillRefused
// "权限不足！" otherwise, nothing written). When the procedure takes it, one TB_OPLOG row names
// the function, the action, the record's ID and what changed (the password column never shows)
// in the same transaction; result says whether it did. Throws TFbError.
void SaveListRecord(TConPool& pool, TData& list, TFunction function, TExecMode mode, TSPResultInfo& result);

// Why a save or delete of the record id that failed did not happen, as the database has it
// now: RecordGoneText when the record is no longer there, else the list's own refusal (a
// settled order), else empty (the caller says what it knows). Throws TFbError.
QString ListSaveFailure(TConPool& pool, const TData& list, TExecMode mode, const QString& id);
