// The grid's cell store: its rows and columns, the slots of the packed rows
// (see SpreadRowPacking.h), the shape, copies, and the Qt item model.
#include "grid/SpreadModel.h"
#include "grid/SpreadRowPacking.h"

#include "grid/FontMapper.h"

#include <algorithm>

namespace temvora {

using namespace rowpack;

// --- rows ----------------------------------------------------------------------------

SpreadModel::Row SpreadModel::Row::clone() const
{
    // The copy takes its texts through ownedBytes because copyAllFrom does not carry over loaded_,
    // so a cloned row may not depend on the source's stores.
    Row r;
    r.packed = ownedBytes(packed);
    if (side) {
        // Only a row that already has a side gets one in the copy; the plain rows of a long list
        // keep their null side pointer.
        r.sideFor().height = side->height;
        if (side->extras)
            r.side->extras = std::make_unique<std::map<int, CellExtra>>(*side->extras);
    }
    return r;
}

// Null means that the column has no extra in this row; nothing is created by asking. The pointer
// leads into a map entry, so it survives new entries for other columns, but not insertCols or
// deleteCols, which rebuild the map under shifted keys.
SpreadModel::CellExtra* SpreadModel::Row::extra(int col)
{
    std::map<int, CellExtra>* const all = extras();
    if (!all)
        return nullptr;
    auto it = all->find(col);
    return it == all->end() ? nullptr : &it->second;
}

const SpreadModel::CellExtra* SpreadModel::Row::extra(int col) const
{
    return const_cast<Row*>(this)->extra(col);
}

// Creates whatever is absent on the way: the side, the map and the entry. Code that only reads
// should call extra() instead, or every cell it looks at leaves an entry behind.
SpreadModel::CellExtra& SpreadModel::Row::extraFor(int col)
{
    RowSide& s = sideFor();
    if (!s.extras)
        s.extras = std::make_unique<std::map<int, CellExtra>>();
    return (*s.extras)[col];
}

// --- lifecycle -------------------------------------------------------------------------

SpreadModel::SpreadModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    defaultFont_ = FontMapper::defaultFont();
    // There is at least one header row from here on, and setColHeaderRows keeps it so; rowAt(0)
    // indexes headers_[0] without a check.
    headers_.resize(1);
    // Column 0, the row-header column, exists even in an empty grid, so columns_ holds maxCols() +
    // 1 entries and is indexed by the column number itself.
    columns_.resize(1);
    columns_[0].width = 5;
    columns_[0].slot = 0;
}

SpreadModel::~SpreadModel() = default;

// --- addressing -------------------------------------------------------------------------

bool SpreadModel::isHeaderAddress(int row) const
{
    return row == 0 || (row >= SpreadHeader && row < SpreadHeader + colHeaderRows());
}

// The one place where a row address becomes a vector element. With two header rows, -1000 and 0
// both give headers_[0], -999 gives headers_[1], and row 1 gives rows_[0]. Any other address, -1
// included, gives null, which callers must handle. The pointer is good only until rows are added
// or removed.
SpreadModel::Row* SpreadModel::rowAt(int row)
{
    if (row >= 1 && row <= maxRows())
        return &rows_[size_t(row - 1)];
    if (row == 0)
        return &headers_[0];
    if (row >= SpreadHeader && row < SpreadHeader + colHeaderRows())
        return &headers_[size_t(row - SpreadHeader)];
    return nullptr;
}

const SpreadModel::Row* SpreadModel::rowAt(int row) const
{
    return const_cast<SpreadModel*>(this)->rowAt(row);
}

// --- slots ------------------------------------------------------------------------------

void SpreadModel::giveSlots()
{
    // A slot is the place of a column's text inside every packed row. New columns take slots at
    // the end, so no row has to be rewritten: a column inserted at 2 among columns 0 to 3 turns
    // the slots 0,1,2,3 into 0,1,4,2,3.
    for (Column& c : columns_)
        if (c.slot < 0)
            c.slot = nextSlot_++;
    // Slots left unused by columns cleared or removed cost every row that holds
    // text past them four bytes each: when they outnumber the columns, the rows
    // are packed in column order again, once.
    if (nextSlot_ > 2 * int(columns_.size()) + 16)
        slotsInColumnOrder();
    notePlainSlots();
}

