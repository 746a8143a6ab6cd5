// The application editors and lists of the four kinds.
#include "transactions/applications/ApplyForms.h"

#include "basedata/TreeSelectButtons.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclKeeperSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/CommandIcons.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillAssets.h"
#include "transactions/common/BillGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace temvora {

using security::Tr2;

namespace {

// Builds the editor and list windows for four kinds of application from one pair of classes, with
// tables indexed by kind supplying the texts, report keys and form names. The list searches, reads
// an application's state from the database and then opens, deletes, checks or executes it. It
// opens the editor by registered name, hands over the id and starts a short timer that loads the
// header and rows. The editor gathers its fields and grid rows into one save call and writes the
// returned id and row keys back into the grid. Fields that a kind does not use stay null, and the
// shared code tests for that.
struct ApplyKindTexts {
    const char* rowsKey;  // the rows grid and printout
    const char* listKey;  // the list grid
    const char* dateZh;   // the editor's date label
    const char* editorForm;
};

// The kind's number is used directly as an index, so the entries must stay in the order of the
// enum values, as in the two tables below. There is no range check.
const ApplyKindTexts& applyTextsOf(ApplyKind kind)
{
    static const ApplyKindTexts texts[] = {
        {"RS05000050", "RS05000049", "报废日期", "frm_Bus_AssetQuitApplyDet"},
        {"RS05000052", "RS05000051", "借用日期", "frm_Bus_AssetLendApplyDet"},
        {"RS05000053", "RS05000054", "转移日期", "frm_Bus_AssetMoveApplyDet"},
        {"RS05000056", "RS05000055", "维修日期", "frm_Bus_AssetRepairApplyDet"},
    };
    return texts[int(kind)];
}

// The first text of each entry is the key that onToolbar1 compares in lower case; "save" is also
// looked up by setLive and OprationIt. Renaming a key here means changing it there too.
const std::vector<BillEditorButton> applyEditorButtons{
    {"save", "保存", "Save", 30403, QStyle::SP_DialogSaveButton},
    {"print", "打印", "Print", 30412, PrinterPicture},
    {"excel", "Excel", "Excel", 0, QStyle::SP_DriveFDIcon},
    {"exit", "退出", "Exit", 30406, QStyle::SP_DialogCloseButton}};

// The table is built on the first call and lives until the program ends, so the frame may hold on
// to the reference. It copies applyEditorButtons at that moment, so it must not be called from
// another file's static initialiser, where that vector might still be empty.
const BillEditorKind& applyEditorKind(ApplyKind kind)
{
    static const BillEditorKind kinds[] = {
        {"frm_Bus_AssetQuitApplyDet", "资产报废申请", "Disposal", "基本信息", "Basic Information", "退出明细",
         "Disposal Result", "fpsDetail", applyEditorButtons, {}, true, nullptr, nullptr, true},
        {"frm_Bus_AssetLendApplyDet", "资产借用申请", "Lend", "基本信息", "Basic Information", "退出明细", "Lend Result",
         "fpsDetail", applyEditorButtons, {}, true, nullptr, nullptr, true},
        {"frm_Bus_AssetMoveApplyDet", "资产转移申请单", "Move", "基本信息", "Basic Information", "退出明细", "Move Result",
         "fpsDetail", applyEditorButtons, {}, true, "资产转移申请", "Move", true},
        {"frm_Bus_AssetRepairApplyDet", "资产维修申请", "Repair Application", "基本信息", "Basic Information", "退出明细",
         "Repair Result", "fpsDetail", applyEditorButtons, {}, true, nullptr, nullptr, true},
    };
    return kinds[int(kind)];
}

// All four lists share one set of buttons and shortcuts; only names, titles and menu keys differ.
// The button keys are the ones ApplyListForm::onButton acts on.
const BillListKind& applyListKind(ApplyKind kind)
{
    static const std::vector<BillListButton> buttons{
        {"add", "新增", "Add", 30401, QStyle::SP_FileDialogNewFolder},
        {"view", "浏览", "", 0, QStyle::SP_FileDialogContentsView},
        {"update", "修改", "Modify", 30402, QStyle::SP_FileDialogDetailedView},
        {"delete", "删除", "Delete", 30405, QStyle::SP_TrashIcon},
        {"print", "打印", "Print", 30412, PrinterPicture},
        {"excel", "Excel", "Excel", 0, QStyle::SP_DriveFDIcon},
        {"check", "审核", "", 0, QStyle::SP_DialogApplyButton},
        {"execute", "生效", "", 0, QStyle::SP_MediaPlay},
        {"exit", "退出", "Exit", 30406, QStyle::SP_DialogCloseButton}};
    // Each shortcut names a button key from the table above, so Ctrl+Insert stands for "add" and
    // F2 for "update". A key changed in one table must be changed in the other.
    static const std::vector<BillListShortcut> keys{{Qt::Key_Insert, Qt::ControlModifier, "add"},
                                                    {Qt::Key_F2, Qt::NoModifier, "update"},
                                                    {Qt::Key_Delete, Qt::ControlModifier, "delete"},
                                                    {Qt::Key_End, Qt::ControlModifier, "exit"}};
    static const BillListKind kinds[] = {
        {"frm_Bus_AssetQuitApply", "报废申请单", "Disposal", "mnuAssetQuitApply", "fpSpread1", "条件", "Condition",
         "查询结果", "Search Result", buttons, keys, "view"},
        {"frm_Bus_AssetLendApply", "资产借用申请", "Lend Applications", "mnuAssetLendApply", "fpSpread1", "条件",
         "Condition", "查询结果", "Search Result", buttons, keys, "view", "借用申请单", "Lend Applications"},
        {"frm_Bus_AssetMoveApply", "转移申请单", "Move Applications", "mnuAssetMoveApply", "fpSpread1", "条件",
         "Condition", "查询结果", "Search Result", buttons, keys, "view"},
        {"frm_Bus_AssetRepairApply", "维修单申请", "Repair Applications", "mnuRepairApply", "fpSpread1", "条件",
         "Condition", "查询结果", "Search Result", buttons, keys, "view", "维修申请单", "Repair Applications"},
    };
    return kinds[int(kind)];
}

QLabel* applyCaption(const char* zh, const char* en, QWidget* parent)
{
    return new QLabel(BillText(zh, en), parent);
}

QLineEdit* applyLine(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// --- the editor ---------------------------------------------------------------------------------

ApplyEditorForm::ApplyEditorForm(ApplyKind kind, QWidget* parent) : BillEditorFrame(applyEditorKind(kind), parent), kind_(kind)
{
    // The order matters: the grid pointer comes first, then the fields, then the empty grid, and
    // finishLoad last, when everything it could touch exists. Only the fields of the given kind
    // are created in the switch.
    setObjectName(QLatin1String(applyEditorKind(kind).formName));
    fpsDetail = &grid();
    // The preview goes through a replaceable function, so onToolbar1 does not depend on the report
    // window directly.
    showPreview = [this](const QString& key, const BoundStatement& where) { ShowReportPreview(key, where, this); };
    txtfID = applyLine("txtfID", Frame1);
    txtfID->setReadOnly(true);
    txtfUserID = applyLine("txtfUserID", Frame1);
    txtfUserID->setReadOnly(true);
    txtfUserName = applyLine("txtfUserName", Frame1);
    txtfMemo = applyLine("txtfMemo", Frame1);
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setEnabled(true); // a date is typed as well as picked
    // The terminal line belongs to the bills, not to the applications.
    lblTerminal->hide();
    cmbTerminal->hide();
    Toolbar2->hide();

    QGridLayout* g = headerGrid();
    g->addWidget(applyCaption("申请单号", "No.", Frame1), 0, 0);
    g->addWidget(txtfID, 0, 1);
    g->addWidget(new QLabel(BillText(applyTextsOf(kind).dateZh, "Date"), Frame1), 0, 2);
    g->addWidget(dstfDate, 0, 3);
    g->addWidget(applyCaption("制单人", "User", Frame1), 0, 4);
    // The maker's id and name share one grid cell, with the name given twice the width of the id.
    auto* maker = new QHBoxLayout;
    maker->addWidget(txtfUserID, 1);
    maker->addWidget(txtfUserName, 2);
    g->addLayout(maker, 0, 5);
    int row = 1;
    switch (kind) {
    case ApplyKind::Quit:
        cmbfQuitName = new QComboBox(Frame1);
        cmbfQuitName->setObjectName(QStringLiteral("cmbfQuitName"));
        // The hidden list holds the ids that belong to the visible names. The name is what the
        // user sees, the id is what is saved.
        cmbfQuitId = new QComboBox(Frame1);
        cmbfQuitId->setObjectName(QStringLiteral("cmbfQuitId"));
        cmbfQuitId->hide();
        g->addWidget(applyCaption("报废方式", "Disposal Method", Frame1), row, 0);
        g->addWidget(cmbfQuitName, row, 1);
        FillPairedLists(cmbfQuitName, cmbfQuitId, QStringLiteral("SELECT fQuitName, fQuitID FROM tQuitMode"), false);
        // Starts with nothing chosen, so an untouched new application is saved with an empty
        // method id instead of silently taking the first method.
        cmbfQuitName->setCurrentIndex(-1);
        ++row;
        break;
    case ApplyKind::Lend:
        txtPerson = applyLine("txtPerson", Frame1);
        uclDepart = new uclDepartmentSelect(Frame1);
        uclDepart->setObjectName(QStringLiteral("uclDepart"));
        DTPReturnPlanDate = new TAVIXuclDataSelect(Frame1);
        DTPReturnPlanDate->setObjectName(QStringLiteral("DTPReturnPlanDate"));
        DTPReturnPlanDate->setEnabled(true);
        // A new loan proposes today as the return date; LoadMe replaces it when the stored
        // application has a row.
        DTPReturnPlanDate->setText(QDate::currentDate().toString(Qt::ISODate));
        g->addWidget(applyCaption("借用人", "Borrower", Frame1), row, 0);
        g->addWidget(txtPerson, row, 1);
        g->addWidget(applyCaption("借用部门", "Lend Department", Frame1), row, 2);
        g->addWidget(uclDepart, row, 3);
        g->addWidget(applyCaption("预计归还日期", "Pre-Return Date", Frame1), row, 4);
        g->addWidget(DTPReturnPlanDate, row, 5);
        ++row;
        break;
    case ApplyKind::Move:
        uclDepart = new uclDepartmentSelect(Frame1);
        uclDepart->setObjectName(QStringLiteral("uclDepart"));
        uclSite = new uclStorageSite(Frame1);
        uclSite->setObjectName(QStringLiteral("uclSite"));
        uclKeeper = new uclKeeperSelect(Frame1);
        uclKeeper->setObjectName(QStringLiteral("uclKeeper"));
        uclActiveUser = new uclKeeperSelect(Frame1);
        uclActiveUser->setObjectName(QStringLiteral("uclActiveUser"));
        uclKeeper->outFFInitMe();
        uclActiveUser->outFFInitMe();
        g->addWidget(applyCaption("转入部门", "Move Department", Frame1), row, 0);
        g->addWidget(uclDepart, row, 1);
        g->addWidget(applyCaption("存放地址", "Location Move To", Frame1), row, 2);
        g->addWidget(uclSite, row, 3);
        ++row;
        g->addWidget(applyCaption("保管人", "Depositary Change To", Frame1), row, 0);
        g->addWidget(uclKeeper, row, 1);
        g->addWidget(applyCaption("使用人", "", Frame1), row, 2);
        g->addWidget(uclActiveUser, row, 3);
        ++row;
        break;
    case ApplyKind::Repair:
        txtfShop = applyLine("txtfShop", Frame1);
        g->addWidget(applyCaption("维修方", "", Frame1), row, 0);
        g->addWidget(txtfShop, row, 1);
        ++row;
        break;
    }
    g->addWidget(applyCaption("备注", "Memo", Frame1), row, 0);
    // The memo spans columns 1 to 5, the full width right of its caption.
    g->addWidget(txtfMemo, row, 1, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    // Loading waits 50 ms after startLoad, so control returns to the event loop first. The id is
    // read when the timer fires, not when it is started, so the value of inPPID at that moment
    // counts.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { LoadMe(inPPID); });

    // The condition is false for every row, so the grid is set up from its report set but stays
    // empty. This has to come before any use of col(), which looks for columns in this grid.
    FillGridFromReportSet(*fpsDetail, QLatin1String(applyTextsOf(kind).rowsKey), QStringLiteral(" where 1=2"));
    fpsDetail->setOperationMode(OperationMode::Normal);
    // A new application belongs to the current user. LoadMe overwrites both fields with the stored
    // maker.
    txtfUserID->setText(CurrentUserId);
    txtfUserName->setText(CurrentUserName);
    finishLoad();
}

// An empty inPPID means a new application, and then nothing is loaded. The caller has to set
// inPPID before this call, and inPPFormOprClass before the timer fires, because LoadMe uses it to
// decide whether the fields are locked.
void ApplyEditorForm::startLoad()
{
    if (!inPPID.isEmpty())
        Timer1->start();
}

// Callers treat a result above 0 as a real column and skip anything else, since the report sets of
// the four kinds need not have the same columns.
int ApplyEditorForm::col(const char* id) const
{
    return fpsDetail->findColById(QString::fromLatin1(id));
}

// The prefix has to match the query behind the kind's rows key: Move names its columns bare, the
// others through the alias d. LoadMe and the printout both use this condition, so they select the
// same rows in the same order. The id is bound as a value.
BoundStatement ApplyEditorForm::rowsCondition(const QString& id) const
{
    return kind_ == ApplyKind::Move ? BoundStatement(QStringLiteral(" where fFID = ? order by fID"), {id})
                                    : BoundStatement(QStringLiteral(" where d.fFID = ? order by d.fID"), {id});
}

// One list serves all kinds; the pointers of fields that this kind did not create are null and
// skipped. A new input field must be added here, or it stays editable in view mode. Disabling the
// save action also stops OprationIt(3), which asks whether it is enabled.
void ApplyEditorForm::setLive(bool live)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAddSub, cmdReduceSub, txtfMemo, txtfUserName, dstfDate,
                                                      cmbfQuitName, txtPerson, uclDepart, uclSite, uclKeeper,
                                                      uclActiveUser, txtfShop})
        if (w)
            w->setEnabled(live);
    toolbarAction(QStringLiteral("save"))->setEnabled(live);
}

