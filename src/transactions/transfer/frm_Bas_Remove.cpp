// The transfer bill editor.
#include "transactions/transfer/frm_Bas_Remove.h"
#include "transactions/common/BillAssets.h"
#include "transactions/common/BillEditorParts.h"
#include "formkit/CommandIcons.h"

#include "basedata/TreeSelectButtons.h"
#include "controls/ProgressSession.h"
#include "controls/TypedDateEdit.h"
#include "controls/uclAuditorSelect.h"
#include "controls/uclKeeperSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "transactions/common/BillWindows.h"
#include "transactions/common/ScanItems.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <vector>

namespace temvora {

using security::Tr2;

namespace {

// The check in applyStyle() and the opening in onToolbar1() share this name, so the print button
// is tested for the same form that it opens.
const QString MovePrintForm = QStringLiteral("frm_Prt_PrintMoveBill");

// The first set of keys is handled in onToolbar1() and the second in onToolbar2(); a key changed
// here must be changed there as well.
const BillEditorKind& moveKind()
{
    static const BillEditorKind k{
        "frm_Bas_Remove", "资产转移", "Assets Move", "转移信息", "Basic infomation", "详细列表", "List", "fpSpread1",
        {{"save", "转移", "", 0, QStyle::SP_DialogSaveButton},
         {"movebill", "打印单据", "", 0, PrinterPicture},
         {"exit", "退出", "Exit", 0, QStyle::SP_DialogCloseButton}},
        {{"loadin", "从采集器导入数据", ""}, {"loadoutdepart", "导出部门到采集器", ""}, {"clear", "清除采集器数据", ""}},
        false};
    return k;
}

// The order is relied on by number elsewhere. SaveMoveBill() reads columns 1 and 2 and writes the
// names to 9, 11, 13 and 15, LoadMoveScanFiles() indexes column 2, and FillMoveRow() shortens the
// entry at index 16. A column inserted in the middle shifts all of these. The ids are also the
// field names looked up in the recordsets.
const std::vector<BillColumn>& moveColumns()
{
    static const std::vector<BillColumn> c = {
        {"资产编号", "AssetID", 10, "fAssetId"},
        {"资产条码", "Barcode", 10, "fBarCode"},
        {"类型名称", "StyleName", 10, "fStyleName"},
        {"资产名称", "Spec", 15, "fModSpec"},
        {"规格型号", "SpecMod", 15, "fSpecMod"},
        {"资产原值", "Asset Original Value", 10, "fMoney", MoneyDecimals},
        {"使用年限", "Expriation", 10, "fFixYears"},
        {"使用部门Id", "DepartMentId", 0, "fDepartId"},
        {"使用部门名称", "DepartMentName", 10, "fDepartName"},
        {"存放地点Id", "StoreSiteId", 0, "fStoreSiteId"},
        {"存放地点名称", "StoreSiteName", 10, "fStoreSiteName"},
        {"保管人ID", "KeeperID", 0, "fKeeperId"},
        {"保管人姓名", "KeeperName", 10, "fKeeperName"},
        {"使用人ID", "ActiveUserID", 0, "fActiveUserId"},
        {"使用人姓名", "ActiveUserName", 10, "fActiveUserName"},
        {"数量", "Num", 10, "fNumber"},
        {"入帐日期", "Register", 10, "fAccountDate"},
        {"对应主资产编号", "Corresponding Asset No", 10, "fParentAssetID"},
    };
    return c;
}

} // namespace

// Builds the header controls, lays out the grid and fills the selectors, and only then calls
// applyStyle(). That call comes last because for a viewed bill it runs LoadMoveBill(), which
// writes into the selectors, the date and the grid.
frm_Bas_Remove::frm_Bas_Remove(QWidget* parent) : BillEditorFrame(moveKind(), parent)
{
    fpSpread1 = &grid();
    uclDepartmentSelect1 = new uclDepartmentSelect(Frame1);
    uclDepartmentSelect1->setObjectName(QStringLiteral("uclDepartmentSelect1"));
    uclStorageSite1 = new uclStorageSite(Frame1);
    uclStorageSite1->setObjectName(QStringLiteral("uclStorageSite1"));
    uclKeeperSelect1 = new uclKeeperSelect(Frame1);
    uclKeeperSelect1->setObjectName(QStringLiteral("uclKeeperSelect1"));
    uclActiveUser = new uclKeeperSelect(Frame1);
    uclActiveUser->setObjectName(QStringLiteral("uclActiveUser"));
    DTPicker1 = new TypedDateEdit(Frame1);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    uclAuditor = new uclAuditorSelect(Frame1);
    uclAuditor->setObjectName(QStringLiteral("uclAuditor"));
    QGridLayout* g = headerGrid();
    g->addWidget(new QLabel(Tr2("转入部门", "Department Move To"), Frame1), 0, 0);
    g->addWidget(uclDepartmentSelect1, 0, 1);
    g->addWidget(new QLabel(Tr2("存放地址", "Location Move To"), Frame1), 0, 2);
    g->addWidget(uclStorageSite1, 0, 3);
    g->addWidget(new QLabel(Tr2("转移日期", "Date of Move"), Frame1), 0, 4);
    g->addWidget(DTPicker1, 0, 5);
    g->addWidget(new QLabel(Tr2("保管人", "Depositary Change To"), Frame1), 1, 0);
    g->addWidget(uclKeeperSelect1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("使用人"), Frame1), 1, 2);
    g->addWidget(uclActiveUser, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("审核人"), Frame1), 1, 4);
    g->addWidget(uclAuditor, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    RefreshMoveForm();
    InitMoveBillGrid();
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    uclKeeperSelect1->outFFInitMe();
    uclActiveUser->outFFInitMe();
    uclAuditor->outFFInitMe();
    finishLoad();
    toolbarAction(QStringLiteral("movebill"))->setToolTip(QStringLiteral("转移后可打印"));
    applyStyle();
}

