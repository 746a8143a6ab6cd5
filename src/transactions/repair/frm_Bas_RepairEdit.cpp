// The repair editor's window.
#include "transactions/repair/frm_Bas_RepairEdit.h"

#include "controls/TypedDateEdit.h"
#include "controls/uclAuditorSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "formkit/CommandIcons.h"
#include "formkit/ControlsByTag.h"
#include "formkit/FormKeys.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillWindows.h"
#include "transactions/repair/RepairStore.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

using security::Tr2;

namespace {

// The tags sort the fields into two groups for SetControlsByTag. Fields with the asset tag are
// switched off for good in the constructor; those with the view tag can be edited until
// SetEditMode is called for viewing only. A new field needs the right tag or neither rule reaches
// it.
const char* const RepairAssetTag = "|asset|";
const char* const RepairViewTag = "|view|";

// Takes a tag from each caller because line edits occur in both groups.
QLineEdit* repairLine(QWidget* parent, const char* name, const char* tag)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setProperty("Tag", QLatin1String(tag));
    return e;
}

// Dates are always of the view group, so the tag is fixed here. The box shows and returns the day
// only, which is why the time of a stored repair date is kept apart in storedRepairDate_.
QDateEdit* repairDateBox(QWidget* parent, const char* name)
{
    auto* d = new TypedDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setProperty("Tag", QLatin1String(RepairViewTag));
    return d;
}

} // namespace

