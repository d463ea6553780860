#pragma once
// A real spreadsheet (.xlsx) of one sheet: a bold header row, one row per record, a bold totals
// row, numbers as numbers (amounts with two decimals), dates as dates, and columns as wide as
// their widest text (a Chinese character counts two). Rows are written as they come (the
// library's constant-memory mode), so 100,000 rows cost no more memory than ten.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

struct TXlsxColumn {
    enum TKind {
        Text,
        Amount,   // decimal text or a number, shown #,##0.00
        Number,   // a whole number or a quantity, shown as it is
        Date,   // QDate, shown yyyy-mm-dd
        DateTime,   // QDateTime, shown yyyy-mm-dd hh:mm
    };
    QString Caption;
    TKind Kind = Text;
};

class TXlsxBook {
public:
    TXlsxBook();
    ~TXlsxBook();   // an unclosed book is thrown away; a file of its name is left as it was
    TXlsxBook(const TXlsxBook&) = delete;
    TXlsxBook& operator=(const TXlsxBook&) = delete;

    // Starts the file with the sheet's name and the header row. False with the reason.
    bool Open(const QString& path, const QString& sheet, const QVector<TXlsxColumn>& columns, QString* error);
    // One row, a value per column: empty (null or empty text) leaves the cell empty. A value
    // that does not fit its column's kind (text in an amount column) is written as text.
    bool AddRow(const QVector<QVariant>& values, QString* error);
    // The totals row (bold; empty values stay empty), the column widths, and the file closed.
    // Without totals: an empty vector.
    bool Close(const QVector<QVariant>& totals, QString* error);
    int Rows() const { return FRow; }   // rows written below the header

private:
    bool Write(int row, int column, const QVariant& value, bool bold, QString* error);
    struct TImpl;
    std::unique_ptr<TImpl> F;
    int FRow = 0;
};
