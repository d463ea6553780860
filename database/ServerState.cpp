/*
 * Keeps name/value rows in TB_SERVER_STATE for the server and its workstations. Each write and
 * each read opens one transaction, asks in it whether the table exists, and only then touches the
 * table. An older schema therefore gives an error on writing and an empty result on reading. Times
 * are kept as text in one fixed local format.
 */
#include "ServerState.h"

#include "Clock.h"
#include "FbClient.h"
#include "SchemaUpgrade.h"

namespace {

const QString IsoFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Asked in the transaction that then reads or writes: a database before version 27 has no
// table, which the reader takes for "nothing said" and the writer reports in words.
bool HasTable(TFbConnection& c, TFbTransaction& tra)
{
    return HasRelation(c, QStringLiteral("TB_SERVER_STATE"), &tra);
}

}   // namespace

QString ServerState::IsoTime(const QDateTime& t)
{
    return t.toString(IsoFormat);
}

QDateTime ServerState::ParseIsoTime(const QString& text)
{
    return QDateTime::fromString(text.trimmed(), IsoFormat);
}

void WriteServerState(TFbConnection& connection, const QString& name, const QString& value)
{
    QString kept = value;
    // Cut to ValueChars characters in all: a 600-character value becomes its first 499 characters
    // plus the ellipsis, 500 in all.
    if (kept.size() > ServerState::ValueChars)
        kept = kept.left(ServerState::ValueChars - 1) + QStringLiteral("…");
    TFbTransaction tra(connection);
    if (!HasTable(connection, tra))
        throw TFbError(QStringLiteral("数据库还没有 TB_SERVER_STATE 表（结构版本低于 27），无法记录“%1”。").arg(name));
    connection.Execute(QStringLiteral("UPDATE OR INSERT INTO TB_SERVER_STATE (NAME, VAL, CHANGED) VALUES (?, ?, ?) "
                                      "MATCHING (NAME)"),
                       {TFbValue::FromText(name), TFbValue::FromText(kept), TFbValue::FromTimestamp(Clock::Now())},
                       &tra);
    tra.Commit();
}

QHash<QString, QString> ReadServerState(TFbConnection& connection)
{
    QHash<QString, QString> state;
    TFbTransaction tra(connection);
    // Without the table the hash stays empty; the transaction is committed either way.
    if (HasTable(connection, tra)) {
        const TFbResult r = connection.Execute(QStringLiteral("SELECT NAME, VAL FROM TB_SERVER_STATE"), {}, &tra);
        for (int row = 0; row < r.RowCount(); ++row)
            state.insert(r.At(row, 0).AsString().trimmed(), r.At(row, 1).AsString());
    }
    tra.Commit();
    return state;
}
