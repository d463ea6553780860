// The company data window as a user works in it, against a real database: it shows the stored
// row, a save stores the four texts exactly and the next ticket gets them at once, texts the
// columns cannot hold are refused before anything is written, and a missing row is created.
#include "Bills.h"
#include "ConPool.h"
#include "DataTool.h"
#include "Entry.h"
#include "FbClient.h"
#include "Functions.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Modules.h"
#include "Recorder.h"
#include "DeskFixture.h"
#include "TheUnit.h"
#include "Workstation.h"

#include <QApplication>
#include <QFrame>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

const TTheUnit Stored{QStringLiteral("文澜汽车修理厂"), QStringLiteral("周师傅"), QStringLiteral("0571-88886666"),
                      QStringLiteral("杭州市西湖区文一路88号")};

}   // namespace

class TestTheUnit : public QObject {
    Q_OBJECT
    TDeskFixture Desk;

    qint64 Rows() { return Pool->Execute(QStringLiteral("SELECT COUNT(*) FROM TB_THEUNIT")).At(0, 0).AsInt64(); }

    // What a second look at the table finds, row by row.
    QVector<TTheUnit> InTable()
    {
        // ORDER BY ID keeps the row order stable if a case ever finds more than one row.
        const TFbResult r = Pool->Execute(
            QStringLiteral("SELECT THEUNIT_NAME, PER_IN_CHAR, PHONE, ADDRESS FROM TB_THEUNIT ORDER BY ID"));
        QVector<TTheUnit> rows;
        for (int i = 0; i < r.RowCount(); ++i)
            rows.append({r.At(i, 0).AsString(), r.At(i, 1).AsString(), r.At(i, 2).AsString(), r.At(i, 3).AsString()});
        return rows;
    }

    // Sets the texts programmatically. This relies on 保存 being enabled when the window opens, as
    // fillsFromTheTable checks.
    static void Type(TfrmTheUnit& w, const TTheUnit& u)
    {
        w.edtName->setText(u.TheUnitName);
        w.edtPerInChar->setText(u.PerInChar);
        w.edtPhone->setText(u.Phone);
        w.edtAddress->setText(u.Address);
    }

    // Compares the four texts exactly; the ID takes no part.
    static bool Same(const TTheUnit& a, const TTheUnit& b)
    {
        return a.TheUnitName == b.TheUnitName && a.PerInChar == b.PerInChar && a.Phone == b.Phone
            && a.Address == b.Address;
    }

    // Joins the four texts with " | " for the failure message of QVERIFY2.
    static QString Show(const TTheUnit& u)
    {
        return QStringList{u.TheUnitName, u.PerInChar, u.Phone, u.Address}.join(QStringLiteral(" | "));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        TDeskFixture::LogIn(QStringLiteral("1"), QStringLiteral("管理员"));   // the window checks 修改 first
    }

    void cleanupTestCase() { Desk.TearDown(); }

    // Every case starts from one known row, and the program's copy loaded from it.
    void init()
    {
        // DELETE then INSERT leaves exactly one row whatever the previous case did, including
        // missingRowIsCreated's empty table.
        Pool->Execute(QStringLiteral("DELETE FROM TB_THEUNIT"));
        // The four texts are bound to the ? placeholders, not spliced into the SQL.
        Pool->Execute(QStringLiteral("INSERT INTO TB_THEUNIT (THEUNIT_NAME, PER_IN_CHAR, PHONE, ADDRESS) "
                                     "VALUES (?, ?, ?, ?)"),
                      {TFbValue::FromText(Stored.TheUnitName), TFbValue::FromText(Stored.PerInChar),
                       TFbValue::FromText(Stored.Phone), TFbValue::FromText(Stored.Address)});
        // Reloaded after the insert, so Symbol.TheUnit equals Stored at the start of each case.
        // QtTest runs init before every row of every test.
        Symbol.TheUnit = ReadTheUnit(*Pool);
    }

