// The grid's joined blocks, and how they follow rows and columns inserted and
// deleted.
#include "grid/SpreadModel.h"

#include <algorithm>

namespace temvora {

// --- spans ----------------------------------------------------------------------------------------

void SpreadModel::addCellSpan(int col, int row, int cols, int rows)
{
    if (!validCol(col) || cols < 1 || rows < 1)
        return;
    // The width is clipped to the last column: with 10 columns, a block 5 wide at column 8 becomes
    // 3 wide.
    cols = std::min(cols, maxCols() - col + 1);
    CellSpan span{col, row, cols, rows};
    if (isHeaderAddress(row)) {
        if (row == 0)
            span.row = SpreadHeader;
        // Row 0 stands for the first header row, so the height is counted from span.row, not row:
        // with two header rows, a block starting on the second keeps at most one.
        span.rows = std::min(rows, SpreadHeader + colHeaderRows() - span.row);
        // A header block displaces only one with the same first cell, while a body block below
        // displaces each one it overlaps.
        removeCellSpan(col, span.row);
        headerSpans_.push_back(span);
        emit headerChanged();
    } else if (row >= 1 && row <= maxRows()) {
        span.rows = std::min(rows, maxRows() - row + 1);
        // Ends are exclusive here, so blocks that merely touch both stay: columns 1-2 and 3-4 do
        // not overlap.
        std::erase_if(bodySpans_, [&](const CellSpan& s) {
            return s.col < span.col + span.cols && span.col < s.col + s.cols && s.row < span.row + span.rows
                && span.row < s.row + s.rows;
        });
        bodySpans_.push_back(span);
        emit spansChanged();
    }
}

void SpreadModel::removeCellSpan(int col, int row)
{
    if (row == 0)
        row = SpreadHeader;
    auto match = [&](const CellSpan& s) { return s.col == col && s.row == row; };
    if (std::erase_if(bodySpans_, match))
        emit spansChanged();
    if (std::erase_if(headerSpans_, match))
        emit headerChanged();
}

std::optional<CellSpan> SpreadModel::spanAt(int col, int row) const
{
    if (row == 0)
        row = SpreadHeader;
    const auto& list = row >= 1 ? bodySpans_ : headerSpans_;
    for (const CellSpan& s : list)
        if (s.contains(col, row))
            return s;
    return std::nullopt;
}

// Blocks starting at or below the inserted rows move down. One starting above them keeps its place
// and height.
void SpreadModel::adjustSpansForRows(int at, int delta)
{
    if (bodySpans_.empty())
        return;
    if (delta > 0) {
        for (CellSpan& s : bodySpans_)
            if (s.row >= at)
                s.row += delta;
    } else {
        const int last = at - delta - 1; // last deleted row
        // One deleted row inside a block is enough to drop the whole block. Deleting rows 5 and 6
        // (at 5, delta -2, last 6) drops a block on rows 6-8 and moves one from row 9 to 7.
        std::erase_if(bodySpans_, [&](const CellSpan& s) { return s.row <= last && s.row + s.rows - 1 >= at; });
        for (CellSpan& s : bodySpans_)
            if (s.row > last)
                s.row += delta;
    }
    emit spansChanged();
}

void SpreadModel::adjustSpansForCols(int at, int delta)
{
    for (auto* list : {&bodySpans_, &headerSpans_}) {
        if (delta > 0) {
            for (CellSpan& s : *list) {
                if (s.col >= at)
                    s.col += delta;
                else if (s.col + s.cols > at)
                    s.cols += delta;
            }
        } else {
            const int last = at - delta - 1;
            std::erase_if(*list, [&](const CellSpan& s) { return s.col >= at && s.col <= last; });
            for (CellSpan& s : *list) {
                // Blocks left of the cut lose only the deleted columns they cover: columns 2-6
                // with 4-5 deleted give 5 - 5 + 4 - 1 = 3 columns.
                if (s.col > last)
                    s.col += delta;
                else if (s.col + s.cols - 1 >= at)
                    s.cols = std::max(1, s.cols - std::min(s.col + s.cols - 1, last) + at - 1);
            }
        }
    }
    emit spansChanged();
}

void SpreadModel::dropBodySpansFrom(int firstRow)
{
    // The blocks left all start above firstRow, so the clipped height is at least 1. No signal is
    // sent from here.
    std::erase_if(bodySpans_, [firstRow](const CellSpan& s) { return s.row >= firstRow; });
    for (CellSpan& s : bodySpans_)
        s.rows = std::min(s.rows, firstRow - s.row);
}

} // namespace temvora
