// The canvas steps of the bitmap library: one line of text drawn as a fixed-pitch
// line of a Chinese "黑体"-like face, and a picture file painted scaled; then one
// of the encoders. A call that fails leaves the canvas and the properties as the
// previous call left them.
#include "bitmapctl/Dotwren.h"

#include "bitmapctl/BitmapEncoders.h"
#include "core/Gbk.h"
#include "grid/FontMapper.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <climits>
#include <cmath>

namespace temvora {

namespace {

// A canvas larger than this (256 MB of pixels) is refused rather than allocated.
constexpr qint64 kMaxCanvasPixels = qint64(1) << 26;

// Where the baseline of a character cell lies, as a share of its height. The
// labels name "黑体", whose cell is exactly one em with the baseline at 220/256;
// the faces it maps to here place their ideographs in the same box when drawn at
// one em per cell, so every face keeps the cell of the named one.
constexpr double kBaselineShare = 220.0 / 256.0;
// The slant of a drawn italic: an oblique of about 11 degrees about the baseline.
constexpr double kItalicShear = 0.2;

bool NewCanvas(int w, int h, QImage& out, BitmapResult& failure)
{
    if (w <= 0 || h <= 0) {
        failure = BitmapResult::failure(BitmapStatus::EmptyCanvas, QStringLiteral("canvas %1 x %2").arg(w).arg(h));
        return false;
    }
    if (qint64(w) * h > kMaxCanvasPixels) {
        failure = BitmapResult::failure(BitmapStatus::TooLarge, QStringLiteral("canvas %1 x %2").arg(w).arg(h));
        return false;
    }
    out = QImage(w, h, QImage::Format_RGB32);
    if (out.isNull()) {
        failure = BitmapResult::failure(BitmapStatus::TooLarge, QStringLiteral("canvas %1 x %2").arg(w).arg(h));
        return false;
    }
    out.fill(Qt::white);
    return true;
}

// Whole pixels of a canvas dimension, or -1 when the value is no size at all.
int CanvasPixels(double v)
{
    if (!std::isfinite(v) || v < 0 || v > double(INT_MAX))
        return -1;
    return int(RoundHalfEven(v));
}

bool IsMetafile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"wmf" || suffix == u"emf")
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(44);
    if (head.startsWith(QByteArray::fromHex("d7cdc69a")))
        return true; // placeable metafile
    if (head.startsWith(QByteArray::fromHex("01000900")) || head.startsWith(QByteArray::fromHex("02000900")))
        return true; // plain metafile, in memory or on disk
    return head.size() >= 44 && head.startsWith(QByteArray::fromHex("01000000")) && head.mid(40, 4) == " EMF";
}

// Reads a picture in one of the formats the label designs use (bitmap, JPEG, GIF,
// PNG, icon), deciding the format by the content rather than the file name.
bool ReadPicture(const QString& path, QImage& image, BitmapResult& failure)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        failure = BitmapResult::failure(BitmapStatus::PictureMissing,
                                        QStringLiteral("no picture file \"%1\"").arg(path));
        return false;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        failure = BitmapResult::failure(IsMetafile(path) ? BitmapStatus::PictureUnsupported
                                                         : BitmapStatus::PictureUnreadable,
                                        path + QStringLiteral(": ") + reader.errorString());
        return false;
    }
    static const QList<QByteArray> formats = {"bmp", "jpeg", "jpg", "gif", "png", "ico"};
    if (!formats.contains(reader.format().toLower())) {
        failure = BitmapResult::failure(BitmapStatus::PictureUnsupported,
                                        path + QStringLiteral(": ") + QString::fromLatin1(reader.format()));
        return false;
    }
    image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        failure = BitmapResult::failure(BitmapStatus::PictureUnreadable,
                                        path + QStringLiteral(": ") + reader.errorString());
        return false;
    }
    return true;
}

// One glyph of the line: the character to draw and the cells it takes.
struct LineChar {
    QChar ch;  // null for nothing visible
    int bytes; // 1 or 2 (GBK)
};

QList<LineChar> SplitLine(const QString& text)
{
    QList<LineChar> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            out.append({QChar(u'?'), 1}); // outside GBK: drawn as the "?" it becomes
            continue;
        }
        if (c.unicode() < 0x80)
            out.append({c.unicode() > 0x20 && c.unicode() != 0x7F ? c : QChar(), 1});
        else if (GbkCode(c) < 0)
            out.append({QChar(u'?'), 1});
        else
            out.append({c.isSpace() ? QChar() : c, 2});
    }
    return out;
}

} // namespace

double RoundHalfEven(double v)
{
    const double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return r;
}

// The outline of one character in one face at one size, as the face gives it.
struct GlyphOutline {
    bool present = false; // false: the face has no glyph for the character
    double advance = 0;
    QPainterPath path;    // origin on the baseline
};

