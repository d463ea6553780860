// Filling a text grid from a list source on a real database: the caption row from the visible
// columns with their widths, one row per record, the caption row and one blank row for an
// empty list whatever the grid held, a closed list leaving the grid alone, and Refresh.
#include "DataHead.h"
#include "DbFixture.h"
#include "OrdersList.h"
#include "ListGrid.h"
#include "StringGrid.h"

#include <QtTest>

class TestListGrid : public QObject {
    Q_OBJECT

    TDbFixture Db;
    TDataSetLoan FSet;
    qint64 FFirst = 0;   // the first of the two open orders

    // The four-column list over the orders, on the test's data set.
    std::unique_ptr<TData> Orders(const QString& filter) { return OrdersList(FSet.get(), filter); }

private slots:
    void initTestCase()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        FFirst =
            Db.Pool()
                .Execute(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, REPAIR_DATE, MEMO) "
                                        "VALUES ('京B0', '客户0', '1390', 0, DATE '2024-06-01', '') RETURNING ID"))
                .At(0, 0)
                .AsInt64();
        for (const char* sql : {"INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, REPAIR_DATE, MEMO) "
                                "VALUES ('京B1', '客户1', '1391', 0, DATE '2024-06-02', '')",
                                "INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, REPAIR_DATE, MEMO) "
                                "VALUES ('EMPTYDATE', '无日期', '2', 1, DATE '1900-01-01', '')"})
            Db.Pool().Execute(QString::fromUtf8(sql));
        FSet = TDataSetLoan(&Db.Pool());
        QVERIFY(FSet);
    }

    void cleanupTestCase()
    {
        FSet.reset();
        Db.TearDown();
    }

    void fill()
    {
        TStringGrid grid;
        auto d = Orders(QStringLiteral("IS_PAY = 0"));
        d->Open();
        FillGrid(*d, &grid);
        QCOMPARE(grid.RowCount(), 3);
        QCOMPARE(grid.ColCount(), 4);   // a column for every entry; the hidden one's stays blank
        QCOMPARE(grid.RowTexts(0), (QStringList{"编号", "车牌号码", "送修日期", ""}));
        QCOMPARE(grid.ColWidth(0), 50);
        QCOMPARE(grid.ColWidth(1), 80);
        QCOMPARE(grid.ColWidth(2), 90);
        QCOMPARE(grid.RowTexts(1), (QStringList{QString::number(FFirst), "京B0", "2024-06-01", ""}));
        d->Close();

        // Fewer records than the grid holds: the rows left over go, the empty date is empty.
        d->SetFilter(QStringLiteral("CAR_NO = 'EMPTYDATE'"));
        d->Open();
        FillGrid(*d, &grid);
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.Cells(1, 1), QStringLiteral("EMPTYDATE"));
        QCOMPARE(grid.Cells(2, 1), QString());
        d->Close();

        // No records: the caption row and one empty row, whatever the grid held before.
        d->SetFilter(QStringLiteral("ID < 0"));
        d->Open();
        FillGrid(*d, &grid);
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.RowTexts(1), (QStringList{"", "", "", ""}));
        QCOMPARE(grid.Cells(0, 0), QStringLiteral("编号"));
        d->Close();

        // A closed list does not touch the grid; Refresh of a closed list neither.
        grid.SetCells(0, 1, QStringLiteral("keep"));
        FillGrid(*d, &grid);
        Refresh(*d, &grid);
        QCOMPARE(grid.Cells(0, 1), QStringLiteral("keep"));
    }

    void refreshShowsChanges()
    {
        TStringGrid grid;
        auto d = Orders(QStringLiteral("CAR_OWNER = '刷新'"));
        d->Open();
        FillGrid(*d, &grid);
        QCOMPARE(grid.Cells(0, 1), QString());
        const qint64 id =
            Db.Look()
                .Execute(QStringLiteral(
                    "INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE) VALUES ('R1', '刷新', '9') RETURNING ID"))
                .At(0, 0)
                .AsInt64();
        Refresh(*d, &grid);
        QCOMPARE(grid.Cells(0, 1), QString::number(id));
        Db.Look().Execute(QStringLiteral("DELETE FROM TB_REPAIR WHERE ID = ?"), {TFbValue::FromInt(id)});
        d->Close();
    }
};

QTEST_MAIN(TestListGrid)
#include "tst_listgrid.moc"
