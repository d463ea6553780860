#include "Rights.h"

#include "Administrator.h"
#include "ConPool.h"
#include "DbErrors.h"
#include "FbClient.h"
#include "FunctionList.h"
#include "OpLog.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// How often the creation of an employee's rows starts again after meeting the rows another
// workstation was creating at the same moment; each round sees what that one committed.
constexpr int CreateAttempts = 5;

// A function name as the database compares it: blanks at the end do not count.
QString NameKey(const QString& name)
{
    QString s = name;
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s.toCaseFolded();
}

bool ParseId(const QString& text, qint64* id)
{
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    return ok && *id > 0;
}

QVector<TRightRow> ReadRows(TConPool& pool, qint64 userId)
{
    // A flag reads "1" only where it grants: the main window grants on 1 alone.
    const TFbResult r = pool.Execute(
        QStringLiteral("SELECT ID, OBJECT_TYPE, FUNCTION_NAME, IIF(IS_READ = 1, 1, 0), IIF(IS_APPEND = 1, 1, 0), "
                       "IIF(IS_ALTER = 1, 1, 0), IIF(IS_DELETE = 1, 1, 0) FROM TB_RIGHT WHERE USER_ID = ? ORDER BY ID"),
        {TFbValue::FromInt(userId)});
    QVector<TRightRow> rows;
    rows.reserve(r.RowCount());
    for (int k = 0; k < r.RowCount(); ++k)
        rows.push_back({r.At(k, 0).AsString(), r.At(k, 1).AsString(), r.At(k, 2).AsString(), r.At(k, 3).AsString(),
                        r.At(k, 4).AsString(), r.At(k, 5).AsString(), r.At(k, 6).AsString()});
    return rows;
}

// The function names the rows lack, in their order.
QStringList Missing(const QVector<TRightRow>& rows, const QStringList& functionNames)
{
    QSet<QString> present;
    for (const TRightRow& row : rows)
        present.insert(NameKey(row.FunctionName));
    QStringList missing;
    for (const QString& name : functionNames)
        if (!present.contains(NameKey(name)))
            missing << name;
    return missing;
}

bool IsFlag(const QString& text)
{
    return text == QLatin1String("0") || text == QLatin1String("1");
}

}   // namespace

QVector<TRightDepartment> LoadRightTree(TConPool& pool)
{
    QVector<TRightDepartment> tree;
    const TFbResult d = pool.Execute(QStringLiteral("SELECT ID, DEPARTMENT_NAME FROM TB_DEPARTMENT ORDER BY ID"));
    QHash<qint64, int> at;
    for (int k = 0; k < d.RowCount(); ++k) {
        TRightDepartment dep;
        dep.ID = d.At(k, 0).AsInt64();
        dep.Name = d.At(k, 1).AsString();
        at.insert(dep.ID, tree.size());
        tree.push_back(dep);
    }
    TRightDepartment none;
    none.ID = NoDepartmentId;
    none.Name = NoDepartmentName;
    const TFbResult e = pool.Execute(QStringLiteral("SELECT ID, EMPLOYEE_NAME, DEPARTMENT_ID FROM TB_EMPLOYEE "
                                                    "WHERE STATUS = 0 AND EMPLOYEE_NAME <> ? ORDER BY ID"),
                                     {TFbValue::FromText(AdministratorName)});
    for (int k = 0; k < e.RowCount(); ++k) {
        const TRightEmployee employee{e.At(k, 0).AsString(), e.At(k, 1).AsString()};
        // No department, or one that is not listed (gone before departments were kept):
        // still someone who may need rights.
        const auto it = e.At(k, 2).IsNull() ? at.constEnd() : at.constFind(e.At(k, 2).AsInt64());
        if (it == at.constEnd())
            none.Employees.push_back(employee);
        else
            tree[it.value()].Employees.push_back(employee);
    }
    if (!none.Employees.isEmpty())
        tree.push_back(none);
    return tree;
}

QVector<TRightRow> LoadEmployeeRights(TConPool& pool, const QString& userId, const QStringList& functionNames)
{
    qint64 user = 0;
    if (!ParseId(userId, &user))
        throw TFbError(QStringLiteral("没有选择员工，不能读取权限。"));
    QVector<TRightRow> rows = ReadRows(pool, user);
    QStringList missing = Missing(rows, functionNames);

    for (int attempt = 1; !missing.isEmpty(); ++attempt) {
        bool employeeThere = true;
        try {
            pool.RunInTransaction([&] {
                if (pool.Execute(QStringLiteral("SELECT 1 FROM TB_EMPLOYEE WHERE ID = ?"), {TFbValue::FromInt(user)})
                        .RowCount()
                    == 0) {
                    employeeThere = false;
                    return;
                }
                // Each row is written only where none of that name is there yet; one that
                // another workstation writes at this moment makes the unique key refuse ours
                // once it commits, and the next round finds it.
                // Through the procedure that checks the session's 权限管理 right: a row granting
                // nothing, only where there is none yet.
                for (const QString& name : missing)
                    pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_RIGHT_SET(?, ?, 0, 0, 0, 0)"),
                                 {TFbValue::FromInt(user), TFbValue::FromText(name)});
            });
        } catch (const std::exception& e) {
            if (ClassifyError(e) != TDbErrorKind::Duplicate || attempt >= CreateAttempts)
                throw;
        }
        if (!employeeThere)
            throw TFbError(QStringLiteral("这名员工已不在人事档案中（可能刚被其他电脑删除），没有为他建立权限。"
                                          "请关闭权限管理窗口后重新打开。"));
        rows = ReadRows(pool, user);
        missing = Missing(rows, functionNames);
        if (!missing.isEmpty() && attempt >= CreateAttempts)
            throw TFbError(QStringLiteral("没能为这名员工建立全部权限记录，请稍后再试。"));
    }

    // The functions in their order; any other row after them, as it was read (by ID).
    QHash<QString, int> order;
    for (int k = 0; k < functionNames.size(); ++k)
        order.insert(NameKey(functionNames[k]), k);
    std::stable_sort(rows.begin(), rows.end(), [&](const TRightRow& a, const TRightRow& b) {
        return order.value(NameKey(a.FunctionName), functionNames.size())
            < order.value(NameKey(b.FunctionName), functionNames.size());
    });
    return rows;
}