struct Dotwren::State {
    QImage canvas;
    int xByteWidth = 0;
    int yBitWidth = 0;

    // Faces by family, and their outlines by character and size: a label prints
    // the same few characters over and over.
    struct Face {
        QRawFont raw;
        QHash<quint64, GlyphOutline> outlines;
    };
    QHash<QString, Face> faces;

    const GlyphOutline& outline(const QString& family, QChar ch, int size)
    {
        auto face = faces.find(family);
        if (face == faces.end()) {
            QFont f(family);
            f.setPixelSize(64);
            f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::NoAntialias));
            face = faces.insert(family, Face{QRawFont::fromFont(f), {}});
        }
        const quint64 key = (quint64(quint32(size)) << 16) | ch.unicode();
        auto it = face->outlines.find(key);
        if (it != face->outlines.end())
            return it.value();
        if (face->outlines.size() > 4096)
            face->outlines.clear();
        GlyphOutline g;
        if (face->raw.isValid()) {
            QRawFont raw = face->raw;
            raw.setPixelSize(size);
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString(ch));
            if (!glyphs.isEmpty() && glyphs.first() != 0) {
                g.present = true;
                g.advance = raw.advancesForGlyphIndexes(glyphs).value(0).x();
                g.path = raw.pathForGlyph(glyphs.first());
            }
        }
        return face->outlines.insert(key, g).value();
    }
};

Dotwren::Dotwren() : d(std::make_unique<State>()) {}
Dotwren::~Dotwren() = default;

const QImage& Dotwren::canvas() const
{
    return d->canvas;
}

QString Dotwren::ResolveFamily(const QString& faceName)
{
    return FontMapper::family(faceName);
}

TextCanvasLayout Dotwren::TextLayout(const QString& text, int fontSize, double widthEx, bool bold, bool italic)
{
    TextCanvasLayout l;
    l.byteLength = GbkLength(text);
    l.height = fontSize;
    l.averageWidth = int(std::fabs(RoundHalfEven(double(fontSize) * widthEx / 2.0)));
    const double slant = italic ? 1.05 : 1.0;
    const double boldExtra = bold ? double(text.size()) : 0.0;
    l.width = CanvasPixels(double(fontSize) * widthEx * l.byteLength / 2.0 * slant + boldExtra + 1.0);
    return l;
}

BitmapResult Dotwren::renderText(const QString& text, const QString& face, int size, double widthEx, bool bold,
                                 bool italic, QImage& out)
{
    if (size < 1)
        return BitmapResult::failure(BitmapStatus::BadFontSize, QStringLiteral("font size %1").arg(size));
    const TextCanvasLayout layout = TextLayout(text, size, widthEx, bold, italic);
    BitmapResult failure;
    if (!NewCanvas(layout.width, layout.height, out, failure))
        return failure;

    // Fixed pitch as the named face has it: an ideograph fills a full cell of two
    // average widths, an ASCII character a half cell; a glyph wider than its cell
    // is narrowed to fit it, a narrower one is centred. The outlines are filled
    // without antialiasing, so every pixel is either ink or paper.
    const double em = size;
    const double baseline = em * kBaselineShare;
    const double halfCell = layout.averageWidth > 0 ? layout.averageWidth : em / 2.0;
    const double fullScale = 2.0 * halfCell / em;
    const QStringList families = FontMapper::families(face);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    double x = 0;
    for (const LineChar& lc : SplitLine(text)) {
        const double cell = lc.bytes * halfCell;
        if (!lc.ch.isNull()) {
            for (const QString& family : families) {
                const GlyphOutline& g = d->outline(family, lc.ch, size);
                if (!g.present)
                    continue;
                double sx = fullScale;
                if (g.advance > 0 && g.advance * sx > cell)
                    sx = cell / g.advance;
                const double offset = g.advance > 0 ? (cell - g.advance * sx) / 2.0 : 0.0;
                QTransform t;
                t.translate(x + offset, baseline);
                t.scale(sx, 1.0);
                path.addPath(t.map(g.path));
                break;
            }
        }
        x += cell + (bold ? 1 : 0);
    }
    if (italic)
        path = QTransform(1, 0, -kItalicShear, 1, kItalicShear * baseline, 0).map(path);

    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path, Qt::black);
    if (bold) // the emboldening of a drawn bold face: the strokes one pixel wider
        p.fillPath(path.translated(1, 0), Qt::black);
    p.end();
    return {};
}

