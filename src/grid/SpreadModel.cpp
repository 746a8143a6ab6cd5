// The grid's cell store and item model.
//
// A row's texts are packed into one byte array:
//   [int32 n][int32 end_0 ... end_(n-1)][UTF-8 of cell 0, cell 1, ...]
// where end_i is the offset just past cell i in the UTF-8 area. A row without any
// text holds an empty array (no allocation). Cells past n read as empty. Rows
// loaded from a result point into the model's chunk store (no allocation per
// row); an edit gives the row an array of its own.
//
// Cell i of a packed row is not column i but the column whose slot is i. A column
// inserted or cleared takes a slot no row holds text in, so adding the tick column
// to a list of 100,000 rows, or clearing it, touches no row; a column removed
// leaves its slot unused. A load numbers the slots as the columns again.
#include "grid/SpreadModel.h"

#include "core/BoundStatement.h"
#include "core/ChunkStore.h"
#include "core/Connection.h"
#include "core/Recordset.h"
#include "core/Utf8Pack.h"
#include "grid/CollationKeys.h"
#include "grid/FontMapper.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>

namespace temvora {

namespace {

// --- packed row texts -------------------------------------------------------------
//
// The helpers below run for every cell read or written and are forced inline:
// builds without optimisation would call each of them.

Q_ALWAYS_INLINE qint32 load32(const char* p)
{
    qint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

Q_ALWAYS_INLINE void store32(char* p, qint32 v)
{
    std::memcpy(p, &v, 4);
}

Q_ALWAYS_INLINE int packedCount(const QByteArray& p)
{
    return p.size() < 4 ? 0 : load32(p.constData());
}

// The UTF-8 bytes of cell i (begin, length); length 0 for an absent cell.
Q_ALWAYS_INLINE std::pair<const char*, qint32> packedSpan(const QByteArray& p, int i)
{
    const int n = packedCount(p);
    if (i < 0 || i >= n)
        return {nullptr, 0};
    const char* base = p.constData();
    const char* data = base + 4 + 4 * qsizetype(n);
    const qint32 begin = i == 0 ? 0 : load32(base + 4 + 4 * qsizetype(i - 1));
    const qint32 end = load32(base + 4 + 4 * qsizetype(i));
    return {data + begin, end - begin};
}

QString packedText(const QByteArray& p, int i)
{
    const auto [s, len] = packedSpan(p, i);
    return len > 0 ? QString::fromUtf8(s, len) : QString();
}

// Packs cells given as UTF-16 views; trailing empty cells are left out. The bytes
// are encoded once into scratch (worst case three bytes a UTF-16 unit) and copied
// out at their exact size.
// Packs into scratch and gives the packed size (0 for a row without text).
size_t packViewsToScratch(const std::vector<QStringView>& cells, std::vector<char>& scratch)
{
    int n = int(cells.size());
    while (n > 0 && cells[size_t(n - 1)].isEmpty())
        --n;
    if (n == 0)
        return 0;
    size_t worst = 4 + 4 * size_t(n);
    for (int i = 0; i < n; ++i)
        worst += 3 * size_t(cells[size_t(i)].size());
    if (scratch.size() < worst)
        scratch.resize(worst);
    char* base = scratch.data();
    store32(base, n);
    char* const data = base + 4 + 4 * qsizetype(n);
    char* out = data;
    for (int i = 0; i < n; ++i) {
        out = PutUtf8(out, cells[size_t(i)]);
        store32(base + 4 + 4 * qsizetype(i), qint32(out - data));
    }
    return size_t(out - base);
}

// The packed row kept in store, which the model holds as long as the row can
// point into it.
QByteArray packViews(const std::vector<QStringView>& cells, std::vector<char>& scratch, ChunkStore& store)
{
    const size_t size = packViewsToScratch(cells, scratch);
    if (size == 0)
        return {};
    return QByteArray::fromRawData(store.append(scratch.data(), size), qsizetype(size));
}

// The packed row of cells given as UTF-8 spans (begin, length), kept in store;
// trailing empty cells are left out.
QByteArray packUtf8(const std::pair<const char*, qint32>* cells, int n, std::vector<char>& scratch, ChunkStore& store)
{
    while (n > 0 && cells[n - 1].second == 0)
        --n;
    if (n == 0)
        return {};
    qint64 bytes = 0;
    for (int i = 0; i < n; ++i)
        bytes += cells[i].second;
    const size_t size = 4 + 4 * size_t(n) + size_t(bytes);
    if (scratch.size() < size)
        scratch.resize(size);
    char* const base = scratch.data();
    store32(base, n);
    char* const data = base + 4 + 4 * qsizetype(n);
    qint32 end = 0;
    for (int i = 0; i < n; ++i) {
        const auto [s, len] = cells[i];
        if (len > 0)
            std::memcpy(data + end, s, size_t(len));
        end += len;
        store32(base + 4 + 4 * qsizetype(i), end);
    }
    return QByteArray::fromRawData(store.append(base, size), qsizetype(size));
}

// Rebuilds a packed row from raw UTF-8 spans (used by edits that move cells).
QByteArray packSpans(const std::vector<std::pair<const char*, qint32>>& cells)
{
    int n = int(cells.size());
    while (n > 0 && cells[size_t(n - 1)].second == 0)
        --n;
    if (n == 0)
        return {};
    qsizetype bytes = 0;
    for (int i = 0; i < n; ++i)
        bytes += cells[size_t(i)].second;
    QByteArray out(4 + 4 * qsizetype(n) + bytes, Qt::Uninitialized);
    char* base = out.data();
    store32(base, n);
    char* data = base + 4 + 4 * qsizetype(n);
    qint32 end = 0;
    for (int i = 0; i < n; ++i) {
        const auto [s, len] = cells[size_t(i)];
        if (len > 0)
            std::memcpy(data + end, s, size_t(len));
        end += len;
        store32(base + 4 + 4 * qsizetype(i), end);
    }
    return out;
}

std::vector<std::pair<const char*, qint32>> unpackSpans(const QByteArray& p)
{
    const int n = packedCount(p);
    std::vector<std::pair<const char*, qint32>> cells(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        cells[size_t(i)] = packedSpan(p, i);
    return cells;
}

QByteArray packedWith(const QByteArray& p, int col, const QString& text)
{
    auto cells = unpackSpans(p);
    if (int(cells.size()) <= col)
        cells.resize(size_t(col + 1), {nullptr, 0});
    const QByteArray utf8 = text.toUtf8();
    cells[size_t(col)] = {utf8.constData(), qint32(utf8.size())};
    return packSpans(cells);
}

QByteArray packedTruncate(const QByteArray& p, int n)
{
    if (packedCount(p) <= n)
        return p;
    auto cells = unpackSpans(p);
    cells.resize(size_t(n));
    return packSpans(cells);
}

bool packedHasTextFrom(const QByteArray& p, int firstCol)
{
    const int n = packedCount(p);
    if (n <= firstCol)
        return false;
    const char* base = p.constData();
    const qint32 begin = firstCol == 0 ? 0 : load32(base + 4 + 4 * qsizetype(firstCol - 1));
    return load32(base + 4 + 4 * qsizetype(n - 1)) > begin;
}

// A packed row that owns its bytes: rows loaded from a result point into the
// model's chunk store, so a row that goes to another model takes a copy.
QByteArray ownedBytes(QByteArray p)
{
    return p.isEmpty() || p.data_ptr().isMutable() ? p : QByteArray(p.constData(), p.size());
}

// A number read as a double as the grid's text, at out (DoubleTextSize bytes),
// giving the end: whole numbers without a point, others with at most ten
// decimals, correctly rounded, without trailing zeros; what is not a number as 0.
constexpr size_t DoubleTextSize = 400;

char* putDoubleText(char* out, double d)
{
    char* const limit = out + DoubleTextSize;
    if (!std::isfinite(d)) {
        *out = '0';
        return out + 1;
    }
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_chars(out, limit, qint64(d)).ptr;
    // Below 2^19 a double's spacing is under 1e-10, so a shortest form with at
    // most ten decimals is that rounding already, and much cheaper to find.
    if (std::fabs(d) < 524288.0) {
        // Amounts are mostly whole cents: then that is the text.
        const qint64 cents = std::llround(d * 100);
        if (double(cents) / 100.0 == d) {
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, cents < 0 ? -cents : cents).ptr;
            const qsizetype n = end - digits;
            char* p = out;
            if (cents < 0)
                *p++ = '-';
            if (n > 2) {
                std::memcpy(p, digits, size_t(n - 2));
                p += n - 2;
            } else {
                *p++ = '0';
            }
            *p++ = '.';
            *p++ = n > 1 ? end[-2] : '0';
            if (end[-1] != '0')
                *p++ = end[-1];
            return p;
        }
        const auto shortest = std::to_chars(out, limit, d, std::chars_format::fixed);
        if (shortest.ec == std::errc()) {
            const char* point = std::find(out, shortest.ptr, '.');
            if (shortest.ptr - point <= 11)
                return shortest.ptr;
        }
    }
    // Ten decimals, correctly rounded, without trailing zeros (std::to_chars gives
    // the digits QString::number(d, 'f', 10) gives, without its cost).
    const auto res = std::to_chars(out, limit, d, std::chars_format::fixed, 10);
    char* end = res.ptr;
    if (res.ec != std::errc()) {
        const QByteArray t = QByteArray::number(d, 'f', 10);
        std::memcpy(out, t.constData(), size_t(std::min<qsizetype>(t.size(), DoubleTextSize)));
        end = out + std::min<qsizetype>(t.size(), DoubleTextSize);
    }
    while (end > out && end[-1] == '0')
        --end;
    if (end > out && end[-1] == '.')
        --end;
    return end;
}

// A result value as the grid's text: the text form of Recordset::toText, with the
// common kinds (texts, whole numbers, decimals) done without its general path.
QString valueText(const QVariant& v, int type)
{
    switch (type) {
    case QMetaType::QString:
        return *static_cast<const QString*>(v.constData());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(v.toULongLong());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // Written digit by digit: the date formatter parses its pattern again for
        // every value, which costs more than reading the value did.
        const bool withTime = type == QMetaType::QDateTime;
        const QDateTime dt = withTime ? *static_cast<const QDateTime*>(v.constData()) : QDateTime();
        const QDate d = withTime ? dt.date() : *static_cast<const QDate*>(v.constData());
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            return Recordset::toText(v);
        char16_t buf[19];
        auto put = [&buf](int at, int value, int digits) {
            for (int k = digits - 1; k >= 0; --k, value /= 10)
                buf[at + k] = char16_t(u'0' + value % 10);
        };
        put(0, d.year(), 4);
        buf[4] = u'-';
        put(5, d.month(), 2);
        buf[7] = u'-';
        put(8, d.day(), 2);
        if (!withTime)
            return QString(reinterpret_cast<const QChar*>(buf), 10);
        const QTime t = dt.time();
        buf[10] = u' ';
        put(11, t.hour(), 2);
        buf[13] = u':';
        put(14, t.minute(), 2);
        buf[16] = u':';
        put(17, t.second(), 2);
        return QString(reinterpret_cast<const QChar*>(buf), 19);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        char buf[DoubleTextSize];
        return QString::fromLatin1(buf, putDoubleText(buf, v.toDouble()) - buf);
    }
    default:
        return Recordset::toText(v);
    }
}

} // namespace

// --- rows ----------------------------------------------------------------------------

SpreadModel::Row SpreadModel::Row::clone() const
{
    Row r;
    r.packed = ownedBytes(packed);
    r.height = height;
    if (extras)
        r.extras = std::make_unique<std::map<int, CellExtra>>(*extras);
    return r;
}

SpreadModel::CellExtra* SpreadModel::Row::extra(int col)
{
    if (!extras)
        return nullptr;
    auto it = extras->find(col);
    return it == extras->end() ? nullptr : &it->second;
}

const SpreadModel::CellExtra* SpreadModel::Row::extra(int col) const
{
    return const_cast<Row*>(this)->extra(col);
}

SpreadModel::CellExtra& SpreadModel::Row::extraFor(int col)
{
    if (!extras)
        extras = std::make_unique<std::map<int, CellExtra>>();
    return (*extras)[col];
}

// --- lifecycle -------------------------------------------------------------------------

SpreadModel::SpreadModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    defaultFont_ = FontMapper::defaultFont();
    headers_.resize(1);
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
        std::for_each(rows_.begin(), rows_.end(), trim);
        std::for_each(headers_.begin(), headers_.end(), trim);
        nextSlot_ = used;
    }
    notePlainSlots();
}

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
        std::vector<std::pair<const char*, qint32>> cells(columns_.size(), {nullptr, 0});
        for (size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].slot >= 0)
                cells[c] = packedSpan(r.packed, columns_[c].slot);
        r.packed = packSpans(cells);
    };
    std::for_each(headers_.begin(), headers_.end(), repack);
    std::for_each(rows_.begin(), rows_.end(), repack);
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].slot = int(c);
    nextSlot_ = int(columns_.size());
    plainSlots_ = true;
}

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
            if (r.extras)
                r.extras->erase(r.extras->upper_bound(cols), r.extras->end());
        };
        for (Row& r : rows_)
            trim(r);
        for (Row& r : headers_)
            trim(r);
        reclaimSlots();
        auto outside = [cols](const CellSpan& s) { return s.col > cols; };
        std::erase_if(bodySpans_, outside);
        std::erase_if(headerSpans_, outside);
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
    for (CellSpan& s : headerSpans_)
        s.rows = std::min(s.rows, SpreadHeader + count - s.row);
    emit headerChanged();
}

