// The scrapping bill editor.
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "formkit/CommandIcons.h"

#include "controls/ProgressSession.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclAuditorSelect.h"
#include "controls/uclProgressOnlyCaption.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "terminal/Ht470.h"
#include "terminal/TerminalTransfer.h"
#include "transactions/common/BillAssets.h"
#include "transactions/common/BillEditorParts.h"
#include "transactions/common/BillWindows.h"
#include "transactions/common/ScanItems.h"
#include "transactions/scrap/ScrapBill.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace temvora {

using security::Tr2;

namespace {

// Lets the operator edit one disposal bill: the header fields, and a grid whose rows come from the
// asset selection, a typed barcode or a terminal's scan file. LoadMe fills the form from the
// database, and SaveQuitBill gathers it into a ScrapBillHeader and ScrapBillRows for
// SaveScrapBill, then takes back the bill number and row keys. Column 1 holds a row's key, and a
// hidden row counts as removed. The other way, exportToTerminal writes the stored bill's assets
// for the terminal. A closed bill is locked by setClosed, and closed_ also stops the save.
const QString RowsKey = QStringLiteral("RS05000036");
const QString QuitPrintForm = QStringLiteral("frm_Prt_PrintQuitBill");

// Built once, at the first call. The first word of every button is the key that onToolbar1 and
// onToolbar2 compare in lower case, and setClosed and the constructor look actions up by it, so a
// key changed here must change there too.
const BillEditorKind& quitKind()
{
    static const BillEditorKind k{
        "frm_Bus_AssetQuit", "资产报废", "Disposal", "基本信息", "Basic Information", "报废明细", "Disposal Result",
        "fpsDetail",
        {{"save", "保存", "Save", 30403, QStyle::SP_DialogSaveButton},
         {"print", "打印单据", "", 0, PrinterPicture},
         {"excel", "Excel", "", 0, QStyle::SP_DriveFDIcon},
         {"exit", "退出", "Exit", 30406, QStyle::SP_DialogCloseButton}},
        {{"loadout", "导出数据至采集器", "Export to HT470"},
         {"loadin", "从采集器导入数据", "Load From HT470"},
         {"clear", "清空采集器数据", "Clear scanned data"}},
        true};
    return k;
}

QLabel* caption(const char* zh, const char* en, QWidget* parent)
{
    return new QLabel(Tr2(zh, en), parent);
}

} // namespace

// Asks which of the two scan files to import. Only OK writes outPPState, 1 for the first option
// and 0 for the second; Cancel leaves it as it was, and loadFromTerminal takes -1 to mean that
// nothing was chosen.
frm_Bus_AQTypeSelect::frm_Bus_AQTypeSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Bus_AQTypeSelect"));
    setWindowTitle(Tr2("选择导入类型", "Select import type"));
    auto* frame = new QGroupBox(Tr2("请选择导入类型", "Please select import type"), this);
    optAddType[0] = new QRadioButton(Tr2("有校验", "Efficacy"), frame);
    optAddType[1] = new QRadioButton(Tr2("无校验", "Unefficacy"), frame);
    optAddType[0]->setObjectName(QStringLiteral("optAddType_0"));
    optAddType[1]->setObjectName(QStringLiteral("optAddType_1"));
    // Preselected, so OK without a further click gives 0 and the import reads Scrap.txt.
    optAddType[1]->setChecked(true);
    auto* options = new QVBoxLayout(frame);
    options->addWidget(optAddType[0]);
    options->addWidget(optAddType[1]);
    imgEnter = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), Tr2("确定", "OK"), this);
    imgEnter->setObjectName(QStringLiteral("imgEnter"));
    imgCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), Tr2("取消", "Cancel"), this);
    imgCancel->setObjectName(QStringLiteral("imgCancel"));
    imgEnter->setCursor(Qt::PointingHandCursor);
    imgCancel->setCursor(Qt::PointingHandCursor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imgEnter);
    buttons->addWidget(imgCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(frame);
    root->addLayout(buttons);
    connect(imgEnter, &QPushButton::clicked, this, [this] {
        outPPState = optAddType[0]->isChecked() ? 1 : 0;
        accept();
    });
    connect(imgCancel, &QPushButton::clicked, this, [this] { reject(); });
}