TRightSaveReport SaveEmployeeRights(TConPool& pool, const QString& userId, const QVector<TRightRow>& rows)
{
    TRightSaveReport report;
    try {
        RequireAdministrator(pool);
    } catch (const TBillRefused& e) {
        report.Error = e.Text();
        return report;
    }
    qint64 user = 0;
    if (userId.trimmed().isEmpty() || !ParseId(userId, &user)) {
        report.Error = NoEmployeeChosen;
        return report;
    }
    if (rows.isEmpty()) {
        report.Error = QStringLiteral("这名员工没有可保存的权限记录，请重新选择该员工。");
        return report;
    }
    QVector<qint64> ids;
    for (int k = 0; k < rows.size(); ++k) {
        const TRightRow& row = rows[k];
        qint64 id = 0;
        if (!ParseId(row.ID, &id)) {
            report.Error = row.ID.trimmed().isEmpty()
                ? NoEmployeeChosen
                : QStringLiteral("第%1行的编号“%2”不是已保存的权限记录，没有保存。").arg(k + 1).arg(row.ID);
            return report;
        }
        for (const QString* flag : {&row.IsRead, &row.IsAppend, &row.IsAlter, &row.IsDelete}) {
            if (!IsFlag(*flag)) {
                report.Error = QStringLiteral("“%1”的权限值“%2”不对：只能是0（禁止）或1（可用）。没有保存任何改动。")
                                   .arg(row.FunctionName, *flag);
                return report;
            }
        }
        ids << id;
    }

    QString gone;
    try {
        pool.RunInTransaction([&] {
            gone.clear();
            // As they were, for the log: by row ID, the four flags as the grid shows them.
            const QVector<TRightRow> before = ReadRows(pool, user);
            QHash<QString, TRightRow> was;
            for (const TRightRow& row : before)
                was.insert(row.ID.trimmed(), row);
            QVector<TFieldChange> changes;
            for (int k = 0; k < rows.size(); ++k) {
                const TRightRow& row = rows[k];
                // A row that went, or that is another employee's, changes nothing, and the whole
                // save is undone. The database checks the session's right and ends the
                // employee's sessions when his grants change.
                if (!was.contains(QString::number(ids[k]))) {
                    gone = row.FunctionName.isEmpty() ? row.ID : row.FunctionName;
                    throw TFbError(gone);
                }
                const TRightRow old = was.value(QString::number(ids[k]));
                pool.Execute(QStringLiteral("EXECUTE PROCEDURE SP_RIGHT_SET(?, ?, ?, ?, ?, ?)"),
                             {TFbValue::FromInt(user), TFbValue::FromText(old.FunctionName),
                              TFbValue::FromInt(row.IsRead.toInt()), TFbValue::FromInt(row.IsAppend.toInt()),
                              TFbValue::FromInt(row.IsAlter.toInt()), TFbValue::FromInt(row.IsDelete.toInt())});
                const QString function = old.FunctionName.trimmed();
                const struct {
                    const char* Flag;
                    QString Before;
                    QString After;
                } flags[] = {{"浏览", old.IsRead, row.IsRead},
                             {"新增", old.IsAppend, row.IsAppend},
                             {"修改", old.IsAlter, row.IsAlter},
                             {"删除", old.IsDelete, row.IsDelete}};
                for (const auto& f : flags)
                    if (f.Before != f.After)
                        changes.push_back({function + QLatin1Char('.') + QString::fromUtf8(f.Flag), f.Before, f.After});
            }
            const TFbResult who =
                pool.Execute(QStringLiteral("SELECT EMPLOYEE_NAME FROM TB_EMPLOYEE WHERE ID = ?"), {TFbValue::FromInt(user)});
            const QString name = who.RowCount() > 0 ? who.At(0, 0).AsString().trimmed() : QString();
            QString text = QStringLiteral("员工：%1").arg(name);
            if (!changes.isEmpty())
                text += QStringLiteral("；") + ChangesText(changes);
            WriteOpLog(pool, {FunctionName(TFunction::Right), OpAction::Save, QString::number(user), text});
        });
    } catch (const std::exception& e) {
        if (!gone.isEmpty()) {
            report.Error = QStringLiteral("“%1”的权限记录已不在（可能刚被其他电脑删除），或不属于这名员工。"
                                          "没有保存任何改动，请重新选择该员工后再试。")
                               .arg(gone);
            return report;
        }
        const TErrorText t = DescribeError(e);
        report.Error = t.Text;
        report.ErrorDetail = t.Detail;
    }
    return report;
}
