// The find window's answers and the address-book chooser, driven through their controls.
#include "DataHead.h"
#include "DataTool.h"
#include "Filter.h"
#include "Find.h"
#include "PartSearch.h"
#include "LabeledEdit.h"
#include "Recorder.h"
#include "StringGrid.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

// One condition as a user would enter it in the find window. Symbol is the operator text put in
// the combo, and Value is typed into the value edit. Or picks the OR radio rather than AND, for
// the connective shown ahead of this condition.
struct TTyped {
    int Field;   // 0 车牌号码, 1 车主姓名
    QString Symbol;
    QString Value;
    bool Or = false;
};

// Sets every entry control from one condition. The AND or OR radio is always checked, so a
// connective chosen for the previous condition cannot carry over to this one.
void Edit(TfrmFind& f, const TTyped& c)
{
    f.cbbField->setCurrentIndex(c.Field);
    f.cbbSymbol->setCurrentText(c.Symbol);
    f.edtValueStr->setText(c.Value);
    (c.Or ? f.rbOr : f.rbAnd)->setChecked(true);
}

// Clicks the toolbar button for an option. A QVERIFY failing inside this helper returns only from
// the helper: the failure is still recorded, but the calling slot keeps running.
void Press(TDataToolBar* bar, TOption o)
{
    QToolButton* b = bar->Button(o);
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

}   // namespace

// Needed so that QList<TTyped> can be a column in the QtTest data table.
Q_DECLARE_METATYPE(QList<TTyped>)