// Sets the window for one of two states. A new bill can be edited and saved but not printed; a
// viewed bill is locked, loaded from the database and can be printed. The settings are made in
// both directions from the one flag, except that the loading happens only for a view.
void frm_Bas_Remove::applyStyle()
{
    const bool view = isView();
    toolbarAction(QStringLiteral("save"))->setVisible(!view);
    Toolbar2->setEnabled(!view);
    Frame1->setEnabled(!view);
    cmdAddSub->setEnabled(!view);
    cmdReduceSub->setEnabled(!view);
    QAction* print = toolbarAction(QStringLiteral("movebill"));
    print->setEnabled(view);
    if (view) {
        EnableWhenRegistered(print, MovePrintForm);
        LoadMoveBill();
    }
}

// Besides the first display, SaveMoveBill() calls this when a header field is missing. The
// transfer date then goes back to today, while the selectors and the rows stay as they are.
void frm_Bas_Remove::RefreshMoveForm()
{
    fpSpread1->viewport()->update();
    DTPicker1->setDate(QDate::currentDate());
}

void frm_Bas_Remove::InitMoveBillGrid()
{
    LayOutBillColumns(*fpSpread1, moveColumns());
    rebuildIndex();
}

// The text ends at WHERE, so whoever uses it must add a condition. The extra terms
// LoadMoveScanFiles() passes along begin with AND because they follow that first condition.
QString frm_Bas_Remove::assetSelect() const
{
    return QStringLiteral("SELECT ") + TransferAssetColumns() + QStringLiteral(" FROM v_AssetsStock WHERE");
}

// Serves two sources, the assets picked or scanned and the stored rows from LoadMoveBill(). Both
// must name their fields like the ids in moveColumns(). The table counts from 0 and the grid from
// 1, so entry 0 goes to column 1.
void frm_Bas_Remove::FillMoveRow(const Recordset& rs, int r, int row)
{
    const auto& columns = moveColumns();
    for (int c = 0; c < int(columns.size()); ++c) {
        const int field = rs.indexOf(QString::fromLatin1(columns[size_t(c)].id));
        QString text = rs.textAt(r, field);
        // Index 16 is fAccountDate, shown in grid column 17. The first ten characters are the
        // "yyyy-MM-dd" part of a date with its time.
        if (c == 16) // the entry date without its time
            text = text.left(10);
        fpSpread1->setText(c + 1, row, text);
    }
}

