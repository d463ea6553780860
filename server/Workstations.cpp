#include "Workstations.h"

#include "DbAccount.h"
#include "FbClient.h"

bool CountWorkstations(const QString& file, int* count, QString* error)
{
    try {
        TFbConnection db;
        // Through the server, like the workstations: an attachment of its own engine would
        // not see theirs.
        db.Attach(QStringLiteral("localhost:") + file, DbAccount::UserName(), DbAccount::MasterPassword());
        // One program may hold several attachments (its pool); it is one workstation.
        *count = int(db.Execute(QStringLiteral(
                                    "SELECT COUNT(DISTINCT COALESCE(MON$REMOTE_ADDRESS, '') || '|' "
                                    "|| COALESCE(MON$REMOTE_PID, 0)) FROM MON$ATTACHMENTS "
                                    "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
                         .At(0, 0)
                         .AsInt64());
        return true;
    } catch (const TFbError& e) {
        if (error)
            *error = e.Text();
        return false;
    }
}
