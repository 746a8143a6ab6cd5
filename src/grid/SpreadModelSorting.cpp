// Sorting the grid's rows by a column, as the operator's header click and the
// forms do.
#include "grid/SpreadModel.h"
#include "grid/SpreadRowPacking.h"

#include "grid/CollationKeys.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace temvora {

using namespace rowpack;

// --- sorting -----------------------------------------------------------------------------------------

SortIndicator SpreadModel::sortIndicator(int col) const
{
    return validCol(col) ? columns_[size_t(col)].sortIndicator : SortIndicator::None;
}

void SpreadModel::setSortIndicator(int col, SortIndicator indicator)
{
    if (!validCol(col))
        return;
    columns_[size_t(col)].sortIndicator = indicator;
    emit sortIndicatorChanged(col);
    emit headerChanged();
}

bool SpreadModel::isTotalsRowText(const QString& text)
{
    const QString t = text.trimmed();
    return t == u"合计" || t == u"总计";
}

bool SpreadModel::isTotalsRow(int row) const
{
    if (row < 1 || row > maxRows())
        return false;
    for (int c = 0; c <= std::min(3, maxCols()); ++c)
        if (isTotalsRowText(text(c, row)))
            return true;
    return false;
}

namespace {

// Whether any of the first cells (0..last) of a packed row can hold a totals text:
// only rows with the first byte of the UTF-8 of "计" there are decoded to check,
// so the sort decodes no other cell.
bool mayHoldTotals(const QByteArray& p, int last)
{
    const PackedView v = packedView(p);
    if (v.n == 0)
        return false;
    const qint32 end = v.endOf(std::min(last, v.n - 1));
    return end >= 6 && std::memchr(v.data, 0xE8, size_t(end)) != nullptr;
}

// A plain decimal number in ASCII ("-12.5"), read without making a text; false
// for anything else, which then goes the general way.
bool readPlainNumber(const char* s, qint32 len, double* value)
{
    for (qint32 k = 0; k < len; ++k) {
        const char c = s[k];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    }
    const auto [end, ec] = std::from_chars(s, s + len, *value);
    return ec == std::errc() && end == s + len;
}

// Whether QString::toDouble could read the text: its numbers start with a digit,
// a sign or a point, its infinity and not-a-number with "i" or "n". Other texts
// are not handed to it, which takes about a microsecond to refuse each one.
bool mayBeNumber(QStringView t)
{
    if (t.isEmpty())
        return false;
    const char16_t c = t.front().unicode();
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'i' || c == u'I'
        || c == u'n' || c == u'N';
}

// One row of the sorted range: its place in the range and its key, a number or
// the number of its text in the collation keys.
struct SortEntry {
    double number;
    std::uint64_t prefix;   // of the text's key
    int text;
    int index;
};

} // namespace

