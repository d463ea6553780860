// The four record windows (employee, part, supplier, tool) as a user works in them, against a
// real database: what a save stores, what it refuses before anything is written, filling on
// edit, lookups whose entry went away, records deleted meanwhile.
#include "Clock.h"
#include "Commodity.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "Employee.h"
#include "Entry.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "Recorder.h"
#include "Supplier.h"
#include "DeskFixture.h"
#include "TesselonHead.h"
#include "Tool.h"
#include "Triple.h"
#include "Workstation.h"
#include "clsCommodity.h"
#include "clsEmployee.h"
#include "clsSupplier.h"
#include "clsTool.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each row that expects the refusal for characters that cannot be saved builds its message with
// unfit(), which ends with this very character. The character is typed as a whole part name and
// after other text in a supplier memo.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// Builds the texts at and just past a field's limit. For example, 64 copies of one Chinese
// character give a 64-character name, which the supplier window must store, while 65 copies must
// be refused.
QString Repeat(const QString& s, int n)
{
    return s.repeated(n);
}

// Finds a labelled edit by the caption the user sees, so the data-driven tests can reach fields of
// four different windows from the same row data. The search covers all descendants, and the first
// match is returned. When no caption matches, the result is nullptr, so a caller must check it
// before use.
TLabeledEdit* EditCaptioned(QWidget* w, const QString& caption)
{
    for (TLabeledEdit* e : w->findChildren<TLabeledEdit*>())
        if (e->Caption() == caption)
            return e;
    return nullptr;
}

}   // namespace

