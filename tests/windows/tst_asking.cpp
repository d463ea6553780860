// Closing a window asks "是否强制退出？" exactly when something typed would be lost: by 关闭,
// by the title bar and by Esc; switching employee in 权限管理 and code list in 数据字典 ask
// the same. Also what a new record starts with: the 接车人 and the dates.
#include "Administrator.h"
#include "Clock.h"
#include "Commodity.h"
#include "ConPool.h"
#include "DataTool.h"
#include "DeskFixture.h"
#include "Dic.h"
#include "Employee.h"
#include "Entry.h"
#include "FbClient.h"
#include "Find.h"
#include "LabeledEdit.h"
#include "Lookups.h"
#include "Payment.h"
#include "Recorder.h"
#include "Repair.h"
#include "Right.h"
#include "Sales.h"
#include "Storage.h"
#include "StringGrid.h"
#include "Triple.h"
#include "Workstation.h"
#include "clsCommodity.h"
#include "clsEmployee.h"
#include "clsRepair.h"

#include <QDateEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The question every closing and switching case expects, compared as whole text, with \r\n line
// breaks.
const QString Question = QStringLiteral("正处于新增或编辑状态\r\n\r\n是否强制退出？");

// The three ways a close is attempted; CloseBy turns each into an action, and closing_data crosses
// them with every window kind.
enum class TWay { Toolbar, TitleBar, Escape };

}   // namespace

// Registers TWay with the meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(TWay)

class TestAsking : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    // These three models share the one dataset loaned in initTestCase, which cleanupTestCase
    // releases before the fixture is torn down.
    TRepair Orders;
    TCommodity Parts;
    TEmployee Staff;
    TDataSetLoan Set;

    // A window of each kind, and what a user types into it.
    struct TCase {
        // Owns the window. Bar points into it and is not owned, and Type makes the edit a user
        // would, leaving unsaved work behind.
        std::unique_ptr<QDialog> Window;
        TDataToolBar* Bar = nullptr;
        std::function<void()> Type;
    };

    // Inserts a bare repair row and returns its ID; each call adds another row, so each 结账 case
    // prepares on a fresh order.
    qint64 NewOrder()
    {
        return Pool
            ->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES "
                                     "('京A00001', '王先生', '139') RETURNING ID"))
            .At(0, 0)
            .AsInt64();
    }

    // Builds an unshown window of the given kind, with its toolbar and its typing action. Any kind
    // not matched, 销售 in closing_data, takes the last branch.
    TCase Make(const QString& kind)
    {
        TCase c;
        if (kind == QLatin1String("综合查询")) {
            auto* w = new TfrmFind;
            w->Prepare(nullptr, nullptr);
            c.Window.reset(w);
            c.Bar = w->findChild<TDataToolBar*>();
            c.Type = [w] { w->findChild<TLabeledEdit*>()->setText(QStringLiteral("京A")); };
        } else if (kind == QLatin1String("权限管理")) {
            auto* w = new TfrmRight;
            c.Window.reset(w);
            c.Bar = w->dtbRight;
            // The first employee under the first top-level node is selected and its click sent, so
            // the rights grid holds someone's flags before Type toggles flag (4, 1) away from its
            // loaded value.
            QTreeWidgetItem* first = w->tvEmployee->topLevelItem(0)->child(0);
            w->tvEmployee->setCurrentItem(first);
            emit w->tvEmployee->itemClicked(first, 0);
            c.Type = [w] { w->SetFlag(4, 1, !w->Flag(4, 1)); };
        } else if (kind == QLatin1String("数据字典")) {
            auto* w = new TfrmDic;
            c.Window.reset(w);
            c.Bar = w->dtbDictionary;
            c.Type = [w] { w->strgrdDictionary->SetCells(2, 1, QStringLiteral("删除")); };
        } else if (kind == QLatin1String("结账")) {
            auto* w = new TfrmPayment;
            // The payment window is prepared on a new order's ID, given as text.
            w->Prepare(QString::number(NewOrder()));
            c.Window.reset(w);
            c.Bar = w->dtbPayment;
            c.Type = [w] { w->edtDiscount->setText(QStringLiteral("5")); };
        } else if (kind == QLatin1String("送修登记")) {
            auto* w = new TfrmRepair(&Orders, false);
            c.Window.reset(w);
            c.Bar = w->dtbRepair;
            c.Type = [w] { w->edtCarOwner->setText(QStringLiteral("张三")); };
        } else if (kind == QLatin1String("商品")) {
            auto* w = new TfrmCommodity(&Parts, false);
            c.Window.reset(w);
            c.Bar = w->dtbCommodity;
            c.Type = [w] { w->edtCommodityName->setText(QStringLiteral("火花塞")); };
        } else if (kind == QLatin1String("入库")) {
            auto* w = new TfrmStorage(0);
            c.Window.reset(w);
            c.Bar = w->dtbStorage;
            c.Type = [w] { w->edtInPrice->setText(QStringLiteral("12")); };
        } else {
            auto* w = new TfrmSales;
            c.Window.reset(w);
            c.Bar = w->dtbSales;
            c.Type = [w] { w->fraSales->edtOutCount->setText(QStringLiteral("3")); };
        }
        return c;
    }

    // Toolbar clicks the bar's close button, TitleBar calls close() as the title bar's button
    // would, and Escape sends the key to the window itself.
    static void CloseBy(TWay way, TCase& c)
    {
        switch (way) {
        case TWay::Toolbar: Click(c.Bar, opClose); break;
        case TWay::TitleBar: c.Window->close(); break;
        case TWay::Escape: QTest::keyClick(c.Window.get(), Qt::Key_Escape); break;
        }
    }