frm_Bus_AssetQuit::frm_Bus_AssetQuit(QWidget* parent) : BillEditorFrame(quitKind(), parent)
{
    fpsDetail = &grid();
    // loadFromTerminal asks through this member instead of opening the dialog itself, so another
    // answer can be put in its place. The dialog lives only until exec returns; its outPPState is
    // copied out.
    chooseImportType = [](QWidget* owner) {
        frm_Bus_AQTypeSelect dialog(owner);
        dialog.exec();
        return dialog.outPPState;
    };

    // Header.
    txtfID = new QLineEdit(Frame1);
    txtfID->setObjectName(QStringLiteral("txtfID"));
    txtfID->setReadOnly(true);
    cmbfQuitName = new QComboBox(Frame1);
    cmbfQuitName->setObjectName(QStringLiteral("cmbfQuitName"));
    cmbfQuitId = new QComboBox(Frame1);
    cmbfQuitId->setObjectName(QStringLiteral("cmbfQuitId"));
    // The hidden list carries the ids to the names shown beside it. LoadMe selects in this one,
    // SaveQuitBill reads the id from it and ValidateQuitBill looks at the visible name, so both
    // must stay on the same entry.
    cmbfQuitId->hide();
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setEnabled(true); // a date is typed as well as picked
    txtfUserID = new QLineEdit(Frame1);
    txtfUserID->setObjectName(QStringLiteral("txtfUserID"));
    txtfUserID->setReadOnly(true);
    txtfUserName = new QLineEdit(Frame1);
    txtfUserName->setObjectName(QStringLiteral("txtfUserName"));
    uclAuditor = new uclAuditorSelect(Frame1);
    uclAuditor->setObjectName(QStringLiteral("uclAuditor"));
    txtfMemo = new QLineEdit(Frame1);
    txtfMemo->setObjectName(QStringLiteral("txtfMemo"));
    chkfIsOver = new QCheckBox(Tr2("结案", "Check"), Frame1);
    chkfIsOver->setObjectName(QStringLiteral("chkfIsOver"));
    QGridLayout* g = headerGrid();
    g->addWidget(caption("报废单号", "Bill No.", Frame1), 0, 0);
    g->addWidget(txtfID, 0, 1);
    g->addWidget(caption("报废方式", "Disposal Method", Frame1), 0, 2);
    g->addWidget(cmbfQuitName, 0, 3);
    g->addWidget(caption("制单日期", "Date", Frame1), 0, 4);
    g->addWidget(dstfDate, 0, 5);
    g->addWidget(caption("制单人", "User", Frame1), 1, 0);
    auto* maker = new QHBoxLayout;
    maker->addWidget(txtfUserID, 1);
    maker->addWidget(txtfUserName, 2);
    g->addLayout(maker, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("审核人"), Frame1), 1, 2);
    g->addWidget(uclAuditor, 1, 3);
    g->addWidget(chkfIsOver, 1, 5);
    g->addWidget(caption("备注", "Memo", Frame1), 2, 0);
    g->addWidget(txtfMemo, 2, 1, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    // Rows: the barcode line below the grid.
    txtInputBar = new QLineEdit(Frame2);
    txtInputBar->setObjectName(QStringLiteral("txtInputBar"));
    txtInputBar->installEventFilter(this);
    Command1 = new QPushButton(Tr2("添加", "Add"), Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    chkShow = new QCheckBox(Tr2("显示所有", "Show All"), Frame2);
    chkShow->setObjectName(QStringLiteral("chkShow"));
    chkShow->hide();
    rowsLine()->addWidget(caption("条码输入", "Input Barcode", Frame2));
    rowsLine()->addWidget(txtInputBar, 1);
    rowsLine()->addWidget(Command1);
    rowsLine()->addWidget(chkShow);
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (AddQuitRowByBarcode(txtInputBar->text(), false))
            txtInputBar->clear();
    });
    // The box changes only the row condition in LoadMe, so a click loads the bill again by its
    // number.
    connect(chkShow, &QCheckBox::clicked, this, [this] { LoadMe(inPPID); });

    Timer1 = MakeLoadTimer(this, [this] { LoadMe(inPPID); });

    // Load.
    FillGridFromReportSet(*fpsDetail, RowsKey, QStringLiteral(" where 1=2"));
    fpsDetail->setOperationMode(OperationMode::Normal);
    FillPairedLists(cmbfQuitName, cmbfQuitId, QStringLiteral("SELECT fQuitName, fQuitID FROM tQuitMode"), false);
    // No method is preselected, so ValidateQuitBill refuses the save until the operator picks one.
    cmbfQuitName->setCurrentIndex(-1);
    uclAuditor->outFFInitMe();
    txtfUserID->setText(CurrentUserId);
    txtfUserName->setText(CurrentUserName);
    // Must follow the fill above: its condition "1=2" is true for no record, so it brings the
    // columns but no rows, and FormatQuitGrid needs the columns and does nothing once there are
    // rows.
    FormatQuitGrid();
    finishLoad();
    EnableWhenRegistered(toolbarAction(QStringLiteral("print")), QuitPrintForm);
}