// Fills the form in three stages: the header, then the fields that depend on the kind, then the
// grid. A failed header query is shown and ends the load, leaving the other fields as they were.
void ApplyEditorForm::LoadMe(const QString& id)
{
    // Stopping the timer keeps a direct call from being followed by a second load when a start is
    // still pending.
    Timer1->stop();
    txtfID->setText(id);
    if (!MainConnection)
        return;
    // The header from its own table, so an application without rows is still this one.
    const ApplyTables& t = ApplyTablesOf(kind_);
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // fixed table of the kind; only the id is bound.
    const Recordset head = MainConnection->query(
        QStringLiteral("SELECT * FROM %1 WHERE fID = ?").arg(QLatin1String(t.header)), {id});
    if (!head.isOpen()) {
        ShowError(head.error(), QString(), this);
        return;
    }
    // The id has no header any more, so the form turns back into a new application: both copies of
    // the id are cleared and the current user becomes the maker again. A later save then goes out
    // with an empty id.
    if (head.recordCount() == 0) {
        txtfID->clear();
        inPPID.clear();
        txtfUserID->setText(CurrentUserId);
        txtfUserName->setText(CurrentUserName);
        return;
    }
    dstfDate->setText(head.text(QStringLiteral("fDate")));
    txtfUserID->setText(head.text(QStringLiteral("fUserId")));
    txtfUserName->setText(head.text(QStringLiteral("fUserName")));
    txtfMemo->setText(head.text(QStringLiteral("fMemo")));
    // Some fields shown in the header area are stored on the rows, such as the borrower, the
    // target site and the repair shop. They are taken from the first row by fID; without a row
    // they keep what they had.
    const Recordset first = MainConnection->query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY fID").arg(QLatin1String(t.rows), QLatin1String(t.rowLink)),
        {id});
    const bool hasRow = first.isOpen() && first.recordCount() > 0;
    switch (kind_) {
    case ApplyKind::Quit:
        // The stored id is looked up in the hidden id list. An id that is no longer among the
        // methods gives -1, which leaves nothing selected.
        cmbfQuitId->setCurrentIndex(cmbfQuitId->findText(head.trimmed(QStringLiteral("fQuitId"))));
        break;
    case ApplyKind::Lend:
        if (hasRow) {
            txtPerson->setText(first.text(QStringLiteral("fPerson")));
            uclDepart->setTextName(first.text(QStringLiteral("fDepartmentName")));
            DTPReturnPlanDate->setText(first.text(QStringLiteral("fReturnPlanDate")));
        }
        break;
    case ApplyKind::Move: {
        // For Move the department comes from the header, while site, keeper and user come from the
        // first row. The application supplies ids for department and site, so their names are
        // fetched from the department and site tables.
        const QString depart = head.trimmed(QStringLiteral("fDepartId"));
        uclDepart->setTextID(depart);
        uclDepart->setTextName(MainConnection->scalar(QStringLiteral("SELECT fDepartName FROM tDepartment WHERE fDepartID = ?"),
                                                      {depart})
                                   .toString());
        if (hasRow) {
            const QString site = first.trimmed(QStringLiteral("fSiteId"));
            uclSite->setTextID(site);
            uclSite->setTextName(MainConnection->scalar(QStringLiteral("SELECT fStoreSiteName FROM tStoreSite WHERE fStoreID = ?"),
                                                        {site})
                                     .toString());
            uclKeeper->showStoredID(first.trimmed(QStringLiteral("fKeeperId")), QString());
            uclActiveUser->showStoredID(first.trimmed(QStringLiteral("fActiveUserId")), QString());
        }
        break;
    }
    case ApplyKind::Repair:
        if (hasRow)
            txtfShop->setText(first.text(QStringLiteral("fShop")));
        break;
    }
    // 7 is the operation the list passes for "view"; any other value leaves the fields and the
    // save button usable.
    setLive(inPPFormOprClass != 7);
    // The old rows go before the stored ones are filled in, and the index is rebuilt last because
    // the row set has changed. SaveApply keeps the same order when it drops rows.
    fpsDetail->setMaxRows(0);
    FillGridFromReportSet(*fpsDetail, QLatin1String(applyTextsOf(kind_).rowsKey), rowsCondition(id), ReportFillOptions{});
    rebuildIndex();
}

