// The national-standard template import window: month test, check and import,
// reported through the frame.
#include "import/frmSdImportData.h"

#include "core/Globals.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "import/StandardTemplate.h"
#include "platform/Workbook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace temvora {

namespace {
const QString StandardSheetName = QStringLiteral("Sheet1");
} // namespace

ImportFormTraits frmSdImportData::Traits()
{
    return {.formName = QStringLiteral("frmSdImportData"),
            .title = QStringLiteral("数据导入"),
            .keyHeader = QStringLiteral("条码(资产类别编号+资产内码)"),
            .failurePrefix = QStringLiteral("Error: "),
            .hint = QStringLiteral("数据文件SHEET 的名字必须为 \"Sheet1\"。"),
            .monthTest = true};
}

frmSdImportData::frmSdImportData(QWidget* parent) : ImportFrame(Traits(), parent)
{
    chkSplit = new QCheckBox(QStringLiteral("是否将数量大于1的资产进行拆分"), this);
    chkSplit->setObjectName(QStringLiteral("chkSplit"));
    SetCheckBoxBackColor(chkSplit);
    optionsArea()->addWidget(chkSplit);
    optionsArea()->addStretch(1);
    // The long key caption needs a wider column than the frame's 15 to stay readable.
    fpsResult->setColWidth(2, 27);
    fpsResult->setColWidth(3, 30);
}

bool frmSdImportData::CheckStandardTemplateFile()
{
    if (!MainConnection)
        return false;
    SheetData sheet;
    if (!readWorkbookSheet(StandardSheetName, &sheet))
        return false;
    ClearResultGrid();
    keyList.clear();
    const PassListener listener = checkListener();
    int lines = 0;
    for (int row = 2; row <= sheet.rowCount(); ++row)
        lines += sheet.text(row, sheet.headerColumn(QStringLiteral("资产类别编号"))).isEmpty() ? 0 : 1;
    SetImportProgressMax(lines);
    const StandardCheck check = CheckStandardSheet(*MainConnection, sheet, chkSplit->isChecked(), listener);
    if (checkEndedEarly(check.formatError, check.noData, check.stopped))
        return false;
    // One key per data row (the rows without a category code keep an empty one),
    // so the barcode test names the sheet row.
    keyList = QStringList(qMax(0, sheet.rowCount() - 1), QString());
    for (qsizetype n = 0; n < check.lines.size(); ++n)
        keyList[check.lines[n] - 2] = check.keys[n];
    const std::optional<bool> clear = CheckBarcodesInDatabase(*MainConnection);
    return judgeCheck(check.passed && clear.value_or(false), std::move(sheet), StandardSheetName);
}

void frmSdImportData::runImport()
{
    if (!databaseConnected())
        return;
    SheetData read;
    const SheetData* sheet = sheetToImport(StandardSheetName, &read, [this](SheetData* s) { return readWorkbookSheet(StandardSheetName, s); });
    if (!sheet)
        return;
    ImportContext ctx{*MainConnection, CurrentUserId, CurrentUserName, AssetStyleStandard};
    const PassListener listener = importListener();
    ShowImportOutcome(ImportStandardRows(ctx, *sheet, chkSplit->isChecked(), listener));
}

} // namespace temvora
