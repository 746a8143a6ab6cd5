// The stock-check plan editor (see the header).
#include "terminal/frm_Bus_StockCheck.h"

#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclAuditorSelect.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/ControlsByTag.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "register/ExtendAttributes.h"
#include "reportdef/RptSetGrid.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "terminal/StockCheckStore.h"
#include "terminal/StockCheckWidgets.h"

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
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

using security::Tr2;

// This definition decides the grid's columns, both for the empty grid of a new plan and for the
// rows LoadMe fetches, so the two always share one layout.
const QString PlanKey = QStringLiteral("RS05000034");

// A positive resource number is also stored as a bracketed Tag, so 30401 would give "[30401]". The
// calls below pass 0 because their texts are already chosen by language.
QLabel* label(QWidget* parent, const char* name, const QString& text, int resource)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (resource > 0)
        l->setProperty("Tag", QStringLiteral("[%1]").arg(resource));
    return l;
}

} // namespace

// Builds the controls, then gives the grid its columns before anything looks one up, loads the
// choices, and applies language, keys and theme. It ends as a new plan by the signed-in user;
// LoadMe replaces that with a stored one.
frm_Bus_StockCheck::frm_Bus_StockCheck(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bus_StockCheck"));
    setWindowTitle(Tr2("新建盘点", "New Inventory"));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddToolbarButton(Toolbar1, QStringLiteral("add"), QStringLiteral("新增"), QStringLiteral("[30401]"));
    AddToolbarButton(Toolbar1, QStringLiteral("save"), QStringLiteral("保存"), QStringLiteral("[30403]"));
    AddToolbarButton(Toolbar1, QStringLiteral("cancel"), QStringLiteral("取消"), QStringLiteral("[30404]"));
    AddToolbarButton(Toolbar1, QStringLiteral("delete"), QStringLiteral("删除"), QStringLiteral("[30405]"));
    AddToolbarButton(Toolbar1, QStringLiteral("exit"), QStringLiteral("退出"), QStringLiteral("[30406]"));
    connect(Toolbar1, &QToolBar::actionTriggered, this,
            [this](QAction* a) { Toolbar1_ButtonClick(ToolbarKeyOf(a)); });

    Label1 = new QLabel(Tr2("新建盘点", "Asset Inventory"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label1->setFont(big);

    Frame1 = new QGroupBox(Tr2("基本信息", "Basic Information"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbfMainTitle = new QComboBox(Frame1);
    cmbfMainTitle->setObjectName(QStringLiteral("cmbfMainTitle"));
    // clearTemp and setEditable reach controls by the words in their Tag, not by name, so a
    // control added to this form joins in only through its Tag. The theme box has no temp word,
    // unlike the boxes that follow.
    cmbfMainTitle->setProperty("Tag", QStringLiteral("|save|"));
    cmbfMainTitle->setEditable(true);
    txtfName = StockCheckTextBox(Frame1, "txtfName", "|save|temp|enabled");
    txtfUserName = StockCheckTextBox(Frame1, "txtfUserName", "|save|temp|enabled");
    txtfUserID = StockCheckTextBox(Frame1, "txtfUserID", "|save|temp|");
    txtfCheckID = StockCheckTextBox(Frame1, "txtfCheckID", "|save|temp|");
    txtfUserID->hide();
    txtfCheckID->hide();
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setProperty("Tag", QStringLiteral("|save|temp|enabled"));
    dstfDate->setEnabled(true);
    uclAuditor = new uclAuditorSelect(Frame1);
    uclAuditor->setObjectName(QStringLiteral("uclAuditor"));
    uclAuditor->setProperty("Tag", QStringLiteral("|save|temp|enabled|"));
    uclAuditor->setTagID(QStringLiteral("fAuditorId"));
    chkIsOver = new QCheckBox(Tr2("结案", "Check"), Frame1);
    chkIsOver->setObjectName(QStringLiteral("chkIsOver"));

    lblTitle = label(Frame1, "lblTitle", Tr2("盘点主题", "Inventory Theme"), 0);
    lblName = label(Frame1, "lblName", Tr2("本次盘点说明", "Inventory Description"), 0);
    lblUser = label(Frame1, "lblUser", Tr2("盘点人", "User"), 0);
    lblDate = label(Frame1, "lblDate", Tr2("盘点日期", "Inventory Date"), 0);
    lblAuditor = label(Frame1, "lblAuditor", Tr2("审核人", "Auditor"), 0);
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(lblTitle, 0, 0);
    grid->addWidget(cmbfMainTitle, 0, 1);
    grid->addWidget(lblDate, 0, 2);
    grid->addWidget(dstfDate, 0, 3);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(txtfName, 1, 1, 1, 3);
    grid->addWidget(lblUser, 2, 0);
    grid->addWidget(txtfUserName, 2, 1);
    grid->addWidget(lblAuditor, 2, 2);
    grid->addWidget(uclAuditor, 2, 3);
    grid->addWidget(chkIsOver, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    Frame2 = new QGroupBox(Tr2("盘点明细", "Search Result"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    fpsCheckDetail = new SpreadGrid(Frame2);
    fpsCheckDetail->setObjectName(QStringLiteral("fpsCheckDetail"));
    cmdAddSub = new QPushButton(Tr2("选择资产", "Add Assets"), Frame2);
    cmdAddSub->setObjectName(QStringLiteral("cmdAddSub"));
    cmdReduceSub = new QPushButton(Tr2("移除资产", "Remove Asset"), Frame2);
    cmdReduceSub->setObjectName(QStringLiteral("cmdReduceSub"));
    connect(cmdAddSub, &QPushButton::clicked, this, [this] { cmdAddSub_Click(); });
    connect(cmdReduceSub, &QPushButton::clicked, this, [this] { cmdReduceSub_Click(); });
    // Widens each button 16 pixels beyond its hint, so a hint of 80 gives a minimum of 96.
    for (QPushButton* b : {cmdAddSub, cmdReduceSub})
        b->setMinimumWidth(b->sizeHint().width() + 16);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddSub);
    buttons->addWidget(cmdReduceSub);
    buttons->addStretch();
    auto* detail = new QVBoxLayout(Frame2);
    detail->addLayout(buttons);
    detail->addWidget(fpsCheckDetail, 1);

    uclProgressWithCaption1 = HiddenProgress<uclProgressWithCaption>(this, "uclProgressWithCaption1");
    if (IsEnglish)
        uclProgressWithCaption1->setCaption(QStringLiteral("Loading now,please waitting..."));
    stackForm(this, Toolbar1, Label1, uclProgressWithCaption1);

    // No row can meet this condition, so only the columns are set up. AddAssetIds later finds its
    // columns by ID and relies on them being there.
    FillGridFromReportSet(*fpsCheckDetail, PlanKey, QStringLiteral(" where 1=2"));
    uclAuditor->outFFInitMe();
    // The form can be built without a connection; the theme list then stays empty, and the methods
    // that use the store return early.
    if (MainConnection)
        FillMainTitleCombo(cmbfMainTitle, *MainConnection);
    ApplyLanguage(this);
    ShowKeysInToolTips(Toolbar1, {{QStringLiteral("add"), CtrlKey(Qt::Key_Insert)},
                                  {QStringLiteral("update"), PlainKey(Qt::Key_F2)},
                                  {QStringLiteral("save"), CtrlKey(Qt::Key_Return)},
                                  {QStringLiteral("cancel"), PlainKey(Qt::Key_Escape)},
                                  {QStringLiteral("delete"), CtrlKey(Qt::Key_Delete)},
                                  {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}});
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    // Taken after the language was applied and before a row count is added, so it is the plain
    // title that each later count is appended to.
    frameCaption_ = Frame2->title();
    setSignedInUser();
    ReflashCaption(fpsCheckDetail, frameCaption_);
    ApplyFormTheme(this);
    SetFrameBackColor(Frame1);
    SetFrameBackColor(Frame2);
    SetCheckBoxBackColor(chkIsOver);
    SetGridTheme(fpsCheckDetail);
    resize(820, 600);
    // A child window of the main window fills its area: at the normal size the
    // wider English layout would hang off its left edge.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QAction* frm_Bus_StockCheck::button(const QString& key) const { return ToolbarButton(Toolbar1, key); }

// Columns are found by their ID in the definition, so most of the filling does not depend on their
// order; SavePlan and the remove button address columns 1 to 3 by number.
int frm_Bus_StockCheck::col(const char* id) const { return FindSpreadColByID(*fpsCheckDetail, QString::fromLatin1(id)); }

void frm_Bus_StockCheck::setSignedInUser()
{
    txtfUserID->setText(CurrentUserId);
    txtfUserName->setText(CurrentUserName);
}

void frm_Bus_StockCheck::clearTemp()
{
    SetControlsByTag(this, TagClear, QStringLiteral("|temp|"));
}

// Resets the title itself, because ReflashCaption leaves it untouched when the grid has no rows.
void frm_Bus_StockCheck::emptyGrid()
{
    fpsCheckDetail->setMaxRows(0);
    Frame2->setTitle(frameCaption_);
}

void frm_Bus_StockCheck::setEditable(bool on) { SetControlsByTag(this, TagEnable, QStringLiteral("|enabled|"), on); }

// closed_ is the state that CanOperate tests before a save; the buttons only mirror it. Change it
// through this method so that the two do not drift apart.
void frm_Bus_StockCheck::setClosedState(bool closed)
{
    closed_ = closed;
    cmdAddSub->setEnabled(!closed);
    cmdReduceSub->setEnabled(!closed);
    if (QAction* save = button(QStringLiteral("save")))
        save->setEnabled(!closed);
}

// Builds the title from the plain caption, not from the one showing: 12 rows give the caption
// followed by "(12)", and a later call replaces that number without adding a second one. An empty
// or null grid changes nothing.
void frm_Bus_StockCheck::ReflashCaption(SpreadGrid* grid, const QString& caption)
{
    if (grid && grid->maxRows() > 0)
        Frame2->setTitle(caption + QStringLiteral("(") + QString::number(grid->maxRows()) + QStringLiteral(")"));
}

// Shows a stored plan: header first, then auditor, closed state and detail rows. An ID with no
// record is not an error; the form turns into a new, open plan by the signed-in user and the
// result is true. False means no connection, a failed query or a failed fill of the grid.
bool frm_Bus_StockCheck::LoadMe(const QString& checkId)
{
    txtfCheckID->setText(checkId);
    if (!MainConnection)
        return false;
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fCheckID, fMainTitle, fName, fUserID, fUserName, fDate, fAuditorId, fIsOver FROM "
                       "tStockCheck WHERE fCheckID = ?"),
        {checkId});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QStringLiteral("LoadMe"), this);
        return false;
    }
    // Only after the query has worked, so a failed one leaves the rows on screen as they were.
    emptyGrid();
    if (rs.recordCount() == 0) {
        // Drops the ID that was not found, so that it is not left behind as the ID of the new
        // plan.
        txtfCheckID->clear();
        setSignedInUser();
        setClosedState(false);
        return true;
    }
    showStoredHeader(rs);
    uclAuditor->setTextID(rs.text(QStringLiteral("fAuditorId")));
    // Any value other than 0 counts as closed and locks the save button and both asset buttons.
    const bool closed = rs.integer(QStringLiteral("fIsOver")) != 0;
    chkIsOver->setChecked(closed);
    setClosedState(closed);
    // The ID travels as a bound value, and the order by fSubCheckID gives the rows the same
    // sequence at each load.
    const ReportFillResult fill = FillGridFromReportSet(
        *fpsCheckDetail, PlanKey, BoundStatement(QStringLiteral(" where fCheckID = ? order by fSubCheckID"), {checkId}),
        ReportFillOptions());
    ReflashCaption(fpsCheckDetail, frameCaption_);
    return fill.ok;
}

// The gate in front of each action. A save is checked field by field and stops at the first one
// that is lacking, while cancel, delete and exit depend on the user's answer to a question.
// Adding, editing and the initial state pass without a test.
bool frm_Bus_StockCheck::CanOperate(int state)
{
    switch (state) {
    case ModeSave:
        if (closed_)
            return false; // a closed plan is never written from here, not even by a key
        if (txtfName->text().trimmed().isEmpty()) {
            MessageRequest box;
            box.parent = this;
            box.text = ResString(30634);
            ShowMessage(box);
            txtfName->setFocus();
            return false;
        }
        if (dstfDate->text().trimmed().isEmpty()) {
            MessageRequest box;
            box.parent = this;
            box.text = ResString(30635);
            ShowMessage(box);
            dstfDate->setFocus();
            return false;
        }
        if (!dstfDate->checkDate(true))
            return false;
        // Both parts are needed: a name without an ID behind it is refused, because SavePlan
        // stores the auditor by ID.
        if (uclAuditor->TextName().trimmed().isEmpty() || uclAuditor->TextID().isEmpty()) {
            ShowMessage(Tr2("请选择审核人！", "Please choose the auditor!"));
            return false;
        }
        return true;
    case ModeCancel:
        return ConfirmCancel(this);
    case ModeDelete:
        return ConfirmDelete(this);
    case ModeExit:
        return ConfirmExit(this);
    default:
        return true;
    }
}

// Carries out one form mode once CanOperate agrees. The mode is recorded at the end, so a refused
// action, an exit or an unknown value leaves inPPFormOprClass as it was.
void frm_Bus_StockCheck::OprationIt(int state)
{
    if (!CanOperate(state))
        return;
    switch (state) {
    case ModeAdding:
        clearTemp();
        emptyGrid();
        chkIsOver->setChecked(false);
        // Without this, adding after a closed plan would leave the save and asset buttons disabled
        // and CanOperate would refuse the new plan.
        setClosedState(false);
        setEditable(true);
        // Must follow clearTemp: the user boxes carry the temp word as well, so the signed-in user
        // has to be filled in again.
        setSignedInUser();
        break;
    case ModeEditing:
        setEditable(true);
        break;
    case ModeSave:
        setEditable(false);
        if (SavePlan())
            ShowSaved(this);
        break;
    case ModeExit:
        close();
        return;
    case ModeCancel:
    case ModeDelete:
    case ModeInitial:
        // The grid goes with the header: its rows belong to the plan just left.
        clearTemp();
        emptyGrid();
        setClosedState(false);
        setEditable(false);
        break;
    default:
        return;
    }
    inPPFormOprClass = state;
}

// Collects header and rows from the screen, hands them to the store in one call and, when that
// succeeds, writes the resulting IDs back. Each other outcome shows its message and returns false
// before any field or cell is changed.
bool frm_Bus_StockCheck::SavePlan()
{
    if (!MainConnection)
        return false;
    StockCheckHeader header = headerOnScreen();
    header.auditorId = uclAuditor->TextID();
    header.isOver = chkIsOver->isChecked();
    // Filled in grid order, so grid row r sits at rows[r - 1]; the write-back after the save
    // depends on this match.
    std::vector<StockPlanRow> rows;
    const int n = fpsCheckDetail->maxRows();
    rows.reserve(size_t(n));
    for (int r = 1; r <= n; ++r)
        rows.push_back({GetSpreadCell(*fpsCheckDetail, 1, r).toString().trimmed(),
                        GetSpreadCell(*fpsCheckDetail, 2, r).toString().trimmed()});
    // An empty plan would otherwise give the bar a maximum of 0.
    uclProgressWithCaption1->setMaxValue(qMax(1, n));
    uclProgressWithCaption1->setValue(0);
    uclProgressWithCaption1->show();
    // Lets the bar appear before the save, which runs on this same thread and keeps the window
    // from repainting.
    QApplication::processEvents();
    QString error;
    const StockSaveStatus status = SaveStockCheckPlan(*MainConnection, header, rows, &error);
    uclProgressWithCaption1->hide();
    switch (status) {
    case StockSaveStatus::Saved:
        break;
    case StockSaveStatus::NotFound:
        ShowRecordNotFound(this);
        return false;
    case StockSaveStatus::Closed:
        security::Inform(this, Tr2("该盘点已结案，不能修改！", "The check is closed and cannot be changed!"));
        return false;
    case StockSaveStatus::Failed:
        ShowError(error, QString(), this);
        return false;
    }
    // The IDs have to be on screen because the next save reads column 1 again and the remove
    // button uses it as its key. Skipping this would send the old values with the rows.
    txtfCheckID->setText(header.checkId);
    for (int r = 1; r <= n; ++r) {
        SetSpreadCell(*fpsCheckDetail, 1, r, rows[size_t(r - 1)].subCheckId);
        SetSpreadCell(*fpsCheckDetail, 3, r, header.checkId);
    }
    // A plan saved with the box ticked is locked at once, without being loaded again.
    if (header.isOver)
        setClosedState(true);
    // Offers a newly typed theme for later plans, but adds neither an empty entry nor one that is
    // already listed.
    if (cmbfMainTitle->findText(header.mainTitle) < 0 && !header.mainTitle.isEmpty())
        cmbfMainTitle->addItem(header.mainTitle);
    return true;
}

// Exit goes through OprationIt, so the button asks for the same confirmation as the Ctrl+End key.
void frm_Bus_StockCheck::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QStringLiteral("save"))
        OprationIt(ModeSave);
    else if (k == QStringLiteral("exit"))
        OprationIt(ModeExit);
    else if (k == QStringLiteral("add") || k == QStringLiteral("cancel") || k == QStringLiteral("delete")
             || k == QStringLiteral("view") || k == QStringLiteral("update"))
        return;
    else
        ShowMessage(QStringLiteral("??"));
}

// Joins the fixed status test with whichever of the two restrictions is set. With both set the
// text reads "fUseStatus<>'3' And (department clause) And (style clause)"; a blank one is left
// out, so no dangling And appears.
QString frm_Bus_StockCheck::PickCondition() const
{
    QString condition = QStringLiteral("fUseStatus<>'3'");
    for (const QString* clause : {&DepartRestrictSql, &StyleRestrictSql})
        if (!clause->trimmed().isEmpty())
            condition += QStringLiteral(" And ") + RestrictClauseFor(*clause, QString());
    return condition;
}

void frm_Bus_StockCheck::cmdAddSub_Click()
{
    frm_Comm_PowerSearchNew picker(this);
    picker.inPPrptSetID = QStringLiteral("RS05000010");
    picker.inPPIsMultiSelect = true;
    picker.inPPIsClassRtn = true;
    picker.inPPOtherCondition = PickCondition();
    picker.exec();
    // No result object means that nothing was chosen, and the plan stays as it is.
    if (!picker.OutPPIDClass)
        return;
    QStringList ids;
    for (const cls_Comm_ResultPro& item : *picker.OutPPIDClass)
        ids << item.IDString;
    AddAssetIds(ids);
}

// Appends the chosen assets to the grid, reading their details in batches of up to 50 IDs. For 120
// IDs that makes three look-ups of 50, 50 and 20, counted in lookups_. The rows are on screen
// only; SavePlan is what sends them to the store.
void frm_Bus_StockCheck::AddAssetIds(const QStringList& ids)
{
    lookups_ = 0;
    if (!MainConnection || ids.isEmpty())
        return;
    // The loop below processes events, so a click on these controls could otherwise start another
    // action while the grid is being filled.
    Toolbar1->setEnabled(false);
    cmdAddSub->setEnabled(false);
    cmdReduceSub->setEnabled(false);
    const bool hadRows = fpsCheckDetail->maxRows() > 0;
    uclProgressWithCaption1->setMaxValue(int(ids.size()));
    uclProgressWithCaption1->setValue(0);
    uclProgressWithCaption1->show();
    const int cAsset = col("dfAssetId"), cBar = col("dfBarCode"), cName = col("dfStoreSiteName_theory"),
              cNo = col("dfStoreSiteNo_theory"), cSpec = col("dfModSpec"), cSite = col("dfStoreId_theory");
    QString error;
    QStringList batch;
    for (int i = 0; i < ids.size() && error.isEmpty(); ++i) {
        QApplication::processEvents();
        uclProgressWithCaption1->setValue(i + 1);
        batch << ids[i];
        // Goes on collecting until the batch holds 50 IDs or the last ID has been added; the
        // second test is what sends a short final batch.
        if (batch.size() < 50 && i + 1 < ids.size())
            continue;
        // One mark for each ID: three IDs give "IN (?,?,?)" with the values in the same order. The
        // text is completed by a single arg call with both parts, so a percent sign inside a
        // restriction is not taken for a placeholder.
        QStringList marks;
        QVariantList values;
        for (const QString& id : batch) {
            marks << QStringLiteral("?");
            values << id;
        }
        // The picker offered only these; the look-up holds to the same scope.
        const Recordset rs = MainConnection->query(
            QStringLiteral("SELECT fAssetId, fBarCode, fStoreSiteName, fStoreSiteNo, fModSpec, fStoreSiteId FROM "
                           "v_AssetsStock WHERE fAssetId IN (%1) AND %2")
                .arg(marks.join(QLatin1Char(',')), PickCondition()),
            values);
        ++lookups_;
        batch.clear();
        // A failed look-up ends the loop but keeps the rows of earlier batches; the message waits
        // until the controls are usable again.
        if (!rs.isOpen()) {
            error = rs.error();
            break;
        }
        // Rows come from what the look-up returned, not from the list of IDs, so an ID outside the
        // permitted scope adds nothing.
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString assetId = rs.textAt(r, 0);
            int found = 0;
            // When the grid held rows at the start, an asset already listed is passed over and
            // keeps its present row.
            if (hadRows && FindSpreadRowByValue(*fpsCheckDetail, cAsset, assetId, found))
                continue;
            // Grid rows count from 1 and record rows from 0, so the new row is the old count plus
            // one.
            const int row = fpsCheckDetail->maxRows() + 1;
            fpsCheckDetail->setMaxRows(row);
            fpsCheckDetail->setRow(row);
            SetSpreadCell(*fpsCheckDetail, cAsset, row, assetId);
            SetSpreadCell(*fpsCheckDetail, cBar, row, rs.textAt(r, 1));
            SetSpreadCell(*fpsCheckDetail, cName, row, rs.textAt(r, 2));
            SetSpreadCell(*fpsCheckDetail, cNo, row, rs.textAt(r, 3));
            SetSpreadCell(*fpsCheckDetail, cSpec, row, rs.textAt(r, 4));
            // Written only when the column look-up gave a usable number; the other columns are
            // taken as present in the definition.
            if (cSite > 0)
                SetSpreadCell(*fpsCheckDetail, cSite, row, rs.textAt(r, 5));
        }
    }
    uclProgressWithCaption1->hide();
    Toolbar1->setEnabled(true);
    // Restores the asset buttons according to the plan's state; simply switching them on would
    // open a closed plan to changes.
    setClosedState(closed_);
    ReflashCaption(fpsCheckDetail, frameCaption_);
    if (!error.isEmpty())
        ShowError(error, QString(), this);
}