// Lending narrows the choice of assets further than the other kinds. The explicit null test is
// needed because in SQL a comparison of null with '2' is not true, so assets without a flag would
// otherwise be left out.
QString ApplyEditorForm::pickCondition() const
{
    if (kind_ == ApplyKind::Lend)
        return BillPickCondition(QStringLiteral("fUseStatus<>'3' And (fStatusFlag<>'2' or fStatusFlag is null)"));
    return BillPickCondition();
}

// The text ends in WHERE, so the caller must always add a condition. takeAsset reads these columns
// by name, so a column dropped here would be missing there. Move selects from a different view
// than the other three kinds.
QString ApplyEditorForm::assetSelect() const
{
    return QStringLiteral("SELECT fAssetId, fBarCode, fStyleName, fMoney, fAssetType_cn, fStoreSiteName, fModSpec, "
                          "fFixYears, fDepartId, fDepartName, fStoreSiteId, fKeeperId, fKeeperName, fActiveUserId, "
                          "fActiveUserName FROM %1 WHERE")
        .arg(kind_ == ApplyKind::Move ? QStringLiteral("v_AssetsStock") : QStringLiteral("v_AssetsStockBase"));
}

int ApplyEditorForm::assetIdCol() const
{
    return col("dfAssetId");
}

// Copies record r of a picked asset into a new grid row. The cells are first collected as pairs of
// column id and text, those common to all kinds and then those of this kind, and written in one
// loop at the end.
void ApplyEditorForm::takeAsset(const Recordset& rs, int r)
{
    const auto value = [&](const char* name) { return rs.textAt(r, rs.indexOf(QString::fromLatin1(name))); };
    const int row = appendRow(value("fAssetId"));
    std::vector<std::pair<const char*, QString>> cells{
        {"dfBarCode", value("fBarCode")}, {"dfModSpec", value("fModSpec")}, {"dfStyleName", value("fStyleName")},
        {"dfMoney", value("fMoney")}, {"dfAssetType_cn", value("fAssetType_cn")},
        {"dfStoreSiteName", value("fStoreSiteName")}, {"dfFixYears", value("fFixYears")},
        {"dfDepartName", value("fDepartName")}, {"dfKeeperName", value("fKeeperName")}};
    switch (kind_) {
    case ApplyKind::Quit:
        cells.push_back({"dfCost", QStringLiteral("0")});
        break;
    // These cells copy the header fields as they are at the moment of picking. Changing the
    // borrower afterwards does not alter rows already taken, but SaveApply sends the borrower,
    // department and dates from the header, not from these cells.
    case ApplyKind::Lend:
        cells.insert(cells.end(), {{"dfPerson", txtPerson->text().trimmed()},
                                   {"dfDepartmentName", uclDepart->TextName().trimmed()},
                                   {"dfLendDate", dstfDate->date().toString(Qt::ISODate)},
                                   {"dfReturnPlanDate", DTPReturnPlanDate->date().toString(Qt::ISODate)},
                                   {"dfUserName", txtfUserName->text().trimmed()}});
        break;
    // Records where the asset stands now as the old side of the move. SaveApply reads the four old
    // ids back from these cells, so they must be filled when the asset is taken.
    case ApplyKind::Move:
        cells.insert(cells.end(), {{"dfOldDepartID", value("fDepartId")}, {"dfOldDepartName", value("fDepartName")},
                                   {"dfOldSiteID", value("fStoreSiteId")}, {"dfOldSiteName", value("fStoreSiteName")},
                                   {"dfOldKeeperID", value("fKeeperId")}, {"dfOldKeeperName", value("fKeeperName")},
                                   {"dfOldActiveUserId", value("fActiveUserId")},
                                   {"dfOldActiveUserName", value("fActiveUserName")}});
        break;
    case ApplyKind::Repair:
        cells.push_back({"dfShop", txtfShop->text()});
        break;
    }
    // Columns that the kind's report set does not have are passed over, so the common list above
    // can name more cells than one grid shows.
    for (const auto& [id, text] : cells)
        if (const int c = col(id); c > 0)
            fpsDetail->setText(c, row, text);
}

