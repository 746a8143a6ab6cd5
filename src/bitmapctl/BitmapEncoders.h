// The two encoders of a canvas into printer bitmaps: a 1-bit ZSoft PCX file
// (version 5, one plane, run-length coded, no palette block) and uncompressed dot
// rows, turned in quarter turns. They see the canvas only as its width, height and
// the colour of each pixel, so any type with width(), height() and pixel(x, y)
// returning a QRgb will do (QImage among them); a canvas that can also hand out a
// whole row of 32-bit pixels (row(y)) is read row by row.
//
// A pixel is ink when one of its red, green and blue components is below 128.
// bWBrev false: bytes start as 0xFF and ink clears its bit (ink 0, paper 1);
// bWBrev true: bytes start as 0x00 and ink sets its bit. The leftmost pixel of a
// byte is its most significant bit; rows are padded to whole bytes with paper.
#pragma once

#include "bitmapctl/BitmapConverter.h"

#include <QImage>
#include <QRgb>
#include <algorithm>
#include <concepts>
#include <cstdint>

namespace temvora {

template <class C>
concept BitmapCanvas = requires(const C& c, int x, int y) {
    { c.width() } -> std::convertible_to<int>;
    { c.height() } -> std::convertible_to<int>;
    { c.pixel(x, y) } -> std::convertible_to<QRgb>;
};

// A component is below 128 exactly when its top bit is clear.
constexpr bool IsInk(QRgb c)
{
    return (c & 0x808080u) != 0x808080u;
}

// A 32-bit RGB image as a canvas, read a row at a time.
class ImageCanvas {
public:
    explicit ImageCanvas(const QImage& image)
        : image_(image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32)),
          bits_(image_.constBits()), stride_(image_.bytesPerLine())
    {
    }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QRgb* row(int y) const { return reinterpret_cast<const QRgb*>(bits_ + qsizetype(y) * stride_); }
    QRgb pixel(int x, int y) const { return row(y)[x]; }

private:
    QImage image_;
    const uchar* bits_;
    qsizetype stride_;
};

// The bit of output column c within its byte is DotBitMask((c + 1) mod 8).
constexpr std::uint8_t DotBitMask(int k)
{
    switch (k) {
    case 0: return 0x01;
    case 1: return 0x80;
    case 2: return 0x40;
    case 3: return 0x20;
    case 4: return 0x10;
    case 5: return 0x08;
    case 6: return 0x04;
    case 7: return 0x02;
    default: return 0;
    }
}

// The PCX header is 128 bytes; its 16-bit fields are signed little-endian words.
inline constexpr int kPcxHeaderSize = 128;
inline constexpr int kPcxFieldMax = 32767;

// Appends the run-length code of one row: runs of 2 to 63 equal bytes as a count
// byte 0xC0 + n and the byte; a single byte as itself, unless its two top bits are
// both set, when it is preceded by 0xC1.
inline void PcxEncodeRow(const std::uint8_t* row, int b, QByteArray& out)
{
    int p = 0;
    while (p < b) {
        int n = 1;
        while (p + n < b && n < 63 && row[p + n] == row[p])
            ++n;
        if (n >= 2 || row[p] >= 0xC0)
            out.append(char(0xC0 + n));
        out.append(char(row[p]));
        p += n;
    }
}

namespace detail {

inline void PutWord(QByteArray& h, int offset, int value)
{
    h[offset] = char(value & 0xFF);
    h[offset + 1] = char((value >> 8) & 0xFF);
}

// One row of bytes, 8 pixels at a time: column x is bit 0x80 >> (x mod 8) of
// byte x div 8, the same bit as DotBitMask((x + 1) mod 8).
template <class PixelAt>
void PackRow(PixelAt at, int w, bool bWBrev, std::uint8_t* row)
{
    for (int x0 = 0; x0 < w; x0 += 8) {
        const int n = std::min(8, w - x0);
        unsigned ink = 0;
        for (int i = 0; i < n; ++i)
            if ((at(x0 + i) & 0x808080u) != 0x808080u)
                ink |= 0x80u >> i;
        row[x0 / 8] = std::uint8_t(bWBrev ? ink : ~ink);
    }
}

template <BitmapCanvas C>
void FillRow(const C& canvas, int y, int w, bool bWBrev, std::uint8_t* row)
{
    if constexpr (requires { { canvas.row(y) } -> std::convertible_to<const QRgb*>; }) {
        const QRgb* px = canvas.row(y);
        PackRow([px](int x) { return px[x]; }, w, bWBrev, row);
    } else {
        PackRow([&canvas, y](int x) { return QRgb(canvas.pixel(x, y)); }, w, bWBrev, row);
    }
}

} // namespace detail

