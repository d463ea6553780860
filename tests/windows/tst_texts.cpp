// Every record window keeps a typed text whole or refuses it naming the field: each character a
// list source once dropped, a name of 16 and of 32 characters, 10 kB and an emoji, saved through
// the window's 保存 and read back over a second attachment. A refused text stays in the window.
#include "Commodity.h"
#include "ConPool.h"
#include "DataTool.h"
#include "DeskFixture.h"
#include "Employee.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "LabourItem.h"
#include "ListSave.h"
#include "PayMethod.h"
#include "Recorder.h"
#include "Repair.h"
#include "Session.h"
#include "Supplier.h"
#include "TesselonHead.h"
#include "TheUnit.h"
#include "Tool.h"
#include "Workstation.h"
#include "clsCommodity.h"
#include "clsEmployee.h"
#include "clsLabourItem.h"
#include "clsPayMethod.h"
#include "clsRepair.h"
#include "clsSupplier.h"
#include "clsTool.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

namespace {

// fromUcs4 of one code point outside the Basic Multilingual Plane gives a surrogate pair, so
// Emoji.size() is 2. "好" + Emoji then counts 3, well under every column, so its refusal can only
// come from the character itself.
const QString Emoji = QString::fromUcs4(U"\U0001F600");
// Sixteen QChars counting the dots. It fits the 16-character columns exactly and every wider one.
const QString Name16 = QStringLiteral("阿依古丽·买买提艾力·司马义·热");
// Thirty-two QChars: kept whole in the 32-character columns, refused in the two 16-character ones
// with "现在 32 个字".
const QString Name32 = QStringLiteral("阿依古丽·买买提艾力·司马义·热合曼江·阿不都热依木·吐尔逊阿依");

// A record window under test: the window, its list source, its 保存, where a save lands, the
// field that names the record (filled when another field is tried) and the fields tried.
struct TWindowCase {
    // List is declared before Window, so Window, which holds list.get(), is destroyed first when a
    // case goes out of scope.
    std::unique_ptr<TData> List;
    std::unique_ptr<QDialog> Window;
    TDataToolBar* Bar = nullptr;
    QString Table;
    QString NameCaption;
    QMap<QString, QString> Filled;   // caption -> text of the fields a save needs
};

// One row of Fields. Chars is compared against QString::size(), which counts UTF-16 units, not
// bytes.
struct TTried {
    const char* Window;
    const char* Caption;
    const char* Column;
    int Chars;   // the column's characters
};

// One text field of each record window, with its column's real length.
const TTried Fields[] = {
    {"repair", "客户姓名", "CAR_OWNER", 32},      {"repair", "联系电话", "PHONE", 32},
    {"repair", "故障描述", "FAULT", 512},         {"supplier", "单位名称", "SUPPLIER_NAME", 64},
    {"supplier", "备注", "MEMO", 128},            {"commodity", "商品名", "COMMODITY_NAME", 32},
    {"tool", "工具名称", "TOOL_NAME", 32},        {"employee", "姓名", "EMPLOYEE_NAME", 16},
    {"employee", "联系地址", "ADDRESS", 64},      {"labouritem", "项目名称", "LABOUR_ITEM_NAME", 64},
    {"paymethod", "名称", "PAY_METHOD_NAME", 16}, {"theunit", "单位名称", "THEUNIT_NAME", 64},
};

// TWindow::*bar is a pointer to the window's own toolbar member, so one template serves windows
// whose toolbars have different names.
template <class TList, class TWindow>
TWindowCase Make(TDataSet* set, const char* table, const char* name, TDataToolBar* TWindow::*bar)
{
    TWindowCase c;
    auto list = std::make_unique<TList>();
    list->SetDataSet(set);
    // The window gets the raw list pointer. Ownership moves into c only after the window is built,
    // so the list lives as long as the window.
    auto w = std::make_unique<TWindow>(list.get(), false);
    c.Bar = w.get()->*bar;
    c.List = std::move(list);
    c.Window = std::move(w);
    c.Table = QString::fromUtf8(table);
    c.NameCaption = QString::fromUtf8(name);
    return c;
}

// Searches every descendant and returns the first labeled edit with that caption, or nullptr when
// none has it.
TLabeledEdit* EditCaptioned(QWidget* w, const QString& caption)
{
    for (TLabeledEdit* e : w->findChildren<TLabeledEdit*>())
        if (e->Caption() == caption)
            return e;
    return nullptr;
}

}   // namespace

class TestTexts : public QObject {
    Q_OBJECT
    TDeskFixture Desk;
    TDataSetLoan Set;
    int FSerial = 0;

