// The national-standard template import window: month test, check and import,
// reported through the frame.
#include "import/frmSdImportData.h"

#include "security/FormParts.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "import/StandardTemplate.h"
#include "platform/Workbook.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>

namespace temvora {

namespace {
const QString StandardSheetName = QStringLiteral("Sheet1");
} // namespace

ImportFormTraits frmSdImportData::Traits()
{
    ImportFormTraits s;
    s.formName = QStringLiteral("frmSdImportData");
    s.title = QStringLiteral("数据导入");
    s.keyHeader = QStringLiteral("条码(资产类别编号+资产内码)");
    s.failurePrefix = QStringLiteral("Error: ");
    s.hint = QStringLiteral("数据文件SHEET 的名字必须为 \"Sheet1\"。");
    return s;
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

bool frmSdImportData::CheckMonthNotDepreciated()
{
    if (!MainConnection) {
        security::Inform(this, QStringLiteral("数据库没有连接。"));
        return false;
    }
    QString error;
    const std::optional<bool> ok = temvora::CheckMonthNotDepreciated(*MainConnection, &error);
    if (!ok) {
        ShowError(error, QString(), this);
        return false;
    }
    if (!*ok)
        security::Inform(this, QString::fromUtf8(MonthRefusedText));
    return *ok;
}

bool frmSdImportData::readStandardSheet(SheetData* sheet)
{
    const QString path = txtFilePath->text();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowImportMessage(QStringLiteral("没有找到相关文件!"), false);
        return false;
    }
    QString error;
    if (ReadWorkbookSheet(path, StandardSheetName, sheet, &error))
        return true;
    ShowImportMessage(QStringLiteral("格式错误!"), false);
    ShowError(error, QString(), this);
    return false;
}

bool frmSdImportData::CheckStandardTemplateFile()
{
    if (!MainConnection)
        return false;
    SheetData sheet;
    if (!readStandardSheet(&sheet))
        return false;
    ClearResultGrid();
    keyList.clear();
    const PassListener listener = checkListener();
    int lines = 0;
    for (int row = 2; row <= sheet.rowCount(); ++row)
        lines += sheet.text(row, sheet.headerColumn(QStringLiteral("资产类别编号"))).isEmpty() ? 0 : 1;
    SetImportProgressMax(lines);
    const StandardCheck check = CheckStandardSheet(*MainConnection, sheet, chkSplit->isChecked(), listener);
    if (!check.formatError.isEmpty()) {
        ShowImportMessage(QStringLiteral("格式错误!"), false);
        ShowError(check.formatError, QString(), this);
        return false;
    }
    if (check.noData) {
        ShowImportMessage(QStringLiteral("没有数据!"), false);
        return false;
    }
    if (check.stopped || StopRequested) {
        ShowImportMessage(QStringLiteral("已停止"), false);
        return false;
    }
    // One key per data row (the rows without a category code keep an empty one),
    // so the barcode test names the sheet row.
    keyList = QStringList(qMax(0, sheet.rowCount() - 1), QString());
    for (qsizetype n = 0; n < check.lines.size(); ++n)
        keyList[check.lines[n] - 2] = check.keys[n];
    bool passed = check.passed;
    const std::optional<bool> clear = CheckBarcodesInDatabase(*MainConnection);
    passed = passed && clear.value_or(false);
    ShowImportMessage(passed ? QStringLiteral("通过!") : QStringLiteral("错误!"), passed);
    if (passed)
        keepCheckedSheet(std::move(sheet), StandardSheetName);
    return passed;
}

void frmSdImportData::runImport()
{
    if (!MainConnection) {
        security::Inform(this, QStringLiteral("数据库没有连接。"));
        return;
    }
    SheetData read;
    const SheetData* sheet = sheetToImport(StandardSheetName, &read, [this](SheetData* s) { return readStandardSheet(s); });
    if (!sheet)
        return;
    ImportContext ctx{*MainConnection, CurrentUserId, CurrentUserName, AssetStyleStandard};
    const PassListener listener = importListener();
    ShowImportOutcome(ImportStandardRows(ctx, *sheet, chkSplit->isChecked(), listener));
}

} // namespace temvora
