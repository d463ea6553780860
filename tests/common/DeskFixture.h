#pragma once
// What a test of the workstation's windows starts from: a program folder with its settings
// file, the program's start in it, the one Pool attached to a fresh database, the message
// recorder, and an operator logged in.
#include "DbFixture.h"
#include "Recorder.h"
#include "Session.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TDeskFixture : public TDbFixture {
public:
    TDeskFixture();
    ~TDeskFixture() override;

    // A program folder (NewFolder with extraSettings), StartUp in it, a fresh database and the
    // global Pool attached to it. False, with Error(), when one of them failed; what StartUp
    // would have shown is in Error() instead of a message box nobody answers.
    bool SetUp(const QByteArray& extraSettings = QByteArray());
    // The Pool closed (it lives on, as in the program), the recorder put away, the database
    // and the folder removed.
    void TearDown();

    // A fresh, empty program folder in place of the earlier one, holding configure.xml with
    // the test settings and the extra elements given (see WriteTestSettings).
    bool NewFolder(const QByteArray& extraSettings = QByteArray());
    QString FolderPath() const { return FFolder ? FFolder->path() : QString(); }
    QString FilePath(const QString& name) const { return FFolder ? FFolder->filePath(name) : QString(); }

    // A fresh recorder answers the seams from now on (the earlier one put away); Rec() is it.
    TRecorder& Record();
    TRecorder& Rec() const { return *FRec; }
    void StopRecording() { FRec.reset(); }

    // The session a login leaves: the operator's ID and name in Symbol.User (no password
    // digest), no list chosen, and every function holding grants.
    static void LogIn(const QString& id, const QString& name, TRights grants = AllRights);
    static void LogIn(qint64 id, const QString& name, TRights grants = AllRights)
    {
        LogIn(QString::number(id), name, grants);
    }
    // The one function's grants changed, the others' left as they are.
    static void Grant(const QString& function, TRights grants);
    // Hands Symbol's operator and rights to the pool, as login does; LogIn and Grant call it,
    // a test that sets Symbol itself calls it after.
    static void SyncOperator();

private:
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TRecorder> FRec;
};