void frm_Bus_AssetQuit::startLoad()
{
    chkShow->setChecked(false);
    chkShow->setVisible(chkFlag == -1);
    // Without a bill number nothing is loaded, and the form stays a new bill with the current user
    // as its maker, as the constructor set it.
    if (!inPPID.isEmpty())
        Timer1->start();
}

int frm_Bus_AssetQuit::col(const char* id) const
{
    return fpsDetail->findColById(QString::fromLatin1(id));
}

// These words are stored in the row's memo in the language of the session that wrote them. LoadMe
// filters on "not find" and "未找到" alike for that reason, so a changed wording has to be changed
// there as well.
QString frm_Bus_AssetQuit::memoText(const char* zh, const char* en) const
{
    return IsEnglish ? QString::fromLatin1(en) : QString::fromUtf8(zh);
}

// Formats whole columns (row -1), counted from the right. With 12 columns everything is locked,
// column 11 becomes the centred check box and columns 10 to 12 are opened for typing. The column
// layout under RowsKey must therefore end with the three editable columns, the tick being the last
// but one.
void frm_Bus_AssetQuit::FormatQuitGrid()
{
    if (fpsDetail->maxRows() > 0)
        return;
    const int cols = fpsDetail->maxCols();
    if (cols < 3)
        return;
    fpsDetail->setLocked(-1, -1, true);
    fpsDetail->setCellType(cols - 1, -1, CellType::CheckBox);
    fpsDetail->setHAlign(cols - 1, -1, HAlign::Center);
    for (int c = cols - 2; c <= cols; ++c)
        fpsDetail->setLocked(c, -1, false);
}

// A closed bill can still be printed, exported to Excel and sent to the terminal, as those actions
// are not touched here. Locking the grid comes on top of the disabled controls, because cells are
// edited directly.
void frm_Bus_AssetQuit::setClosed(bool closed)
{
    closed_ = closed;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAddSub, cmdReduceSub, Command1, txtInputBar, chkfIsOver,
                                                      txtfMemo, txtfUserName, dstfDate, cmbfQuitName})
        w->setEnabled(!closed);
    toolbarAction(QStringLiteral("save"))->setEnabled(!closed);
    terminalAction(QStringLiteral("loadin"))->setEnabled(!closed);
    if (closed)
        fpsDetail->setLocked(-1, -1, true);
}

