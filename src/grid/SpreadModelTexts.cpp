// The grid's cell texts: reading and writing them one at a time, by row, by
// column, as shown, and the hidden tags of the cells.
#include "grid/SpreadModel.h"

#include "core/NumberText.h"
#include "grid/SpreadRowPacking.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace temvora {

using namespace rowpack;

// --- texts ---------------------------------------------------------------------------------

// A check box holds no text until it is ticked or cleared: it reads as "0".
bool SpreadModel::isCheckBoxCell(int col, int row) const
{
    if (row < 1)
        return false;
    const Row* r = rowAt(row);
    const CellExtra* e = r ? r->extra(col) : nullptr;
    // The cell's own type counts only when its mask says one was set; otherwise the column's type
    // decides. columns_ is indexed without a check, so callers must have tested col first.
    if (e && (e->mask & CellFormat::FType))
        return e->format.type == CellType::CheckBox;
    return columns_[size_t(col)].format.type == CellType::CheckBox;
}

QString SpreadModel::text(int col, int row) const
{
    const Row* r = rowAt(row);
    if (!r || !validCol(col))
        return {};
    QString t = packedText(r->packed, slotOf(col));
    if (t.isEmpty() && isCheckBoxCell(col, row))
        return QStringLiteral("0");
    return t;
}

// The view borrows the row's packed bytes, so it must not outlive a change to that row's texts.
QUtf8StringView SpreadModel::textUtf8(int col, int row) const
{
    const Row* r = rowAt(row);
    if (!r || !validCol(col))
        return {};
    const auto [s, len] = packedSpan(r->packed, slotOf(col));
    if (len == 0 && isCheckBoxCell(col, row))
        return QUtf8StringView("0", 1);
    return QUtf8StringView(s, len);
}

void SpreadModel::columnUtf8(int col, std::vector<QUtf8StringView>& cells) const
{
    if (!validCol(col))
        return;
    const int slot = slotOf(col);
    const bool checkBoxes = columns_[size_t(col)].format.type == CellType::CheckBox;
    // Cells are appended after whatever the caller's vector already holds, so row 1 lands at its
    // former size, not necessarily at index 0.
    cells.reserve(cells.size() + rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        const auto [s, len] = packedSpan(row.packed, slot);
        // Only an empty cell can need the check box answer, and only if the column is of that type
        // or the row has extras that may override it. Other cells skip the second lookup in
        // textUtf8.
        if (len == 0 && (checkBoxes || row.extras()))
            cells.push_back(textUtf8(col, int(r) + 1)); // an empty check box reads as 0
        else
            cells.emplace_back(s, len);
    }
}

void SpreadModel::rowsUtf8(const std::vector<int>& cols,
                           const std::function<void(int, const QUtf8StringView*)>& visit) const
{
    // One invalid column cancels the whole call: visit is not called for any row.
    for (const int col : cols)
        if (!validCol(col))
            return;
    std::vector<int> slotOfCol;
    std::vector<char> checkBoxes;
    for (const int col : cols) {
        slotOfCol.push_back(slotOf(col));
        checkBoxes.push_back(columns_[size_t(col)].format.type == CellType::CheckBox);
    }
    // This array is filled again for each row, so visit must copy what it wants to keep beyond its
    // own call.
    std::vector<QUtf8StringView> cells(cols.size());
    for (size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        const PackedView v = packedView(row.packed);
        for (size_t k = 0; k < cols.size(); ++k) {
            const int slot = slotOfCol[k];
            qint32 begin = 0, end = 0;
            // A row may store fewer cells than the sheet has slots; a slot past its count reads as
            // empty. A cell's bytes run from the end of the slot before it to its own end.
            if (slot >= 0 && slot < v.n) {
                begin = v.endOf(slot - 1);
                end = v.endOf(slot);
            }
            if (end == begin && (checkBoxes[k] || row.extras()))
                cells[k] = textUtf8(cols[k], int(r) + 1); // an empty check box reads as 0
            else
                cells[k] = QUtf8StringView(v.data + begin, end - begin);
        }
        visit(int(r) + 1, cells.data());
    }
}

void SpreadModel::setText(int col, int row, const QString& text)
{
    Row* r = rowAt(row);
    if (!r || !validCol(col))
        return;
    r->packed = packedWith(r->packed, slotOf(col), text);
    // Model rows count from 0 at grid row 1, so header rows have no index here and are announced
    // by headerChanged instead.
    if (row >= 1) {
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i);
    } else {
        emit headerChanged();
    }
}

