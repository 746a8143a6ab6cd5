// The program's one workbook reader: one worksheet of an Excel file, every cell as
// the text the import forms compare and convert, plus each cell's first hyperlink.
// The format is told by the file's content (an OLE2 compound file is read as .xls,
// a ZIP archive as .xlsx), never by its name.
//
// Text of a cell:
//   text                      unchanged
//   whole number              "1000", "-3"        (no decimal point, no exponent)
//   other number              shortest text that reads back as the same double ("0.05")
//   date by number format     "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" with a time of day
//   boolean                   "TRUE" / "FALSE"
//   formula                   its cached result only (formulas are never evaluated)
//   error value (#N/A, ...)   the read is refused
// The used range ends at the last row and the last column holding a non-empty
// value; rows and columns inside it that are empty read as "".
//
// The reader is bounded against damaged and hostile files: files over 100 MB, ZIP
// parts that inflate beyond 256 MB or beyond what their header states (counted
// while inflating), XML with a document type declaration or a tag over 4 MB,
// cells over 32,767 characters (bounded while they stream, so a cell of any size
// costs no more memory than one at the limit), and inconsistent compound-file
// chains are refused with a description in Chinese.
//
//   SheetData sheet;
//   QString error;
//   if (!ReadWorkbookSheet(path, QStringLiteral("Sheet1"), &sheet, &error))
//       ...;                                   // show "格式错误!" and error
//   for (int r = 2; r <= sheet.rowCount(); ++r) sheet.text(r, 1) ...
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace temvora {

// The limits of ReadWorkbookSheet.
struct WorkbookLimits {
    static constexpr qint64 maxFileBytes = 100LL * 1024 * 1024;
    static constexpr qint64 maxPartBytes = 256LL * 1024 * 1024;
    static constexpr int maxCellChars = 32767;
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;
};

// One worksheet read into memory: texts in one pool, cells stored sparsely, so
// memory follows what the file holds, not the shape of its range.
class SheetData {
public:
    // --- reading (rows and columns 1-based) ---------------------------------------
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    // The cell's text; "" for an empty cell or one outside the used range.
    QString text(int row, int column) const;
    bool isEmpty(int row, int column) const { return cellIndex(row, column) < 0; }
    // The address of the cell's first hyperlink, "" when it has none.
    QString hyperlink(int row, int column) const;
    bool hasHyperlink(int row, int column) const { return links_.contains(key(row, column)); }
    // The column (1-based) whose row-1 text equals header exactly; the rightmost
    // when several do; 0 when none does.
    int headerColumn(const QString& header) const;

    // --- building (the readers; tests) -------------------------------------------
    // Cells must come in row order, and in column order within a row. An empty
    // text stores nothing. False when the order is broken or a limit is passed.
    bool setCell(int row, int column, const QString& text);
    void setHyperlink(int row, int column, const QString& address);
    void clear();
    // Room for about that many characters of cell text (a reader's estimate).
    void reserveText(qsizetype chars) { pool_.reserve(chars); }

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    qsizetype cellIndex(int row, int column) const;

    QString pool_;
    std::vector<quint32> rowFirst_;  // rowFirst_[r-1]: first cell of row r; one extra at the end
    std::vector<quint16> cellColumn_;
    std::vector<quint32> cellEnd_;   // end of the cell's text in pool_
    QHash<quint64, QString> links_;
    int rows_ = 0;
    int columns_ = 0;
};

enum class WorkbookFormat { Unknown, Xls, Xlsx };

// The format the file's first bytes announce.
WorkbookFormat DetectWorkbookFormat(const QByteArray& head);

// Reads the worksheet whose name equals sheetName without regard to case. False
// with *error (Chinese) when the file is missing, no workbook, damaged, over a
// limit, holds an error value, or has no such sheet.
bool ReadWorkbookSheet(const QString& path, const QString& sheetName, SheetData* sheet, QString* error);

// Spreadsheet serial day number (with fraction) as the reader's date text;
// date1904 for workbooks on the 1904 calendar. "" for a value outside the years
// 1900..9999.
QString SerialToDateText(double serial, bool date1904);

// The reader's text of a number that is not a date.
QString NumberText(double value);

namespace workbook_detail {
// The parts of the two readers (Workbook.cpp, XlsWorkbook.cpp, XlsxWorkbook.cpp).
bool ReadXlsx(const QByteArray& bytes, const QString& sheetName, SheetData* sheet, QString* error);
bool ReadXls(const QString& path, const QByteArray& bytes, const QString& sheetName, SheetData* sheet, QString* error);
QString CellPlace(int row, int column); // "第3行第2列"
// "工作簿已损坏：" and the detail.
QString DamagedWorkbook(const QString& detail);
} // namespace workbook_detail

} // namespace temvora
