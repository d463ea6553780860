/*
 * Brings a database's schema up to the highest version the program carries by running numbered
 * upgrade scripts in order, each in one transaction of its own. The version is the number in the
 * stored source of the view V_SCHEMA, and a database without that view counts as version 1.
 * ParseSchemaScript splits an isql-style script into statements and refuses anything that would
 * end or split that one transaction. UpgradeSchema checks the script numbering, then that the
 * database has TB_EMPLOYEE and TB_SALES, reads the version, and runs each newer script. After each
 * commit it reads the version again to confirm the script set it.
 */
#include "SchemaUpgrade.h"

#include "FbClient.h"

#include <QRegularExpression>

bool HasRelation(TFbConnection& c, const QString& name, TFbTransaction* tra)
{
    // COUNT(*) returns exactly one row whether or not a relation matches, so At(0, 0) always
    // exists.
    return c.Execute(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                     {TFbValue::FromText(name)}, tra)
               .At(0, 0)
               .AsInt64()
        > 0;
}

namespace {

// The version is read from the view's stored text in the system tables, not through the
// view: an attachment whose upgrade failed at its commit keeps the new view in its metadata
// cache although the system tables were rolled back.
int ReadVersion(TFbConnection& c, TFbTransaction& tra)
{
    const TFbResult r =
        c.Execute(QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'V_SCHEMA'"), {},
                  &tra);
    // No V_SCHEMA row gives version 1, the same number ProgramSchemaVersion gives when there are
    // no scripts.
    if (r.RowCount() == 0)
        return 1;
    // Only "SELECT CAST(n AS INTEGER) FROM RDB$DATABASE" is accepted, with blanks and case free:
    // "select cast( 4 as integer ) from rdb$database" gives 4. Any other view text throws instead
    // of guessing a version.
    static const QRegularExpression number(
        QStringLiteral("^\\s*SELECT\\s+CAST\\s*\\(\\s*(\\d+)\\s+AS\\s+INTEGER\\s*\\)\\s+FROM\\s+RDB\\$DATABASE\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = r.At(0, 0).AsString();
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        throw TFbError(
            QStringLiteral("数据库的结构版本无法读取（V_SCHEMA 的定义不是本系统的：%1）").arg(text.simplified()));
    return m.captured(1).toInt();
}

// Where a statement of the given words begins, case and blanks aside.
bool Starts(const QString& words, const char* prefix)
{
    const QString p = QLatin1String(prefix);
    // words is already simplified and upper-cased, so a single space is the only separator to
    // expect; requiring it keeps "SET" from matching a statement beginning "SETUP".
    return words == p || words.startsWith(p + QLatin1Char(' '));
}

int LineAt(const QString& text, int pos)
{
    return int(text.left(pos).count(QLatin1Char('\n'))) + 1;
}

}   // namespace

bool ParseSchemaScript(const QString& text, QVector<TScriptStatement>* out, QString* error)
{
    QVector<TScriptStatement> list;
    // The current terminator. "SET TERM ^ ;" ends with ";", so the new terminator is "^" (the text
    // after "SET TERM"); "SET TERM ; ^" later switches it back.
    QString term = QStringLiteral(";");
    bool autoDdlOff = false;
    bool committed = false;
    // Index of the first non-blank character of the statement being read, or -1 between
    // statements. Comments skipped before a statement do not set it, but comments inside one stay
    // in its text.
    int start = -1;
    auto fail = [&](int pos, const QString& why) {
        if (error)
            *error = QStringLiteral("第 %1 行：%2").arg(LineAt(text, pos)).arg(why);
        return false;
    };

    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            const int end = int(text.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (ch == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                return fail(i, QStringLiteral("注释没有结束（缺少 */）"));
            i = end + 2;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            if (start < 0)
                start = i;
            int j = i + 1;
            for (;;) {
                j = int(text.indexOf(ch, j));
                if (j < 0)
                    return fail(i, QStringLiteral("引号没有结束"));
                // Doubled quotes such as 'it''s' are skipped in pairs; j ends on the closing
                // quote.
                if (j + 1 < n && text.at(j + 1) == ch) {   // a doubled quote stays inside
                    j += 2;
                    continue;
                }
                break;
            }
            i = j + 1;
            continue;
        }
        // A terminator found with no statement open is an empty statement, as in ";;". Letter case
        // is ignored in case a terminator contains letters.
        if (QStringView(text).mid(i).startsWith(term, Qt::CaseInsensitive)) {
            if (start < 0)
                return fail(i, QStringLiteral("空语句"));
            const QString sql = text.mid(start, i - start).trimmed();
            const QString words = sql.simplified().toUpper();
            const int at = start;
            start = -1;
            i += int(term.size());
            // Once a final COMMIT is seen, any further statement fails, so it must be the last
            // one.
            if (committed)
                return fail(at, QStringLiteral("COMMIT 之后还有语句：COMMIT 必须是脚本的最后一句"));
            // SET TERM, SET SQL DIALECT, SET AUTODDL and the final COMMIT are directives: none of
            // them is added to the list, and UpgradeSchema commits on its own.
            if (Starts(words, "SET TERM")) {
                term = sql.mid(8).trimmed();
                if (term.isEmpty() || term.contains(QLatin1Char(' ')))
                    return fail(at, QStringLiteral("SET TERM 后面缺少新的结束符"));
                continue;
            }
            if (Starts(words, "SET SQL DIALECT")) {
                if (words != QLatin1String("SET SQL DIALECT 3"))
                    return fail(at, QStringLiteral("只支持 SQL 方言 3"));
                continue;
            }
            if (Starts(words, "SET AUTODDL")) {
                if (words != QLatin1String("SET AUTODDL OFF"))
                    return fail(at, QStringLiteral("脚本必须整体在一个事务里：只能 SET AUTODDL OFF"));
                autoDdlOff = true;
                continue;
            }
            if (words == QLatin1String("COMMIT") || words == QLatin1String("COMMIT WORK")) {
                committed = true;
                continue;
            }
            // The exact COMMIT forms were taken above, so what remains here, such as "COMMIT
            // RETAINING", is refused.
            if (Starts(words, "COMMIT") || Starts(words, "ROLLBACK") || Starts(words, "SET TRANSACTION"))
                return fail(at,
                            QStringLiteral("脚本里不能有事务控制（%1）：只能在最后 COMMIT 一次").arg(sql.simplified()));
            // SET GENERATOR and SET STATISTICS are real SQL statements and pass; other isql-only
            // commands are refused.
            if ((Starts(words, "SET") && !Starts(words, "SET GENERATOR") && !Starts(words, "SET STATISTICS"))
                || Starts(words, "INPUT") || Starts(words, "OUTPUT") || Starts(words, "SHOW")
                || Starts(words, "CONNECT") || Starts(words, "CREATE DATABASE") || Starts(words, "DROP DATABASE")
                || Starts(words, "EXIT") || Starts(words, "QUIT"))
                return fail(at, QStringLiteral("升级脚本不能使用这个 isql 命令：%1").arg(sql.simplified()));
            // Checked only for kept statements, so directives may come before SET AUTODDL OFF.
            if (!autoDdlOff)
                return fail(at, QStringLiteral("脚本在第一条语句之前必须 SET AUTODDL OFF"));
            list.append({sql, LineAt(text, at)});
            continue;
        }
        // Leading blanks do not open a statement, so start always lands on its first visible
        // character.
        if (start < 0 && !ch.isSpace())
            start = i;
        ++i;
    }
    if (start >= 0)
        return fail(start, QStringLiteral("最后一句没有结束符 %1").arg(term));
    if (!committed)
        return fail(n, QStringLiteral("脚本必须以 COMMIT 结束"));
    if (term != QLatin1String(";"))
        return fail(n, QStringLiteral("SET TERM 没有改回 ;"));
    if (out)
        *out = list;
    return true;
}

int ProgramSchemaVersion()
{
    const std::vector<TSchemaScript>& scripts = CompiledSchemaScripts();
    // Scripts are numbered 2, 3, … in order, so the last one holds the highest version.
    return scripts.empty() ? 1 : scripts.back().Version;
}

int SchemaVersion(TFbConnection& connection)
{
    // A fresh transaction, committed at once, sees versions that other programs have committed
    // since.
    TFbTransaction tra(connection);
    const int v = ReadVersion(connection, tra);
    tra.Commit();
    return v;
}

TSchemaUpgrade UpgradeSchema(TFbConnection& connection, QString* report)
{
    return UpgradeSchema(connection, CompiledSchemaScripts(), report);
}

TSchemaUpgrade UpgradeSchema(TFbConnection& connection, const std::vector<TSchemaScript>& scripts, QString* report)
{
    QStringList lines;
    auto done = [&](TSchemaUpgrade r) {
        if (report)
            *report = lines.join(QLatin1Char('\n'));
        return r;
    };
    const int program = scripts.empty() ? 1 : scripts.back().Version;
    for (size_t k = 0; k < scripts.size(); ++k) {
        // Script k must be version k+2; the first script takes a database from 1 to 2. The
        // database is not touched when this fails.
        if (scripts[k].Version != int(k) + 2) {
            lines << QStringLiteral("程序内的升级脚本编号不连续（%1 应为第 %2 版）：程序有误，数据库没有改动。")
                         .arg(scripts[k].Name)
                         .arg(k + 2);
            return done(TSchemaUpgrade::Failed);
        }
    }

    int from = 0;
    try {
        // The table check and the version read share one transaction. An unreadable V_SCHEMA
        // throws from ReadVersion and ends in the catch below.
        TFbTransaction tra(connection);
        if (!HasRelation(connection, QStringLiteral("TB_EMPLOYEE"), &tra)
            || !HasRelation(connection, QStringLiteral("TB_SALES"), &tra)) {
            lines << QStringLiteral("这不是本系统的数据库（没有 TB_EMPLOYEE、TB_SALES 表），没有升级。");
            return done(TSchemaUpgrade::Failed);
        }
        from = ReadVersion(connection, tra);
        tra.Commit();
    } catch (const std::exception& e) {
        lines << QStringLiteral("无法读取数据库的结构版本，没有升级：%1").arg(FbErrorText(e));
        return done(TSchemaUpgrade::Failed);
    }
    if (from > program) {
        lines << QStringLiteral("数据库的结构是第 %1 版，比本程序认识的第 %2 版新：请换用新版程序。数据库没有改动。")
                     .arg(from)
                     .arg(program);
        return done(TSchemaUpgrade::TooNew);
    }
    if (from == program) {
        lines << QStringLiteral("数据库的结构已是第 %1 版，无需升级。").arg(from);
        return done(TSchemaUpgrade::UpToDate);
    }

    int current = from;
    for (const TSchemaScript& script : scripts) {
        // Starting from 3 with scripts 2 to 5, only 4 and 5 run.
        if (script.Version <= current)
            continue;
        QVector<TScriptStatement> statements;
        QString parseError;
        if (!ParseSchemaScript(script.Text, &statements, &parseError)) {
            lines << QStringLiteral("升级脚本 %1 有误（%2），数据库停在第 %3 版。")
                         .arg(script.Name, parseError)
                         .arg(current);
            return done(TSchemaUpgrade::Failed);
        }
        const TScriptStatement* running = nullptr;
        try {
            TFbTransaction tra(connection);
            for (const TScriptStatement& s : statements) {
                // Left null after the loop, so an error at Commit is reported as "at commit" and
                // not against a statement.
                running = &s;
                connection.Execute(s.Sql, {}, &tra);
            }
            running = nullptr;
            tra.Commit();
        } catch (const std::exception& e) {
            // The transaction is gone with its changes. Another program may have applied
            // the same script at the same moment: then its version is there and we go on.
            int now = current;
            try {
                // An error while reading is ignored: now stays at current and the failure is
                // reported below.
                now = SchemaVersion(connection);
            } catch (const std::exception&) {
            }
            if (now >= script.Version) {
                lines << QStringLiteral("第 %1 版已由另一个程序升级好（%2）。").arg(script.Version).arg(script.Name);
                current = now;
                continue;
            }
            const QString where =
                running ? QStringLiteral("第 %1 行的语句").arg(running->Line) : QStringLiteral("提交时");
            lines << QStringLiteral("升级到第 %1 版失败（%2，%3）：%4\n该脚本的改动已全部撤销，数据库仍是第 %5 版。"
                                    "请先断开并重新连接数据库再使用它。")
                         .arg(script.Version)
                         .arg(script.Name, where, FbErrorText(e))
                         .arg(current);
            return done(TSchemaUpgrade::Failed);
        }
        // Read in a new transaction after the commit; only an exact match with the script's
        // version counts as success.
        int now = 0;
        try {
            now = SchemaVersion(connection);
        } catch (const std::exception& e) {
            lines << QStringLiteral("升级脚本 %1 已提交，但随后无法读取结构版本：%2").arg(script.Name, FbErrorText(e));
            return done(TSchemaUpgrade::Failed);
        }
        if (now != script.Version) {
            // A script that forgot its version: applied, but the next start would apply it again.
            lines << QStringLiteral("升级脚本 %1 已提交，但数据库报告的是第 %2 版而不是第 %3 版：脚本有误，请勿再升级，"
                                    "并把这条信息告诉维护人员。")
                         .arg(script.Name)
                         .arg(now)
                         .arg(script.Version);
            return done(TSchemaUpgrade::Failed);
        }
        lines << QStringLiteral("已升级到第 %1 版（%2）。").arg(script.Version).arg(script.Name);
        current = now;
    }
    lines << QStringLiteral("数据库的结构已从第 %1 版升级到第 %2 版。").arg(from).arg(current);
    return done(TSchemaUpgrade::Upgraded);
}