// Collects header and rows, hands them to SaveApplication, and on success brings the form in line
// with what was stored. Returns false without a message when there is no connection; a refused
// save shows its error and leaves the grid unchanged.
bool ApplyEditorForm::SaveApply()
{
    if (!MainConnection)
        return false;
    ApplyHeader h;
    h.id = txtfID->text();
    h.userId = txtfUserID->text();
    h.userName = txtfUserName->text();
    h.date = dstfDate->text();
    h.memo = txtfMemo->text();
    // The visible name decides: when it is blank the id is sent empty, whatever the hidden list
    // holds.
    if (cmbfQuitId)
        h.quitId = cmbfQuitName->currentText().trimmed().isEmpty() ? QString() : cmbfQuitId->currentText();
    // DTPReturnPlanDate is created together with txtPerson, so one test covers both. The same
    // holds below for uclSite, uclKeeper and uclActiveUser.
    if (txtPerson) {
        h.person = txtPerson->text();
        h.planDate = DTPReturnPlanDate->text();
    }
    if (uclDepart) {
        h.departmentName = uclDepart->TextName();
        h.departId = uclDepart->TextID();
    }
    if (uclSite) {
        // Clearing the site's name counts as clearing the site, even if the control still holds an
        // id.
        h.siteId = uclSite->TextName().trimmed().isEmpty() ? QString() : uclSite->TextID();
        h.keeperId = uclKeeper->TextID();
        h.activeUserId = uclActiveUser->TextID();
    }
    if (txtfShop)
        h.shop = txtfShop->text();
    // The columns are looked up once before the loop. Those the kind lacks give empty text through
    // cell().
    const int cAsset = col("dfAssetId"), cBar = col("dfBarCode"), cCost = col("dfCost"), cShop = col("dfShop"),
              cDep = col("dfOldDepartID"), cSite = col("dfOldSiteID"), cKeep = col("dfOldKeeperID"),
              cUser = col("dfOldActiveUserId");
    const auto cell = [this](int c, int r) { return c > 0 ? fpsDetail->getText(c, r) : QString(); };
    std::vector<ApplyRow> rows;
    const int n = fpsDetail->maxRows();
    rows.reserve(size_t(n));
    // Grid rows count from 1 and the vector from 0, so grid row r becomes rows[r - 1]. Column 1
    // holds the row's own key.
    for (int r = 1; r <= n; ++r) {
        ApplyRow row;
        row.key = fpsDetail->getText(1, r);
        row.assetId = cell(cAsset, r);
        row.barcode = cell(cBar, r);
        row.cost = cell(cCost, r);
        row.shop = cell(cShop, r);
        row.oldDepartId = cell(cDep, r);
        row.oldSiteId = cell(cSite, r);
        row.oldKeeperId = cell(cKeep, r);
        row.oldActiveUserId = cell(cUser, r);
        // A hidden row is one taken out of the application. It is still sent, marked as removed,
        // so that the save learns of it and the positions keep matching the grid.
        row.removed = fpsDetail->rowHidden(r);
        rows.push_back(row);
    }
    const ApplySaveResult saved = SaveApplication(*MainConnection, kind_, h, rows);
    if (!saved.ok) {
        ShowMessage(saved.error);
        // The focus goes to the likely cause: first a missing disposal method, then a date that is
        // empty or cannot be read. For other errors it stays where it was.
        if (cmbfQuitName && h.quitId.trimmed().isEmpty())
            cmbfQuitName->setFocus();
        else if (h.date.trimmed().isEmpty() || !ApplyDateFromText(h.date).isValid())
            dstfDate->setFocus();
        return false;
    }
    // Keeping the new id in both places makes the next save carry it, so it goes out as the same
    // application, and it lets the printout find its rows.
    txtfID->setText(saved.id);
    inPPID = saved.id;
    const int cFid = col("dfFID");
    // The returned keys run parallel to the rows sent, hidden ones included. With three rows and
    // the second hidden, row 3 takes keys[2]. Dropping hidden rows before this loop would move it
    // to row 2 and give it keys[1], so DropHiddenRows has to wait until afterwards.
    for (int r = 1; r <= n; ++r) {
        if (fpsDetail->rowHidden(r))
            continue;
        fpsDetail->setText(1, r, saved.keys[size_t(r - 1)]);
        if (cFid > 0)
            fpsDetail->setText(cFid, r, saved.id);
    }
    DropHiddenRows(*fpsDetail);
    rebuildIndex();
    return true;
}