void SpreadModel::sortRows(int keyCol, SortIndicator order, int firstRow, int lastRow)
{
    if (!validCol(keyCol) || order == SortIndicator::None)
        return;
    if (lastRow < 0 || lastRow > maxRows())
        lastRow = maxRows();
    firstRow = std::max(1, firstRow);
    if (lastRow - firstRow < 1)
        return;

    const int n = lastRow - firstRow + 1;
    const bool numericColumn = columns_[size_t(keyCol)].format.isNumeric();
    const int totalsCols = std::min(3, maxCols());
    int totalsSlots = 0; // the cells the totals test looks into reach this far
    for (int c = 0; c <= totalsCols; ++c)
        totalsSlots = std::max(totalsSlots, slotOf(c));
    const int keySlot = slotOf(keyCol);
    // Numbers sort before texts, empty cells come last both ways, and a totals row
    // stays after them all; equal keys keep their order.
    std::vector<SortEntry> numbers;
    std::vector<SortEntry> texts;
    std::vector<int> empties;
    std::vector<int> totals;
    numbers.reserve(size_t(n));
    CollationKeys keys;
    for (int i = 0; i < n; ++i) {
        const QByteArray& packed = rows_[size_t(firstRow - 1 + i)].packed;
        bool isTotals = false;
        for (int c = 0; c <= totalsCols && !isTotals && mayHoldTotals(packed, totalsSlots); ++c)
            isTotals = isTotalsRowText(packedText(packed, slotOf(c)));
        if (isTotals) {
            totals.push_back(i);
            continue;
        }
        const auto [s, len] = packedSpan(packed, keySlot);
        double v = 0;
        if (len > 0 && readPlainNumber(s, len, &v)) {
            numbers.push_back({v, 0, -1, i});
            continue;
        }
        const QString t = len > 0 ? QString::fromUtf8(s, len).trimmed() : QString();
        if (t.isEmpty()) {
            empties.push_back(i);
            continue;
        }
        bool ok = false;
        if (mayBeNumber(t))
            v = t.toDouble(&ok);
        if (!ok && numericColumn) {
            const QString plain = QString(t).remove(u',');
            if (mayBeNumber(plain))
                v = plain.toDouble(&ok);
        }
        if (ok && !std::isnan(v)) {
            numbers.push_back({v, 0, -1, i});
        } else {
            const int k = keys.add(t);
            texts.push_back({0, keys.prefix(k), k, i});
        }
    }
    const bool desc = order == SortIndicator::Descending;
    std::sort(numbers.begin(), numbers.end(), [desc](const SortEntry& a, const SortEntry& b) {
        if (a.number != b.number)
            return desc ? a.number > b.number : a.number < b.number;
        return a.index < b.index;
    });
    std::sort(texts.begin(), texts.end(), [desc, &keys](const SortEntry& a, const SortEntry& b) {
        const int cmp = a.prefix != b.prefix ? (a.prefix < b.prefix ? -1 : 1) : keys.compare(a.text, b.text);
        if (cmp != 0)
            return desc ? cmp > 0 : cmp < 0;
        return a.index < b.index;
    });
    std::vector<int> keep;      // indexes into the range, in their new order
    keep.reserve(size_t(n));
    for (const SortEntry& e : desc ? texts : numbers)
        keep.push_back(e.index);
    for (const SortEntry& e : desc ? numbers : texts)
        keep.push_back(e.index);
    keep.insert(keep.end(), empties.begin(), empties.end());
    keep.insert(keep.end(), totals.begin(), totals.end());

    emit layoutAboutToBeChanged();
    std::vector<Row> sorted;
    sorted.reserve(size_t(n));
    for (int i : keep)
        sorted.push_back(std::move(rows_[size_t(firstRow - 1 + i)]));
    for (int i = 0; i < n; ++i)
        rows_[size_t(firstRow - 1 + i)] = std::move(sorted[size_t(i)]);
    std::vector<int> newPos(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        newPos[size_t(keep[size_t(i)])] = i;
    // Joined blocks go with their rows. A block over several rows moves when its
    // rows stay together; one whose rows the order parts is undone (its text stays
    // in its first cell).
    bool spansMoved = false;
    for (auto it = bodySpans_.begin(); it != bodySpans_.end();) {
        const int k = it->row - firstRow;
        const int last = k + it->rows - 1;
        if (last < 0 || k >= n) {
            ++it;
            continue;
        }
        bool together = k >= 0 && last < n;
        for (int i = 1; together && k + i <= last; ++i)
            together = newPos[size_t(k + i)] == newPos[size_t(k)] + i;
        spansMoved = true;
        if (!together) {
            it = bodySpans_.erase(it);
            continue;
        }
        it->row = firstRow + newPos[size_t(k)];
        ++it;
    }
    // Persistent indexes (the view's current cell) follow their rows.
    const QModelIndexList old = persistentIndexList();
    if (!old.isEmpty()) {
        QModelIndexList to;
        for (const QModelIndex& idx : old) {
            const int k = idx.row() - (firstRow - 1);
            to << (k >= 0 && k < n ? index(firstRow - 1 + newPos[size_t(k)], idx.column()) : idx);
        }
        changePersistentIndexList(old, to);
    }
    emit layoutChanged();
    emit rowHeightChanged(-1);
    if (spansMoved)
        emit spansChanged();
}

} // namespace temvora
