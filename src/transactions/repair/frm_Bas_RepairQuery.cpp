// The repair query's window.
#include "transactions/repair/frm_Bas_RepairQuery.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/CommandIcons.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillGrid.h"
#include "transactions/repair/RepairPanel.h"
#include "transactions/repair/RepairStore.h"
#include "transactions/repair/frm_Bas_RepairEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace temvora {

using security::Tr2;

namespace {

// Named once because openBill creates the form by it and the print button is enabled by it; the
// two must stay the same name.
const QString RepairBillForm = QStringLiteral("frm_Prt_PrintRepairBill");

// A function rather than a member: the constructor hands the kind to BillListFrame before any
// member of this class exists. The static is built on the first call and lives until the program
// ends, so the returned reference stays valid.
const BillListKind& repairQueryKind()
{
    // The first word of each button and the last of each shortcut is a key, and onButton compares
    // keys in lower case. Renaming one means changing all three places.
    static const BillListKind k{
        "frm_Bas_RepairQuery", "资产维修编辑", "", "mnuRepairView", "fpSpread1", "查询", "Search ", "维修信息",
        "Maintenance Information",
        {{"scan", "浏览", "Scan", 0, QStyle::SP_FileDialogContentsView},
         {"edit", "编辑", "Edit", 0, QStyle::SP_FileDialogDetailedView},
         {"delete", "删除", "Delete", 0, QStyle::SP_TrashIcon},
         {"print", "打印单据", "", 0, PrinterPicture},
         {"load", "采集器", "", 0, QStyle::SP_DriveHDIcon},
         {"exit", "退出", "Exit", 0, QStyle::SP_DialogCloseButton}},
        {{Qt::Key_F2, Qt::NoModifier, "edit"},
         {Qt::Key_Delete, Qt::ControlModifier, "delete"},
         {Qt::Key_End, Qt::ControlModifier, "exit"}},
        "edit", nullptr, nullptr, true};
    return k;
}

// The order is a contract with the query, which fills the grid by position. Other methods address
// cells by these 1-based numbers: 1 the record's id, 2 the asset's id, 13 the repaired flag, 14
// its word. A column inserted in between shifts them all.
const std::vector<BillColumn>& repairQueryColumns()
{
    static const std::vector<BillColumn> c = {
        {"系统编号", "No", 0},          {"资产编号", "Asset ID", 0},     {"资产条码", "Barcode", 10},
        {"类型编号", "Style No", 0},    {"资产分类", "Style", 10},       {"单位", "Department", 0},
        {"资产名称", "Spec", 16},       {"使用年限", "Years", 10},       {"报修日期", "Repair Date", 10},
        {"维修方", "Repair Man", 16},   {"故障说明", "Memo", 16},        {"维修费用", "Repair Cost", 10, "", MoneyDecimals},
        {"修复状态", "Repaired", 0},    {"已修复", "Repaired", 10},      {"登记人ID", "UserID", 0},
        {"登记人", "User", 10},         {"登记日期", "Regist Date", 10}, {"审核人ID", "Auditor ID", 0},
    };
    return c;
}

// The size is scaled from the label's own font and kept fractional: 10 points become 13, 9 become
// 11.7.
QLabel* repairBanner(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    return l;
}

} // namespace

