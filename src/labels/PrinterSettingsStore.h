// The label printers of tPrinterSet as the settings dialogs read and change them.
// A row is the pair (Manufacturer, PrinterName); every value reaches SQL as a
// bound parameter. Moving the current mark is one transaction, so a failure
// never leaves the database without its current printer.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace temvora::labels {

struct PrinterSetRow {
    QString manufacturer;
    QString printerName;
    QString speed;           // "|" between the speeds offered
    QString darkness;        // "min~max"
    QString speedDefault;
    QString darknessDefault;
    bool current = false;
    QString barcodeFont;     // fExtend01
    QString qrFont;          // fExtend02
};

class PrinterSettingsStore {
public:
    explicit PrinterSettingsStore(Connection& conn) : conn_(conn) {}

    // Every distinct manufacturer, ascending.
    bool manufacturers(QStringList* out, QString* error);
    // The models of one manufacturer, ascending.
    bool models(const QString& manufacturer, QStringList* out, QString* error);
    // The first current row (nullopt when none is current).
    bool current(std::optional<PrinterSetRow>* out, QString* error);
    // The row (manufacturer, model); nullopt when there is none.
    bool read(const QString& manufacturer, const QString& model, std::optional<PrinterSetRow>* out, QString* error);
    // An OS printer row for a print queue, not current; nothing when it exists.
    bool addOsPrinter(const QString& queue, QString* error);
    bool remove(const QString& manufacturer, const QString& model, QString* error);
    // Clears every mark and marks the row, in one transaction. False (nothing
    // changed) when the row does not exist or a statement failed.
    bool makeCurrent(const QString& manufacturer, const QString& model, QString* error);
    bool saveDefaults(const QString& manufacturer, const QString& model, const QString& speed,
                      const QString& darkness, QString* error);
    bool saveFonts(const QString& manufacturer, const QString& model, const QString& barcodeFont,
                   const QString& qrFont, QString* error);

private:
    bool column(const QString& sql, const QVariantList& params, QStringList* out, QString* error);
    Connection& conn_;
};

// The darkness as stored: for "TEC" a sign and two digits (+05, +00, -03), for
// every other manufacturer the plain number.
QString FormatDarkness(const QString& manufacturer, int value);

} // namespace temvora::labels
