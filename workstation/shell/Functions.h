#pragma once
// The shell's helpers: opening a function's window and the list export.
#include "GlobalHead.h"

#include <QStringList>

#include <functional>

class TData;
class TStringGrid;

namespace FunctionTexts {
extern const QString NotYet;   // a function whose window is still to come; %1 its name
}   // namespace FunctionTexts

class TData;
// Opens the window of a function modally (ModeNew or ModeEdit) over the list source list
// and destroys it when it closes, as the module table says. False when no window belongs to
// the name; a function whose window is still to come says so. No permission is checked
// here; the callers do that.
bool OpenModule(const QString& functionName, int mode, TData* list);
bool OpenModule(TFunction function, int mode, TData* list);

// One line of the list export: the cells joined by tabs, a cell holding a blank or any
// character at or below it, a double quote or a comma written in double quotes (inner
// quotes doubled), every comma becoming a tab. No line end.
QString ExportLine(const QStringList& cells);
// Writes the grid into a GBK text file, caption row first, CR LF line ends, replacing a file
// of that name once everything is written. False with the reason on a file error; the file
// that was there is then left as it was.
bool ExportGridToFile(const TStringGrid* grid, const QString& fileName, QString* error);

// The export of a whole list: every page of it as filtered, the caption row first, as
// ExportGridToFile writes a grid. The rows go to a temporary file beside it that takes the
// name only when all are written, so a cancelled or failed export leaves no half file and the
// file that was there untouched. progress(rows written so far) is called as it goes; false
// cancels. Throws TFbError when the list cannot be read (nothing written then either).
// A name ending in .xlsx gets a real spreadsheet (TXlsxBook) instead, amounts and dates in
// cells of their kind.
enum class TExportResult { Done, Cancelled, Failed };
TExportResult ExportListToFile(TData& list, const QString& fileName, const std::function<bool(int)>& progress,
                               QString* error);
