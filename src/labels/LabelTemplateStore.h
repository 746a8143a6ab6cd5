// The stored label templates (tLabelDefine) and the current label printer as the
// label windows read them. Names are the templates' keys: every read, update and
// deletion selects the row by name, passed as a bound value. Each change is one
// transaction whose rows affected are checked, so a template deleted on another
// workstation is reported instead of "saved", and the current mark is never lost
// between two statements.
#pragma once

#include "core/Connection.h"
#include "labels/LabelPrintSource.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::labels {

// The captions of the 21 asset fields a template binds by index (0 "条码" ...
// 20 "相对湿度"), followed by the empty spare slot: 22 elements. The indices are
// stored in templates and never change.
QStringList AssetLabelFieldCaptions();

struct LabelTemplateRow {
    qint64 id = 0;
    QString name;
    bool current = false;
};

class LabelTemplateStore {
public:
    explicit LabelTemplateStore(Connection& conn) : conn_(conn) {}

    enum class Result {
        Ok,
        Duplicate,  // insert: a template of that name exists
        NotFound,   // no template of that name (deleted elsewhere)
        IsCurrent,  // remove: the current template is never deleted
        Failed,     // a database error: see *error
    };

    // Every template, in key order.
    bool list(std::vector<LabelTemplateRow>* rows, QString* error = nullptr);
    // The document text of the template of that name.
    Result read(const QString& name, QString* xml, QString* error = nullptr);
    // The current template's name and text; NotFound when no row is current.
    Result readCurrent(QString* name, QString* xml, QString* error = nullptr);
    // A new template (not current); the database gives its key.
    Result insert(const QString& name, const QString& xml, QString* error = nullptr);
    // The document text of an existing template.
    Result update(const QString& name, const QString& xml, QString* error = nullptr);
    // Deletes a template that is not the current one.
    Result remove(const QString& name, QString* error = nullptr);
    // Marks the template of that name as the only current one.
    Result makeCurrent(const QString& name, QString* error = nullptr);

    // The current label printer (tPrinterSet, fCurrent 1) into the designer's
    // variables: Manufacturer, PrinterName, SpeedDefault, DarknessDefault. No row
    // (or no printer table in this database) leaves them empty. False on a
    // database error.
    bool readCurrentPrinter(LabelPrinterVariables* printer, QString* error = nullptr);

private:
    Result fail(QString* error);
    // The name and text of the first row a query returns.
    Result readOne(const QString& sql, const QVariantList& params, QString* name, QString* xml, QString* error);
    Connection& conn_;
};

} // namespace temvora::labels
