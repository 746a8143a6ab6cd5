// The return bill editor.
#include "transactions/lending/frm_Bas_ReturnReportList.h"
#include "formkit/CommandIcons.h"

#include "controls/uclAuditorSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "transactions/common/BillEditorParts.h"
#include "transactions/lending/ReturnBill.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace temvora {

using security::Tr2;

namespace {

// Edits one return bill: a header with returner, date and auditor, and a grid with one row per
// asset that comes back. The list sets the public strings and calls applyStyle, which either
// starts an empty bill or loads a stored one. Rows come from a typed barcode, from takeAsset or
// from a scan file, and the typed and scanned ones are accepted only for assets that are lent out.
// SaveReturnBill collects asset, barcode and date from the grid and hands them to the storage
// function together with the header. The asset index must follow the grid, because the duplicate
// tests use it.
const QString ReturnPrintForm = QStringLiteral("frm_Prt_PrintReturnBill");

// Four of these buttons, returnSingle, returnAll, cancel and delete, are hidden by the
// constructor; onToolbar1 acts on the other three.
const BillEditorKind& returnKind()
{
    static const BillEditorKind k{
        "frm_Bas_ReturnReportList", "归还单明细", "", "基本信息", "", "归还明细", "", "fpSpread1",
        {{"returnSingle", "单个归还", "", 0, QStyle::SP_ArrowBack},
         {"returnAll", "全部归还", "", 0, QStyle::SP_MediaSeekBackward},
         {"save", "保存单据", "", 0, QStyle::SP_DialogSaveButton},
         {"cancel", "取消", "", 0, QStyle::SP_DialogCancelButton},
         {"delete", "删除单据", "", 0, QStyle::SP_TrashIcon},
         {"print", "打印单据", "", 0, PrinterPicture},
         {"exit", "退出", "", 0, QStyle::SP_DialogCloseButton}},
        LendingTerminalButtons(), false};
    return k;
}

// Cells are addressed by 1-based position in this order: asset 2, barcode 5, returner 8, return
// date 9. LoadReturnRows also relies on it, since its SELECT lists fields in the order of the
// first ten columns.
const std::vector<BillColumn>& returnColumns()
{
    static const std::vector<BillColumn> c = {
        {"ID", "ID", 0, "0"},
        {"资产编号", "Asset ID", 10, "dfAssetId"},
        {"归还编号", "Return No", 0, "0"},
        {"序列号", "SN", 15},
        {"条码", "Barcode", 10},
        {"资产名称", "ModSpec", 15},
        {"使用年限", "Use Year", 10},
        {"归还人", "Return Man", 10},
        {"归还日期", "GiveBack Date", 10},
        {"录入人姓名", "Bill Man", 10},
        {"录入时间", "Bill Date", 18},
    };
    return c;
}

// Qt gives an empty string for an invalid date, so no separate test is needed.
QString returnDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

frm_Bas_ReturnReportList::frm_Bas_ReturnReportList(QWidget* parent) : BillEditorFrame(returnKind(), parent)
{
    fpSpread1 = &grid();
    lblreturnList = Label1;
    pickOneAsset = [](QWidget* owner, const QString& statement) { return PickOneAsset(owner, statement); };
    cmbPerson = new QComboBox(Frame1);
    cmbPerson->setObjectName(QStringLiteral("cmbPerson"));
    cmbPerson->setEditable(true);
    DTPReturnDate = MakeLendDateBox("DTPReturnDate", Frame1);
    uclAuditor = new uclAuditorSelect(Frame1);
    uclAuditor->setObjectName(QStringLiteral("uclAuditor"));
    txtSerial = new QLineEdit(Frame1);
    txtSerial->setObjectName(QStringLiteral("txtSerial"));
    txtSerial->setReadOnly(true);
    QGridLayout* g = headerGrid();
    g->addWidget(new QLabel(QStringLiteral("归还人"), Frame1), 0, 0);
    g->addWidget(cmbPerson, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("归还日期"), Frame1), 0, 2);
    g->addWidget(DTPReturnDate, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("审核人"), Frame1), 1, 0);
    g->addWidget(uclAuditor, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("序列号"), Frame1), 1, 2);
    g->addWidget(txtSerial, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // The typed barcode and the picker share this line: the first callback adds a row, the second
    // opens the asset choice.
    MakeBarcodeLine({Label5, txtBarcode, imgADD, imgAsset, txtAsset, labread}, Frame2, rowsLine(),
                    QStringLiteral("条码"), QStringLiteral("同一单据有且仅有唯一借用人信息"),
                    [this] { AddReturnRowByBarcode(); }, [this] { imgAsset_Click(); });

    FillKeeperNames(cmbPerson);
    uclAuditor->outFFInitMe();
    InitReturnGrid();
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    finishLoad();
    // Buttons the return bill gives no action are not offered.
    for (const char* idle : {"returnSingle", "returnAll", "cancel", "delete"})
        toolbarAction(QLatin1String(idle))->setVisible(false);
    for (const char* idle : {"loadout", "loadoutdepart"})
        terminalAction(QLatin1String(idle))->setVisible(false);
    // With strStyle still empty this prepares a blank new bill; the list calls it again once it
    // has set the inputs.
    applyStyle();
}