// Gives back the slots above the highest one still in use, after columns were removed. A free slot
// in the middle stays: with slots 0,1,4,2,3, removing the last column leaves slot 3 unused, as
// slot 4 is still taken. Its old bytes do no harm, because new columns only get slots from
// nextSlot_ up.
void SpreadModel::reclaimSlots()
{
    int used = 0;
    for (const Column& c : columns_)
        used = std::max(used, c.slot + 1);
    if (used < nextSlot_) {
        auto trim = [used](Row& r) {
            if (packedCount(r.packed) > used)
                r.packed = packedTruncate(r.packed, used);
        };
        // The rows must be cut before nextSlot_ goes back. The next new column receives slot
        // `used`, and would otherwise show the text of a removed column.
        std::for_each(rows_.begin(), rows_.end(), trim);
        std::for_each(headers_.begin(), headers_.end(), trim);
        nextSlot_ = used;
    }
    notePlainSlots();
}

// Rewrites every row so that column c lies in slot c, which also drops the bytes of slots no
// column uses. The cost is one pass over the whole sheet, hence the threshold in giveSlots.
void SpreadModel::slotsInColumnOrder()
{
    auto repack = [this](Row& r) {
        if (r.packed.isEmpty())
            return;
        if (plainSlots_) {
            // Columns dropped from the end left their texts past the others.
            if (packedCount(r.packed) > int(columns_.size()))
                r.packed = packedTruncate(r.packed, int(columns_.size()));
            return;
        }
        // These spans point into the row's present bytes, which live until packSpans has built the
        // new ones and the assignment replaces them. A column without a slot keeps a null span and
        // so an empty text.
        std::vector<std::pair<const char*, qint32>> cells(columns_.size(), {nullptr, 0});
        for (size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].slot >= 0)
                cells[c] = packedSpan(r.packed, columns_[c].slot);
        r.packed = packSpans(cells);
    };
    // All rows are repacked before any slot number changes, since repack finds each text by the
    // old numbers.
    std::for_each(headers_.begin(), headers_.end(), repack);
    std::for_each(rows_.begin(), rows_.end(), repack);
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].slot = int(c);
    nextSlot_ = int(columns_.size());
    plainSlots_ = true;
}

// Slots are plain when column c has slot c and none is left over at the end. Slots 0,1,2 with
// nextSlot_ 3 are plain; slots 0,2 with nextSlot_ 3 are not. Every change of columns_ or nextSlot_
// has to refresh this flag, because slotsInColumnOrder skips the repacking when it is set.
void SpreadModel::notePlainSlots()
{
    plainSlots_ = nextSlot_ == int(columns_.size());
    for (size_t c = 0; plainSlots_ && c < columns_.size(); ++c)
        plainSlots_ = columns_[c].slot == int(c);
}

// --- shape ------------------------------------------------------------------------------

void SpreadModel::setMaxRows(int rows)
{
    rows = std::max(0, rows);
    const int old = maxRows();
    if (rows > old) {
        // Qt counts rows from 0, the grid from 1: growing from 3 to 5 rows announces Qt rows 3 to
        // 4.
        beginInsertRows({}, old, rows - 1);
        rows_.resize(size_t(rows));
        endInsertRows();
    } else if (rows < old) {
        beginRemoveRows({}, rows, old - 1);
        rows_.resize(size_t(rows));
        if (rows_.empty())
            loaded_.clear();
        dropBodySpansFrom(rows + 1);
        endRemoveRows();
        emit spansChanged();
    }
}

