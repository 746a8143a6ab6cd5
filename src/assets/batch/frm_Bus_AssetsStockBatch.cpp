// The add-batch editor's window.
#include "assets/batch/frm_Bus_AssetsStockBatch.h"

#include "core/FileDialogs.h"
#include "security/FormParts.h"
#include "assets/batch/AddBatchEdit.h"
#include "assets/batch/BatchFormParts.h"
#include "assets/batch/frm_Bus_AssetStockBatchSearch.h"
#include "assets/forms/AssetListForm.h"
#include "basedata/TreePickResult.h"
#include "basedata/TreeSelectButtons.h"
#include "controls/TAVIXuclDataSelect.h"
#include "core/BoundStatement.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/DateText.h"
#include "core/Messages.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "platform/Workbook.h"
#include "reportdef/RptSetGrid.h"
#include "terminal/StockCheckListWidgets.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Edits the assets booked under one add-batch number: the values they share in the fields above,
// serial and remark of each copy in the grid. A number chosen from the list, typed or fetched with
// the picker goes through chooseBatch, which loads the grid and then fills the fields from its
// first row. saveBatch gathers fields and rows for SaveAddBatch and reloads the grid afterwards.
// Serials can also come from a workbook, which changes only the grid until the operator saves.
const QString kAddBatchListing = QStringLiteral("RS05000010");

} // namespace