    // Maps a window name from Fields to a fresh case. Any name not tested here, "theunit"
    // included, falls through to the company window.
    TWindowCase Open(const QString& window)
    {
        if (window == QLatin1String("repair")) {
            TWindowCase c = Make<TRepair, TfrmRepair>(Set.get(), "TB_REPAIR", "客户姓名", &TfrmRepair::dtbRepair);
            static_cast<TfrmRepair*>(c.Window.get())->chkPrint->setChecked(false);
            // Only the repair window gets prefilled fields: owner and phone are typed before the
            // tried text.
            c.Filled = {{QStringLiteral("客户姓名"), QStringLiteral("赵女士")},
                        {QStringLiteral("联系电话"), QStringLiteral("13900000002")}};
            return c;
        }
        if (window == QLatin1String("supplier"))
            return Make<TSupplier, TfrmSupplier>(Set.get(), "TB_SUPPLIER", "单位名称", &TfrmSupplier::dtbSupplier);
        if (window == QLatin1String("commodity"))
            return Make<TCommodity, TfrmCommodity>(Set.get(), "TB_COMMODITY", "商品名", &TfrmCommodity::dtbCommodity);
        if (window == QLatin1String("tool"))
            return Make<TTool, TfrmTool>(Set.get(), "TB_TOOL", "工具名称", &TfrmTool::dtbTool);
        if (window == QLatin1String("employee"))
            return Make<TEmployee, TfrmEmployee>(Set.get(), "TB_EMPLOYEE", "姓名", &TfrmEmployee::dtbEmployee);
        if (window == QLatin1String("labouritem"))
            return Make<TLabourItem, TfrmLabourItem>(Set.get(), "TB_LABOUR_ITEM", "项目名称",
                                                     &TfrmLabourItem::dtbLabourItem);
        if (window == QLatin1String("paymethod"))
            return Make<TPayMethodList, TfrmPayMethod>(Set.get(), "TB_PAY_METHOD", "名称", &TfrmPayMethod::dtbPayMethod);
        // The company window is built without a list source, so List stays empty and only Window
        // owns anything.
        TWindowCase c;
        auto w = std::make_unique<TfrmTheUnit>();
        c.Bar = w->dtbTheUnit;
        c.Window = std::move(w);
        c.Table = QStringLiteral("TB_THEUNIT");
        c.NameCaption = QStringLiteral("单位名称");
        return c;
    }

    // The column of the record saved last, read over the second attachment.
    QString Saved(const QString& table, const QString& column)
    {
        // ROWS 1 keeps the top row: the highest ID, or for TB_THEUNIT the row whose selected
        // column sorts last, since ORDER BY 1 means the first selected column. No row gives an
        // empty QString.
        const TFbResult r = Desk.Look().Execute(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC ROWS 1")
                .arg(column, table, table == QLatin1String("TB_THEUNIT") ? QStringLiteral("1") : QStringLiteral("ID")));
        return r.RowCount() ? r.At(0, 0).AsString() : QString();
    }
    qint64 Count(const QString& table)
    {
        // Counted over the same Desk.Look() as Saved, so counts and read-backs see the same data.
        return Desk.Look().Execute(QStringLiteral("SELECT COUNT(*) FROM ") + table).At(0, 0).AsInt64();
    }

private slots:
    void initTestCase()
    {
        // Every case needs the fixture's database; a failed setup stops the run and shows the
        // fixture's error.
        QVERIFY2(Desk.SetUp(), qPrintable(Desk.Error()));
        Tesselon::SetLibraryDir(QCoreApplication::applicationDirPath());
        // The login comes before the data set is loaned and before any window opens.
        TDeskFixture::LogIn(QStringLiteral("1"), QStringLiteral("管理员"));   // 本单位 asks for 修改
        Set = TDataSetLoan(Pool);
        // Loads the global company record from the database once, before the first case.
        Symbol.TheUnit = ReadTheUnit(*Pool);
    }

    void cleanupTestCase()
    {
        // The loaned data set is released before the fixture tears the database down.
        Set.reset();
        Desk.TearDown();
    }