void frm_Bus_AssetQuit::LoadMe(const QString& billId)
{
    // The timer only delays the first load; stopping it here keeps it from loading the bill a
    // second time.
    Timer1->stop();
    txtfID->setText(billId);
    if (!MainConnection)
        return;
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fID, fQuitId, fDate, fUserId, fUserName, fAuditorId, fMemo, fIsOver FROM tAssetQuit "
                       "WHERE fID = ?"),
        {billId});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    // A number that finds no bill turns the form back into a new one: with txtfID empty, the next
    // save inserts instead of updating.
    if (rs.recordCount() == 0) {
        txtfID->clear();
        txtfUserID->setText(CurrentUserId);
        txtfUserName->setText(CurrentUserName);
        return;
    }
    // An id missing from the list gives -1 from findText, which leaves no method selected.
    cmbfQuitId->setCurrentIndex(cmbfQuitId->findText(rs.text(QStringLiteral("fQuitId"))));
    dstfDate->setText(rs.text(QStringLiteral("fDate")));
    txtfUserID->setText(rs.text(QStringLiteral("fUserId")));
    txtfUserName->setText(rs.text(QStringLiteral("fUserName")));
    uclAuditor->showStoredID(rs.text(QStringLiteral("fAuditorId")).trimmed(), QString());
    txtfMemo->setText(rs.text(QStringLiteral("fMemo")));
    const bool closed = rs.number(QStringLiteral("fIsOver"), 0) != 0;
    chkfIsOver->setChecked(closed);
    BoundStatement where(QStringLiteral(" where fFID = ?"), {billId});
    // Hides the rows an earlier scan import marked as not found, unless all are asked for. The
    // test for NULL is needed because NULL NOT IN (...) is not true in SQL, so rows without a memo
    // would vanish too.
    if (!chkShow->isChecked())
        where.append(QStringLiteral(" and (fMemo IS NULL OR fMemo NOT IN ('not find', '未找到'))"));
    where.append(QStringLiteral(" order by fID"));
    fpsDetail->setMaxRows(0);
    FillGridFromReportSet(*fpsDetail, RowsKey, where, ReportFillOptions{});
    FormatQuitGrid();
    // Comes after FormatQuitGrid, which on a bill without rows unlocks the last three columns; in
    // the other order a closed bill would end up editable there.
    setClosed(closed);
    rebuildIndex();
}

// Ends in WHERE for the caller to complete. The scan import hands it to ScannedAssets as it is,
// while AddQuitRowByBarcode cuts the word off and adds its own. The columns are the ones
// AddQuitRowFromAsset reads by name.
QString frm_Bus_AssetQuit::assetSelect() const
{
    return QStringLiteral("SELECT fAssetId, fBarCode, fStyleName, fModSpec, fMoney, fAssetType_cn, fStoreSiteName "
                          "FROM v_AssetsStockBase WHERE");
}

int frm_Bus_AssetQuit::assetIdCol() const
{
    return col("dfAssetID");
}

// Looks the columns up once, so that a long import need not do it for every row. A column the
// layout lacks becomes 0, which AddQuitRowFromAsset skips. The asset type goes to the Chinese
// column, or to the English one where that is missing. The values stand in the order of
// RowColumns' members.
frm_Bus_AssetQuit::RowColumns frm_Bus_AssetQuit::rowColumns() const
{
    const auto at = [&](const char* id) { return std::max(col(id), 0); };
    int type = at("dfAssetType_cn");
    if (type <= 0)
        type = at("dfAssetType_en");
    return {at("dfBarCode"), at("dfStyleName"), at("dfModSpec"), at("dfMoney"), at("dfStoreSiteName"),
            at("dfCost"), at("dfIsExit"), at("dfMemo"), type};
}

