// The PCX and dot-row encoders on hand-made canvases: exact bytes for the row
// codes and headers, both polarities, the four turns, and the size limits.
#include "PcxReader.h"
#include "bitmapctl/BitmapEncoders.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace temvora;

namespace {

// Both colours carry a full alpha byte, so a canvas built from them is opaque and only the colour
// channels tell ink from paper.
constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kPaper = 0xFFFFFFFF;

// The encoders ask a canvas only for width(), height() and pixel(x, y), which is why this type and
// BlankCanvas can both be passed to them. Pixels are stored row by row, so (x, y) sits at y * w +
// x.
struct GridCanvas {
    int w = 0, h = 0;
    std::vector<QRgb> px;
    // The ink function is called once for each pixel and is not kept afterwards. The size is
    // multiplied as size_t, so a large canvas does not overflow int.
    GridCanvas(int width, int height, const std::function<bool(int, int)>& ink) : w(width), h(height)
    {
        px.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(y) * w + x] = ink(x, y) ? kInk : kPaper;
    }
    int width() const { return w; }
    int height() const { return h; }
    QRgb pixel(int x, int y) const { return px[size_t(y) * w + x]; }
};

// A canvas of any size that holds no ink, without memory behind it.
struct BlankCanvas {
    // Stays an aggregate without a constructor, so the tests can write BlankCanvas{32768, 1} in
    // place.
    int w, h;
    int width() const { return w; }
    int height() const { return h; }
    QRgb pixel(int, int) const { return kPaper; }
};

bool White(int, int) { return false; }
bool Black(int, int) { return true; }
// Pixel (0, 0) is ink, so even rows start with ink and odd rows with paper. Over eight columns,
// with ink as 0, that gives 55 for row 0 and AA for row 1.
bool Checker(int x, int y) { return (x + y) % 2 == 0; }

QByteArray Hex(const char* s)
{
    // Spaces are dropped first, so the grouping is only for the reader: "0800 0200" and "08 00 02
    // 00" give the same four bytes. Digits count in pairs.
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// Bytes are compared as hex text so that a failed EXPECT_EQ prints something readable.
std::string HexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

QByteArray CodeRow(const QByteArray& row)
{
    QByteArray out;
    // The output starts empty, so the result is the code of this one row. The cast matters because
    // bytes of 0xC0 and more, which need their own treatment, would be negative where char is
    // signed.
    PcxEncodeRow(reinterpret_cast<const std::uint8_t*>(row.constData()), int(row.size()), out);
    return out;
}

} // namespace

