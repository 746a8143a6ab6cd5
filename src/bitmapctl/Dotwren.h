// The printer bitmap library: draws a picture file or one line of TrueType text
// onto its canvas and encodes the canvas as a 1-bit PCX file or as dot rows for
// the label printers. One instance serves one label designer; calls on it never
// overlap. Nothing here shows a window or a message: failures come back as a
// status in the result. Text needs the fonts of a running QGuiApplication.
#pragma once

#include "bitmapctl/BitmapConverter.h"
#include "bitmapctl/DotwrenExport.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace temvora {

// The canvas a text line is drawn on, from the font size and the text alone:
// nothing is measured.
struct TextCanvasLayout {
    int width = 0;         // pixels
    int height = 0;        // pixels (the font size)
    int averageWidth = 0;  // the font's average character width: a half-width cell
    int byteLength = 0;    // GBK bytes of the text
};

class DOTWREN_EXPORT Dotwren : public BitmapConverter {
public:
    Dotwren();
    ~Dotwren() override;
    Dotwren(const Dotwren&) = delete;
    Dotwren& operator=(const Dotwren&) = delete;

    BitmapResult ConvTTF2IMCPCX(const QString& strTTF, const QString& sFontname, int iFontSize,
                                double iWidthEx = 1, bool bFontBold = false, bool bFontItalic = false,
                                bool bWBrev = false) override;
    BitmapResult ConvDotwren(const QString& imgFullPathFile, double xRate, double yRate,
                             bool bWBrev = false) override;
    BitmapResult ConvTTF2IMCDOT(const QString& strTTF, const QString& sFontname, int iFontSize,
                                double iWidthEx = 1, bool bFontBold = false, bool bFontItalic = false,
                                int iRT = 0, bool bWBrev = false) override;
    BitmapResult ConvIMG2IMCDOT(const QString& imgFullPathFile, double xRate, double yRate, int iRT = 0,
                                bool bWBrev = false) override;

    // The two properties: decimal text of the stored integer. After a PCX
    // conversion they hold its bytes per line and rows; after ConvIMG2IMCDOT the
    // canvas width / 8 rounded down and the canvas height; ConvTTF2IMCDOT leaves
    // them alone. Writing a text that is not a number stores nothing and returns
    // false; a fraction is taken to the nearest whole number, halves to even.
    QString getXByteWidth() const;
    QString getYBitWidth() const;
    bool putXByteWidth(const QString& vData);
    bool putYBitWidth(const QString& vData);

    // What the last successful conversion drew (white paper, black ink); a new
    // instance has an empty canvas.
    const QImage& canvas() const;

    static TextCanvasLayout TextLayout(const QString& text, int fontSize, double widthEx, bool bold, bool italic);
    // The installed family a face name of the label designs ("黑体", "宋体", ...)
    // is drawn with.
    static QString ResolveFamily(const QString& faceName);
    // A picture's natural size in pixels, or nothing when the file is no picture
    // the library reads; and that size in HIMETRIC units (pixels x 2540 / 96).
    static std::optional<QSize> PicturePixelSize(const QString& path);
    static QSizeF PixelsToHimetric(const QSize& pixels);

private:
    struct State;
    std::unique_ptr<State> d;

    BitmapResult renderText(const QString& text, const QString& face, int size, double widthEx, bool bold,
                            bool italic, QImage& out);
    BitmapResult loadPicture(const QString& path, double xRate, double yRate, QImage& out);
    // Encode a freshly drawn canvas and, when that succeeds, keep it as the canvas.
    BitmapResult keepPcx(const BitmapResult& drawn, const QImage& canvas, bool bWBrev);
    BitmapResult keepDotRows(const BitmapResult& drawn, const QImage& canvas, int iRT, bool bWBrev, bool picture);
};

// Rounds to the nearest integer, halves to the even neighbour.
DOTWREN_EXPORT double RoundHalfEven(double v);

} // namespace temvora
