// Reads the files the grid writes with programs nobody here wrote: workbooks with
// openpyxl (Debian's python3-openpyxl), PDF files with poppler's pdftotext and
// pdfinfo. A reader that is missing fails the test that needs it.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::test {

// The first sheet of a workbook as openpyxl sees it:
//   {"sheets": [...], "rows": [[{"v": value, "t": type, "b": bold, "f": font, "s": size}, ...], ...],
//    "hf": {"oddHeader.right": {"text", "font", "size"}, ...},
//    "raw": {"oddHeader": text, "oddFooter": text},   (as stored in the sheet)
//    "hidden_cols": [...], "hidden_rows": [...]}
// An empty object (and *error) when the file cannot be read.
QJsonObject ReadWorkbook(const QString& path, QString* error = nullptr);
// The cells of a read workbook, from row firstRow on (0-based) and in the given
// columns (0-based; none: every column), that hold a text reading as a number:
// what a spreadsheet cannot add up. As "row,col: text".
QStringList NumbersWrittenAsText(const QJsonObject& book, int firstRow, const std::vector<int>& columns = {});

// The text of each page of a PDF file (pdftotext -layout, split at form feeds).
QStringList PdfPageTexts(const QString& path, QString* error = nullptr);
// Where words start on the first line of the first page of a PDF file that holds
// them all: the distance from the line's first text in pitches (points), counted
// from 1, which is a word's GBK byte position when pitch is half a Chinese
// character. Empty (and *error) when no line holds every word.
std::vector<int> PdfLineColumns(const QString& path, double pitch, const QStringList& words, QString* error = nullptr);
// The words of one page of a PDF file with their boxes in points, origin at the
// top-left corner of the paper (pdftotext -bbox). Empty (and *error) on failure.
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
std::vector<PdfWord> PdfWords(const QString& path, int page, QString* error = nullptr);
// The page count pdfinfo reports (-1 on failure).
int PdfPageCount(const QString& path, QString* error = nullptr);

} // namespace temvora::test