void SpreadModel::insertRows(int row, int count)
{
    if (count <= 0)
        return;
    row = std::clamp(row, 1, maxRows() + 1);
    beginInsertRows({}, row - 1, row + count - 2);
    std::vector<Row> fresh(static_cast<size_t>(count));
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
    auto shift = [col, count](Row& r) {
        if (r.extras) {
            std::map<int, CellExtra> moved;
            for (auto& [c, e] : *r.extras)
                moved.emplace(c >= col ? c + count : c, std::move(e));
            *r.extras = std::move(moved);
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
    auto shift = [col, count](Row& r) {
        if (r.extras) {
            std::map<int, CellExtra> moved;
            for (auto& [c, e] : *r.extras) {
                if (c < col)
                    moved.emplace(c, std::move(e));
                else if (c >= col + count)
                    moved.emplace(c - count, std::move(e));
            }
            *r.extras = std::move(moved);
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
    columns_.resize(1);
    slotsInColumnOrder();
    bodySpans_.clear();
    headerSpans_.clear();
    endResetModel();
    emit spansChanged();
    emit headerChanged();
}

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
    std::erase_if(bodySpans_, [firstRow](const CellSpan& s) { return s.row >= firstRow; });
    for (CellSpan& s : bodySpans_)
        s.rows = std::min(s.rows, firstRow - s.row);
}

// --- texts ---------------------------------------------------------------------------------

// A check box holds no text until it is ticked or cleared: it reads as "0".
bool SpreadModel::isCheckBoxCell(int col, int row) const
{
    if (row < 1)
        return false;
    const Row* r = rowAt(row);
    const CellExtra* e = r ? r->extra(col) : nullptr;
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
    cells.reserve(cells.size() + rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        const auto [s, len] = packedSpan(row.packed, slot);
        if (len == 0 && (checkBoxes || row.extras))
            cells.push_back(textUtf8(col, int(r) + 1)); // an empty check box reads as 0
        else
            cells.emplace_back(s, len);
    }
}

void SpreadModel::setText(int col, int row, const QString& text)
{
    Row* r = rowAt(row);
    if (!r || !validCol(col))
        return;
    r->packed = packedWith(r->packed, slotOf(col), text);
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
    const size_t slotCount = size_t(std::max(oldCount, nextSlot_));
    if (textOf.size() < slotCount)
        textOf.resize(slotCount);
    const QString** const texts = textOf.data();
    std::memset(texts, 0, sizeof(const QString*) * slotCount);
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
        textBytes += 3 * size_t(given[k].second.size());
    }
    if (last < 0)
        return;
    const int width = std::max(oldCount, lastSlot + 1);
    const size_t worst = 4 * size_t(width) + size_t(old.size()) + textBytes;
    if (scratch.size() < worst)
        scratch.resize(worst);
    char* const ends = scratch.data();
    char* const data = ends + 4 * size_t(width);
    const char* const oldEnds = oldCount > 0 ? old.constData() + 4 : nullptr;
    const char* const oldData = oldCount > 0 ? oldEnds + 4 * qsizetype(oldCount) : nullptr;
    char* out = data;
    int kept = 0; // up to the last cell that holds text: trailing empty cells are left out
    for (int i = 0; i < width; ++i) {
        char* const begin = out;
        if (const QString* text = texts[i]) {
            out = PutUtf8(out, reinterpret_cast<const char16_t*>(text->constData()), text->size());
        } else if (i < oldCount) {
            const qint32 from = i == 0 ? 0 : load32(oldEnds + 4 * qsizetype(i - 1));
            const qint32 to = load32(oldEnds + 4 * qsizetype(i));
            if (to > from)
                std::memcpy(out, oldData + from, size_t(to - from));
            out += to - from;
        }
        store32(ends + 4 * qsizetype(i), qint32(out - data));
        if (out > begin)
            kept = i + 1;
    }
    if (kept > 0) {
        const qint32 bytes = load32(ends + 4 * qsizetype(kept - 1));
        QByteArray packed(4 + 4 * qsizetype(kept) + bytes, Qt::Uninitialized);
        char* p = packed.data();
        store32(p, kept);
        std::memcpy(p + 4, ends, 4 * size_t(kept));
        std::memcpy(p + 4 + 4 * qsizetype(kept), data, size_t(bytes));
        r->packed.swap(packed);
    } else {
        r->packed = QByteArray();
    }
    emit dataChanged(index(row - 1, first), index(row - 1, last));
}

void SpreadModel::setColumnText(int col, const QString& text)
{
    if (col < 0 || col > maxCols())
        return;
    if (text.isEmpty()) {
        columns_[size_t(col)].slot = -1;
        giveSlots();
    } else {
        const int slot = slotOf(col);
        for (Row& r : rows_)
            r.packed = packedWith(r.packed, slot, text);
    }
    if (maxRows() > 0)
        emit dataChanged(index(0, col), index(maxRows() - 1, col));
}

QVariant SpreadModel::value(int col, int row) const
{
    const QString t = text(col, row);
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
    if (places >= 0 && (f.type == CellType::Edit || f.type == CellType::StaticText)) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            return QLocale::c().toString(v, 'f', places).remove(QLatin1Char(','));
    }
    return t;
}

bool SpreadModel::showsNumber(int col, int row) const
{
    if (row < 1 || col < 1 || !validCol(col))
        return false;
    const CellFormat f = cellFormat(col, row);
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
    int last = lastDataRow();
    for (const CellSpan& s : bodySpans_)
        last = std::max(last, std::min(maxRows(), s.row + s.rows - 1));
    for (int r = maxRows(); r > last; --r)
        if (rows_[size_t(r - 1)].height > 0) {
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
        for (int c = maxCols(); c > last; --c)
            if (packedSpan(r.packed, slotOf(c)).second > 0) {
                last = c;
                break;
            }
    }
    return last;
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
    return w < 0 ? defaultColWidth_ : w;
}

void SpreadModel::setColWidth(int col, double units)
{
    units = std::max(0.0, units);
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
    return r->height < 0 ? defaultRowHeight_ : r->height;
}

bool SpreadModel::hasCustomRowHeight(int row) const
{
    const Row* r = rowAt(row);
    return r && r->height >= 0;
}

void SpreadModel::setRowHeight(int row, double points)
{
    points = std::max(0.0, points);
    if (row == -1) {
        for (Row& r : rows_)
            r.height = -1;
        defaultRowHeight_ = points > 0 ? points : defaultRowHeight_;
        emit rowHeightChanged(-1);
        return;
    }
    Row* r = rowAt(row);
    if (!r)
        return;
    r->height = float(points);
    if (row >= 1)
        emit rowHeightChanged(row);
    else
        emit headerChanged();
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
    if (tag.isEmpty() && !r->extra(col))
        return;
    r->extraFor(col).tag = tag;
}

int SpreadModel::headerFlag(int col) const
{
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
    setCellTag(col, SpreadHeader, QString::number(flag));
}

// --- formats ----------------------------------------------------------------------------------------

CellFormat SpreadModel::cellFormat(int col, int row) const
{
    if (!validCol(col))
        return {};
    CellFormat f = columns_[size_t(col)].format;
    if (const Row* r = rowAt(row))
        if (const CellExtra* e = r->extra(col); e && e->mask)
            f.mergeFrom(e->format, e->mask);
    return f;
}

const CellFormat& SpreadModel::columnFormat(int col) const
{
    static const CellFormat none;
    return validCol(col) ? columns_[size_t(col)].format : none;
}

void SpreadModel::setFormat(int col, int row, const CellFormat& format, std::uint32_t mask)
{
    auto setColumn = [&](int c) {
        columns_[size_t(c)].format.mergeFrom(format, mask);
        for (Row& r : rows_)
            if (CellExtra* e = r.extra(c))
                e->mask &= ~mask;
    };
    auto setCell = [&](int c, int rw) {
        if (Row* r = rowAt(rw)) {
            CellExtra& e = r->extraFor(c);
            e.format.mergeFrom(format, mask);
            e.mask |= mask;
        }
    };
    const int firstCol = col == -1 ? 1 : col;
    const int lastCol = col == -1 ? maxCols() : col;
    for (int c = firstCol; c <= lastCol; ++c) {
        if (!validCol(c))
            continue;
        if (row == -1)
            setColumn(c);
        else
            setCell(c, row);
    }
    if (maxRows() > 0 && maxCols() >= 0)
        emit dataChanged(index(0, 0), index(maxRows() - 1, maxCols()));
    if (row != -1 && row < 1)
        emit headerChanged();
}

QImage SpreadModel::cellPicture(int col, int row) const
{
    const Row* r = rowAt(row);
    if (!r)
        return {};
    const CellExtra* e = r->extra(col);
    return e ? e->picture : QImage();
}

void SpreadModel::setCellPicture(int col, int row, const QImage& picture)
{
    Row* r = rowAt(row);
    if (!r || !validCol(col))
        return;
    if (picture.isNull() && !r->extra(col))
        return;
    r->extraFor(col).picture = picture;
    if (row >= 1) {
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i);
    }
}

