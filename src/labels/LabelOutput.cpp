// The label output: dispatch by manufacturer and model, the printer-language
// jobs sent to the port, and the OS-printer page.
#include "labels/LabelOutput.h"

#include "bitmapctl/Dotwren.h"
#include "core/Globals.h"
#include "grid/FontMapper.h"
#include "grid/PicturePrint.h"
#include "labels/LabelSymbols.h"
#include "labels/PrinterPort.h"
#include "labels/generators/LabelGenerator.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace temvora::labels {

namespace {

OsPrinterFactory& osFactory()
{
    static OsPrinterFactory factory;
    return factory;
}

std::unique_ptr<QPrinter> openOsPrinter(const QString& name)
{
    if (osFactory())
        return osFactory()(name);
    // The device name is compared exactly, as the print system lists it.
    if (!QPrinterInfo::availablePrinterNames().contains(name))
        return nullptr;
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A template length read as whole millimetres (ties to even); false with
// *error when the child is missing or not a number.
bool wholeMm(const QDomElement& record, const QString& child, qint64* value, QString* error)
{
    const QString text = LabelTemplate::child(record, child);
    if (!LabelTemplate::hasChild(record, child) || !IsLabelNumber(text))
        return fail(error, QStringLiteral("%1 的 %2 不是数值：“%3”").arg(record.tagName(), child, text));
    *value = WholeNumber(text);
    return true;
}

// Millimetres to twips as the printer converts them (1440 / 25.4 a millimetre).
double mmToTwips(qint64 mm)
{
    return double(mm) * 1440.0 / 25.4;
}

// One OS-printer page being drawn: ends it, or throws it away when the label
// stops half-way so no partial page is ever printed.
class OsPage {
public:
    explicit OsPage(QPrinter& printer) : printer_(printer) {}
    ~OsPage()
    {
        if (painter_.isActive())
            abort();
    }
    bool begin()
    {
        printer_.setFullPage(true);
        if (!painter_.begin(&printer_))
            return false;
        // Work in twips from the page's top-left corner.
        const double scale = double(printer_.resolution()) / 1440.0;
        painter_.scale(scale, scale);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        return true;
    }
    QPainter& painter() { return painter_; }
    bool end()
    {
        if (!painter_.end())
            return false;
        GiveOutputFileOrdinaryMode(printer_);
        return true;
    }
    void abort()
    {
        printer_.abort();
        painter_.end();
        // A PDF target keeps what was drawn; throw the file away as well.
        if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty())
            QFile::remove(printer_.outputFileName());
    }

private:
    QPrinter& printer_;
    QPainter painter_;
};

bool drawPictures(QPainter& p, const LabelPrintSource& source, QString* error)
{
    const QList<QDomElement> records = source.document.records(ObjectKind::Picture);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QDomElement& r = records[i];
        const QString stored = LabelTemplate::child(r, QStringLiteral("PicturePath"));
        if (stored.isEmpty())
            continue;
        const QString path = ResolvePicturePath(stored);
        if (!QFileInfo(path).isFile())
            return fail(error, QStringLiteral("无法找到") + stored);
        qint64 left = 0;
        qint64 top = 0;
        if (!wholeMm(r, QStringLiteral("Left"), &left, error) || !wholeMm(r, QStringLiteral("Top"), &top, error))
            return false;
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull())
            return fail(error, QStringLiteral("无法读取图片 %1：%2").arg(path, reader.errorString()));
        QSizeF size;
        if (i < qsizetype(source.pictures.size()))
            size = QSizeF(source.pictures[size_t(i)].displayWidthTwips, source.pictures[size_t(i)].displayHeightTwips);
        if (size.isEmpty()) {
            qint64 w = 0;
            qint64 h = 0;
            if (!wholeMm(r, QStringLiteral("Width"), &w, error) || !wholeMm(r, QStringLiteral("Height"), &h, error))
                return false;
            size = QSizeF(ConvertMmToTwip(double(w)), ConvertMmToTwip(double(h)));
        }
        p.drawImage(QRectF(QPointF(mmToTwips(left), mmToTwips(top)), size), image);
    }
    return true;
}

// Barcodes and QR codes: the symbol drawn with libzint where the label
// languages would place it, since OS printer drivers here have no barcode fonts.
bool drawSymbols(QPainter& p, const LabelPrintSource& source, ObjectKind kind, QString* error)
{
    for (const QDomElement& r : source.document.records(kind)) {
        if (LabelTemplate::isHidden(r))
            continue;
        qint64 left = 0;
        qint64 top = 0;
        qint64 height = 0;
        if (!wholeMm(r, QStringLiteral("Left"), &left, error) || !wholeMm(r, QStringLiteral("Top"), &top, error) ||
            !wholeMm(r, QStringLiteral("Height"), &height, error))
            return false;
        if (height <= 0)
            return fail(error, QStringLiteral("%1 的高度必须大于 0。").arg(r.tagName()));
        const QString content = LabelTemplate::child(r, ContentElement);
        const bool qr = kind == ObjectKind::QRCode;
        const SymbolMatrix symbol =
            EncodeSymbol(qr ? QStringLiteral("QRCode") : LabelTemplate::child(r, QStringLiteral("Type")), content);
        if (!symbol.ok)
            return fail(error, QStringLiteral("%1“%2”无法打印：%3").arg(qr ? QStringLiteral("二维码") : QStringLiteral("条码"),
                                                                      content, symbol.error));
        const double h = mmToTwips(height);
        double w = h;
        if (!qr) {
            // The narrow bar width is given in dots of a 200-dpi printer (8 a
            // millimetre), as the label languages read it.
            const QString widthText = LabelTemplate::child(r, QStringLiteral("Width"));
            const qint64 narrowDots = IsLabelNumber(widthText) ? WholeNumber(widthText) : 0;
            w = narrowDots > 0 ? mmToTwips(1) * double(narrowDots) / 8.0 * symbol.columns
                               : mmToTwips(content.size() + 12);
        }
        const bool humanReadable =
            !qr && LabelTemplate::child(r, QStringLiteral("HumanReadable")).compare(QLatin1String("True"),
                                                                                    Qt::CaseInsensitive) == 0;
        PaintSymbol(p, QRectF(mmToTwips(left), mmToTwips(top), w, h), symbol, content, humanReadable);
    }
    return true;
}

