// The permission window as the administrator works in it, against a real database: the tree
// of departments and employees still employed, a row per function on a first visit, toggling by
// double click with the green of a grant, and the save of all rows at once.
#include "ConPool.h"
#include "DataTool.h"
#include "FbClient.h"
#include "Administrator.h"
#include "GlobalHead.h"
#include "Recorder.h"
#include "Right.h"
#include "StringGrid.h"
#include "DeskFixture.h"
#include "Values.h"
#include "Workstation.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

class TestRight : public QObject {
    Q_OBJECT
    TDeskFixture Desk;

    qint64 Insert(const QString& sql)
    {
        return Pool->Execute(sql + QStringLiteral(" RETURNING ID")).At(0, 0).AsInt64();
    }
    QString Text(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Pool->Execute(sql, params);
        return r.RowCount() ? r.At(0, 0).AsString() : QString();
    }
    static QTreeWidgetItem* Node(TfrmRight& w, const QString& department, const QString& name, int nth = 0)
    {
        for (int d = 0; d < w.tvEmployee->topLevelItemCount(); ++d) {
            QTreeWidgetItem* top = w.tvEmployee->topLevelItem(d);
            if (top->text(0) != department)
                continue;
            for (int e = 0; e < top->childCount(); ++e)
                if (top->child(e)->text(0) == name && nth-- == 0)
                    return top->child(e);
        }
        return nullptr;
    }
    static QStringList Names(TfrmRight& w)
    {
        QStringList out;
        for (int d = 0; d < w.tvEmployee->topLevelItemCount(); ++d) {
            QTreeWidgetItem* top = w.tvEmployee->topLevelItem(d);
            for (int e = 0; e < top->childCount(); ++e)
                out << top->text(0) + QLatin1Char('/') + top->child(e)->text(0);
        }
        return out;
    }

    qint64 Wu = 0, Zhang = 0, ZhangToo = 0, NoDepartment = 0;

private slots:
    void initTestCase()
    {
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        Desk.LogIn(QStringLiteral("1"), AdministratorName);
        Wu = Insert(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW, DEPARTMENT_ID) VALUES ('吴工', '', 1)"));
        Zhang = Insert(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW, DEPARTMENT_ID) VALUES ('Zhang', '', 2)"));
        ZhangToo =
            Insert(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW, DEPARTMENT_ID) VALUES ('ZHANG', '', 2)"));
        // Not listed: one who has left. One of no department comes under its own node.
        Insert(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW, DEPARTMENT_ID, STATUS) VALUES ('离职者', '', 1, 1)"));
        NoDepartment =
            Insert(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW, DEPARTMENT_ID) VALUES ('无部门', '', NULL)"));
        Pool->Execute(QStringLiteral("UPDATE TB_EMPLOYEE SET DEPARTMENT_ID = 1 WHERE EMPLOYEE_NAME = '管理员'"));
    }

    void cleanupTestCase() { Desk.TearDown(); }

    void treeListsWhoMayBeGranted()
    {
        TfrmRight w;
        QCOMPARE(Names(w), (QStringList{"维修部/吴工", "配件部/Zhang", "配件部/ZHANG", "（无部门）/无部门"}));
        // Every department, with or without people, and those of none last.
        QCOMPARE(w.tvEmployee->topLevelItemCount(), 5);
        QVERIFY(w.UserId().isEmpty());
        QCOMPARE(w.strgrdRight->RowCount(), 2);   // the captions and one blank row
        QCOMPARE(w.strgrdRight->Cells(TfrmRight::colFunction, 0), QStringLiteral("功能名称"));
    }

