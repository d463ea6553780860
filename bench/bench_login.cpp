// The login with the salted password hash, end to end on a demo database: the hash alone, and
// the whole login (the salt asked of the database, the hash, SP_LOGIN and its session, then the
// logout). Prints one line of medians:
//   login hash_ms=… login_ms=…
//   bench_login --db LOCATION [--runs R]
#include "ConPool.h"
#include "FbClient.h"
#include "Passwords.h"
#include "Session.h"

#include "BenchTiming.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString location;
    int runs = 0;
    if (!DbAndRuns(app.arguments(), "bench_login", &location, &runs))
        return 2;
    try {
        TConPool pool;
        pool.Open(location);
        const QString name = QStringLiteral("张建国");   // a demo employee, salted like every one
        const QString salt = QStringLiteral("0123456789abcdef0123456789abcdef");
        const double hash = Median(runs, [] {}, [&] { PasswordProof(DefaultPassword, THashKind::Pbkdf2, salt, PasswordRounds); });
        bool ok = true;
        const double login = Median(runs, [] {}, [&] {
            ok = ok && LogIn(pool, name, DefaultPassword).Outcome == TLoginOutcome::LoggedIn;
            LogOut(pool);
        });
        if (!ok) {
            std::fprintf(stderr, "bench_login: %s could not log in with the default password\n", qPrintable(name));
            return 1;
        }
        std::printf("login hash_ms=%.1f login_ms=%.1f\n", hash, login);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_login: %s\n", qPrintable(FbErrorText(e)));
        return 1;
    }
    return 0;
}
