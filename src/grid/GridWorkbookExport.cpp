// Writing a grid to a workbook.
#include "grid/GridWorkbookExport.h"

#include "grid/SpreadModel.h"
#include "grid/WorkbookWriter.h"

#include "core/NumberText.h"

#include <QRegularExpression>

namespace temvora {

namespace {

// A cell goes out as a number only where the number is its text: an amount of
// more digits than a spreadsheet's double keeps goes out as its text.
std::optional<double> numberOf(const QString& text)
{
    return ExactNumber(text);
}

} // namespace

bool GridWorkbookExport::save(const SpreadModel& sheet, const QString& path, const QString& sheetName,
                              bool includeHeaderRows, QString* error)
{
    WorkbookWriter book(path);
    book.addSheet(sheetName);
    const int cols = sheet.maxCols();
    int out = 0;
    if (includeHeaderRows) {
        for (int k = 0; k < sheet.colHeaderRows(); ++k, ++out)
            for (int c = 1; c <= cols; ++c)
                book.writeText(out, c - 1, sheet.text(c, SpreadHeader + k));
    }
    for (int r = 1; r <= sheet.maxRows(); ++r, ++out) {
        if (sheet.rowHidden(r))
            book.setRowHidden(out);
        for (int c = 1; c <= cols; ++c) {
            const QString text = sheet.text(c, r);
            if (text.isEmpty())
                continue;
            const CellFormat f = sheet.cellFormat(c, r);
            const ValueKind kind = sheet.valueKind(c);
            const bool numeric = f.isNumeric() || f.type == CellType::CheckBox || kind == ValueKind::Number;
            if (numeric) {
                if (const auto v = numberOf(text)) {
                    book.writeNumber(out, c - 1, *v);
                    continue;
                }
            }
            if (kind == ValueKind::Date) {
                const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
                if (d.isValid()) {
                    book.writeDate(out, c - 1, d);
                    continue;
                }
            } else if (kind == ValueKind::DateTime) {
                const QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (dt.isValid()) {
                    book.writeDateTime(out, c - 1, dt);
                    continue;
                }
            } else if (book.writeIsoDateText(out, c - 1, text)) {
                // Dates stored as ISO text (SQLite) go out as dates, as the query
                // export writes them.
                continue;
            }
            book.writeText(out, c - 1, text);
        }
    }
    for (int c = 1; c <= cols; ++c)
        book.setColumnWidth(c - 1, sheet.colHidden(c) ? sheet.defaultColWidth() : sheet.colWidth(c), sheet.colHidden(c));
    return book.close(error);
}

} // namespace temvora