// Builds the window, offers the newest batch numbers and lays out an empty list. No batch is
// loaded until the operator chooses one, so the fields start blank.
frm_Bus_AssetsStockBatch::frm_Bus_AssetsStockBatch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bus_AssetsStockBatch"));
    setWindowTitle(security::Tr2("修改批量新增的资产", "Asset Update"));
    auto* root = new QVBoxLayout(this);
    Toolbar1 = MakeUpdateToolbar(this, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    // The save key calls saveBatch directly and the toolbar button gets there through
    // Toolbar1_ButtonClick, so both ask the same question first.
    PreviewSaveKeys(this, Toolbar1, [this] { saveBatch(); }, [this] { close(); });
    root->addWidget(Toolbar1);

    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(new QLabel(security::Tr2("登记批号", "Regist No!"), this));
    cmbRegistNo = new QComboBox(this);
    cmbRegistNo->setObjectName(QStringLiteral("cmbRegistNo"));
    // Editable because the list holds at most 100 numbers; an older one can be typed here or
    // fetched with the picker.
    cmbRegistNo->setEditable(true);
    cmbRegistNo->setMinimumWidth(260);
    batchRow->addWidget(cmbRegistNo);
    cmdRegistsearch = new QPushButton(QStringLiteral("..."), this);
    cmdRegistsearch->setObjectName(QStringLiteral("cmdRegistsearch"));
    cmdRegistsearch->setAutoDefault(false);
    cmdRegistsearch->setFixedWidth(32);
    batchRow->addWidget(cmdRegistsearch);
    batchRow->addStretch(1);
    root->addLayout(batchRow);

    Frame1 = new QGroupBox(security::Tr2("修改内容", "Update Info"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(Frame1);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    txtfStyleID = box("txtfStyleID");
    // This hidden field holds the category's id and the read-only one beside it the name. They are
    // set together, and only the id is saved.
    txtfStyleID->hide();
    txtfStyleName = box("txtfStyleName");
    txtfStyleName->setReadOnly(true);
    cmdSearchClass = new QPushButton(QStringLiteral("..."), Frame1);
    cmdSearchClass->setObjectName(QStringLiteral("cmdSearchClass"));
    cmdSearchClass->setAutoDefault(false);
    cmdSearchClass->setFixedWidth(32);
    txtfModSpec = box("txtfModSpec");
    txtfMoney = box("txtfMoney");
    txtfRemain = box("txtfRemain");
    txtfFixYears = box("txtfFixYears");
    // The shared key filter's input classes: "3" a decimal number, "4" digits only.
    txtfMoney->setProperty("Tag", QStringLiteral("3"));
    txtfRemain->setProperty("Tag", QStringLiteral("3"));
    txtfFixYears->setProperty("Tag", QStringLiteral("4"));
    udsfOrderDate = new TAVIXuclDataSelect(Frame1);
    udsfOrderDate->setObjectName(QStringLiteral("udsfOrderDate"));
    uclStorageSite1 = new uclStorageSite(Frame1);
    uclStorageSite1->setObjectName(QStringLiteral("uclStorageSite1"));
    uclDepartmentSelect1 = new uclDepartmentSelect(Frame1);
    uclDepartmentSelect1->setObjectName(QStringLiteral("uclDepartmentSelect1"));
    auto* style = new QHBoxLayout;
    style->setContentsMargins(0, 0, 0, 0);
    style->addWidget(txtfStyleName, 1);
    style->addWidget(cmdSearchClass);
    const struct {
        const char* zh;
        const char* en;
    } labels[] = {{"分类名称", "Category"},  {"资产名称", "Item Description"}, {"资产原值", "Purchasing Price"},
                  {"残值率", "Scrap value"}, {"使用年限", "Depreciation Year"}, {"购入日期", "Purchase Date"},
                  {"存放地点", "Location"},   {"使用部门", "Department"}};
    // Two label and field pairs share a row: label 5, the purchase date, lands in row 5 / 2 = 2
    // and column (5 % 2) * 2 = 2, just left of udsfOrderDate in column 3. The fields placed below
    // must keep to the order of the table, and the 8 to its length.
    for (int i = 0; i < 8; ++i)
        grid->addWidget(new QLabel(security::Tr2(labels[i].zh, labels[i].en), Frame1), i / 2, (i % 2) * 2);
    grid->addLayout(style, 0, 1);
    grid->addWidget(txtfModSpec, 0, 3);
    grid->addWidget(txtfMoney, 1, 1);
    grid->addWidget(txtfRemain, 1, 3);
    grid->addWidget(txtfFixYears, 2, 1);
    grid->addWidget(udsfOrderDate, 2, 3);
    grid->addWidget(uclStorageSite1, 3, 1);
    grid->addWidget(uclDepartmentSelect1, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    root->addWidget(Frame1);

    auto* listFrame = new QGroupBox(security::Tr2("修改清单", "The list of Modification"), this);
    listFrame->setObjectName(QStringLiteral("Frame2"));
    auto* listRow = new QHBoxLayout(listFrame);
    fpSpread1 = new SpreadGrid(listFrame);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    listRow->addWidget(fpSpread1, 1);
    auto* side = new QVBoxLayout;
    Command2 = new QPushButton(security::Tr2("导入", "Import"), listFrame);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("Import From Excel"));
    Command1 = new QPushButton(security::Tr2("查看", "View"), listFrame);
    Command1->setObjectName(QStringLiteral("Command1"));
    for (QPushButton* b : {Command2, Command1}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch(1);
    listRow->addLayout(side);
    root->addWidget(listFrame, 1);

    // The batch numbers: the 100 newest.
    if (MainConnection) {
        // The dialect supplies the limit clause, since databases word it differently; it has to
        // follow the ORDER BY so that the newest numbers are the ones kept.
        const Recordset rs = MainConnection->query(QStringLiteral("SELECT DISTINCT fAddBatchNo FROM v_AddBatchNo "
                                                                  "ORDER BY fAddBatchNo DESC")
                                                   + MainConnection->dialect().limit(100));
        for (int r = 0; r < rs.recordCount(); ++r)
            cmbRegistNo->addItem(rs.textAt(r, 0));
        // Qt selects the first item added to an empty combo box. Without this reset the newest
        // number would seem chosen while no batch is loaded.
        cmbRegistNo->setCurrentIndex(-1);
    }
    ReportFillOptions empty;
    // The operator has asked for nothing yet, so a failure to lay out the empty list raises no
    // message on opening.
    empty.showErrors = false;
    FillGridFromReportSet(*fpSpread1, kAddBatchListing, QStringLiteral(" where 1=2"), empty);

    // activated is sent for the operator's choices and not for changes made in code, so the
    // setEditText in chooseBatch does not start another load.
    connect(cmbRegistNo, &QComboBox::activated, this, [this](int) { chooseBatch(cmbRegistNo->currentText()); });
    connect(cmbRegistNo->lineEdit(), &QLineEdit::returnPressed, this, [this] { chooseBatch(cmbRegistNo->currentText()); });
    connect(cmdRegistsearch, &QPushButton::clicked, this, [this] {
        frm_Bus_AssetStockBatchSearch picker(this);
        picker.exec();
        // Empty means the picker was closed without a choice; the batch on show then stays, with
        // any edits in it.
        if (picker.inPPSearchString.isEmpty())
            return;
        cmbRegistNo->setEditText(picker.inPPSearchString);
        chooseBatch(picker.inPPSearchString);
    });
    connect(cmdSearchClass, &QPushButton::clicked, this, [this] {
        const TreePickResult pick = PickTreeNode(TreeKind::Category, txtfStyleID->text(), this);
        // Id and name are replaced together, so the name shown keeps matching the id that will be
        // saved.
        txtfStyleID->setText(pick.id);
        txtfStyleName->setText(pick.name);
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        const int row = fpSpread1->activeRow();
        // The cell is read only for a row within the grid. An empty grid, no active row and a
        // blank id all end in the same notice.
        const QString id = row >= 1 && row <= fpSpread1->maxRows() ? fpSpread1->getText(1, row) : QString();
        if (fpSpread1->maxRows() == 0 || id.isEmpty()) {
            ShowNoDataToUpdate(this);
            return;
        }
        OpenAssetEntryForm(this, id, nullptr);
    });
    connect(Command2, &QPushButton::clicked, this, [this] { importSerials(); });

    SetFrameBackColor(Frame1);
    SetFrameBackColor(listFrame);
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
    resize(960, 640);
}

void frm_Bus_AssetsStockBatch::chooseBatch(const QString& number)
{
    // The number goes into the box first, because loadBatch reads it from there and takes no
    // parameter.
    if (cmbRegistNo->currentText() != number)
        cmbRegistNo->setEditText(number);
    loadBatch();
    // Must follow loadBatch, as it takes the asset in row 1 of the freshly filled grid.
    fillCommonValues();
}

// Refills the grid for the number in the box, both after a choice and after a save. The common
// fields are left alone; only chooseBatch has them filled again.
void frm_Bus_AssetsStockBatch::loadBatch()
{
    const QString number = cmbRegistNo->currentText();
    if (number.isEmpty()) {
        fpSpread1->setMaxRows(0);
        return;
    }
    // The copies in the order they were booked: the server keeps no order of its
    // own, and a save rewrites the rows where they lie.
    ReportFillOptions options;
    // The number is bound as a value, not written into the condition. The order by id also fixes
    // which copy stands in row 1, the one the common values are read from.
    const ReportFillResult filled = FillGridFromReportSet(
        *fpSpread1, kAddBatchListing,
        BoundStatement(QStringLiteral(" where fAddBatchNo = ? and fAssetType = '1' Order by fAssetId"), {number}), options);
    if (!filled.ok || fpSpread1->maxRows() == 0)
        return;
    // Everything is locked first, then the serial and remark columns are opened again and coloured
    // to show where typing is possible. The other way round, this lock would close them too.
    fpSpread1->setLocked(-1, -1, true);
    for (const char* id : {"dfSerial", "dfRemark"}) {
        const int c = fpSpread1->findColById(QLatin1String(id));
        if (c <= 0)
            return;
        fpSpread1->setLocked(c, -1, false);
        fpSpread1->setBackColor(c, -1, QColor(255, 255, 0));
    }
}

// Takes the first copy as the model for the whole batch: where copies differ, the fields show the
// values of row 1. When there is no row, no connection or no matching record, the fields keep what
// they held.
void frm_Bus_AssetsStockBatch::fillCommonValues()
{
    if (fpSpread1->maxRows() == 0 || !MainConnection)
        return;
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fStyleID, fStyleName, fModSpec, fMoney, fRemain, fFixYears, fOrderDate, fStoreSiteId, "
                       "fStoreSiteName, fDepartId, fDepartName FROM v_AssetsStock WHERE fAssetID = ?"),
        {fpSpread1->getText(1, 1)});
    if (!rs.isOpen()) {
        ShowError(rs.error());
        return;
    }
    if (rs.recordCount() == 0)
        return;
    txtfStyleID->setText(rs.text(QStringLiteral("fStyleID")));
    txtfStyleName->setText(rs.text(QStringLiteral("fStyleName")));
    txtfModSpec->setText(rs.text(QStringLiteral("fModSpec")));
    txtfMoney->setText(rs.text(QStringLiteral("fMoney")));
    txtfRemain->setText(rs.text(QStringLiteral("fRemain")));
    txtfFixYears->setText(rs.text(QStringLiteral("fFixYears")));
    const QString date = rs.text(QStringLiteral("fOrderDate"));
    // A stored date that cannot be parsed shows as blank instead of as raw text.
    udsfOrderDate->setText(ParseDateText(date).isValid() ? FormatDate(date) : QString());
    // The place and the department each need id and name set together: the operator sees the name,
    // while saveBatch reads only the id.
    uclStorageSite1->setTextID(rs.text(QStringLiteral("fStoreSiteId")));
    uclStorageSite1->setTextName(rs.text(QStringLiteral("fStoreSiteName")));
    uclDepartmentSelect1->setTextID(rs.text(QStringLiteral("fDepartId")));
    uclDepartmentSelect1->setTextName(rs.text(QStringLiteral("fDepartName")));
}

// Copies barcodes and serials into two parallel lists, lets the batch code work the sheet's pairs
// into the serials, and writes those back. The database is not touched; the new serials are stored
// by the next saveBatch.
void frm_Bus_AssetsStockBatch::applySerialSheet(const std::vector<std::pair<QString, QString>>& sheet)
{
    QStringList barcodes, serials;
    for (int r = 1; r <= fpSpread1->maxRows(); ++r) {
        barcodes << fpSpread1->getText(2, r);
        serials << fpSpread1->getText(5, r);
    }
    assetbatch::ApplySerialSheet(sheet, barcodes, serials);
    // Lists count from 0 and grid rows from 1, so row 3 takes serials[2]. The list must therefore
    // still have one entry per row after the call.
    for (int r = 1; r <= fpSpread1->maxRows(); ++r)
        fpSpread1->setText(5, r, serials[r - 1]);
}

// False covers a missing connection, a No to the question and a failed save; only the last shows
// an error. After a failure the grid is not reloaded, so the typed values remain for another try.
bool frm_Bus_AssetsStockBatch::saveBatch()
{
    if (!MainConnection)
        return false;
    if (!ConfirmBatchUpdate(this))
        return false;
    // A result of 0 or less means the listing has no such column. Its text then goes over empty,
    // just like a cell the operator cleared, so the two flags given to SaveAddBatch are what tells
    // these cases apart.
    const int serialCol = fpSpread1->findColById(QStringLiteral("dfSerial"));
    const int remarkCol = fpSpread1->findColById(QStringLiteral("dfRemark"));
    std::vector<assetbatch::AddBatchRow> rows;
    for (int r = 1; r <= fpSpread1->maxRows(); ++r)
        rows.push_back({fpSpread1->getText(1, r), serialCol > 0 ? fpSpread1->getText(serialCol, r) : QString(),
                        remarkCol > 0 ? fpSpread1->getText(remarkCol, r) : QString()});
    // Filled by position, so the order must follow the members of AddBatchValues. These fields are
    // all texts, and two swapped ones would still compile.
    const assetbatch::AddBatchValues values{txtfStyleID->text(), txtfModSpec->text(), txtfMoney->text(),
                                            txtfRemain->text(), txtfFixYears->text(), udsfOrderDate->text(),
                                            uclStorageSite1->TextID(), uclDepartmentSelect1->TextID()};
    QString error;
    if (!assetbatch::SaveAddBatch(*MainConnection, values, rows, serialCol > 0, remarkCol > 0, &error)) {
        ShowError(error);
        return false;
    }
    // Reloaded before the notice, so the rows behind the message are already the stored ones.
    loadBatch();
    ShowSaved(this);
    return true;
}

void frm_Bus_AssetsStockBatch::importSerials()
{
    // chooseWorkbook, when set, stands in for the file dialog. Either way an empty path means that
    // nothing was chosen and the import ends quietly.
    const QString path = chooseWorkbook
                             ? chooseWorkbook(this)
                             : ChooseOpenFile(this, QStringLiteral("选择要导入"), QString(),
                                              security::Tr2("Excel 文件 (*.xlsx *.xls)", "Excel Files (*.xlsx *.xls)"));
    if (!path.isEmpty())
        importSerialsFrom(path);
}

// Reads and checks the sheet before touching the grid, so a failed read or a missing column leaves
// the serials as they were. True says that the pairs were handed over, not that a barcode matched.
bool frm_Bus_AssetsStockBatch::importSerialsFrom(const QString& path)
{
    SheetData sheet;
    QString error;
    if (!ReadWorkbookSheet(path, QStringLiteral("Sheet1"), &sheet, &error)) {
        ShowError(error);
        return false;
    }
    const int barcodeCol = sheet.headerColumn(QStringLiteral("Barcode"));
    const int serialCol = sheet.headerColumn(QStringLiteral("Serial"));
    // headerColumn gives 0 for a header it does not find. Barcode is tested first, so when both
    // are missing only that one is reported.
    for (const auto& [col, name] : {std::pair{barcodeCol, "Barcode"}, std::pair{serialCol, "Serial"}}) {
        if (col == 0) {
            ShowError(security::Tr2("工作表中没有“%1”列！", "The sheet has no column \"%1\"!").arg(QLatin1String(name)));
            return false;
        }
    }
    std::vector<std::pair<QString, QString>> rows;
    // Row 1 holds the headers, so a sheet of four rows gives three pairs, and one with headers
    // alone gives an empty list.
    for (int r = 2; r <= sheet.rowCount(); ++r)
        rows.emplace_back(sheet.text(r, barcodeCol), sheet.text(r, serialCol));
    applySerialSheet(rows);
    return true;
}

void frm_Bus_AssetsStockBatch::Toolbar1_ButtonClick(const QString& key)
{
    // The lambda drops saveBatch's result: the form stays open whether or not the save succeeded,
    // and errors have been shown by then.
    RunUpdateToolKey(key, [this] { saveBatch(); }, this);
}

void frm_Bus_AssetsStockBatch::keyPressEvent(QKeyEvent* event)
{
    // The form's own keys came first (PreviewSaveKeys); Enter, which no field took, moves on.
    if (HandleFormKeys(event, [this] { close(); }))
        return;
    // Keys the shared handler did not use go to QWidget, whose default leaves them unaccepted, so
    // that a parent widget can still act on them.
    QWidget::keyPressEvent(event);
}

} // namespace temvora
