// A reader of 1-bit PCX files written from the ZSoft format alone (a 128-byte
// header, then each row's bytes run-length coded: a byte with both top bits set
// counts the repeats of the next byte), so the tests check the writer against an
// independent decoder.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct PcxImage {
    bool valid = false;
    QString error;
    int manufacturer = 0, version = 0, encoding = 0, bitsPerPixel = 0;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0, hres = 0, vres = 0;
    int planes = 0, bytesPerLine = 0, paletteInfo = 0;
    bool headerRestZero = true; // palette, reserved, screen size and filler all 0
    std::vector<QByteArray> rows; // the decoded bytes of each row
    int width() const { return xmax - xmin + 1; }
    int height() const { return ymax - ymin + 1; }
    // The bit of pixel (x, y): true when set.
    bool bit(int x, int y) const { return (std::uint8_t(rows[size_t(y)][x / 8]) >> (7 - x % 8)) & 1; }
};

inline PcxImage ReadPcx(const QByteArray& file)
{
    PcxImage p;
    auto u8 = [&](int o) { return int(std::uint8_t(file[o])); };
    auto word = [&](int o) { return int(std::int16_t(u8(o) | (u8(o + 1) << 8))); };
    if (file.size() < 128) {
        p.error = QStringLiteral("short header");
        return p;
    }
    p.manufacturer = u8(0);
    p.version = u8(1);
    p.encoding = u8(2);
    p.bitsPerPixel = u8(3);
    p.xmin = word(4);
    p.ymin = word(6);
    p.xmax = word(8);
    p.ymax = word(10);
    p.hres = word(12);
    p.vres = word(14);
    p.planes = u8(65);
    p.bytesPerLine = word(66);
    p.paletteInfo = word(68);
    for (int o = 16; o < 128; ++o) {
        const bool field = o == 65 || o == 66 || o == 67 || o == 68 || o == 69;
        if (!field && u8(o) != 0)
            p.headerRestZero = false;
    }
    int pos = 128;
    for (int y = 0; y < p.height(); ++y) {
        QByteArray row;
        while (row.size() < p.bytesPerLine) {
            if (pos >= file.size()) {
                p.error = QStringLiteral("data ends in row %1").arg(y);
                return p;
            }
            const int b = u8(pos++);
            if ((b & 0xC0) == 0xC0) {
                const int n = b & 0x3F;
                if (pos >= file.size()) {
                    p.error = QStringLiteral("run without a byte in row %1").arg(y);
                    return p;
                }
                row.append(QByteArray(n, char(file[pos++])));
            } else {
                row.append(char(b));
            }
        }
        if (row.size() != p.bytesPerLine) {
            p.error = QStringLiteral("a run crosses the end of row %1").arg(y);
            return p;
        }
        p.rows.push_back(row);
    }
    if (pos != file.size()) {
        p.error = QStringLiteral("%1 bytes after the last row").arg(file.size() - pos);
        return p;
    }
    p.valid = true;
    return p;
}
