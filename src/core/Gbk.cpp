// GBK through iconv, once: the full double-byte table is decoded at first use and
// kept as two lookup arrays, so conversions afterwards cost a table lookup per
// character and never call iconv again.
#include "core/Gbk.h"

#include <array>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace temvora {

namespace {

struct Tables {
    // decode[(lead-0x81)*191 + (trail-0x40)] -> UTF-16 unit, 0 when undefined
    std::vector<char16_t> decode;
    // encode[utf16] -> GBK code (0 = none). ASCII maps to itself.
    std::vector<quint16> encode;
};

// One lead byte's row through iconv: every trail byte's character, 0 where the
// pair is undefined. The row goes in one call, restarted past each undefined
// pair, rather than a call for each of its 190 pairs; the table is made at the
// first text that needs it, often during the start of the program.
void decodeRow(iconv_t cd, int lead, char16_t* row)
{
    char in[190 * 2];
    int trails[190];
    int n = 0;
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F)
            continue;
        in[2 * n] = char(lead);
        in[2 * n + 1] = char(trail);
        trails[n++] = trail;
    }
    char16_t out[190];
    int pair = 0;
    while (pair < n) {
        char* ip = in + 2 * pair;
        size_t il = size_t(2 * (n - pair));
        char* op = reinterpret_cast<char*>(out);
        size_t ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool stopped = iconv(cd, &ip, &il, &op, &ol) == size_t(-1);
        const int taken = int(ip - (in + 2 * pair)) / 2;
        const int made = int(sizeof out - ol) / 2;
        if (made != taken || (ip - in) % 2 != 0) {
            // Not one unit for each pair (a character outside the BMP, or a pair
            // read as one byte): this row pair by pair instead.
            for (int k = pair; k < n; ++k) {
                char* kp = in + 2 * k;
                size_t kl = 2;
                char16_t u = 0;
                char* up = reinterpret_cast<char*>(&u);
                size_t ul = sizeof u;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &kp, &kl, &up, &ul) != size_t(-1) && kl == 0 && ul == 0)
                    row[trails[k] - 0x40] = u;
            }
            return;
        }
        for (int k = 0; k < made; ++k)
            row[trails[pair + k] - 0x40] = out[k];
        pair += taken;
        if (stopped)
            ++pair; // the undefined pair
    }
}

const Tables& tables()
{
    static Tables t;
    static std::once_flag once;
    std::call_once(once, [] {
        t.decode.assign(126 * 191, 0);
        t.encode.assign(65536, 0);
        for (int c = 1; c < 0x80; ++c)
            t.encode[size_t(c)] = quint16(c);
        iconv_t cd = iconv_open("UTF-16LE", "GBK");
        if (cd == iconv_t(-1))
            return;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            char16_t* row = t.decode.data() + (lead - 0x81) * 191;
            decodeRow(cd, lead, row);
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char16_t u = row[trail - 0x40];
                if (u != 0 && t.encode[u] == 0)
                    t.encode[u] = quint16((lead << 8) | trail);
            }
        }
        iconv_close(cd);
    });
    return t;
}

bool allAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool allAscii(const QByteArray& bytes)
{
    for (const char b : bytes)
        if (quint8(b) >= 0x80)
            return false;
    return true;
}

} // namespace

int GbkCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 0)
        return 0;
    if (u < 0x80)
        return u;
    const quint16 g = tables().encode[u];
    return g ? int(g) : -1;
}

QByteArray GbkEncode(const QString& text)
{
    if (allAscii(text))
        return text.toLatin1();
    const Tables& t = tables();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // one character outside the BMP: one "?"
            out.append('?');
            continue;
        }
        const quint16 g = t.encode[u];
        if (g == 0) {
            out.append('?');
        } else {
            out.append(char(g >> 8));
            out.append(char(g & 0xFF));
        }
    }
    return out;
}

QString GbkDecode(const QByteArray& bytes)
{
    if (allAscii(bytes))
        return QString::fromLatin1(bytes);
    const Tables& t = tables();
    // One character at most per byte: written into the text's own buffer, then cut to length.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* const chars = out.data();
    qsizetype k = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 b = quint8(bytes[i]);
        if (b < 0x80) {
            chars[k++] = QChar(b);
            continue;
        }
        if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
            const quint8 trail = quint8(bytes[i + 1]);
            if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
                const char16_t u = t.decode[size_t((b - 0x81) * 191 + (trail - 0x40))];
                ++i;
                chars[k++] = u ? QChar(u) : QChar(u'?');
                continue;
            }
        }
        chars[k++] = QChar(u'?');
    }
    out.truncate(k);
    return out;
}

namespace {
int charBytes(const QString& text, qsizetype& i)
{
    const QChar c = text.at(i);
    if (c.unicode() < 0x80)
        return 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        ++i;
        return 1; // becomes "?"
    }
    return tables().encode[c.unicode()] ? 2 : 1;
}
} // namespace

int GbkLength(const QString& text)
{
    int len = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        len += charBytes(text, i);
    return len;
}

QString GbkLeft(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    int len = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype start = i;
        const int b = charBytes(text, i);
        if (len + b > maxBytes)
            return text.left(start);
        len += b;
    }
    return text;
}

QByteArray GbkFixed(const QString& text, int width)
{
    if (width <= 0)
        return QByteArray();
    QByteArray b = GbkEncode(GbkLeft(text, width));
    if (b.size() < width)
        b.append(QByteArray(width - b.size(), ' '));
    return b;
}

QString GbkPad(const QString& text, int width)
{
    return GbkDecode(GbkFixed(text, width));
}

bool GbkHasDoubleByte(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (charBytes(text, i) == 2)
            return true;
    return false;
}

} // namespace temvora
