// The bytes of one packed row of the grid's cell store (see SpreadRowPacking.h):
// either borrowed from the model's chunk store, where rows loaded from a result
// live without an allocation each, or held by the row itself once it is edited.
// It takes twelve bytes where a QByteArray takes twenty-four, which at a million
// rows is as much again as a column of short texts.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>
#include <new>

namespace temvora {

class PackedBytes {
public:
    PackedBytes() = default;
    // A row's own bytes are copied; borrowed ones stay borrowed from the same store.
    PackedBytes(const PackedBytes& other) { assign(other.data_, other.size(), other.owned()); }
    PackedBytes(PackedBytes&& other) noexcept : data_(other.data_), size_(other.size_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    PackedBytes& operator=(const PackedBytes& other)
    {
        if (this != &other)
            assign(other.data_, other.size(), other.owned());
        return *this;
    }
    PackedBytes& operator=(PackedBytes&& other) noexcept
    {
        if (this != &other) {
            release();
            data_ = other.data_;
            size_ = other.size_;
            other.data_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }
    // Bytes a QByteArray holds of its own are copied; bytes it only points at (a
    // chunk store's) are borrowed.
    PackedBytes& operator=(const QByteArray& bytes)
    {
        if (bytes.constData() == data_ && bytes.size() == size())
            return *this;
        // data_ptr() only reads here: it is not const, yet detaches nothing.
        assign(bytes.constData(), bytes.size(), const_cast<QByteArray&>(bytes).data_ptr().isMutable());
        return *this;
    }
    ~PackedBytes() { release(); }

    // The bytes as a QByteArray that points at them (no copy), valid while they stay.
    operator QByteArray() const { return QByteArray::fromRawData(data_, size()); }
    const char* constData() const { return data_; }
    qsizetype size() const { return qsizetype(size_ & SizeMask); }
    bool isEmpty() const { return size() == 0; }
    bool owned() const { return (size_ & OwnedBit) != 0; }
    // Room for size bytes of the row's own, to be written; the bytes there go.
    char* allocate(qsizetype size)
    {
        release();
        if (size <= 0)
            return nullptr;
        char* p = static_cast<char*>(std::malloc(size_t(size)));
        if (!p)
            throw std::bad_alloc();
        data_ = p;
        size_ = quint32(size) | OwnedBit;
        return p;
    }

private:
    static constexpr quint32 OwnedBit = 0x80000000u;
    static constexpr quint32 SizeMask = 0x7FFFFFFFu;

    void assign(const char* data, qsizetype size, bool copy)
    {
        if (size <= 0) {
            release();
            return;
        }
        if (!copy) {
            release();
            data_ = data;
            size_ = quint32(size);
            return;
        }
        // Copied before the old bytes go: data may lie in them.
        char* p = static_cast<char*>(std::malloc(size_t(size)));
        if (!p)
            throw std::bad_alloc();
        std::memcpy(p, data, size_t(size));
        release();
        data_ = p;
        size_ = quint32(size) | OwnedBit;
    }
    void release()
    {
        if (owned())
            std::free(const_cast<char*>(data_));
        data_ = nullptr;
        size_ = 0;
    }

    const char* data_ = nullptr;
    quint32 size_ = 0;
};

} // namespace temvora