bool SpreadModel::isCellEditable(int col, int row) const
{
    if (col < 1 || col > maxCols() || row < 1 || row > maxRows())
        return false;
    const CellFormat f = cellFormat(col, row);
    if (f.type == CellType::StaticText || f.type == CellType::Picture)
        return false;
    return !(protect_ && f.locked);
}

void SpreadModel::setDefaultFont(const QFont& font)
{
    defaultFont_ = font;
    emit headerChanged();
    if (maxRows() > 0)
        emit dataChanged(index(0, 0), index(maxRows() - 1, maxCols()));
}

QFont SpreadModel::cellFont(int col, int row) const
{
    const CellFormat f = cellFormat(col, row);
    QFont font = defaultFont_;
    if (!f.fontName.isEmpty())
        font.setFamilies(FontMapper::families(f.fontName));
    if (f.fontSize > 0)
        font.setPointSizeF(f.fontSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

// --- spans ----------------------------------------------------------------------------------------

void SpreadModel::addCellSpan(int col, int row, int cols, int rows)
{
    if (!validCol(col) || cols < 1 || rows < 1)
        return;
    cols = std::min(cols, maxCols() - col + 1);
    CellSpan span{col, row, cols, rows};
    if (isHeaderAddress(row)) {
        if (row == 0)
            span.row = SpreadHeader;
        span.rows = std::min(rows, SpreadHeader + colHeaderRows() - span.row);
        removeCellSpan(col, span.row);
        headerSpans_.push_back(span);
        emit headerChanged();
    } else if (row >= 1 && row <= maxRows()) {
        span.rows = std::min(rows, maxRows() - row + 1);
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

namespace {

// Whether any of the first cells (0..last) of a packed row can hold a totals text:
// only rows with the first byte of the UTF-8 of "计" there are decoded to check,
// so the sort decodes no other cell.
bool mayHoldTotals(const QByteArray& p, int last)
{
    const int n = packedCount(p);
    if (n == 0)
        return false;
    const char* data = p.constData() + 4 + 4 * qsizetype(n);
    const qint32 end = load32(p.constData() + 4 + 4 * qsizetype(std::min(last, n - 1)));
    return end >= 6 && std::memchr(data, 0xE8, size_t(end)) != nullptr;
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

// --- filling and copying --------------------------------------------------------------------------------

// What a load keeps from its start to its end.
struct SpreadModel::Load {
    std::vector<int> target;      // the grid column of each field (0: not kept)
    std::vector<int> slotOfField; // where each field goes in a packed row (-1: nowhere)
    std::vector<char> kindKnown;  // whether the field's kind was taken from a value
    std::unique_ptr<ChunkStore> store = std::make_unique<ChunkStore>();
    RowTable appended;            // the rows of an append, shown at the end
    RowTable* out = nullptr;      // where the rows go
    std::vector<char> scratch;
    int slotCount = 0;
};

void SpreadModel::beginLoad(Load& load, const QStringList& names, const FillPlan& plan, int sizeHint)
{
    const int fields = int(names.size());
    load.target.assign(size_t(fields), 0);
    int lastCol = 0;
    for (int f = 0; f < fields; ++f) {
        int c;
        if (plan.columns.empty())
            c = plan.firstCol + f;
        else if (f < int(plan.columns.size()))
            c = plan.columns[size_t(f)];
        else
            c = lastCol + 1;
        load.target[size_t(f)] = std::max(0, c);
        if (c > 0)
            lastCol = std::max(lastCol, c);
    }
    if (plan.append) {
        if (maxCols() < lastCol)
            setMaxCols(lastCol);
        load.out = &load.appended;
    } else {
        beginResetModel();
        if (plan.headersFromResult)
            columns_.resize(size_t(lastCol + 1));
        else if (maxCols() < lastCol)
            columns_.resize(size_t(lastCol + 1));
        rows_.clear();
        loaded_.clear();      // no row points into the old stores now
        slotsInColumnOrder(); // the rows below are packed in column order
        bodySpans_.clear();
        load.out = &rows_;
    }
    if (sizeHint > 0)
        load.out->reserve(size_t(sizeHint));
    load.slotOfField.assign(size_t(fields), -1);
    load.kindKnown.assign(size_t(fields), 0);
    for (int f = 0; f < fields; ++f) {
        const int c = load.target[size_t(f)];
        if (c > 0 && c <= maxCols()) {
            load.slotOfField[size_t(f)] = slotOf(c);
            if (!plan.append)
                columns_[size_t(c)].kind = ValueKind::Text;
        }
    }
    load.slotCount = nextSlot_;
}

void SpreadModel::noteKind(Load& load, int field, ValueKind kind)
{
    load.kindKnown[size_t(field)] = 1;
    columns_[size_t(load.target[size_t(field)])].kind = kind;
}

bool SpreadModel::endLoad(Load& load, const QStringList& names, const FillPlan& plan, bool ok, bool keepOnFailure)
{
    RowTable& out = *load.out;
    if (!ok && !keepOnFailure) {
        out.clear();
        load.store.reset();
    }
    if (out.capacity() > out.size() + out.size() / 4)
        out.shrink_to_fit();
    if (plan.append) {
        announceRows(std::move(load.appended), std::move(load.store));
        return ok;
    }
    if (load.store)
        loaded_.push_back(std::move(load.store));
    if (plan.headersFromResult) {
        for (int f = 0; f < int(names.size()); ++f) {
            const int c = load.target[size_t(f)];
            if (c <= 0)
                continue;
            headers_[0].packed = packedWith(headers_[0].packed, slotOf(c), names[f]);
            if (columns_[size_t(c)].id.isEmpty())
                columns_[size_t(c)].id = names[f];
        }
    }
    endResetModel();
    emit spansChanged();
    emit headerChanged();
    emit columnWidthChanged(-1);
    emit rowHeightChanged(-1);
    return ok;
}

template <class NextRow>
bool SpreadModel::loadRows(const QStringList& names, const FillPlan& plan, int sizeHint, bool keepOnFailure,
                           NextRow&& next)
{
    Load load;
    beginLoad(load, names, plan, sizeHint);
    const int fields = int(names.size());
    // Plain arrays in the per-value loop: builds at -O1 do not inline the
    // containers' accessors.
    std::vector<QVariant> values(static_cast<size_t>(fields));
    std::vector<QString> owned(static_cast<size_t>(fields));
    std::vector<QStringView> views(static_cast<size_t>(load.slotCount));
    bool ok = true;
    while ((ok = next(values)) && !values.empty()) {
        QVariant* const rowValues = values.data();
        QStringView* const rowViews = views.data();
        const int* const fieldSlots = load.slotOfField.data();
        const char* const known = load.kindKnown.data();
        for (int f = 0; f < fields; ++f) {
            const int slot = fieldSlots[f];
            if (slot < 0)
                continue;
            QVariant& v = rowValues[f];
            QStringView& view = rowViews[slot];
            if (!v.isValid() || v.isNull()) {
                view = QStringView();
                continue;
            }
            const int type = v.typeId();
            if (type == QMetaType::QString) {
                view = *static_cast<const QString*>(v.constData());
            } else {
                QString& slotText = owned[size_t(f)];
                slotText = valueText(v, type);
                view = slotText;
            }
            if (!known[f]) {
                ValueKind k = ValueKind::Text;
                switch (type) {
                case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
                case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
                case QMetaType::Short: case QMetaType::UShort:
                    k = ValueKind::Number; break;
                case QMetaType::QDate: k = ValueKind::Date; break;
                case QMetaType::QDateTime: k = ValueKind::DateTime; break;
                default: break;
                }
                noteKind(load, f, k);
            }
        }
        load.out->emplace_back();
        load.out->back().packed = packViews(views, load.scratch, *load.store);
    }
    return endLoad(load, names, plan, ok, keepOnFailure);
}

RawRead SpreadModel::fillRaw(Connection& conn, const BoundStatement& statement, const FillPlan& plan)
{
    Load load;
    QStringList names;
    bool started = false;
    int fields = 0;
    std::vector<std::pair<const char*, qint32>> cells;
    std::vector<char> numbers; // the texts of the row's numbers
    std::vector<qint32> numberAt;
    RawRowSink sink;
    sink.start = [&](const QStringList& fieldNames) {
        names = fieldNames;
        fields = int(names.size());
        beginLoad(load, names, plan, 0);
        started = true;
        cells.assign(size_t(load.slotCount), {nullptr, 0});
        numbers.resize(size_t(fields) * DoubleTextSize);
        numberAt.assign(size_t(fields), -1);
    };
    sink.row = [&](const RawCell* row) {
        std::pair<const char*, qint32>* const out = cells.data();
        const int* const fieldSlots = load.slotOfField.data();
        const char* const known = load.kindKnown.data();
        char* const digits = numbers.data();
        for (int f = 0; f < fields; ++f) {
            const int slot = fieldSlots[f];
            if (slot < 0)
                continue;
            const RawCell& c = row[f];
            char* const at = digits + size_t(f) * DoubleTextSize;
            switch (c.type) {
            case RawCell::Null:
                out[slot] = {nullptr, 0};
                continue;
            case RawCell::Integer:
                out[slot] = {at, qint32(std::to_chars(at, at + DoubleTextSize, c.integer).ptr - at)};
                break;
            case RawCell::Real:
                out[slot] = {at, qint32(putDoubleText(at, c.real) - at)};
                break;
            case RawCell::Text:
                out[slot] = {c.text, c.size};
                break;
            }
            if (!known[f]) {
                static constexpr ValueKind kinds[] = {ValueKind::Text, ValueKind::Number, ValueKind::Date,
                                                      ValueKind::DateTime};
                noteKind(load, f, kinds[c.kind]);
            }
        }
        load.out->emplace_back();
        load.out->back().packed = packUtf8(cells.data(), int(cells.size()), load.scratch, *load.store);
    };
    const RawRead read = conn.selectRaw(statement.text, statement.values, sink);
    if (started)
        endLoad(load, names, plan, read == RawRead::Done, false);
    return read;
}

void SpreadModel::announceRows(RowTable&& rows, std::unique_ptr<ChunkStore> store)
{
    if (rows.empty())
        return;
    const int first = maxRows();
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    if (rows_.empty()) {
        rows_ = std::move(rows);
    } else {
        rows_.reserve(rows_.size() + rows.size());
        for (Row& r : rows)
            rows_.push_back(std::move(r));
    }
    if (store)
        loaded_.push_back(std::move(store));
    endInsertRows();
}

void SpreadModel::bindRecordset(const Recordset& rs, BindHeaders headers)
{
    int r = 0;
    FillPlan plan;
    plan.headersFromResult = headers == BindHeaders::FromResult;
    loadRows(rs.fieldNames(), plan, rs.recordCount(), true, [&](std::vector<QVariant>& values) {
        values.clear();
        if (r < rs.recordCount())
            rs.rowValues(r++, values);
        return true;
    });
}

bool SpreadModel::bindRows(const QStringList& names, int sizeHint,
                           const std::function<bool(std::vector<QVariant>&)>& next, BindHeaders headers)
{
    FillPlan plan;
    plan.headersFromResult = headers == BindHeaders::FromResult;
    return loadRows(names, plan, sizeHint, true, next);
}

bool SpreadModel::readQuery(QSqlQuery& query, const FillPlan& plan, bool keepOnFailure, QString* error)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    names.reserve(rec.count());
    for (int c = 0; c < rec.count(); ++c)
        names << rec.fieldName(c);
    const int cols = int(names.size());
    const bool ok = loadRows(names, plan, query.size(), keepOnFailure, [&](std::vector<QVariant>& values) {
        if (!query.isSelect() || !query.next()) {
            values.clear();
            return query.lastError().type() == QSqlError::NoError;
        }
        values.resize(size_t(cols));
        QVariant* const row = values.data();
        for (int c = 0; c < cols; ++c)
            row[c] = query.value(c);
        return true;
    });
    if (!ok && error) {
        const QSqlError e = query.lastError();
        *error = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
    }
    return ok;
}

bool SpreadModel::bindQuery(QSqlQuery& query, BindHeaders headers, QString* error)
{
    FillPlan plan;
    plan.headersFromResult = headers == BindHeaders::FromResult;
    return readQuery(query, plan, true, error);
}

bool SpreadModel::fill(QSqlQuery& query, const FillPlan& plan, QString* error)
{
    return readQuery(query, plan, false, error);
}

bool SpreadModel::fill(Connection& conn, const BoundStatement& statement, const FillPlan& plan, QString* error)
{
    switch (fillRaw(conn, statement, plan)) {
    case RawRead::Done:
        return true;
    case RawRead::Failed:
        if (!plan.append)
            setMaxRows(0);
        if (error)
            *error = conn.lastError();
        return false;
    case RawRead::NotHandled:
        break;
    }
    QString readError;
    bool read = false;
    const bool ok = conn.select(statement.text, statement.values, [&](QSqlQuery& q) {
        read = true;
        return readQuery(q, plan, false, &readError);
    });
    if (!ok) {
        if (!read && !plan.append)
            setMaxRows(0);
        if (error)
            *error = readError.isEmpty() ? conn.lastError() : readError;
    }
    return ok;
}

// --- rows written by code -----------------------------------------------------------------------------

SpreadModel::RowWriter::RowWriter(SpreadModel& model, int sizeHint)
    : model_(model)
    , store_(std::make_unique<ChunkStore>())
{
    if (sizeHint > 0)
        rows_.reserve(size_t(sizeHint));
}

SpreadModel::RowWriter::~RowWriter()
{
    finish();
}

std::pair<qint32, qint32>* SpreadModel::RowWriter::cell(int col)
{
    if (finished_ || col < 0 || col > model_.maxCols())
        return nullptr;
    const size_t slot = size_t(model_.slotOf(col));
    if (cells_.size() <= slot)
        cells_.resize(slot + 1, {0, 0});
    return &cells_[slot];
}

void SpreadModel::RowWriter::set(int col, QStringView text)
{
    auto* const c = cell(col);
    if (!c)
        return;
    const size_t at = bytes_.size();
    bytes_.resize(at + 3 * size_t(text.size()));
    char* const end = PutUtf8(bytes_.data() + at, text);
    bytes_.resize(size_t(end - bytes_.data()));
    *c = {qint32(at), qint32(bytes_.size() - at)};
}

void SpreadModel::RowWriter::setUtf8(int col, QUtf8StringView text)
{
    auto* const c = cell(col);
    if (!c)
        return;
    const size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), text.data(), text.data() + text.size());
    *c = {qint32(at), qint32(text.size())};
}

int SpreadModel::RowWriter::endRow()
{
    if (finished_)
        return 0;
    spans_.resize(cells_.size());
    for (size_t i = 0; i < cells_.size(); ++i)
        spans_[i] = {bytes_.data() + cells_[i].first, cells_[i].second};
    Row row;
    row.packed = packUtf8(spans_.data(), int(spans_.size()), scratch_, *store_);
    rows_.push_back(std::move(row));
    cells_.clear();
    bytes_.clear();
    return model_.maxRows() + int(rows_.size());
}

void SpreadModel::RowWriter::finish()
{
    if (finished_)
        return;
    finished_ = true;
    cells_.clear();
    bytes_.clear();
    model_.announceRows(std::move(rows_), std::move(store_));
}

GridBlock SpreadModel::copyBlock(int col, int row, int col2, int row2) const
{
    GridBlock b;
    if (col2 < col || row2 < row)
        return b;
    b.cols = col2 - col + 1;
    b.rows = row2 - row + 1;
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
        auto cells = unpackSpans(target->packed);
        std::vector<QByteArray> utf8;
        utf8.reserve(size_t(block.cols));
        for (int c = 0; c < block.cols; ++c) {
            const int tc = col + c;
            if (!validCol(tc))
                continue;
            const int slot = slotOf(tc);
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
        if (src.rows_[r].height == 0)
            rows_[r].height = 0;
        else if (rows_[r].height == 0)
            rows_[r].height = -1;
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
    CellFormat plain;
    plain.type = CellType::Edit;
    for (int k = 0; k < h; ++k) {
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
    emit columnWidthChanged(0);
}

size_t SpreadModel::storeBytes() const
{
    // QByteArray keeps a small header before its bytes on the heap.
    constexpr size_t arrayHeader = 16;
    size_t bytes = rows_.capacity() * sizeof(Row) + columns_.capacity() * sizeof(Column);
    for (const auto& store : loaded_)
        bytes += store->bytes();
    for (const Row& r : rows_) {
        if (r.packed.capacity() > 0)
            bytes += size_t(r.packed.capacity()) + arrayHeader;
        if (r.extras)
            bytes += sizeof(*r.extras) + r.extras->size() * (sizeof(CellExtra) + 48);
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
    if (!isCellEditable(col, row))
        return false;
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        setText(col, row, on ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (role == Qt::EditRole) {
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
    if (orientation == Qt::Horizontal)
        return headerText(section, colHeaderRows());
    return QString::number(section + 1);
}

} // namespace temvora
