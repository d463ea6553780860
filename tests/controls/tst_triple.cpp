// The lookup field against a real database: its list under or over the field, picking,
// searching with bound keywords, cancelling, and the events a window relies on.
#include "ConPool.h"
#include "DbFixture.h"
#include "Entry.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "Recorder.h"
#include "StringGrid.h"
#include "Triple.h"

#include <QMenu>
#include <QtTest>

// Every test uses one fixture database. Form owns the field under test, so a new form deletes the
// old one and its field. Before and After count the field's select events since the last MakeForm.
class TestTriple : public QObject {
    Q_OBJECT
    TDbFixture Db;
    std::unique_ptr<QWidget> Form;
    TTriple* Trp = nullptr;
    int Before = 0;
    int After = 0;

    // A window that lends the field a data set and takes it back, as every window does.
    void MakeForm(int top, const QString& dicName, int formHeight = 500)
    {
        // Replacing Form deletes the previous window and, as its child, the previous field, so Trp
        // always points at the current form's field.
        Form = std::make_unique<QWidget>();
        Form->resize(400, formHeight);
        Trp = new TTriple(Form.get());
        Trp->move(20, top);
        Trp->SetDicName(dicName);
        Before = After = 0;
        // Without this lend the field has nothing to list from; withoutADataSet covers that case.
        LendPoolDataSets(Trp);
        connect(Trp, &TTriple::OnBeforeSelect, this, [this](TTriple*) { ++Before; });
        connect(Trp, &TTriple::OnAfterSelect, this, [this](TTriple*) { ++After; });
        Form->show();
    }

    // Collects column 1, the names, of every list row. It starts at row 1 because row 0 is the
    // caption row; Cells takes the column first.
    QStringList Names() const
    {
        QStringList out;
        for (int r = 1; r < Trp->ListGrid()->RowCount(); ++r)
            out << Trp->ListGrid()->Cells(1, r);
        return out;
    }

private slots:
    void initTestCase()
    {
        // The field reads through the global Pool, so one is created if none exists yet, and the
        // fixture sets up on that same pool.
        if (!Pool)
            Pool = new TConPool();
        QVERIFY2(Db.SetUp(Pool), qPrintable(Db.Error()));
        // The names serve the search tests. "50%off" beside "5a0off" and "a_b" beside "axb" show
        // whether % and _ are matched as themselves rather than as wildcards. "O'Neil" carries a
        // quote and "规格甲" is Chinese text.
        for (const char* name : {"50%off", "5a0off", "a_b", "axb", "O'Neil", "规格甲"})
            Pool->Execute(QStringLiteral("INSERT INTO TB_STANDARD (STANDARD_NAME) VALUES (?)"),
                          {TFbValue::FromText(QString::fromUtf8(name))});
    }

    void cleanupTestCase()
    {
        // The form and its field are deleted before the fixture tears the database down.
        Form.reset();
        Db.TearDown();
    }

    void properties()
    {
        TTriple t;
        // A fresh field is 190 by 22 pixels, with caption 编号 and ID "1".
        QCOMPARE(t.size(), QSize(190, 22));
        QCOMPARE(t.Caption(), QStringLiteral("编号"));
        QCOMPARE(t.ID(), QStringLiteral("1"));
        QCOMPARE(t.focusPolicy(), Qt::StrongFocus);   // Tab reaches it; typing picks
        t.SetDicName(QStringLiteral("unit"));
        // The dictionary name is kept in upper case, so "unit" and "UNIT" name the same list.
        QCOMPARE(t.DicName(), QStringLiteral("UNIT"));
        t.SetText(QStringLiteral("ABC"));
        t.SetText(QStringLiteral("abc"));   // only the letter case differs: kept
        QCOMPARE(t.Text(), QStringLiteral("ABC"));
        t.SetCaption(QStringLiteral("接车人"));
        QCOMPARE(t.accessibleName(), QStringLiteral("接车人"));
        t.SetTextWidth(100);
        // The expected width adds the text width given here to a part that scales with the font's
        // average character width and fixed pixel parts.
        QCOMPARE(t.width(), 6 * t.fontMetrics().averageCharWidth() + 5 + 100 + 22 + 2);
    }

