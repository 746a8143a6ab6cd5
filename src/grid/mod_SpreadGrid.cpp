// The grid routines.
#include "grid/mod_SpreadGrid.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "grid/GridWorkbookExport.h"
#include "grid/RecordBuffer.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"

namespace temvora {

namespace {

// Connects the forms with the SpreadModel behind a grid: cell access, searches, copies and
// workbook exports. The copy routines come in pairs, where the grid version calls the model
// version and then looks after the operation mode. An export gets a path from chooseWorkbook,
// where no path means a cancel, lets GridWorkbookExport::save write the file and shows the
// outcome. Two of the exports save the grid's own sheet through exportGrid, while
// ExportSpreadToExcel saves a working copy, so the grid on screen is not changed.
const QString ExportSheetName = QStringLiteral("Export01");

QString tr2(const char* en, const char* zh)
{
    // The language is looked up at each call, so a text follows the setting in force when it is
    // shown.
    return IsEnglish ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

std::optional<QString> chooseWorkbook(bool withAllFiles, bool confirmOverwrite)
{
    SaveFileRequest request;
    if (withAllFiles) {
        request.filters = {SaveFileDialog::allFilesFilter(), SaveFileDialog::excelFilter()};
        request.selectedFilter = 1;
    } else {
        request.filters = {SaveFileDialog::excelFilter()};
    }
    // ExportSpreadToExcelConfirm passes false because it puts the question itself through
    // ConfirmReplaceFile.
    request.confirmOverwrite = confirmOverwrite;
    return SaveFileDialog::choose(request);
}

void showExported()
{
    ShowMessage(tr2("Export over!", "导出成功！"));
}

// Writes the grid with its captions; the outcome is shown (a failure in the
// general error box: the description, OK, titled "Ardentis").
void exportGrid(const SpreadGrid& grid, const QString& path)
{
    QString error;
    // The sheet goes out with its header rows still apart from the data, so true asks save to
    // write the captions.
    if (!GridWorkbookExport::save(grid.sheet(), path, ExportSheetName, true, &error)) {
        ShowMessage(error);
        return;
    }
    showExported();
}

} // namespace

QVariant GetSpreadCell(const SpreadGrid& grid, int col, int row)
{
    return grid.sheet().value(col, row);
}

void SetSpreadCell(SpreadGrid& grid, int col, int row, const QString& text)
{
    grid.sheet().setText(col, row, text);
}

int FindSpreadColByID(const SpreadGrid& grid, const QString& id)
{
    return grid.sheet().findColById(id);
}

bool FindSpreadRowByValue(const SpreadGrid& grid, int col, const QString& text, int& row)
{
    const SpreadModel& sheet = grid.sheet();
    const int rows = sheet.maxRows();
    for (int r = 1; r <= rows; ++r) {
        if (sheet.rowHidden(r))
            continue;
        if (sheet.text(col, r) == text) {
            row = r;
            return true;
        }
    }
    return false;
}

bool SetSpreadToRs(const SpreadGrid& grid, int row, RecordBuffer& record)
{
    const SpreadModel& sheet = grid.sheet();
    struct Assignment {
        QString field;
        QString text;
    };
    // The texts are gathered once, so the test and the assignment below work on the same values.
    std::vector<Assignment> assignments;
    for (int c = 1; c <= sheet.maxCols(); ++c) {
        if (sheet.headerFlag(c) == 0)
            continue;
        const QString id = sheet.colId(c);
        // Cutting the first letter off a shorter id would leave no field name.
        if (id.size() < 2)
            continue;
        const QString field = id.mid(1);
        assignments.push_back({field, sheet.text(c, row)});
    }
    for (const Assignment& a : assignments) {
        QString reason;
        if (!record.accepts(a.field, a.text, &reason)) {
            MessageRequest box;
            box.title = QStringLiteral("FunctionName:SetSpreadToRs");
            box.text = reason + u'\n' + QStringLiteral("FieldName = ") + a.field + QStringLiteral(",CellText=") + a.text;
            ShowMessage(box);
            return false;
        }
    }
    // Reached only when each text was accepted. If two columns name the same field, the one
    // further right is assigned last.
    for (const Assignment& a : assignments)
        record.setText(a.field, a.text);
    return true;
}

bool CopySpread(const SpreadModel& source, SpreadModel& target)
{
    target.copyTextsFrom(source);
    return true;
}

bool CopySpread(const SpreadGrid& source, SpreadGrid& target)
{
    // A grid is not copied onto itself; the false tells the caller that nothing was done.
    if (&source == &target)
        return false;
    // Kept across the copy, so the target goes on selecting rows or cells as it did before.
    const OperationMode mode = target.operationMode();
    CopySpread(source.sheet(), target.sheet());
    target.setOperationMode(mode);
    return true;
}

bool SpreadCellsEqual(const SpreadGrid& grid, int row, int colA, int colB)
{
    const SpreadModel& sheet = grid.sheet();
    // Column 0 is allowed but row 0 is not; a place outside the sheet counts as unequal.
    if (row < 1 || row > sheet.maxRows() || colA < 0 || colB < 0 || colA > sheet.maxCols() || colB > sheet.maxCols())
        return false;
    const QVariant a = sheet.value(colA, row);
    const QVariant b = sheet.value(colB, row);
    // Two number cells are compared as numbers, so 1.5 equals 1.50 however each is displayed. A
    // number beside a text is compared by the texts of both.
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return sheet.text(colA, row) == sheet.text(colB, row);
}

bool CopySpreadCell(SpreadGrid& grid, int row, int fromCol, int toCol)
{
    SpreadModel& sheet = grid.sheet();
    if (row < 1 || row > sheet.maxRows() || fromCol < 0 || toCol < 0 || fromCol > sheet.maxCols()
        || toCol > sheet.maxCols())
        return false;
    // Only the text goes over; the cell type and format are not copied here.
    sheet.setText(toCol, row, sheet.text(fromCol, row));
    return true;
}

bool CopySpreadViaFile(const SpreadModel& source, SpreadModel& target, bool headersAsRows)
{
    // The copy has to come first, because it brings the header rows that the next step turns into
    // data.
    target.copyAllFrom(source);
    if (headersAsRows)
        target.headerRowsToData();
    return true;
}

bool CopySpreadViaFile(const SpreadGrid& source, SpreadGrid& target, bool headersAsRows)
{
    CopySpreadViaFile(source.sheet(), target.sheet(), headersAsRows);
    // Without captions among the rows, the target's mode is not set here.
    if (headersAsRows)
        target.setOperationMode(OperationMode::Normal);
    return true;
}

void ExportSpreadToExcelNoLog(const SpreadGrid& grid)
{
    if (const auto path = chooseWorkbook(true, true))
        exportGrid(grid, *path);
}

bool ExportSpreadToExcel(const SpreadGrid& grid, bool headersAsRows)
{
    const auto path = chooseWorkbook(true, true);
    if (!path)
        return false;
    // The work sheet in the role of the main window's hidden export grid: the
    // captions travel as data rows, so they are written once, as the first rows.
    SpreadModel work;
    QString error;
    // The model copy always returns true, so the outcome rests on save.
    bool ok = CopySpreadViaFile(grid.sheet(), work, headersAsRows);
    // With headersAsRows the captions are already data rows and save must not add them; without it
    // they are still header rows and save writes them. Passing the same flag to both steps would
    // give them twice or not at all.
    if (ok)
        ok = GridWorkbookExport::save(work, *path, ExportSheetName, !headersAsRows, &error);
    if (!ok) {
        QString text = tr2("Exporting fault!", "导出不成功！");
        // The reason goes on a second line when save gave one.
        if (!error.isEmpty())
            text += u'\n' + error;
        ShowMessage(text);
        return false;
    }
    showExported();
    return true;
}

void ExportSpreadToExcelConfirm(const SpreadGrid& grid)
{
    const auto path = chooseWorkbook(false, false);
    if (!path)
        return;
    // Asked before exportGrid, which writes to the path without any further question.
    if (!ConfirmReplaceFile(*path))
        return;
    exportGrid(grid, *path);
}

} // namespace temvora
