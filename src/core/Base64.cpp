// Base64 as the configuration files use it. The decoder takes the text in groups
// of four characters from the start; every character outside the alphabet, "="
// included, counts as 0, so the padding of a short last group gives NUL bytes that
// end the decoded text. A single character left after the last full group carries
// fewer than eight bits and is ignored. Two or three characters left over (text
// written without padding) are decoded as the short group they are: one byte from
// two characters, two bytes from three, exactly as if the padding were there.
#include "core/Base64.h"

#include "core/Gbk.h"

namespace temvora {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

quint32 sixBits(char c)
{
    if (c >= 'A' && c <= 'Z')
        return quint32(c - 'A');
    if (c >= 'a' && c <= 'z')
        return quint32(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return quint32(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

} // namespace

QString Base64EncodeBytes(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = qMin<qsizetype>(3, bytes.size() - i);
        quint32 v = quint32(quint8(bytes[i])) << 16;
        if (n > 1)
            v |= quint32(quint8(bytes[i + 1])) << 8;
        if (n > 2)
            v |= quint32(quint8(bytes[i + 2]));
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return QString::fromLatin1(out);
}

QByteArray Base64DecodeBytes(const QString& text)
{
    const QByteArray in = GbkEncode(text);
    QByteArray out;
    out.reserve(in.size() / 4 * 3 + 2);
    qsizetype i = 0;
    for (; i + 4 <= in.size(); i += 4) {
        const quint32 v = sixBits(in[i]) << 18 | sixBits(in[i + 1]) << 12
                          | sixBits(in[i + 2]) << 6 | sixBits(in[i + 3]);
        out += char(v >> 16);
        out += char(v >> 8);
        out += char(v);
    }
    const qsizetype rest = in.size() - i;
    if (rest < 2 && i >= 4) {
        // The padding of the last group stands for no byte at all.
        if (in[i - 1] == '=')
            out.chop(in[i - 2] == '=' ? 2 : 1);
    }
    if (rest >= 2) {
        quint32 v = sixBits(in[i]) << 18 | sixBits(in[i + 1]) << 12;
        if (rest == 3)
            v |= sixBits(in[i + 2]) << 6;
        out += char(v >> 16);
        if (rest == 3)
            out += char(v >> 8);
    }
    return out;
}

QString Base64Encode(const QString& text)
{
    return Base64EncodeBytes(GbkEncode(text));
}

QString Base64Decode(const QString& text)
{
    QByteArray bytes = Base64DecodeBytes(text);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return GbkDecode(bytes);
}

} // namespace temvora