TEST(PcxRowCode, RunsSinglesAndTheRunLimit)
{
    // A run is coded as 0xC0 plus its length, followed by the byte: five times FF becomes C5 FF.
    // The length stops at 63, where the count byte reaches FF. A single byte below 0xC0 stands for
    // itself; from 0xC0 up it would read as a count, so it goes behind C1, as in BF C0 to BF C1
    // C0.
    struct Case {
        QByteArray row;
        const char* code;
    } cases[] = {
        {QByteArray(5, '\xFF'), "C5 FF"},
        {QByteArray(5, '\x00'), "C5 00"},
        {QByteArray(70, '\xFF'), "FF FF C7 FF"},   // a run of 63, then 7
        {QByteArray(63, '\x12'), "FF 12"},
        {QByteArray(64, '\x12'), "FF 12 12"},      // the 64th byte alone, below 0xC0
        {QByteArray(64, '\xC8'), "FF C8 C1 C8"},   // ... or behind 0xC1
        {QByteArray(126, '\x00'), "FF 00 FF 00"},
        {Hex("01 C3 02"), "01 C1 C3 02"},
        {Hex("7F"), "7F"},
        {Hex("00 00"), "C2 00"},
        {Hex("BF C0"), "BF C1 C0"},
        {Hex("FF"), "C1 FF"},
        {Hex("AA AA 55"), "C2 AA 55"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexOf(CodeRow(c.row)), HexOf(Hex(c.code))) << c.row.toHex(' ').constData();
}

TEST(CanvasToPcx, HeaderFields)
{
    const GridCanvas canvas(9, 3, White);
    const BitmapResult r = CanvasToPcx(canvas, false);
    ASSERT_TRUE(r.ok());
    QByteArray header(128, '\0');
    // The 16-bit fields are little-endian: 0800 is Xmax 8 and 0200 is Ymax 2, each one less than
    // the size of the 9 x 3 canvas, and 2C01 is 0x012C, a resolution of 300.
    header.replace(0, 16, Hex("0A 05 01 01 0000 0000 0800 0200 2C01 2C01"));
    header[65] = 1;
    // Bytes per line, 2 for nine pixels, then the palette information, 1. The other header bytes
    // must stay zero, as the whole 128 are compared.
    header.replace(66, 4, Hex("0200 0100"));
    EXPECT_EQ(HexOf(r.scBuf.left(128)), HexOf(header));
    // The three rows are identical, yet each has its own C2 FF rather than one C6 FF for all: a
    // run ends with its row. That gives the 134 bytes below, 128 of header and 3 x 2 of data.
    EXPECT_EQ(HexOf(r.scBuf.mid(128)), HexOf(Hex("C2 FF C2 FF C2 FF")));
    EXPECT_EQ(r.iLenByteW, 2);
    EXPECT_EQ(r.iLenbitH, 3);
    EXPECT_EQ(r.byteCount(), 134);

    const BitmapResult seventeen = CanvasToPcx(GridCanvas(17, 1, White), false);
    EXPECT_EQ(seventeen.iLenByteW, 3); // bytes per line not rounded to even
    EXPECT_EQ(ReadPcx(seventeen.scBuf).bytesPerLine, 3);

    // One pixel a row still costs a whole byte, FF with its padding, and that byte needs C1 in
    // front. Thirty rows of two bytes make the 60.
    const BitmapResult column = CanvasToPcx(GridCanvas(1, 30, White), false);
    EXPECT_EQ(column.byteCount(), 128 + 60);
    EXPECT_EQ(ReadPcx(column.scBuf).ymax, 29);
    EXPECT_EQ(HexOf(column.scBuf.mid(128, 2)), HexOf(Hex("C1 FF")));
}

// Rows 0 and 1 of white, black and checkerboard canvases at several widths, in
// both polarities; the widths of 63 bytes and more make runs reach and pass the
// run limit.
TEST(CanvasToPcx, RowCodesByWidthPatternAndPolarity)
{
    // Padding takes the paper value of the polarity. Seven black pixels give seven 0 bits and a 1,
    // so 01; reversed they give FE, which needs C1 in front. Widths 504, 512 and 560 are 63, 64
    // and 70 bytes a row: one full run, a full run and one byte, and a full run and seven.
    struct Case {
        int width;
        bool (*ink)(int, int);
        bool reversed;
        const char* row0;
        const char* row1;
    } cases[] = {
        {1, White, false, "C1 FF", "C1 FF"},
        {1, Black, false, "7F", "7F"},
        {1, Black, true, "80", "80"},
        {1, White, true, "00", "00"},
        {7, Black, false, "01", "01"},
        {7, Black, true, "C1 FE", "C1 FE"},
        {7, Checker, false, "55", "AB"},
        {7, Checker, true, "AA", "54"},
        {8, White, false, "C1 FF", "C1 FF"},
        {8, Black, false, "00", "00"},
        {8, Black, true, "C1 FF", "C1 FF"},
        {8, Checker, false, "55", "AA"},
        {8, Checker, true, "AA", "55"},
        {9, White, false, "C2 FF", "C2 FF"},
        {9, Black, false, "00 7F", "00 7F"},
        {9, Checker, false, "55 7F", "AA C1 FF"},
        {9, Checker, true, "AA 80", "55 00"},
        {504, White, false, "FF FF", "FF FF"},
        {504, Black, false, "FF 00", "FF 00"},
        {504, Checker, false, "FF 55", "FF AA"},
        {504, White, true, "FF 00", "FF 00"},
        {512, White, false, "FF FF C1 FF", "FF FF C1 FF"},
        {512, Black, false, "FF 00 00", "FF 00 00"},
        {512, Checker, true, "FF AA AA", "FF 55 55"},
        {560, White, false, "FF FF C7 FF", "FF FF C7 FF"},
        {560, Checker, false, "FF 55 C7 55", "FF AA C7 AA"},
        {560, Black, true, "FF FF C7 FF", "FF FF C7 FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << (c.reversed ? " reversed" : ""));
        // Two rows are enough, because the three patterns repeat after two rows at most.
        const GridCanvas canvas(c.width, 2, c.ink);
        const BitmapResult r = CanvasToPcx(canvas, c.reversed);
        ASSERT_TRUE(r.ok());
        // Everything behind the header is compared, so a stray byte after the second row would
        // fail as well.
        EXPECT_EQ(HexOf(r.scBuf.mid(128)), HexOf((Hex(c.row0) + Hex(c.row1))));
        const PcxImage pcx = ReadPcx(r.scBuf);
        ASSERT_TRUE(pcx.valid) << pcx.error.toStdString();
        EXPECT_EQ(pcx.width(), c.width);
        EXPECT_EQ(pcx.bytesPerLine, (c.width + 7) / 8);
    }
}

// Every pixel of every width from 1 to 17 and the long widths reads back through
// the independent reader, both polarities; padding bits are paper.
TEST(CanvasToPcx, ReadsBackPixelForPixel)
{
    // The pattern repeats every five columns, which does not line up with the eight bits of a
    // byte. In row 0 it puts ink in columns 0 and 3 of each five.
    const auto pattern = [](int x, int y) { return (x * 7 + y * 3) % 5 < 2 || x == y; };
    std::vector<int> widths;
    for (int w = 1; w <= 17; ++w)
        widths.push_back(w);
    // 504 pixels fill 63 bytes exactly, 505 put a single pixel into a 64th byte, and 512 fill that
    // byte.
    widths.insert(widths.end(), {504, 505, 512, 560});
    for (int w : widths) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << w << (reversed ? " reversed" : ""));
            const GridCanvas canvas(w, 4, pattern);
            const PcxImage pcx = ReadPcx(CanvasToPcx(canvas, reversed).scBuf);
            ASSERT_TRUE(pcx.valid) << pcx.error.toStdString();
            EXPECT_EQ(pcx.manufacturer, 10);
            EXPECT_EQ(pcx.version, 5);
            EXPECT_EQ(pcx.encoding, 1);
            EXPECT_EQ(pcx.bitsPerPixel, 1);
            EXPECT_EQ(pcx.planes, 1);
            EXPECT_EQ(pcx.paletteInfo, 1);
            EXPECT_EQ(pcx.hres, 300);
            EXPECT_EQ(pcx.vres, 300);
            EXPECT_TRUE(pcx.headerRestZero);
            ASSERT_EQ(pcx.height(), 4);
            // The columns run to the end of the last byte, past the width. There the x < w test
            // makes the expected value paper, where the pattern alone could ask for ink.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < pcx.bytesPerLine * 8; ++x) {
                    const bool ink = x < w && pattern(x, y);
                    // Ink is 1 when reversed and 0 otherwise, so the bit is set exactly when ink
                    // and reversed agree. Paper in normal polarity is false == false, a 1.
                    ASSERT_EQ(pcx.bit(x, y), ink == reversed) << x << "," << y;
                }
        }
    }
}