// Adds the row under its asset id first and then fills the cells. LoadMoveScanFiles() counts on
// the new row being the last one in the grid.
void frm_Bas_Remove::takeAsset(const Recordset& rs, int r)
{
    const int row = appendRow(rs.textAt(r, rs.indexOf(QStringLiteral("fAssetId"))));
    FillMoveRow(rs, r, row);
}

// Reads the bill in strID. The header controls are filled from the bill rows, not from tAssetMove:
// each row sets them again and the last one stays. That gives one consistent header because
// SaveTransferBill() writes the same new place, people and date to every row. A bill without rows
// leaves the controls unchanged.
void frm_Bas_Remove::LoadMoveBill()
{
    fpSpread1->setMaxRows(0);
    if (!MainConnection)
        return;
    // Department, site, keeper and user come from tMoveList and show where this bill moved the
    // asset, even if it was moved again later. Barcode, names and amounts are the asset's present
    // values. The left joins keep a row whose asset, keeper or site no longer exists. The aliases
    // give the fields the names FillMoveRow() looks for.
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT m.fID, m.fFID, m.fAssetId, m.fDepartId, d.fDepartName, m.fMoveDate, m.fKeeperId, "
                       "k.fKeeperName, m.fActiveUserId, u.fKeeperName AS fActiveUserName, m.fSiteId AS fStoreSiteId, "
                       "s.fStoreSiteName, m.fAuditorId, au.name AS fAuditorName, x.fBarCode, x.fStyleId, e.fStyleName, "
                       "x.fModSpec, x.fSpecMod, x.fMoney, x.fFixYears, x.fNumber, x.fAccountDate, x.fParentAssetID "
                       "FROM tMoveList m "
                       "LEFT JOIN tAssetsStock x ON x.fAssetId = m.fAssetId "
                       "LEFT JOIN tDepartment d ON d.fDepartID = m.fDepartId "
                       "LEFT JOIN tKeeper k ON k.fKeepID = m.fKeeperId "
                       "LEFT JOIN tKeeper u ON u.fKeepID = m.fActiveUserId "
                       "LEFT JOIN tStoreSite s ON s.fStoreID = m.fSiteId "
                       "LEFT JOIN userid au ON au.userid = m.fAuditorId "
                       "LEFT JOIN tStyle e ON e.fStyleID = x.fStyleId "
                       "WHERE m.fFID = ? ORDER BY m.fID"),
        {strID});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    for (int r = 0; r < rs.recordCount(); ++r) {
        const auto text = [&](const char* name) { return rs.textAt(r, rs.indexOf(QString::fromLatin1(name))); };
        uclDepartmentSelect1->setTextName(text("fDepartName"));
        // By id: keepers may share a name.
        uclKeeperSelect1->showStoredID(text("fKeeperId").trimmed(), text("fKeeperName"));
        uclActiveUser->showStoredID(text("fActiveUserId").trimmed(), text("fActiveUserName"));
        uclStorageSite1->setTextName(text("fStoreSiteName"));
        uclAuditor->showStoredID(text("fAuditorId").trimmed(), text("fAuditorName"));
        DTPicker1->setDate(QDate::fromString(text("fMoveDate").left(10), QStringLiteral("yyyy-MM-dd")));
        FillMoveRow(rs, r, AppendBillRow(*fpSpread1));
    }
}

