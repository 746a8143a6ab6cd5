// The register export: every asset the operator's group may see, written to a new
// workbook as one sheet of 23 columns under the asset template's own header texts,
// so the file can go to an auditor or back through the template import. The rows
// are read once, the column widths worked out from them, and the sheet then
// written row by row in libxlsxwriter's constant-memory mode.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace temvora {

class Connection;

// The 23 header texts in their order ("年 限" and "净 值" hold one U+0020).
const QStringList& RegisterExportHeaders();

// The export's one SELECT: plain columns of the register with left joins to the
// base data, in header order, plus the group's data-scope conditions.
QString RegisterExportSql();

// x times factor worked in decimal from x's shortest text, so 0.03 x 100 gives 3.
double DecimalTimes(double x, int factor);

struct RegisterExportResult {
    enum Outcome { Written, NoRows, Cancelled, Failed };
    Outcome outcome = Failed;
    int rows = 0;
    QString error;
};

// Told (done, total) while the export runs (done 0 while the rows are read);
// false cancels it.
using ExportRowProgress = std::function<bool(int done, int total)>;

// Reads the register on conn and writes the workbook at path (in the ordinary mode
// of new files, as it is made for others to open; only a complete workbook
// reaches the path, and a cancelled or failed export leaves no file and an
// existing one as it was). No dialogs.
RegisterExportResult ExportAssetsToExcel(Connection& conn, const QString& path, const ExportRowProgress& progress = {});

} // namespace temvora
