// The lending bill editor.
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "formkit/CommandIcons.h"

#include "basedata/TreeSelectButtons.h"
#include "controls/uclAuditorSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/FormKeys.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "transactions/common/BillEditorParts.h"
#include "transactions/lending/LendBill.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

using security::Tr2;

namespace {

// Edits one lending bill in a header, for borrower, department, dates and auditor, and a grid with
// one row per asset. The caller sets the public strings and then calls applyStyle, which picks
// lending or return mode and loads a stored bill's rows. Rows arrive by typed barcode, by
// takeAsset or from a scan file, and each path writes the same numbered grid columns. SaveLendBill
// reads those cells back and passes them with the header to the storage function. The asset index
// must match the grid, since the duplicate tests rely on it, so code that empties or refills the
// grid calls rebuildIndex.
const QString LendPrintForm = QStringLiteral("frm_Prt_PrintLendBill");
const QString LendRowsKey = QStringLiteral("RS05000018");

// The first string of each button is the key that onToolbar1 and toolbarAction look up, so
// renaming one here means renaming it there too.
const BillEditorKind& lendKind()
{
    static const BillEditorKind k{
        "frm_Bas_Lendreportlist", "借用单", "Bill of Check Out", "基本信息", "Basic Information", "借用单",
        "Bill of Check Out", "fpSpread1",
        {{"returnSingle", "单个归还", "Check In Single", 0, QStyle::SP_ArrowBack},
         {"returnAll", "全部归还", "Check In All", 0, QStyle::SP_MediaSeekBackward},
         {"save", "保存单据", "Save Bill", 0, QStyle::SP_DialogSaveButton},
         {"print", "打印单据", "", 0, PrinterPicture},
         {"cancel", "取消", "Cancel", 0, QStyle::SP_DialogCancelButton},
         {"delete", "删除单据", "Delete the List", 0, QStyle::SP_TrashIcon},
         {"exit", "退出", "Exit", 0, QStyle::SP_DialogCloseButton}},
        LendingTerminalButtons(), false};
    return k;
}

// The order is a contract: the rest of the editor addresses cells by 1-based position, so asset is
// 2, barcode 5, lend date 10, plan date 11 and return flag 13. A column inserted in the middle
// shifts every number after it, assetIdCol included.
const std::vector<BillColumn>& lendColumns()
{
    static const std::vector<BillColumn> c = {
        {"ID", "ID", 0, "dfid"},
        {"资产编号", "Asset ID", 10, "dfAssetId"},
        {"借用编号", "Lend No", 0, "dflendlist"},
        {"序列号", "SN", 15, "dfserial"},
        {"条码", "Barcode", 10, "dfbarcode"},
        {"资产名称", "StyleNo", 15, "dfmodspec"},
        {"使用年限", "Use Year", 10, "dffixyears"},
        {"借用人", "Lend Man", 10, "dfperson"},
        {"借用部门", "Lend Department", 15, "dfdepartmentname"},
        {"借出日期", "Lend Date", 18, "dflenddate"},
        {"预计归还日期", "Plan GiveBack Date", 18, "dfreturnplandate"},
        {"归还日期", "GiveBack Date", 0, "dfreturndate"},
        {"归还", "GiveBack", 10, "dfreturnflag"},
        {"制单人ID", "Bill Man ID", 0, "dfuserid"},
        {"录入人姓名", "Bill Man", 10, "dfusername"},
        {"录入时间", "Bill Date", 10, "dfdate"},
    };
    return c;
}

// An unset date becomes empty cell text, which is how a bill without a planned return date is
// shown.
QString lendDay(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

frm_Bas_Lendreportlist::frm_Bas_Lendreportlist(QWidget* parent) : BillEditorFrame(lendKind(), parent)
{
    fpSpread1 = &grid();
    lablendList = Label1;
    // Takes the title's font and alignment because applyStyle shows one of the two labels and
    // hides the other.
    labReturn = new QLabel(Tr2("归还", "Check In"), this);
    labReturn->setObjectName(QStringLiteral("labReturn"));
    labReturn->setFont(Label1->font());
    labReturn->setAlignment(Label1->alignment());
    labReturn->hide();
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertWidget(2, labReturn);
    // Held as a replaceable function, so imgAsset_Click does not depend on one particular picker
    // window.
    pickOneAsset = [](QWidget* owner, const QString& statement) { return PickOneAsset(owner, statement); };

    cmbPerson = new QComboBox(Frame1);
    cmbPerson->setObjectName(QStringLiteral("cmbPerson"));
    cmbPerson->setEditable(true);
    uclDepartmentSelect1 = new uclDepartmentSelect(Frame1);
    uclDepartmentSelect1->setObjectName(QStringLiteral("uclDepartmentSelect1"));
    DTPLendDate = MakeLendDateBox("DTPLendDate", Frame1);
    DTPReturnPlanDate = MakeOptionalDateBox("DTPReturnPlanDate", Frame1);
    uclAuditor = new uclAuditorSelect(Frame1);
    uclAuditor->setObjectName(QStringLiteral("uclAuditor"));
    txtSerial = new QLineEdit(Frame1);
    txtSerial->setObjectName(QStringLiteral("txtSerial"));
    txtSerial->hide();
    QGridLayout* g = headerGrid();
    g->addWidget(new QLabel(Tr2("借用人", "Lender"), Frame1), 0, 0);
    g->addWidget(cmbPerson, 0, 1);
    g->addWidget(new QLabel(Tr2("部门", "Department"), Frame1), 0, 2);
    g->addWidget(uclDepartmentSelect1, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("审核人"), Frame1), 0, 4);
    g->addWidget(uclAuditor, 0, 5);
    g->addWidget(new QLabel(Tr2("借用日期", "Date Of Check Out"), Frame1), 1, 0);
    g->addWidget(DTPLendDate, 1, 1);
    g->addWidget(new QLabel(Tr2("预计归还日期", "Pre-Return Date"), Frame1), 1, 2);
    g->addWidget(DTPReturnPlanDate, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    // applyStyle shows and hides these barcode controls, so the line has to be built before the
    // call at the end of the constructor.
    MakeBarcodeLine({Label5, txtBarcode, imgADD, imgAsset, txtAsset, labread}, Frame2, rowsLine(),
                    Tr2("资产条码", "Barcode"),
                    Tr2("单据有且仅有唯一借用人信息",
                        "All the documentary should be marked with the unique name-lender's name"),
                    [this] { AddLendRowByBarcode(); }, [this] { imgAsset_Click(); });

    FillKeeperNames(cmbPerson);
    uclAuditor->outFFInitMe();
    InitLendGrid();
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    finishLoad();
    ShowKeyInToolTip(toolbarAction(QStringLiteral("delete")), CtrlKey(Qt::Key_Delete));
    terminalAction(QStringLiteral("loadout"))->setVisible(false);
    toolbarAction(QStringLiteral("cancel"))->setVisible(false);
    // strStyle is still empty here, so the editor starts as a blank new bill. The list sets its
    // strings afterwards and calls applyStyle again.
    applyStyle(false);
}

// Return mode locks the header and hides every way to add or remove rows, leaving the two return
// buttons in place of save and delete. The inputs must be set before the call, because a stored
// bill's header and rows are read from them here.
void frm_Bas_Lendreportlist::applyStyle(bool returnMode)
{
    returnMode_ = returnMode;
    const bool stored = strStyle == QStringLiteral("modify");
    toolbarAction(QStringLiteral("returnSingle"))->setVisible(returnMode);
    toolbarAction(QStringLiteral("returnAll"))->setVisible(returnMode);
    toolbarAction(QStringLiteral("save"))->setVisible(!returnMode);
    toolbarAction(QStringLiteral("delete"))->setVisible(!returnMode);
    lablendList->setVisible(!returnMode);
    labReturn->setVisible(returnMode);
    for (QWidget* w : std::initializer_list<QWidget*>{imgADD, txtBarcode, Label5, labread, imgAsset, cmdAddSub, cmdReduceSub})
        w->setVisible(!returnMode);
    cmbPerson->setEnabled(!returnMode);
    uclDepartmentSelect1->setEnabled(!returnMode);
    DTPLendDate->setEnabled(!returnMode);
    DTPReturnPlanDate->setEnabled(!returnMode);
    Toolbar2->setEnabled(!returnMode);
    const QString grey = returnMode ? QStringLiteral("background-color: rgb(224, 224, 224);") : QString();
    cmbPerson->setStyleSheet(grey);
    uclDepartmentSelect1->setStyleSheet(grey);
    EnableWhenRegistered(toolbarAction(QStringLiteral("print")), LendPrintForm);
    if (!stored) {
        // A new bill keeps what the header controls already show; just the rows are dropped, and
        // the index with them.
        fpSpread1->setMaxRows(0);
        rebuildIndex();
        return;
    }
    txtSerial->setText(strLendID);
    cmbPerson->setEditText(strPerson);
    uclDepartmentSelect1->setTextName(strDepartment);
    // Text that does not parse as a date shows today instead.
    DTPLendDate->setDate(LendDateFromText(strLendDate).isValid() ? LendDateFromText(strLendDate) : QDate::currentDate());
    SetOptionalDate(DTPReturnPlanDate, LendDateFromText(strReturnDate));
    uclAuditor->showStoredID(strAuditorID.trimmed(), QString());
    LoadLendRows();
}

void frm_Bas_Lendreportlist::InitLendGrid()
{
    LayOutBillColumns(*fpSpread1, lendColumns());
    rebuildIndex();
}

// Empties the grid first, so a blank bill number leaves no rows rather than those of the bill
// shown before. The number is bound as a parameter, not joined into the statement.
void frm_Bas_Lendreportlist::LoadLendRows()
{
    fpSpread1->setMaxRows(0);
    if (!strLendID.trimmed().isEmpty())
        FillGridFromReportSet(*fpSpread1, LendRowsKey,
                              BoundStatement(QStringLiteral(" where flendlist = ? order by fID"), {strLendID.trimmed()}),
                              ReportFillOptions{});
    rebuildIndex();
}

// The null test is needed because in SQL a comparison with NULL is not true: without it, assets
// whose fStatusFlag was never set would drop out of the choice.
QString frm_Bas_Lendreportlist::pickCondition() const
{
    return BillPickCondition(QStringLiteral("fUseStatus<>'3' And (fStatusFlag<>'2' or fStatusFlag is null)"));
}

// Ends in WHERE, so a condition has to follow. The scan filter refers to v_AssetsStockBase by
// name, so giving the view an alias here would break that subquery, and takeAsset needs all five
// column names.
QString frm_Bas_Lendreportlist::assetSelect() const
{
    return QStringLiteral("SELECT fAssetId, fBarCode, fModSpec, fSerial, fFixYears FROM v_AssetsStockBase WHERE");
}

// Copies the header as it stands now: changing the header later does not alter rows already added,
// and SaveLendBill sends each row's own dates from columns 10 and 11. Column 13 starts at "0", not
// returned. The serial number is not written here; takeAsset adds it.
int frm_Bas_Lendreportlist::appendLendRow(const QString& assetId, const QString& barcode, const QString& modSpec,
                                           const QString& fixYears)
{
    const int row = appendRow(assetId);
    fpSpread1->setText(5, row, barcode);
    fpSpread1->setText(6, row, modSpec);
    fpSpread1->setText(7, row, fixYears);
    fpSpread1->setText(8, row, cmbPerson->currentText().trimmed());
    fpSpread1->setText(9, row, uclDepartmentSelect1->TextName().trimmed());
    fpSpread1->setText(10, row, lendDay(DTPLendDate->date()));
    fpSpread1->setText(11, row, lendDay(OptionalDate(DTPReturnPlanDate)));
    fpSpread1->setText(13, row, QStringLiteral("0"));
    fpSpread1->setText(15, row, CurrentUserName.trimmed());
    fpSpread1->setText(16, row, lendDay(QDate::currentDate()));
    return row;
}

// Finds the fields by name, so the order of the columns in assetSelect does not matter here.
void frm_Bas_Lendreportlist::takeAsset(const Recordset& rs, int r)
{
    const int row = appendLendRow(rs.textAt(r, rs.indexOf(QStringLiteral("fAssetId"))),
                                  rs.textAt(r, rs.indexOf(QStringLiteral("fBarCode"))),
                                  rs.textAt(r, rs.indexOf(QStringLiteral("fModSpec"))),
                                  rs.textAt(r, rs.indexOf(QStringLiteral("fFixYears"))));
    fpSpread1->setText(4, row, rs.textAt(r, rs.indexOf(QStringLiteral("fSerial"))));
}

// Checks run in order and the first failure ends the attempt: connection and mode, borrower and
// department, barcode, lent state, scrapped state. The borrower and department come first because
// appendLendRow copies them into the new row.
bool frm_Bas_Lendreportlist::AddLendRowByBarcode()
{
    if (!MainConnection || returnMode_)
        return false;
    if (uclDepartmentSelect1->TextName().trimmed().isEmpty() || cmbPerson->currentText().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请输入基本信息！"));
        return false;
    }
    const QString barcode = txtBarcode->text().trimmed();
    const std::optional<QString> found = TypedBarcodeAsset(barcode, this);
    if (!found)
        return false;
    // No value means the state could not be determined, which differs from false, so nothing is
    // added on a guess.
    const std::optional<bool> lent = IsLentOut(*found, this);
    if (!lent)
        return false;
    // Grid rows count from 1, so a result above 0 means the asset is already on this bill. Both
    // cases give the same message.
    if (assetIndex().find(*found) > 0 || *lent) {
        ShowMessage(Tr2("资产已被借用！", "Asset has been lended!"));
        return false;
    }
    // A scrapped asset has left the books: refused here as the picker and the scans leave it out.
    const std::optional<bool> scrapped = IsScrappedAsset(*found, this);
    if (!scrapped)
        return false;
    if (*scrapped) {
        ShowMessage(Tr2("资产已被报废！", "Asset has been scrapped!"));
        return false;
    }
    // Name and years stay blank for a typed barcode. SaveLendBill does not read those columns, so
    // the saved bill is the same.
    appendLendRow(*found, barcode, QString(), QString());
    return true;
}

// Lists assets within the data scope whatever their state; AddLendRowByBarcode refuses the lent
// and scrapped ones. The scope text brings its own leading AND, as its use in LoadLendScanFile
// shows, so "where 1=1" gives it a condition to attach to.
void frm_Bas_Lendreportlist::imgAsset_Click()
{
    QString statement = IsEnglish ? QStringLiteral("Select fassetid as AssetsNO,fbarcode as Barcode from tassetsstock")
                                  : QStringLiteral("Select fassetid as 资产编号,fbarcode as 条码 from tassetsstock");
    const QString scope = RestrictConditions(QString());
    if (!scope.trimmed().isEmpty())
        statement += QStringLiteral(" where 1=1") + scope;
    PickBarcodeInto(pickOneAsset, this, statement, txtBarcode, txtAsset);
}

bool frm_Bas_Lendreportlist::SaveLendBill()
{
    if (!MainConnection)
        return false;
    const QString person = cmbPerson->currentText().trimmed();
    const QString department = uclDepartmentSelect1->TextName().trimmed();
    // Evaluation stops at the first missing entry, so the user is asked for one thing at a time.
    if (!HasEntry(person, "请输入借用人！") || !HasEntry(department, "请选择部门！")
        || !HasEntry(uclAuditor->TextName(), "请选择审核人！"))
        return false;
    std::vector<LendBillRow> rows;
    for (int row : VisibleBillRows(*fpSpread1)) {
        LendBillRow r;
        // Column 1 holds the stored row's ID, loaded from dfid; appendLendRow writes nothing
        // there.
        r.key = fpSpread1->getText(1, row).trimmed();
        r.assetId = fpSpread1->getText(2, row).trimmed();
        r.barcode = fpSpread1->getText(5, row).trimmed();
        r.lendDate = fpSpread1->getText(10, row).trimmed();
        r.planDate = fpSpread1->getText(11, row).trimmed();
        rows.push_back(r);
    }
    if (rows.empty()) {
        ShowMessage(QStringLiteral("Please Enter barcode!"));
        return false;
    }
    LendBillHeader h;
    const bool stored = strStyle == QStringLiteral("modify");
    // A new bill is sent with a blank number even if strLendID holds text; the number actually
    // stored comes back in saved.lendId.
    h.lendId = stored ? strLendID.trimmed() : QString();
    h.person = person;
    h.departmentName = department;
    h.lendDate = DTPLendDate->date();
    h.planDate = OptionalDate(DTPReturnPlanDate);
    h.auditorId = uclAuditor->TextID();
    h.userName = CurrentUserName;
    LendSaveOptions options;
    // Uses the server's date, so a wrong workstation clock does not decide the day of the save.
    options.today = ServerToday();
    // The namespace must be written out: inside this method the plain name finds the member
    // function. The return and delete calls below need it for the same reason.
    const LendSaveResult saved = temvora::SaveLendBill(*MainConnection, h, rows, options);
    if (!saved.ok) {
        ShowError(saved.error, QString(), this);
        return false;
    }
    strLendID = saved.lendId;
    CloseSavedBill(this, txtSerial, strLendID, !stored);
    return true;
}

void frm_Bas_Lendreportlist::ReturnLendRow()
{
    const int row = fpSpread1->activeRow();
    // The confirmation stands last in the condition, so the user is asked only when there is a
    // connection and a row is active.
    if (!MainConnection || row < 1 || row > fpSpread1->maxRows() || !ConfirmReturn(this))
        return;
    bool returned = false;
    QString error;
    if (!temvora::ReturnLendRow(*MainConnection, fpSpread1->getText(1, row), &returned, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    // Marked only after the storage call succeeds. The row is updated in place, without reloading
    // the bill.
    fpSpread1->setText(13, row, QStringLiteral("1"));
}

void frm_Bas_Lendreportlist::ReturnLendBill()
{
    if (!MainConnection || !ConfirmReturn(this))
        return;
    QString error;
    if (!temvora::ReturnLendBill(*MainConnection, strLendID, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    // The storage call covers the whole bill, so every row is marked, including those returned
    // earlier.
    for (int row = 1; row <= fpSpread1->maxRows(); ++row)
        fpSpread1->setText(13, row, QStringLiteral("1"));
}

// Asks before anything else. With no bill number or no connection there is nothing to delete and
// the window just closes; a failed delete keeps it open with the bill still shown.
void frm_Bas_Lendreportlist::DeleteLendBill()
{
    MessageRequest ask;
    ask.text = QStringLiteral("确认要删除此借用单吗？");
    ask.buttons = MsgButtons::YesNo;
    ask.icon = MsgIcon::Exclamation;
    ask.parent = this;
    if (ShowMessage(ask) != MsgResult::Yes)
        return;
    if (!strLendID.trimmed().isEmpty() && MainConnection) {
        QString error;
        if (temvora::DeleteLendBill(*MainConnection, strLendID, &error) == LendDeleteOutcome::Failed) {
            ShowError(error, QString(), this);
            return;
        }
    }
    close();
}

void frm_Bas_Lendreportlist::onToolbar1(const QString& key)
{
    if (key == QLatin1String("returnSingle")) {
        ReturnLendRow();
    } else if (key == QLatin1String("returnAll")) {
        ReturnLendBill();
    } else if (key == QLatin1String("save")) {
        SaveLendBill();
    } else if (key == QLatin1String("print")) {
        PrintLendingBill(this, LendPrintForm, QStringLiteral("资产借用单"), strLendID);
    } else if (key == QLatin1String("delete")) {
        DeleteLendBill();
    } else if (key == QLatin1String("exit")) {
        CloseWhenConfirmed(this);
    }
}

bool frm_Bas_Lendreportlist::formKey(QKeyEvent* event)
{
    if (CtrlKey(Qt::Key_Delete).matches(event)) {
        const QAction* del = toolbarAction(QStringLiteral("delete"));
        if (del && del->isVisible() && del->isEnabled())
            DeleteLendBill();
        // The key counts as handled even when the delete button is hidden, as in return mode, so
        // Ctrl+Delete does nothing there and is not passed on to the base class.
        return true;
    }
    return BillEditorFrame::formKey(event);
}

void frm_Bas_Lendreportlist::onToolbar2(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("loadin")) {
        // No folder means the fetch did not complete, and the grid is left as it is.
        if (const auto folder = FetchBillScans(*this, {QStringLiteral("AssetManage.txt")}))
            LoadLendScanFile(*folder);
    } else if (k == QLatin1String("clear")) {
        ClearBillScans(*this, {QStringLiteral("AssetManage.txt")});
    } else if (k == QLatin1String("loadoutdepart")) {
        SendBillDepartments(*this);
    }
}

bool frm_Bas_Lendreportlist::LoadLendScanFile(const QString& folder)
{
    // Cleared before the connection test, so lastScan never reports the counts of an earlier run.
    lastScan_ = LendScanOutcome{};
    if (!MainConnection)
        return false;
    // Brings the index in line with the grid, so the duplicate test below sees the rows already on
    // the bill.
    rebuildIndex();
    const QString userName = CurrentUserName.trimmed();
    const QString today = lendDay(QDate::currentDate());
    // The scans hold to what the picker offers: no scrapped asset, none lent, none outside the data scope.
    const FourItemScanFile file{"AssetManage.txt", assetSelect(),
                                QStringLiteral(" AND fUseStatus <> '3' AND NOT EXISTS (SELECT 1 FROM tLendReport o "
                                               "WHERE o.fAssetId = v_AssetsStockBase.fAssetId AND o.fReturnFlag = 0)")
                                    + RestrictConditions(QString()),
                                "无此资产、已借出、已报废或不在权限范围内",
                                "no such asset, lent, scrapped or outside your scope"};
    ScanDates dates;
    const auto take = [&](const QStringList& record, const ScannedAssets::Found& asset) {
        const QString assetId = asset.text("fAssetId");
        // Also catches an asset scanned twice in the file, provided appendRow has entered the
        // first one in the index.
        if (assetIndex().find(assetId) > 0)
            return false;
        // The row takes the record's own borrower, department and date.
        const int row = appendRow(assetId);
        const QString& day = dates.text(record.at(3));
        // Items 0 to 3 of a record are barcode, department, borrower and date, while the grid has
        // borrower before department, so items 1 and 2 go to columns 9 and 8. The record has a
        // single date, which fills both the lend date and the planned return date.
        fpSpread1->setRowTexts(row, {{4, asset.text("fSerial")},
                                     {5, record.at(0)},
                                     {6, asset.text("fModSpec")},
                                     {7, asset.text("fFixYears")},
                                     {8, record.at(2)},
                                     {9, record.at(1)},
                                     {10, day},
                                     {11, day},
                                     {13, QStringLiteral("0")},
                                     {15, userName},
                                     {16, today}});
        return true;
    };
    return LoadFourItemScanFile(*this, folder, file, take, [&](const FourItemScanRun& run) {
        lastScan_ = LendScanOutcome{run.scanned, run.taken, run.refused};
        // The header shows the borrower of the last record with an asset.
        if (!run.lastWithAsset.isEmpty()) {
            cmbPerson->setEditText(run.lastWithAsset.at(2));
            uclDepartmentSelect1->setTextName(run.lastWithAsset.at(1));
        }
    });
}

} // namespace temvora