// Checks the header and then the rows, and stops at the first thing missing. True is returned only
// after the transfer is stored, and the window is closed by then. A failed save leaves the window
// open with the grid as it was.
bool frm_Bas_Remove::SaveMoveBill()
{
    if (isView() || !MainConnection)
        return false;
    // The id is tested, not the name, so a department name without an id is refused. This also
    // catches the case in LoadMoveScanFiles() where the scanned department was not found and both
    // were cleared.
    if (uclDepartmentSelect1->TextID().trimmed().isEmpty()) {
        ShowMessage(Tr2("请输入部门", "Please choose the Department"));
        RefreshMoveForm();
        return false;
    }
    if (uclStorageSite1->TextID().trimmed().isEmpty()) {
        ShowMessage(Tr2("请输入转移地址", "Please choose the Address"));
        RefreshMoveForm();
        return false;
    }
    if (uclAuditor->TextName().isEmpty()) {
        ShowMessage(QStringLiteral("请选择审核人！"));
        RefreshMoveForm();
        return false;
    }
    // Both lists must stay in step, since SaveTransferBill() names an asset by the barcode at the
    // same position. A row without an asset id therefore adds to neither.
    QStringList ids, barcodes;
    for (int row : VisibleBillRows(*fpSpread1)) {
        const QString id = fpSpread1->getText(1, row).trimmed();
        if (id.isEmpty())
            continue;
        ids << id;
        barcodes << fpSpread1->getText(2, row);
    }
    if (ids.isEmpty()) {
        ShowMessage(QStringLiteral("请添加资产！"));
        return false;
    }
    TransferBillHeader h;
    h.departId = uclDepartmentSelect1->TextID().trimmed();
    h.siteId = uclStorageSite1->TextID().trimmed();
    h.keeperId = uclKeeperSelect1->TextID().trimmed();
    h.activeUserId = uclActiveUser->TextID().trimmed();
    h.auditorId = uclAuditor->TextID();
    h.moveDate = DTPicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    h.userId = CurrentUserId;
    h.userName = CurrentUserName;
    const TransferSaveResult saved = SaveTransferBill(*MainConnection, h, ids, barcodes);
    if (!saved.ok) {
        ShowError(saved.error, QString(), this);
        return false;
    }
    // Reached only after a successful save: the rows now show the names of the new department,
    // site, keeper and user.
    for (int row : VisibleBillRows(*fpSpread1)) {
        fpSpread1->setText(9, row, uclDepartmentSelect1->TextName());
        fpSpread1->setText(11, row, uclStorageSite1->TextName());
        fpSpread1->setText(13, row, uclKeeperSelect1->TextName());
        fpSpread1->setText(15, row, uclActiveUser->TextName());
    }
    strID = saved.billId;
    ShowMessage(Tr2("资产转移成功", "Movement has been completed"));
    close();
    return true;
}

void frm_Bas_Remove::onToolbar1(const QString& key)
{
    if (key == QLatin1String("save")) {
        SaveMoveBill();
    } else if (key == QLatin1String("movebill")) {
        // Only a viewed bill is sure to have its number in strID, which the printed form is opened
        // with.
        if (isView())
            OpenPrintedBill(MovePrintForm, QStringLiteral("资产转移单"), strID, this);
    } else if (key == QLatin1String("exit")) {
        CloseWhenConfirmed(this);
    }
}

void frm_Bas_Remove::onToolbar2(const QString& key)
{
    const QString k = key.toLower();
    // Scans must not change a stored bill, so a view ignores all three commands even if one
    // arrives while the toolbar is disabled.
    if (isView())
        return;
    if (k == QLatin1String("loadin")) {
        // The load runs only if a folder comes back; without one the bill stays as it is.
        if (const auto folder = FetchBillScans(*this, {QStringLiteral("MoveDepart.txt"), QStringLiteral("MoveList.txt")}))
            LoadMoveScanFiles(*folder);
    } else if (k == QLatin1String("clear")) {
        // Only the asset list is named here, so this command does not ask for MoveDepart.txt to be
        // cleared.
        ClearBillScans(*this, {QStringLiteral("MoveList.txt")});
    } else if (k == QLatin1String("loadoutdepart")) {
        SendBillDepartments(*this);
    }
}

