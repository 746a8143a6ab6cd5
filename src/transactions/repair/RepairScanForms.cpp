// The repair scan forms: fetch or read the scan file, list the scanned assets
// that may be repaired, save the list in one transaction.
#include "transactions/repair/RepairScanForms.h"

#include "controls/ProgressSession.h"
#include "controls/uclProgressOnlyCaption.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "security/FormParts.h"
#include "terminal/Ht470.h"
#include "terminal/TerminalTransfer.h"
#include "transactions/common/BillAssets.h"
#include "transactions/common/BillGrid.h"
#include "transactions/common/ScanItems.h"
#include "transactions/repair/RepairPanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QSet>

namespace temvora {

using security::Tr2;

namespace {

// Lets a list of scanned barcodes become repair records, either as assets sent to repair or as
// assets returned from it. One form class does both, steered by a RepairScanKind that names the
// scan file, the closing message and the save routine. A load fetches the file from the terminal
// or takes it from a chosen folder, drops repeats, looks the remaining barcodes up together and
// adds the assets found to the grid. Saving reads the asset ids back from the grid, so the rows on
// screen are what counts. Column order ties the look-up, the grid and the save together.
const std::vector<BillButton> RepairScanToolbar1{{"save", "保存", "", 0, QStyle::SP_DialogSaveButton},
                                                  {"exit", "退出", "Exit", 30406, QStyle::SP_DialogCloseButton}};
const std::vector<BillButton> RepairScanToolbar2{{"loadin", "从采集器导入数据", ""}, {"clear", "清除采集器数据", ""}};

// The description is built on the first call and lives until the program ends, so the returned
// reference stays valid for every form that uses it.
const BillEditorKind& repairSendFrame()
{
    static const BillEditorKind k{"frm_Bas_RepairLoad", "从采集器导入维修记录", "", "", "", "维修记录", "List",
                                  "fpSpread1", RepairScanToolbar1, RepairScanToolbar2, false};
    return k;
}

const BillEditorKind& repairReturnFrame()
{
    static const BillEditorKind k{"frm_Bas_RepairOkLoad", "从采集器导入维修完毕记录", "", "", "", "维修完毕记录", "List",
                                  "fpSpread1", RepairScanToolbar1, RepairScanToolbar2, false};
    return k;
}

const RepairScanKind& repairSendKind()
{
    // The closing true marks the sending kind, which makes SaveScans call SaveRepairSends; the
    // returning kind below has false and goes to SaveRepairReturns.
    static const RepairScanKind k{repairSendFrame(), "Repair.txt",
                                  "保存完毕！\n请到维修编辑功能中设定维修方、维修费用和故障说明。", true};
    return k;
}

const RepairScanKind& repairReturnKind()
{
    static const RepairScanKind k{repairReturnFrame(), "RepairOk.txt", "保存完毕！", false};
    return k;
}

// The list's columns, in the order the asset look-up reads them.
const char* const RepairScanFields[] = {"fAssetId",       "fBarCode",  "fModSpec",   "fStyleId",    "fStyleName",
                                        "fMoney",         "fDepartId", "fDepartName", "fStoreSiteId", "fStoreSiteName",
                                        "fOrderDate",     "fAccountDate", "fSerial",  "fKeeperId",   "fKeeperName",
                                        "fService"};

void layOutRepairScanGrid(SpreadGrid& grid)
{
    // The scans find their rows by asset id and barcode, and show the value as money.
    std::vector<BillColumn> columns = RepairAssetColumns();
    // The vector counts from 0 and the grid from 1: entries 0 and 1 are grid columns 1 and 2, the
    // numbers ListedAssetIds and AddScannedValues use.
    columns[0].id = "fAssetId";
    columns[1].id = "fBarCode";
    columns[5].decimals = MoneyDecimals;
    LayOutBillColumns(grid, columns);
}

} // namespace

RepairScanForm::RepairScanForm(const RepairScanKind& kind, QWidget* parent)
    : BillEditorFrame(kind.frame, parent), kind_(kind)
{
    fpSpread1 = &grid();
    Frame1->hide();   // no header: the list is the whole bill
    cmdAddSub->hide();
    cmdReduceSub->setText(QString());
    cmdReduceSub->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdReduceSub->setToolTip(Tr2("移除", "Remove"));
    layOutRepairScanGrid(*fpSpread1);
    fpSpread1->setLocked(-1, -1, true);
    finishLoad();
}

// The text ends in a bare WHERE, so it is not a full statement until the caller adds a condition.
// The fields are read back by name, but their order also decides the grid column each one fills.
QString RepairScanForm::assetSelect() const
{
    QStringList cols;
    for (const char* f : RepairScanFields)
        cols << QLatin1String(f);
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM v_AssetsStock WHERE");
}

void RepairScanForm::takeAsset(const Recordset& rs, int r)
{
    const int row = appendRow(rs.textAt(r, rs.indexOf(QStringLiteral("fAssetId"))));
    int c = 0;
    for (const char* f : RepairScanFields) {
        // Raised before use because grid columns start at 1, so fAssetId lands in column 1 and
        // fService in column 16.
        ++c;
        QString text = rs.textAt(r, rs.indexOf(QLatin1String(f)));
        // Columns 11 and 12 are fOrderDate and fAccountDate. Ten characters keep the day and drop
        // a time: "2024-03-05 00:00:00" becomes "2024-03-05".
        if (c == 11 || c == 12)
            text = text.left(10);
        fpSpread1->setText(c, row, text);
    }
}

// Once the look-up has been tried, scanned equals duplicates plus valid plus refused. With A1
// already listed and C3 unknown, the scans A1, B2, " B2 " and C3 give 4 scanned, 2 duplicates, 1
// valid and C3 refused. Without a connection only scanned is filled.
RepairScanCounts RepairScanForm::AddScannedValues(const QStringList& values)
{
    RepairScanCounts counts;
    counts.scanned = values.size();
    if (!MainConnection)
        return counts;
    // Both indexes are made from the grid as it is now, since rows may have been added or removed
    // after an earlier load.
    rebuildIndex();
    BillRowIndex byBarcode;
    byBarcode.build(*fpSpread1, 2);
    // Every distinct barcode not listed yet is looked up once, many to a query.
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& v : values) {
        const QString barcode = v.trimmed();
        // Catches barcodes already in the grid as well as repeats within this batch; the trimmed
        // text is compared, so stray blanks do not hide a repeat.
        if (byBarcode.find(barcode) > 0 || seen.contains(barcode)) {
            ++counts.duplicates;
            continue;
        }
        seen.insert(barcode);
        wanted << barcode;
    }
    ScannedAssets assets;
    // The pick condition limits the look-up to assets this bill may take, and the closing AND
    // leaves room for the barcode test. An asset outside the condition is simply not found and
    // ends up refused.
    if (!assets.read(*MainConnection, assetSelect() + QLatin1Char(' ') + BillPickCondition() + QStringLiteral(" AND"),
                     QString(), wanted)) {
        ShowError(assets.error(), QString(), this);
        // After a failed look-up no row has been added, so all the barcodes asked for are reported
        // as refused.
        counts.refused = wanted;
        return counts;
    }
    for (const QString& barcode : wanted) {
        const ScannedAssets::Found asset = assets.find(barcode);
        if (!asset) {
            counts.refused << barcode;
            continue;
        }
        takeAsset(*asset.rs, asset.row);
        ++counts.valid;
    }
    return counts;
}