// Appends a row for record r of rs and returns its number. No key is written here, and a blank key
// is what makes SaveScrapBill insert the row. The cost starts at 0 and the memo at "new".
int frm_Bus_AssetQuit::AddQuitRowFromAsset(const Recordset& rs, int r, bool tick, const RowColumns& columns)
{
    const auto value = [&](const char* name) { return rs.textAt(r, rs.indexOf(QString::fromLatin1(name))); };
    const int row = appendRow(value("fAssetId"));
    const std::pair<int, QString> cells[] = {
        {columns.barcode, value("fBarCode")},
        {columns.styleName, value("fStyleName")},
        {columns.modSpec, value("fModSpec")},
        {columns.money, value("fMoney")},
        {columns.storeSite, value("fStoreSiteName")},
        {columns.cost, QStringLiteral("0")},
        {columns.tick, tick ? QStringLiteral("1") : QStringLiteral("0")},
        {columns.memo, memoText("新增", "new")},
        {columns.assetType, value("fAssetType_cn")},
    };
    // Only cells whose column exists are kept, then written in one call rather than one by one.
    std::vector<std::pair<int, QString>> texts;
    texts.reserve(std::size(cells));
    for (const auto& c : cells)
        if (c.first > 0)
            texts.push_back(c);
    fpsDetail->setRowTexts(row, texts);
    return row;
}

// Assets taken this way arrive unticked, so saving lists them on the bill but scraps none until
// the operator ticks them.
void frm_Bus_AssetQuit::takeAsset(const Recordset& rs, int r)
{
    AddQuitRowFromAsset(rs, r, false, rowColumns());
}

// True only when a row was added; the callers empty the input line on true and otherwise leave the
// barcode for correction. A barcode already in the grid is refused before the database is asked.
// With fromTerminal the row comes in ticked, and an unknown barcode gives no message.
bool frm_Bus_AssetQuit::AddQuitRowByBarcode(const QString& barcode, bool fromTerminal)
{
    int found = 0;
    if (FindSpreadRowByValue(*fpsDetail, col("dfBarCode"), barcode, found)) {
        ShowMessage(Tr2("条码有重复!", "The barcode overlap!"));
        return false;
    }
    if (!MainConnection)
        return false;
    // A scan never brings in an asset that is scrapped already.
    const QString scrapped = fromTerminal ? QStringLiteral(" AND fUseStatus <> '3'") : QString();
    // chopped(6) removes " WHERE", the blank and five letters, from the end of assetSelect so that
    // the barcode condition can follow. RestrictConditions then narrows the result to what the
    // operator may see.
    const Recordset rs = MainConnection->query(assetSelect().chopped(6) + QStringLiteral(" WHERE fBarCode = ?")
                                                   + scrapped + RestrictConditions(QString()),
                                               {barcode});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return false;
    }
    if (rs.recordCount() == 0) {
        if (!fromTerminal)
            ShowMessage(QStringLiteral("找不到该条码对应的资产信息！"));
        return false;
    }
    AddQuitRowFromAsset(rs, 0, fromTerminal, rowColumns());
    return true;
}

// A row may go only when neither the grid nor the database has it ticked. The stored tick matters
// because deleting a row does not restore its asset: unticked but not yet saved, the row still
// reads 1 in the database and is refused; after the save it reads 0 and can be removed.
bool frm_Bus_AssetQuit::canRemoveRow(int row)
{
    bool stored = false;
    const QString key = fpsDetail->getText(1, row).trimmed();
    if (!key.isEmpty() && MainConnection)
        stored = MainConnection->scalar(QStringLiteral("SELECT fIsExit FROM tAssetQuitDet WHERE fID = ?"), {key}).toInt() != 0;
    if (fpsDetail->getText(col("dfIsExit"), row).trimmed().toDouble() != 0 || stored) {
        ShowMessage(QStringLiteral("必须将该行的是否报废取消并保存后，才可以删除！"));
        return false;
    }
    return true;
}

void frm_Bus_AssetQuit::onDetail()
{
    const int row = fpsDetail->activeRow();
    // Grid rows count from 1; with no valid active row an empty asset id is passed on.
    ShowRowAsset(this, row >= 1 && row <= fpsDetail->maxRows() ? fpsDetail->getText(col("dfAssetID"), row) : QString());
}

