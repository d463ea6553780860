#pragma once
// What a test against the database starts from: a fresh copy of the test database, a pool
// attached to it, and, for looking at what the pool wrote, a second attachment of its own as
// another workstation has. Only the data layer: the data tests link nothing of the windows.
#include "ConPool.h"
#include "FbClient.h"
#include "TestDb.h"

#include <QString>

#include <memory>

class TDbFixture {
public:
    TDbFixture();
    virtual ~TDbFixture();
    TDbFixture(const TDbFixture&) = delete;
    TDbFixture& operator=(const TDbFixture&) = delete;

    // A fresh database and a pool attached to it: the fixture's own, or pool when given (the
    // workstation's one Pool), which the fixture then only attaches and closes. False, with
    // Error(), when either failed. Called again, it starts over with another database.
    bool SetUp(TConPool* pool = nullptr);
    // Both attachments ended and the database removed; nothing when not set up.
    void TearDown();
    QString Error() const { return FError; }
    bool IsSetUp() const { return FPool != nullptr; }

    TConPool& Pool() const { return *FPool; }
    // The second attachment, made on first use with the default account. It sees what the
    // pool committed, and writes what the test puts in place behind the pool's back.
    TFbConnection& Look();

    const TTestDb& Db() const { return *FDb; }
    QString Location() const { return FDb->Location(); }   // "127.0.0.1:" + file
    QString Path() const { return FDb->Path(); }

protected:
    bool Fail(const QString& error)
    {
        FError = error;
        return false;
    }

private:
    std::unique_ptr<TTestDb> FDb;
    std::unique_ptr<TConPool> FOwnPool;
    TConPool* FPool = nullptr;
    std::unique_ptr<TFbConnection> FLook;
    QString FError;
};
