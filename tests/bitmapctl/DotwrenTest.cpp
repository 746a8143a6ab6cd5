// The bitmap library's conversions: canvas sizes from the font size and the text,
// Chinese lines drawn in pure black and white and read back from the PCX file,
// pictures of each format scaled onto the canvas, and the failures, which come
// back as a status without any window.
#include "PcxReader.h"
#include "bitmapctl/BitmapEncoders.h"
#include "bitmapctl/Dotwren.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty directory and a
// Dotwren that has converted nothing. Within one test the Dotwren carries its canvas and its two
// size properties from call to call, and several tests depend on that order.
class DotwrenTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Dotwren dotwren;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A picture of w x h pixels: black left half, white right half.
    QString writePicture(const QString& name, int w, int h, const char* format = "PNG")
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so drawing is finished before
        // the image is saved. An odd width gives the extra column to the white half: 801 pixels
        // are 400 black and 401 white.
        QPainter(&image).fillRect(0, 0, w / 2, h, Qt::black);
        const QString p = path(name);
        // ASSERT macros need a function returning void, so a failed save is recorded with EXPECT
        // and the path is returned all the same.
        EXPECT_TRUE(image.save(p, format)) << name.toStdString();
        return p;
    }

    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        // The file is closed when f goes out of scope on return, so the bytes are on disk before
        // the caller opens the path.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path(name);
    }
};

bool OnlyBlackAndWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is masked off, so only the three colour channels have to be all 0 or
            // all 255.
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c != 0 && c != 0xFFFFFF)
                return false;
        }
    return true;
}

int InkIn(const QImage& image, const QRect& area)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence <= in both
    // loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsInk(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

TEST(TextLayoutTest, CanvasFromFontSizeAndText)
{
    // The width is size x widthEx x half cells / 2 + 1, with two half cells for a Chinese
    // character and one for an ASCII letter: two Chinese characters at 30 give 30 x 4 / 2 + 1 =
    // 61. Bold adds 2 and italic 3. Empty text keeps the 1, so the canvas is never without a
    // column.
    struct Case {
        QString text;
        int size;
        double widthEx;
        bool bold, italic;
        // The 1 is added before rounding: "A" at 23 is 11.5 + 1 = 12.5, which goes to 12, while
        // rounding 11.5 first would end at 13. The average is size x widthEx / 2, rounded the same
        // way.
        int width, height, average;
    } cases[] = {
        {QString(), 30, 1, false, false, 1, 30, 15},
        {QStringLiteral("中文"), 30, 1, false, false, 61, 30, 15},
        {QStringLiteral("中文"), 30, 1, true, false, 63, 30, 15},
        {QStringLiteral("中文"), 30, 1, false, true, 64, 30, 15},
        {QStringLiteral("AB"), 30, 1, false, false, 31, 30, 15},
        {QStringLiteral("AB"), 25, 1, false, false, 26, 25, 12},  // 12.5 to even
        {QStringLiteral("AB"), 27, 1, false, false, 28, 27, 14},  // 13.5 to even
        {QStringLiteral("中A"), 20, 1.5, false, false, 46, 20, 15}, // 20 x 1.5 x 3 / 2 + 1
        {QStringLiteral("资产"), 25, 0.5, false, false, 26, 25, 6}, // 6.25 to 6
        {QStringLiteral("A"), 23, 1, false, false, 12, 23, 12},     // 12.5 wide: to even
        {QStringLiteral("A"), 21, 1, false, false, 12, 21, 10},     // 11.5 wide; 10.5 to 10
    };
    for (const Case& c : cases) {
        const TextCanvasLayout l = Dotwren::TextLayout(c.text, c.size, c.widthEx, c.bold, c.italic);
        EXPECT_EQ(l.width, c.width) << c.text.toStdString() << " " << c.size;
        EXPECT_EQ(l.height, c.height) << c.text.toStdString();
        EXPECT_EQ(l.averageWidth, c.average) << c.text.toStdString() << " " << c.size;
    }
}

