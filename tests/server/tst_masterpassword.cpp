// SYSDBA's password is the installation's own, read from one file: no program, library or
// script carries it, nor the fixed word early installations shared; a server still on that
// word is recognised by its digest and Haskett says how to change it.
#include "DbAccount.h"
#include "DbUser.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray Sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The digest scripts/setup recognises the old word by: the two must agree.
QByteArray SetupDigest()
{
    QFile f(QStringLiteral(TARNWELL_SOURCE_DIR "/scripts/setup"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("OLD_FIXED_DIGEST=([0-9a-f]{64})")).match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The password in Debian's file for SYSDBA (ISC_PASSWORD="..."); empty without one.
QString DebianPassword()
{
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The built programs and tests and the libraries.
QStringList BuiltFiles()
{
    QStringList files;
    const QString build = QFileInfo(QStringLiteral(TARNWELL_BIN_DIR)).absolutePath();
    QDirIterator built(build, QDir::Files, QDirIterator::Subdirectories);
    while (built.hasNext()) {
        const QString path = built.next();
        const QFileInfo info(path);
        const QString rel = QDir(build).relativeFilePath(path);
        if (rel.startsWith(QLatin1String("demo/")) || rel.startsWith(QLatin1String("testdb/")))
            continue;   // settings and databases made at run time, not built
        if (rel.startsWith(QLatin1String("bin/")) || path.endsWith(QLatin1String(".a"))
            || path.contains(QLatin1String(".so")) || (rel.startsWith(QLatin1String("tests/")) && info.isExecutable()))
            files << path;
    }
    return files;
}

// The source tree (scripts, tests, README) without its build folders and history.
QStringList SourceFiles()
{
    QStringList files;
    QDirIterator source(QStringLiteral(TARNWELL_SOURCE_DIR), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (source.hasNext()) {
        const QString path = source.next();
        const QString rel = QDir(QStringLiteral(TARNWELL_SOURCE_DIR)).relativeFilePath(path);
        if (rel.startsWith(QLatin1String(".git")) || rel.startsWith(QLatin1String("build")))
            continue;
        files << path;
    }
    return files;
}

// Adds every run of ASCII letters and digits in bytes to runs, with the NULs of UTF-16 text
// (QStringLiteral) taken out first so that its letters run together too.
void CollectRuns(QByteArray bytes, QSet<QByteArray>& runs)
{
    bytes.replace('\0', QByteArray());
    int start = -1;
    for (int i = 0; i <= bytes.size(); ++i) {
        const char c = i < bytes.size() ? bytes[i] : ' ';
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word && start < 0)
            start = i;
        else if (!word && start >= 0) {
            if (i - start >= 4)
                runs.insert(bytes.mid(start, qMin(i - start, 256)));
            start = -1;
        }
    }
}

}   // namespace

class TestMasterPassword : public QObject {
    Q_OBJECT

private slots:
    // The file's first line, whatever line end it has; nothing without a file.
    void readsTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("password");
        QTest::newRow("one line") << QByteArray("Xy7.pw:x\n") << "Xy7.pw:x";
        QTest::newRow("no line end") << QByteArray("Xy7.pw:x") << "Xy7.pw:x";
        QTest::newRow("CRLF, a second line") << QByteArray("Xy7.pw:x\r\nother\n") << "Xy7.pw:x";
        QTest::newRow("missing") << QByteArray() << "";
    }

    void readsTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, password);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sysdba.password"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = qgetenv("TARNWELL_SYSDBA_FILE");
        qputenv("TARNWELL_SYSDBA_FILE", QFile::encodeName(path));
        const QString read = DbAccount::MasterPassword();
        const QString file = DbAccount::MasterPasswordFile();
        if (before.isEmpty())
            qunsetenv("TARNWELL_SYSDBA_FILE");
        else
            qputenv("TARNWELL_SYSDBA_FILE", before);
        QCOMPARE(file, path);
        QCOMPARE(read, password);
    }

    // Haskett's warning at start: none for a password of the machine's own, the remedy for a
    // missing file, and the one command for the old fixed word (known here only where this
    // server still has it, which is what Debian's file then says).
    void haskettWarns()
    {
        const QString file = QStringLiteral("/etc/tarnwell/sysdba.password");
        QCOMPARE(MasterPasswordWarning(QStringLiteral("k3Jx9QpLr2VnTt8WcYb5Ha1M"), file), QString());
        const QString missing = MasterPasswordWarning(QString(), file);
        QVERIFY2(missing.contains(file) && missing.contains(QStringLiteral("scripts/setup")), qPrintable(missing));

        const QByteArray digest = SetupDigest();
        QCOMPARE(digest.size(), 64);
        const QString old = DebianPassword();
        if (Sha256Hex(old.toUtf8()) != digest)
            QSKIP("this server no longer has the old fixed password: its branch is not reachable here");
        QVERIFY(DbAccount::IsOldFixedPassword(old));
        QVERIFY(!DbAccount::IsOldFixedPassword(old.toUpper()));
        QVERIFY(!DbAccount::IsOldFixedPassword(old + QLatin1Char(' ')));
        const QString warning = MasterPasswordWarning(old, file);
        QVERIFY2(warning.contains(QStringLiteral("scripts/setup --new-master-password")), qPrintable(warning));
        QVERIFY2(!warning.contains(old), "the warning must not show the password");
    }

    // No built file and no file of the source tree holds the password in use (as UTF-8 or as
    // the UTF-16 of a string literal). No source file holds the old fixed word, looked for by
    // its digest in every run of letters and digits: the programs are built from them (and
    // where the server still has that word, it is the password in use, looked for as such).
    void noPasswordAnywhere()
    {
        const QString master = DbAccount::MasterPassword();
        QVERIFY2(!master.isEmpty(), qPrintable(QStringLiteral("cannot read %1 (run scripts/setup as root)")
                                                   .arg(DbAccount::MasterPasswordFile())));
        const QByteArray utf8 = master.toUtf8();
        const QByteArray utf16(reinterpret_cast<const char*>(master.utf16()), master.size() * 2);
        const QStringList built = BuiltFiles();
        QVERIFY2(built.size() > 50, "the build folder holds no programs: build first");
        const QStringList sources = SourceFiles();
        QStringList holding;
        QSet<QByteArray> runs;
        for (const QString& path : built + sources) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            if (bytes.contains(utf8) || bytes.contains(utf16))
                holding << path;
            if (sources.contains(path))
                CollectRuns(bytes, runs);
        }
        QVERIFY2(holding.isEmpty(), qPrintable(QStringLiteral("SYSDBA's password is in: ") + holding.join(QStringLiteral(", "))));

        const QByteArray old = SetupDigest();
        QCOMPARE(old.size(), 64);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArrayList found;
        for (const QByteArray& run : std::as_const(runs))
            for (int length = 4; length <= qMin(24, int(run.size())); ++length)
                for (int at = 0; at + length <= run.size(); ++at) {
                    hash.reset();
                    hash.addData(QByteArrayView(run).sliced(at, length));
                    if (hash.result().toHex() == old)
                        found << run;
                }
        QVERIFY2(found.isEmpty(), "the old fixed password is still in a source file");
    }
};

QTEST_MAIN(TestMasterPassword)
#include "tst_masterpassword.moc"