    void placement_data()
    {
        QTest::addColumn<int>("formHeight");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("listTop");
        QTest::addColumn<int>("listHeight");
        // Traced from these rows: the field is 22 high, so a downward list starts 2 below its
        // bottom (10 + 22 + 2 = 34). An upward one ends 2 above its top (450 − 200 − 2 = 248). The
        // height is at most 200.
        QTest::newRow("near the top: down") << 500 << 10 << 34 << 200;
        QTest::newRow("near the bottom: up, at most 200") << 500 << 450 << 248 << 200;
        QTest::newRow("more room above: up") << 500 << 300 << 300 - 200 - 2 << 200;
        // At top 239 there are 500 − 261 = 239 pixels below and 239 above, and the list still
        // opens downward. At top 240 there are 238 below and 240 above, so it opens upward.
        QTest::newRow("as much room below as above: down") << 500 << 239 << 263 << 200;
        QTest::newRow("one pixel more above: up") << 500 << 240 << 38 << 200;
        // In the 150-pixel window the downward list is cut at the window's edge (150 − 34 = 116).
        // The upward one gets the 100 pixels above the field and starts at 100 − 100 − 2 = −2.
        QTest::newRow("small window, down to its edge") << 150 << 10 << 34 << 116;
        QTest::newRow("small window, up as high as the room") << 150 << 100 << -2 << 100;
    }

    void placement()
    {
        QFETCH(int, formHeight);
        QFETCH(int, top);
        QFETCH(int, listTop);
        QFETCH(int, listHeight);
        MakeForm(top, QStringLiteral("unit"), formHeight);
        // Opening and closing the list makes one select cycle, with one OnBeforeSelect and one
        // OnAfterSelect, even with nothing picked.
        Trp->ButtonPressed();
        QVERIFY(Trp->ListGrid());
        // The list takes the field's left edge and width.
        QCOMPARE(Trp->ListGrid()->geometry(), QRect(20, listTop, Trp->width(), listHeight));
        QCOMPARE(Trp->ListGrid()->ColWidth(0), 50);
        // Row 0 is the caption row; its name column shows the field's caption.
        QCOMPARE(Trp->ListGrid()->Cells(1, 0), Trp->Caption());
        Trp->CloseList();
        QCOMPARE(Before, 1);
        QCOMPARE(After, 1);
    }

    void picksAndCancels()
    {
        MakeForm(10, QStringLiteral("UNIT"));
        Trp->ButtonPressed();
        // The list statement is built from the dictionary name: ID and the name column of the
        // matching table.
        QCOMPARE(Trp->ListStatement(), QStringLiteral("SELECT ID,UNIT_NAME FROM TB_UNIT"));
        QVERIFY(Names().contains(QStringLiteral("件")));
        // Names() starts at grid row 1, so the grid row is the name's index plus one.
        const int row = Names().indexOf(QStringLiteral("件")) + 1;
        Trp->ListGrid()->SetRow(row);
        const QString id = Trp->ListGrid()->Cells(0, row);
        Trp->Pick();
        QCOMPARE(Trp->ID(), id);
        QCOMPARE(Trp->Text(), QStringLiteral("件"));
        // Picking closes the list, after which the field reports no grid.
        QVERIFY(!Trp->ListGrid());
        QCOMPARE(After, 1);

        // 取消 leaves the choice and still ends the selection.
        Trp->ButtonPressed();
        Trp->ListGrid()->SetRow(1);
        // The fifth of the menu's five actions is 取消. Triggering it closes the list, keeps the
        // earlier choice, and still fires OnAfterSelect.
        QMenu* menu = Trp->ListMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 5);
        QCOMPARE(menu->actions()[4]->text(), QStringLiteral("取消"));
        menu->actions()[4]->trigger();
        QCOMPARE(Trp->ID(), id);
        QCOMPARE(Trp->Text(), QStringLiteral("件"));
        QCOMPARE(After, 2);

