// The asset template import window: options and their settings, the month test,
// the check pass and the import, each reporting through the frame.
#include "import/frmImportData.h"

#include "security/FormParts.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/MessageHook.h"
#include "formkit/Theme.h"
#include "platform/Workbook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace temvora {

namespace {
// Runs the asset template import with three options that are kept in the INI file. The constructor
// sets defaults and then loads the stored choice. CheckTemplateFile finds the sheet's layout,
// keeps it in layout_ and copies it to the public fields, and fills keyList; runImport then reads
// the sheet through layout_, so a check has to come first. After an import the options are written
// back through afterImport.
const QString Section = QStringLiteral("IMPORTSET");
const QString TemplateSheetName = QStringLiteral("Sheet1");

} // namespace

ImportFormTraits frmImportData::Traits()
{
    return {.formName = QStringLiteral("frmImportData"),
            .title = QStringLiteral("数据导入"),
            .keyHeader = QStringLiteral("条码"),
            .failurePrefix = QStringLiteral("Error: "),
            .hint = QStringLiteral("提示：数据文件SHEET 的名字必须为 \"Sheet1\"。"),
            .monthTest = true};
}

frmImportData::frmImportData(QWidget* parent) : ImportFrame(Traits(), parent)
{
    Label5 = new QLabel(QStringLiteral("导入索引："), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    chkIndex1 = new QCheckBox(QStringLiteral("资产编号"), this);
    chkIndex1->setObjectName(QStringLiteral("chkIndex1"));
    chkIndex1->setChecked(true);
    chkIndex2 = new QCheckBox(QStringLiteral("资产原编码"), this);
    chkIndex2->setObjectName(QStringLiteral("chkIndex2"));
    chkSplit = new QCheckBox(QStringLiteral("是否将数量大于1的资产进行拆分"), this);
    chkSplit->setObjectName(QStringLiteral("chkSplit"));
    chkSplit->setChecked(true);
    optionsArea()->addWidget(Label5);
    optionsArea()->addWidget(chkIndex1);
    optionsArea()->addWidget(chkIndex2);
    optionsArea()->addSpacing(16);
    optionsArea()->addWidget(chkSplit);
    optionsArea()->addStretch(1);
    for (QCheckBox* c : {chkIndex1, chkIndex2, chkSplit})
        SetCheckBoxBackColor(c);
    connect(chkIndex1, &QCheckBox::clicked, this, [this] { indexClicked(chkIndex1); });
    connect(chkIndex2, &QCheckBox::clicked, this, [this] { indexClicked(chkIndex2); });
    // Comes after the defaults, so a missing setting leaves them: index by asset number, and
    // splitting on. setChecked does not emit clicked, so indexClicked stays quiet while the boxes
    // are set.
    LoadImportSettings();
}

// Keeps at least one index ticked: when the click has cleared the last one, the operator is told
// and that same box is ticked again.
void frmImportData::indexClicked(QCheckBox* clicked)
{
    if (chkIndex1->isChecked() || chkIndex2->isChecked())
        return;
    security::Inform(this, QStringLiteral("必须选择一个导入索引！"));
    clicked->setChecked(true);
}

TemplateOptions frmImportData::options() const
{
    // Without a connection the last option is false; the pointer is tested before it is used.
    return {chkIndex1->isChecked(), chkIndex2->isChecked(), chkSplit->isChecked(),
            MainConnection && MainConnection->isSqlite()};
}

void frmImportData::LoadImportSettings()
{
    const QString split = ReadIniString(Section, QStringLiteral("Split"), IniFilePath);
    // The comparison is exact, so a stored text other than "True", even "true", clears the box;
    // only an empty one keeps the default.
    if (!split.isEmpty())
        chkSplit->setChecked(split == QLatin1String("True"));
    const QString index = ReadIniString(Section, QStringLiteral("Index"), IniFilePath);
    // 1 is the first index, 2 the second and 3 both. Another text changes neither box.
    if (index == QLatin1String("1")) {
        chkIndex1->setChecked(true);
        chkIndex2->setChecked(false);
    } else if (index == QLatin1String("2")) {
        chkIndex2->setChecked(true);
        chkIndex1->setChecked(false);
    } else if (index == QLatin1String("3")) {
        chkIndex1->setChecked(true);
        chkIndex2->setChecked(true);
    }
}

bool frmImportData::SaveImportSettings()
{
    // The reverse of the reading above: both boxes give "3". The last branch needs no test of its
    // own, because indexClicked does not let both be off.
    const QString index = chkIndex1->isChecked() && chkIndex2->isChecked() ? QStringLiteral("3")
                          : chkIndex1->isChecked()                          ? QStringLiteral("1")
                                                                           : QStringLiteral("2");
    // Split is written first, and if that fails Index is not tried; one message covers both.
    const bool ok = WriteIniString(Section, QStringLiteral("Split"), IniFilePath,
                                   chkSplit->isChecked() ? QStringLiteral("True") : QStringLiteral("False")) &&
                    WriteIniString(Section, QStringLiteral("Index"), IniFilePath, index);
    if (!ok)
        security::Inform(this, QStringLiteral("导入选项无法保存到 %1").arg(IniFilePath));
    return ok;
}

bool frmImportData::CheckTemplateFile()
{
    SheetData sheet;
    if (!readWorkbookSheet(TemplateSheetName, &sheet))
        return false;
    ClearResultGrid();
    const int rows = qMax(0, sheet.rowCount() - 1);
    SetImportProgressMax(rows);
    keyList.clear();
    const PassListener listener = checkListener();
    const TemplateCheck check = CheckTemplateSheet(sheet, options(), workbookFolder(), listener);
    // Taken over before the early exits, so the public fields describe the sheet last checked,
    // even when the check was stopped.
    layout_ = check.layout;
    TemplateVersion = layout_.version;
    HasDepartmentCode = layout_.hasDepartmentCode;
    HasStoreSiteCode = layout_.hasStoreSiteCode;
    HasComputerColumns = layout_.hasComputerColumns;
    ColumnMap = layout_.columnMap;
    const int oldCode = layout_.column(TemplateColumn::OldCode);
    // One key for each data row, empty when the sheet has no such column, so that a position leads
    // back to the sheet: keyList[0] belongs to sheet row 2, as row 1 holds the headers.
    for (int r = 1; r <= rows; ++r)
        keyList << (oldCode > 0 ? sheet.text(r + 1, oldCode) : QString());
    if (checkEndedEarly(check.formatError, check.noData, check.stopped))
        return false;
    // The sheet is moved out here, so nothing may read it after this line.
    return judgeCheck(check.passed, std::move(sheet), TemplateSheetName);
}

void frmImportData::runImport()
{
    if (!databaseConnected())
        return;
    // Holds a sheet that has to be read again; it must outlive the pointer below, which may point
    // to it.
    SheetData read;
    const SheetData* sheet =
        sheetToImport(TemplateSheetName, &read, [this](SheetData* s) { return readWorkbookSheet(txtFilePath->text(), TemplateSheetName, s); });
    if (!sheet)
        return;
    ImportContext ctx{*MainConnection, CurrentUserId, CurrentUserName, AssetStyleStandard};
    // Not const, because the question about long category codes is added to what the frame
    // supplies.
    PassListener listener = importListener();
    listener.askCategoryCode = [this](int row) {
        // Only Yes lets the import go on.
        return ShowMessage({QStringLiteral("第%1行数据出错！资产类别编号长度必须小于10位！继续导入吗？").arg(row),
                            AppTitle, MsgIcon::None, MsgButtons::YesNo, 0, this}) == MsgResult::Yes;
    };
    ShowImportOutcome(ImportTemplateRows(ctx, *sheet, layout_, options(), workbookFolder(), listener));
}

} // namespace temvora
