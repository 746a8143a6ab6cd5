// The label printers of tPrinterSet.
#include "labels/PrinterSettingsStore.h"

#include "labels/LabelOutput.h"

namespace temvora::labels {

namespace {
// Shared by current and read so that both fetch everything rowOf looks up. A new field in rowOf
// needs its column here too; the order is free, because the values are read by name.
const QString kColumns = QStringLiteral(
    "Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent, fExtend01, fExtend02");

// Reads the record the set stands on and does not move it, so callers check eof first.
PrinterSetRow rowOf(Recordset& rs)
{
    PrinterSetRow r;
    r.manufacturer = rs.text(QStringLiteral("Manufacturer"));
    r.printerName = rs.text(QStringLiteral("PrinterName"));
    r.speed = rs.text(QStringLiteral("Speed"));
    r.darkness = rs.text(QStringLiteral("Darkness"));
    r.speedDefault = rs.text(QStringLiteral("SpeedDefault"));
    r.darknessDefault = rs.text(QStringLiteral("DarknessDefault"));
    // Any value other than 1, including text that is not a number, counts as not current.
    r.current = rs.text(QStringLiteral("fCurrent")).toInt() == 1;
    r.barcodeFont = rs.text(QStringLiteral("fExtend01"));
    r.qrFont = rs.text(QStringLiteral("fExtend02"));
    return r;
}

// Returns false so that callers can store the message and leave in one statement. The error
// pointer may be null, in which case the text is dropped.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

// For "TEC", matched with exact case, the value gets an explicit sign and at least two digits: 5
// becomes "+05", -3 becomes "-03" and 12 becomes "+12". Other manufacturers get the plain number,
// "5" or "-3".
QString FormatDarkness(const QString& manufacturer, int value)
{
    if (manufacturer == QLatin1String("TEC")) {
        // The padding is applied to the absolute value so that the sign does not use up one of the
        // two places.
        const QString digits = QStringLiteral("%1").arg(qAbs(value), 2, 10, QLatin1Char('0'));
        return (value >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + digits;
    }
    return QString::number(value);
}

// Collects the first column of each record. The list is emptied up front, so after a failure it
// holds no entries from an earlier call.
bool PrinterSettingsStore::column(const QString& sql, const QVariantList& params, QStringList* out, QString* error)
{
    out->clear();
    Recordset rs = conn_.query(sql, params);
    if (!rs.isOpen())
        return failWith(error, rs.error());
    for (; !rs.eof(); rs.moveNext())
        out->append(rs.text(0));
    return true;
}

bool PrinterSettingsStore::manufacturers(QStringList* out, QString* error)
{
    // The table has a row per printer, so a manufacturer with several models would appear several
    // times without DISTINCT.
    return column(QStringLiteral("SELECT DISTINCT Manufacturer FROM tPrinterSet ORDER BY Manufacturer"), {}, out,
                  error);
}

bool PrinterSettingsStore::models(const QString& manufacturer, QStringList* out, QString* error)
{
    return column(QStringLiteral("SELECT PrinterName FROM tPrinterSet WHERE Manufacturer = ? ORDER BY PrinterName"),
                  {manufacturer}, out, error);
}

// Finding no marked row is not an error: the result is true with an empty optional, and false is
// kept for a failed query. If several rows were marked, the first one returned would be taken.
bool PrinterSettingsStore::current(std::optional<PrinterSetRow>* out, QString* error)
{
    out->reset();
    Recordset rs = conn_.query(QStringLiteral("SELECT %1 FROM tPrinterSet WHERE fCurrent = 1").arg(kColumns));
    if (!rs.isOpen())
        return failWith(error, rs.error());
    if (!rs.eof())
        *out = rowOf(rs);
    return true;
}

// Like current, it returns true with an empty optional when no row matches, so callers must test
// the optional as well as the result.
bool PrinterSettingsStore::read(const QString& manufacturer, const QString& model, std::optional<PrinterSetRow>* out,
                                QString* error)
{
    out->reset();
    Recordset rs = conn_.query(
        QStringLiteral("SELECT %1 FROM tPrinterSet WHERE Manufacturer = ? AND PrinterName = ?").arg(kColumns),
        {manufacturer, model});
    if (!rs.isOpen())
        return failWith(error, rs.error());
    if (!rs.eof())
        *out = rowOf(rs);
    return true;
}

bool PrinterSettingsStore::addOsPrinter(const QString& queue, QString* error)
{
    std::optional<PrinterSetRow> existing;
    if (!read(kOsPrinterManufacturer, queue, &existing, error))
        return false;
    // A queue that is already stored counts as success and is left untouched, which preserves the
    // fonts saved with it.
    if (existing)
        return true;
    // The new row starts with fCurrent 0, so adding a printer does not change which one is
    // current.
    if (!conn_.exec(QStringLiteral("INSERT INTO tPrinterSet (Manufacturer, PrinterName, SpeedDefault, "
                                   "DarknessDefault, fCurrent) VALUES (?, ?, '', '', 0)"),
                    {kOsPrinterManufacturer, queue}))
        return failWith(error, conn_.lastError());
    return true;
}

// Deleting a printer that is already gone counts as success, because the wanted state is reached;
// the number of rows is not checked here, unlike in the methods that update.
bool PrinterSettingsStore::remove(const QString& manufacturer, const QString& model, QString* error)
{
    if (!conn_.exec(QStringLiteral("DELETE FROM tPrinterSet WHERE Manufacturer = ? AND PrinterName = ?"),
                    {manufacturer, model}))
        return failWith(error, conn_.lastError());
    return true;
}

// Moves the mark from the old printer to the new one. Both updates share one transaction, so there
// is no committed state in which the old mark is cleared and the new one not yet set.
bool PrinterSettingsStore::makeCurrent(const QString& manufacturer, const QString& model, QString* error)
{
    Transaction tx(conn_);
    if (!tx.isActive())
        return failWith(error, conn_.lastError());
    int marked = 0;
    if (!conn_.exec(QStringLiteral("UPDATE tPrinterSet SET fCurrent = 0 WHERE fCurrent = 1")) ||
        !conn_.exec(QStringLiteral("UPDATE tPrinterSet SET fCurrent = 1 WHERE Manufacturer = ? AND PrinterName = ?"),
                    {manufacturer, model}, &marked))
        return failWith(error, conn_.lastError());
    // Zero marked rows means the printer was deleted in the meantime. Returning before commit
    // matters, since the first update has already cleared the old mark.
    if (marked != 1)
        return failWith(error, QStringLiteral("打印机“%1”已不存在。").arg(model));
    if (!tx.commit())
        return failWith(error, conn_.lastError());
    return true;
}

bool PrinterSettingsStore::saveDefaults(const QString& manufacturer, const QString& model, const QString& speed,
                                        const QString& darkness, QString* error)
{
    int changed = 0;
    if (!conn_.exec(QStringLiteral("UPDATE tPrinterSet SET SpeedDefault = ?, DarknessDefault = ? "
                                   "WHERE Manufacturer = ? AND PrinterName = ?"),
                    {speed, darkness, manufacturer, model}, &changed))
        return failWith(error, conn_.lastError());
    // An UPDATE that matches no row still succeeds as a statement, so the row count is what
    // reveals a printer that has been deleted.
    if (changed != 1)
        return failWith(error, QStringLiteral("打印机“%1”已不存在。").arg(model));
    return true;
}

// The two fonts go into the general-purpose columns fExtend01 and fExtend02, the same pair that
// rowOf reads back as barcodeFont and qrFont.
bool PrinterSettingsStore::saveFonts(const QString& manufacturer, const QString& model, const QString& barcodeFont,
                                     const QString& qrFont, QString* error)
{
    int changed = 0;
    if (!conn_.exec(QStringLiteral("UPDATE tPrinterSet SET fExtend01 = ?, fExtend02 = ? "
                                   "WHERE Manufacturer = ? AND PrinterName = ?"),
                    {barcodeFont, qrFont, manufacturer, model}, &changed))
        return failWith(error, conn_.lastError());
    if (changed != 1)
        return failWith(error, QStringLiteral("打印机“%1”已不存在。").arg(model));
    return true;
}

} // namespace temvora::labels