void SpreadModel::setMaxCols(int cols)
{
    cols = std::max(0, cols);
    const int old = maxCols();
    if (cols > old) {
        // Columns need no such shift, as Qt column 0 is the row-header column: growing from 4 to 6
        // announces Qt columns 5 to 6.
        beginInsertColumns({}, old + 1, cols);
        columns_.resize(size_t(cols + 1));
        giveSlots();
        endInsertColumns();
        emit columnWidthChanged(-1);
        emit headerChanged();
    } else if (cols < old) {
        beginRemoveColumns({}, cols + 1, old);
        columns_.resize(size_t(cols + 1));
        auto trim = [cols](Row& r) {
            if (r.extras())
                r.extras()->erase(r.extras()->upper_bound(cols), r.extras()->end());
        };
        for (Row& r : rows_)
            trim(r);
        for (Row& r : headers_)
            trim(r);
        // Runs after columns_ has shrunk, because it works out the slots in use from the columns
        // that remain.
        reclaimSlots();
        auto outside = [cols](const CellSpan& s) { return s.col > cols; };
        std::erase_if(bodySpans_, outside);
        std::erase_if(headerSpans_, outside);
        // Joins that begin inside the grid but reach past its new edge are shortened: with 5
        // columns left, a join of 3 columns at column 4 keeps min(3, 5 - 4 + 1) = 2.
        for (CellSpan& s : bodySpans_)
            s.cols = std::min(s.cols, cols - s.col + 1);
        for (CellSpan& s : headerSpans_)
            s.cols = std::min(s.cols, cols - s.col + 1);
        endRemoveColumns();
        emit spansChanged();
        emit headerChanged();
    }
}

void SpreadModel::setColHeaderRows(int count)
{
    count = std::max(1, count);
    if (count == colHeaderRows())
        return;
    headers_.resize(size_t(count));
    std::erase_if(headerSpans_, [count](const CellSpan& s) { return s.row >= SpreadHeader + count; });
    // The header joins are cut in the same way: a corner cell joined over two header rows becomes
    // one row high when count drops to 1.
    for (CellSpan& s : headerSpans_)
        s.rows = std::min(s.rows, SpreadHeader + count - s.row);
    emit headerChanged();
}