TEST(TextLayoutTest, HalvesGoToTheEvenNeighbour)
{
    // Only an exact half counts as a tie, as 2.4999 and 2.5001 show. Ties go down or up to reach
    // the even number: 12.5 to 12, but 13.5 to 14.
    EXPECT_EQ(RoundHalfEven(12.5), 12);
    EXPECT_EQ(RoundHalfEven(13.5), 14);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
    EXPECT_EQ(RoundHalfEven(2.5001), 3);
}

TEST(FontTest, ChineseFaceNamesResolveToAnInstalledFont)
{
    // The outcome depends on the machine: it needs at least one installed font that covers
    // Simplified Chinese.
    const QStringList installed = QFontDatabase::families();
    for (const QString& face : {QStringLiteral("黑体"), QStringLiteral("宋体"), QStringLiteral("楷体_GB2312")}) {
        const QString family = Dotwren::ResolveFamily(face);
        EXPECT_TRUE(installed.contains(family)) << face.toStdString() << " -> " << family.toStdString();
        // Being installed is not enough, since a family without Chinese glyphs would pass the
        // check above and still not draw the labels.
        EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
            << family.toStdString();
    }
}

// A Chinese line in the face the generators ask for: the canvas has the computed
// size, holds nothing but black and white, every character cell has ink, and the
// PCX file reads back as the same image in both polarities.
TEST_F(DotwrenTest, ChineseLineRendersAndReadsBack)
{
    const QString text = QStringLiteral("固定资产标签");
    const BitmapResult pcx = dotwren.ConvTTF2IMCPCX(text, QStringLiteral("黑体"), 48);
    ASSERT_TRUE(pcx.ok()) << pcx.detail.toStdString();
    const QImage canvas = dotwren.canvas();
    // Six characters are 12 half cells, so the canvas is 289 wide: six cells of 48 and the one
    // extra column.
    ASSERT_EQ(canvas.size(), QSize(48 * 12 / 2 + 1, 48));
    EXPECT_TRUE(OnlyBlackAndWhite(canvas));
    for (int i = 0; i < text.size(); ++i) {
        // Cell i starts at i x 48. Of its 2304 dots more than 115 and fewer than 1152 must be ink,
        // which rules out both a blank cell and one that is mostly filled.
        const int ink = InkIn(canvas, QRect(i * 48, 0, 48, 48));
        EXPECT_GT(ink, 48 * 48 / 20) << "character " << i;
        EXPECT_LT(ink, 48 * 48 / 2) << "character " << i;
    }
    // The ideographs fill their cell from top to bottom without leaving it.
    int top = 48, bottom = -1;
    for (int y = 0; y < 48; ++y)
        if (InkIn(canvas, QRect(0, y, canvas.width(), 1)) > 0) {
            top = std::min(top, y);
            bottom = y;
        }
    // The first inked row is at most 4 and the last at least 43, so no more than four rows stay
    // empty at either end.
    EXPECT_LE(top, 4);
    EXPECT_GE(bottom, 43);

    const PcxImage file = ReadPcx(pcx.scBuf);
    ASSERT_TRUE(file.valid) << file.error.toStdString();
    ASSERT_EQ(file.width(), canvas.width());
    ASSERT_EQ(file.height(), 48);
    EXPECT_EQ(pcx.iLenByteW, (canvas.width() + 7) / 8);
    // The file was written in normal polarity, where a 1 bit is paper, hence the negation.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < canvas.width(); ++x)
            ASSERT_EQ(file.bit(x, y), !IsInk(canvas.pixel(x, y))) << x << "," << y;
    EXPECT_EQ(dotwren.getXByteWidth(), QString::number(pcx.iLenByteW));
    EXPECT_EQ(dotwren.getYBitWidth(), QStringLiteral("48"));

    // The same line as dot rows, ink as 1 bits, is the same image.
    const BitmapResult dots = dotwren.ConvTTF2IMCDOT(text, QStringLiteral("黑体"), 48, 1, false, false, 0, true);
    // The last argument makes ink 1, the opposite of the PCX file above, so each byte is compared
    // with the complement of the file's. Whole bytes are compared, so the seven padding bits of
    // each 37-byte row count as well.
    ASSERT_TRUE(dots.ok());
    EXPECT_EQ(dotwren.canvas(), canvas); // drawn the same each time
    ASSERT_EQ(dots.iLenByteW, pcx.iLenByteW);
    ASSERT_EQ(dots.iLenbitH, 48);
    for (int y = 0; y < 48; ++y)
        for (int b = 0; b < dots.iLenByteW; ++b)
            ASSERT_EQ(std::uint8_t(dots.scBuf[y * dots.iLenByteW + b]), std::uint8_t(~file.rows[size_t(y)][b]))
                << y << "," << b;
}

