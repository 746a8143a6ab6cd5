// Rows grid helpers of the bills.
#include "transactions/common/BillGrid.h"

#include "core/Gbk.h"
#include "core/Globals.h"

#include <algorithm>
#include "grid/SpreadGrid.h"

namespace temvora {

// Keeps the rows of a bill's grid and the index that finds them by text. Rows count from 1; a
// removal only hides its row, so the numbers in BillRowIndex hold until DropHiddenRows renumbers
// the rows, after which the index must be built again. The index does not watch the grid, so
// whoever changes one updates the other.
void LayOutBillColumns(SpreadGrid& grid, const std::vector<BillColumn>& columns)
{
    grid.setMaxRows(0);
    grid.setMaxCols(int(columns.size()));
    for (int i = 0; i < int(columns.size()); ++i) {
        const BillColumn& c = columns[size_t(i)];
        // The heading's length also sets the least width: a GbkLength of 12 turns a width of 8
        // into 13, while 0 stays 0.
        const QString header = QString::fromUtf8(IsEnglish ? c.en : c.zh);
        grid.setHeaderText(i + 1, header);
        grid.setColId(i + 1, QString::fromUtf8(c.id));
        // A shown column is never narrower than its heading (the English ones are long).
        grid.setColWidth(i + 1, c.width > 0 ? std::max(c.width, double(GbkLength(header) + 1)) : 0);
        grid.setShownDecimals(i + 1, c.decimals);
    }
}

int AppendBillRow(SpreadGrid& grid)
{
    const int row = grid.maxRows() + 1;
    grid.setMaxRows(row);
    return row;
}

void RemoveBillRow(SpreadGrid& grid, int row)
{
    // Numbers outside the grid are ignored, among them the 0 that BillRowIndex::find gives for no
    // match.
    if (row >= 1 && row <= grid.maxRows())
        grid.setRowHidden(row, true);
}

std::vector<int> VisibleBillRows(const SpreadGrid& grid)
{
    std::vector<int> rows;
    const int n = grid.maxRows();
    rows.reserve(size_t(n));
    for (int r = 1; r <= n; ++r)
        if (!grid.rowHidden(r))
            rows.push_back(r);
    return rows;
}

void DropHiddenRows(SpreadGrid& grid)
{
    // Going up from the last row, a deletion shifts only rows already checked; going down would
    // skip the second of two adjacent hidden rows.
    for (int r = grid.maxRows(); r >= 1; --r)
        if (grid.rowHidden(r))
            grid.deleteRows(r, 1);
}

void BillRowIndex::build(const SpreadGrid& grid, int col)
{
    col_ = col;
    rows_.clear();
    const int n = grid.maxRows();
    rows_.reserve(n);
    // From the last row up, so that the first visible row of a repeated text counts.
    for (int r = n; r >= 1; --r)
        if (!grid.rowHidden(r))
            rows_[grid.getText(col, r).trimmed()] = r;
}

void BillRowIndex::add(const QString& text, int row)
{
    const QString key = text.trimmed();
    // The earlier entry stays, so a repeated text appended further down does not displace the
    // first row.
    if (!rows_.contains(key))
        rows_.insert(key, row);
}

void BillRowIndex::remove(const QString& text, int row)
{
    const QString key = text.trimmed();
    auto it = rows_.find(key);
    // The row must match too: with one text on rows 2 and 5, removing row 5 leaves the entry for
    // row 2.
    if (it != rows_.end() && it.value() == row)
        rows_.erase(it);
}

} // namespace temvora
