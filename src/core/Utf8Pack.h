// Writing UTF-16 text as UTF-8 straight into a buffer the caller sized (at most
// three bytes a UTF-16 unit), for the packed stores of result sets and grids.
#pragma once

#include <QChar>
#include <QStringView>

namespace temvora {

// Writes the size UTF-16 units at p as UTF-8 at out and returns the end. An
// unpaired surrogate becomes U+FFFD. (The surrogate tests are spelled out:
// builds without optimisation would call QChar's for every character.)
inline char* PutUtf8(char* out, const char16_t* p, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if ((c & 0xFC00) == 0xD800 && i + 1 < size && (p[i + 1] & 0xFC00) == 0xDC00) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
            ++i;
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            if ((c & 0xF800) == 0xD800)
                c = 0xFFFD;
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline char* PutUtf8(char* out, QStringView s)
{
    return PutUtf8(out, s.utf16(), s.size());
}

} // namespace temvora