// Call it after setting the inputs, since a stored bill is recognised by strStyle and loaded by
// strReturnID. For a new bill the rows are cleared and the header stays as it is.
void frm_Bas_ReturnReportList::applyStyle()
{
    const bool stored = strStyle == QStringLiteral("modify");
    EnableWhenRegistered(toolbarAction(QStringLiteral("print")), ReturnPrintForm);
    lblreturnList->show();
    if (!stored) {
        fpSpread1->setMaxRows(0);
        rebuildIndex();
        return;
    }
    txtSerial->setText(strReturnID);
    cmbPerson->setEditText(strPerson);
    const QDate day = LendDateFromText(strReturnDate);
    // Falls back to today when the stored text is not a valid date.
    DTPReturnDate->setDate(day.isValid() ? day : QDate::currentDate());
    uclAuditor->showStoredID(strAuditorID.trimmed(), QString());
    LoadReturnRows();
}

void frm_Bas_ReturnReportList::InitReturnGrid()
{
    LayOutBillColumns(*fpSpread1, returnColumns());
    rebuildIndex();
}

void frm_Bas_ReturnReportList::LoadReturnRows()
{
    // Cleared before the query, so a failed load shows no rows instead of those of another bill.
    fpSpread1->setMaxRows(0);
    if (!MainConnection)
        return;
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fID, fAssetId, fReturnID, fSerial, fBarcode, fModSpec, fFixYears, fPerson, fReturnDate, "
                       "fUserId FROM v_returnList WHERE fReturnID = ? ORDER BY fFid"),
        {strReturnID.trimmed()});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    for (int r = 0; r < rs.recordCount(); ++r) {
        const int row = AppendBillRow(*fpSpread1);
        // Field c goes to column c + 1, so fID (0) lands in column 1 and fUserId (9) in column 10.
        // Field 8 is the return date, cut to its first ten characters: "2024-03-05 00:00:00"
        // becomes "2024-03-05".
        for (int c = 0; c < 10; ++c)
            fpSpread1->setText(c + 1, row, c == 8 ? rs.textAt(r, c).left(10) : rs.textAt(r, c));
    }
    // Once after the loop is enough, because nothing looks up an asset while the rows are loading.
    rebuildIndex();
}

// The reverse of the lending editor's choice: the flag must equal '2'. A null flag fails that test
// by itself, so no extra null clause is needed.
QString frm_Bas_ReturnReportList::pickCondition() const
{
    return BillPickCondition(QStringLiteral("fUseStatus<>'3' And fStatusFlag='2'"));
}

// takeAsset reads these four fields by position, so their order must stay, while the scan reads
// them by name. The text ends in WHERE and needs a condition after it.
QString frm_Bas_ReturnReportList::assetSelect() const
{
    return QStringLiteral("SELECT fAssetId, fBarCode, fModSpec, fFixYears FROM v_AssetsStockBase WHERE");
}

