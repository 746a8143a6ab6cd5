// What the label printer generators ask of the printer bitmap library: a picture
// file or one line of text as a 1-bit bitmap, either a complete PCX file or rows
// of dots. Dotwren implements it; tests of the generators can fake it.
#pragma once

#include "bitmapctl/DotwrenExport.h"

#include <QByteArray>
#include <QString>

namespace temvora {

enum class BitmapStatus {
    Ok,
    BadFontSize,        // a font size below 1
    EmptyCanvas,        // the canvas would have no columns or no rows
    TooLarge,           // a PCX header field overflows, or the canvas cannot be allocated
    BadRotation,        // iRT outside 0 to 3
    BadScale,           // scale factors that give the picture a negative or undefined size
    PictureMissing,     // no file under the path
    PictureUnsupported, // a file type the loader does not read (metafiles among them)
    PictureUnreadable,  // a picture file that is corrupt or truncated
};

// The outcome of one conversion. scBuf holds exactly the result; for dot rows it
// is iLenbitH rows of iLenByteW bytes, for a PCX file iLenByteW is its bytes per
// line and iLenbitH its number of rows. On failure scBuf is empty and detail says
// why (for the log; the caller words the message for the operator).
struct BitmapResult {
    BitmapStatus status = BitmapStatus::Ok;
    QByteArray scBuf;
    int iLenByteW = 0;
    int iLenbitH = 0;
    QString detail;

    bool ok() const { return status == BitmapStatus::Ok; }
    // The number of bytes placed in scBuf (the methods' result).
    qsizetype byteCount() const { return scBuf.size(); }

    static BitmapResult failure(BitmapStatus status, const QString& detail = QString())
    {
        BitmapResult r;
        r.status = status;
        r.detail = detail;
        return r;
    }
};

class DOTWREN_EXPORT BitmapConverter {
public:
    virtual ~BitmapConverter() = default;

    // One line of text as a PCX file. iFontSize is the character cell height in
    // dots; iWidthEx stretches the characters across.
    virtual BitmapResult ConvTTF2IMCPCX(const QString& strTTF, const QString& sFontname, int iFontSize,
                                        double iWidthEx = 1, bool bFontBold = false, bool bFontItalic = false,
                                        bool bWBrev = false) = 0;
    // A picture file, scaled by xRate across and yRate down, as a PCX file.
    virtual BitmapResult ConvDotwren(const QString& imgFullPathFile, double xRate, double yRate,
                                     bool bWBrev = false) = 0;
    // One line of text as dot rows, turned by iRT quarter turns clockwise.
    virtual BitmapResult ConvTTF2IMCDOT(const QString& strTTF, const QString& sFontname, int iFontSize,
                                        double iWidthEx = 1, bool bFontBold = false, bool bFontItalic = false,
                                        int iRT = 0, bool bWBrev = false) = 0;
    // A picture file, scaled, as dot rows, turned by iRT quarter turns clockwise.
    virtual BitmapResult ConvIMG2IMCDOT(const QString& imgFullPathFile, double xRate, double yRate, int iRT = 0,
                                        bool bWBrev = false) = 0;
};

} // namespace temvora