// Stops at the first gap, so the operator sees one message at a time. Only the header is examined;
// the rows are left to SaveScrapBill, which checks them against the database.
bool frm_Bus_AssetQuit::ValidateQuitBill()
{
    if (cmbfQuitName->currentText().trimmed().isEmpty()) {
        ShowMessage(Tr2("请选择一种报废方式", "Please choose the disposal method"));
        cmbfQuitName->setFocus();
        return false;
    }
    if (dstfDate->text().trimmed().isEmpty()) {
        ShowMessage(Tr2("请填写报废日期", "Please Enter the date"));
        dstfDate->setFocus();
        return false;
    }
    if (!dstfDate->checkDate(true)) {
        dstfDate->setFocus();
        return false;
    }
    if (uclAuditor->TextName().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请选择审核人！"));
        return false;
    }
    return true;
}

bool frm_Bus_AssetQuit::SaveQuitBill()
{
    if (!MainConnection)
        return false;
    ScrapBillHeader h;
    h.id = txtfID->text();
    h.quitId = cmbfQuitId->currentText();
    h.date = FormatDate(dstfDate->date());
    h.userId = txtfUserID->text();
    h.userName = txtfUserName->text();
    h.auditorId = uclAuditor->TextID();
    h.memo = txtfMemo->text();
    h.isOver = chkfIsOver->isChecked();
    // Looked up once before the loop. The key has no id of its own here: it is always column 1, as
    // in canRemoveRow.
    const int cKey = 1, cAsset = col("dfAssetID"), cBar = col("dfBarCode"), cCost = col("dfCost"),
              cTick = col("dfIsExit"), cMemo = col("dfMemo");
    std::vector<ScrapBillRow> rows;
    const int n = fpsDetail->maxRows();
    rows.reserve(size_t(n));
    for (int r = 1; r <= n; ++r) {
        ScrapBillRow row;
        row.key = fpsDetail->getText(cKey, r);
        row.assetId = fpsDetail->getText(cAsset, r);
        row.barcode = fpsDetail->getText(cBar, r);
        row.cost = fpsDetail->getText(cCost, r);
        // The check box is read as a number: "1" is ticked, while "0" and an empty cell are not.
        row.tick = fpsDetail->getText(cTick, r).trimmed().toDouble() != 0;
        row.memo = fpsDetail->getText(cMemo, r);
        // Hidden rows are passed on rather than left out, both to have their stored record deleted
        // and to keep entry i in line with grid row i + 1, on which the returned keys depend.
        row.removed = fpsDetail->rowHidden(r);
        rows.push_back(row);
    }
    const ScrapSaveResult saved = SaveScrapBill(*MainConnection, h, rows);
    if (!saved.ok) {
        ShowError(saved.error, QString(), this);
        return false;
    }
    // From here on the form edits a stored bill: the number makes the next save an update, the
    // keys make its rows updates too, and inPPID lets a reload find it. After a failed save none
    // of this is reached, and the grid keeps what was typed.
    txtfID->setText(saved.billId);
    inPPID = saved.billId;
    TakeSavedKeys(*fpsDetail, cKey, col("dfFID"), saved.keys, saved.billId);
    rebuildIndex();
    return true;
}

void frm_Bus_AssetQuit::OprationIt(int operation)
{
    if (operation == 3) {
        // closed_ is tested as well as the disabled button, so a call that does not come from the
        // toolbar cannot save a closed bill either.
        if (closed_ || !ValidateQuitBill())
            return;
        if (SaveQuitBill())
            ShowSaved(this);
    } else if (operation == 6) {
        CloseWhenConfirmed(this);
    }
}

void frm_Bus_AssetQuit::onToolbar1(const QString& key)
{
    const QString k = key.toLower();
    // "save" and "exit" are the form's operations 3 and 6.
    if (const int operation = k == QLatin1String("save") ? 3 : k == QLatin1String("exit") ? 6 : 0) {
        OprationIt(operation);
    } else if (k == QLatin1String("print")) {
        // The print is given only the bill's number, so a bill never saved has nothing to print.
        if (txtfID->text().trimmed().isEmpty())
            ShowMessage(Tr2("请先保存数据！", "Please save data!"));
        else
            OpenPrintedBill(QuitPrintForm, QStringLiteral("资产报废单"), txtfID->text(), this);
    } else if (k == QLatin1String("excel")) {
        ExportBillGrid(*this, *fpsDetail);
    }
}