// Person and day are passed in, but the operator and entry date are taken from the session and the
// workstation clock. The name and years columns are left to the caller.
int frm_Bas_ReturnReportList::appendReturnRow(const QString& assetId, const QString& barcode, const QString& person,
                                              const QString& day)
{
    const int row = appendRow(assetId);
    fpSpread1->setText(5, row, barcode);
    fpSpread1->setText(8, row, person);
    fpSpread1->setText(9, row, day);
    fpSpread1->setText(10, row, CurrentUserName.trimmed());
    fpSpread1->setText(11, row, returnDay(QDate::currentDate()));
    return row;
}

void frm_Bas_ReturnReportList::takeAsset(const Recordset& rs, int r)
{
    const int row = appendReturnRow(rs.textAt(r, 0), rs.textAt(r, 1), cmbPerson->currentText().trimmed(),
                                    returnDay(DTPReturnDate->date()));
    // Positions 2 and 3 are fModSpec and fFixYears in assetSelect.
    fpSpread1->setText(6, row, rs.textAt(r, 2));
    fpSpread1->setText(7, row, rs.textAt(r, 3));
    fpSpread1->setActiveCell(2, row);
}

// No returner is needed to add a row, unlike the borrower in the lending editor; SaveReturnBill
// asks for one and takes it from the header, not from the rows.
bool frm_Bas_ReturnReportList::AddReturnRowByBarcode()
{
    if (!MainConnection)
        return false;
    const QString barcode = txtBarcode->text().trimmed();
    const std::optional<QString> found = TypedBarcodeAsset(barcode, this);
    if (!found)
        return false;
    const QString assetId = *found;
    // The grid is searched before the database is asked, so a repeated barcode costs no lent-state
    // query.
    if (assetIndex().find(assetId) > 0) {
        ShowMessage(QStringLiteral("Asset has been lended!"));
        return false;
    }
    // Only a lent asset comes back; one returned before and lent again is lent.
    const std::optional<bool> lent = IsLentOut(assetId, this);
    // An unknown state is not taken as "not lent": the attempt ends here without that message.
    if (!lent)
        return false;
    if (!*lent) {
        ShowMessage(Tr2("资产未被借用！", "Asset is not lent out!"));
        return false;
    }
    appendReturnRow(assetId, barcode, cmbPerson->currentText().trimmed(), returnDay(DTPReturnDate->date()));
    return true;
}

void frm_Bas_ReturnReportList::imgAsset_Click()
{
    QString statement = IsEnglish
                            ? QStringLiteral("Select fassetid as AssetsNO,fbarcode as Barcode from tassetsstock where fStatusFlag='2'")
                            : QStringLiteral("Select fassetid as 资产编号,fbarcode as 条码 from tassetsstock where fStatusFlag='2'");
    // Both statements already contain a WHERE, so the scope condition can be appended directly.
    PickBarcodeInto(pickOneAsset, this, statement + RestrictConditions(QString()), txtBarcode, txtAsset);
}

bool frm_Bas_ReturnReportList::SaveReturnBill()
{
    if (!MainConnection)
        return false;
    const QString person = cmbPerson->currentText().trimmed();
    if (!HasEntry(person, "请输入借用人！") || !HasEntry(uclAuditor->TextName(), "请选择审核人！"))
        return false;
    std::vector<ReturnBillRow> rows;
    // The three values fill ReturnBillRow by position: asset, barcode, return date. Each row keeps
    // its own date, which may differ from the header's when it came from a scan.
    for (int row : VisibleBillRows(*fpSpread1))
        rows.push_back({fpSpread1->getText(2, row).trimmed(), fpSpread1->getText(5, row).trimmed(),
                        fpSpread1->getText(9, row).trimmed()});
    if (rows.empty()) {
        ShowMessage(QStringLiteral("Please Enter barcode!"));
        return false;
    }
    const bool stored = strStyle == QStringLiteral("modify");
    ReturnBillHeader h;
    // Blank for a new bill; the number it was stored under comes back in saved.returnId and is
    // kept for printing.
    h.returnId = stored ? strReturnID.trimmed() : QString();
    h.person = person;
    h.returnDate = DTPReturnDate->date();
    h.auditorId = uclAuditor->TextID();
    h.userName = CurrentUserName;
    ReturnSaveOptions options;
    // The server's date is used, so the workstation clock does not matter for the save.
    options.today = ServerToday();
    const ReturnSaveResult saved = temvora::SaveReturnBill(*MainConnection, h, rows, options);
    if (!saved.ok) {
        ShowError(saved.error, QString(), this);
        return false;
    }
    strReturnID = saved.returnId;
    CloseSavedBill(this, txtSerial, strReturnID, !stored);
    return true;
}

