// Enter and Esc in every window that moves through its fields by them, against a real
// database: Enter goes to the next field in tab order without reaching the field, Esc goes
// back without closing the window. Fields are named by what the user reads beside them.
#include "ConPool.h"
#include "DataHead.h"
#include "Employee.h"
#include "GlobalHead.h"
#include "Payment.h"
#include "Repair.h"
#include "Sales.h"
#include "Storage.h"
#include "Supplier.h"
#include "TestDb.h"
#include "TesselonHead.h"
#include "Workstation.h"
#include "clsEmployee.h"
#include "clsRepair.h"
#include "clsSupplier.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The field read as the caption beside it (or a check box's own text).
QWidget* FieldNamed(QWidget* window, const QString& name)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisible())
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(w);
        if (w->accessibleName() == name || (button && button->text() == name))
            return w;
    }
    return nullptr;
}

// What a key passed on to the field would change: the text of a line edit, date or text area,
// a grid's current cell.
QString Content(QWidget* field)
{
    if (auto* e = qobject_cast<QLineEdit*>(field))
        return e->text();
    if (auto* d = qobject_cast<QAbstractSpinBox*>(field))
        return d->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(field))
        return t->toPlainText();
    if (auto* v = qobject_cast<QAbstractItemView*>(field))
        return QStringLiteral("%1,%2").arg(v->currentIndex().row()).arg(v->currentIndex().column());
    return QString();
}

}   // namespace

class TestEnter : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestDb> Db;
    std::unique_ptr<QTemporaryDir> Folder;
    TDataSet* Set = nullptr;
    std::unique_ptr<TEmployee> Employees;
    std::unique_ptr<TSupplier> Suppliers;
    std::unique_ptr<TRepair> Repairs;
    qint64 Order = 0;   // unpaid, for the checkout

    std::unique_ptr<QDialog> Open(const QString& title)
    {
        if (title == QStringLiteral("人事档案"))
            return std::make_unique<TfrmEmployee>(Employees.get(), false);
        if (title == QStringLiteral("供应商"))
            return std::make_unique<TfrmSupplier>(Suppliers.get(), false);
        if (title == QStringLiteral("送修登记")) {
            auto w = std::make_unique<TfrmRepair>(Repairs.get(), false);
            w->mmoFault->setPlainText(QStringLiteral("漏油"));
            return w;
        }
        if (title == QStringLiteral("结账")) {
            auto w = std::make_unique<TfrmPayment>();
            w->Prepare(QString::number(Order));
            return w;
        }
        if (title == QStringLiteral("配件入库"))
            return std::make_unique<TfrmStorage>();
        if (title == QStringLiteral("配件销售"))
            return std::make_unique<TfrmSales>();
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(WriteTestSettings(*Folder));
        QVERIFY(StartUp(Folder->path()));
        WorkAsOwner();
        Tesselon::SetLibraryDir(QCoreApplication::applicationDirPath());
        Db = std::make_unique<TTestDb>();
        QVERIFY2(Db->Ok(), qPrintable(Db->Error()));
        Pool->Open(Db->Location());
        Symbol.User.ID = QStringLiteral("1");
        Set = Pool->GetDataSet();
        Employees = std::make_unique<TEmployee>();
        Suppliers = std::make_unique<TSupplier>();
        Repairs = std::make_unique<TRepair>();
        for (TData* list : {static_cast<TData*>(Employees.get()), static_cast<TData*>(Suppliers.get()),
                            static_cast<TData*>(Repairs.get())})
            list->SetDataSet(Set);
        Order = Pool->Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES "
                                             "('京A00001', '王先生', '139') RETURNING ID"))
                    .At(0, 0)
                    .AsInt64();
    }

    void cleanupTestCase()
    {
        Employees.reset();
        Suppliers.reset();
        Repairs.reset();
        Pool->FreeDataSet(Set);
        Pool->Close();
    }

    void enterMovesOnEscMovesBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");   // the field after it in tab order
        QTest::newRow("TfrmEmployee") << "人事档案"
                                      << "姓名"
                                      << "性别";
        QTest::newRow("TfrmEmployee drop-down") << "人事档案"
                                                << "性别"
                                                << "联系电话";
        QTest::newRow("TfrmSupplier") << "供应商"
                                      << "单位名称"
                                      << "联系电话";
        // Row by row: the plate and the name, then the accepter and the phone.
        QTest::newRow("TfrmRepair") << "送修登记"
                                    << "客户姓名"
                                    << "接车人";
        // The fault takes no line break from Enter.
        QTest::newRow("TfrmRepair fault") << "送修登记"
                                          << "故障描述"
                                          << "保存同时打印单据";
        QTest::newRow("TfrmPayment") << "结账"
                                     << "查询商品"
                                     << "销售数量";
        QTest::newRow("TfrmStorage") << "配件入库"
                                     << "查询商品"
                                     << "进货数量";
        // A grid is left, not stepped through cell by cell; after the last field comes the first,
        // the supplier's pick-box at the top.
        QTest::newRow("TfrmStorage grid") << "配件入库"
                                          << "入库清单"
                                          << "供应商";
        QTest::newRow("TfrmStorage pick-box") << "配件入库"
                                              << "供应商"
                                              << "采购员";
        QTest::newRow("TfrmSales") << "配件销售"
                                   << "查询商品"
                                   << "销售数量";
        QTest::newRow("TfrmSales grid") << "配件销售"
                                        << "配件清单"
                                        << "查询商品";
    }

    void enterMovesOnEscMovesBack()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, next);
        std::unique_ptr<QDialog> w = Open(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), window);
        w->show();
        QApplication::setActiveWindow(w.get());
        QWidget* from = FieldNamed(w.get(), field);
        QWidget* to = FieldNamed(w.get(), next);
        QVERIFY2(from, qPrintable(field));
        QVERIFY2(to, qPrintable(next));
        int returned = 0;   // a line edit given Enter says so
        if (auto* edit = qobject_cast<QLineEdit*>(from))
            connect(edit, &QLineEdit::returnPressed, w.get(), [&returned] { ++returned; });
        for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
            from->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), from);
            const QString held = Content(from);
            QTest::keyClick(from, enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCOMPARE(QApplication::focusWidget(), to);
            QCOMPARE(Content(from), held);
            QCOMPARE(returned, 0);
            const QString nextHeld = Content(to);
            QTest::keyClick(to, Qt::Key_Escape);
            QCOMPARE(QApplication::focusWidget(), from);
            QCOMPARE(Content(to), nextHeld);
            QVERIFY(w->isVisible());   // Esc moves back, it does not close
        }
    }

    // A date reached by Enter is stepped through year, month and day, as Tab does, and left on
    // the Enter after the day; what it holds stays as it was.
    void enterStepsThroughADate()
    {
        std::unique_ptr<QDialog> w = Open(QStringLiteral("人事档案"));
        w->show();
        QApplication::setActiveWindow(w.get());
        QWidget* before = FieldNamed(w.get(), QStringLiteral("学历"));
        QWidget* date = FieldNamed(w.get(), QStringLiteral("出生日期"));
        QWidget* after = FieldNamed(w.get(), QStringLiteral("入职日期"));
        QVERIFY(before && date && after);
        before->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), before);
        QTest::keyClick(before, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), date);
        const QString held = Content(date);
        for (int part = 1; part < 3; ++part) {
            QTest::keyClick(date, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), date);
        }
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(Content(date), held);
    }
};

QTEST_MAIN(TestEnter)
#include "tst_enter.moc"
