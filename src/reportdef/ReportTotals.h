// The totals row of a list filled from a definition: the columns that hold an
// amount, a quantity, a monthly or an accumulated depreciation are summed over
// the rows, and the row "合计" carries the sums. A column is known by what it
// holds, its field (fMoney, fNumber ...), or by the Chinese name its definition
// gives it ("资产原值", "数量" ...), never by the heading of the run's language, so
// the English run gets its totals too. A plain class: it reads the columns and
// cell texts through callbacks, so it is tested without a grid.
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

// What a grid column shows: the field of its definition and the definition's
// Chinese name of it.
struct ReportTotalsColumn {
    QString field;
    QString chineseName;
};

struct ReportTotals {
    static constexpr const char* Caption = "合计"; // written into column 2
    static constexpr int CaptionColumn = 2;

    // columns[i] describes column i + 1; cell(row, column) is the text of a data
    // cell (both 1-based). Empty when there are fewer than two rows or no column
    // to sum: then no totals row is added.
    static std::vector<ReportTotalsCell> compute(const std::vector<ReportTotalsColumn>& columns, int rowCount,
                                                 const std::function<QString(int row, int column)>& cell);
    // The same over cells read as UTF-8 (a grid's stored bytes), with no text
    // built per cell and a whole column at a time: column(c, cells) appends the
    // cells of rows 1..rowCount of column c. What a long list's totals row is
    // computed from.
    static std::vector<ReportTotalsCell> computeFromUtf8(
        const std::vector<ReportTotalsColumn>& columns, int rowCount,
        const std::function<void(int column, std::vector<QUtf8StringView>& cells)>& column);
};

} // namespace temvora
