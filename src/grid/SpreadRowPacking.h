// The packed rows of the grid's cell store, shared by the files of SpreadModel.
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
//
// The helpers run for every cell read or written and are forced inline: builds
// without optimisation would call each of them.
#pragma once

#include "core/ChunkStore.h"
#include "core/Utf8Pack.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstring>
#include <utility>
#include <vector>

namespace temvora::rowpack {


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

inline QString packedText(const QByteArray& p, int i)
{
    const auto [s, len] = packedSpan(p, i);
    return len > 0 ? QString::fromUtf8(s, len) : QString();
}

// Packs cells given as UTF-16 views; trailing empty cells are left out. The bytes
// are encoded once into scratch (worst case three bytes a UTF-16 unit) and copied
// out at their exact size.
// Packs into scratch and gives the packed size (0 for a row without text).
inline size_t packViewsToScratch(const std::vector<QStringView>& cells, std::vector<char>& scratch)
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
inline QByteArray packViews(const std::vector<QStringView>& cells, std::vector<char>& scratch, ChunkStore& store)
{
    const size_t size = packViewsToScratch(cells, scratch);
    if (size == 0)
        return {};
    return QByteArray::fromRawData(store.append(scratch.data(), size), qsizetype(size));
}

// The packed row of cells given as UTF-8 spans (begin, length), kept in store;
// trailing empty cells are left out.
inline QByteArray packUtf8(const std::pair<const char*, qint32>* cells, int n, std::vector<char>& scratch, ChunkStore& store)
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
inline QByteArray packSpans(const std::vector<std::pair<const char*, qint32>>& cells)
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
    const int n = packedCount(p);
    if (n <= firstCol)
        return false;
    const char* base = p.constData();
    const qint32 begin = firstCol == 0 ? 0 : load32(base + 4 + 4 * qsizetype(firstCol - 1));
    return load32(base + 4 + 4 * qsizetype(n - 1)) > begin;
}

// A packed row that owns its bytes: rows loaded from a result point into the
// model's chunk store, so a row that goes to another model takes a copy.
inline QByteArray ownedBytes(QByteArray p)
{
    return p.isEmpty() || p.data_ptr().isMutable() ? p : QByteArray(p.constData(), p.size());
}

} // namespace temvora::rowpack