// Builds an empty window that knows no asset yet. The opener then calls SetNewMode or SetEditMode,
// and the first show loads the data, so the mode has to be set before the window is shown.
frm_Bas_RepairEdit::frm_Bas_RepairEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bas_RepairEdit"));
    setWindowTitle(QStringLiteral("维修编辑"));
    // Closing only hides the window and the object lives on, so the save methods can still return
    // their result after close().
    setAttribute(Qt::WA_DeleteOnClose, false);
    Toolbar1 = MakeBillToolbar("Toolbar1",
                               {{"add", "保存", "Save", 0, QStyle::SP_FileDialogNewFolder},
                                {"edit", "保存", "Save", 0, QStyle::SP_DialogSaveButton},
                                {"print", "打印", "Print", 0, PrinterPicture},
                                {"scan", "浏览", "Scan", 0, QStyle::SP_FileDialogContentsView},
                                {"delete", "删除", "Delete", 0, QStyle::SP_TrashIcon},
                                {"exit", "退出", "Exit", 0, QStyle::SP_DialogCloseButton}},
                               true, this, [this](const QString& k) { onToolbar(k); });
    // These three actions have no branch in onToolbar, and both mode setters hide them again.
    for (const char* hidden : {"print", "scan", "delete"})
        toolbarAction(QLatin1String(hidden))->setVisible(false);
    Label1 = new QLabel(Tr2("新增资产维修", "Maintenance"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label1->setFont(big);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    txtBarcode = repairLine(Frame1, "txtBarcode", RepairAssetTag);
    txtStylename = repairLine(Frame1, "txtStylename", RepairAssetTag);
    txtUnit = repairLine(Frame1, "txtUnit", RepairAssetTag);
    txtModSpec = repairLine(Frame1, "txtModSpec", RepairAssetTag);
    txtMoney1 = repairLine(Frame1, "txtMoney1", RepairAssetTag);
    txtPurchaseNo = repairLine(Frame1, "txtPurchaseNo", RepairAssetTag);
    txtOrderDate = repairLine(Frame1, "txtOrderDate", RepairAssetTag);
    txtFixYears = repairLine(Frame1, "txtFixYears", RepairAssetTag);
    txtID = repairLine(Frame1, "txtID", RepairAssetTag);
    // The operator's name belongs to the record but carries the asset tag: it is filled by
    // SetNewMode or from the stored record and is never typed.
    txtUserName = repairLine(Frame1, "txtUserName", RepairAssetTag);
    DTPRepair = repairDateBox(Frame1, "DTPRepair");
    txtShop = repairLine(Frame1, "txtShop", RepairViewTag);
    txtMoney = repairLine(Frame1, "txtMoney", RepairViewTag);
    txtMoney->setProperty("DataField", QStringLiteral("3"));
    DTPDate = repairDateBox(Frame1, "DTPDate");
    uclAuditor = new uclAuditorSelect(Frame1);
    uclAuditor->setObjectName(QStringLiteral("uclAuditor"));
    txtRemark = new QPlainTextEdit(Frame1);
    txtRemark->setObjectName(QStringLiteral("txtRemark"));
    txtRemark->setProperty("Tag", QLatin1String(RepairViewTag));
    txtRemark->setMinimumHeight(70);
    chkResult = new QCheckBox(Tr2("已修复", "Completed"), Frame1);
    chkResult->setObjectName(QStringLiteral("chkResult"));
    chkResult->setProperty("Tag", QLatin1String(RepairViewTag));

    auto* g = new QGridLayout(Frame1);
    // Places a caption and its field as a pair, so a logical column takes two grid columns: col 0
    // uses 0 and 1, col 1 uses 2 and 3. For example, put(4, 1, ...) sets the label at column 2 and
    // the field at column 3 of row 4.
    const auto put = [&](int row, int col, const char* zh, const char* en, QWidget* field) {
        auto* label = new QLabel(*en ? Tr2(zh, en) : QString::fromUtf8(zh), Frame1); // "" keeps the Chinese caption
        label->setBuddy(field);
        g->addWidget(label, row, col * 2);
        g->addWidget(field, row, col * 2 + 1);
    };
    put(0, 0, "资产条码", "Barcode", txtBarcode);
    put(0, 1, "资产名称", "Name", txtStylename);
    put(1, 0, "型号规格", "Item Description", txtModSpec);
    put(1, 1, "计量单位", "Unit", txtUnit);
    put(2, 0, "资产原值", "Purchasing Price", txtMoney1);
    put(2, 1, "采购编号", "Po No.", txtPurchaseNo);
    put(3, 0, "购置日期", "Purchase Date", txtOrderDate);
    put(3, 1, "保修年限", "Depreciation Year", txtFixYears);
    put(4, 0, "维修编号", "Maintenance No.", txtID);
    put(4, 1, "报修日期", "Report Date", DTPRepair);
    put(5, 0, "维修方", "Maintener", txtShop);
    put(5, 1, "维修费用", "Maintenance Charge", txtMoney);
    put(6, 0, "录入日期", "Date", DTPDate);
    put(6, 1, "录入人姓名", "Register", txtUserName);
    put(7, 0, "审核人", "", uclAuditor);
    // Placed without put because a check box brings its own caption; column 3 is where put would
    // set the field of the right-hand pair.
    g->addWidget(chkResult, 7, 3);
    auto* remarkLabel = new QLabel(Tr2("故障说明", "Fault Description"), Frame1);
    remarkLabel->setBuddy(txtRemark);
    g->addWidget(remarkLabel, 8, 0, Qt::AlignTop);
    // Spans columns 1 to 3, the width of both field columns and the caption between them.
    g->addWidget(txtRemark, 8, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    auto* root = new QVBoxLayout(this);
    root->addWidget(Toolbar1);
    root->addWidget(Label1);
    root->addWidget(Frame1, 1);

    uclAuditor->outFFInitMe();
    resetFields();
    // Has to come after the fields are created and tagged, as it works on the controls the window
    // has at this moment.
    SetControlsByTag(this, TagEnable, QLatin1String(RepairAssetTag), false);
    // "add" and "edit" are the two faces of the save: one of them is shown.
    ShowKeysInToolTips(Toolbar1, {{QStringLiteral("add"), CtrlKey(Qt::Key_Insert)},
                                  {QStringLiteral("edit"), CtrlKey(Qt::Key_Return)},
                                  {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}});
    // Lets formKey see a key before the focused field does, so the save shortcuts also work while
    // the operator is typing.
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    InstallKeyFilters(this);
    ApplyFormTheme(this);
    SetFrameBackColor(Frame1);
    resize(720, 460);
}

QAction* frm_Bas_RepairEdit::toolbarAction(const QString& key) const { return ToolbarButton(Toolbar1, key); }

// Forgetting the stored time matters as much as clearing the boxes: otherwise fieldsRecord could
// give a later record the time of the earlier one if both fell on the same day.
void frm_Bas_RepairEdit::resetFields()
{
    storedRepairDate_ = QDateTime();
    DTPRepair->setDate(QDate::currentDate());
    DTPDate->setDate(QDate::currentDate());
    txtShop->clear();
    txtMoney->clear();
}

// The empty strStyle is what makes LoadAsset stop after the asset's own fields, and the empty
// strID leaves the number box blank, since the number is drawn only when the record is saved.
void frm_Bas_RepairEdit::SetNewMode(const QString& assetId, const QString& userName)
{
    strAssetId = assetId;
    strID.clear();
    strStyle.clear();
    txtUserName->setText(userName.trimmed());
    for (const char* hidden : {"print", "scan", "delete", "edit"})
        toolbarAction(QLatin1String(hidden))->setVisible(false);
    toolbarAction(QStringLiteral("add"))->setVisible(true);
}

// The "F" in strStyle makes LoadAsset read the stored record as well. For viewing only, the save
// button is hidden, and that also turns off its shortcut, because formKey acts only for a visible
// button.
void frm_Bas_RepairEdit::SetEditMode(const QString& id, const QString& assetId, bool viewOnly)
{
    strStyle = QStringLiteral("F");
    strID = id;
    strAssetId = assetId;
    for (const char* hidden : {"print", "scan", "delete", "add"})
        toolbarAction(QLatin1String(hidden))->setVisible(false);
    toolbarAction(QStringLiteral("edit"))->setVisible(!viewOnly);
    if (viewOnly) {
        SetControlsByTag(this, TagEnable, QLatin1String(RepairViewTag), false);
        // The auditor control is given no tag in the constructor, so the call above does not cover
        // it.
        uclAuditor->setEnabled(false);
    }
}

// Loads on the first show only. Hiding and showing the window again must not overwrite what has
// been typed since. The load runs before the base class handles the event, so the fields are
// filled when the window appears.
void frm_Bas_RepairEdit::showEvent(QShowEvent* event)
{
    if (!loaded_) {
        loaded_ = true;
        LoadAsset();
    }
    QWidget::showEvent(event);
}

// Fills the window in two steps, first the asset and then, in edit mode, the repair record. It
// sets loaded_ itself, so a direct call before the first show is not repeated by showEvent.
void frm_Bas_RepairEdit::LoadAsset()
{
    loaded_ = true;
    txtID->setText(strID);
    if (!MainConnection)
        return;
    const Recordset a = MainConnection->query(
        QStringLiteral("SELECT fFixYears, fPurchaseNo, fBarCode, fOrderDate, fMoney, fStyleName, fModSpec "
                       "FROM v_AssetsStock WHERE fAssetId = ?"),
        {strAssetId.trimmed()});
    // A recordset that is not open means that the query failed, which is reported. An asset that
    // is not found is different: its fields stay blank and loading goes on.
    if (!a.isOpen()) {
        ShowError(a.error(), QString(), this);
        return;
    }
    if (a.recordCount() > 0) {
        txtFixYears->setText(a.text(QStringLiteral("fFixYears")));
        txtPurchaseNo->setText(a.text(QStringLiteral("fPurchaseNo")));
        txtBarcode->setText(a.text(QStringLiteral("fBarCode")));
        // Keeps the day of a date with time: "2024-03-05 00:00:00" becomes "2024-03-05".
        txtOrderDate->setText(a.text(QStringLiteral("fOrderDate")).left(10));
        txtMoney1->setText(FormatTwoDecimals(a.text(QStringLiteral("fMoney"))));
        txtStylename->setText(a.text(QStringLiteral("fStyleName")));
        txtModSpec->setText(a.text(QStringLiteral("fModSpec")));
    }
    if (strStyle != QLatin1String("F"))
        return;
    const Recordset r = MainConnection->query(QStringLiteral("SELECT * FROM v_rpt_repair WHERE fID = ?"), {strID.trimmed()});
    if (!r.isOpen()) {
        ShowError(r.error(), QString(), this);
        return;
    }
    // A record deleted in the meantime leaves the fields at their defaults without a message. A
    // save is then refused by the store, whose UPDATE finds no row with this id.
    if (r.recordCount() == 0)
        return;
    txtMoney->setText(r.text(QStringLiteral("fMoney")));
    txtID->setText(r.text(QStringLiteral("fID")));
    txtShop->setText(r.text(QStringLiteral("fShop")));
    txtRemark->setPlainText(r.text(QStringLiteral("fRemark")));
    txtUserName->setText(r.text(QStringLiteral("fUserName")));
    chkResult->setChecked(r.text(QStringLiteral("fResult")).trimmed() == QLatin1String("1"));
    // A record without an entry day leaves the box on today, as resetFields set it.
    if (const QDate d = r.date(QStringLiteral("fDate")); d.isValid())
        DTPDate->setDate(d);
    // The full date and time are kept here because the box below takes the day alone; fieldsRecord
    // puts the two together again.
    storedRepairDate_ = r.dateTime(QStringLiteral("fRepairDate"));
    if (storedRepairDate_.isValid())
        DTPRepair->setDate(storedRepairDate_.date());
    txtUnit->setText(r.text(QStringLiteral("fUnit")));
    uclAuditor->showStoredID(r.text(QStringLiteral("fAuditorId")).trimmed(), QString());
}

// Checks the required fields one after another and stops at the first that is blank, so the
// operator sees one message at a time. True is returned only after the store has committed the
// record; on every other path the window stays open.
bool frm_Bas_RepairEdit::InsertRepairRecord()
{
    if (txtShop->text().trimmed().isEmpty()) {
        ShowMessage(Tr2("请输入维修方", "Please Enter the maintance"));
        resetFields();
        return false;
    }
    if (txtRemark->toPlainText().trimmed().isEmpty()) {
        ShowMessage(Tr2("请输入故障信息", "Please Enter the faults"));
        return false;
    }
    // Tests for blank only. Text that is no number, such as "abc", passes here and is refused by
    // RepairMoneyValue in the store, whose error is then shown.
    if (txtMoney->text().trimmed().isEmpty()) {
        ShowMessage(Tr2("请填写费用", "please fill in charge"));
        return false;
    }
    if (uclAuditor->TextName().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请选择审核人！"));
        return false;
    }
    if (!MainConnection)
        return false;
    RepairRecord r = fieldsRecord();
    r.date = QDate::currentDate(); // the entry day is the workstation's today, whatever the picker says
    // The qualifier is needed: inside this class the plain name would find the method itself and
    // not the store's function.
    const RepairWriteResult w = temvora::InsertRepairRecord(*MainConnection, r);
    if (!w.ok) {
        ShowError(w.error, QString(), this);
        return false;
    }
    ShowMessage(Tr2("添加成功", "Addition is completed"));
    resetFields();
    close();
    return true;
}

// Collects what both saves share and leaves id and date unset, because they differ: an insert
// takes today and no id, an update takes strID and the day in DTPDate. For a repair stored on May
// 10 at 14:30, an unchanged day gives back 14:30, while a move to May 11 gives May 11 at 00:00. A
// new record has no stored time and gets midnight.
RepairRecord frm_Bas_RepairEdit::fieldsRecord() const
{
    RepairRecord r;
    r.assetId = strAssetId.trimmed();
    // The box shows the day only: a record kept on its day keeps its time as well.
    r.repairDate = storedRepairDate_.isValid() && storedRepairDate_.date() == DTPRepair->date()
                       ? storedRepairDate_
                       : QDateTime(DTPRepair->date(), QTime(0, 0));
    r.shop = txtShop->text();
    r.money = txtMoney->text();
    r.remark = txtRemark->toPlainText();
    r.repaired = chkResult->isChecked();
    r.userName = txtUserName->text();
    r.auditorId = uclAuditor->TextID();
    return r;
}

// Leaves out the required-field checks of the insert. Records made by SaveRepairSends have no
// shop, charge, remark or auditor, and one of these can be saved here with those fields still
// blank; the blank charge goes back as NULL.
bool frm_Bas_RepairEdit::UpdateRepairRecord()
{
    if (!MainConnection)
        return false;
    RepairRecord r = fieldsRecord();
    r.id = strID.trimmed();
    r.date = DTPDate->date();
    const RepairWriteResult w = temvora::UpdateRepairRecord(*MainConnection, r);
    if (!w.ok) {
        ShowError(w.error, QString(), this); // the window stays open with what was typed
        return false;
    }
    // Reached only after the commit, so clearing the fields and closing cannot lose anything
    // typed.
    ShowMessage(Tr2("修改成功", "Edition is completed"));
    resetFields();
    close();
    return true;
}

// The one place where buttons and shortcuts meet, so both behave alike. Only "exit" asks before
// closing; a successful save closes the window by itself without that question.
void frm_Bas_RepairEdit::onToolbar(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("add"))
        InsertRepairRecord();
    else if (k == QLatin1String("edit"))
        UpdateRepairRecord();
    else if (k == QLatin1String("exit") && ConfirmExit(this))
        close();
}

// Returning true marks the key as used. The save shortcuts return true even when their button is
// hidden: in edit mode Ctrl+Insert does nothing, but it does not reach the focused field either.
bool frm_Bas_RepairEdit::formKey(QKeyEvent* event)
{
    const auto pressIfShown = [this](const char* key) {
        const QAction* a = toolbarAction(QLatin1String(key));
        // Visibility stands for permission here. It keeps Ctrl+Insert from adding a second record
        // in edit mode and Ctrl+Return from saving in a window opened for viewing only.
        if (a && a->isVisible() && a->isEnabled())
            onToolbar(QLatin1String(key));
        return true;
    };
    if (CtrlKey(Qt::Key_Insert).matches(event))
        return pressIfShown("add");
    if (CtrlKey(Qt::Key_Return).matches(event))
        return pressIfShown("edit");
    if (CtrlKey(Qt::Key_End).matches(event)) {
        // Needs no test of the button, as leaving is possible in every mode, and the confirmation
        // in onToolbar still applies.
        onToolbar(QStringLiteral("exit"));
        return true;
    }
    return false;
}

// The exit passed to HandleFormKeys also goes through onToolbar, so leaving by one of its keys
// asks the same question as the button.
void frm_Bas_RepairEdit::keyPressEvent(QKeyEvent* event)
{
    // The form's own keys came first (formKey); Enter, which no field took, moves on.
    if (!HandleFormKeys(event, [this] { onToolbar(QStringLiteral("exit")); }))
        QWidget::keyPressEvent(event);
}

} // namespace temvora
