// The supplier template import window: the check and the import, reported through
// the frame.
#include "import/frmImportBaseData.h"

#include "core/Globals.h"
#include "platform/Workbook.h"

#include <QLineEdit>

namespace temvora {

namespace {
// Joins the import frame to the supplier check and import. The check finds the header columns and
// leaves them in columns_, and the import reads the sheet through them, so a completed check has
// to come before it.
const QString SupplierSheetName = QStringLiteral("Sheet1");
} // namespace

ImportFormTraits frmImportBaseData::Traits()
{
    return {.formName = QStringLiteral("frmImportBaseData"),
            .title = QStringLiteral("基础资料导入－供应商数据"),
            .keyHeader = QStringLiteral("编号"),
            .failurePrefix = QStringLiteral("Error: "),
            .hint = QStringLiteral("提示：数据文件SHEET 的名字必须为 \"Sheet1\"。")};
}

frmImportBaseData::frmImportBaseData(QWidget* parent) : ImportFrame(Traits(), parent) {}

bool frmImportBaseData::CheckSupplierTemplate()
{
    // Cleared first, so that a check which ends early leaves no columns of an earlier workbook.
    columns_ = {};
    SheetData sheet;
    if (!readWorkbookSheet(SupplierSheetName, &sheet))
        return false;
    ClearResultGrid();
    // The header row does not count: 51 rows give 50, and an empty sheet gives 0, not -1.
    SetImportProgressMax(qMax(0, sheet.rowCount() - 1));
    const PassListener listener = checkListener();
    const SupplierCheck check = CheckSupplierSheet(sheet, listener);
    if (checkEndedEarly(check.formatError, check.noData, check.stopped))
        return false;
    columns_ = check.columns;
    return judgeCheck(check.passed, std::move(sheet), SupplierSheetName);
}

void frmImportBaseData::ImportSupplierTemplate()
{
    if (!databaseConnected())
        return;
    SheetData read;
    // read is declared outside the call so that a sheet read into it lives until the import is
    // over.
    const SheetData* sheet = sheetToImport(SupplierSheetName, &read, [this](SheetData* s) { return readWorkbookSheet(SupplierSheetName, s); });
    if (!sheet)
        return;
    const PassListener listener = importListener();
    const SupplierOutcome out = ImportSupplierRows(*MainConnection, *sheet, columns_, listener);
    // The frame reports an ImportOutcome, so the result is carried over field by field; whatever
    // is neither Done nor Stopped shows as Failed.
    ImportOutcome shown;
    shown.result = out.result == SupplierOutcome::Done      ? ImportOutcome::Done
                   : out.result == SupplierOutcome::Stopped ? ImportOutcome::Stopped
                                                            : ImportOutcome::Failed;
    shown.importedRows = out.added;
    shown.skippedRows = out.skipped;
    shown.error = out.error;
    shown.faultRow = out.faultRow;
    shown.rowFault = out.rowFault;
    shown.rows = out.rows;
    ShowImportOutcome(shown);
}

} // namespace temvora