// Removes the active row, or the last one when no valid row is active. The store is asked first,
// and the grid row goes only after it reports Removed, so a row that was already processed stays
// visible.
void frm_Bus_StockCheck::cmdReduceSub_Click()
{
    if (fpsCheckDetail->maxRows() < 1 || !MainConnection)
        return;
    int row = fpsCheckDetail->activeRow();
    if (row < 1 || row > fpsCheckDetail->maxRows())
        row = fpsCheckDetail->maxRows();
    fpsCheckDetail->setRow(row);
    // Read before the question is shown, so the key and the row number belong to the same line.
    const QString key = GetSpreadCell(*fpsCheckDetail, 1, row).toString().trimmed();
    if (!ConfirmDelete(this))
        return;
    QString error;
    switch (RemoveStockCheckRow(*MainConnection, key, &error)) {
    case StockRemoveStatus::Removed:
        break;
    case StockRemoveStatus::Processed:
        security::Inform(this, Tr2("该资产已做过盘点处理，不能移除！", "The asset has been processed and cannot be removed!"));
        return;
    case StockRemoveStatus::Failed:
        ShowError(error, QString(), this);
        return;
    }
    fpsCheckDetail->deleteRows(row, 1); // the row count drops with it
    // Needed when the last row goes: ReflashCaption skips an empty grid, and the title would keep
    // its "(1)".
    Frame2->setTitle(frameCaption_);
    ReflashCaption(fpsCheckDetail, frameCaption_);
}

// Maps a key to a form mode and runs it, with -1 standing for no match. A matched key is consumed
// even if CanOperate refuses the action, so it does not reach the focused control as well.
bool frm_Bus_StockCheck::formKey(QKeyEvent* event)
{
    int state = -1;
    if (CtrlKey(Qt::Key_Insert).matches(event))
        state = ModeAdding;
    else if (FormKey{Qt::Key_F2, Qt::NoModifier, true}.matches(event))
        state = ModeEditing;
    else if (CtrlKey(Qt::Key_Return).matches(event))
        state = ModeSave;
    else if (FormKey{Qt::Key_Escape, Qt::NoModifier, true}.matches(event))
        state = ModeCancel;
    else if (CtrlKey(Qt::Key_Delete).matches(event))
        state = ModeDelete;
    else if (CtrlKey(Qt::Key_End).matches(event))
        state = ModeExit;
    if (state < 0)
        return false;
    OprationIt(state);
    return true;
}

} // namespace temvora