        // A row whose ID cell is empty picks "1".
        Trp->ButtonPressed();
        Trp->ListGrid()->SetRow(1);
        // Blanking row 1's ID cell shows that such a row falls back to ID "1", the field's
        // default.
        Trp->ListGrid()->SetCells(0, 1, QString());
        Trp->Pick();
        QCOMPARE(Trp->ID(), QStringLiteral("1"));
        // Three openings in this test give three select cycles.
        QCOMPARE(Before, 3);
        QCOMPARE(After, 3);
    }

    void withoutADataSet()
    {
        // No LendPoolDataSets here, so the field has no data set to list from.
        Form = std::make_unique<QWidget>();
        Form->resize(300, 300);
        Trp = new TTriple(Form.get());
        Trp->SetDicName(QStringLiteral("UNIT"));
        Trp->SetID(QStringLiteral("7"));
        Trp->OpenList();
        // With nothing to list, the grid still holds the caption row and one blank row. Picking
        // that blank row sets ID from 7 to "1" and clears the text.
        QCOMPARE(Trp->ListGrid()->RowCount(), 2);
        Trp->ListGrid()->SetRow(1);
        Trp->Pick();
        QCOMPARE(Trp->ID(), QStringLiteral("1"));
        QCOMPARE(Trp->Text(), QString());
    }

    void employeesAndSuppliersByTheSameRule()
    {
        MakeForm(10, QStringLiteral("EMPLOYEE"));
        Trp->ButtonPressed();
        // Only employees with STATUS = 0 whose name differs from a bound value are listed. This
        // keeps the built-in administrator out, as checked below.
        QCOMPARE(Trp->ListStatement(), QStringLiteral("SELECT ID,EMPLOYEE_NAME FROM TB_EMPLOYEE WHERE STATUS = 0 AND EMPLOYEE_NAME <> ?"));
        // The built-in administrator is nobody to pick for a record.
        QVERIFY2(!Names().contains(QStringLiteral("管理员")), qPrintable(Names().join(QLatin1Char(','))));
        Trp->CloseList();
        // A lower-case name switches the same field to another dictionary once its list is closed.
        Trp->SetDicName(QStringLiteral("supplier"));
        Trp->ButtonPressed();
        QCOMPARE(Trp->ListStatement(), QStringLiteral("SELECT ID,SUPPLIER_NAME FROM TB_SUPPLIER"));
        Trp->CloseList();
    }

    // The keyboard alone: typing opens the list narrowed to names containing the text,
    // Backspace widens it, the arrows move, Enter picks, Esc closes without picking; Enter on
    // nothing found picks nothing. 新增 is offered only to a window that adds entries.
    void keyboardPicks_data()
    {
        QTest::addColumn<QString>("keys");   // typed text; "↓" Down, "⌫" Backspace, "⏎" Enter, "⎋" Esc
        QTest::addColumn<QString>("typed");   // what the open list is narrowed by before the last key
        QTest::addColumn<QStringList>("names");   // the list before the last key
        QTest::addColumn<QString>("picked");   // the field's text at the end; "-" unchanged
        QTest::newRow("type and Enter") << "规格⏎" << "规格" << QStringList{"规格甲"} << "规格甲";
        // In "a_⌫↓⏎" the list is narrowed by "a" again when Enter comes. The empty names send the
        // check to the branch testing for a_b and axb without O'Neil, and "*" asks for the second
        // row's name.
        QTest::newRow("narrow, widen, arrow, Enter") << "a_⌫↓⏎" << "a" << QStringList() << "*";
        QTest::newRow("Esc keeps the entry") << "O'⎋" << "O'" << QStringList{"O'Neil"} << "-";
        // A search that finds nothing leaves one blank row, and Enter on it leaves the field as it
        // was.
        QTest::newRow("nothing found picks nothing") << "zzz⏎" << "zzz" << QStringList{""} << "-";
    }

    void keyboardPicks()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QString, picked);
        MakeForm(10, QStringLiteral("STANDARD"));
        // A known ID and text before typing let an unchanged field be told apart from a pick.
        Trp->SetID(QStringLiteral("2"));
        Trp->SetText(QStringLiteral("原来的"));
        // Key events reach the focused field only in the active window, so the test waits for it
        // before typing.
        QApplication::setActiveWindow(Form.get());
        Trp->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        QVERIFY(Trp->hasFocus());
        QStringList before;
        QString narrowed;
        for (int i = 0; i < keys.size(); ++i) {
            const QChar k = keys.at(i);
            // Just before the last key, the open list and the text narrowing it are recorded, to
            // compare with the data row afterwards.
            if (i == keys.size() - 1) {
                QVERIFY(Trp->ListGrid());
                before = Names();
                narrowed = Trp->Typed();
            }
            // Keys go to whichever widget has focus: the grid once typing has opened it, the field
            // otherwise. The check below shows focus moving to the grid.
            QWidget* target = Trp->ListGrid() ? static_cast<QWidget*>(Trp->ListGrid()) : Trp;
            QVERIFY2(target->hasFocus(), qPrintable(keys.left(i)));
            // The arrow, erase, return and escape symbols of the data become key presses. Every
            // other character is sent as typed text with no key code.
            if (k == QChar(0x2193))
                QTest::keyClick(target, Qt::Key_Down);
            else if (k == QChar(0x232B))
                QTest::keyClick(target, Qt::Key_Backspace);
            else if (k == QChar(0x23CE))
                QTest::keyClick(target, Qt::Key_Return);
            else if (k == QChar(0x238B))
                QTest::keyClick(target, Qt::Key_Escape);
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(k), Qt::NoModifier);
        }
        QCOMPARE(narrowed, typed);
        if (!names.isEmpty())
            QCOMPARE(before, names);
        else   // every name holding an "a", 50%off's row moved past by the arrow
            QVERIFY(before.contains(QStringLiteral("a_b")) && before.contains(QStringLiteral("axb"))
                    && !before.contains(QStringLiteral("O'Neil")));
        // Every row ends with the list closed, focus back on the field and exactly one
        // OnAfterSelect, whether Enter picked, Esc cancelled or nothing was found.
        QVERIFY(!Trp->ListGrid());
        QVERIFY(Trp->hasFocus());   // back on the field, to go on with Enter or Tab
        if (picked == QLatin1String("-")) {
            QCOMPARE(Trp->Text(), QStringLiteral("原来的"));
            QCOMPARE(Trp->ID(), QStringLiteral("2"));
        } else if (picked == QLatin1String("*")) {
            QCOMPARE(Trp->Text(), before.value(1));   // the second row, one Down from the first
            QVERIFY(Trp->ID() != QStringLiteral("2"));
        } else {
            QCOMPARE(Trp->Text(), picked);
            // The picked ID is looked up in TB_STANDARD, bound as text, to show that ID and text
            // came from the same row.
            QCOMPARE(Pool->Execute(QStringLiteral("SELECT STANDARD_NAME FROM TB_STANDARD WHERE ID = ?"),
                                   {TFbValue::FromText(Trp->ID())})
                         .At(0, 0)
                         .AsString(),
                     picked);
        }
        QCOMPARE(After, 1);
    }

    void newOnlyWhereEntriesAreAdded()
    {
        MakeForm(10, QStringLiteral("UNIT"));
        Trp->ButtonPressed();
        // With nothing connected to OnNewClick, 新增, the fourth menu action, is hidden.
        QVERIFY(!Trp->ListMenu()->actions()[3]->isVisible());
        Trp->CloseList();
        int added = 0;
        // The connection is made while the list is closed, and the list is then reopened, so
        // visibility is checked on a fresh open.
        connect(Trp, &TTriple::OnNewClick, this, [&added](TTriple*) { ++added; });
        Trp->ButtonPressed();
        QAction* add = Trp->ListMenu()->actions()[3];
        QCOMPARE(add->text(), QStringLiteral("新增"));
        QVERIFY(add->isVisible());
        add->trigger();
        QCOMPARE(added, 1);
        Trp->CloseList();
    }

    void searches_data()
    {
        QTest::addColumn<QStringList>("inputs");   // empty: the box is cancelled
        QTest::addColumn<QStringList>("names");
        QTest::newRow("percent as itself") << QStringList{"0%"} << QStringList{"50%off"};
        QTest::newRow("underscore as itself") << QStringList{"a_"} << QStringList{"a_b"};
        QTest::newRow("quote") << QStringList{"O'N"} << QStringList{"O'Neil"};
        QTest::newRow("chinese") << QStringList{"规格"} << QStringList{"规格甲"};
        QTest::newRow("no match") << QStringList{"zzz"} << QStringList{""};
    }

    void searches()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, names);
        MakeForm(10, QStringLiteral("STANDARD"));
        TRecorder rec;
        // Each queued input answers one input box in turn; an empty queue cancels the box.
        for (const QString& i : inputs)
            rec.Inputs.enqueue(i);
        Trp->ButtonPressed();
        const QStringList all = Names();
        Trp->Search();
        // One search asks exactly once, with caption 查询 and this prompt, and shows no message.
        QCOMPARE(rec.InputRequests.size(), 1);
        QCOMPARE(rec.InputRequests[0].Caption, QStringLiteral("查询"));
        QCOMPARE(rec.InputRequests[0].Prompt, QStringLiteral("请输入查询关键词"));
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(Names(), names);
        // 刷新 brings the full list back.
        Trp->RefreshList();
        QCOMPARE(Names(), all);
        Trp->CloseList();
    }

    void cancelledSearchListsAll()
    {
        MakeForm(10, QStringLiteral("STANDARD"));
        TRecorder rec;   // no input queued: the box is cancelled
        Trp->ButtonPressed();
        const QStringList all = Names();
        Trp->Search();
        QCOMPARE(Names(), all);
        // The six names inserted at the start are all in the unfiltered list, so it has at least
        // six.
        QVERIFY(all.size() >= 6);
        Trp->CloseList();
    }

    void refusedSearchKeepsTheListOpen()
    {
        MakeForm(10, QStringLiteral("STANDARD"));
        TRecorder rec;
        // This keyword is refused: the user sees one 错误 message and the list stays open with every
        // name. The selection ends only at CloseList, with one OnAfterSelect.
        rec.Inputs.enqueue(QStringLiteral("😀"));
        Trp->ButtonPressed();
        const QStringList all = Names();
        Trp->Search();
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Caption, QStringLiteral("错误"));
        QVERIFY(Trp->ListGrid());
        QCOMPARE(Names(), all);
        Trp->CloseList();
        QCOMPARE(After, 1);
    }
};

// QTEST_MAIN builds a widget application, which the field and its list need.
QTEST_MAIN(TestTriple)
#include "tst_triple.moc"
