/*
 * Writes a one-sheet .xlsx file with libxlsxwriter in constant-memory mode, in which rows must be
 * written in increasing order. The calls go in this order: Open creates the workbook under a
 * hidden ".part" name beside the target and writes the bold header row. Each AddRow then writes
 * the next row, and Close writes an optional bold totals row, sizes the columns, closes the
 * workbook and renames it over the target. Write converts each value by its column's kind and
 * keeps the widest displayed width per column. If Close never runs, the destructor closes the
 * workbook and deletes the part file.
 */
#include "XlsxBook.h"

#include "Gbk.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>

struct TXlsxBook::TImpl {
    lxw_workbook* Book = nullptr;
    lxw_worksheet* Sheet = nullptr;
    QString Path;   // the name the book takes when it is closed
    QString Part;   // the name it is written under until then
    QVector<TXlsxColumn> Columns;
    // Measured as GBK byte length, which approximates display width; Close pads and caps these.
    QVector<int> Widths;   // in characters, a Chinese one counting two
    // The formats belong to the workbook and go with it on close.
    lxw_format* Header = nullptr;
    lxw_format* Amount = nullptr;
    lxw_format* AmountBold = nullptr;
    lxw_format* Date = nullptr;
    lxw_format* DateTime = nullptr;
    lxw_format* Bold = nullptr;
};

namespace {

QString ErrorText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// Seconds are the finest unit kept; milliseconds are dropped and the time zone is not converted.
lxw_datetime ToLxw(const QDateTime& t)
{
    lxw_datetime d{};
    d.year = t.date().year();
    d.month = t.date().month();
    d.day = t.date().day();
    d.hour = t.time().hour();
    d.min = t.time().minute();
    d.sec = t.time().second();
    return d;
}

}   // namespace

TXlsxBook::TXlsxBook()
    : F(std::make_unique<TImpl>())
{
}

TXlsxBook::~TXlsxBook()
{
    // Book is still set when Open failed after creating the workbook, or when Close was never
    // called.
    if (F->Book) {
        workbook_close(F->Book);   // the library's own temporary files go with it
        QFile::remove(F->Part);
    }
}

bool TXlsxBook::Open(const QString& path, const QString& sheet, const QVector<TXlsxColumn>& columns, QString* error)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Written under a name of its own beside the target: a file of the target's name is
    // replaced only by a finished book.
    const QFileInfo target(path);
    F->Path = path;
    // For example, "/tmp/out.xlsx" is written as "/tmp/.out.xlsx.part".
    F->Part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    const QByteArray file = QFile::encodeName(F->Part);
    F->Book = workbook_new_opt(file.constData(), &options);
    if (!F->Book) {
        *error = QStringLiteral("无法建立文件 %1").arg(path);
        return false;
    }
    // A sheet's name: at most 31 characters, none of []:*?/\ .
    QString name = sheet;
    for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        name.replace(bad, u'_');
    // Characters are replaced before the cut, so the cut name still has at most 31 characters.
    F->Sheet = workbook_add_worksheet(F->Book, name.left(31).toUtf8().constData());
    F->Columns = columns;
    F->Widths.fill(0, columns.size());
    F->Header = workbook_add_format(F->Book);
    format_set_bold(F->Header);
    format_set_bg_color(F->Header, 0xDDDDDD);
    F->Bold = workbook_add_format(F->Book);
    format_set_bold(F->Bold);
    F->Amount = workbook_add_format(F->Book);
    format_set_num_format(F->Amount, "#,##0.00");
    F->AmountBold = workbook_add_format(F->Book);
    format_set_num_format(F->AmountBold, "#,##0.00");
    format_set_bold(F->AmountBold);
    F->Date = workbook_add_format(F->Book);
    format_set_num_format(F->Date, "yyyy-mm-dd");
    F->DateTime = workbook_add_format(F->Book);
    format_set_num_format(F->DateTime, "yyyy-mm-dd hh:mm");
    for (int c = 0; c < columns.size(); ++c) {
        const lxw_error e = worksheet_write_string(F->Sheet, 0, lxw_col_t(c), columns[c].Caption.toUtf8().constData(), F->Header);
        if (e != LXW_NO_ERROR) {
            *error = ErrorText(e);
            return false;
        }
        // A column starts as wide as its caption.
        F->Widths[c] = Gbk::ByteLength(columns[c].Caption);
    }
    // The header stays in view while scrolling.
    worksheet_freeze_panes(F->Sheet, 1, 0);
    return true;
}

