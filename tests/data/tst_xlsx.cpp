// The spreadsheet export read back as a spreadsheet program reads it: the sheet's XML out of
// the zip, numbers as numbers with their formats, dates as date serials, the header and totals
// rows bold, the columns as wide as their Chinese text.
#include "XlsxBook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One member of the zip, through Python's zipfile (Debian's python3 is always there).
QString ZipMember(const QString& file, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
             file, member});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cell's XML element, e.g. <c r="B2" s="2"><v>1234.5</v></c>.
QString Cell(const QString& sheet, const QString& ref)
{
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    return re.match(sheet).captured(0);
}

}   // namespace

class TestXlsx : public QObject {
    Q_OBJECT

private slots:
    void sheetHoldsNumbersDatesAndTotals()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("营业日报.xlsx"));
        TXlsxBook book;
        QString error;
        QVERIFY2(book.Open(file, QStringLiteral("营业日报"),
                           {{QStringLiteral("收款方式"), TXlsxColumn::Text},
                            {QStringLiteral("金额"), TXlsxColumn::Amount},
                            {QStringLiteral("日期"), TXlsxColumn::Date},
                            {QStringLiteral("笔数"), TXlsxColumn::Number},
                            {QStringLiteral("时间"), TXlsxColumn::DateTime}},
                           &error),
                 qPrintable(error));
        const QDate day(2026, 12, 13);
        QVERIFY(book.AddRow({QStringLiteral("现金"), QStringLiteral("1234.50"), day, 3, QDateTime(day, QTime(18, 30))}, &error));
        QVERIFY(book.AddRow({QStringLiteral("微信支付（扫码）"), QStringLiteral("-20.05"), day, 1, QVariant()}, &error));
        QVERIFY(book.AddRow({QStringLiteral("银行卡"), QStringLiteral("待定"), QVariant(), QString(), QVariant()}, &error));
        QVERIFY2(book.Close({QStringLiteral("合计"), QStringLiteral("1214.45"), QVariant(), 4, QVariant()}, &error),
                 qPrintable(error));
        QCOMPARE(book.Rows(), 3);

        const QString sheet = ZipMember(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "no sheet in the file");
        const QString styles = ZipMember(file, QStringLiteral("xl/styles.xml"));
        const QString workbook = ZipMember(file, QStringLiteral("xl/workbook.xml"));
        QVERIFY(workbook.contains(QStringLiteral("name=\"营业日报\"")));
        // Text as text, in the header and the rows.
        QVERIFY2(Cell(sheet, QStringLiteral("A1")).contains(QStringLiteral("收款方式")), qPrintable(Cell(sheet, "A1")));
        QVERIFY(Cell(sheet, QStringLiteral("A3")).contains(QStringLiteral("微信支付（扫码）")));
        // Numbers as numbers: a value and no string type, exactly as typed.
        for (const auto& [ref, value] : {std::pair{"B2", "1234.5"}, std::pair{"B3", "-20.05"}, std::pair{"D2", "3"},
                                         std::pair{"B5", "1214.45"}, std::pair{"D5", "4"}}) {
            const QString c = Cell(sheet, QString::fromLatin1(ref));
            QVERIFY2(c.contains(QStringLiteral("<v>%1</v>").arg(QString::fromLatin1(value))) && !c.contains(QLatin1String(" t=")),
                     qPrintable(c));
        }
        // A date is the day's serial number (days since 1899-12-30), a time its fraction.
        const qint64 serial = QDate(1899, 12, 30).daysTo(day);
        QVERIFY2(Cell(sheet, QStringLiteral("C2")).contains(QStringLiteral("<v>%1</v>").arg(serial)), qPrintable(Cell(sheet, "C2")));
        QVERIFY2(Cell(sheet, QStringLiteral("E2")).contains(QStringLiteral("<v>%1.77083").arg(serial)), qPrintable(Cell(sheet, "E2")));
        QVERIFY(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
        QVERIFY(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
        // Text in an amount column stays text; empty values leave no cell.
        QVERIFY(Cell(sheet, QStringLiteral("B4")).contains(QStringLiteral("待定")));
        QVERIFY(Cell(sheet, QStringLiteral("C4")).isEmpty());
        QVERIFY(Cell(sheet, QStringLiteral("E3")).isEmpty());
        // The totals row is bold like the header, not like the rows.
        const auto style = [&](const char* ref) {
            return QRegularExpression(QStringLiteral(" s=\"(\\d+)\"")).match(Cell(sheet, QString::fromLatin1(ref))).captured(1);
        };
        QVERIFY(!style("A5").isEmpty());
        QVERIFY(style("A4").isEmpty());
        QVERIFY(style("B5") != style("B2"));
        // Column widths: the widest text, a Chinese character counting two ("微信支付（扫码）" is 16).
        const QRegularExpression col(QStringLiteral("<col min=\"1\" max=\"1\" width=\"([0-9.]+)\""));
        const auto m = col.match(sheet);
        QVERIFY2(m.hasMatch(), qPrintable(sheet.left(600)));
        QVERIFY2(m.captured(1).toDouble() >= 16, qPrintable(m.captured(1)));
    }

    // A book never closed (the export cancelled) leaves no file behind, and a file of its name
    // as it was.
    void unclosedBookLeavesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cancelled.xlsx"));
        const QString earlier = dir.filePath(QStringLiteral("earlier.xlsx"));
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("an earlier export") > 0);
        f.close();
        {
            TXlsxBook book;
            QString error;
            QVERIFY(book.Open(earlier, QStringLiteral("清单"), {{QStringLiteral("名称"), TXlsxColumn::Text}}, &error));
            QVERIFY(book.AddRow({QStringLiteral("配件")}, &error));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an earlier export"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("earlier.xlsx")});
        {
            TXlsxBook book;
            QString error;
            QVERIFY(book.Open(file, QStringLiteral("清单"), {{QStringLiteral("名称"), TXlsxColumn::Text}}, &error));
            for (int i = 0; i < 1000; ++i)
                QVERIFY(book.AddRow({QStringLiteral("配件%1").arg(i)}, &error));
        }
        QVERIFY(!QFileInfo::exists(file));
    }

    void unwritablePlaceSaysSo()
    {
        TXlsxBook book;
        QString error;
        const bool opened = book.Open(QStringLiteral("/no/such/folder/a.xlsx"), QStringLiteral("清单"),
                                      {{QStringLiteral("名称"), TXlsxColumn::Text}}, &error);
        // libxlsxwriter opens the file only when it closes the book.
        if (opened) {
            QVERIFY(book.AddRow({QStringLiteral("x")}, &error));
            QVERIFY(!book.Close({}, &error));
        }
        QVERIFY2(error.contains(QStringLiteral("/no/such/folder/a.xlsx")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"
