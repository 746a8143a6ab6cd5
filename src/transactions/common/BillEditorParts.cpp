// The pieces bill editors share beside their frame.
#include "transactions/common/BillEditorParts.h"

#include "assets/forms/frm_Bus_AssetsStockNew.h"
#include "controls/ProgressSession.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "security/FormParts.h"
#include "terminal/Ht470.h"
#include "terminal/TerminalLists.h"
#include "terminal/TerminalTransfer.h"
#include "transactions/common/BillEditorFrame.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace temvora {

using security::Tr2;

// Carries bill editors through the steps they have in common: moving scan files to and from the
// terminal, reporting a load, opening a row's asset, settling rows after a save, exporting and
// closing. A scan load passes the folder from FetchBillScans to FindScanFile and ends in
// ShowScanLoad. No state is kept here: the link, the terminal box and the waiting panel belong to
// the form passed in.
std::optional<QString> FetchBillScans(BillEditorFrame& form, const QStringList& names)
{
    TerminalTransfer transfer(&form, &form.Pravlink1, form.cmbTerminal->currentText());
    if (transfer.road() == TerminalTransfer::Road::Folder) {
        const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导入数据存放路径"));
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    }
    if (!transfer.FetchNamed(names))
        return std::nullopt;
    // Empty text is a success here, so a caller has to test the optional itself and not whether
    // its text is empty.
    return QString();
}

void ClearBillScans(BillEditorFrame& form, const QStringList& names, MsgIcon icon, const QString& terminalChoice)
{
    MessageRequest ask;
    ask.text = Tr2("是否要清除HT470内已扫描数据？", "Do you CLEAR the scanned data that in the HT470?");
    ask.buttons = MsgButtons::YesNo;
    ask.icon = icon;
    ask.parent = &form;
    if (ShowMessage(ask) != MsgResult::Yes)
        return;
    // Built only after the Yes, so a refusal never touches the link, and the form's box is read as
    // it stands after the question.
    TerminalTransfer transfer(&form, &form.Pravlink1,
                              terminalChoice.isEmpty() ? form.cmbTerminal->currentText() : terminalChoice);
    const bool ok = transfer.Remove(names);
    if (!transfer.busy())
        ShowClearResult(ok, &form);
}

void SendBillDepartments(BillEditorFrame& form)
{
    frm_Comm_LoadOutDepart exportForm(&form);
    exportForm.strTerminal = form.cmbTerminal->currentText();
    exportForm.exec();
}

std::optional<QString> FindScanFile(const QString& folder, const QString& name)
{
    // The empty folder is tested first because QDir would take it for the program's current
    // directory.
    const QString path = folder.isEmpty() ? Ht470CachePath(name) : QDir(folder).filePath(name);
    if (!QFile::exists(path)) {
        ShowMessage(QStringLiteral("在指定文件夹中未找到%1！").arg(name));
        return std::nullopt;
    }
    return path;
}

bool ShowScanLoad(qint64 scanned, qint64 taken, const QStringList& refused, const QString& refusedHead,
                  const QString& fileError, QWidget* parent)
{
    // A file fault ends the load before the summary, so no counts are shown for a file that could
    // not be read properly.
    if (!fileError.isEmpty()) {
        ShowError(fileError, QString(), parent);
        return false;
    }
    // With 12 scanned, 10 taken and 2 refused, the text names 12 and 10, refusedHead follows on a
    // new line, and the 2 barcodes go along as the list.
    QString text = QStringLiteral("扫描记录：%1条，导入有效记录：%2条。").arg(scanned).arg(taken);
    if (!refused.isEmpty())
        text += QLatin1Char('\n') + refusedHead;
    ShowListMessage(text, refused);
    return true;
}

void ShowRowAsset(QWidget* parent, const QString& assetId)
{
    // An id of blanks counts as none; any other is handed to the form untrimmed.
    if (assetId.trimmed().isEmpty()) {
        ShowNoDataToDisplay(parent);
        return;
    }
    frm_Bus_AssetsStockNew viewer(parent);
    viewer.inPPFormOprClass = 2;
    viewer.inPPAssetID = assetId;
    viewer.inPPIsReadOnly = true;
    viewer.exec();
}

QString NotTakenHead(const char* reasonsZh, const char* reasonsEn)
{
    return IsEnglish ? QStringLiteral("Not taken (%1): ").arg(QString::fromUtf8(reasonsEn))
                     : QStringLiteral("未导入（%1）：").arg(QString::fromUtf8(reasonsZh));
}

QString NotTakenText(const char* reasonsZh, const char* reasonsEn, const QStringList& barcodes)
{
    return NotTakenHead(reasonsZh, reasonsEn) + barcodes.join(QLatin1Char(','));
}

void TakeSavedKeys(SpreadGrid& grid, int keyCol, int fidCol, const std::vector<QString>& keys, const QString& billId)
{
    const int n = std::min(grid.maxRows(), int(keys.size()));
    for (int r = 1; r <= n; ++r) {
        if (grid.rowHidden(r))
            continue;
        // Row r takes keys[r - 1], and a hidden row still uses up its key: with keys A, B, C and
        // row 2 hidden, row 1 gets A and row 3 gets C.
        grid.setText(keyCol, r, keys[size_t(r - 1)]);
        if (fidCol > 0)
            grid.setText(fidCol, r, billId);
    }
    // Must follow the loop: dropping row 2 earlier would move row 3 up to 2, and it would take B.
    DropHiddenRows(grid);
}

void ExportBillGrid(BillEditorFrame& form, const SpreadGrid& grid)
{
    // The session lives until the function returns, so it spans the whole export.
    ProgressSession run(&form, form.uclProgressOnlyCaption1,
                        Tr2("正在导出数据，请稍候...", "Now is Exporting data,please wait..."));
    ExportSpreadToExcel(grid, true);
}

void CloseWhenConfirmed(QWidget* form)
{
    if (ConfirmExit(form))
        form->close();
}

QTimer* MakeLoadTimer(QWidget* form, const std::function<void()>& load)
{
    // The form owns the timer, which is returned unstarted; the caller starts it.
    auto* timer = new QTimer(form);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setSingleShot(true);
    timer->setInterval(50);
    // With the form as context, the connection ends when the form is destroyed, so load cannot run
    // on a dead form.
    QObject::connect(timer, &QTimer::timeout, form, load);
    return timer;
}

} // namespace temvora
