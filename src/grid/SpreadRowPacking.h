// The packed rows of the grid's cell store, shared by the files of SpreadModel.
//
// A row's texts are packed into one byte array:
//   [int32 head][end_0 ... end_(n-1)][UTF-8 of cell 0, cell 1, ...]
// where end_i is the offset just past cell i in the UTF-8 area. The head holds
// n in its low 30 bits and in its top two how wide the ends are: one byte each
// while the UTF-8 area is under 256 bytes (most rows of a list), two under
// 64 KiB, otherwise four. A row costs little more than its text. A row without any
// text holds an empty array (no allocation). Cells past n read as empty. Rows
// loaded from a result point into the model's chunk store (no allocation per
// row); an edit gives the row an array of its own.
//
// Cell i of a packed row is not column i but the column whose slot is i. A column
// inserted or cleared takes a slot no row holds text in, so adding the tick column
// to a list of 100,000 rows, or clearing it, touches no row; a column removed
// leaves its slot unused. A load numbers the slots as the columns again.
//
// The helpers run for every cell read or written and are forced inline: builds
// without optimisation would call each of them.
#pragma once

#include "core/ChunkStore.h"
#include "core/Utf8Pack.h"
#include "grid/PackedBytes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstring>
#include <utility>
#include <vector>

namespace temvora::rowpack {


// A packed row taken apart: its cell count, end width, ends and UTF-8 area.
struct PackedView {
    int n = 0;
    int width = 4;
    const char* ends = nullptr;
    const char* data = nullptr;
    // The offset just past cell i (i < n) in the UTF-8 area; 0 before cell 0.
    Q_ALWAYS_INLINE qint32 endOf(qsizetype i) const { return i < 0 ? 0 : loadEnd(ends, width, i); }
};

Q_ALWAYS_INLINE PackedView packedView(const QByteArray& p)
{
    PackedView v;
    if (p.size() < 4)
        return v;
    const qint32 head = load32(p.constData());
    v.n = headCount(head);
    v.width = headWidth(head);
    v.ends = p.constData() + 4;
    v.data = v.ends + qsizetype(v.width) * v.n;
    return v;
}

Q_ALWAYS_INLINE int packedCount(const QByteArray& p)
{
    if (p.size() < 4)
        return 0;
    return headCount(load32(p.constData()));
}

// The UTF-8 bytes of cell i (begin, length); length 0 for an absent cell.
Q_ALWAYS_INLINE std::pair<const char*, qint32> packedSpan(const QByteArray& p, int i)
{
    const PackedView v = packedView(p);
    if (i < 0 || i >= v.n)
        return {nullptr, 0};
    const qint32 begin = v.endOf(i - 1);
    const qint32 end = v.endOf(i);
    return {v.data + begin, end - begin};
}

inline QString packedText(const QByteArray& p, int i)
{
    const auto [s, len] = packedSpan(p, i);
    return len > 0 ? QString::fromUtf8(s, len) : QString();
}

// Packs cells given as UTF-16 views into scratch and gives the packed size (0 for
// a row without text); trailing empty cells are left out. The bytes are encoded
// once, with room for the worst case (three bytes a UTF-16 unit); the ends then
// narrow to what the bytes written need.
inline size_t packViewsToScratch(const std::vector<QStringView>& cells, std::vector<char>& scratch)
{
    int n = int(cells.size());
    while (n > 0 && cells[size_t(n - 1)].isEmpty())
        --n;
    if (n == 0)
        return 0;
    qint64 worstText = 0;
    for (int i = 0; i < n; ++i)
        worstText += 3 * qint64(cells[size_t(i)].size());
    const int width = endBytesFor(worstText);
    const size_t worst = headBytes(n, width) + size_t(worstText);
    if (scratch.size() < worst)
        scratch.resize(worst);
    char* base = scratch.data();
    storeHead(base, n, width);
    char* const ends = base + 4;
    char* const data = base + headBytes(n, width);
    char* out = data;
    for (int i = 0; i < n; ++i) {
        out = PutUtf8(out, cells[size_t(i)]);
        storeEnd(ends, width, i, qint32(out - data));
    }
    const qint64 bytes = qint64(out - data);
    const int narrow = endBytesFor(bytes);
    if (narrow < width) {
        // Each narrower end lands at or before the wider ones still to be read.
        for (int i = 0; i < n; ++i)
            storeEnd(ends, narrow, i, loadEnd(ends, width, i));
        storeHead(base, n, narrow);
        std::memmove(base + headBytes(n, narrow), data, size_t(bytes));
        return headBytes(n, narrow) + size_t(bytes);
    }
    return size_t(out - base);
}

// The packed row kept in store, which the model holds as long as the row can
// point into it.
inline QByteArray packViews(const std::vector<QStringView>& cells, std::vector<char>& scratch, ChunkStore& store)
{
    const size_t size = packViewsToScratch(cells, scratch);
    if (size == 0)
        return {};
    return QByteArray::fromRawData(store.append(scratch.data(), size), qsizetype(size));
}

// Writes the row of n cells given as UTF-8 spans (begin, length) holding bytes in
// all at base, which has room for it, and gives its size.
inline size_t writeSpans(char* base, const std::pair<const char*, qint32>* cells, int n, qint64 bytes)
{
    const int width = endBytesFor(bytes);
    storeHead(base, n, width);
    char* const ends = base + 4;
    char* const data = base + headBytes(n, width);
    qint32 end = 0;
    for (int i = 0; i < n; ++i) {
        const auto [s, len] = cells[i];
        if (len > 0)
            std::memcpy(data + end, s, size_t(len));
        end += len;
        storeEnd(ends, width, i, end);
    }
    return headBytes(n, width) + size_t(bytes);
}

Q_ALWAYS_INLINE qint64 spanBytes(const std::pair<const char*, qint32>* cells, int n)
{
    qint64 bytes = 0;
    for (int i = 0; i < n; ++i)
        bytes += cells[i].second;
    return bytes;
}

// The packed row of cells given as UTF-8 spans (begin, length), kept in store;
// trailing empty cells are left out.
inline QByteArray packUtf8(const std::pair<const char*, qint32>* cells, int n, std::vector<char>& scratch, ChunkStore& store)
{
    while (n > 0 && cells[n - 1].second == 0)
        --n;
    if (n == 0)
        return {};
    const qint64 bytes = spanBytes(cells, n);
    const size_t size = headBytes(n, endBytesFor(bytes)) + size_t(bytes);
    if (scratch.size() < size)
        scratch.resize(size);
    writeSpans(scratch.data(), cells, n, bytes);
    return QByteArray::fromRawData(store.append(scratch.data(), size), qsizetype(size));
}

// Rebuilds a packed row from raw UTF-8 spans (used by edits that move cells).
inline QByteArray packSpans(const std::vector<std::pair<const char*, qint32>>& cells)
{
    int n = int(cells.size());
    while (n > 0 && cells[size_t(n - 1)].second == 0)
        --n;
    if (n == 0)
        return {};
    const qint64 bytes = spanBytes(cells.data(), n);
    QByteArray out(qsizetype(headBytes(n, endBytesFor(bytes)) + size_t(bytes)), Qt::Uninitialized);
    writeSpans(out.data(), cells.data(), n, bytes);
    return out;
}

inline std::vector<std::pair<const char*, qint32>> unpackSpans(const QByteArray& p)
{
    const int n = packedCount(p);
    std::vector<std::pair<const char*, qint32>> cells(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        cells[size_t(i)] = packedSpan(p, i);
    return cells;
}

inline QByteArray packedWith(const QByteArray& p, int col, const QString& text)
{
    auto cells = unpackSpans(p);
    if (int(cells.size()) <= col)
        cells.resize(size_t(col + 1), {nullptr, 0});
    const QByteArray utf8 = text.toUtf8();
    cells[size_t(col)] = {utf8.constData(), qint32(utf8.size())};
    return packSpans(cells);
}

inline QByteArray packedTruncate(const QByteArray& p, int n)
{
    if (packedCount(p) <= n)
        return p;
    auto cells = unpackSpans(p);
    cells.resize(size_t(n));
    return packSpans(cells);
}

inline bool packedHasTextFrom(const QByteArray& p, int firstCol)
{
    const PackedView v = packedView(p);
    if (v.n <= firstCol)
        return false;
    return v.endOf(v.n - 1) > v.endOf(firstCol - 1);
}

// A packed row that owns its bytes: rows loaded from a result point into the
// model's chunk store, so a row that goes to another model takes a copy.
inline QByteArray ownedBytes(QByteArray p)
{
    return p.isEmpty() || p.data_ptr().isMutable() ? p : QByteArray(p.constData(), p.size());
}

} // namespace temvora::rowpack
