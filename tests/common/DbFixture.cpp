#include "DbFixture.h"

TDbFixture::TDbFixture() = default;

TDbFixture::~TDbFixture()
{
    TearDown();
}

bool TDbFixture::SetUp(TConPool* pool)
{
    TearDown();
    FError.clear();
    FDb = std::make_unique<TTestDb>();
    if (!FDb->Ok())
        return Fail(FDb->Error());
    if (!pool) {
        FOwnPool = std::make_unique<TConPool>();
        pool = FOwnPool.get();
    }
    try {
        // The test databases know only the tests' own account: whatever account the program's
        // start took from its settings, the pool attaches with that one here.
        pool->SetAccount(TConPool::UserName, TConPool::Password);
        pool->Open(FDb->Location());
    } catch (const TFbError& e) {
        FOwnPool.reset();
        return Fail(e.Text());
    }
    FPool = pool;
    // The data functions that write check the operator's rights: the administrator (the
    // seed's employee 1) may do everything, as a test of what a write does needs.
    pool->SetOperator(AdministratorOperator());
    return true;
}

void TDbFixture::TearDown()
{
    FLook.reset();
    if (FPool && !FOwnPool)
        FPool->Close();   // not ours: it lives on, as the program's one pool does
    FPool = nullptr;
    FOwnPool.reset();
    FDb.reset();
}

TFbConnection& TDbFixture::Look()
{
    if (!FLook) {
        auto look = std::make_unique<TFbConnection>();
        look->Attach(FDb->Location(), TConPool::UserName, TConPool::Password);
        FLook = std::move(look);
    }
    return *FLook;
}