bool TXlsxBook::Write(int row, int column, const QVariant& value, bool bold, QString* error)
{
    // An empty value writes no cell and leaves the width alone.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return true;
    const TXlsxColumn::TKind kind = F->Columns[column].Kind;
    lxw_worksheet* s = F->Sheet;
    const lxw_row_t r = lxw_row_t(row);
    const lxw_col_t c = lxw_col_t(column);
    lxw_error e = LXW_NO_ERROR;
    QString shown;
    bool written = false;
    if (kind == TXlsxColumn::Amount || kind == TXlsxColumn::Number) {
        bool ok = false;
        // Amounts arrive as exact decimal text; a spreadsheet cell holds a double in any case.
        const double n = value.toString().trimmed().toDouble(&ok);
        if (ok) {
            lxw_format* f = kind == TXlsxColumn::Amount ? (bold ? F->AmountBold : F->Amount) : (bold ? F->Bold : nullptr);
            e = worksheet_write_number(s, r, c, n, f);
            // Shown is the text whose length the width tracks, not the cell content.
            shown = kind == TXlsxColumn::Amount ? QString::number(n, 'f', 2) : value.toString().trimmed();
            const int digits = int(QString::number(qint64(n < 0 ? -n : n)).size());
            // Adds one comma per group of three integer digits. For example, 1234567.5 gives
            // "1234567.50" (7 digits, so 2 commas), 12 characters in all, as "1,234,567.50".
            shown += QString(kind == TXlsxColumn::Amount ? (digits - 1) / 3 : 0, u',');   // as #,##0.00 shows it
            written = true;
        }
    } else if (kind == TXlsxColumn::Date || kind == TXlsxColumn::DateTime) {
        // A QDate becomes midnight; other types go through QVariant's conversion, and a text that
        // conversion cannot read is parsed below.
        QDateTime t = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (value.typeId() == QMetaType::QString) {
            // The texts a list shows: 2026-12-13, 2026-12-13 18:30, 2026-12-13 18:30:05.
            const QString text = value.toString().trimmed();
            // The longer format is tried first, and only while nothing has parsed yet.
            for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")})
                if (!t.isValid())
                    t = QDateTime::fromString(text, f);
            if (!t.isValid())
                t = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        }
        if (t.isValid()) {
            lxw_datetime d = ToLxw(t);
            e = worksheet_write_datetime(s, r, c, &d, kind == TXlsxColumn::Date ? F->Date : F->DateTime);
            // A pattern of the same length as the displayed date, used only for the width.
            shown = kind == TXlsxColumn::Date ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:mm");
            written = true;
        }
    }
    // A value that neither parses nor converts is written as its text.
    if (!written) {
        shown = value.toString();
        e = worksheet_write_string(s, r, c, shown.toUtf8().constData(), bold ? F->Bold : nullptr);
    }
    if (e != LXW_NO_ERROR) {
        *error = ErrorText(e);
        return false;
    }
    F->Widths[column] = std::max(F->Widths[column], Gbk::ByteLength(shown));
    return true;
}

bool TXlsxBook::AddRow(const QVector<QVariant>& values, QString* error)
{
    if (!F->Book) {
        *error = QStringLiteral("文件没有打开");
        return false;
    }
    // Incremented before writing, so a failed row still uses up its row number.
    ++FRow;
    // Values beyond the columns are ignored; missing ones leave empty cells.
    for (int c = 0; c < F->Columns.size() && c < values.size(); ++c)
        if (!Write(FRow, c, values[c], false, error))
            return false;
    return true;
}

bool TXlsxBook::Close(const QVector<QVariant>& totals, QString* error)
{
    if (!F->Book) {
        *error = QStringLiteral("文件没有打开");
        return false;
    }
    if (!totals.isEmpty()) {
        // The totals go directly below the last data row, in bold.
        const int row = FRow + 1;
        for (int c = 0; c < F->Columns.size() && c < totals.size(); ++c)
            if (!Write(row, c, totals[c], true, error))
                return false;
    }
    for (int c = 0; c < F->Columns.size(); ++c)
        worksheet_set_column(F->Sheet, lxw_col_t(c), lxw_col_t(c), std::min(60, F->Widths[c] + 2), nullptr);
    const lxw_error e = workbook_close(F->Book);
    // Cleared at once, so the destructor does not close the workbook a second time.
    F->Book = nullptr;
    if (e != LXW_NO_ERROR) {
        QFile::remove(F->Part);
        *error = QStringLiteral("无法写入文件 %1：%2").arg(F->Path, ErrorText(e));
        return false;
    }
    // The existing target is removed first because QFile::rename does not overwrite a file.
    if (QFileInfo::exists(F->Path) && !QFile::remove(F->Path)) {
        QFile::remove(F->Part);
        *error = QStringLiteral("无法替换文件 %1（它可能正在另一个程序中打开）").arg(F->Path);
        return false;
    }
    if (!QFile::rename(F->Part, F->Path)) {
        QFile::remove(F->Part);
        *error = QStringLiteral("无法写入文件 %1").arg(F->Path);
        return false;
    }
    return true;
}