TEST(CanvasToPcx, SizeLimitsOfTheHeader)
{
    // The header stores the last column and row, not the size, so 32768 is the largest size that
    // fits a maximum of 32767. Each direction is tried alone, with 1 in the other.
    EXPECT_TRUE(CanvasToPcx(BlankCanvas{32768, 1}, false).ok()); // Xmax 32767
    EXPECT_TRUE(CanvasToPcx(BlankCanvas{1, 32768}, false).ok()); // Ymax 32767
    for (BlankCanvas c : {BlankCanvas{32769, 1}, BlankCanvas{1, 32769}}) {
        const BitmapResult r = CanvasToPcx(c, false);
        EXPECT_EQ(r.status, BitmapStatus::TooLarge);
        EXPECT_TRUE(r.scBuf.isEmpty());
    }
    EXPECT_EQ(CanvasToPcx(BlankCanvas{0, 5}, false).status, BitmapStatus::EmptyCanvas);
    EXPECT_EQ(CanvasToPcx(BlankCanvas{5, 0}, false).status, BitmapStatus::EmptyCanvas);
}

TEST(DotBitMask, MaskOfEachPosition)
{
    // Position 1 is the high bit and position 0 the low one. This matches the remainder by eight
    // of a column counted from 1: column 1 gives 128, column 8 gives remainder 0 and mask 1.
    const int expected[] = {1, 128, 64, 32, 16, 8, 4, 2};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(DotBitMask(k), expected[k]) << k;
    // Outside 0 to 7 the mask is empty, so applying it with OR sets nothing.
    EXPECT_EQ(DotBitMask(8), 0);
    EXPECT_EQ(DotBitMask(-1), 0);
}