void frm_Bus_AssetQuit::onToolbar2(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("loadout"))
        exportToTerminal();
    else if (k == QLatin1String("loadin"))
        loadFromTerminal();
    else if (k == QLatin1String("clear"))
        clearTerminal();
}

// Writes the stored rows, not the grid: a change made since the last save is missing from the
// file, and a bill without a number is turned away. On the folder road the file goes where the
// operator says and that ends it; otherwise it goes to the cache folder and is sent from there.
void frm_Bus_AssetQuit::exportToTerminal()
{
    const QString billId = txtfID->text().trimmed();
    if (billId.isEmpty()) {
        ShowMessage(QStringLiteral("请先保存数据再进行导出操作！"));
        return;
    }
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    QString folder;
    if (transfer.road() == TerminalTransfer::Road::Folder) {
        folder = transfer.ChooseFolder(QStringLiteral("请选择导出数据存放路径"));
        if (folder.isEmpty())
            return;
    } else {
        folder = Ht470CacheFolder();
    }
    QString error;
    bool written = false;
    {
        // The inner block ends the progress display before a message box can open.
        ProgressSession run(this, uclProgressOnlyCaption1,
                            Tr2("正在导出数据，请稍候...", "Now exporting to HT470,please wait..."));
        written = WriteQuitAssetsFile(*MainConnection, billId, folder, &error);
    }
    if (!written) {
        ShowError(error, QString(), this);
        return;
    }
    if (transfer.road() == TerminalTransfer::Road::Folder) {
        ShowMessage(QStringLiteral("导出完毕！"));
        return;
    }
    const bool ok = transfer.Send({QStringLiteral("Assets2.txt")});
    // A broken link, a busy transfer and a cancelled one end here without the send result below.
    if (transfer.linkFailed() || transfer.busy() || transfer.cancelled())
        return;
    TerminalTransfer::ShowSendResult(ok, this);
}

void frm_Bus_AssetQuit::loadFromTerminal()
{
    const int state = chooseImportType(this);
    if (state == -1) {
        ShowMessage(Tr2("导入数据已取消！", "The importing is canceled!"));
        return;
    }
    // 1, the choice with a check, reads Scrap2.txt; 0 reads Scrap.txt.
    const QString name = state == 1 ? QStringLiteral("Scrap2.txt") : QStringLiteral("Scrap.txt");
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    // A folder left unchosen ends the import quietly. On the other road the file is loaded only
    // once Fetch has succeeded, and the empty folder name tells LoadQuitScanFile that none was
    // picked.
    if (transfer.road() == TerminalTransfer::Road::Folder) {
        const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导入数据存放路径"));
        if (!folder.isEmpty())
            LoadQuitScanFile(name, folder);
        return;
    }
    if (transfer.Fetch(name))
        LoadQuitScanFile(name, QString());
}