bool RepairScanForm::LoadScanFile(const QString& folder)
{
    const QString name = QLatin1String(kind_.fileName);
    // An empty folder stands for the terminal cache, where a fetched file is put.
    const QString path = folder.isEmpty() ? Ht470CachePath(name) : QDir(folder).filePath(name);
    if (!QFile::exists(path)) {
        ShowMessage(QStringLiteral("在指定文件夹中未找到") + name + QStringLiteral("！"));
        return false;
    }
    // Declared outside the block so that the progress session ends before a message is shown,
    // while the result is still at hand.
    ScanItems scans;
    {
        ProgressSession run(this, uclProgressOnlyCaption1, Tr2("正在导入数据，请稍候...", "Now loading data,please wait..."));
        if (!run.started())
            return false;
        scans = ReadScanItemsFile(path);
        counts_ = AddScannedValues(scans.filled());
    }
    // Checked only after the values have gone into the list, so whatever was read before an error
    // is already there; the summary is then left out.
    if (!scans.ok()) {
        ShowError(scans.error, QString(), this);
        return false;
    }
    QString text = QStringLiteral("扫描记录：%1条，导入有效记录：%2条。").arg(counts_.scanned).arg(counts_.valid);
    if (counts_.duplicates > 0)
        text += QLatin1Char('\n') + Tr2("重复记录：%1条。", "Repeated records: %1.").arg(counts_.duplicates);
    if (!counts_.refused.isEmpty())
        text += QLatin1Char('\n') +
                Tr2("未导入（无此资产、已报废或不在权限范围内）：%1条：", "Not loaded (no such asset, scrapped or out of scope): %1: ")
                    .arg(counts_.refused.size());
    ShowListMessage(text, counts_.refused);
    // True says that the file was read, not that an asset was added; the counts tell that.
    return true;
}