void SpreadModel::setRowTexts(int row, const std::vector<std::pair<int, QString>>& cells)
{
    Row* r = row >= 1 ? rowAt(row) : nullptr;
    const size_t count = cells.size();
    if (!r || count == 0)
        return;
    // The row is packed again in one pass: each column takes the last text given
    // for it, or keeps its stored bytes. Scratch is kept between calls, as a fill
    // writes many rows in a row.
    thread_local std::vector<const QString*> textOf;
    thread_local std::vector<char> scratch;
    const QByteArray& old = r->packed;
    const int oldCount = packedCount(old);
    const int cols = maxCols();
    const std::pair<int, QString>* const given = cells.data();
    // The table must cover the cells already stored in the row as well as the slots handed out to
    // columns.
    const size_t slotCount = size_t(std::max(oldCount, nextSlot_));
    if (textOf.size() < slotCount)
        textOf.resize(slotCount);
    const QString** const texts = textOf.data();
    // Pointers left by the previous call refer to that caller's strings, so they are cleared
    // before any slot is read.
    std::memset(texts, 0, sizeof(const QString*) * slotCount);
    // Both limits start outside the valid columns; last still at -1 after the loop means that no
    // pair was usable, and the row stays as it was.
    int first = cols + 1, last = -1, lastSlot = -1;
    size_t textBytes = 0;
    for (size_t k = 0; k < count; ++k) {
        const int col = given[k].first;
        if (col < 0 || col > cols)
            continue;
        if (col < first)
            first = col;
        if (col > last)
            last = col;
        const int slot = slotOf(col);
        lastSlot = std::max(lastSlot, slot);
        texts[slot] = &given[k].second;
        // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
        // units. A column given twice is counted twice, which only makes the estimate larger.
        textBytes += 3 * size_t(given[k].second.size());
    }
    if (last < 0)
        return;
    const int width = std::max(oldCount, lastSlot + 1);
    // This bound lets the loop below write without checks: four bytes for each end, all the old
    // bytes, and the new texts at their largest. For width 5, 40 old bytes and one text of 5 units
    // it is 20 + 40 + 15 = 75.
    const size_t worst = 4 * size_t(width) + size_t(old.size()) + textBytes;
    if (scratch.size() < worst)
        scratch.resize(worst);
    // The ends are gathered four bytes each and written at the row's own width.
    char* const ends = scratch.data();
    char* const data = ends + 4 * size_t(width);
    const PackedView was = packedView(old);
    char* out = data;
    int kept = 0; // up to the last cell that holds text: trailing empty cells are left out
    for (int i = 0; i < width; ++i) {
        char* const begin = out;
        // A given empty text still has a pointer here, so it clears the cell instead of keeping
        // the old bytes.
        if (const QString* text = texts[i]) {
            out = PutUtf8(out, reinterpret_cast<const char16_t*>(text->constData()), text->size());
        } else if (i < oldCount) {
            const qint32 from = was.endOf(i - 1);
            const qint32 to = was.endOf(i);
            if (to > from)
                std::memcpy(out, was.data + from, size_t(to - from));
            out += to - from;
        }
        // Ends are running offsets from data, written for empty cells too. Texts "ab", "", "c", ""
        // give 2, 2, 3, 3 and kept = 3, so the inner gap survives and the trailing one is dropped.
        store32(ends + 4 * qsizetype(i), qint32(out - data));
        if (out > begin)
            kept = i + 1;
    }
    if (kept > 0) {
        const qint32 bytes = load32(ends + 4 * qsizetype(kept - 1));
        // Ends never decrease, so a width that holds the last kept end holds them all.
        const int endWidth = endBytesFor(bytes);
        // The old bytes are read no more: the row takes new ones.
        char* p = r->packed.allocate(qsizetype(headBytes(kept, endWidth)) + bytes);
        // The new row is four head bytes, then the kept ends at endWidth bytes each, then the
        // texts; headBytes covers the first two parts.
        storeHead(p, kept, endWidth);
        for (int i = 0; i < kept; ++i)
            storeEnd(p + 4, endWidth, i, load32(ends + 4 * qsizetype(i)));
        std::memcpy(p + headBytes(kept, endWidth), data, size_t(bytes));
    } else {
        r->packed = PackedBytes();
    }
    // The signal covers the whole stretch between the outermost columns given: writing 2 and 7
    // also reports 3 to 6. It comes after the last use of the shared scratch, so a handler may
    // write another row.
    emit dataChanged(index(row - 1, first), index(row - 1, last));
}

void SpreadModel::setColumnText(int col, const QString& text)
{
    if (col < 0 || col > maxCols())
        return;
    // Clearing rewrites no row: the column gives up its slot and giveSlots() runs with it
    // unassigned.
    if (text.isEmpty()) {
        columns_[size_t(col)].slot = -1;
        giveSlots();
    } else {
        const int slot = slotOf(col);
        for (Row& r : rows_)
            r.packed = packedWith(r.packed, slot, text);
    }
    // Without rows there is no valid index to report.
    if (maxRows() > 0)
        emit dataChanged(index(0, col), index(maxRows() - 1, col));
}

QVariant SpreadModel::value(int col, int row) const
{
    const QString t = text(col, row);
    // Only a numeric cell yields a double; one whose text does not parse returns that text as
    // stored, blanks included.
    if (row >= 1 && cellFormat(col, row).isNumeric() && !t.isEmpty()) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (ok)
            return v;
    }
    return t;
}