TEST(InkTest, ColoursAgainstTheDarknessThreshold)
{
    // In these cases one channel at 127 or below is enough for ink, whatever the others hold.
    // Bright yellow is ink through its blue of 0, while the darker grey of 128 in all three
    // channels is paper.
    struct Case {
        QRgb colour;
        bool ink;
    } cases[] = {
        {qRgb(255, 0, 0), true},     {qRgb(0, 255, 0), true},     {qRgb(0, 0, 255), true},
        {qRgb(255, 255, 0), true},   {qRgb(127, 255, 255), true}, {qRgb(0, 0, 0), true},
        {qRgb(255, 255, 255), false}, {qRgb(192, 192, 192), false}, {qRgb(255, 255, 192), false},
        {qRgb(128, 128, 128), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInk(c.colour), c.ink) << std::hex << c.colour;
}

TEST(CanvasToDotRows, PolarityAndBitOrder)
{
    // Ink in columns 0 and 7 of the first row, and in column 8 of the second.
    const GridCanvas canvas(10, 2, [](int x, int y) { return (y == 0 && (x == 0 || x == 7)) || (y == 1 && x == 8); });
    const BitmapResult normal = CanvasToDotRows(canvas, 0, false);
    ASSERT_TRUE(normal.ok());
    EXPECT_EQ(normal.iLenByteW, 2);
    EXPECT_EQ(normal.iLenbitH, 2);
    EXPECT_EQ(normal.byteCount(), 4);
    // The leftmost pixel is the high bit. Ink at columns 0 and 7 clears both ends of the first
    // byte, 01111110 or 7E; column 8 is the high bit of the second byte, so 7F.
    EXPECT_EQ(HexOf(normal.scBuf), HexOf(Hex("7E FF FF 7F")));
    const BitmapResult reversed = CanvasToDotRows(canvas, 0, true);
    EXPECT_EQ(HexOf(reversed.scBuf), HexOf(Hex("81 00 00 80")));

    const GridCanvas blank(13, 3, White);
    EXPECT_EQ(CanvasToDotRows(blank, 0, false).scBuf, QByteArray(6, '\xFF'));
    EXPECT_EQ(CanvasToDotRows(blank, 0, true).scBuf, QByteArray(6, '\x00'));
}

TEST(CanvasToDotRows, FourTurns)
{
    // A canvas 3 wide and 2 high:   row 0: X . .
    //                                row 1: X X .
    const GridCanvas canvas(3, 2, [](int x, int y) { return x == 0 || (y == 1 && x == 1); });
    // Turns 1 and 3 swap the sides, so the 3 x 2 canvas becomes 2 wide and 3 high. For turn 1,
    // output row 0 is the left column read from the bottom: X X, bits 11, byte C0.
    struct Case {
        int turn;
        int byteWidth, rows;
        const char* bytes; // bWBrev true: ink is 1
    } cases[] = {
        {0, 1, 2, "80 C0"},    // X..  XX.
        {1, 1, 3, "C0 80 00"}, // clockwise: XX  X.  ..
        {2, 1, 2, "60 20"},    // .XX  ..X
        {3, 1, 3, "00 40 C0"}, // counter-clockwise: ..  .X  XX
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn);
        const BitmapResult r = CanvasToDotRows(canvas, c.turn, true);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.iLenByteW, c.byteWidth);
        EXPECT_EQ(r.iLenbitH, c.rows);
        EXPECT_EQ(HexOf(r.scBuf), HexOf(Hex(c.bytes)));
        const BitmapResult normal = CanvasToDotRows(canvas, c.turn, false);
        // Whole bytes are inverted, so the padding is checked too: a reversed row of 80 must be 7F
        // in normal polarity, with 1 in the unused bits.
        QByteArray inverted = r.scBuf;
        for (char& b : inverted)
            b = char(~b);
        // Paper padding keeps its starting value in either polarity.
        for (qsizetype i = 0; i < inverted.size(); ++i)
            EXPECT_EQ(std::uint8_t(normal.scBuf[i]), std::uint8_t(inverted[i]));
    }

    // The smallest turned picture: 2 wide and 3 high, turned clockwise: 2 rows of 1 byte,
    // row 0 the left column from the bottom up.
    const GridCanvas tall(2, 3, [](int x, int y) { return x == 0 && y != 1; });
    const BitmapResult t = CanvasToDotRows(tall, 1, true);
    EXPECT_EQ(t.iLenByteW, 1);
    EXPECT_EQ(t.iLenbitH, 2);
    // The left column reads X . X, bits 101, which is A0. The right column has no ink and gives
    // 00.
    EXPECT_EQ(HexOf(t.scBuf), HexOf(Hex("A0 00")));
}