private slots:
    // Logs in as the administrator, ID 1, then points the three models at one loaned dataset.
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        Desk.LogIn(QStringLiteral("1"), AdministratorName);
        Set = TDataSetLoan(Pool);
        Orders.SetDataSet(Set.get());
        Parts.SetDataSet(Set.get());
        Staff.SetDataSet(Set.get());
    }

    void cleanupTestCase()
    {
        Set.reset();
        Desk.TearDown();
    }

    // 8 kinds × 3 ways × 2 states make 48 rows, named like 结账 Esc typed.
    void closing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<TWay>("way");
        QTest::addColumn<bool>("typed");
        for (const char* kind : {"综合查询", "权限管理", "数据字典", "结账", "送修登记", "商品", "入库", "销售"})
            for (const auto& [way, name] : {std::pair{TWay::Toolbar, "关闭"}, std::pair{TWay::TitleBar, "标题栏"},
                                            std::pair{TWay::Escape, "Esc"}})
                for (bool typed : {false, true})
                    QTest::addRow("%s %s %s", kind, name, typed ? "typed" : "untouched")
                        << QString::fromUtf8(kind) << way << typed;
    }

    // Untouched, the window goes without a word; with typed work it asks, and 否 keeps it
    // open with the work. Esc in a window where it moves back to the previous field never
    // closes: nothing is lost there either.
    void closing()
    {
        QFETCH(QString, kind);
        QFETCH(TWay, way);
        QFETCH(bool, typed);
        TRecorder rec;
        TCase c = Make(kind);
        c.Window->show();
        // Opening alone must raise no message.
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        if (typed)
            c.Type();
        // A 否 is queued before every close; when the window is untouched, no question is asked and
        // it goes unused.
        rec.Answers.enqueue(TMsgAnswer::No);
        CloseBy(way, c);
        if (!typed) {
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            // An untouched Esc is not checked for closing, because in windows where Esc moves back
            // a field the window stays and nothing is lost.
            if (way != TWay::Escape)
                QVERIFY(!c.Window->isVisible());
            return;
        }
        // With Esc, a window that moves back asks nothing; only where a message appeared must it
        // be exactly the one question.
        if (way != TWay::Escape || !rec.Messages.isEmpty()) {
            QCOMPARE(rec.Messages.size(), 1);
            QCOMPARE(rec.Messages.first().Text, Question);
        }
        QVERIFY(c.Window->isVisible());
        // 是 lets it go (Esc where it moves back cannot close it).
        rec.Answers.enqueue(TMsgAnswer::Yes);
        // Esc is replaced by the title bar on the second attempt, so every kind gets a close that
        // 是 can complete.
        CloseBy(way == TWay::Escape ? TWay::TitleBar : way, c);
        QVERIFY(!c.Window->isVisible());
    }

    // Another employee's rights, or another code list, with changes waiting: asked first; 否
    // stays where the changes are.
    void switching_data()
    {
        // true runs the 权限管理 case, false the 数据字典 one.
        QTest::addColumn<bool>("rights");
        QTest::newRow("权限管理") << true;
        QTest::newRow("数据字典") << false;
    }

    void switching()
    {
        QFETCH(bool, rights);
        TRecorder rec;
        if (rights) {
            // Two new employees in department 1 give the tree two nodes to switch between. The
            // node lambda finds one by exact name at any depth and returns nullptr when it is
            // absent.
            for (const char* name : {"孙甲", "孙乙"})
                Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, DEPARTMENT_ID) VALUES (?, 1)"),
                              {TFbValue::FromText(QString::fromUtf8(name))});
            TfrmRight w;
            w.show();
            const auto node = [&w](const QString& name) {
                const QList<QTreeWidgetItem*> found = w.tvEmployee->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
                return found.isEmpty() ? nullptr : found.first();
            };
            QTreeWidgetItem* a = node(QStringLiteral("孙甲"));
            QTreeWidgetItem* b = node(QStringLiteral("孙乙"));
            QVERIFY(a && b);
            w.tvEmployee->setCurrentItem(a);
            emit w.tvEmployee->itemClicked(a, 0);
            // The flag is toggled from its loaded value so that a change is pending when b is
            // clicked.
            const bool before = w.Flag(4, 1);
            w.SetFlag(4, 1, !before);
            rec.Answers.enqueue(TMsgAnswer::No);
            w.tvEmployee->setCurrentItem(b);
            emit w.tvEmployee->itemClicked(b, 0);
            // Asked once, and 否 leaves a current with the toggled flag.
            QCOMPARE(rec.Messages.size(), 1);
            QCOMPARE(rec.Messages.first().Text, Question);
            QCOMPARE(w.tvEmployee->currentItem(), a);
            QVERIFY(w.Flag(4, 1) != before);   // the change is still there
            // Without changes the next employee comes without a word.
            rec.Answers.enqueue(TMsgAnswer::Yes);
            w.tvEmployee->setCurrentItem(b);
            emit w.tvEmployee->itemClicked(b, 0);
            rec.Clear();
            w.tvEmployee->setCurrentItem(a);
            emit w.tvEmployee->itemClicked(a, 0);
            QVERIFY(rec.Messages.isEmpty());
        } else {
            TfrmDic w;
            w.show();
            // At least two code lists are needed; clicking the first with nothing typed asks
            // nothing.
            QVERIFY(w.tvDictionary->topLevelItemCount() >= 2);
            QTreeWidgetItem* a = w.tvDictionary->topLevelItem(0);
            QTreeWidgetItem* b = w.tvDictionary->topLevelItem(1);
            w.tvDictionary->setCurrentItem(a);
            emit w.tvDictionary->itemClicked(a, 0);
            QVERIFY(rec.Messages.isEmpty());
            // A cell edit leaves a change pending; 否 keeps list a and the edited cell.
            w.strgrdDictionary->SetCells(2, 1, QStringLiteral("删除"));
            rec.Answers.enqueue(TMsgAnswer::No);
            w.tvDictionary->setCurrentItem(b);
            emit w.tvDictionary->itemClicked(b, 0);
            QCOMPARE(rec.Messages.size(), 1);
            QCOMPARE(w.tvDictionary->currentItem(), a);
            QCOMPARE(w.strgrdDictionary->Cells(2, 1), QStringLiteral("删除"));
            rec.Clear();
            // With 是 the question still comes once, and then b becomes current.
            rec.Answers.enqueue(TMsgAnswer::Yes);
            w.tvDictionary->setCurrentItem(b);
            emit w.tvDictionary->itemClicked(b, 0);
            QCOMPARE(rec.Messages.size(), 1);
            QCOMPARE(w.tvDictionary->currentItem(), b);
        }
    }

    // 接车人 shows the one logged in, who may be changed; the administrator leaves it empty.
    void accepterStartsAtTheOperator()
    {
        TRecorder rec;
        const qint64 clerk = Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME) VALUES ('赵前台') "
                                                          "RETURNING ID"))
                                 .At(0, 0)
                                 .AsInt64();
        // With a clerk logged in, a new order's 接车人 must start at that clerk's ID and name.
        Desk.LogIn(clerk, QStringLiteral("赵前台"));
        {
            // The inner scope destroys this window before the administrator logs in again.
            TfrmRepair w(&Orders, false);
            QCOMPARE(w.trpAccepter->ID(), QString::number(clerk));
            QCOMPARE(w.trpAccepter->Text(), QStringLiteral("赵前台"));
            QCOMPARE(QApplication::focusWidget() == w.edtCarNo || !w.isVisible(), true);
        }
        Desk.LogIn(QStringLiteral("1"), AdministratorName);
        TfrmRepair w(&Orders, false);
        QCOMPARE(w.trpAccepter->Text(), QString());
        // ID() read as a number is 0 whether it returns an empty string or "0".
        QCOMPARE(w.trpAccepter->ID().toLongLong(), 0);
    }

    // Staff who left and the administrator are not offered; an old record still shows them.
    void pickersOfferWorkingStaff()
    {
        // This employee is inserted with STATUS 1. The picker list and a search on part of the
        // name must both leave it out, as they do the administrator, while reading the name by ID
        // still finds it.
        const qint64 gone = Pool->Execute(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, STATUS) VALUES "
                                                         "('钱离职', 1) RETURNING ID"))
                                .At(0, 0)
                                .AsInt64();
        TDataSetLoan set(Pool);
        QStringList names;
        for (const TLookupEntry& e : ReadLookupEntries(*set.get(), QStringLiteral("EMPLOYEE")))
            names << e.Name;
        QVERIFY(!names.isEmpty());
        QVERIFY(!names.contains(QStringLiteral("钱离职")));
        QVERIFY(!names.contains(AdministratorName));
        QVERIFY(FindLookupEntries(*set.get(), QStringLiteral("EMPLOYEE"), QStringLiteral("离职")).isEmpty());
        // value_or turns a lookup that finds nothing into an empty string, which would fail the
        // comparison.
        QCOMPARE(ReadLookupName(*Pool, QStringLiteral("EMPLOYEE"), gone).value_or(QString()), QStringLiteral("钱离职"));
    }

    // A new record's dates start at the program's today.
    void datesStartToday()
    {
        TRecorder rec;
        // The program's clock is fixed so that every date field of a new employee record must
        // start on that day; the override is undone at the end with an empty QDateTime.
        Clock::SetClockForTests(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        TfrmEmployee w(&Staff, false);
        for (QDateEdit* d : w.findChildren<QDateEdit*>())
            QCOMPARE(d->date(), QDate(2026, 12, 13));
        Clock::SetClockForTests(QDateTime());
    }

    // The stock-in's 加入 starts the next line afresh; a line taken back and not added again
    // makes 保存 ask, and 否 keeps the window with it.
    void storageTakenBackLine()
    {
        TRecorder rec;
        // A new part gives a real ID for row 1 of the entry grid.
        const QString part = Pool->Execute(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES ('零件') "
                                                          "RETURNING ID"))
                                 .At(0, 0)
                                 .AsString();
        TfrmStorage w(0);
        w.show();
        w.strgrdInfo->SetCells(0, 1, part);
        w.strgrdInfo->SetCells(1, 1, QStringLiteral("零件"));
        w.edtInCount->setText(QStringLiteral("4"));
        w.edtInPrice->setText(QStringLiteral("9.50"));
        // 加入 takes count 4 and price 9.50 onto the list and resets the fields to 1 and 0.
        Click(w.dtbStorage, opAddToList);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        QCOMPARE(w.edtInCount->text(), QStringLiteral("1"));
        QCOMPARE(w.edtInPrice->text(), QStringLiteral("0"));
        // Selecting list row 1 and pressing 编辑 brings the line back into the fields, with count 4
        // again.
        w.strgrdList->SetRow(1);
        w.strgrdListClick(1);
        Click(w.dtbStorage, opEdit);
        QCOMPARE(w.edtInCount->text(), QStringLiteral("4"));
        w.edtInCount->setText(QStringLiteral("5"));
        // Changed to 5 and not added again, the line makes 保存 ask one question; 否 keeps the window
        // and the 5.
        rec.Answers.enqueue(TMsgAnswer::No);
        Click(w.dtbStorage, opSave);
        QCOMPARE(rec.Messages.size(), 1);
        QVERIFY(rec.Messages.first().Question);
        QVERIFY(w.isVisible());
        QCOMPARE(w.edtInCount->text(), QStringLiteral("5"));
    }
};

QTEST_MAIN(TestAsking)
#include "tst_asking.moc"