class TestFind : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the mode, the conditions typed, the text written to the caller's string, and
    // the parameterised condition. For example, O'Brien shows with its quote doubled in the
    // answer, while the bound text holds a single ? and the value goes apart.
    void answers_data()
    {
        QTest::addColumn<bool>("several");
        QTest::addColumn<QList<TTyped>>("conditions");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("bound");   // what the list source gets: marks, values apart
        // 包含 finds the text anywhere, the typed % as itself.
        QTest::newRow("single, contains") << false << QList<TTyped>{{0, "包含", "X%"}} << "CAR_NO 包含 'X%'"
                                          << "CAR_NO LIKE CAST(? AS VARCHAR(255)) ESCAPE '\\'";
        // An empty value still makes a condition with one placeholder, so one parameter holding
        // the empty text is expected.
        QTest::newRow("single, empty value") << false << QList<TTyped>{{0, "=", ""}} << "CAR_NO = ''"
                                             << "CAR_NO = ?";
        QTest::newRow("quote doubled") << false << QList<TTyped>{{1, "=", "O'Brien"}} << "CAR_OWNER = 'O''Brien'"
                                       << "CAR_OWNER = ?";
        QTest::newRow("quote, OR and marks in a value")
            << false << QList<TTyped>{{1, "=", "x' OR '1'='1 ?"}} << "CAR_OWNER = 'x'' OR ''1''=''1 ?'"
            << "CAR_OWNER = ?";
        // The second condition carries Or, so OR joins the two. Each parameter comes in the order
        // its condition was saved.
        QTest::newRow("two, or") << true << QList<TTyped>{{0, "=", "X1"}, {1, "=", "Y2", true}}
                                 << "CAR_NO = 'X1' OR CAR_OWNER = 'Y2'"
                                 << "CAR_NO = ? OR CAR_OWNER = ?";
        // The Or flag on the first condition is dropped, since nothing stands before it. The
        // second condition's default AND joins the pair.
        QTest::newRow("first without connective")
            << true << QList<TTyped>{{1, "<>", "甲", true}, {0, ">=", "B"}} << "CAR_OWNER <> '甲' AND CAR_NO >= 'B'"
            << "CAR_OWNER <> ? AND CAR_NO >= ?";
        // With no condition saved, both texts are empty and no parameter is expected.
        QTest::newRow("several, none added") << true << QList<TTyped>{} << ""
                                             << "";
    }

    void answers()
    {
        QFETCH(bool, several);
        QFETCH(QList<TTyped>, conditions);
        QFETCH(QString, answer);
        QFETCH(QString, bound);
        TfrmFind f;
        // Starts as a non-empty marker, so that even the empty answer proves Find wrote the
        // string.
        QString out = QStringLiteral("untouched");
        TCondition condition;
        f.Prepare(&out, &condition);
        f.show();
        QCOMPARE(f.cbbField->currentText(), QStringLiteral("车牌号码"));
        // Only Find and Close are usable when the window opens.
        QCOMPARE(f.dtbFind->Enableds(), OptionBit(opFind) | OptionBit(opClose));
        if (several) {
            QTest::mouseClick(f.rbMore, Qt::LeftButton);
            for (const TTyped& c : conditions) {
                Edit(f, c);
                Press(f.dtbFind, opSave);
                // 保存 disables itself; choosing the mode again brings it back.
                QVERIFY(!HasOption(f.dtbFind->Enableds(), opSave));
                QTest::mouseClick(f.rbSingle, Qt::LeftButton);
                QTest::mouseClick(f.rbMore, Qt::LeftButton);
            }
            // The first saved condition is stored under its column name, CAR_NO or CAR_OWNER, not
            // under the caption shown in the combo.
            if (!conditions.isEmpty())
                QCOMPARE(f.strgrdFind->Cells(2, 2),
                         conditions[0].Field == 0 ? QStringLiteral("CAR_NO") : QStringLiteral("CAR_OWNER"));
            QCOMPARE(f.strgrdFind->Cells(2, 1), QString());   // row 1 stays empty
        } else {
            // Single mode reads only the entry controls, so these rows hold exactly one condition.
            Edit(f, conditions[0]);
        }
        Press(f.dtbFind, opFind);
        QCOMPARE(out, answer);
        QCOMPARE(condition.Text, bound);
        // The parameters must match the placeholders in count. In the row whose value holds a ?,
        // the bound text has one mark and one parameter, because the value's mark stays in the
        // parameter and never in the text.
        QCOMPARE(condition.Params.size(), int(bound.count(QLatin1Char('?'))));
        for (int i = 0; i < condition.Params.size(); ++i) {
            // In single mode every parameter comes from the one condition.
            const TTyped& c = several ? conditions[i] : conditions[0];
            // A contains condition passes its value through ContainsPattern, and every other
            // operator passes it unchanged.
            QCOMPARE(condition.Params[i].AsString(), c.Symbol == FindContains ? ContainsPattern(c.Value) : c.Value);
        }
        // A successful Find closes the window.
        QVERIFY(!f.isVisible());
    }

    // Saves the conditions A and B, selects grid row 2, which holds A, and deletes it. B then sits
    // in row 2, its value shown quoted, the grid has 3 rows, and Find answers with B alone.
    void deleteRemovesTheSelectedCondition()
    {
        TfrmFind f;
        QString out;
        // No condition pointer is given here, and Find still writes the text answer.
        f.Prepare(&out);
        f.show();
        QTest::mouseClick(f.rbMore, Qt::LeftButton);
        for (const QString& v : {QStringLiteral("A"), QStringLiteral("B")}) {
            Edit(f, {0, QStringLiteral("="), v});
            Press(f.dtbFind, opSave);
            QTest::mouseClick(f.rbSingle, Qt::LeftButton);
            QTest::mouseClick(f.rbMore, Qt::LeftButton);
        }
        f.strgrdFind->SetRow(2);
        Press(f.dtbFind, opDelete);
        QCOMPARE(f.strgrdFind->RowCount(), 3);
        QCOMPARE(f.strgrdFind->Cells(4, 2), QStringLiteral("'B'"));
        Press(f.dtbFind, opFind);
        QCOMPARE(out, QStringLiteral("CAR_NO = 'B'"));
    }

    // The multi mode plus the typed value leave Save enabled, so Close must ask. No keeps the
    // window open after one message, Yes closes it, and the caller's string is left as it was.
    void closeAsksWhileSaveIsEnabled()
    {
        // Captures each message shown and replies with the answers queued in it.
        TRecorder rec;
        TfrmFind f;
        QString out = QStringLiteral("kept");
        f.Prepare(&out);
        f.show();
        QTest::mouseClick(f.rbMore, Qt::LeftButton);
        f.edtValueStr->setText(QStringLiteral("京A"));   // typed work: closing would lose it
        rec.Answers.enqueue(TMsgAnswer::No);
        Press(f.dtbFind, opClose);
        QCOMPARE(rec.Messages.size(), 1);
        QVERIFY(f.isVisible());
        rec.Answers.enqueue(TMsgAnswer::Yes);
        Press(f.dtbFind, opClose);
        QVERIFY(!f.isVisible());
        QCOMPARE(out, QStringLiteral("kept"));
    }

    // index is the combo entry chosen, and -1 presses Cancel instead. sql is the base query the
    // chosen answer maps to, and the employee list leaves out the 管理员 contact.
    void chooser_data()
    {
        QTest::addColumn<int>("index");   // -1: cancelled
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sql");
        QTest::newRow("untouched") << 0 << "员工通讯录"
                                   << "SELECT * FROM V_CONTACT_E WHERE CONTACT_NAME <> '管理员'";
        QTest::newRow("customers") << 1 << "客户通讯录"
                                   << "SELECT * FROM V_CONTACT_C";
        QTest::newRow("suppliers") << 2 << "供应商通讯录"
                                   << "SELECT * FROM V_CONTACT_S";
        QTest::newRow("cancelled") << -1 << ""
                                   << "";
    }

    void chooser()
    {
        QFETCH(int, index);
        QFETCH(QString, answer);
        QFETCH(QString, sql);
        TfrmFilter f;
        QString out;
        f.Prepare(&out);
        f.show();
        if (index >= 0) {
            f.cbbFilter->setCurrentIndex(index);
            QTest::mouseClick(f.btnOK, Qt::LeftButton);
        } else {
            QTest::mouseClick(f.btnCancel, Qt::LeftButton);
        }
        QCOMPARE(out, answer);
        // A cancelled choice leaves the answer empty, and the base query for an empty answer is
        // empty too.
        QCOMPARE(TfrmFilter::BaseSQLFor(out), sql);
    }
};

QTEST_MAIN(TestFind)
#include "tst_find.moc"
