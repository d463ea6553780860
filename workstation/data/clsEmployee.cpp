/*
 * Holds the staff list: its code tables, a name check, the save that sends a new employee's
 * password digest, and the page rows that turn stored codes into names. The base query hides the
 * administrator by name. Execute sends the columns to SP_UD_EMPLOYEE or SP_DEL_EMPLOYEE, and
 * PageRows rewrites the page that TData read before it reaches the grid.
 */
#include "clsEmployee.h"

#include "Administrator.h"
#include "Passwords.h"

// A name's position is its stored code: 小学 is 0, 其他 is 8. Inserting a name in the middle would
// show every later code under the wrong name.
const QStringList EducationNames = {QStringLiteral("小学"),   QStringLiteral("初中"),   QStringLiteral("高中"),
                                    QStringLiteral("中专"),   QStringLiteral("大专"),   QStringLiteral("本科"),
                                    QStringLiteral("研究生"), QStringLiteral("博士生"), QStringLiteral("其他")};
const QStringList StatusNames = {QStringLiteral("正常"), QStringLiteral("离职")};
const QStringList OfficeTypeNames = {QStringLiteral("全职"), QStringLiteral("兼职"), QStringLiteral("实习"),
                                     QStringLiteral("其他")};

bool EmployeeNameTaken(TConPool& pool, const QString& name, qint64 exceptId)
{
    // The name is compared as given, without trimming. COUNT(*) yields exactly one row, so At(0,
    // 0) is there even when no employee matches.
    const TFbResult r =
        pool.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = ? AND ID <> ?"),
                     {TFbValue::FromText(name), TFbValue::FromInt(exceptId)});
    return r.At(0, 0).AsInt64() > 0;
}

TEmployee::TEmployee()
{
    SetBaseSQL(QStringLiteral("SELECT * FROM V_EMPLOYEE"),
               {QStringLiteral("EMPLOYEE_NAME <> ") + QuotedStr(AdministratorName)});
    Columns.reserve(14);
    AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 6, 50);
    AddColumn(QStringLiteral("EMPLOYEE_NAME"), QStringLiteral("姓名"), 16, 50);
    AddColumn(QStringLiteral("SEX"), QStringLiteral("性别"), 8, 50);
    AddColumn(QStringLiteral("BIRTHDAY"), QStringLiteral("出生日期"), 10, 80);
    AddColumn(QStringLiteral("EDUCATION"), QStringLiteral("学历"), 8, 50);
    AddColumn(QStringLiteral("ID_CODE"), QStringLiteral("身份证号"), 18, 100);
    AddColumn(QStringLiteral("STATUS"), QStringLiteral("状态"), 8, 50);
    AddColumn(QStringLiteral("ENTRY_DATE"), QStringLiteral("入职日期"), 10, 80);
    AddColumn(QStringLiteral("OFFICE_TYPE"), QStringLiteral("就职类型"), 8, 80);
    AddColumn(QStringLiteral("POST_NAME"), QStringLiteral("职位"), 32, 50);
    AddColumn(QStringLiteral("DEPARTMENT_NAME"), QStringLiteral("部门"), 32, 50);
    AddColumn(QStringLiteral("PHONE"), QStringLiteral("联系电话"), 32, 100);
    AddColumn(QStringLiteral("ADDRESS"), QStringLiteral("联系地址"), 64, 100);
    AddColumn(QStringLiteral("MEMO"), QStringLiteral("备注"), 128, 100);
}

void TEmployee::Execute(TStoredProc* proc, TExecMode mode, TSPResultInfo& result)
{
    if (!BeginSave(proc, mode, QStringLiteral("SP_UD_EMPLOYEE"), QStringLiteral("SP_DEL_EMPLOYEE"), result))
        return;
    AddText(proc, QStringLiteral("EMPLOYEE_NAME"));
    // A new employee starts with the default password, salted and hashed here; he chooses his
    // own at his first login. An edit leaves the password alone.
    const TPasswordHash pw = mode == TExecMode::New ? MakePasswordHash(DefaultPassword) : TPasswordHash();
    // One digest supplies PW, PW_SALT and PW_ROUNDS, so the three parameters come from the same
    // hashing. An edit sends all three as empty values.
    const bool fresh = mode == TExecMode::New;
    AddInput(proc, TFieldType::ftString, QStringLiteral("PW"), fresh ? TFbValue::FromText(pw.Hash) : TFbValue());
    AddInteger(proc, QStringLiteral("SEX"));
    AddDate(proc, QStringLiteral("BIRTHDAY"));
    AddInteger(proc, QStringLiteral("EDUCATION"));
    AddText(proc, QStringLiteral("ID_CODE"));
    AddInteger(proc, QStringLiteral("STATUS"));
    AddDate(proc, QStringLiteral("ENTRY_DATE"));
    AddInteger(proc, QStringLiteral("OFFICE_TYPE"));
    AddKey(proc, QStringLiteral("POST_ID"), QStringLiteral("POST_NAME"));
    AddKey(proc, QStringLiteral("DEPARTMENT_ID"), QStringLiteral("DEPARTMENT_NAME"));
    AddText(proc, QStringLiteral("MEMO"));
    AddText(proc, QStringLiteral("PHONE"));
    AddText(proc, QStringLiteral("ADDRESS"));
    AddInput(proc, TFieldType::ftString, QStringLiteral("PW_SALT"), fresh ? TFbValue::FromText(pw.Salt) : TFbValue());
    AddInput(proc, TFieldType::ftInteger, QStringLiteral("PW_ROUNDS"), fresh ? TFbValue::FromInt(pw.Rounds) : TFbValue());
    RunProc(proc, result);
}

QVector<QStringList> TEmployee::PageRows() const
{
    QVector<QStringList> rows = TData::PageRows();
    struct TCoded {
        int Col;
        const QStringList* Names;
    };
    // The column numbers follow the constructor's order (SEX 2, EDUCATION 4, STATUS 6, OFFICE_TYPE
    // 8). Moving a column there needs the same change here.
    const TCoded coded[] = {{2, &SexNames}, {4, &EducationNames}, {6, &StatusNames}, {8, &OfficeTypeNames}};
    for (QStringList& row : rows) {
        for (const TCoded& k : coded) {
            // A row too short to have this cell is skipped instead of being indexed past its end.
            if (k.Col >= row.size())
                continue;
            bool ok = false;
            const int code = row[k.Col].trimmed().toInt(&ok);
            // A cell that is not a number, empty included, is looked up as code 0. For example, "
            // 1 " trims to 1 and shows 离职 in the status column.
            row[k.Col] = CodeName(*k.Names, ok ? code : 0);
        }
    }
    return rows;
}