    void fillsFromTheTable()
    {
        // Constructed but never shown: the fields are already filled at construction.
        TfrmTheUnit w;
        QCOMPARE(w.edtName->text(), Stored.TheUnitName);
        QCOMPARE(w.edtPerInChar->text(), Stored.PerInChar);
        QCOMPARE(w.edtPhone->text(), Stored.Phone);
        QCOMPARE(w.edtAddress->text(), Stored.Address);
        QCOMPARE(w.windowTitle(), QStringLiteral("本单位"));
        QCOMPARE(w.size(), QSize(316, 213));
        QCOMPARE(w.edtName->accessibleName(), QStringLiteral("单位名称"));
        QCOMPARE(w.edtPerInChar->accessibleName(), QStringLiteral("负责人"));
        QCOMPARE(w.edtPhone->accessibleName(), QStringLiteral("联系电话"));
        QCOMPARE(w.edtAddress->accessibleName(), QStringLiteral("联系地址"));
        // Only 保存 and 关闭 exist, and both are enabled at open, before anything is typed.
        QCOMPARE(w.dtbTheUnit->Options(), OptionBit(opSave) | OptionBit(opClose));
        QCOMPARE(w.dtbTheUnit->Enableds(), OptionBit(opSave) | OptionBit(opClose));
    }