TEST_F(DotwrenTest, MixedTextBoldAndWidthFactor)
{
    // ASCII takes half cells, so the Chinese character after "AB" starts at one
    // full cell.
    ASSERT_TRUE(dotwren.ConvTTF2IMCDOT(QStringLiteral("AB中"), QStringLiteral("黑体"), 40).ok());
    const QImage mixed = dotwren.canvas();
    // Two letters and one Chinese character are four half cells: 40 x 4 / 2 + 1 = 81. "A" has
    // columns 0 to 19, "B" 20 to 39, and the Chinese character starts at 40.
    EXPECT_EQ(mixed.size(), QSize(81, 40));
    EXPECT_GT(InkIn(mixed, QRect(0, 0, 20, 40)), 0);
    EXPECT_GT(InkIn(mixed, QRect(20, 0, 20, 40)), 0);
    EXPECT_GT(InkIn(mixed, QRect(40, 0, 40, 40)), 40);

    ASSERT_TRUE(dotwren.ConvTTF2IMCDOT(QStringLiteral("中文"), QStringLiteral("黑体"), 30).ok());
    // The plain line is the measure for the bold one, which must hold over a tenth more ink. Its
    // canvas is 61 wide, so bold makes it 63 and italic 64.
    const int plain = InkIn(dotwren.canvas(), dotwren.canvas().rect());
    ASSERT_TRUE(dotwren.ConvTTF2IMCDOT(QStringLiteral("中文"), QStringLiteral("黑体"), 30, 1, true).ok());
    EXPECT_EQ(dotwren.canvas().width(), 63);
    EXPECT_GT(InkIn(dotwren.canvas(), dotwren.canvas().rect()), plain * 11 / 10);
    ASSERT_TRUE(dotwren.ConvTTF2IMCDOT(QStringLiteral("中文"), QStringLiteral("黑体"), 30, 1, false, true).ok());
    EXPECT_EQ(dotwren.canvas().width(), 64);
    EXPECT_TRUE(OnlyBlackAndWhite(dotwren.canvas()));

    // Twice as wide: the ink of each character spreads over twice the columns.
    ASSERT_TRUE(dotwren.ConvTTF2IMCDOT(QStringLiteral("中"), QStringLiteral("黑体"), 30, 2).ok());
    const QImage wide = dotwren.canvas();
    EXPECT_EQ(wide.width(), 61);
    // At the normal width the character's cell would end at column 30, so ink from column 40 on
    // shows that the glyph itself was stretched and not only the canvas.
    EXPECT_GT(InkIn(wide, QRect(40, 0, 21, 30)), 0);
}

TEST_F(DotwrenTest, EmptyTextAndFontSizeFailures)
{
    const BitmapResult empty = dotwren.ConvTTF2IMCPCX(QString(), QStringLiteral("黑体"), 30);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(dotwren.canvas().size(), QSize(1, 30));
    // One column of paper is one FF byte a row, coded C1 FF, so 30 rows add 60 bytes to the
    // header.
    EXPECT_EQ(empty.byteCount(), 128 + 30 * 2);

    for (int size : {0, -5}) {
        const BitmapResult r = dotwren.ConvTTF2IMCDOT(QStringLiteral("中文"), QStringLiteral("黑体"), size);
        EXPECT_EQ(r.status, BitmapStatus::BadFontSize);
        EXPECT_TRUE(r.scBuf.isEmpty());
    }
    EXPECT_EQ(dotwren.ConvTTF2IMCDOT(QStringLiteral("中文"), QStringLiteral("黑体"), 30, 1, false, false, 4).status,
              BitmapStatus::BadRotation);
    // A canvas beyond any label is refused, not allocated.
    EXPECT_EQ(dotwren.ConvTTF2IMCPCX(QString(20000, QChar(u'中')), QStringLiteral("黑体"), 30000).status,
              BitmapStatus::TooLarge);
    // Failures leave what the last conversion drew.
    EXPECT_EQ(dotwren.canvas().size(), QSize(1, 30));
}