// Each slot builds a real window over a list source that uses the shared data set. It clicks 保存
// through the toolbar and then reads the tables back through Pool. Most slots delete the rows they
// add, so names and counts stay free for the slots that follow.
class TestRecords : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    // This data set is lent to every list source the tests create. It is built from Pool in
    // initTestCase and reset in cleanupTestCase before Desk.TearDown, which is the reverse of the
    // setup order.
    TDataSetLoan Set;

    // Returns the first column of the first row as text. When no row comes back, the result is an
    // empty string, so a missing record compares equal to an empty expectation instead of reading
    // a row that does not exist.
    QString Text(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Pool->Execute(sql, params);
        return r.RowCount() ? r.At(0, 0).AsString() : QString();
    }
    // The table name is joined into the statement as text, not bound as a parameter. Only the
    // fixed table names of these tests are passed here. The count travels as text through Text and
    // is turned back into a number.
    qint64 Count(const QString& table) { return Text(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
    // Adds RETURNING ID to the given INSERT and reads the first cell, so the statement must insert
    // one row. The tests use the returned ID to filter lists and to delete afterwards.
    qint64 NewId(const QString& insert)
    {
        return Pool->Execute(insert + QStringLiteral(" RETURNING ID")).At(0, 0).AsInt64();
    }

    // The list source opened on the one record, as the main window has it before 编辑.
    template <class T> std::unique_ptr<T> ListOn(qint64 id)
    {
        auto list = std::make_unique<T>();
        list->SetDataSet(Set.get());
        // Binding the ID as a parameter narrows the list to the one record. A window built with
        // true then reads its fields from that current row.
        list->SetFilter(QStringLiteral("ID = ?"), {TFbValue::FromInt(id)});
        list->Open();
        return list;
    }
    template <class T> std::unique_ptr<T> EmptyList()
    {
        // The list is left unopened. A window built over it with false starts a new record, and
        // afterwards the test only looks at the values the list holds.
        auto list = std::make_unique<T>();
        list->SetDataSet(Set.get());
        return list;
    }

private slots:
    void initTestCase()
    {
        // If initTestCase fails, QtTest runs no test function. Every slot needs the fixture's
        // database, so a failed setup stops the run and reports the fixture's error text.
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        // The library directory is set to the test binary's folder before any window is built.
        Tesselon::SetLibraryDir(QCoreApplication::applicationDirPath());
        // Set is built from Pool only after the fixture is up.
        Set = TDataSetLoan(Pool);
    }

    void cleanupTestCase()
    {
        // The data set is released before the fixture tears down.
        Set.reset();
        Desk.TearDown();
    }

    // A new employee with only a name: the drop-downs' defaults, the lookups' starting
    // entries and the pickers' dates; the default password.
    void employeeWithOnlyAName()
    {
        // rec.Messages collects every message the window shows during this slot. An empty list
        // after the click means the save met no refusal and no warning.
        TRecorder rec;
        auto list = EmptyList<TEmployee>();
        TfrmEmployee w(list.get(), false);
        w.show();
        // Before anything is typed, the post and department lookups already hold their starting
        // entries. The post is checked by both its ID and its shown name.
        QCOMPARE(w.trpPost->ID(), QStringLiteral("1"));
        QCOMPARE(w.trpPost->Text(), QStringLiteral("经理"));   // what ID 1 stands for
        QCOMPARE(w.trpDepartment->Text(), QStringLiteral("维修部"));
        w.edtEmployeeName->setText(QStringLiteral("李四"));
        // The save goes through the toolbar the way a click does, so the window's checks, the
        // write and the accept run in the same order as for a user.
        Click(w.dtbEmployee, opSave);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        // Accepted means the save finished and closed the dialog. A refusal would leave the dialog
        // open.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The subquery joins the password row as KIND/MUST_CHANGE, so a single cell checks both
        // values. If no password row exists, that cell is empty and the comparison fails.
        const TFbResult r = Pool->Execute(
            QStringLiteral("SELECT SEX, EDUCATION, STATUS, OFFICE_TYPE, POST_ID, DEPARTMENT_ID, BIRTHDAY, ENTRY_DATE, "
                           "(SELECT P.KIND || '/' || P.MUST_CHANGE FROM TB_PASSWORD P WHERE P.EMPLOYEE_ID = E.ID) "
                           "FROM TB_EMPLOYEE E WHERE EMPLOYEE_NAME = '李四'"));
        QCOMPARE(r.RowCount(), 1);
        const QString today = Clock::Today().toString(QStringLiteral("yyyy-MM-dd"));   // the pickers start today
        // The default password, salted, to be changed at the first login.
        const QStringList expected = {"0", "4", "0", "0", "1", "1", today, today, "2/1"};
        // The columns are compared in SELECT order. The expected values are sex 0, education 4,
        // status 0, office type 0, post 1, department 1, both dates as today, and the password as
        // kind 2 with must-change 1.
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(r.At(0, c).AsString(), expected[c]);
        QCOMPARE(list->GetValue(QStringLiteral("EMPLOYEE_NAME")), QString());   // values cleared
    }

    // Each row names a drop-down by its accessible name, one of its items, and the number the
    // column must hold after the save. The rows 小学 and 博士 check that the stored number is the
    // item's code (0 and 7), not its position in the box.
    void employeeChoicesStoreTheirNumbers_data()
    {
        QTest::addColumn<QString>("choice");   // the drop-down's caption
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("女") << "性别" << "女" << "SEX" << "1";
        QTest::newRow("小学 is 0") << "学历" << "小学" << "EDUCATION" << "0";
        QTest::newRow("博士 is 7") << "学历" << "博士" << "EDUCATION" << "7";
        QTest::newRow("其他") << "就职类型" << "其他" << "OFFICE_TYPE" << "3";
        QTest::newRow("离职") << "状态" << "离职" << "STATUS" << "1";
    }

    void employeeChoicesStoreTheirNumbers()
    {
        QFETCH(QString, choice);
        QFETCH(QString, item);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        TRecorder rec;
        auto list = EmptyList<TEmployee>();
        TfrmEmployee w(list.get(), false);
        // The name is 选 followed by the first three letters of the column, for example 选SEX or
        // 选EDU. The two education rows share a name, which works because each row deletes its
        // employee at the end.
        w.edtEmployeeName->setText(QStringLiteral("选") + column.left(3));
        QComboBox* box = nullptr;
        // Drop-downs are found by accessible name rather than by member, so one data table covers
        // all four boxes. If two boxes shared the name, the last match would win.
        for (QComboBox* b : w.findChildren<QComboBox*>())
            if (b->accessibleName() == choice)
                box = b;
        QVERIFY(box);
        // findText returns -1 for an item the box lacks, and setCurrentIndex(-1) leaves the box
        // with no choice. The next check catches that case, so the row never saves an empty
        // choice.
        box->setCurrentIndex(box->findText(item));
        QVERIFY(box->currentIndex() >= 0);
        Click(w.dtbEmployee, opSave);
        QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        // A column name cannot be bound as a parameter, so it is formatted into the statement. The
        // employee name is bound.
        QCOMPARE(Text(QStringLiteral("SELECT %1 FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = ?").arg(column),
                      {TFbValue::FromText(w.edtEmployeeName->text())}),
                 stored);
        // The employee is deleted by the name just saved, so the next row can save its own.
        Pool->Execute(QStringLiteral("DELETE FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = ?"),
                      {TFbValue::FromText(w.edtEmployeeName->text())});
    }

    // Edit fills the window from the record; a date never stored opens as 1900-01-01, a code
    // the list has no item for keeps its number, and saving unchanged stores what was there.
    void employeeEditShowsAndKeepsTheRecord_data()
    {
        QTest::addColumn<QString>("birthday");   // SQL value
        QTest::addColumn<QString>("pickerShows");
        QTest::addColumn<int>("education");
        QTest::addColumn<QString>("educationShows");
        QTest::addColumn<QString>("post");   // SQL value
        // Birthday and post are pasted into the INSERT as SQL text, so NULL arrives as a real
        // NULL. education is the stored number, and educationShows is the item the box must
        // display for that number.
        QTest::newRow("dates never stored") << "NULL" << "1900-01-01" << 4 << "大专" << "2";
        QTest::newRow("the empty date") << "DATE '1900-01-01'" << "1900-01-01" << 0 << "小学" << "3";
        QTest::newRow("a real date") << "DATE '1985-03-09'" << "1985-03-09" << 7 << "博士" << "2";
        QTest::newRow("education 其他 has no item") << "DATE '1990-12-31'" << "1990-12-31" << 8 << "其他" << "2";
        QTest::newRow("no post") << "DATE '1990-12-31'" << "1990-12-31" << 5 << "本科" << "NULL";
    }

    void employeeEditShowsAndKeepsTheRecord()
    {
        QFETCH(QString, birthday);
        QFETCH(QString, pickerShows);
        QFETCH(int, education);
        QFETCH(QString, educationShows);
        QFETCH(QString, post);
        TRecorder rec;
        // ENTRY_DATE is inserted as NULL in every row, so each row also checks the entry-date
        // picker. The other columns carry fixed values that are compared once after opening and
        // again after saving.
        const qint64 id = NewId(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW, SEX, BIRTHDAY, EDUCATION, "
                                               "ID_CODE, STATUS, ENTRY_DATE, OFFICE_TYPE, POST_ID, DEPARTMENT_ID, PHONE, "
                                               "ADDRESS, MEMO) VALUES ('老周', 'x', 1, %1, %2, '110105198503090011', 0, "
                                               "NULL, 2, %3, 2, '139', '北京', '夜班')")
                                    .arg(birthday)
                                    .arg(education)
                                    .arg(post));
        auto list = ListOn<TEmployee>(id);
        {
            // The window lives in its own block, so it is destroyed before the table is read back
            // below.
            TfrmEmployee w(list.get(), true);
            w.show();
            // RecordId is taken from the opened list's current row, so it must equal the ID
            // returned by the INSERT.
            QCOMPARE(w.RecordId(), int(id));
            QCOMPARE(w.edtEmployeeName->text(), QStringLiteral("老周"));
            // SEX 1 shows as 女, OFFICE_TYPE 2 as 实习 and DEPARTMENT_ID 2 as 配件部. These are the same
            // codes the choice rows store.
            QCOMPARE(w.cbbSex->currentText(), QStringLiteral("女"));
            QCOMPARE(w.dtpBirthday->date().toString(Qt::ISODate), pickerShows);
            QCOMPARE(w.dtpEntryDate->date().toString(Qt::ISODate), QStringLiteral("1900-01-01"));
            QCOMPARE(w.cbbEducation->currentText(), educationShows);
            QCOMPARE(w.cbbOfficeType->currentText(), QStringLiteral("实习"));
            QCOMPARE(w.trpDepartment->Text(), QStringLiteral("配件部"));
            QCOMPARE(w.edtIDCode->text(), QStringLiteral("110105198503090011"));
            QCOMPARE(w.edtMemo->text(), QStringLiteral("夜班"));
            // The save is made with nothing changed. Everything written back is compared column by
            // column below.
            Click(w.dtbEmployee, opSave);
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        // Saved unchanged: a date never stored is now the empty date, no post stays no post,
        // and the password is not touched.
        const TFbResult r = Pool->Execute(QStringLiteral("SELECT SEX, OFFICE_TYPE, DEPARTMENT_ID, ENTRY_DATE, ID_CODE, "
                                                         "PHONE, ADDRESS, MEMO FROM TB_EMPLOYEE WHERE ID = ?"),
                                          {TFbValue::FromInt(id)});
        // The values follow the SELECT order: sex 1, office type 2, department 2, the entry date
        // as the empty date the picker showed, then ID code, phone, address and memo unchanged.
        const QStringList kept = {"1", "2", "2", "1900-01-01", "110105198503090011", "139", "北京", "夜班"};
        for (int c = 0; c < kept.size(); ++c)
            QCOMPARE(r.At(0, c).AsString(), kept[c]);
        // Education must come back as the number inserted, including 8, which the box has no item
        // for. So the window keeps the stored code rather than writing back the shown text.
        QCOMPARE(Text(QStringLiteral("SELECT EDUCATION FROM TB_EMPLOYEE WHERE ID = ?"), {TFbValue::FromInt(id)}),
                 QString::number(education));
        // COALESCE reads a missing post as 0, so the NULL row expects 0. The other rows expect the
        // post ID pasted into the INSERT.
        QCOMPARE(Text(QStringLiteral("SELECT COALESCE(POST_ID, 0) FROM TB_EMPLOYEE WHERE ID = ?"), {TFbValue::FromInt(id)}),
                 post == QLatin1String("NULL") ? QStringLiteral("0") : post);
        // The birthday is compared with what the picker showed, so a NULL birthday reads back as
        // the empty date.
        QCOMPARE(Text(QStringLiteral("SELECT BIRTHDAY FROM TB_EMPLOYEE WHERE ID = ?"), {TFbValue::FromInt(id)}),
                 pickerShows);
        // An edit leaves the password alone.
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_PASSWORD WHERE EMPLOYEE_ID = ?"), {TFbValue::FromInt(id)}),
                 QStringLiteral("0"));
        // The employee is deleted by ID, so every row starts from the same table.
        Pool->Execute(QStringLiteral("DELETE FROM TB_EMPLOYEE WHERE ID = ?"), {TFbValue::FromInt(id)});
    }

    // A name another employee has is refused with a message; nothing is written and 保存 is
    // given back.
    void employeeNameTaken()
    {
        TRecorder rec;
        // An employee with this name already exists before the window opens. PW is given as empty
        // text.
        NewId(QStringLiteral("INSERT INTO TB_EMPLOYEE (EMPLOYEE_NAME, PW) VALUES ('张三', '')"));
        // The count is taken after that insert, so only a write by the window could change it.
        const qint64 before = Count(QStringLiteral("TB_EMPLOYEE"));
        auto list = EmptyList<TEmployee>();
        TfrmEmployee w(list.get(), false);
        w.show();
        // The trailing blank shows that the name is compared trimmed: the message names the
        // existing employee without the blank.
        w.edtEmployeeName->setText(QStringLiteral("张三 "));
        // A second field is typed so the test can check that a refusal leaves the rest of the form
        // as it was.
        w.edtPhone->setText(QStringLiteral("13800000000"));
        Click(w.dtbEmployee, opSave);
        QCOMPARE(rec.Last(), TfrmEmployee::NameTaken.arg(QStringLiteral("张三")));
        QCOMPARE(Count(QStringLiteral("TB_EMPLOYEE")), before);
        QVERIFY(w.isVisible());
        // Save must be enabled again after the refusal, otherwise the user could not retry with
        // another name.
        QVERIFY(w.dtbEmployee->Button(opSave)->isEnabled());
        QCOMPARE(w.edtPhone->text(), QStringLiteral("13800000000"));
        Pool->Execute(QStringLiteral("DELETE FROM TB_EMPLOYEE WHERE EMPLOYEE_NAME = '张三'"));
    }

    // A second part of one name and 规格, or a second supplier of one name, is refused naming
    // the first; nothing is written, and everything typed stays with 保存 given back.
    void partAndSupplierNameTaken()
    {
        TRecorder rec;
        // A part with standard 1 and a supplier both exist before either window opens. Their IDs
        // appear in the refusal texts.
        const qint64 part = NewId(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME, STANDARD_ID) VALUES ('机油滤清器', 1)"));
        const qint64 supplier = NewId(QStringLiteral("INSERT INTO TB_SUPPLIER (SUPPLIER_NAME) VALUES ('华通配件')"));
        {
            const qint64 before = Count(QStringLiteral("TB_COMMODITY"));
            auto list = EmptyList<TCommodity>();
            TfrmCommodity w(list.get(), false);
            w.show();
            QCOMPARE(w.trpStandard->ID(), QStringLiteral("1"));   // the starting 规格, 标准
            w.edtCommodityName->setText(QStringLiteral("机油滤清器"));
            Click(w.dtbCommodity, opSave);
            // The message names the existing part by ID, name and standard name. The caption is
            // checked on the next line.
            QCOMPARE(rec.Last(), QStringLiteral("已有同名同规格的配件：编号 %1 机油滤清器（规格 标准），不能重复保存。"
                                                "请改名或选择其他规格。")
                                     .arg(part));
            QCOMPARE(rec.Messages.last().Caption, QStringLiteral("警告"));
            QCOMPARE(Count(QStringLiteral("TB_COMMODITY")), before);
            QVERIFY(w.isVisible());
            QVERIFY(w.dtbCommodity->Button(opSave)->isEnabled());
            QCOMPARE(w.edtCommodityName->text(), QStringLiteral("机油滤清器"));
            // Without a 规格 it is another part.
            w.trpStandard->SetID(QString());
            w.trpStandard->SetText(QString());
            // The messages are cleared, so the next check sees only what the second save shows.
            rec.Messages.clear();
            Click(w.dtbCommodity, opSave);
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            // This save adds a second part with the same name. The cleanup at the end deletes by
            // name to remove both parts.
            QCOMPARE(Count(QStringLiteral("TB_COMMODITY")), before + 1);
        }
        {
            const qint64 before = Count(QStringLiteral("TB_SUPPLIER"));
            auto list = EmptyList<TSupplier>();
            TfrmSupplier w(list.get(), false);
            w.show();
            // Suppliers are compared by name only. The phone is typed to confirm it survives the
            // refusal.
            w.edtSuppierName->setText(QStringLiteral("华通配件"));
            w.edtPhone->setText(QStringLiteral("010-1234"));
            Click(w.dtbSupplier, opSave);
            QCOMPARE(rec.Last(),
                     QStringLiteral("已有同名的供应商：编号 %1 华通配件，不能重复保存。请改用其他名称。").arg(supplier));
            QCOMPARE(Count(QStringLiteral("TB_SUPPLIER")), before);
            QVERIFY(w.dtbSupplier->Button(opSave)->isEnabled());
            QCOMPARE(w.edtPhone->text(), QStringLiteral("010-1234"));
        }
        // Deleting by name removes both the inserted part and the one saved without a standard.
        Pool->Execute(QStringLiteral("DELETE FROM TB_COMMODITY WHERE COMMODITY_NAME = '机油滤清器'"));
        Pool->Execute(QStringLiteral("DELETE FROM TB_SUPPLIER WHERE ID = ?"), {TFbValue::FromInt(supplier)});
    }

    // Texts are stored exactly as typed, or refused with a message before anything is written.
    void textsStoredExactlyOrRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");   // caption
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");   // what the column holds afterwards
        QTest::addColumn<QString>("says");   // the refusal; empty when saved
        const QString han = QStringLiteral("汽");
        // Builds the length refusal from the caption, the limit and the typed count. For example,
        // tooLong("联系人", 16, 20) gives the contact's message for 20 letters. Counts are in
        // characters, so 20 letters and 17 Chinese characters both exceed the same limit of 16.
        const auto tooLong = [](const char* field, int most, int now) {
            return QStringLiteral("%1 最多 %2 个字，现在 %3 个字。").arg(QString::fromUtf8(field)).arg(most).arg(now);
        };
        // The refusal for characters that cannot be stored names the field and ends with the
        // character that was refused.
        const auto unfit = [](const char* field) {
            return QStringLiteral("%1 含有无法保存的字符：").arg(QString::fromUtf8(field)) + Emoji;
        };
        // The pairs 64/65 and 16/17 sit one character on each side of a limit, so a check that is
        // off by one fails one row of the pair.
        QTest::newRow("supplier: 64 Chinese characters fit")
            << "supplier" << "单位名称" << Repeat(han, 64) << "SUPPLIER_NAME" << Repeat(han, 64) << "";
        QTest::newRow("supplier: 65 Chinese characters")
            << "supplier" << "单位名称" << Repeat(han, 65) << "SUPPLIER_NAME" << "" << tooLong("单位名称", 64, 65);
        // The apostrophe, percent sign, plus sign and question mark rows check that characters
        // with a meaning in SQL text are stored unchanged.
        QTest::newRow("supplier: an apostrophe") << "supplier" << "单位名称" << "O'Brien汽配" << "SUPPLIER_NAME"
                                                 << "O'Brien汽配" << "";
        QTest::newRow("supplier: a percent sign") << "supplier" << "主营产品" << "九折10%" << "MAIN_PRODUCT"
                                                  << "九折10%" << "";
        QTest::newRow("supplier: 20 letters of contact") << "supplier" << "联系人" << "abcdefghijklmnopqrst" << "CONTACTOR"
                                                         << "" << tooLong("联系人", 16, 20);
        QTest::newRow("supplier: 16 Chinese characters of contact fit")
            << "supplier" << "联系人" << Repeat(han, 16) << "CONTACTOR" << Repeat(han, 16) << "";
        QTest::newRow("supplier: 17 Chinese characters of contact")
            << "supplier" << "联系人" << Repeat(han, 17) << "CONTACTOR" << "" << tooLong("联系人", 16, 17);
        QTest::newRow("supplier: an emoji") << "supplier" << "备注" << "好" + Emoji << "MEMO" << "" << unfit("备注");
        // The leading and trailing blanks are kept in the stored part name.
        QTest::newRow("part: blanks and a hyphen") << "commodity" << "商品名" << " 机油 5W-30 " << "COMMODITY_NAME"
                                                   << " 机油 5W-30 " << "";
        QTest::newRow("part: a plus") << "commodity" << "商品名" << "A+B" << "COMMODITY_NAME" << "A+B" << "";
        QTest::newRow("part: an emoji") << "commodity" << "商品名" << Emoji << "COMMODITY_NAME" << "" << unfit("商品名");
        QTest::newRow("part: 33 Chinese characters")
            << "commodity" << "商品名" << Repeat(han, 33) << "COMMODITY_NAME" << "" << tooLong("商品名", 32, 33);
        QTest::newRow("tool: brackets") << "tool" << "工具名称" << "扭力扳手（大）" << "TOOL_NAME" << "扭力扳手（大）"
                                        << "";
        QTest::newRow("tool: a question mark") << "tool" << "生产厂家" << "谁造的?" << "MANUFACTURER" << "谁造的?" << "";
        QTest::newRow("employee: 17 Chinese characters of name")
            << "employee" << "姓名" << Repeat(han, 17) << "EMPLOYEE_NAME" << "" << tooLong("姓名", 16, 17);
        QTest::newRow("employee: an apostrophe") << "employee" << "姓名" << "O'Neil" << "EMPLOYEE_NAME" << "O'Neil" << "";
        // An ID card number ending in the letter X must be accepted and stored as typed.
        QTest::newRow("employee: ID card with X") << "employee" << "身份证号" << "11010519491231002X" << "ID_CODE"
                                                  << "11010519491231002X" << "";
    }

    void textsStoredExactlyOrRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, says);
        TRecorder rec;
        // The list and window are held by base-class pointers, so the same checks below run for
        // any of the four windows. The list is declared first, so the window is destroyed before
        // it.
        std::unique_ptr<TData> list;
        std::unique_ptr<QDialog> w;
        // The toolbar pointer is taken before the window moves into w. Moving a unique_ptr does
        // not move the window, so the pointer stays valid.
        TDataToolBar* bar = nullptr;
        // nameField is the caption of each window's name edit. It is filled when another field is
        // under test, so every save has a name.
        QString table, nameField;
        if (window == QLatin1String("supplier")) {
            auto l = EmptyList<TSupplier>();
            auto f = std::make_unique<TfrmSupplier>(l.get(), false);
            bar = f->dtbSupplier;
            list = std::move(l);
            w = std::move(f);
            table = QStringLiteral("TB_SUPPLIER");
            nameField = QStringLiteral("单位名称");
        } else if (window == QLatin1String("commodity")) {
            auto l = EmptyList<TCommodity>();
            auto f = std::make_unique<TfrmCommodity>(l.get(), false);
            bar = f->dtbCommodity;
            list = std::move(l);
            w = std::move(f);
            table = QStringLiteral("TB_COMMODITY");
            nameField = QStringLiteral("商品名");
        } else if (window == QLatin1String("tool")) {
            auto l = EmptyList<TTool>();
            auto f = std::make_unique<TfrmTool>(l.get(), false);
            bar = f->dtbTool;
            list = std::move(l);
            w = std::move(f);
            table = QStringLiteral("TB_TOOL");
            nameField = QStringLiteral("工具名称");
        } else {
            auto l = EmptyList<TEmployee>();
            auto f = std::make_unique<TfrmEmployee>(l.get(), false);
            bar = f->dtbEmployee;
            list = std::move(l);
            w = std::move(f);
            table = QStringLiteral("TB_EMPLOYEE");
            nameField = QStringLiteral("姓名");
        }
        w->show();
        TLabeledEdit* edit = EditCaptioned(w.get(), field);
        QVERIFY(edit);
        if (field != nameField)
            EditCaptioned(w.get(), nameField)->setText(QStringLiteral("测试") + QString::number(Count(table)));
        edit->setText(typed);
        // The count is taken after the name is typed and just before the click, so only the save
        // itself can change it.
        const qint64 before = Count(table);
        Click(bar, opSave);
        if (says.isEmpty()) {
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            QCOMPARE(Count(table), before + 1);
            // The row with the highest ID is the one just saved, and ROWS 1 reads only that row.
            QCOMPARE(Text(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID DESC ROWS 1").arg(column, table)), stored);
        } else {
            // A refused row shows exactly one warning, and no write happens before it.
            QCOMPARE(rec.Messages.size(), 1);
            QCOMPARE(rec.Messages[0].Caption, QStringLiteral("警告"));
            QCOMPARE(rec.Messages[0].Text, says);
            QCOMPARE(Count(table), before);
            QVERIFY(w->isVisible());
            QVERIFY(bar->Button(opSave)->isEnabled());
            QCOMPARE(edit->text(), typed);   // nothing typed is lost
            // Focus must return to the refused field. When the test runs with no active window,
            // focus cannot be observed, so that case passes.
            QCOMPARE(QApplication::focusWidget() == edit || !QApplication::activeWindow(), true);
        }
    }

    // A tool whose dates were never stored opens with 1900-01-01; the count is a whole number
    // or refused.
    void toolDatesAndCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // empty: refused
        // Blank means 0, and blanks around a number are trimmed. Eight digits is the longest count
        // accepted. Nine digits, text, a minus sign and a fraction are all refused.
        QTest::newRow("empty is 0") << "" << "0";
        QTest::newRow("a count") << " 12 " << "12";
        QTest::newRow("eight digits") << "99999999" << "99999999";
        QTest::newRow("nine digits") << "123456789" << "";
        QTest::newRow("letters") << "两把" << "";
        QTest::newRow("negative") << "-1" << "";
        QTest::newRow("a fraction") << "1.5" << "";
    }

    void toolDatesAndCount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TRecorder rec;
        // The tool starts with count 3, no buy date and a stored check date. Refused rows can then
        // show the count unchanged, and saved rows show how the dates are written back.
        const qint64 id = NewId(QStringLiteral("INSERT INTO TB_TOOL (TOOL_NAME, TOOL_COUNT, BUY_DATE, CHECK_DATE) "
                                               "VALUES ('千斤顶', 3, NULL, DATE '2026-05-04')"));
        auto list = ListOn<TTool>(id);
        TfrmTool w(list.get(), true);
        w.show();
        // A NULL buy date opens as the empty date, and the stored check date opens as itself.
        QCOMPARE(w.dtpBuyDate->date(), QDate(1900, 1, 1));
        QCOMPARE(w.dtpCheckDate->date(), QDate(2026, 5, 4));
        QCOMPARE(w.edtToolCount->text(), QStringLiteral("3"));
        w.edtToolCount->setText(typed);
        Click(w.dtbTool, opSave);
        // The count is read after the click whether or not the save went through.
        const QString now = Text(QStringLiteral("SELECT TOOL_COUNT FROM TB_TOOL WHERE ID = ?"), {TFbValue::FromInt(id)});
        if (stored.isEmpty()) {
            // Only the message's prefix, the count field's caption followed by a blank, is checked
            // for the refused rows.
            QVERIFY2(rec.Last().startsWith(QStringLiteral("数量 ")), qPrintable(rec.Last()));
            // 3 is the value inserted, so the refused save wrote nothing.
            QCOMPARE(now, QStringLiteral("3"));
            QVERIFY(w.dtbTool->Button(opSave)->isEnabled());
        } else {
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            QCOMPARE(now, stored);
            // A saved edit writes the buy date back as the empty date the picker showed, not NULL.
            // The check date keeps its value.
            QCOMPARE(Text(QStringLiteral("SELECT BUY_DATE FROM TB_TOOL WHERE ID = ?"), {TFbValue::FromInt(id)}),
                     QStringLiteral("1900-01-01"));
            QCOMPARE(Text(QStringLiteral("SELECT CHECK_DATE FROM TB_TOOL WHERE ID = ?"), {TFbValue::FromInt(id)}),
                     QStringLiteral("2026-05-04"));
        }
        Pool->Execute(QStringLiteral("DELETE FROM TB_TOOL WHERE ID = ?"), {TFbValue::FromInt(id)});
    }

    // A part's unit and standard: the starting entries shown by name, one chosen and stored by
    // its ID, one removed by another desk before the save refused with a message.
    void partLookups()
    {
        TRecorder rec;
        auto list = EmptyList<TCommodity>();
        {
            TfrmCommodity w(list.get(), false);
            // The window is built without show(), and the lookups already hold their starting
            // entries by name.
            QCOMPARE(w.trpUnit->Text(), QStringLiteral("个"));
            QCOMPARE(w.trpStandard->Text(), QStringLiteral("标准"));
            w.edtCommodityName->setText(QStringLiteral("火花塞"));
            w.trpUnit->SetID(QStringLiteral("4"));   // as a pick in the list does
            w.trpUnit->SetText(QStringLiteral("升"));
            Click(w.dtbCommodity, opSave);
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        }
        // UNIT_ID 4 comes from the pick and STANDARD_ID 1 from the starting entry, joined as 4/1.
        QCOMPARE(Text(QStringLiteral("SELECT UNIT_ID || '/' || STANDARD_ID FROM TB_COMMODITY WHERE COMMODITY_NAME = "
                                     "'火花塞'")),
                 QStringLiteral("4/1"));
        // A unit made and removed meanwhile elsewhere.
        const qint64 unit = Desk.Look()
                                .Execute(QStringLiteral("INSERT INTO TB_UNIT (UNIT_NAME) VALUES ('桶') RETURNING ID"))
                                .At(0, 0)
                                .AsInt64();
        {
            TfrmCommodity w(list.get(), false);
            w.show();
            w.edtCommodityName->setText(QStringLiteral("防冻液"));
            w.trpUnit->SetID(QString::number(unit));
            w.trpUnit->SetText(QStringLiteral("桶"));
            // The unit is removed after the window holds the entry and before the click, so only
            // the check made at save time can find it gone.
            Desk.Look().Execute(QStringLiteral("DELETE FROM TB_UNIT WHERE ID = ?"), {TFbValue::FromInt(unit)});
            const qint64 before = Count(QStringLiteral("TB_COMMODITY"));
            Click(w.dtbCommodity, opSave);
            // The message names the entry text 桶 and the lookup's caption 单位.
            QCOMPARE(rec.Last(), EntryTexts::LookupGone.arg(QStringLiteral("桶"), QStringLiteral("单位")));
            QCOMPARE(Count(QStringLiteral("TB_COMMODITY")), before);
            QVERIFY(w.dtbCommodity->Button(opSave)->isEnabled());
        }
        // Without an entry 1 the window starts with none chosen, and stores none.
        rec.Messages.clear();
        Pool->Execute(QStringLiteral("DELETE FROM TB_COMMODITY"));   // no part may use the entry removed
        // Standard 1 is the starting entry, so with it gone a new window must start with no
        // standard.
        Pool->Execute(QStringLiteral("DELETE FROM TB_STANDARD WHERE ID = 1"));
        {
            // A new window reads its starting entry when it is built, so it is built only after
            // the delete.
            TfrmCommodity w(list.get(), false);
            QCOMPARE(w.trpStandard->ID(), QString());
            QCOMPARE(w.trpStandard->Text(), QString());
            w.edtCommodityName->setText(QStringLiteral("雨刮"));
            Click(w.dtbCommodity, opSave);
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
        }
        // The part stores NULL, read here as 0, rather than a reference to the removed entry.
        QCOMPARE(Text(QStringLiteral("SELECT COALESCE(STANDARD_ID, 0) FROM TB_COMMODITY WHERE COMMODITY_NAME = '雨刮'")),
                 QStringLiteral("0"));
        // The view then gives the part no standard name.
        QCOMPARE(Text(QStringLiteral("SELECT STANDARD_NAME FROM V_COMMODITY WHERE COMMODITY_NAME = '雨刮'")), QString());
        // Entry 1 is put back under its own ID, so later tests find the starting standard again.
        Pool->Execute(QStringLiteral("INSERT INTO TB_STANDARD (ID, STANDARD_NAME) VALUES (1, '标准')"));
    }

    // 编辑 changes the record in place; a record another desk deleted meanwhile is not
    // created again, and the user is told.
    void editChangesInPlace_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("deletedMeanwhile");
        // Each window gets two rows: a plain edit, and one where the record is deleted from the
        // other desk before saving.
        for (const char* w : {"supplier", "commodity", "tool", "employee"}) {
            QTest::newRow(w) << QString::fromLatin1(w) << false;
            QTest::newRow(QByteArray(w) + " deleted meanwhile") << QString::fromLatin1(w) << true;
        }
    }

    void editChangesInPlace()
    {
        QFETCH(QString, window);
        QFETCH(bool, deletedMeanwhile);
        TRecorder rec;
        // Maps each row's window name to its table, its name column and the caption of its name
        // edit, so one test body covers all four windows.
        const struct {
            const char* Window;
            const char* Table;
            const char* Column;
            const char* Caption;
        } kinds[] = {{"supplier", "TB_SUPPLIER", "SUPPLIER_NAME", "单位名称"},
                     {"commodity", "TB_COMMODITY", "COMMODITY_NAME", "商品名"},
                     {"tool", "TB_TOOL", "TOOL_NAME", "工具名称"},
                     {"employee", "TB_EMPLOYEE", "EMPLOYEE_NAME", "姓名"}};
        // The data rows use the same four window names as kinds, so find_if always finds an entry.
        const auto* k = std::find_if(std::begin(kinds), std::end(kinds),
                                     [&window](const auto& x) { return window == QLatin1String(x.Window); });
        const QString table = QString::fromLatin1(k->Table), column = QString::fromLatin1(k->Column);
        // Only the name column is given, so every other column takes what the table supplies when
        // it is omitted.
        const qint64 id = NewId(QStringLiteral("INSERT INTO %1 (%2) VALUES ('旧名')").arg(table, column));
        std::unique_ptr<TData> list;
        std::unique_ptr<QDialog> w;
        TDataToolBar* bar = nullptr;
        if (window == QLatin1String("supplier")) {
            auto l = ListOn<TSupplier>(id);
            auto f = std::make_unique<TfrmSupplier>(l.get(), true);
            bar = f->dtbSupplier;
            list = std::move(l);
            w = std::move(f);
        } else if (window == QLatin1String("commodity")) {
            auto l = ListOn<TCommodity>(id);
            auto f = std::make_unique<TfrmCommodity>(l.get(), true);
            bar = f->dtbCommodity;
            list = std::move(l);
            w = std::move(f);
        } else if (window == QLatin1String("tool")) {
            auto l = ListOn<TTool>(id);
            auto f = std::make_unique<TfrmTool>(l.get(), true);
            bar = f->dtbTool;
            list = std::move(l);
            w = std::move(f);
        } else {
            auto l = ListOn<TEmployee>(id);
            auto f = std::make_unique<TfrmEmployee>(l.get(), true);
            bar = f->dtbEmployee;
            list = std::move(l);
            w = std::move(f);
        }
        w->show();
        // The name edit is found by the caption the user sees. Its text shows that the record was
        // read into the window.
        TLabeledEdit* name = EditCaptioned(w.get(), QString::fromUtf8(k->Caption));
        QCOMPARE(name->text(), QStringLiteral("旧名"));
        name->setText(QStringLiteral("新名"));
        // The record is deleted through Desk.Look() after the window has read it and before the
        // save.
        if (deletedMeanwhile)
            Desk.Look().Execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {TFbValue::FromInt(id)});
        // The count is taken after any delete. An equal count after the save shows the save did
        // not insert the record again.
        const qint64 before = Count(table);
        Click(bar, opSave);
        QCOMPARE(Count(table), before);
        if (deletedMeanwhile) {
            QCOMPARE(rec.Last(), EntryTexts::RecordGone);
            QVERIFY(bar->Button(opSave)->isEnabled());
            // No row of any ID carries the new name, so the refused save wrote nothing anywhere.
            QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '新名'").arg(table, column)),
                     QStringLiteral("0"));
        } else {
            QVERIFY2(rec.Messages.isEmpty(), qPrintable(rec.Last()));
            QCOMPARE(Text(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {TFbValue::FromInt(id)}),
                     QStringLiteral("新名"));
            // Only the plain edit needs cleanup, because the other row's record is already gone.
            Pool->Execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {TFbValue::FromInt(id)});
        }
    }
};

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
