/*
 * Opens function windows through the module table and writes lists out as files. OpenModule looks
 * the function up, and OpenRow either opens its window or says the window is still to come.
 * ExportLine shapes one row. WriteLine turns a row into GBK with CR LF and writes it into a
 * QSaveFile, which replaces the target only on commit(). The grid export and the list export both
 * stop at the first failed write. The list export also stops when progress returns false. A name
 * ending in .xlsx goes to TXlsxBook instead.
 */
#include "Functions.h"

#include "XlsxBook.h"

#include "Gbk.h"
#include "Modules.h"
#include "StringGrid.h"

#include "DataHead.h"

#include <QFileInfo>
#include <QSaveFile>

namespace FunctionTexts {
const QString NotYet = QStringLiteral("“%1”的窗口尚未提供，请等待新的版本。");
}   // namespace FunctionTexts

namespace {

// An unknown function comes in as a null module and returns false without a word. A module with no
// Window shows the NotYet text. Otherwise the module's Window runs with the mode and the list, and
// the result is true.
bool OpenRow(const TModule* module, int mode, TData* list)
{
    if (!module)
        return false;
    if (!module->Window) {
        // Rather than a click that does nothing: the user learns the window is still to come.
        ShowMsg(FunctionTexts::NotYet.arg(module->Name), Texts::CaptionInfo, TMsgIcon::Information);
        return false;
    }
    module->Window(mode, list);
    return true;
}

}   // namespace

bool OpenModule(const QString& functionName, int mode, TData* list)
{
    return OpenRow(FindModule(functionName), mode, list);
}

bool OpenModule(TFunction function, int mode, TData* list)
{
    return OpenRow(FindModule(function), mode, list);
}

QString ExportLine(const QStringList& cells)
{
    // A row of just one empty cell is written as two quotes rather than as an empty line.
    if (cells.size() == 1 && cells[0].isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(cells.size());
    for (const QString& cell : cells) {
        bool quote = false;
        for (const QChar c : cell) {
            // Any character coded 32 or lower (blank, tab, CR, LF) needs quotes, as does a quote
            // or a comma.
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString t = cell;
            t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + t + QLatin1Char('"');
        } else {
            parts << cell;
        }
    }
    QString line = parts.join(QLatin1Char(','));
    // The replacement runs after quoting, so commas inside quotes become tabs too. For example,
    // cells {a,b} and {c} give "a,b",c, which is then written as "a<tab>b"<tab>c.
    line.replace(QLatin1Char(','), QLatin1Char('\t'));
    return line;
}

namespace {

QString OpenFailed(const QString& fileName, const QString& why)
{
    return QStringLiteral("无法打开文件 %1：%2").arg(fileName, why);
}

bool WriteLine(QSaveFile& file, const QStringList& cells)
{
    // A write that comes up short counts as a failure, just as an error does.
    const QByteArray line = Gbk::Encode(ExportLine(cells)) + "\r\n";
    return file.write(line) == line.size();
}

}   // namespace

bool ExportGridToFile(const TStringGrid* grid, const QString& fileName, QString* error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = OpenFailed(fileName, file.errorString());
        return false;
    }
    bool written = true;
    // Each row of the grid is written, starting at row 0, and the loop stops at the first line
    // that fails.
    for (int r = 0; r < grid->RowCount() && written; ++r)
        written = WriteLine(file, grid->RowTexts(r));
    // Without commit() the QSaveFile throws away its temporary file when it goes out of scope, so
    // the old file stays.
    if (written && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("写入文件 %1 失败：%2").arg(fileName, file.errorString());
    return false;
}

namespace {

// The same as a real spreadsheet: numbers, amounts and dates in cells of their kind.
TExportResult ExportListToXlsx(TData& list, const QString& fileName, const std::function<bool(int)>& progress,
                               QString* error)
{
    TXlsxBook book;
    QString why;
    // The file name without its suffix is handed to Open, so 销售.xlsx gives 销售.
    if (!book.Open(fileName, QFileInfo(fileName).completeBaseName(), list.SpreadsheetColumns(), &why)) {
        if (error)
            *error = why;
        return TExportResult::Failed;
    }
    bool written = true;
    bool cancelled = false;
    int done = 0;
    list.ForEachRow([&](const QStringList& row) {
        QVector<QVariant> values;
        values.reserve(row.size());
        for (const QString& cell : row)
            values.push_back(cell);
        written = book.AddRow(values, &why);
        ++done;
        // progress is called only after a row has been written, with the number of rows so far; a
        // failed row stops the loop without calling it.
        cancelled = written && progress && !progress(done);
        return written && !cancelled;
    });
    if (cancelled)
        return TExportResult::Cancelled;   // the book goes unclosed: nothing written
    if (written && book.Close({}, &why))
        return TExportResult::Done;
    if (error)
        *error = QStringLiteral("写入文件 %1 失败：%2").arg(fileName, why);
    return TExportResult::Failed;
}

}   // namespace

TExportResult ExportListToFile(TData& list, const QString& fileName, const std::function<bool(int)>& progress,
                               QString* error)
{
    // The suffix is compared without regard to case, so a.XLSX also becomes a spreadsheet.
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return ExportListToXlsx(list, fileName, progress, error);
    QSaveFile file(fileName);   // a temporary file, renamed by commit(); dropped otherwise
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = OpenFailed(fileName, file.errorString());
        return TExportResult::Failed;
    }
    // The caption row comes from GridColumns.
    QStringList captions;
    for (const TData::TGridColumn& c : list.GridColumns())
        captions << c.Caption;
    bool written = WriteLine(file, captions);
    bool cancelled = false;
    int done = 0;
    // Rows are written only when the caption row was.
    if (written)
        list.ForEachRow([&](const QStringList& row) {
            written = WriteLine(file, row);
            ++done;
            cancelled = written && progress && !progress(done);
            return written && !cancelled;
        });
    if (cancelled) {
        // This drops the temporary file, so the commit below never happens and the target is left
        // as it was.
        file.cancelWriting();
        return TExportResult::Cancelled;
    }
    if (written && file.commit())
        return TExportResult::Done;
    if (error)
        *error = QStringLiteral("写入文件 %1 失败：%2").arg(fileName, file.errorString());
    return TExportResult::Failed;
}