// Settles the receiving department from MoveDepart.txt first and then adds the assets of
// MoveList.txt. A department that differs from the bill's ends the load before any row is added.
// The counts are reset at the start, so an early return does not leave those of the load before.
bool frm_Bas_Remove::LoadMoveScanFiles(const QString& folder)
{
    lastScan_ = TransferScanOutcome{};
    const auto departPath = FindScanFile(folder, QStringLiteral("MoveDepart.txt"));
    if (!departPath)
        return false;
    const ScanItems departFile = ReadScanItemsFile(*departPath);
    const QStringList depart = departFile.filled();
    if (!departFile.ok() || depart.isEmpty()) {
        ShowError(departFile.ok() ? Tr2("MoveDepart.txt中没有部门！", "MoveDepart.txt holds no department!") : departFile.error,
                  QString(), this);
        return false;
    }
    // Only the first filled entry counts; further departments in the file are ignored.
    const QString scanned = depart.first();
    // A department already chosen must equal the scanned name exactly. If none is chosen, the
    // scanned one is looked up and put into the selector.
    if (!uclDepartmentSelect1->TextName().isEmpty()) {
        if (scanned != uclDepartmentSelect1->TextName()) {
            ShowMessage(QStringLiteral("HT470上的转入部门为") + scanned + QStringLiteral("，与当前转移单的转入部门不符，请确认！"));
            return false;
        }
    } else if (MainConnection) {
        // When several departments share the name, the sort makes the first id the one taken.
        const Recordset d = MainConnection->query(
            QStringLiteral("SELECT fDepartName, fDepartID FROM tDepartment WHERE fDepartName = ? ORDER BY fDepartID"), {scanned});
        if (d.isOpen() && d.recordCount() > 0) {
            uclDepartmentSelect1->setTextName(d.textAt(0, 0));
            uclDepartmentSelect1->setTextID(d.textAt(0, 1));
        } else {
            // An unknown department does not stop the load. The assets are still added, and
            // SaveMoveBill() asks for a department later.
            uclDepartmentSelect1->setTextName(QString());
            uclDepartmentSelect1->setTextID(QString());
        }
    }
    const auto listPath = FindScanFile(folder, QStringLiteral("MoveList.txt"));
    if (!listPath)
        return false;
    ProgressSession run(this, uclProgressOnlyCaption1, Tr2("正在导入数据，请稍候...", "Now loading data,please wait..."));
    // A read error does not end the load here: the readings that were obtained are still worked
    // through, and ShowScanLoad is given the error at the end.
    const ScanItems scans = ReadScanItemsFile(*listPath);
    const QStringList barcodes = scans.filled();
    BillRowIndex byBarcode;
    byBarcode.build(*fpSpread1, 2);
    // The barcodes no row holds yet are looked up together. The scans hold to what
    // the picker offers: no scrapped asset, nothing outside the data scope.
    std::vector<char> held; // the reading's row was on the bill before the load
    held.reserve(size_t(barcodes.size()));
    QStringList unknown;
    for (const QString& barcode : barcodes) {
        held.push_back(byBarcode.find(barcode) > 0);
        // Trimmed here and again at the lookup below; the two must agree, or a found asset would
        // not be matched to its reading.
        if (!held.back())
            unknown << barcode.trimmed();
    }
    ScannedAssets assets;
    // The query is skipped when every barcode is already on the bill. Without a connection it is
    // skipped as well, and the readings not yet on the bill find no asset and are refused.
    if (MainConnection && !unknown.isEmpty()
        && !assets.read(*MainConnection, assetSelect(), QStringLiteral(" AND fUseStatus <> '3'") + RestrictConditions(QString()),
                        unknown)) {
        ShowError(assets.error(), QString(), this);
        return false;
    }
    // With A already on the bill, B a valid asset and X unknown, the readings A, B, B, X give 4
    // scanned, 1 taken and X refused. A is held, the first B is added, the second B is found in
    // the index, and X has no asset.
    for (qsizetype i = 0; i < barcodes.size(); ++i) {
        const QString& barcode = barcodes.at(i);
        // Counted before anything is skipped, so repeats and barcodes already on the bill are
        // included, and taken plus refused can be less than scanned.
        ++lastScan_.scanned;
        // A barcode no row held at the start may have come in with an earlier reading.
        if (held[size_t(i)] || byBarcode.find(barcode) > 0)
            continue;
        const ScannedAssets::Found asset = assets.find(barcode.trimmed());
        if (!asset) {
            lastScan_.refused << barcode;
            continue;
        }
        takeAsset(*asset.rs, asset.row);
        // Must follow takeAsset(), as maxRows() is then the number of the row just added. Without
        // this entry a repeated reading would add the asset a second time.
        byBarcode.add(barcode, fpSpread1->maxRows());
        ++lastScan_.taken;
    }
    return ShowScanLoad(lastScan_.scanned, lastScan_.taken, lastScan_.refused,
                        NotTakenHead("无此资产、已报废或不在权限范围内", "no such asset, scrapped or outside your scope"),
                        scans.error, this);
}

} // namespace temvora