TEST_F(DotwrenTest, PictureCanvasSizeAndProperties)
{
    const QString picture = writePicture(QStringLiteral("p.png"), 100, 50);
    const BitmapResult r = dotwren.ConvIMG2IMCDOT(picture, 2, 2);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    // A picture's canvas is its scaled width less 1 and its scaled height plus 3: 100 x 2 - 1 =
    // 199 and 50 x 2 + 3 = 103. The 199 columns need 25 bytes a row.
    EXPECT_EQ(dotwren.canvas().size(), QSize(199, 103));
    EXPECT_EQ(r.iLenByteW, 25);
    EXPECT_EQ(r.iLenbitH, 103);
    EXPECT_EQ(r.byteCount(), 25 * 103);
    // Left half ink, right half paper, bottom three rows paper (bWBrev false: ink 0).
    EXPECT_EQ(std::uint8_t(r.scBuf[0]), 0x00);
    EXPECT_EQ(std::uint8_t(r.scBuf[24]), 0xFF);
    // The scaled picture ends with row 99, so the data from byte 100 x 25 on is the three added
    // rows.
    EXPECT_EQ(r.scBuf.mid(100 * 25), QByteArray(3 * 25, '\xFF'));

    // 18 pixels at rate 1: a canvas 17 wide, 3 bytes a row, the property 2.
    const QString narrow = writePicture(QStringLiteral("n.bmp"), 18, 10, "BMP");
    const BitmapResult n = dotwren.ConvIMG2IMCDOT(narrow, 1, 1);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n.iLenByteW, 3);
    EXPECT_EQ(dotwren.getXByteWidth(), QStringLiteral("2"));
    EXPECT_EQ(dotwren.getYBitWidth(), QStringLiteral("13"));
    ASSERT_TRUE(dotwren.ConvTTF2IMCDOT(QStringLiteral("中文"), QStringLiteral("黑体"), 24).ok());
    // Text converted to dot rows leaves the property alone. This canvas is 49 wide and takes 7
    // bytes a row, yet the 2 from the picture before it remains. ConvDotwren below does set the
    // property, to the 3 bytes its rows really have.
    EXPECT_EQ(dotwren.getXByteWidth(), QStringLiteral("2"));
    const BitmapResult pcx = dotwren.ConvDotwren(narrow, 1, 1);
    ASSERT_TRUE(pcx.ok());
    EXPECT_EQ(dotwren.getXByteWidth(), QStringLiteral("3"));
    EXPECT_EQ(ReadPcx(pcx.scBuf).width(), 17);
}

// A 100 x 60 mm label picture at 203 dpi: 800 x 480 dots, 48,000 bytes.
TEST_F(DotwrenTest, LargePictureConverts)
{
    // The odd size comes from working the canvas rule backwards: 801 - 1 = 800 columns and 477 + 3
    // = 480 rows.
    const QString picture = writePicture(QStringLiteral("big.png"), 801, 477);
    const BitmapResult r = dotwren.ConvIMG2IMCDOT(picture, 1, 1, 0, true);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.iLenByteW, 100);
    EXPECT_EQ(r.iLenbitH, 480);
    EXPECT_EQ(r.byteCount(), 48000);
    const BitmapResult pcx = dotwren.ConvDotwren(picture, 1, 1, true);
    ASSERT_TRUE(pcx.ok());
    EXPECT_TRUE(ReadPcx(pcx.scBuf).valid);
}

