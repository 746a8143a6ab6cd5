/*
 * Prints one image as a job of its own and supplies the messages for a printer that fails to open
 * or to finish. An empty image is refused before the printer is touched, so no job starts for it.
 * The output file's mode is set last, once the painter has ended the job without error.
 */
#include "grid/PicturePrint.h"

#include "core/Globals.h"
#include "core/IniFile.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace temvora {

QString PrinterCannotOpenText(const QPrinter& printer)
{
    const QString name = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    return IsEnglish ? QStringLiteral("The printer cannot be opened: %1").arg(name)
                     : QStringLiteral("无法打开打印机：%1").arg(name);
}

QString PrintJobUnfinishedText()
{
    return IsEnglish ? QStringLiteral("The print job could not be finished.") : QStringLiteral("打印作业未能完成。");
}

void GiveOutputFileOrdinaryMode(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        SetOrdinaryFileMode(printer.outputFileName());
}

bool PrintPicture(const QImage& picture, QPrinter& printer, QString* error)
{
    if (picture.isNull()) {
        if (error)
            *error = IsEnglish ? QStringLiteral("There is no picture to print.") : QStringLiteral("没有可打印的图片。");
        return false;
    }
    printer.setFullPage(false); // the origin is the corner of the printable area
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = PrinterCannotOpenText(printer);
        return false;
    }
    // Turns picture pixels into device dots: at 600 dpi the factor is 600 / 96 = 6.25, so 96
    // pixels cover 600 dots, one inch.
    const double scale = printer.resolution() / PictureNaturalDpi;
    p.scale(scale, scale);
    p.drawImage(QPointF(0, 0), picture);
    if (!p.end()) {
        if (error)
            *error = PrintJobUnfinishedText();
        return false;
    }
    GiveOutputFileOrdinaryMode(printer);
    return true;
}

} // namespace temvora
