// The totals row of a list filled from a definition: the columns whose Chinese
// heading marks an amount, a quantity, a monthly or an accumulated depreciation
// are summed over the rows, and the row "合计" carries the sums. A plain class:
// it reads headings and cell texts through callbacks, so it is tested without a
// grid.
#pragma once

#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <functional>
#include <vector>

namespace temvora {

struct ReportTotalsCell {
    int column = 0;  // 1-based grid column
    QString text;    // the sum, as plain decimal text
};

struct ReportTotals {
    static constexpr const char* Caption = "合计"; // written into column 2
    static constexpr int CaptionColumn = 2;

    // headers[i] is the heading of column i + 1; cell(row, column) the text of a
    // data cell (both 1-based). Empty when there are fewer than two rows or no
    // marked column: then no totals row is added.
    static std::vector<ReportTotalsCell> compute(const QStringList& headers, int rowCount,
                                                 const std::function<QString(int row, int column)>& cell);
    // The same over cells read as UTF-8 (a grid's stored bytes), with no text
    // built per cell and a whole column at a time: column(c, cells) appends the
    // cells of rows 1..rowCount of column c. What a long list's totals row is
    // computed from.
    static std::vector<ReportTotalsCell> computeFromUtf8(
        const QStringList& headers, int rowCount,
        const std::function<void(int column, std::vector<QUtf8StringView>& cells)>& column);
};

} // namespace temvora
