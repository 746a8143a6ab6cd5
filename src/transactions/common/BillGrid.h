// The rows grid of a bill: columns laid out from data, rows appended at the end,
// removed rows kept hidden (height 0) until the save drops them, and an index of
// the visible rows by one column's text (barcode or asset id), so that adding and
// scanning into a bill of thousands of rows stays linear.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace temvora {

class SpreadGrid;

// One column of a grid laid out in code: header texts, width in character units
// (0 hides the column), and an id for lookups by FindSpreadColByID.
struct BillColumn {
    const char* zh;
    const char* en;
    double width;
    const char* id = "";
    int decimals = -1;  // an amount's column shows its numbers with these decimals
};

// Decimals of a column of money.
inline constexpr int MoneyDecimals = 2;

// Gives the grid exactly these columns (headers in the run's language) and no rows.
void LayOutBillColumns(SpreadGrid& grid, const std::vector<BillColumn>& columns);

// Grows the grid by one row and returns its number.
int AppendBillRow(SpreadGrid& grid);
// Removes a row from the bill: it stays in the grid, hidden, until DropHiddenRows.
void RemoveBillRow(SpreadGrid& grid, int row);
// The rows that belong to the bill (not removed), ascending.
std::vector<int> VisibleBillRows(const SpreadGrid& grid);
// Deletes every hidden row from the grid.
void DropHiddenRows(SpreadGrid& grid);

// The visible rows by the trimmed text of one column. Build it once, then keep it
// in step with add() and remove() as the form changes the grid.
class BillRowIndex {
public:
    void build(const SpreadGrid& grid, int col);
    // The first visible row holding text, 0 when none.
    int find(const QString& text) const { return rows_.value(text.trimmed(), 0); }
    void add(const QString& text, int row);
    void remove(const QString& text, int row);
    int col() const { return col_; }

private:
    int col_ = 0;
    QHash<QString, int> rows_;
};

} // namespace temvora