// Operation 3 saves and 6 closes; other numbers do nothing. The test of the save button keeps an
// application opened for viewing from being saved by this route.
void ApplyEditorForm::OprationIt(int operation)
{
    if (operation == 3) {
        if (toolbarAction(QStringLiteral("save"))->isEnabled() && SaveApply())
            ShowSaved(this);
    } else if (operation == 6) {
        closeConfirmed();
    }
}

// Printing selects the rows by the application's id, so an application that was never saved has
// nothing to print and is refused with a message.
void ApplyEditorForm::onToolbar1(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("save")) {
        OprationIt(3);
    } else if (k == QLatin1String("print")) {
        if (txtfID->text().trimmed().isEmpty())
            ShowMessage(Tr2("请先保存数据！", "Please save data!"));
        else
            showPreview(QLatin1String(applyTextsOf(kind_).rowsKey), rowsCondition(txtfID->text().trimmed()));
    } else if (k == QLatin1String("excel")) {
        exportRows();
    } else {
        ShowMessage(QStringLiteral("未定义的Toolbar按钮事件被触发!"));
    }
}

// --- the list -------------------------------------------------------------------------------------

ApplyListForm::ApplyListForm(ApplyKind kind, QWidget* parent) : BillListFrame(applyListKind(kind), parent), kind_(kind)
{
    // Sets up three replaceable functions (preview, confirm, open editor), then the search fields,
    // and finally an empty result grid. Nothing is listed until Search runs.
    setObjectName(QLatin1String(applyListKind(kind).formName));
    fpSpread1 = &grid();
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };
    // Update needs no question and counts as confirmed; the other three steps each ask their own.
    confirm = [this](ApplyStep step) {
        switch (step) {
        case ApplyStep::Delete: return ConfirmDelete(this);
        case ApplyStep::Check: return ConfirmCheck(this);
        case ApplyStep::Execute: return ConfirmExecute(this);
        case ApplyStep::Update: break;
        }
        return true;
    };
    // With an empty id the editor opens as a new application and nothing is set on it. Otherwise
    // inPPID has to be set before startLoad, which does nothing while it is empty. The inner
    // function holds references to id and operation, so it may only run during the OpenBillWindow
    // call.
    openEditor = [this](const QString& id, int operation) {
        OpenBillWindow(QLatin1String(applyTextsOf(kind_).editorForm), this, [&](QWidget* form) {
            if (auto* editor = qobject_cast<ApplyEditorForm*>(form); editor && !id.isEmpty()) {
                editor->inPPFormOprClass = operation;
                editor->inPPID = id;
                editor->chkFlag = true;
                editor->startLoad();
            }
        });
    };

    QGridLayout* g = conditionGrid();
    // The running column lets the disposal method take columns 0 and 1 for Quit, so the dates
    // start at column 2 there and at 0 for the other kinds.
    int c = 0;
    if (kind == ApplyKind::Quit) {
        cmbfQuitName = new QComboBox(Frame1);
        cmbfQuitName->setObjectName(QStringLiteral("cmbfQuitName"));
        cmbfQuitId = new QComboBox(Frame1);
        cmbfQuitId->setObjectName(QStringLiteral("cmbfQuitId"));
        cmbfQuitId->hide();
        FillPairedLists(cmbfQuitName, cmbfQuitId, QStringLiteral("SELECT fQuitName, fQuitID FROM tQuitMode"), true);
        g->addWidget(applyCaption("报废方式", "Disposal", Frame1), 0, c++);
        g->addWidget(cmbfQuitName, 0, c++);
    }
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setEnabled(true); // a date is typed as well as picked
    dstfDate1 = new TAVIXuclDataSelect(Frame1);
    dstfDate1->setObjectName(QStringLiteral("dstfDate1"));
    dstfDate1->setEnabled(true);
    cmbfUserName = new QComboBox(Frame1);
    cmbfUserName->setObjectName(QStringLiteral("cmbfUserName"));
    // The blank first entry means any maker; searchCondition adds no term for it.
    cmbfUserName->addItem(QString());
    if (MainConnection) {
        const Recordset users = MainConnection->query(QStringLiteral("SELECT name FROM userid"));
        for (int r = 0; r < users.recordCount(); ++r)
            cmbfUserName->addItem(users.textAt(r, 0));
    }
    cmbfState = new QComboBox(Frame1);
    cmbfState->setObjectName(QStringLiteral("cmbfState"));
    // The position matters, not the text: searchCondition turns entries 1 to 3 into the stored
    // states 0 to 2, and entry 0 means no filter. New entries or another order would need a change
    // there.
    cmbfState->addItems({kind == ApplyKind::Repair ? QStringLiteral("态选择") : QString(), QStringLiteral("提交未审核"),
                         QStringLiteral("已审核"), QStringLiteral("已生效")});
    imgSearch = MakeImageToolButton("imgSearch", QStyle::SP_FileDialogContentsView, BillText("查询", "Search"), Frame1);
    g->addWidget(applyCaption("制单日期", "Create Date", Frame1), 0, c++);
    g->addWidget(dstfDate, 0, c++);
    g->addWidget(new QLabel(QStringLiteral("--"), Frame1), 0, c++);
    g->addWidget(dstfDate1, 0, c++);
    g->addWidget(applyCaption("制单人", "User", Frame1), 0, c++);
    g->addWidget(cmbfUserName, 0, c++);
    g->addWidget(new QLabel(QStringLiteral("申请单状态"), Frame1), 0, c++);
    g->addWidget(cmbfState, 0, c++);
    g->addWidget(imgSearch, 0, c++);
    connect(imgSearch, &QToolButton::clicked, this, [this] { Search(); });
    if (QAction* execute = toolbarAction(QStringLiteral("execute")))
        execute->setToolTip(QStringLiteral("转为正式单据"));

    FillGridFromReportSet(*fpSpread1, QLatin1String(applyTextsOf(kind).listKey), QStringLiteral(" where 1=2"));
    finishLoad();
}