void SpreadModel::insertRows(int row, int count)
{
    if (count <= 0)
        return;
    // A row past the end means append, unlike deleteRows, which ignores a row outside the grid.
    row = std::clamp(row, 1, maxRows() + 1);
    beginInsertRows({}, row - 1, row + count - 2);
    std::vector<Row> fresh(static_cast<size_t>(count));
    // The new rows are moved in; inserting by count and value would copy a Row, and copies are
    // made through clone().
    rows_.insert(rows_.begin() + (row - 1), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    endInsertRows();
    adjustSpansForRows(row, count);
}

void SpreadModel::deleteRows(int row, int count)
{
    if (row < 1 || row > maxRows() || count <= 0)
        return;
    count = std::min(count, maxRows() - row + 1);
    beginRemoveRows({}, row - 1, row + count - 2);
    rows_.erase(rows_.begin() + (row - 1), rows_.begin() + (row - 1 + count));
    endRemoveRows();
    // Joins lie apart from the rows, in bodySpans_, so they must be shifted or shortened
    // separately; the negative count marks a removal.
    adjustSpansForRows(row, -count);
}

void SpreadModel::insertCols(int col, int count)
{
    if (count <= 0)
        return;
    col = std::clamp(col, 1, maxCols() + 1);
    beginInsertColumns({}, col, col + count - 1);
    columns_.insert(columns_.begin() + col, size_t(count), Column());
    giveSlots();
    // Texts follow their column through its slot, but extras are keyed by column number and must
    // be renumbered. Inserting 2 columns at 3 moves key 3 to 5 and leaves key 2 alone.
    auto shift = [col, count](Row& r) {
        if (r.extras()) {
            std::map<int, CellExtra> moved;
            for (auto& [c, e] : *r.extras())
                moved.emplace(c >= col ? c + count : c, std::move(e));
            *r.extras() = std::move(moved);
        }
    };
    for (Row& r : rows_)
        shift(r);
    for (Row& r : headers_)
        shift(r);
    endInsertColumns();
    adjustSpansForCols(col, count);
    emit columnWidthChanged(-1);
    emit headerChanged();
}

void SpreadModel::deleteCols(int col, int count)
{
    if (col < 1 || col > maxCols() || count <= 0)
        return;
    count = std::min(count, maxCols() - col + 1);
    beginRemoveColumns({}, col, col + count - 1);
    columns_.erase(columns_.begin() + col, columns_.begin() + col + count);
    reclaimSlots();
    // Extras of the deleted columns are dropped and those to the right move left: deleting 2
    // columns at 2 keeps key 1, drops 2 and 3, and turns 4 into 2.
    auto shift = [col, count](Row& r) {
        if (r.extras()) {
            std::map<int, CellExtra> moved;
            for (auto& [c, e] : *r.extras()) {
                if (c < col)
                    moved.emplace(c, std::move(e));
                else if (c >= col + count)
                    moved.emplace(c - count, std::move(e));
            }
            *r.extras() = std::move(moved);
        }
    };
    for (Row& r : rows_)
        shift(r);
    for (Row& r : headers_)
        shift(r);
    endRemoveColumns();
    adjustSpansForCols(col, -count);
    emit columnWidthChanged(-1);
    emit headerChanged();
}

void SpreadModel::clearAll()
{
    beginResetModel();
    rows_.clear();
    loaded_.clear();
    for (Row& h : headers_)
        h = Row();
    // Column 0 stays with its width and id, and the number of header rows stays too, though their
    // contents are emptied.
    columns_.resize(1);
    slotsInColumnOrder();
    bodySpans_.clear();
    headerSpans_.clear();
    endResetModel();
    emit spansChanged();
    emit headerChanged();
}

// --- columns -----------------------------------------------------------------------------------

QString SpreadModel::colId(int col) const
{
    return validCol(col) ? columns_[size_t(col)].id : QString();
}

void SpreadModel::setColId(int col, const QString& id)
{
    if (validCol(col))
        columns_[size_t(col)].id = id;
}

int SpreadModel::findColById(const QString& id) const
{
    // An empty or blank id matches columns that have no id, so it can return a column instead of
    // -1. Column 0 is not searched.
    const QString want = id.trimmed().toLower();
    int found = -1;
    for (int c = 1; c <= maxCols(); ++c)
        if (columns_[size_t(c)].id.trimmed().toLower() == want)
            found = c;
    return found;
}

double SpreadModel::colWidth(int col) const
{
    if (!validCol(col))
        return 0;
    const double w = columns_[size_t(col)].width;
    // A negative stored width means the column follows the default; 0 is a real width, that of a
    // hidden column.
    return w < 0 ? defaultColWidth_ : w;
}

void SpreadModel::setColWidth(int col, double units)
{
    units = std::max(0.0, units);
    // Writes the width into each present column except the row-header column. The default is left
    // alone, so columns added later do not take this width.
    if (col == -1) {
        for (size_t c = 1; c < columns_.size(); ++c)
            columns_[c].width = units;
        emit columnWidthChanged(-1);
    } else if (validCol(col)) {
        columns_[size_t(col)].width = units;
        emit columnWidthChanged(col);
    }
}

ValueKind SpreadModel::valueKind(int col) const
{
    return validCol(col) ? columns_[size_t(col)].kind : ValueKind::Text;
}

void SpreadModel::setValueKind(int col, ValueKind kind)
{
    if (validCol(col))
        columns_[size_t(col)].kind = kind;
}

// --- rows ----------------------------------------------------------------------------------------

double SpreadModel::rowHeight(int row) const
{
    const Row* r = rowAt(row);
    if (!r)
        return 0;
    return r->height() < 0 ? defaultRowHeight_ : r->height();
}

bool SpreadModel::hasCustomRowHeight(int row) const
{
    const Row* r = rowAt(row);
    // A hidden row counts as custom, since its height of 0 is its own; only a negative height
    // follows the default.
    return r && r->height() >= 0;
}

void SpreadModel::setRowHeight(int row, double points)
{
    points = std::max(0.0, points);
    // For all rows the default changes and every row's own height is dropped, which also shows
    // hidden rows again. A height of 0 does not hide them all: the former default then stays.
    if (row == -1) {
        for (Row& r : rows_)
            r.setHeight(-1);
        defaultRowHeight_ = points > 0 ? points : defaultRowHeight_;
        emit rowHeightChanged(-1);
        return;
    }
    Row* r = rowAt(row);
    if (!r)
        return;
    r->setHeight(float(points));
    if (row >= 1)
        emit rowHeightChanged(row);
    else
        emit headerChanged();
}

GridBlock SpreadModel::copyBlock(int col, int row, int col2, int row2) const
{
    GridBlock b;
    if (col2 < col || row2 < row)
        return b;
    b.cols = col2 - col + 1;
    b.rows = row2 - row + 1;
    // Texts are stored row by row. For columns 2 to 4 and rows 5 to 6 there are 6 texts, and cell
    // (3, 6) is at index 1 * 3 + 1 = 4.
    b.texts.reserve(size_t(b.cols) * size_t(b.rows));
    for (int r = row; r <= row2; ++r)
        for (int c = col; c <= col2; ++c)
            b.texts.push_back(text(c, r));
    return b;
}

void SpreadModel::pasteBlock(int col, int row, const GridBlock& block)
{
    for (int r = 0; r < block.rows; ++r) {
        Row* target = rowAt(row + r);
        if (!target)
            continue;
        // Each row is unpacked and packed once for the whole block, not once per cell. Slots the
        // block does not touch keep their spans into the old bytes. Cells that fall outside the
        // grid are skipped; the grid does not grow.
        auto cells = unpackSpans(target->packed);
        // Holds the converted texts alive, as the spans in cells only point to them until
        // packSpans has run.
        std::vector<QByteArray> utf8;
        utf8.reserve(size_t(block.cols));
        for (int c = 0; c < block.cols; ++c) {
            const int tc = col + c;
            if (!validCol(tc))
                continue;
            const int slot = slotOf(tc);
            // A row may hold fewer slots than the grid has: one packed with 2 texts is widened to
            // 5 to reach slot 4, with empty texts between.
            if (int(cells.size()) <= slot)
                cells.resize(size_t(slot + 1), {nullptr, 0});
            utf8.push_back(block.at(c, r).toUtf8());
            cells[size_t(slot)] = {utf8.back().constData(), qint32(utf8.back().size())};
        }
        target->packed = packSpans(cells);
    }
    if (maxRows() > 0)
        emit dataChanged(index(0, 0), index(maxRows() - 1, maxCols()));
    emit headerChanged();
}

void SpreadModel::copyAllFrom(const SpreadModel& other)
{
    if (&other == this)
        return;
    beginResetModel();
    rows_.clear();
    rows_.reserve(other.rows_.size());
    for (const Row& r : other.rows_)
        rows_.push_back(r.clone());
    headers_.clear();
    for (const Row& r : other.headers_)
        headers_.push_back(r.clone());
    // Columns, nextSlot_ and plainSlots_ belong with the rows' bytes: the same bytes read with
    // other slot numbers would put texts under the wrong columns.
    columns_ = other.columns_;
    nextSlot_ = other.nextSlot_;
    plainSlots_ = other.plainSlots_;
    bodySpans_ = other.bodySpans_;
    headerSpans_ = other.headerSpans_;
    print_ = other.print_;
    defaultFont_ = other.defaultFont_;
    defaultColWidth_ = other.defaultColWidth_;
    defaultRowHeight_ = other.defaultRowHeight_;
    protect_ = other.protect_;
    colHeadersVisible_ = other.colHeadersVisible_;
    rowHeadersVisible_ = other.rowHeadersVisible_;
    endResetModel();
    emit spansChanged();
    emit headerChanged();
    emit columnWidthChanged(-1);
    emit rowHeightChanged(-1);
}

void SpreadModel::copyTextsFrom(const SpreadModel& src)
{
    if (&src == this)
        return;
    // Takes the shape first, so the loops below can index both models alike. Unlike copyAllFrom,
    // this keeps the target's own column ids, cell extras, joins and print settings where they fit
    // the new shape.
    setColHeaderRows(src.colHeaderRows());
    setMaxCols(src.maxCols());
    setMaxRows(src.maxRows());
    // Every text is replaced, so the rows take the source's bytes as they are
    // packed, and the columns the source's slots.
    for (int c = 0; c <= maxCols(); ++c)
        columns_[size_t(c)].slot = src.columns_[size_t(c)].slot;
    nextSlot_ = src.nextSlot_;
    plainSlots_ = src.plainSlots_;
    for (size_t h = 0; h < headers_.size(); ++h)
        headers_[h].packed = ownedBytes(src.headers_[h].packed);
    for (size_t r = 0; r < rows_.size(); ++r) {
        rows_[r].packed = ownedBytes(src.rows_[r].packed);
        // Which rows are hidden is the source's: a row an earlier copy hid shows
        // again when the source shows it (a height of its own is kept).
        if (src.rows_[r].height() == 0)
            rows_[r].setHeight(0);
        else if (rows_[r].height() == 0)
            rows_[r].setHeight(-1);
    }
    for (int c = 0; c <= maxCols(); ++c) {
        columns_[size_t(c)].width = src.columns_[size_t(c)].width;
        // How the source shows its numbers goes with them (painting only).
        if (src.columns_[size_t(c)].shownDecimals >= 0)
            columns_[size_t(c)].shownDecimals = src.columns_[size_t(c)].shownDecimals;
    }
    if (maxRows() > 0)
        emit dataChanged(index(0, 0), index(maxRows() - 1, maxCols()));
    emit headerChanged();
    emit columnWidthChanged(-1);
    emit rowHeightChanged(-1);
}

void SpreadModel::headerRowsToData()
{
    const int h = colHeaderRows();
    insertRows(1, h);
    // Captions landing in a number or check-box column must show as text, so each new cell becomes
    // an Edit cell. The FType mask limits the change to the type; font, colours and alignment
    // still come from the column.
    CellFormat plain;
    plain.type = CellType::Edit;
    for (int k = 0; k < h; ++k) {
        // The packed bytes can be taken over directly because header and data rows of one model
        // share the same slots. The header rows keep their captions.
        rows_[size_t(k)].packed = headers_[size_t(k)].packed;
        for (int c = 1; c <= maxCols(); ++c)
            setFormat(c, k + 1, plain, CellFormat::FType);
    }
    if (maxRows() > 0)
        emit dataChanged(index(0, 0), index(h - 1, maxCols()));
}

void SpreadModel::swapRows(int rowA, int rowB)
{
    if (rowA < 1 || rowB < 1 || rowA > maxRows() || rowB > maxRows() || rowA == rowB)
        return;
    // The whole Row changes place, with its texts, extras and height, which is why the heights are
    // announced as well. Joins belong to positions and stay where they are.
    std::swap(rows_[size_t(rowA - 1)], rows_[size_t(rowB - 1)]);
    emit dataChanged(index(rowA - 1, 0), index(rowA - 1, maxCols()));
    emit dataChanged(index(rowB - 1, 0), index(rowB - 1, maxCols()));
    emit rowHeightChanged(rowA);
    emit rowHeightChanged(rowB);
}

// --- visibility ---------------------------------------------------------------------------------------------

void SpreadModel::setColHeadersVisible(bool on)
{
    colHeadersVisible_ = on;
    emit headerChanged();
}

void SpreadModel::setRowHeadersVisible(bool on)
{
    rowHeadersVisible_ = on;
    // The row headers are column 0 of the table, so showing or hiding them is announced as a
    // change of that column's width.
    emit columnWidthChanged(0);
}

size_t SpreadModel::storeBytes() const
{
    // A row of a long list is its bytes' pointer and a null side pointer.
    static_assert(sizeof(Row) == 2 * sizeof(void*));
    // The heap keeps a small header before each block of a row's own bytes.
    constexpr size_t arrayHeader = 16;
    size_t bytes = rows_.capacity() * sizeof(Row) + columns_.capacity() * sizeof(Column);
    // Rows that do not own their bytes are covered by these stores; the loop below adds only owned
    // bytes, so nothing is counted twice. The total is an estimate: header rows, joins and column
    // ids are left out.
    for (const auto& store : loaded_)
        bytes += store->bytes();
    for (const Row& r : rows_) {
        if (r.packed.owned())
            bytes += size_t(r.packed.size()) + arrayHeader;
        if (r.side)
            bytes += sizeof(RowSide) + arrayHeader;
        if (r.extras())
            bytes += sizeof(*r.extras()) + r.extras()->size() * (sizeof(CellExtra) + 48);
    }
    return bytes;
}

// --- Qt item model ----------------------------------------------------------------------------------------------

int SpreadModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : maxRows();
}

int SpreadModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : maxCols() + 1;
}

QVariant SpreadModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole: {
        if (col == 0) {
            const QString t = text(0, row);
            // A row-header cell without a text of its own shows the row number. Hidden rows count,
            // so the row after a hidden row 6 still shows 7.
            return t.isEmpty() ? QString::number(row) : t;
        }
        const CellFormat f = cellFormat(col, row);
        if (f.type == CellType::CheckBox || f.type == CellType::Picture)
            return {};
        return displayText(col, row);
    }
    case Qt::EditRole:
    case RawTextRole:
        return text(col, row);
    case Qt::CheckStateRole: {
        if (col == 0 || cellFormat(col, row).type != CellType::CheckBox)
            return {};
        // Any number other than 0 is checked, such as "1" or "-1". An empty text or one that is no
        // number converts to 0 and is unchecked.
        return text(col, row).trimmed().toDouble() != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return col == 0 ? QVariant(Qt::AlignCenter) : QVariant(cellAlignment(col, row));
    case Qt::FontRole:
        return cellFont(col, row);
    case Qt::BackgroundRole: {
        const QColor c = cellFormat(col, row).backColor;
        return c.isValid() && col > 0 ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = cellFormat(col, row).foreColor;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case CellTypeRole:
        return int(cellFormat(col, row).type);
    case PictureRole: {
        const QImage p = cellPicture(col, row);
        return p.isNull() ? QVariant() : QVariant(p);
    }
    case ComboItemsRole:
        return cellFormat(col, row).comboItems;
    default:
        return {};
    }
}

bool SpreadModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int col = index.column();
    const int row = index.row() + 1;
    // Locking is enforced here, on the operator's path through the view; setText called by the
    // program does not pass this check.
    if (!isCellEditable(col, row))
        return false;
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        setText(col, row, on ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (role == Qt::EditRole) {
        // Leaving an editor without a change succeeds but emits no cellEdited, so it is not
        // reported as an edit.
        if (text(col, row) == value.toString())
            return true;
        setText(col, row, value.toString());
    } else {
        return false;
    }
    emit cellEdited(col, row);
    return true;
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    const int row = index.row() + 1;
    if (isCellEditable(col, row)) {
        // A check box is checkable but not editable, so a click toggles it and no text editor
        // opens over it.
        if (cellFormat(col, row).type == CellType::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant SpreadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Gives the lowest header row's caption, as a Qt header has one text per section;
    // SpreadHeaderView paints all header rows from the model's texts itself.
    if (orientation == Qt::Horizontal)
        return headerText(section, colHeaderRows());
    return QString::number(section + 1);
}

} // namespace temvora