bool drawTexts(QPainter& p, const LabelPrintSource& source, QString* error)
{
    p.setPen(Qt::black);
    for (const QDomElement& r : source.document.records(ObjectKind::Text)) {
        if (LabelTemplate::isHidden(r))
            continue;
        const QString s = LabelTemplate::child(r, ContentElement);
        const int points = TextSizeToPoints(int(WholeNumber(LabelTemplate::child(r, QStringLiteral("Size")))));
        if (s.trimmed().isEmpty())
            continue;
        qint64 left = 0;
        qint64 top = 0;
        if (!wholeMm(r, QStringLiteral("Left"), &left, error) || !wholeMm(r, QStringLiteral("Top"), &top, error))
            return false;
        QFont font = FontMapper::font(QStringLiteral("黑体"), points);
        font.setPixelSize(points * 20); // a point is 20 twips
        p.setFont(font);
        p.drawText(QRectF(mmToTwips(left), mmToTwips(top), 1.0e6, 1.0e6),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, s);
    }
    return true;
}

BitmapConverter& bitmaps()
{
    static Dotwren converter;
    return converter;
}

} // namespace

OsPrinterFactory SetOsPrinterFactory(OsPrinterFactory factory)
{
    OsPrinterFactory previous = std::move(osFactory());
    osFactory() = std::move(factory);
    return previous;
}

bool PrintLabelOsPrinter(const LabelPrintSource& source, QString* error)
{
    const QString& name = source.printer.printerName;
    if (!MainConnection)
        return fail(error, QStringLiteral("数据库未连接，无法打印。"));
    Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fExtend01, fExtend02 FROM tPrinterSet WHERE Manufacturer = ? AND PrinterName = ?"),
        {source.printer.PrintManufacturer, name});
    if (!rs.isOpen())
        return fail(error, rs.error());
    if (rs.eof())
        return fail(error, QStringLiteral("标签打印机“%1”没有设置，请在标签打印机设置中选择。").arg(name));
    // The fonts stay a stored contract of the printer row: both must be set,
    // although the symbols are drawn rather than typed in them.
    if (rs.text(QStringLiteral("fExtend01")).isEmpty() || rs.text(QStringLiteral("fExtend02")).isEmpty())
        return fail(error, QStringLiteral("请先在打印设置中设置好条码字体名称。"));
    std::unique_ptr<QPrinter> printer = openOsPrinter(name);
    if (!printer)
        return fail(error, QStringLiteral("条码打印机") + name +
                               QStringLiteral("未能找到，可能打印机设置有误，请检查驱动是否安装。"));
    printer->setDocName(QStringLiteral("Temvora label"));
    OsPage page(*printer);
    if (!page.begin())
        return fail(error, QStringLiteral("打印机“%1”无法开始打印。").arg(name));
    QPainter& p = page.painter();
    if (!drawPictures(p, source, error) || !drawSymbols(p, source, ObjectKind::Barcode, error) ||
        !drawSymbols(p, source, ObjectKind::QRCode, error) || !drawTexts(p, source, error)) {
        page.abort();
        return false;
    }
    if (!page.end())
        return fail(error, QStringLiteral("打印机“%1”没有接受这一页。").arg(name));
    return true;
}

bool PrintLabelFrame(const LabelPrintSource& source, QString* error)
{
    LabelPrinterVariables& vars = source.printer;
    vars.strDPI = QStringLiteral("200");
    if (vars.PrintManufacturer == kOsPrinterManufacturer)
        return PrintLabelOsPrinter(source, error);
    if (vars.printerName.isEmpty())
        return fail(error, QStringLiteral("没有当前标签打印机，请先在标签打印机设置中选择。"));
    const LabelPrinterModel* model = FindLabelPrinterModel(vars.printerName);
    if (!model || !model->generate)
        return fail(error, QStringLiteral("不支持的标签打印机型号“%1”，未打印。").arg(vars.printerName));
    const LabelJob job = model->generate(LabelGeneratorInput{source.document, vars, source.pictures, bitmaps()});
    if (!job.ok()) {
        if (source.refused)
            *source.refused = true;
        return fail(error, job.message);
    }
    // A stored port serves the Zebra EPL2 printers; every other language writes
    // to its model's port.
    QString port = model->port ? QString::fromUtf8(model->port) : QStringLiteral("LPT1:");
    if (model->generate == &GenerateEpl2Zebra)
        port = vars.PrintPort();
    if (!SendToPrinterPort(port, job.bytes, error))
        return false;
    if (job.keepsScript)
        vars.printScript = job.printScript;
    return true;
}

void InstallLabelOutput()
{
    SetLabelOutput(&PrintLabelFrame);
}

} // namespace temvora::labels