// Each filled field adds one term and one value. The placeholders are matched by position, so a
// term and its value must be added together and in the same order. For Quit with only the second
// state chosen the result is " where x.fState = ? order by x.fDate, x.fID" with the value "1".
BoundStatement ApplyListForm::searchCondition() const
{
    // The list queries of Quit and Repair need the alias x before their columns; those of Lend and
    // Move take them bare.
    const QString x = kind_ == ApplyKind::Quit || kind_ == ApplyKind::Repair ? QStringLiteral("x.") : QString();
    QStringList terms;
    QVariantList values;
    // Without a connection a SQLite dialect stands in, so the condition can still be built. The
    // reference keeps the temporary object alive until the function ends.
    const Dialect& d = MainConnection ? MainConnection->dialect() : Dialect(Engine::Sqlite);
    if (cmbfQuitId && !cmbfQuitId->currentText().trimmed().isEmpty()) {
        terms << x + QStringLiteral("fQuitId = ?");
        values << cmbfQuitId->currentText();
    }
    if (const QDate from = dstfDate->date(); from.isValid()) {
        terms << x + QStringLiteral("fDate >= ?");
        values << d.dateParam(from);
    }
    // The upper bound is the day after the chosen one, exclusive, so times during the last day are
    // included. Choosing 31 March gives fDate < 1 April.
    if (const QDate to = dstfDate1->date(); to.isValid()) {
        terms << x + QStringLiteral("fDate < ?");
        values << d.dateParam(to.addDays(1));
    }
    if (!cmbfUserName->currentText().isEmpty()) {
        terms << x + QStringLiteral("fUserName = ?");
        values << cmbfUserName->currentText();
    }
    if (const int s = cmbfState->currentIndex(); s >= 1 && s <= 3) {
        terms << x + QStringLiteral("fState = ?");
        values << QString::number(s - 1);
    }
    BoundStatement where(terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and ")),
                         values);
    return where.append(QStringLiteral(" order by %1fDate, %1fID").arg(x));
}