    void saveStoresTheTextsExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("address");
        QTest::newRow("new phone and name") << "文澜汽修"
                                            << "周师傅"
                                            << "0571-12345678"
                                            << "杭州市西湖区文一路88号";
        // Single quotes, a percent sign, a semicolon and "--" must be stored and read back
        // unchanged.
        QTest::newRow("quotes and percent") << "O'Neil's 汽修 100%"
                                            << "李'四"
                                            << "0571-'%'"
                                            << "文一路'88'号, 50% 楼; --";
        // Each text is within the limits the refusal rows state: 32 of 64, 8 of 16, phone exactly
        // 32 of 32, and 64 of 128.
        QTest::newRow("texts at their limits")
            << QString(32, QChar(0x4fee))   // 64 bytes
            << QString(8, QChar(0x5468))   // 16 bytes
            << QString(32, QLatin1Char('9')) << QString(64, QChar(0x8def));   // 128 bytes
        // Four empty texts must read back as four empty strings.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "";
    }

    void saveStoresTheTextsExactly()
    {
        QFETCH(QString, name);
        QFETCH(QString, person);
        QFETCH(QString, phone);
        QFETCH(QString, address);
        const TTheUnit typed{name, person, phone, address};
        TRecorder rec;
        TfrmTheUnit w;
        w.show();
        Type(w, typed);
        // One click gives one message: the success notice with caption 提示, and nothing else.
        Click(w.dtbTheUnit, opSave);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Text, QStringLiteral("记录保存成功！"));
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("提示"));
        const QVector<TTheUnit> rows = InTable();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(Same(rows[0], typed), qPrintable(Show(rows[0])));
        // The next ticket prints the new data without a restart.
        QVERIFY2(Same(Symbol.TheUnit, typed), qPrintable(Show(Symbol.TheUnit)));
        QVERIFY(w.isVisible());   // the window stays open
        // After a save, 保存 stays off until something new is typed.
        QVERIFY(!HasOption(w.dtbTheUnit->Enableds(), opSave));
        // Closing now asks nothing: there is nothing unsaved.
        rec.Clear();
        Click(w.dtbTheUnit, opClose);
        QVERIFY(rec.Messages.isEmpty());
        QVERIFY(!w.isVisible());
    }

    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("field");   // name, person, phone or address
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        // The emoji refusals name the offending character after the colon, not a length.
        const QString emoji = QStringLiteral("文澜汽修") + QString::fromUcs4(U"\U0001F697");
        QTest::newRow("emoji in the name")
            << "name" << emoji << QStringLiteral("单位名称 含有无法保存的字符：") + QString::fromUcs4(U"\U0001F697");
        QTest::newRow("emoji in the address")
            << "address" << QStringLiteral("文一路") + QString::fromUcs4(U"\U0001F600")
            << QStringLiteral("联系地址 含有无法保存的字符：") + QString::fromUcs4(U"\U0001F600");
        // 65 characters against the name's 64.
        QTest::newRow("name over 64 characters") << "name" << QString(65, QChar(0x4fee))
                                                 << QStringLiteral("单位名称 最多 64 个字，现在 65 个字。");
        // 欧阳 plus 15 characters makes 17, one over 16. The phone row likewise gives 2 + 31 = 33,
        // and the address row 128 + 1 = 129.
        QTest::newRow("person over 16 characters") << "person" << QStringLiteral("欧阳") + QString(15, QChar(0x5468))
                                                   << QStringLiteral("负责人 最多 16 个字，现在 17 个字。");
        QTest::newRow("phone over 32 characters")
            << "phone" << QStringLiteral("电话") + QString(31, QLatin1Char('8'))
            << QStringLiteral("联系电话 最多 32 个字，现在 33 个字。");
        QTest::newRow("address over 128 characters")
            << "address" << QString(128, QChar(0x8def)) + QStringLiteral("1")
            << QStringLiteral("联系地址 最多 128 个字，现在 129 个字。");
    }

    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, says);
        TRecorder rec;
        TfrmTheUnit w;
        w.show();
        TLabeledEdit* e = field == QStringLiteral("name") ? w.edtName
            : field == QStringLiteral("person")           ? w.edtPerInChar
            : field == QStringLiteral("phone")            ? w.edtPhone
                                                          : w.edtAddress;
        // A valid phone is typed beside the bad field. Since the table still equals Stored
        // afterwards, the refusal covers the whole save, not just the bad field.
        w.edtPhone->setText(QStringLiteral("0571-99999999"));   // a good change beside the bad one
        e->setText(typed);
        QCOMPARE(e->text(), typed);   // the field takes it whole: the limit is said, not cut
        Click(w.dtbTheUnit, opSave);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Text, says);
        // Refusals carry the caption 警告, while the success notice carries 提示.
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
        const QVector<TTheUnit> rows = InTable();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(Same(rows[0], Stored), qPrintable(Show(rows[0])));   // nothing written
        // The global copy also stays as it was, so a refused save changes nothing for the next
        // ticket.
        QVERIFY(Same(Symbol.TheUnit, Stored));
        QVERIFY(w.isVisible());
        QCOMPARE(e->text(), typed);   // nothing typed is lost
        QVERIFY(HasOption(w.dtbTheUnit->Enableds(), opSave));   // and it can be saved again
        // Mended, the same window saves.
        rec.Clear();
        // "新" is one character and fits every field; it replaces the bad text.
        e->setText(QStringLiteral("新"));
        Click(w.dtbTheUnit, opSave);
        QCOMPARE(rec.Last(), QStringLiteral("记录保存成功！"));
        QCOMPARE(InTable().size(), 1);
        // Example: when phone was the bad field, 新 replaced it and becomes the saved phone. For
        // any other field, the good 0571-99999999 typed earlier is saved along with 新.
        QCOMPARE(Symbol.TheUnit.Phone,
                 field == QStringLiteral("phone") ? QStringLiteral("新") : QStringLiteral("0571-99999999"));
    }

    void missingRowIsCreated()
    {
        // Empties the table after init, so the window opens with no row to show.
        Pool->Execute(QStringLiteral("DELETE FROM TB_THEUNIT"));
        TRecorder rec;
        TfrmTheUnit w;
        w.show();
        QCOMPARE(w.edtName->text(), QString());
        const TTheUnit typed{QStringLiteral("新开汽修'店"), QStringLiteral("吴"), QStringLiteral("139"),
                             QStringLiteral("滨江区")};
        Type(w, typed);
        Click(w.dtbTheUnit, opSave);
        QCOMPARE(rec.Last(), QStringLiteral("记录保存成功！"));
        QVector<TTheUnit> rows = InTable();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(Same(rows[0], typed), qPrintable(Show(rows[0])));
        QVERIFY(Same(Symbol.TheUnit, typed));
        // The created row has a positive ID.
        QVERIFY(Pool->Execute(QStringLiteral("SELECT ID FROM TB_THEUNIT")).At(0, 0).AsInt64() > 0);
        // A second save updates that row rather than adding one.
        w.edtPhone->setText(QStringLiteral("138"));
        // setText alone does not bring 保存 back after a save (see correctionAfterASave), so the
        // test enables it by hand to force a second save.
        w.dtbTheUnit->SetEnableds(w.dtbTheUnit->Enableds() | OptionBit(opSave));
        Click(w.dtbTheUnit, opSave);
        rows = InTable();
        // Still one row, now with the new phone: the second save updated the existing row.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Phone, QStringLiteral("138"));
    }

    // A correction typed after a save can be saved in the same window, and closing with it
    // unsaved asks first.
    void correctionAfterASave()
    {
        TRecorder rec;
        TfrmTheUnit w;
        w.show();
        // Saving the unchanged stored data still counts as a save and turns 保存 off.
        Click(w.dtbTheUnit, opSave);
        QVERIFY(!HasOption(w.dtbTheUnit->Enableds(), opSave));
        w.edtPhone->clear();
        QVERIFY(!HasOption(w.dtbTheUnit->Enableds(), opSave));   // only what the user types counts
        // keyClicks types into the field emptied above, so it holds exactly "0571-1", and being
        // typed, it turns 保存 back on.
        QTest::keyClicks(w.edtPhone, QStringLiteral("0571-1"));
        QVERIFY(HasOption(w.dtbTheUnit->Enableds(), opSave));
        rec.Clear();
        // With unsaved text, 关闭 asks CloseQuestion. No answer is queued here.
        Click(w.dtbTheUnit, opClose);
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Text, TDataToolBar::CloseQuestion);
        QVERIFY(w.isVisible());   // No, the default, keeps it
        rec.Clear();
        // The window that stayed open still saves the correction, and Symbol.TheUnit follows at
        // once.
        Click(w.dtbTheUnit, opSave);
        QCOMPARE(rec.Last(), QStringLiteral("记录保存成功！"));
        QCOMPARE(InTable().value(0).Phone, QStringLiteral("0571-1"));
        QCOMPARE(Symbol.TheUnit.Phone, QStringLiteral("0571-1"));
    }

    // A clerk without 修改 on 本单位 is told so, nothing is written (not even to the log), and
    // what he typed stays; the data function refuses him too, whoever calls it.
    void refusedWithoutTheRight_data()
    {
        QTest::addColumn<int>("grants");
        QTest::newRow("no right at all") << 0;
        // Every right except 修改, so only that one is missing.
        QTest::newRow("all but 修改") << int(AllRights & ~RightBit(rtAlter));
    }

    void refusedWithoutTheRight()
    {
        QFETCH(int, grants);
        // A second clerk, whose rights on 本单位 are then set to this row's grants.
        TDeskFixture::LogIn(QStringLiteral("2"), QStringLiteral("王师傅"));
        TDeskFixture::Grant(FunctionName(TFunction::TheUnit), TRights(grants));
        // Log rows are counted first, so the end can show that the refusal added none.
        const qint64 logs = Pool->Execute(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG")).At(0, 0).AsInt64();
        TRecorder rec;
        {
            TfrmTheUnit w;
            w.show();
            w.edtName->setText(QStringLiteral("别人的厂"));
            Click(w.dtbTheUnit, opSave);
            QCOMPARE(rec.Texts(), QStringList{QStringLiteral("权限不足！")});
            QCOMPARE(w.edtName->text(), QStringLiteral("别人的厂"));
            QVERIFY(HasOption(w.dtbTheUnit->Enableds(), opSave));
            // A Yes is queued while the typed name is still unsaved, before w is destroyed at the
            // closing brace.
            rec.Answers.enqueue(TMsgAnswer::Yes);
        }
        // Called directly, without the window: the data function checks the right too and throws
        // TBillRefused.
        QVERIFY_THROWS_EXCEPTION(TBillRefused, SaveTheUnit(*Pool, {QStringLiteral("别人的厂"), {}, {}, {}}));
        // Logged back in as 管理员 before the checks, since neither init nor the later cases log in
        // again.
        TDeskFixture::LogIn(QStringLiteral("1"), QStringLiteral("管理员"));
        // value(0) gives a default TTheUnit if the table is empty, which Same would then reject.
        QVERIFY(Same(InTable().value(0), Stored));
        QCOMPARE(Pool->Execute(QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG")).At(0, 0).AsInt64(), logs);
    }

    // The menu item reaches the window through the module table, without a list.
    void openedThroughTheModuleTable()
    {
        TRecorder rec;
        // The module must exist and carry a window entry.
        const TModule* m = FindModule(TFunction::TheUnit);
        QVERIFY(m && m->Window);
        QString seen;
        // The zero-delay timer fires only once an event loop runs. The test relies on OpenModule
        // running one while the window is open; the lambda reads the name and rejects the window
        // so the call can return. If it fired later, seen would stay empty.
        QTimer::singleShot(0, [&seen] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<TfrmTheUnit*>(top); w && w->isVisible()) {
                    seen = w->edtName->text();
                    w->reject();
                }
        });
        // ModeNew with no list still opens the company window showing the stored name.
        QVERIFY(OpenModule(FunctionName(TFunction::TheUnit), ModeNew, nullptr));
        QCOMPARE(seen, Stored.TheUnitName);
        // No message at all is shown along the way.
        QVERIFY(rec.Messages.isEmpty());
    }
};

QTEST_MAIN(TestTheUnit)
#include "tst_theunit.moc"
