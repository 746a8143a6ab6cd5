// The supplier template import window: the check and the import, reported through
// the frame.
#include "import/frmImportBaseData.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "platform/Workbook.h"

#include <QFileInfo>
#include <QLineEdit>

namespace temvora {

namespace {
const QString SupplierSheetName = QStringLiteral("Sheet1");
} // namespace

ImportFormTraits frmImportBaseData::Traits()
{
    ImportFormTraits s;
    s.formName = QStringLiteral("frmImportBaseData");
    s.title = QStringLiteral("基础资料导入－供应商数据");
    s.keyHeader = QStringLiteral("编号");
    s.failurePrefix = QStringLiteral("Error: ");
    s.hint = QStringLiteral("提示：数据文件SHEET 的名字必须为 \"Sheet1\"。");
    return s;
}

frmImportBaseData::frmImportBaseData(QWidget* parent) : ImportFrame(Traits(), parent) {}

bool frmImportBaseData::readSupplierSheet(SheetData* sheet)
{
    const QString path = txtFilePath->text();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowImportMessage(QStringLiteral("没有找到相关文件!"), false);
        return false;
    }
    QString error;
    if (ReadWorkbookSheet(path, SupplierSheetName, sheet, &error))
        return true;
    ShowImportMessage(QStringLiteral("格式错误!"), false);
    ShowError(error, QString(), this);
    return false;
}

bool frmImportBaseData::CheckSupplierTemplate()
{
    columns_ = {};
    SheetData sheet;
    if (!readSupplierSheet(&sheet))
        return false;
    ClearResultGrid();
    SetImportProgressMax(qMax(0, sheet.rowCount() - 1));
    const PassListener listener = checkListener();
    const SupplierCheck check = CheckSupplierSheet(sheet, listener);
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
    columns_ = check.columns;
    ShowImportMessage(check.passed ? QStringLiteral("通过!") : QStringLiteral("错误!"), check.passed);
    if (check.passed)
        keepCheckedSheet(std::move(sheet), SupplierSheetName);
    return check.passed;
}

void frmImportBaseData::ImportSupplierTemplate()
{
    if (!MainConnection) {
        ShowMessage({QStringLiteral("数据库没有连接。"), AppTitle, MsgIcon::None, MsgButtons::Ok, 0, this});
        return;
    }
    SheetData read;
    const SheetData* sheet = sheetToImport(SupplierSheetName, &read, [this](SheetData* s) { return readSupplierSheet(s); });
    if (!sheet)
        return;
    const PassListener listener = importListener();
    const SupplierOutcome out = ImportSupplierRows(*MainConnection, *sheet, columns_, listener);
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
