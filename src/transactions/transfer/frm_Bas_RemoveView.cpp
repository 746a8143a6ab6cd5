// The transfer bill list.
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include "basedata/TreeSelectButtons.h"
#include "controls/TypedDateEdit.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillGrid.h"
#include "transactions/common/BillWindows.h"
#include "transactions/transfer/TransferBill.h"
#include "transactions/transfer/frm_Bas_Remove.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace temvora {

using security::Tr2;

namespace {

// The function-local static is built on the first call and lives until the program ends, so a
// reference handed to the BillListFrame constructor stays valid. The keys "add", "view" and
// "delete" are compared again in onButton(), so a key renamed here must be renamed there too.
const BillListKind& moveListKind()
{
    static const BillListKind k{
        "frm_Bas_RemoveView", "转移单汇总", "", "mnuAssetMove", "fpSpread", "基本信息", "", "转移单信息", "",
        {{"add", "新建", "", 0, QStyle::SP_FileDialogNewFolder},
         {"view", "浏览", "", 0, QStyle::SP_FileDialogContentsView},
         {"delete", "删除", "", 0, QStyle::SP_TrashIcon},
         {"exit", "退出", "", 0, QStyle::SP_DialogCloseButton}},
        {{Qt::Key_Insert, Qt::ControlModifier, "add"},
         {Qt::Key_F2, Qt::NoModifier, "view"},
         {Qt::Key_End, Qt::ControlModifier, "exit"}},
        "view", nullptr, nullptr, true};
    return k;
}

// The order is a contract. ShowMoveBills() fills the grid in the column order of
// TransferListStatement(), so both must change together, and column 1 has to stay the bill number
// because OpenMoveBill() and DeleteMoveBill() read it from there.
const std::vector<BillColumn>& listColumns()
{
    static const std::vector<BillColumn> c = {
        {"转移单号", "ID", 10}, {"转入部门ID", "DepartmentID", 0}, {"转入部门", "Department", 16},
        {"转移日期", "Move Date", 10}, {"录入人ID", "Bill Man ID", 10}, {"录入人姓名", "Bill Man", 10},
        {"录入时间", "Bill Date", 10}, {"审核人ID", "Auditor ID", 0},
    };
    return c;
}

QDateEdit* dateBox(const char* name, QWidget* parent)
{
    auto* box = new TypedDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

} // namespace

// The order of steps matters: fpSpread is set before InitMoveGrid() lays out its columns, and the
// condition controls exist before ResetMoveFilter() writes to them.
frm_Bas_RemoveView::frm_Bas_RemoveView(QWidget* parent) : BillListFrame(moveListKind(), parent)
{
    fpSpread = &grid();
    // The inner lambda captures style and billId by reference, so it has to run before openEditor
    // returns. It sets both inputs before applyStyle(), because that call applies the mode and
    // loads the bill from them.
    openEditor = [this](const QString& style, const QString& billId) {
        OpenBillWindow(QStringLiteral("frm_Bas_Remove"), this, [&](QWidget* form) {
            if (auto* editor = qobject_cast<frm_Bas_Remove*>(form)) {
                editor->strStyle = style;
                editor->strID = billId;
                editor->applyStyle();
            }
        });
    };
    QGridLayout* g = conditionGrid();
    // The qualified name is needed because the member uclDepartmentSelect hides the class of the
    // same name inside this class.
    uclDepartmentSelect = new temvora::uclDepartmentSelect(Frame1);
    uclDepartmentSelect->setObjectName(QStringLiteral("uclDepartmentSelect"));
    DTPMoveDateFrom = dateBox("DTPMoveDateFrom", Frame1);
    DTPMoveDateTo = dateBox("DTPMoveDateTo", Frame1);
    chkDate = new QCheckBox(QStringLiteral("日期生效"), Frame1);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    imgQuery = MakeImageToolButton("imgQuery", QStyle::SP_FileDialogContentsView, QStringLiteral("查询"), Frame1);
    g->addWidget(new QLabel(QStringLiteral("转入部门"), Frame1), 0, 0);
    g->addWidget(uclDepartmentSelect, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("转移日期"), Frame1), 0, 2);
    g->addWidget(DTPMoveDateFrom, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("--"), Frame1), 0, 4);
    g->addWidget(DTPMoveDateTo, 0, 5);
    g->addWidget(chkDate, 0, 6);
    g->addWidget(imgQuery, 0, 7);
    g->setColumnStretch(1, 1);
    connect(imgQuery, &QToolButton::clicked, this, [this] { ShowMoveBills(); });

    ResetMoveFilter();
    InitMoveGrid();
    finishLoad();
    SetCheckBoxBackColor(chkDate);
}

