// The grid routines the forms call to read, write, search, copy and export their
// grids. They keep no state: each takes the grid it works on first.
//
// Copies go from grid to grid in memory; the system clipboard is never touched.
// Workbooks are .xlsx files; the save dialogs offer "Excel Files(*.xlsx)".
#pragma once

#include <QString>
#include <QVariant>

namespace temvora {

class RecordBuffer;
class SpreadGrid;
class SpreadModel;

// The value of a cell as the grid gives it (a number cell's number, else its text).
QVariant GetSpreadCell(const SpreadGrid& grid, int col, int row);
void SetSpreadCell(SpreadGrid& grid, int col, int row, const QString& text);

// The column whose id equals id, both trimmed and without regard to case; the last
// match wins; -1 when none. Neither the Row/Col cursor nor the active cell moves.
int FindSpreadColByID(const SpreadGrid& grid, const QString& id);

// The first row that is not hidden whose cell in col equals text exactly (case and
// blanks count). True and row set; false with row untouched when none matches.
bool FindSpreadRowByValue(const SpreadGrid& grid, int col, const QString& text, int& row);

// Copies the cells of one grid row into record: every column with a nonzero header
// flag and an id of two or more characters writes its text into the field named by
// the id without its first letter ("dfBarCode" -> "fBarCode"). Every cell is checked
// first: on a failure nothing is assigned, the box titled "FunctionName:SetSpreadToRs"
// names the field and the text, and the result is false (the caller must not save).
bool SetSpreadToRs(const SpreadGrid& grid, int row, RecordBuffer& record);

// Makes target a copy of source: header-row count, column count, row count, every
// text from row 0 and column 0 on, hidden rows, then the column widths. The
// target's own cell types, formats, joins and print settings stay.
bool CopySpread(const SpreadGrid& source, SpreadGrid& target);
bool CopySpread(const SpreadModel& source, SpreadModel& target);

// Whether two cells of a row hold equal values; copying one cell to another.
bool SpreadCellsEqual(const SpreadGrid& grid, int row, int colA, int colB);
bool CopySpreadCell(SpreadGrid& grid, int row, int fromCol, int toCol);

// Replaces target by a whole copy of source (cells, formats, header rows, widths);
// with headersAsRows the column-header rows become the first data rows.
bool CopySpreadViaFile(const SpreadGrid& source, SpreadGrid& target, bool headersAsRows);
bool CopySpreadViaFile(const SpreadModel& source, SpreadModel& target, bool headersAsRows);

// The workbook exports. Each asks for a file name (a cancel ends it silently) and
// writes the grid as the sheet "Export01" with its captions as the first rows, then
// shows "导出成功！" ("Export over!"). A failure is reported and nothing claims success:
// ExportSpreadToExcel shows "导出不成功！" ("Exporting fault!") and returns false.
void ExportSpreadToExcelNoLog(const SpreadGrid& grid);
bool ExportSpreadToExcel(const SpreadGrid& grid, bool headersAsRows);
// Asks "文件已存在，是否覆盖？" before replacing an existing file; No ends it silently.
void ExportSpreadToExcelConfirm(const SpreadGrid& grid);

} // namespace temvora