// Compares the scans with the grid. With rows A and B and the readings A and C, A is ticked and
// noted as found, C is added as a ticked new row if the database has it, and B is noted as not
// found. Nothing is stored until the operator saves.
bool frm_Bus_AssetQuit::LoadQuitScanFile(const QString& name, const QString& folder)
{
    const auto path = FindScanFile(folder, name);
    if (!path)
        return false;
    ProgressSession run(this, uclProgressOnlyCaption1, Tr2("正在导入数据，请稍候...", "Now loading data,please wait..."));
    // One barcode to an item; an empty item scans nothing.
    const ScanRecords scans = ReadScanRecordsFile(*path, 1);
    // distinct holds every barcode once and numberOf gives each reading its place there: the
    // readings A, B, A become {A, B} and 0, 1, 0. Lookups are made per barcode, while the marks
    // below follow the readings.
    const NumberedBarcodes numbered = NumberBarcodes(scans, 0, false);
    const QStringList& distinct = numbered.distinct;
    const int cBar = col("dfBarCode"), cTick = col("dfIsExit"), cMemo = col("dfMemo");
    BillRowIndex byBarcode;
    // The index knows only the rows present before the import; rows added later are tracked in
    // rowOf.
    byBarcode.build(*fpsDetail, cBar);
    // The barcodes no row holds yet are looked up together; a scan never brings
    // in an asset that is scrapped already, nor one outside the operator's scope.
    std::vector<int> rowOf; // each barcode's row, 0 while none holds it
    rowOf.reserve(size_t(distinct.size()));
    QStringList unknown;
    for (const QString& barcode : std::as_const(distinct)) {
        rowOf.push_back(barcode.isEmpty() ? 0 : byBarcode.find(barcode));
        if (rowOf.back() == 0 && !barcode.isEmpty())
            unknown << barcode;
    }
    ScannedAssets assets;
    // Read before the first change to the grid, so a failed query leaves every row as it was.
    if (MainConnection && !unknown.isEmpty()
        && !assets.read(*MainConnection, assetSelect(),
                        QStringLiteral(" AND fUseStatus <> '3'") + RestrictConditions(QString()), unknown)) {
        ShowError(assets.error(), QString(), this);
        return false;
    }
    const RowColumns columns = rowColumns();
    // Grid rows start at 1, so entry 0 is unused and the size is one more than the number of rows.
    std::vector<char> marked(size_t(fpsDetail->maxRows()) + 1, 0);
    QStringList refused;
    const QString found = memoText("找到", "find");
    for (const qsizetype number : numbered.numberOf) {
        const QString& barcode = distinct.at(number);
        if (barcode.isEmpty())
            continue;
        // A barcode no row held at the start may have come in with an earlier reading.
        if (const int row = rowOf[size_t(number)]; row > 0) {
            // 1 marks a row added by this load, 2 a row found: a repeated reading changes nothing more.
            if (marked[size_t(row)] != 2) {
                fpsDetail->setRowTexts(row, {{cTick, QStringLiteral("1")}, {cMemo, found}});
                marked[size_t(row)] = 2;
            }
            continue;
        }
        if (const ScannedAssets::Found asset = assets.find(barcode)) {
            // The new row is entered in rowOf, so a second reading of the barcode takes the branch
            // above instead of adding the asset again; that reading also changes its memo from new
            // to found. marked grows along, because the loop after this one reads it for every
            // row.
            const int row = AddQuitRowFromAsset(*asset.rs, asset.row, true, columns);
            rowOf[size_t(number)] = row;
            marked.resize(size_t(row) + 1, 0);
            marked[size_t(row)] = 1;
        } else {
            refused << barcode;
        }
    }
    const QString notFound = memoText("未找到", "not find");
    // Only the memo changes; a tick set earlier stays. Once saved, these rows are the ones LoadMe
    // leaves out unless all are shown.
    for (int r = 1; r <= fpsDetail->maxRows(); ++r)
        if (!marked[size_t(r)])
            fpsDetail->setText(cMemo, r, notFound);
    // Tested only now, so the records that could be read are already in the grid when the error is
    // shown.
    if (!scans.ok()) {
        ShowError(scans.error, QString(), this);
        return false;
    }
    if (!refused.isEmpty()) // no such asset, scrapped already, or outside the operator's data scope
        ShowListMessage(QStringLiteral("找不到该条码对应的资产信息！"), refused);
    ShowMessage(Tr2("数据导入完成!", "The data imported!"));
    return true;
}

void frm_Bus_AssetQuit::clearTerminal()
{
    // Both names that loadFromTerminal can ask for, whichever type was imported.
    ClearBillScans(*this, {QStringLiteral("Scrap.txt"), QStringLiteral("Scrap2.txt")}, MsgIcon::Question);
}

bool frm_Bus_AssetQuit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtInputBar && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter work like the add button; with Ctrl held they go on to the
        // base class. The key is swallowed even when nothing was added, so it cannot set off
        // anything else in the window.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ControlModifier)) {
            if (AddQuitRowByBarcode(txtInputBar->text(), false))
                txtInputBar->clear();
            return true;
        }
    }
    return BillEditorFrame::eventFilter(watched, event);
}

} // namespace temvora