// Runs for the search button and again after a check or execute, so the grid shows the stored
// state. The second date is tested only if the first one passes.
void ApplyListForm::Search()
{
    // A typed text that is no date is told and lists nothing, rather than
    // listing as though the box were empty.
    if (!dstfDate->checkDate(true) || !dstfDate1->checkDate(true))
        return;
    FillGridFromReportSet(*fpSpread1, QLatin1String(applyTextsOf(kind_).listKey), searchCondition(), ReportFillOptions{});
}

// Row 0 means the list has no row to act on and gives an empty id. Otherwise the id is read from
// column 1, from the active row or, failing that, the first.
QString ApplyListForm::activeId() const
{
    const int row = activeRowOrFirst();
    return row == 0 ? QString() : fpSpread1->getText(1, row).trimmed();
}

void ApplyListForm::openActive(int operation)
{
    if (activeRowOrFirst() == 0) {
        ShowNoDataToUpdate(this);
        return;
    }
    openEditor(activeId(), operation);
}

// Exit, add, view, print and excel are answered first, as they need neither a connection nor a
// state here. The remaining steps go through a fixed sequence: an id, the stored state, the gate
// for that state, the user's consent, and only then the change.
void ApplyListForm::onButton(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("exit")) {
        close();
        return;
    }
    if (k == QLatin1String("add")) {
        openEditor(QString(), 0);
        return;
    }
    if (k == QLatin1String("view")) {
        openActive(7);
        return;
    }
    if (k == QLatin1String("print")) {
        frm_Prt_PrintView view(this);
        view.inPPSpreadGrid = fpSpread1;
        view.inPPGridGetMode = 0;
        showPreview(view);
        return;
    }
    if (k == QLatin1String("excel")) {
        exportGrid();
        return;
    }
    if (!MainConnection)
        return;
    const QString id = activeId();
    if (id.isEmpty()) {
        // An empty list: nothing to delete; the other steps answer as the open routine does.
        if (k != QLatin1String("delete"))
            ShowNoDataToUpdate(this);
        return;
    }
    // The state read now from the database, never the text in the grid.
    bool ok = true;
    // The flag tells a failed read apart from whatever state text comes back, so a database error
    // is not passed to the gate as if it were a state.
    const QString state = ReadApplyState(*MainConnection, kind_, id, &ok);
    if (!ok) {
        ShowError(MainConnection->lastError(), QString(), this);
        return;
    }
    // An unknown key falls through to Execute here, so the key test that follows must stay ahead
    // of any use of step.
    const ApplyStep step = k == QLatin1String("update") ? ApplyStep::Update
                           : k == QLatin1String("delete") ? ApplyStep::Delete
                           : k == QLatin1String("check")  ? ApplyStep::Check
                                                          : ApplyStep::Execute;
    if (k != QLatin1String("update") && k != QLatin1String("delete") && k != QLatin1String("check")
        && k != QLatin1String("execute")) {
        ShowMessage(QStringLiteral("未定义的Toolbar按钮事件被触发!"));
        return;
    }
    // An empty message means the step is allowed in this state. The gate comes before the
    // question, so the user is not asked to confirm something that is then refused.
    if (const QString refused = ApplyGateMessage(step, state); !refused.isEmpty()) {
        ShowMessage(refused);
        return;
    }
    if (step == ApplyStep::Update) {
        // Any operation other than 7 leaves the editor open for changes; 2 is the one used for
        // modifying.
        openActive(2);
        return;
    }
    if (!confirm(step))
        return;
    QString error;
    if (step == ApplyStep::Delete) {
        if (!DeleteApplication(*MainConnection, kind_, id, &error)) {
            ShowMessage(error);
            return;
        }
        // Only the deleted row is taken out of the grid, without a new search, so the rest of the
        // list stays as it was.
        fpSpread1->deleteRows(activeRowOrFirst(), 1);
        return;
    }
    if (step == ApplyStep::Check) {
        if (!AuditApplication(*MainConnection, kind_, id, &error))
            ShowMessage(error);
        // The list is read again even after a refused check, so that it shows what is stored now.
        Search();
        return;
    }
    // An execution can succeed and still pass over some assets; those are named in a message, one
    // per line. lastSkipped is set before the result is judged, so it reflects the latest
    // execution even when that failed.
    const ApplyExecuteResult r = ExecuteApplication(*MainConnection, kind_, id);
    lastSkipped = r.skipped;
    if (!r.ok)
        ShowMessage(r.error);
    else if (!r.skipped.isEmpty())
        ShowMessage(Tr2("以下资产已不能执行此申请，已跳过：\n%1", "These assets can no longer take this action and were passed over:\n%1")
                        .arg(r.skipped.join(QLatin1Char('\n'))));
    Search();
}