// Both dates become today and the check box is cleared, so a query run straight afterwards passes
// useDates as false.
void frm_Bas_RemoveView::ResetMoveFilter()
{
    uclDepartmentSelect->setTextName(QString());
    DTPMoveDateFrom->setDate(QDate::currentDate());
    DTPMoveDateTo->setDate(QDate::currentDate());
    chkDate->setChecked(false);
}

void frm_Bas_RemoveView::InitMoveGrid()
{
    LayOutBillColumns(*fpSpread, listColumns());
}

// Without a connection the grid keeps what it shows and no message appears. A failed fill reports
// the error text that fill() hands back.
void frm_Bas_RemoveView::ShowMoveBills()
{
    if (!MainConnection)
        return;
    TransferListTerms terms;
    terms.departName = uclDepartmentSelect->TextName();
    terms.useDates = chkDate->isChecked();
    terms.from = DTPMoveDateFrom->date();
    terms.to = DTPMoveDateTo->date();
    const BoundStatement statement = TransferListStatement(terms);
    // The rows go straight from the query into the grid, in the statement's column order.
    QString error;
    const bool ok = fpSpread->sheet().fill(*MainConnection, statement, {}, &error);
    if (!ok)
        ShowError(error, QString(), this);
}

void frm_Bas_RemoveView::OpenMoveBill()
{
    const int row = activeRowOrFirst();
    if (row == 0) {
        ShowMessage(QStringLiteral("无数据可浏览！"));
        return;
    }
    const QString billId = fpSpread->getText(1, row).trimmed();
    // A cell that holds only "ID", which is also the second text of column 1 in listColumns(),
    // counts as no bill, just like an empty cell.
    if (billId.isEmpty() || billId == QStringLiteral("ID")) {
        ShowMessage(QStringLiteral("无数据可浏览"));
        return;
    }
    // The number is read back from tMoveList instead of being passed on from the cell. Without a
    // connection, or with an invalid answer, shown stays empty.
    QString shown;
    if (MainConnection) {
        const QVariant first = MainConnection->scalar(QStringLiteral("SELECT fFID FROM tMoveList WHERE fFID = ?"), {billId});
        shown = first.isValid() ? first.toString() : QString();
    }
    openEditor(QStringLiteral("view"), shown);
}

void frm_Bas_RemoveView::NewMoveBill()
{
    openEditor(QStringLiteral("AddNew"), QString());
}

void frm_Bas_RemoveView::DeleteMoveBill()
{
    const int row = activeRowOrFirst();
    if (row == 0) {
        ShowMessage(QStringLiteral("无数据可删除！"));
        return;
    }
    // The question quotes the cell as it stands, while the statements use the trimmed number.
    const QString shown = fpSpread->getText(1, row);
    const QString billId = shown.trimmed();
    if (!MainConnection)
        return;
    // Counting first spares the user a pointless question. DeleteTransferBill() can still answer
    // HasRows, for example when a row is added while the question is open, so both places show the
    // same message.
    const QVariant rows = MainConnection->scalar(QStringLiteral("SELECT COUNT(*) FROM tMoveList WHERE fFID = ?"), {billId});
    if (rows.isValid() && rows.toLongLong() > 0) {
        ShowMessage(QStringLiteral("该转移单已有转移明细，不可删除！"));
        return;
    }
    MessageRequest ask;
    ask.text = QStringLiteral("确认要删除单号为") + shown + QStringLiteral("的转移单吗？");
    ask.buttons = MsgButtons::YesNo;
    ask.icon = MsgIcon::Exclamation;
    ask.parent = this;
    if (ShowMessage(ask) != MsgResult::Yes)
        return;
    QString error;
    // Deleted, Gone and Closed take the line out of the grid without running the query again.
    // HasRows and Failed leave it in place and say why.
    switch (DeleteTransferBill(*MainConnection, billId, &error)) {
    case TransferDeleteOutcome::Deleted:
    case TransferDeleteOutcome::Gone:
    case TransferDeleteOutcome::Closed:
        fpSpread->deleteRows(row, 1);
        break;
    case TransferDeleteOutcome::HasRows:
        ShowMessage(QStringLiteral("该转移单已有转移明细，不可删除！"));
        break;
    case TransferDeleteOutcome::Failed:
        ShowError(error, QString(), this);
        break;
    }
}

// A key without a branch here, such as "exit", does nothing in this method.
void frm_Bas_RemoveView::onButton(const QString& key)
{
    if (key == QLatin1String("add"))
        NewMoveBill();
    else if (key == QLatin1String("view"))
        OpenMoveBill();
    else if (key == QLatin1String("delete"))
        DeleteMoveBill();
}

} // namespace temvora
