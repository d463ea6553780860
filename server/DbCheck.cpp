/*
 * Decides whether a database file may serve by attaching to it and asking, in order, whether it is
 * online, whether it holds the schema's tables and whether it has the administrator's account. It
 * then counts the rows of the main tables for the report. Every refusal comes back as a TDbCheck
 * with Ok false and a reason, and no TFbError leaves CheckDatabase. LogRestore writes the
 * restore's operation-log row into the new file.
 */
#include "DbCheck.h"

#include "Administrator.h"

#include "DbAccount.h"
#include "FbClient.h"
#include "SchemaUpgrade.h"
#include "SchemaTables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// The tables whose rows a user recognises, in the order they are named to him.
const struct {
    // Rows are counted in this order, which is also the order CountsText names them in.
    const char* Table;
    const char* Caption;
} MainTables[] = {
    {"TB_EMPLOYEE", "员工"},   {"TB_CUSTOMER", "客户"},  {"TB_REPAIR", "维修单"},
    {"TB_SUPPLIER", "供应商"}, {"TB_COMMODITY", "配件"}, {"TB_STORAGE", "入库明细"},
    {"TB_STOCK", "库存批次"},  {"TB_SALES", "销售明细"}, {"TB_TOOL", "工具"},
};

TDbCheck Refused(const QString& reason)
{
    TDbCheck c;
    c.Reason = reason;
    return c;
}

}   // namespace

QStringList SchemaTables()
{
    return SchemaTableNames();
}

QString TDbCheck::CountsText() const
{
    QStringList parts;
    for (const TTableCount& c : Counts)
        parts << QStringLiteral("%1 %2").arg(c.Caption).arg(c.Rows);
    return parts.join(QStringLiteral("，"));
}

TDbCheck CheckDatabase(const QString& file, bool wholeSchema)
{
    TFbConnection db;
    try {
        db.Attach(file, DbAccount::UserName(), DbAccount::MasterPassword());
    } catch (const TFbError& e) {
        return Refused(QStringLiteral("数据库文件无法打开：%1").arg(e.Text()));
    }
    try {
        // A restore that stopped half way leaves its file shut for maintenance.
        const TFbResult mode = db.Execute(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"));
        // MON$SHUTDOWN_MODE is 0 only for an online database; any other value, or anything but a
        // single row, refuses.
        if (mode.RowCount() != 1 || mode.At(0, 0).AsInt64() != 0)
            return Refused(QStringLiteral("数据库处于维护关闭状态：恢复没有做完。"));

        // User tables only: system relations and views are left out, and TRIM drops the padding of
        // the CHAR name column.
        const TFbResult tables =
            db.Execute(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
        QSet<QString> present;
        for (int r = 0; r < tables.RowCount(); ++r)
            present.insert(tables.At(r, 0).AsString().toUpper());
        QStringList missing;
        // Without wholeSchema nothing is ever missing, so a copy of an older schema passes this
        // step.
        for (const QString& t : SchemaTables())
            if (wholeSchema && !present.contains(t))
                missing << t;
        if (!missing.isEmpty())
            return Refused(QStringLiteral("数据库缺少数据表：%1").arg(missing.join(QStringLiteral(", "))));

        const TFbResult admin = db.Execute(QStringLiteral("SELECT COUNT(*) FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = ?"),
                                           {TFbValue::FromText(AdministratorName)});
        // COUNT returns one row; no matching employee refuses.
        if (admin.RowCount() != 1 || admin.At(0, 0).AsInt64() < 1)
            return Refused(QStringLiteral("数据库中没有“%1”的帐号。").arg(AdministratorName));

        TDbCheck c;
        for (const auto& m : MainTables) {
            const QString table = QString::fromLatin1(m.Table);
            // On an older copy an absent main table is simply left out of Counts.
            if (!present.contains(table))
                continue;   // a table the schema no longer has
            // The name comes from the list above, never from outside.
            const TFbResult n = db.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
            c.Counts.push_back({table, QString::fromUtf8(m.Caption), n.At(0, 0).AsInt64()});
        }
        // Ok is set only here, after every check has passed.
        c.Ok = true;
        return c;
    } catch (const TFbError& e) {
        return Refused(QStringLiteral("检查数据库时出错：%1").arg(e.Text()));
    }
}

bool LogRestore(const QString& file, const QString& backupFile, const QString& counts, QString* error)
{
    try {
        // Through the server, as the workstations will attach to it.
        TFbConnection db;
        db.Attach(QStringLiteral("localhost:") + file, DbAccount::UserName(), DbAccount::MasterPassword());
        // Asked in a transaction of its own; a database without the log is not a failure.
        if (!HasRelation(db, QStringLiteral("TB_OPLOG")))
            return true;
        // ID, time and address come from the table's trigger.
        const QString name = QFileInfo(backupFile).fileName();
        QString changes = QStringLiteral("从 %1 恢复；恢复的数据：%2").arg(QDir::toNativeSeparators(backupFile), counts);
        // The backup's file name keeps at most its last 64 characters, and the changes text keeps
        // its first 4000.
        db.Execute(QStringLiteral("INSERT INTO TB_OPLOG (EMPLOYEE_ID, EMPLOYEE_NAME, FUNCTION_NAME, ACTION_NAME, "
                                  "RECORD_KEY, CHANGES) VALUES (NULL, ?, ?, ?, ?, ?)"),
                   {TFbValue::FromText(RestoreLogEmployee), TFbValue::FromText(RestoreLogFunction),
                    TFbValue::FromText(QStringLiteral("恢复")), TFbValue::FromText(name.right(64)),
                    TFbValue::FromText(changes.left(4000))});
    } catch (const TFbError& e) {
        // An error while attaching, asking or inserting ends here; the restore itself is
        // untouched.
        if (error)
            *error = e.Text();
        return false;
    }
    return true;
}
