// What the generator tests share: a fake bitmap library with predictable bytes,
// template builders, and small readers of the four command languages written
// from the languages' command syntax (not from the generators).
#pragma once

#include "bitmapctl/BitmapConverter.h"
#include "labels/generators/LabelGenerator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::labels::testing {

// Bitmaps of fixed sizes whose bytes are a pattern that holds the languages'
// metacharacters (so binary data must be passed through by count), and a record
// of every call.
class FakeBitmaps : public BitmapConverter {
public:
    struct Call {
        QString method;
        QString subject; // the text or the path
        int fontSize = 0;
        double xRate = 0, yRate = 0;
        bool darkIsOne = false;
    };
    std::vector<Call> calls;
    int pictureBytesPerRow = 15, pictureRows = 80; // a 120 x 80 dot picture
    int textBytesPerRow = 4, textRows = 32;
    int picturePcxBytes = 300, textPcxBytes = 200;
    BitmapStatus pictureStatus = BitmapStatus::Ok;

    static QByteArray Pattern(int n, char seed)
    {
        static const char kMeta[] = "^~{|}\"\\\r\n>_XZP1";
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = (i % 3 == 0) ? kMeta[(i / 3) % (sizeof(kMeta) - 1)] : char(seed + i);
        return b;
    }

    BitmapResult ConvTTF2IMCPCX(const QString& text, const QString&, int size, double, bool, bool, bool dark) override
    {
        calls.push_back({"ConvTTF2IMCPCX", text, size, 0, 0, dark});
        return pcx(textPcxBytes, 't');
    }
    BitmapResult ConvDotwren(const QString& path, double x, double y, bool dark) override
    {
        calls.push_back({"ConvDotwren", path, 0, x, y, dark});
        if (pictureStatus != BitmapStatus::Ok)
            return BitmapResult::failure(pictureStatus, "fake");
        return pcx(picturePcxBytes, 'p');
    }
    BitmapResult ConvTTF2IMCDOT(const QString& text, const QString&, int size, double, bool, bool, int,
                                bool dark) override
    {
        calls.push_back({"ConvTTF2IMCDOT", text, size, 0, 0, dark});
        return rows(textBytesPerRow, textRows, 't');
    }
    BitmapResult ConvIMG2IMCDOT(const QString& path, double x, double y, int, bool dark) override
    {
        calls.push_back({"ConvIMG2IMCDOT", path, 0, x, y, dark});
        if (pictureStatus != BitmapStatus::Ok)
            return BitmapResult::failure(pictureStatus, "fake");
        return rows(pictureBytesPerRow, pictureRows, 'p');
    }

private:
    static BitmapResult rows(int bw, int h, char seed)
    {
        BitmapResult r;
        r.scBuf = Pattern(bw * h, seed);
        r.iLenByteW = bw;
        r.iLenbitH = h;
        return r;
    }
    static BitmapResult pcx(int n, char seed)
    {
        BitmapResult r;
        r.scBuf = Pattern(n, seed);
        r.iLenByteW = 8;
        r.iLenbitH = 8;
        return r;
    }
};

// --- templates ---------------------------------------------------------------------
QString LabelXml(int width, int height, int gap, const QString& from = "Bottom");
QString TextXml(const QString& content, int size, int left, int top, const QString& visible = "True");
QString BarcodeXml(const QString& content, const QString& type, int left, int top, int height,
                   const QString& dimension, const QString& humanReadable = "True", int wide = 4);
QString QrXml(const QString& content, int left, int top, const QString& dimension);
QString PictureXml(const QString& path, int left, int top);
// The whole document: <Label/> then the lists in the designer's order.
QString DocXml(const QString& label, const QString& texts, const QString& barcodes = {}, const QString& qrs = {},
               const QString& pictures = {}, const QString& extra = {});

// Loads a document and runs a generator on it.
struct LabelRun {
    LabelTemplate doc;
    LabelPrinterVariables printer;
    std::vector<PictureMetrics> pictures;
    FakeBitmaps fake;
    LabelJob job;

    LabelRun(const QString& xml, const QString& speed, const QString& dens);
    // One metrics entry per Picture record: 1000 x 500 twips shown of a picture
    // of 500 x 250 HiMetric (rates 2 x 2 before the language's factor).
    void addPicture(const QString& path);
    LabelJob& go(LabelGenerator generator, BitmapConverter* bitmaps = nullptr);
};

// Concatenation of byte pieces: text in code page 936, bytes unchanged.
QByteArray Gbk(const QString& text);

// --- readers of the languages -------------------------------------------------------
// One command of a stream: its name, its parameter text (decoded where the
// language quotes or escapes data), and the length of binary data it carried.
struct Command {
    QString name;
    QString params;
    QStringList data; // the decoded quoted or field data of the command
    int binary = -1;  // bytes of binary data announced and consumed; -1 none
};
// Each reader fails the current test (ADD_FAILURE) on a malformed stream and
// returns what it read up to there.
std::vector<Command> ReadEpl2(const QByteArray& stream);
std::vector<Command> ReadTspl(const QByteArray& stream);
std::vector<Command> ReadZpl(const QByteArray& stream);
std::vector<Command> ReadTpcl(const QByteArray& stream);
// The data of Code 128 field data in ^BC's default mode, invocation codes
// resolved; a subset change that the manual's table does not allow fails.
QString DecodeZplCode128(const QString& fieldData);

int CountNamed(const std::vector<Command>& commands, const QString& name);

} // namespace temvora::labels::testing