QString SpreadModel::displayText(int col, int row) const
{
    const QString t = text(col, row);
    if (row < 1 || col < 1)
        return t;
    const CellFormat f = cellFormat(col, row);
    if (f.isNumeric())
        return f.displayText(t);
    const int places = validCol(col) ? columns_[size_t(col)].shownDecimals : -1;
    // Column decimals apply to plain text cells only, and a text that DecimalPlacesText gives no
    // result for is shown unchanged.
    if (places >= 0 && (f.type == CellType::Edit || f.type == CellType::StaticText))
        return DecimalPlacesText(t, places).value_or(t);
    return t;
}

bool SpreadModel::showsNumber(int col, int row) const
{
    if (row < 1 || col < 1 || !validCol(col))
        return false;
    const CellFormat f = cellFormat(col, row);
    // A numeric format is enough even when the cell is empty; a plain cell must pass the column
    // test below and also hold text that parses.
    if (f.isNumeric())
        return true;
    if (f.type != CellType::Edit && f.type != CellType::StaticText)
        return false;
    const Column& c = columns_[size_t(col)];
    if (c.kind != ValueKind::Number && c.shownDecimals < 0)
        return false;
    bool ok = false;
    text(col, row).trimmed().toDouble(&ok);
    return ok;
}

Qt::Alignment SpreadModel::cellAlignment(int col, int row) const
{
    const CellFormat f = cellFormat(col, row);
    // Only the horizontal part is replaced below, so the vertical alignment of the format stays.
    // An explicit horizontal choice is left alone.
    Qt::Alignment a = f.alignment();
    // Default alignment: text left, numbers right.
    if (f.hAlign == HAlign::Default && !f.isNumeric() && showsNumber(col, row))
        a = (a & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    return a;
}

void SpreadModel::setShownDecimals(int col, int decimals)
{
    if (!validCol(col))
        return;
    // Only the display changes, not the stored texts; a negative count switches the rounding off.
    columns_[size_t(col)].shownDecimals = decimals;
    if (maxRows() > 0)
        emit dataChanged(index(0, col), index(maxRows() - 1, col));
}

int SpreadModel::shownDecimals(int col) const
{
    return validCol(col) ? columns_[size_t(col)].shownDecimals : -1;
}

int SpreadModel::lastDataRow() const
{
    for (int r = maxRows(); r >= 1; --r) {
        const QByteArray& p = rows_[size_t(r - 1)].packed;
        // Both branches leave out column 0 and look at stored bytes, so a check box that merely
        // reads as "0" does not count as data. With plainSlots_ one test answers for the whole
        // row.
        if (plainSlots_) {
            if (packedHasTextFrom(p, 1))
                return r;
            continue;
        }
        for (int c = 1; c <= maxCols(); ++c)
            if (packedSpan(p, slotOf(c)).second > 0)
                return r;
    }
    return 0;
}

int SpreadModel::lastLaidOutRow() const
{
    // Data sets the minimum, then blocks and rows with a height push it down: data to row 5, a
    // block to row 8 and a height on row 12 give 12.
    int last = lastDataRow();
    for (const CellSpan& s : bodySpans_)
        last = std::max(last, std::min(maxRows(), s.row + s.rows - 1));
    for (int r = maxRows(); r > last; --r)
        if (rows_[size_t(r - 1)].height() > 0) {
            last = r;
            break;
        }
    return last;
}

int SpreadModel::lastDataCol() const
{
    int last = 0;
    for (const Row& r : rows_) {
        if (packedCount(r.packed) == 0)
            continue;
        // The scan stops at the best column so far: once a row has reached column 6, later rows
        // are searched only from the right edge down to 7.
        for (int c = maxCols(); c > last; --c)
            if (packedSpan(r.packed, slotOf(c)).second > 0) {
                last = c;
                break;
            }
    }
    return last;
}

// --- tags ------------------------------------------------------------------------------------------

QString SpreadModel::cellTag(int col, int row) const
{
    const Row* r = rowAt(row);
    if (!r || !validCol(col))
        return {};
    const CellExtra* e = r->extra(col);
    return e ? e->tag : QString();
}

void SpreadModel::setCellTag(int col, int row, const QString& tag)
{
    Row* r = rowAt(row);
    if (!r || !validCol(col))
        return;
    // Clearing a tag on a cell without extras returns early, so extraFor is not asked for an entry
    // just to hold an empty tag.
    if (tag.isEmpty() && !r->extra(col))
        return;
    r->extraFor(col).tag = tag;
}

int SpreadModel::headerFlag(int col) const
{
    // Only a leading sign and digits are read: "-12abc" gives -12. A missing tag, a lone sign or a
    // number too large for int gives 0.
    const QString t = cellTag(col, SpreadHeader).trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    bool ok = false;
    const int v = t.left(end).toInt(&ok);
    return ok ? v : 0;
}

void SpreadModel::setHeaderFlag(int col, int flag)
{
    // Flag 0 is stored as the tag "0", which headerFlag reads the same as no tag, and any earlier
    // tag text is replaced.
    setCellTag(col, SpreadHeader, QString::number(flag));
}

} // namespace temvora
