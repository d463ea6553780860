#include "DeskFixture.h"

#include "GlobalHead.h"
#include "Workstation.h"

TDeskFixture::TDeskFixture() = default;

TDeskFixture::~TDeskFixture()
{
    TearDown();
}

bool TDeskFixture::NewFolder(const QByteArray& extraSettings)
{
    FFolder = std::make_unique<QTemporaryDir>();
    return FFolder->isValid() && WriteTestSettings(*FFolder, extraSettings);
}

bool TDeskFixture::SetUp(const QByteArray& extraSettings)
{
    TearDown();
    if (!NewFolder(extraSettings))
        return Fail(QStringLiteral("cannot write the settings file into a temporary folder"));
    TRecorder startUp;   // a failed start shows its reason; it belongs in Error()
    if (!StartUp(FolderPath()))
        return Fail(startUp.Last());
    return TDbFixture::SetUp(::Pool);
}

void TDeskFixture::TearDown()
{
    FRec.reset();
    TDbFixture::TearDown();
    FFolder.reset();
}

TRecorder& TDeskFixture::Record()
{
    FRec.reset();   // the earlier one puts its predecessor's handlers back first
    FRec = std::make_unique<TRecorder>();
    return *FRec;
}

void TDeskFixture::LogIn(const QString& id, const QString& name, TRights grants)
{
    Symbol.User = TUserInfo();
    Symbol.User.ID = id;
    Symbol.User.UserName = name;
    Symbol.ModuleName.clear();
    for (int i = 0; i < RightCount; ++i) {
        Symbol.Rights[i].FunctionName = FunctionNames()[i];
        Symbol.Rights[i].Grants = grants;
    }
    SyncOperator();
}

void TDeskFixture::SyncOperator()
{
    // As the main window does after login: the data layer checks the same rights.
    if (::Pool)
        ::Pool->SetOperator(MakeOperator(Symbol.User.ID, Symbol.User.UserName, Symbol.Rights));
}

void TDeskFixture::Grant(const QString& function, TRights grants)
{
    for (TRightInfo& r : Symbol.Rights)
        if (r.FunctionName == function)
            r.Grants = grants;
    SyncOperator();
}