// The base constructor must have made the grid, Frame1 and Label1 before this body runs, since
// everything here hangs on them. The two openers are plain function members, so they can be
// replaced after construction.
frm_Bas_RepairQuery::frm_Bas_RepairQuery(QWidget* parent) : BillListFrame(repairQueryKind(), parent)
{
    fpSpread1 = &grid();
    QGridLayout* g = conditionGrid();
    txtBarcode = new QLineEdit(Frame1);
    txtBarcode->setObjectName(QStringLiteral("txtBarcode"));
    // The struct is kept in a local because the pick button is connected to the same two boxes
    // further down.
    const RepairCategoryBoxes category = MakeRepairCategoryBoxes(Frame1);
    txtfStyleName = category.name;
    txtfStyleID = category.id;
    imgSearchClass = MakeImageToolButton("imgSearchClass", QStyle::SP_DirOpenIcon, Tr2("资产类别", "Category"), Frame1);
    txtsupply = new QLineEdit(Frame1);
    txtsupply->setObjectName(QStringLiteral("txtsupply"));
    cmbfResult = new QComboBox(Frame1);
    cmbfResult->setObjectName(QStringLiteral("cmbfResult"));
    // The order matters: panelTerms passes the index on, not the text, so 0 is not repaired, 1
    // repaired and 2 every state. Adding items to an empty combo box selects the first.
    cmbfResult->addItems({QStringLiteral("未修复"), QStringLiteral("已修复"), QStringLiteral("所有状态")});
    const RepairDateRange range = MakeRepairDateRange(Frame1, "DTPRepairDate1", "DTPRepairDate2");
    chkDate = range.check;
    DTPRepairDate1 = range.from;
    DTPRepairDate2 = range.to;
    imgQuery = MakeImageToolButton("imgQuery", QStyle::SP_FileDialogContentsView, Tr2("查询", "Query"), Frame1);

    const auto label = [&](const char* zh, const char* en, QWidget* buddy) {
        auto* l = new QLabel(Tr2(zh, en), Frame1);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(label("资产条码", "Barcode", txtBarcode), 0, 0);
    g->addWidget(txtBarcode, 0, 1);
    g->addWidget(label("资产类别", "Category", txtfStyleName), 0, 2);
    auto* style = new QHBoxLayout;
    style->addWidget(txtfStyleName, 1);
    style->addWidget(imgSearchClass);
    g->addLayout(style, 0, 3);
    g->addWidget(label("维修方", "Maintainer", txtsupply), 0, 4);
    g->addWidget(txtsupply, 0, 5);
    auto* stateLabel = new QLabel(QStringLiteral("修复状态"), Frame1);
    stateLabel->setBuddy(cmbfResult);
    g->addWidget(stateLabel, 1, 0);
    g->addWidget(cmbfResult, 1, 1);
    PlaceRepairDateRange(g, range, Tr2("报修日期", "Report Date"), imgQuery);

    // The banners of the two ways the form is opened; the openers choose.
    labRepairQuery = repairBanner("labRepairQuery", Tr2("维修查询", "Maintenance Query"), this);
    labRepair = repairBanner("labRepair", Tr2("新增资产维修", "Maintenance"), this);
    // A second name for the base's title label, not a second label: hiding Label7 hides Label1,
    // which is how the cost totals swap the title for a banner.
    Label7 = Label1;
    // Hidden explicitly, because a child that was never hidden is shown together with its parent.
    labRepairQuery->hide();
    labRepair->hide();
    // The banners go directly below the title: with Label1 at position 0 they take 1 and 2. If the
    // layout is not a box, they are left out of it.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        const int at = box->indexOf(Label1);
        box->insertWidget(at + 1, labRepairQuery);
        box->insertWidget(at + 2, labRepair);
    }

    // Single shot and started on showing, so the window can come up before the query, which runs
    // on this same thread, holds it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { RunQuery(); });
    ConnectRepairCategoryPick(imgSearchClass, category, this);
    connect(imgQuery, &QToolButton::clicked, this, [this] { RunQuery(); });

    // The setup function captures the arguments by reference, so it is valid only while this call
    // runs and must not be stored. A form of another class is left without its record.
    openEditor = [this](const QString& id, const QString& assetId, bool viewOnly) {
        // The editor outlives this list: it hangs on the list's own parent.
        OpenBillWindow(QStringLiteral("frm_Bas_RepairEdit"), parentWidget(), [&](QWidget* form) {
            if (auto* editor = qobject_cast<frm_Bas_RepairEdit*>(form))
                editor->SetEditMode(id, assetId, viewOnly);
        });
    };
    // The statement's text and its bound values travel as two properties, so this file needs no
    // header of the bill form. If the registry cannot make the form, nothing opens.
    openBill = [this](const BoundStatement& rows) {
        QWidget* form = FormRegistry::instance().create(RepairBillForm, this);
        if (!form)
            return;
        form->setProperty("inPPRptTitle", QStringLiteral("资产维修单"));
        form->setProperty("inSql", rows.text);
        form->setProperty("inSqlValues", rows.values);
        // A dialog runs to its end here and is then deleted, or each print would leave one hanging
        // on the list. Another kind of form returns at once from show() and lives until its parent
        // goes.
        if (auto* dialog = qobject_cast<QDialog*>(form)) {
            dialog->exec();
            delete dialog;
        } else {
            form->show();
        }
    };

    LayOutBillColumns(*fpSpread1, repairQueryColumns());
    finishLoad();
    Label7->setText(Tr2("资产维修编辑", "Maintenance Modification"));
    EnableWhenRegistered(toolbarAction(QStringLiteral("print")), RepairBillForm);
}

// Qt sends this event at every showing, so shown_ lets only the first one start the query. A
// window first shown with inQueryMode 0 will not start it later, even if the mode is then set to
// 1.
void frm_Bas_RepairQuery::showEvent(QShowEvent* event)
{
    BillListFrame::showEvent(event);
    if (!shown_) {
        shown_ = true;
        if (inQueryMode == 1)
            Timer1->start();
    }
}

// Texts go out untrimmed. The dates are filled in even when the box is unchecked, so a reader must
// look at useDates first.
RepairQueryTerms frm_Bas_RepairQuery::panelTerms() const
{
    RepairQueryTerms t;
    t.styleName = txtfStyleName->text();
    t.barcode = txtBarcode->text();
    t.shop = txtsupply->text();
    t.result = cmbfResult->currentIndex();
    t.useDates = chkDate->isChecked();
    t.from = DTPRepairDate1->date();
    t.to = DTPRepairDate2->date();
    return t;
}