// Every pixel of an irregular canvas lands where its turn puts it.
TEST(CanvasToDotRows, TurnsMapEveryPixel)
{
    const int w = 11, h = 5;
    // Row 0 reads XX.XX.XXX.X, which differs from its mirror image, so a mapping that flips the
    // columns does not pass unnoticed.
    const auto pattern = [](int x, int y) { return (x * x + 3 * y) % 7 < 3; };
    const GridCanvas canvas(w, h, pattern);
    for (int turn = 0; turn < 4; ++turn) {
        const BitmapResult r = CanvasToDotRows(canvas, turn, true);
        ASSERT_TRUE(r.ok());
        const bool swap = turn % 2 == 1;
        const int outW = swap ? h : w, outH = swap ? w : h;
        ASSERT_EQ(r.iLenbitH, outH);
        ASSERT_EQ(r.iLenByteW, (outW + 7) / 8);
        for (int row = 0; row < outH; ++row)
            for (int col = 0; col < r.iLenByteW * 8; ++col) {
                bool ink = false;
                if (col < outW) {
                    // Turning back by hand: where did output (row, col) come from?
                    const int x = turn == 0 ? col : turn == 1 ? row : turn == 2 ? w - 1 - col : w - 1 - row;
                    const int y = turn == 0 ? row : turn == 1 ? h - 1 - col : turn == 2 ? h - 1 - row : col;
                    ink = pattern(x, y);
                }
                const bool bit = (std::uint8_t(r.scBuf[row * r.iLenByteW + col / 8]) >> (7 - col % 8)) & 1;
                ASSERT_EQ(bit, ink) << "turn " << turn << " row " << row << " col " << col;
            }
    }
}

TEST(CanvasToDotRows, Failures)
{
    const GridCanvas canvas(4, 4, Black);
    // The turn is a number of quarter turns from 0 to 3, not an angle, so 90 is refused like -1
    // and 4.
    for (int turn : {-1, 4, 90}) {
        const BitmapResult r = CanvasToDotRows(canvas, turn, false);
        EXPECT_EQ(r.status, BitmapStatus::BadRotation);
        EXPECT_TRUE(r.scBuf.isEmpty());
    }
    EXPECT_EQ(CanvasToDotRows(BlankCanvas{0, 3}, 0, false).status, BitmapStatus::EmptyCanvas);
    EXPECT_EQ(CanvasToDotRows(BlankCanvas{3, 0}, 1, false).status, BitmapStatus::EmptyCanvas);
}

// No 16-bit ceiling on dot rows: more than 32,767 bytes convert.
TEST(CanvasToDotRows, LargerThanSixteenBits)
{
    const BitmapResult r = CanvasToDotRows(BlankCanvas{800, 480}, 0, false);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.byteCount(), 48000);
    // Turned, 40000 columns become 40000 rows of one byte each. CanvasToPcx would refuse this
    // canvas for its width.
    const BitmapResult turned = CanvasToDotRows(BlankCanvas{40000, 2}, 1, false);
    ASSERT_TRUE(turned.ok());
    EXPECT_EQ(turned.iLenbitH, 40000);
}