QStringList RepairScanForm::ListedAssetIds() const
{
    QStringList ids;
    // Only visible rows are gathered, so a hidden row is not saved.
    for (const int r : VisibleBillRows(*fpSpread1)) {
        const QString id = fpSpread1->getText(1, r).trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

bool RepairScanForm::SaveScans()
{
    const QStringList ids = ListedAssetIds();
    if (ids.isEmpty() || !MainConnection) {
        ShowMessage(QStringLiteral("请添加资产！"));
        return false;
    }
    RepairScanSaveResult saved;
    {
        ProgressSession run(this, uclProgressOnlyCaption1, Tr2("正在保存数据，请稍候...", "Now saving data,please wait..."));
        if (!run.started())
            return false;
        // Both routines take the same ids and return the same result type, so everything after
        // this line serves either kind.
        saved = kind_.sending ? SaveRepairSends(*MainConnection, ids) : SaveRepairReturns(*MainConnection, ids);
    }
    // On failure the form stays open with its list intact, so the user can save again without
    // another scan.
    if (!saved.ok) {
        ShowError(saved.error, QString(), this);
        return false;
    }
    QString text = QString::fromUtf8(kind_.doneText);
    if (!saved.unchanged.isEmpty())
        text += QLatin1Char('\n') + Tr2("以下资产没有未修复的维修记录（或已报废），未作改动：%1条。",
                                        "Assets without an open repair (or scrapped), left unchanged: %1.")
                                        .arg(saved.unchanged.size());
    ShowMessage(text);
    close();
    return true;
}

// Exit asks for confirmation before closing, while a successful save closes the form by itself.
void RepairScanForm::onToolbar1(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("save"))
        SaveScans();
    else if (k == QLatin1String("exit") && ConfirmExit(this))
        close();
}

void RepairScanForm::onToolbar2(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("loadin"))
        loadFromTerminal();
    else if (k == QLatin1String("clear"))
        clearTerminal();
}

void RepairScanForm::loadFromTerminal()
{
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    if (transfer.road() == TerminalTransfer::Road::Folder) {
        // An empty answer must stop here: passed on to LoadScanFile, it would mean the terminal
        // cache and load a file the user did not choose.
        const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导入数据存放路径"));
        if (!folder.isEmpty())
            LoadScanFile(folder);
        return;
    }
    // The fetch has to succeed first, because the empty folder makes LoadScanFile read the cache
    // copy, which could otherwise be left from an earlier fetch.
    if (transfer.FetchNamed({QLatin1String(kind_.fileName)}))
        LoadScanFile(QString());
}

void RepairScanForm::clearTerminal()
{
    MessageRequest ask;
    ask.text = Tr2("是否要清除HT470内已扫描数据？", "Do you CLEAR the scanned data that in the HT470?");
    ask.buttons = MsgButtons::YesNo;
    ask.icon = MsgIcon::Question;
    ask.parent = this;
    // Anything but Yes, including closing the question, leaves the terminal's data alone.
    if (ShowMessage(ask) != MsgResult::Yes)
        return;
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    // Only this kind's own file is named for removal, so clearing sends does not touch the scans
    // of returns.
    const bool ok = transfer.Remove({QLatin1String(kind_.fileName)});
    // When the transfer reports busy, ok does not describe a finished removal, so no result is
    // shown.
    if (transfer.busy())
        return;
    ShowClearResult(ok, this);
}

// The two forms add no behaviour of their own; the kind passed here is the whole difference
// between them.
frm_Bas_RepairLoad::frm_Bas_RepairLoad(QWidget* parent) : RepairScanForm(repairSendKind(), parent) {}
frm_Bas_RepairOkLoad::frm_Bas_RepairOkLoad(QWidget* parent) : RepairScanForm(repairReturnKind(), parent) {}

} // namespace temvora