void frm_Bas_ReturnReportList::onToolbar1(const QString& key)
{
    if (key == QLatin1String("save"))
        SaveReturnBill();
    else if (key == QLatin1String("print"))
        PrintLendingBill(this, ReturnPrintForm, QStringLiteral("资产归还单"), strReturnID);
    else if (key == QLatin1String("exit"))
        CloseWhenConfirmed(this);
}

void frm_Bas_ReturnReportList::onToolbar2(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("loadin")) {
        // Without a folder from the fetch nothing is read, and the rows on screen stay.
        if (const auto folder = FetchBillScans(*this, {QStringLiteral("ReturnAsset.txt")}))
            LoadReturnScanFile(*folder);
    } else if (k == QLatin1String("clear")) {
        // The configured link, whatever the terminal box shows.
        ClearBillScans(*this, {QStringLiteral("ReturnAsset.txt")}, MsgIcon::None, QStringLiteral("HT470"));
    }
}

bool frm_Bas_ReturnReportList::LoadReturnScanFile(const QString& folder)
{
    // Reset first, so a run that stops early does not leave the previous counts behind.
    lastScan_ = ReturnScanOutcome{};
    if (!MainConnection)
        return false;
    // Assets already in the grid must be in the index before the first record is tested against
    // it.
    rebuildIndex();
    const QString userName = CurrentUserName.trimmed();
    const QString today = returnDay(QDate::currentDate());
    // Stays 0 when no record is taken, which tells the closing step to leave the active cell
    // alone.
    int lastRow = 0;
    // The scans hold to what the picker offers: only lent assets, none outside the data scope.
    const FourItemScanFile file{"ReturnAsset.txt", assetSelect(),
                                QStringLiteral(" AND EXISTS (SELECT 1 FROM tLendReport o WHERE o.fAssetId = "
                                               "v_AssetsStockBase.fAssetId AND o.fReturnFlag = 0)")
                                    + RestrictConditions(QString()),
                                "无此资产、未借出或不在权限范围内", "no such asset, not lent or outside your scope"};
    ScanDates dates;
    const auto take = [&](const QStringList& record, const ScannedAssets::Found& asset) {
        const QString assetId = asset.text("fAssetId");
        // Refuses an asset that already has a row, so it cannot stand twice on the bill.
        if (assetIndex().find(assetId) > 0)
            return false;
        lastRow = appendRow(assetId);
        // The returner and date come from the record itself, items 2 and 3, not from the header.
        // Item 1 is not used, and the serial column is not filled because assetSelect does not
        // fetch it.
        fpSpread1->setRowTexts(lastRow, {{5, record.at(0)},
                                         {6, asset.text("fModSpec")},
                                         {7, asset.text("fFixYears")},
                                         {8, record.at(2)},
                                         {9, dates.text(record.at(3))},
                                         {10, userName},
                                         {11, today}});
        return true;
    };
    return LoadFourItemScanFile(*this, folder, file, take, [&](const FourItemScanRun& run) {
        // Runs with the totals of the whole file, so the header and the active cell are set once
        // rather than for each record.
        lastScan_ = ReturnScanOutcome{run.scanned, run.taken, run.refused};
        // The header shows the returner of the last record with an asset.
        if (!run.lastWithAsset.isEmpty())
            cmbPerson->setEditText(run.lastWithAsset.at(2));
        if (lastRow > 0)
            fpSpread1->setActiveCell(2, lastRow);
    });
}

} // namespace temvora