// The four names ending in Det must match the editorForm texts at the top, because openEditor
// finds the editor by that name. This has to run before the first such window is opened.
void RegisterApplicationForms()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bus_AssetQuitApply"), FormKind::MdiChild, [](QWidget* p) { return new frm_Bus_AssetQuitApply(p); });
    forms.add(QStringLiteral("frm_Bus_AssetLendApply"), FormKind::MdiChild, [](QWidget* p) { return new frm_Bus_AssetLendApply(p); });
    forms.add(QStringLiteral("frm_Bus_AssetMoveApply"), FormKind::MdiChild, [](QWidget* p) { return new frm_Bus_AssetMoveApply(p); });
    forms.add(QStringLiteral("frm_Bus_AssetRepairApply"), FormKind::MdiChild,
              [](QWidget* p) { return new frm_Bus_AssetRepairApply(p); });
    forms.add(QStringLiteral("frm_Bus_AssetQuitApplyDet"), FormKind::MdiChild,
              [](QWidget* p) { return new frm_Bus_AssetQuitApplyDet(p); });
    forms.add(QStringLiteral("frm_Bus_AssetLendApplyDet"), FormKind::MdiChild,
              [](QWidget* p) { return new frm_Bus_AssetLendApplyDet(p); });
    forms.add(QStringLiteral("frm_Bus_AssetMoveApplyDet"), FormKind::MdiChild,
              [](QWidget* p) { return new frm_Bus_AssetMoveApplyDet(p); });
    forms.add(QStringLiteral("frm_Bus_AssetRepairApplyDet"), FormKind::MdiChild,
              [](QWidget* p) { return new frm_Bus_AssetRepairApplyDet(p); });
}

} // namespace temvora
