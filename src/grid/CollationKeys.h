// The keys the grid sorts texts by: the Chinese collation (pinyin order, digits
// by their value) that QCollator gives for zh_CN in numeric mode, as ICU sort
// keys written one after another into one buffer, so that comparing two texts is
// one byte comparison instead of a library call per pair.
#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct UCollator;

namespace temvora {

class CollationKeys {
public:
    CollationKeys();
    ~CollationKeys();
    CollationKeys(const CollationKeys&) = delete;
    CollationKeys& operator=(const CollationKeys&) = delete;

    // Adds the key of text and gives its number (0, 1, ... in the order added).
    int add(QStringView text);
    // The first eight bytes of the key of text i as one number (zeros after a
    // shorter key): texts whose prefixes differ sort as the prefixes do.
    std::uint64_t prefix(int i) const
    {
        const Span a = spans_[size_t(i)];
        std::uint64_t p = 0;
        for (size_t k = 0; k < 8; ++k)
            p = (p << 8) | (k < a.size ? bytes_[a.at + k] : 0u);
        return p;
    }
    // Below 0, 0 or above 0 as text i sorts before, with or after text j.
    int compare(int i, int j) const
    {
        const Span a = spans_[size_t(i)], b = spans_[size_t(j)];
        const int c = std::memcmp(bytes_.data() + a.at, bytes_.data() + b.at, a.size < b.size ? a.size : b.size);
        return c != 0 ? c : (a.size < b.size ? -1 : (a.size > b.size ? 1 : 0));
    }

private:
    struct Span {
        size_t at;
        size_t size;
    };
    UCollator* collator_ = nullptr;
    std::vector<unsigned char> bytes_;
    size_t used_ = 0;
    std::vector<Span> spans_;
};

} // namespace temvora