    void keptWholeOrRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");   // empty: kept whole
        // 5120 characters exceed the longest column in Fields (512), so every field's 10 kB row
        // expects a refusal.
        const QString tenK = QString(5120, QChar(0x6587));   // 10 kB in GBK
        for (const TTried& f : Fields) {
            const QString window = QString::fromUtf8(f.Window);
            const QString caption = QString::fromUtf8(f.Caption);
            const QString column = QString::fromUtf8(f.Column);
            const auto row = [&](const QString& what, const QString& typed, const QString& refusal) {
                QTest::newRow(qPrintable(window + QLatin1Char(' ') + caption + QLatin1Char(' ') + what))
                    << window << caption << column << typed << refusal;
            };
            const auto tooLong = [&](const QString& typed) {
                // Example: EMPLOYEE_NAME has 16, so Name32 gives "姓名 最多 16 个字，现在 32 个字。", while
                // Name16 gives an empty refusal and is expected kept whole.
                return typed.size() <= f.Chars
                           ? QString()
                           : QStringLiteral("%1 最多 %2 个字，现在 %3 个字。").arg(caption).arg(f.Chars).arg(typed.size());
            };
            // Ten characters, each placed between 甲 and 乙. Three characters fit every column, so
            // all ten rows expect the text kept. That gives 14 rows per field, 168 over the twelve
            // fields.
            for (QChar c : QStringLiteral(",'%*?<=>+!")) {
                const QString typed = QStringLiteral("甲") + c + QStringLiteral("乙");
                row(QStringLiteral("with ") + c, typed, QString());
            }
            row(QStringLiteral("16 characters"), Name16, tooLong(Name16));
            row(QStringLiteral("32 characters"), Name32, tooLong(Name32));
            row(QStringLiteral("10 kB"), tenK, tooLong(tenK));
            // The emoji refusal names the character itself, whatever the column's length.
            row(QStringLiteral("emoji"), QStringLiteral("好") + Emoji, caption + QStringLiteral(" 含有无法保存的字符：") + Emoji);
        }
    }

    void keptWholeOrRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TRecorder rec;
        // Shown before typing, so the visibility check after a refusal tests something.
        TWindowCase c = Open(window);
        c.Window->show();
        // The fields a save needs are typed first, so a refusal can only come from the tried text.
        for (auto it = c.Filled.begin(); it != c.Filled.end(); ++it)
            EditCaptioned(c.Window.get(), it.key())->setText(it.value());
        // When another field is tried, the name gets a fresh 文1, 文2, … from FSerial, so each saved
        // row carries a distinct name.
        if (caption != c.NameCaption)
            EditCaptioned(c.Window.get(), c.NameCaption)->setText(QStringLiteral("文%1").arg(++FSerial));
        // 故障描述 is a plain-text memo, not a TLabeledEdit, so EditCaptioned cannot find it. It is
        // taken from the repair window directly.
        auto* fault = window == QLatin1String("repair") && caption == QStringLiteral("故障描述")
                          ? static_cast<TfrmRepair*>(c.Window.get())->mmoFault
                          : nullptr;
        TLabeledEdit* edit = fault ? nullptr : EditCaptioned(c.Window.get(), caption);
        // A caption missing from the window fails here rather than at the dereference below.
        QVERIFY(fault || edit);
        if (fault)
            fault->setPlainText(typed);
        else
            edit->setText(typed);
        // Counted right before the save, so the refused branch can show that no row was added.
        const qint64 before = Count(c.Table);
        Click(c.Bar, opSave);
        if (refusal.isEmpty()) {
            // 本单位 says that it saved; nothing else is said.
            for (const TMessageRequest& m : rec.Messages)
                QVERIFY2(m.Icon == TMsgIcon::Information, qPrintable(m.Text));
            // The newest row's column must hold every typed character, unchanged.
            QCOMPARE(Saved(c.Table, column), typed);
            return;
        }
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Text, refusal);
        QVERIFY(rec.Messages[0].Text.startsWith(caption));   // the field is named
        QCOMPARE(Count(c.Table), before);
        // The refused text must not be in the newest row either.
        QVERIFY(Saved(c.Table, column) != typed);
        QVERIFY(c.Window->isVisible());
        // 保存 stays enabled, so the user can mend the text and try again.
        QVERIFY(c.Bar->Button(opSave)->isEnabled());
        QCOMPARE(fault ? fault->toPlainText() : edit->text(), typed);   // nothing typed is lost
    }

    // Below the windows: a save whose text the column would cut or lose is refused by the
    // list source itself, naming the field, and nothing is written.
    void listSourceRefusesToo()
    {
        // A list source with a data set but no window, saved straight through SaveListRecord.
        TRepair list;
        list.SetDataSet(Set.get());
        const qint64 before = Count(QStringLiteral("TB_REPAIR"));
        // 33 characters against CAR_OWNER's 32, then a text with an emoji.
        for (const QString& owner : {Name32 + QStringLiteral("多"), QStringLiteral("张") + Emoji}) {
            list.ClearValues();
            // ID 0 together with TExecMode::New asks for a new record.
            list.SetValue(QStringLiteral("ID"), QStringLiteral("0"));
            list.SetValue(QStringLiteral("CAR_OWNER"), owner);
            list.SetValue(QStringLiteral("PHONE"), QStringLiteral("1"));
            QCOMPARE(list.GetValue(QStringLiteral("CAR_OWNER")), owner);   // kept as given until the save
            TSPResultInfo result;
            // said stays empty if nothing is thrown, and the check below then fails showing an
            // empty text.
            QString said;
            try {
                SaveListRecord(*Pool, list, TFunction::Repair, TExecMode::New, result);
            } catch (const TValueRefused& e) {
                said = e.Sentence;
            }
            QVERIFY2(said.startsWith(QStringLiteral("客户姓名 ")), qPrintable(said));
        }
        // One count after both tries shows that neither wrote a row.
        QCOMPARE(Count(QStringLiteral("TB_REPAIR")), before);
    }
};

QTEST_MAIN(TestTexts)
#include "tst_texts.moc"