TEST_F(DotwrenTest, EveryPictureFormat)
{
    // A 1 x 1 black GIF (Qt has no GIF writer).
    const QString gif = writeBytes(QStringLiteral("dot.gif"), QByteArray::fromHex("474946383961010001008000"
                                                                                   "00000000ffffff2c00000000"
                                                                                   "010001000002024401003b"));
    // The table is built by calling the writers, so the files exist before the loop starts. JPEG
    // may shift colours a little, which the checks allow for by asking only whether the corner is
    // ink.
    struct Case {
        QString path;
        QSize size;
    } cases[] = {
        {writePicture(QStringLiteral("a.png"), 16, 8, "PNG"), QSize(16, 8)},
        {writePicture(QStringLiteral("a.bmp"), 16, 8, "BMP"), QSize(16, 8)},
        {writePicture(QStringLiteral("a.jpg"), 16, 8, "JPEG"), QSize(16, 8)},
        {writePicture(QStringLiteral("a.ico"), 16, 8, "ICO"), QSize(16, 8)},
        {writePicture(QStringLiteral("named-wrong.gif"), 16, 8, "PNG"), QSize(16, 8)}, // content decides
        {gif, QSize(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(Dotwren::PicturePixelSize(c.path), std::optional<QSize>(c.size));
        const BitmapResult r = dotwren.ConvIMG2IMCDOT(c.path, 4, 4, 0, true);
        ASSERT_TRUE(r.ok()) << r.detail.toStdString();
        // At rate 4 the 16 x 8 pictures give 63 x 35 and the 1 x 1 GIF gives 3 x 7.
        EXPECT_EQ(dotwren.canvas().size(), QSize(c.size.width() * 4 - 1, c.size.height() * 4 + 3));
        EXPECT_NE(std::uint8_t(r.scBuf[0]) & 0x80, 0); // the top left is ink
    }
    // The conversion takes 96 pixels to the inch, and an inch is 2540 units of a hundredth of a
    // millimetre. Half as many pixels give 1270.
    EXPECT_EQ(Dotwren::PixelsToHimetric(QSize(96, 48)), QSizeF(2540, 1270));
}

TEST_F(DotwrenTest, TransparentPartsArePaper)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only the left four columns are painted, in opaque black; the rest keeps alpha 0.
    QPainter(&image).fillRect(0, 0, 4, 8, Qt::black);
    ASSERT_TRUE(image.save(path(QStringLiteral("t.png"))));
    // Draw something black first: the picture must not show what was there.
    ASSERT_TRUE(dotwren.ConvTTF2IMCDOT(QString(8, QChar(u'田')), QStringLiteral("黑体"), 40).ok());
    const BitmapResult r = dotwren.ConvIMG2IMCDOT(path(QStringLiteral("t.png")), 1, 1, 0, true);
    ASSERT_TRUE(r.ok());
    // The canvas is 7 wide and 11 high, one byte a row. With ink as 1 the eight picture rows are
    // F0, four inked columns and then paper, and the three added rows are 00.
    EXPECT_EQ(r.scBuf.toHex(' ').toStdString(), QByteArray::fromHex("F0F0F0F0F0F0F0F0000000").toHex(' ').toStdString());
}

// A picture that cannot be used fails the call with a status; nothing is shown
// and the canvas and properties keep the previous conversion's result.
TEST_F(DotwrenTest, PictureFailuresReturnAStatus)
{
    const QString good = writePicture(QStringLiteral("good.png"), 40, 20);
    ASSERT_TRUE(dotwren.ConvIMG2IMCDOT(good, 1, 1).ok());
    // The copy and the width are taken after a conversion that worked, so there is a real result
    // that the failing calls could spoil.
    const QImage before = dotwren.canvas();
    const QString widthBefore = dotwren.getXByteWidth();

    QFile real(good);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray png = real.readAll();
    struct Case {
        QString path;
        double x, y;
        // The statuses separate a path with no file behind it, a file that does not decode and a
        // format that is refused. The PPM is a whole picture and still unsupported. For the
        // scales, 40 x 0.01 - 1 is -0.6, which rounds below zero and is BadScale, while 40 x 0.03
        // - 1 is 0.2, which rounds to 0 and is EmptyCanvas.
        BitmapStatus status;
    } cases[] = {
        {path(QStringLiteral("missing.png")), 1, 1, BitmapStatus::PictureMissing},
        {QString(), 1, 1, BitmapStatus::PictureMissing},
        {dir.path(), 1, 1, BitmapStatus::PictureMissing},
        {writeBytes(QStringLiteral("junk.jpg"), QByteArray("not a picture at all")), 1, 1,
         BitmapStatus::PictureUnreadable},
        {writeBytes(QStringLiteral("cut.png"), png.left(png.size() / 2)), 1, 1, BitmapStatus::PictureUnreadable},
        {writeBytes(QStringLiteral("empty.bmp"), QByteArray()), 1, 1, BitmapStatus::PictureUnreadable},
        {writeBytes(QStringLiteral("m.wmf"), QByteArray::fromHex("d7cdc69a000000000000") + QByteArray(40, '\0')), 1, 1,
         BitmapStatus::PictureUnsupported},
        {writePicture(QStringLiteral("p.ppm"), 4, 4, "PPM"), 1, 1, BitmapStatus::PictureUnsupported},
        {good, -1, 1, BitmapStatus::BadScale},
        {good, 1, 0, BitmapStatus::BadScale},
        {good, 0.01, 1, BitmapStatus::BadScale}, // 0.4 pixels wide: a negative canvas
        {good, 0.03, 1, BitmapStatus::EmptyCanvas}, // 1.2 - 1 rounds to no column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Dot rows and PCX must refuse the same input in the same way, so each case runs through
        // both.
        for (int method = 0; method < 2; ++method) {
            const BitmapResult r = method == 0 ? dotwren.ConvIMG2IMCDOT(c.path, c.x, c.y)
                                               : dotwren.ConvDotwren(c.path, c.x, c.y);
            EXPECT_EQ(r.status, c.status) << "method " << method << ": " << r.detail.toStdString();
            EXPECT_TRUE(r.scBuf.isEmpty());
            EXPECT_FALSE(r.detail.isEmpty());
        }
        // The scale cases use the good picture, whose size can be read, so only the other cases
        // expect no size.
        if (c.status != BitmapStatus::BadScale && c.status != BitmapStatus::EmptyCanvas) {
            EXPECT_FALSE(Dotwren::PicturePixelSize(c.path).has_value());
        }
    }
    EXPECT_EQ(dotwren.canvas(), before);
    EXPECT_EQ(dotwren.getXByteWidth(), widthBefore);
    // A message box would show up here as a top-level or modal widget. The check needs the
    // QApplication to exist and no widget to be left over from another test.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DotwrenTest, PropertiesTakeWholeNumbers)
{
    // Both properties read "0" before the first conversion, which holds here because the fixture
    // is new.
    EXPECT_EQ(dotwren.getXByteWidth(), QStringLiteral("0"));
    EXPECT_EQ(dotwren.getYBitWidth(), QStringLiteral("0"));
    // The order of the cases matters: a refused text leaves the stored value, so the -3 put in
    // last must survive everything after it. Spaces around a number are accepted and halves go to
    // the even neighbour. 40000 fits although it is beyond 16 bits, while 3000000000 is beyond a
    // 32-bit int and is refused.
    struct Case {
        const char* text;
        bool ok;
        const char* stored;
    } cases[] = {
        {"12", true, "12"},      {" 7 ", true, "7"},   {"12.5", true, "12"},   {"13.5", true, "14"},
        {"40000", true, "40000"}, {"-3", true, "-3"}, {"3000000000", false, "-3"}, {"1e400", false, "-3"},
        {"abc", false, "-3"},    {"", false, "-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dotwren.putXByteWidth(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(dotwren.getXByteWidth(), QString::fromLatin1(c.stored)) << c.text;
    }
    EXPECT_TRUE(dotwren.putYBitWidth(QStringLiteral("99")));
    EXPECT_EQ(dotwren.getYBitWidth(), QStringLiteral("99"));
}