BitmapResult Dotwren::loadPicture(const QString& path, double xRate, double yRate, QImage& out)
{
    QImage picture;
    BitmapResult failure;
    if (!ReadPicture(path, picture, failure))
        return failure;
    if (!(xRate > 0) || !(yRate > 0))
        return BitmapResult::failure(BitmapStatus::BadScale, QStringLiteral("scale %1 x %2").arg(xRate).arg(yRate));
    // Single precision, as the sizes of the drawing surface are kept.
    const float scaledW = float(picture.width()) * float(xRate);
    const float scaledH = float(picture.height()) * float(yRate);
    // The canvas is one column narrower than the scaled picture and three rows
    // taller: the last column falls outside, the bottom rows stay paper.
    const int w = CanvasPixels(double(scaledW - 1.0f));
    const int h = CanvasPixels(double(scaledH + 3.0f));
    if (w < 0 || h < 0)
        return BitmapResult::failure(BitmapStatus::BadScale, QStringLiteral("scale %1 x %2").arg(xRate).arg(yRate));
    if (!NewCanvas(w, h, out, failure))
        return failure;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(0, 0, scaledW, scaledH), picture);
    p.end();
    return {};
}

BitmapResult Dotwren::keepPcx(const BitmapResult& drawn, const QImage& canvas, bool bWBrev)
{
    if (!drawn.ok())
        return drawn;
    BitmapResult r = CanvasToPcx(ImageCanvas(canvas), bWBrev);
    if (r.ok()) {
        d->canvas = canvas;
        d->xByteWidth = r.iLenByteW;
        d->yBitWidth = r.iLenbitH;
    }
    return r;
}

BitmapResult Dotwren::keepDotRows(const BitmapResult& drawn, const QImage& canvas, int iRT, bool bWBrev,
                                  bool picture)
{
    if (!drawn.ok())
        return drawn;
    BitmapResult r = CanvasToDotRows(ImageCanvas(canvas), iRT, bWBrev);
    if (r.ok()) {
        d->canvas = canvas;
        if (picture) { // the picture step reports whole bytes of its canvas
            d->xByteWidth = canvas.width() / 8;
            d->yBitWidth = canvas.height();
        }
    }
    return r;
}

BitmapResult Dotwren::ConvTTF2IMCPCX(const QString& strTTF, const QString& sFontname, int iFontSize, double iWidthEx,
                                     bool bFontBold, bool bFontItalic, bool bWBrev)
{
    QImage canvas;
    const BitmapResult drawn = renderText(strTTF, sFontname, iFontSize, iWidthEx, bFontBold, bFontItalic, canvas);
    return keepPcx(drawn, canvas, bWBrev);
}

BitmapResult Dotwren::ConvDotwren(const QString& imgFullPathFile, double xRate, double yRate, bool bWBrev)
{
    QImage canvas;
    const BitmapResult drawn = loadPicture(imgFullPathFile, xRate, yRate, canvas);
    return keepPcx(drawn, canvas, bWBrev);
}

BitmapResult Dotwren::ConvTTF2IMCDOT(const QString& strTTF, const QString& sFontname, int iFontSize, double iWidthEx,
                                     bool bFontBold, bool bFontItalic, int iRT, bool bWBrev)
{
    if (iRT < 0 || iRT > 3)
        return BitmapResult::failure(BitmapStatus::BadRotation, QStringLiteral("rotation %1").arg(iRT));
    QImage canvas;
    const BitmapResult drawn = renderText(strTTF, sFontname, iFontSize, iWidthEx, bFontBold, bFontItalic, canvas);
    return keepDotRows(drawn, canvas, iRT, bWBrev, false);
}

BitmapResult Dotwren::ConvIMG2IMCDOT(const QString& imgFullPathFile, double xRate, double yRate, int iRT, bool bWBrev)
{
    if (iRT < 0 || iRT > 3)
        return BitmapResult::failure(BitmapStatus::BadRotation, QStringLiteral("rotation %1").arg(iRT));
    QImage canvas;
    const BitmapResult drawn = loadPicture(imgFullPathFile, xRate, yRate, canvas);
    return keepDotRows(drawn, canvas, iRT, bWBrev, true);
}

namespace {
bool ParseWhole(const QString& text, int& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    const double r = RoundHalfEven(v);
    if (r < double(INT_MIN) || r > double(INT_MAX))
        return false;
    value = int(r);
    return true;
}
} // namespace

QString Dotwren::getXByteWidth() const
{
    return QString::number(d->xByteWidth);
}

QString Dotwren::getYBitWidth() const
{
    return QString::number(d->yBitWidth);
}

bool Dotwren::putXByteWidth(const QString& vData)
{
    return ParseWhole(vData, d->xByteWidth);
}

bool Dotwren::putYBitWidth(const QString& vData)
{
    return ParseWhole(vData, d->yBitWidth);
}

std::optional<QSize> Dotwren::PicturePixelSize(const QString& path)
{
    QImage picture;
    BitmapResult failure;
    if (!ReadPicture(path, picture, failure))
        return std::nullopt;
    return picture.size();
}

QSizeF Dotwren::PixelsToHimetric(const QSize& pixels)
{
    return QSizeF(pixels.width() * 2540.0 / 96.0, pixels.height() * 2540.0 / 96.0);
}

} // namespace temvora