// The PCX file of the canvas: iLenByteW is the bytes per line (width / 8 rounded
// up, not rounded to even), iLenbitH the number of rows.
template <BitmapCanvas C>
BitmapResult CanvasToPcx(const C& canvas, bool bWBrev)
{
    const int w = canvas.width();
    const int h = canvas.height();
    if (w <= 0 || h <= 0)
        return BitmapResult::failure(BitmapStatus::EmptyCanvas, QStringLiteral("canvas %1 x %2").arg(w).arg(h));
    const int b = (w + 7) / 8;
    if (w - 1 > kPcxFieldMax || h - 1 > kPcxFieldMax || b > kPcxFieldMax)
        return BitmapResult::failure(BitmapStatus::TooLarge,
                                     QStringLiteral("canvas %1 x %2 does not fit a PCX header").arg(w).arg(h));

    BitmapResult r;
    r.iLenByteW = b;
    r.iLenbitH = h;
    QByteArray& out = r.scBuf;
    out.reserve(kPcxHeaderSize + qsizetype(b) * h / 4 + 64);
    out.append(QByteArray(kPcxHeaderSize, '\0'));
    out[0] = char(0x0A); // ZSoft
    out[1] = char(5);    // version 5
    out[2] = char(1);    // run-length encoding
    out[3] = char(1);    // bits per pixel
    detail::PutWord(out, 8, w - 1);
    detail::PutWord(out, 10, h - 1);
    detail::PutWord(out, 12, 300);
    detail::PutWord(out, 14, 300);
    out[65] = char(1); // colour planes
    detail::PutWord(out, 66, b);
    detail::PutWord(out, 68, 1); // palette information

    QByteArray row(b, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(row.data());
    for (int y = 0; y < h; ++y) {
        detail::FillRow(canvas, y, w, bWBrev, bytes);
        PcxEncodeRow(bytes, b, out);
    }
    return r;
}

// The dot rows of the canvas turned by iRT: 0 none, 1 a quarter turn clockwise,
// 2 a half turn, 3 a quarter turn counter-clockwise. iLenByteW bytes per row,
// iLenbitH rows, top row first.
template <BitmapCanvas C>
BitmapResult CanvasToDotRows(const C& canvas, int iRT, bool bWBrev)
{
    if (iRT < 0 || iRT > 3)
        return BitmapResult::failure(BitmapStatus::BadRotation, QStringLiteral("rotation %1").arg(iRT));
    const int w = canvas.width();
    const int h = canvas.height();
    if (w <= 0 || h <= 0)
        return BitmapResult::failure(BitmapStatus::EmptyCanvas, QStringLiteral("canvas %1 x %2").arg(w).arg(h));
    const bool turned = iRT == 1 || iRT == 3;
    const int outW = turned ? h : w;
    const int outH = turned ? w : h;
    const int bw = (outW + 7) / 8;

    BitmapResult r;
    r.iLenByteW = bw;
    r.iLenbitH = outH;
    r.scBuf = QByteArray(qsizetype(bw) * outH, bWBrev ? '\x00' : '\xFF');
    auto* bytes = reinterpret_cast<std::uint8_t*>(r.scBuf.data());
    if (iRT == 0) {
        for (int y = 0; y < h; ++y)
            detail::FillRow(canvas, y, w, bWBrev, bytes + qsizetype(y) * bw);
        return r;
    }
    // Walk the canvas once and drop each ink pixel where the turn puts it.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!IsInk(canvas.pixel(x, y)))
                continue;
            int row = 0, col = 0;
            switch (iRT) {
            case 1: row = x; col = h - 1 - y; break;
            case 2: row = h - 1 - y; col = w - 1 - x; break;
            default: row = w - 1 - x; col = y; break;
            }
            std::uint8_t& byte = bytes[qsizetype(row) * bw + col / 8];
            const std::uint8_t mask = std::uint8_t(0x80u >> (col % 8));
            if (bWBrev)
                byte |= mask;
            else
                byte &= std::uint8_t(~mask);
        }
    }
    return r;
}

} // namespace temvora
