// The bytes of one packed row of the grid's cell store, and the few reads of
// the packed layout they need (the rest is in SpreadRowPacking.h). A row's bytes
// are either borrowed from the model's chunk store, where rows loaded from a
// result live without an allocation each, or held by the row itself once it is
// edited. They take one pointer: the size is read from the bytes (their head and
// last cell end) and whether the row holds them is the pointer's top bit, which
// no user-space address has.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace temvora {

namespace rowpack {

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

// The bytes one cell end takes in a row whose UTF-8 area holds bytes.
Q_ALWAYS_INLINE int endBytesFor(qint64 bytes)
{
    return bytes <= 0xFF ? 1 : bytes <= 0xFFFF ? 2 : 4;
}

Q_ALWAYS_INLINE qint32 loadEnd(const char* ends, int width, qsizetype i)
{
    if (width == 1)
        return qint32(static_cast<unsigned char>(ends[i]));
    if (width == 2) {
        quint16 v;
        std::memcpy(&v, ends + 2 * i, 2);
        return qint32(v);
    }
    return load32(ends + 4 * i);
}

Q_ALWAYS_INLINE void storeEnd(char* ends, int width, qsizetype i, qint32 v)
{
    if (width == 1) {
        ends[i] = char(static_cast<unsigned char>(v));
    } else if (width == 2) {
        const quint16 w = quint16(v);
        std::memcpy(ends + 2 * i, &w, 2);
    } else {
        store32(ends + 4 * i, v);
    }
}

inline constexpr quint32 HeadCountMask = 0x3FFFFFFFu;

// The head of a row: the cell count, and the width of its ends in the top bits.
Q_ALWAYS_INLINE void storeHead(char* base, int n, int width)
{
    const quint32 code = width == 1 ? 2u : width == 2 ? 1u : 0u;
    store32(base, qint32(quint32(n) | (code << 30)));
}

Q_ALWAYS_INLINE int headCount(qint32 head)
{
    return int(quint32(head) & HeadCountMask);
}

Q_ALWAYS_INLINE int headWidth(qint32 head)
{
    const quint32 code = quint32(head) >> 30;
    return code == 2 ? 1 : code == 1 ? 2 : 4;
}

// Bytes before the UTF-8 area of a row of n cells.
Q_ALWAYS_INLINE size_t headBytes(int n, int width)
{
    return 4 + size_t(width) * size_t(n);
}

// The size of the packed row at p, from its head and its last cell end.
Q_ALWAYS_INLINE size_t packedSize(const char* p)
{
    const qint32 head = load32(p);
    const int n = headCount(head);
    const int width = headWidth(head);
    return headBytes(n, width) + size_t(n > 0 ? loadEnd(p + 4, width, n - 1) : 0);
}

} // namespace rowpack

class PackedBytes {
public:
    PackedBytes() = default;
    // A row's own bytes are copied; borrowed ones stay borrowed from the same store.
    PackedBytes(const PackedBytes& other) { assign(other.constData(), other.size(), other.owned()); }
    PackedBytes(PackedBytes&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
    PackedBytes& operator=(const PackedBytes& other)
    {
        if (this != &other)
            assign(other.constData(), other.size(), other.owned());
        return *this;
    }
    PackedBytes& operator=(PackedBytes&& other) noexcept
    {
        if (this != &other) {
            release();
            bits_ = other.bits_;
            other.bits_ = 0;
        }
        return *this;
    }
    // Bytes a QByteArray holds of its own are copied; bytes it only points at (a
    // chunk store's) are borrowed. They are one packed row, or none.
    PackedBytes& operator=(const QByteArray& bytes)
    {
        if (bytes.constData() == constData() && bytes.size() == size())
            return *this;
        // data_ptr() only reads here: it is not const, yet detaches nothing.
        assign(bytes.constData(), bytes.size(), const_cast<QByteArray&>(bytes).data_ptr().isMutable());
        return *this;
    }
    ~PackedBytes() { release(); }

    // The bytes as a QByteArray that points at them (no copy), valid while they stay.
    operator QByteArray() const
    {
        const char* p = constData();
        return p ? QByteArray::fromRawData(p, qsizetype(rowpack::packedSize(p))) : QByteArray();
    }
    const char* constData() const { return reinterpret_cast<const char*>(bits_ & ~OwnedBit); }
    qsizetype size() const
    {
        const char* p = constData();
        return p ? qsizetype(rowpack::packedSize(p)) : 0;
    }
    bool isEmpty() const { return bits_ == 0; }
    bool owned() const { return (bits_ & OwnedBit) != 0; }
    // Room for size bytes of the row's own, to be written as one packed row; the
    // bytes there go.
    char* allocate(qsizetype size)
    {
        release();
        if (size <= 0)
            return nullptr;
        char* p = static_cast<char*>(std::malloc(size_t(size)));
        if (!p)
            throw std::bad_alloc();
        bits_ = reinterpret_cast<std::uintptr_t>(p) | OwnedBit;
        return p;
    }

private:
    static constexpr std::uintptr_t OwnedBit = std::uintptr_t(1) << (sizeof(std::uintptr_t) * 8 - 1);

    void assign(const char* data, qsizetype size, bool copy)
    {
        if (size <= 0 || !data) {
            release();
            return;
        }
        if (!copy) {
            release();
            bits_ = reinterpret_cast<std::uintptr_t>(data);
            return;
        }
        // Copied before the old bytes go: data may lie in them.
        char* p = static_cast<char*>(std::malloc(size_t(size)));
        if (!p)
            throw std::bad_alloc();
        std::memcpy(p, data, size_t(size));
        release();
        bits_ = reinterpret_cast<std::uintptr_t>(p) | OwnedBit;
    }
    void release()
    {
        if (owned())
            std::free(const_cast<char*>(constData()));
        bits_ = 0;
    }

    std::uintptr_t bits_ = 0;
};

} // namespace temvora