// Returns false without a connection or when the fill fails, and true for a query that finds
// nothing.
bool frm_Bas_RepairQuery::RunQuery()
{
    // A query started by hand within the 50 ms would otherwise be followed by the timer's own.
    Timer1->stop();
    if (!MainConnection)
        return false;
    // Kept apart from the panel, so that fields changed after the query do not alter what is
    // printed. It is replaced even if the fill below fails, but then the grid is empty and
    // PrintRepairBills refuses.
    kept_ = RepairQueryCondition(MainConnection->dialect(), panelTerms());
    const BoundStatement s = RepairQueryStatement(MainConnection->dialect(), panelTerms());
    fpSpread1->setMaxRows(0);
    QString error;
    const bool ok = fpSpread1->sheet().fill(*MainConnection, s, {}, &error);
    // Rows that arrived before the failure are dropped, so a partial list cannot pass for a
    // result.
    if (!ok) {
        fpSpread1->setMaxRows(0);
        ShowError(error, QString(), this);
        return false;
    }
    // The view's columns after the list's own have no heading: they are filled, not shown.
    for (int c = int(repairQueryColumns().size()) + 1; c <= fpSpread1->maxCols(); ++c)
        fpSpread1->setColHidden(c, true);
    const QString yes = Tr2("是", "Yes"), no = Tr2("否", "No");
    // The view gives the Chinese words already; a cell is rewritten only where it differs.
    for (int r = 1; r <= fpSpread1->maxRows(); ++r) {
        // getText takes the column first. Only "1" in column 13 counts as repaired; an empty cell
        // gives No. With "1" and 是 in the row, the Chinese text stays untouched and the English
        // one becomes Yes.
        const QString& word = fpSpread1->getText(13, r).trimmed() == QLatin1String("1") ? yes : no;
        if (fpSpread1->getText(14, r) != word)
            fpSpread1->setText(14, r, word);
    }
    fpSpread1->setLocked(-1, -1, true);
    return true;
}

// True means that the bill was handed to openBill, not that it was printed. The bill is built from
// kept_, not from the rows in the grid.
bool frm_Bas_RepairQuery::PrintRepairBills()
{
    if (fpSpread1->maxRows() < 1 || !MainConnection) {
        ShowMessage(Tr2("无资产", "No Assets"));
        return false;
    }
    QString error;
    // An empty optional is a failed count and differs from a count of 0.
    const std::optional<qint64> shops = RepairShopCount(*MainConnection, kept_, &error);
    if (!shops) {
        ShowError(error, QString(), this);
        return false;
    }
    // A bill is for one shop: a count of 2 stops here, 1 goes on.
    if (*shops >= 2) {
        ShowMessage(QStringLiteral("必须选择相同维修方才能打印单据！"), QString());
        return false;
    }
    openBill(RepairBillStatement(kept_));
    return true;
}

void frm_Bas_RepairQuery::ViewRecord(bool viewOnly)
{
    const int row = activeRowOrFirst();
    const QString assetId = row > 0 ? fpSpread1->getText(2, row).trimmed() : QString();
    // The second test refuses the column's own heading, should it come back as the cell's text.
    if (assetId.isEmpty() || assetId == QStringLiteral("资产编号")) {
        ShowMessage(Tr2("无资产", "No Assets"));
        return;
    }
    // Both ids are read before the rows are cleared below. Clearing does not wait for a save; it
    // also makes printing refuse until the next query.
    openEditor(fpSpread1->getText(1, row).trimmed(), assetId, viewOnly);
    if (!viewOnly)
        fpSpread1->setMaxRows(0); // the operator queries again to see the change
}

// Anything but Yes leaves the record alone, and a row without an id is refused before the question
// is asked.
void frm_Bas_RepairQuery::DeleteRecord()
{
    const int row = activeRowOrFirst();
    const QString id = row > 0 ? fpSpread1->getText(1, row).trimmed() : QString();
    if (id.isEmpty() || id == QStringLiteral("编号")) {
        ShowMessage(Tr2("无资产", "No Assets"));
        return;
    }
    MessageRequest ask;
    ask.text = Tr2("是否确定删除？", "To be deleted or not?");
    ask.buttons = MsgButtons::YesNo;
    ask.icon = MsgIcon::Exclamation;
    ask.parent = this;
    if (ShowMessage(ask) != MsgResult::Yes || !MainConnection)
        return;
    QString error;
    if (!DeleteRepairRecord(*MainConnection, id, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    // Taken out only after the store has succeeded, so a failed delete leaves the list as it was.
    // The query is not run again.
    fpSpread1->deleteRows(row, 1);
}

void frm_Bas_RepairQuery::onButton(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("scan")) {
        ViewRecord(true);
    } else if (k == QLatin1String("edit")) {
        ViewRecord(false);
    } else if (k == QLatin1String("delete")) {
        DeleteRecord();
    } else if (k == QLatin1String("print")) {
        PrintRepairBills();
    } else if (k == QLatin1String("load")) {
        // Opened on the list's parent, so closing the list does not take the new window with it.
        // The setup is empty because nothing is passed on.
        OpenBillWindow(QStringLiteral("frm_Bas_RepairOkLoad"), parentWidget(), [](QWidget*) {});
        close();
    }
}

} // namespace temvora