    // The first visit makes a row per function, all off, in the order of the functions; a
    // second visit makes none.
    void firstVisitMakesOneRowPerFunction()
    {
        TfrmRight w;
        w.tvEmployeeClick(Node(w, QStringLiteral("维修部"), QStringLiteral("吴工")));
        QCOMPARE(w.UserId(), QString::number(Wu));
        QCOMPARE(w.strgrdRight->RowCount(), RightCount + 1);
        const QStringList functions = FunctionNames();
        for (int r = 1; r <= RightCount; ++r) {
            QCOMPARE(w.strgrdRight->Cells(TfrmRight::colObjectType, r), QStringLiteral("命令按钮"));
            QCOMPARE(w.strgrdRight->Cells(TfrmRight::colFunction, r), functions[r - 1]);
            for (int c = TfrmRight::colRead; c <= TfrmRight::colDelete; ++c)
                QVERIFY(!w.Flag(c, r));
        }
        TfrmRight again;
        again.tvEmployeeClick(Node(again, QStringLiteral("维修部"), QStringLiteral("吴工")));
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT WHERE USER_ID = ?"), {TFbValue::FromInt(Wu)}),
                 QString::number(RightCount));
        // A department node loads nothing.
        again.tvEmployeeClick(again.tvEmployee->topLevelItem(0));
        QCOMPARE(again.UserId(), QString::number(Wu));
    }

    // A grant shows as a tick box, never as 0 or 1 to type over; a double click on the cell, a
    // click on the box or Space toggles it, shades it and gives 保存 back. Other columns stay.
    void ticksToggle_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("how");   // dblclick, box or space
        QTest::addColumn<bool>("before");
        QTest::newRow("删除 on, double click") << int(TfrmRight::colDelete) << "dblclick" << true;
        QTest::newRow("浏览 off, double click") << int(TfrmRight::colRead) << "dblclick" << false;
        QTest::newRow("新增 off, click on the box") << int(TfrmRight::colAppend) << "box" << false;
        QTest::newRow("修改 on, Space") << int(TfrmRight::colAlter) << "space" << true;
        QTest::newRow("功能名称 stays") << int(TfrmRight::colFunction) << "dblclick" << false;
        QTest::newRow("编号 stays") << int(TfrmRight::colID) << "dblclick" << false;
    }

    void ticksToggle()
    {
        QFETCH(int, col);
        QFETCH(QString, how);
        QFETCH(bool, before);
        TRecorder rec;
        TfrmRight w;
        w.show();
        w.tvEmployeeClick(Node(w, QStringLiteral("维修部"), QStringLiteral("吴工")));
        const bool grant = col >= TfrmRight::colRead && col <= TfrmRight::colDelete;
        const QString text = w.strgrdRight->Cells(col, 8);
        QTableWidgetItem* item = w.strgrdRight->item(7, col);
        QVERIFY(item);
        if (grant) {
            QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
            QVERIFY(!(item->flags() & Qt::ItemIsEditable));
            QCOMPARE(text, QString());   // a tick, no digit
            w.SetFlag(col, 8, before);
        }
        Click(w.dtbRight, opSave);   // saved: 保存 rests until a change
        QVERIFY(!w.dtbRight->Button(opSave)->isEnabled());
        rec.Clear();
        if (how == QLatin1String("dblclick")) {
            w.strgrdRightDblClick(col, 8);
        } else {
            w.strgrdRight->scrollToItem(item);
            w.strgrdRight->setCurrentItem(item);
            if (how == QLatin1String("space")) {
                QTest::keyClick(w.strgrdRight, Qt::Key_Space);
            } else {
                // The box sits at the cell's left, vertically centred.
                const QRect cell = w.strgrdRight->visualItemRect(item);
                QStyleOptionViewItem opt;
                opt.initFrom(w.strgrdRight);
                opt.rect = cell;
                opt.features |= QStyleOptionViewItem::HasCheckIndicator;
                const QRect box = w.strgrdRight->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt,
                                                                          w.strgrdRight);
                QTest::mouseClick(w.strgrdRight->viewport(), Qt::LeftButton, {}, box.center());
            }
        }
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        if (!grant) {
            QCOMPARE(w.strgrdRight->Cells(col, 8), text);
            QVERIFY(!w.dtbRight->Button(opSave)->isEnabled());
            return;
        }
        QCOMPARE(w.Flag(col, 8), !before);
        QCOMPARE(w.strgrdRight->item(7, col)->background().color() == TfrmRight::Granted, !before);
        QVERIFY(w.dtbRight->Button(opSave)->isEnabled());
        // Saved as the tick says.
        Click(w.dtbRight, opSave);
        static const char* const columns[] = {"IS_READ", "IS_APPEND", "IS_ALTER", "IS_DELETE"};
        QCOMPARE(Text(QStringLiteral("SELECT %1 FROM TB_RIGHT WHERE USER_ID = ? AND FUNCTION_NAME = ?")
                          .arg(QLatin1String(columns[col - TfrmRight::colRead])),
                      {TFbValue::FromInt(Wu), TestValues::T(w.strgrdRight->Cells(TfrmRight::colFunction, 8))}),
                 before ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // Save writes every row in one go; the employee's grants are his own, not his namesake's.
    // Someone without a department is granted rights as anyone is.
    void noDepartmentGetsRights()
    {
        TRecorder rec;
        TfrmRight w;
        w.show();
        w.tvEmployeeClick(Node(w, QStringLiteral("（无部门）"), QStringLiteral("无部门")));
        QCOMPARE(w.UserId(), QString::number(NoDepartment));
        QCOMPARE(w.strgrdRight->RowCount(), RightCount + 1);
        w.strgrdRightDblClick(TfrmRight::colRead, 1);
        Click(w.dtbRight, opSave);
        QCOMPARE(rec.Last(), QStringLiteral("操作成功！"));
        QCOMPARE(Text(QStringLiteral("SELECT SUM(IS_READ) FROM TB_RIGHT WHERE USER_ID = ?"),
                      {TFbValue::FromInt(NoDepartment)}),
                 QStringLiteral("1"));
    }

    void saveWritesAllRows()
    {
        TRecorder rec;
        TfrmRight w;
        w.show();
        w.tvEmployeeClick(Node(w, QStringLiteral("配件部"), QStringLiteral("ZHANG")));
        QCOMPARE(w.UserId(), QString::number(ZhangToo));
        for (int r = 1; r <= RightCount; ++r)
            w.strgrdRightDblClick(TfrmRight::colRead, r);
        w.strgrdRightDblClick(TfrmRight::colAppend, 8);   // 送修登记
        w.strgrdRightDblClick(TfrmRight::colDelete, 3);   // 供应商
        Click(w.dtbRight, opSave);
        QCOMPARE(rec.Last(), QStringLiteral("操作成功！"));
        QCOMPARE(Text(QStringLiteral("SELECT SUM(IS_READ) || '/' || SUM(IS_APPEND) || '/' || SUM(IS_ALTER) || '/' || "
                                     "SUM(IS_DELETE) FROM TB_RIGHT WHERE USER_ID = ?"),
                      {TFbValue::FromInt(ZhangToo)}),
                 QStringLiteral("%1/1/0/1").arg(RightCount));
        QCOMPARE(Text(QStringLiteral("SELECT IS_APPEND FROM TB_RIGHT WHERE USER_ID = ? AND FUNCTION_NAME = '送修登记'"),
                      {TFbValue::FromInt(ZhangToo)}),
                 QStringLiteral("1"));
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT WHERE USER_ID = ?"), {TFbValue::FromInt(Zhang)}),
                 QStringLiteral("0"));
        // Saved, 保存 rests until the next change.
        QVERIFY(!w.dtbRight->Button(opSave)->isEnabled());
        w.strgrdRightDblClick(TfrmRight::colAlter, 1);
        QVERIFY(w.dtbRight->Button(opSave)->isEnabled());
    }

    void saveWithoutAnEmployeeSaysSo()
    {
        TRecorder rec;
        TfrmRight w;
        w.show();
        const QString before = Text(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT"));
        Click(w.dtbRight, opSave);
        QCOMPARE(rec.Last(), NoEmployeeChosen);
        QCOMPARE(rec.Messages.last().Caption, QStringLiteral("警告"));
        QVERIFY(w.dtbRight->Button(opSave)->isEnabled());
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_RIGHT")), before);
    }
};

QTEST_MAIN(TestRight)
#include "tst_right.moc"
