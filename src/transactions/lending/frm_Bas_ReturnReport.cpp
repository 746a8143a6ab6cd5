// The return bill list.
#include "transactions/lending/frm_Bas_ReturnReport.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/lending/LendingWidgets.h"
#include "transactions/lending/ReturnBill.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace temvora {

using security::Tr2;

namespace {

// Lists the return bills that match the conditions, and opens, creates or deletes one from there.
// Button keys reach onButton, which calls the matching method. Opening or deleting starts from the
// bill number in column 3 of the chosen row. To open a bill, its header is read from tReturnList
// as six values in a fixed order, and openEditor copies them into the editor before calling
// applyStyle. A delete takes the row off the grid only when storage reports the bill as deleted or
// already gone.
const BillListKind& returnListKind()
{
    static const BillListKind k{
        "frm_Bas_ReturnReport", "归还单汇总", "Check In", "mnuAssetReturn", "fpSpreadLendList", "基本信息",
        "Basic Information", "归还单信息", "Result",
        {{"add", "新建", "New", 0, QStyle::SP_FileDialogNewFolder},
         {"modify", "修改", "Update", 0, QStyle::SP_FileDialogDetailedView},
         {"delete", "删除", "", 0, QStyle::SP_TrashIcon},
         {"exit", "退出", "Exit", 0, QStyle::SP_DialogCloseButton}},
        {{Qt::Key_Insert, Qt::ControlModifier, "add"},
         {Qt::Key_F2, Qt::NoModifier, "modify", true},
         {Qt::Key_End, Qt::ControlModifier, "exit"}},
        "", nullptr, nullptr, true};
    return k;
}

} // namespace

frm_Bas_ReturnReport::frm_Bas_ReturnReport(QWidget* parent) : BillListFrame(returnListKind(), parent)
{
    fpSpreadLendList = &grid();
    // Kept in a replaceable function, so opening a bill does not tie the list to one way of
    // creating the window.
    openEditor = [this](const QString& style, const QStringList& header) {
        return OpenBillWindow(QStringLiteral("frm_Bas_ReturnReportList"), this, [&](QWidget* form) {
            auto* editor = qobject_cast<frm_Bas_ReturnReportList*>(form);
            if (!editor)
                return;
            editor->strStyle = style;
            // Positions follow the SELECT in OpenReturnBill, so the two must change together. A
            // new bill passes an empty list, and the editor's fields then keep their initial
            // blanks.
            if (header.size() == 6) {
                editor->strReturnID = header[0];
                editor->strAssetId = header[1];
                editor->strPerson = header[2];
                editor->strDate = header[3];
                editor->strReturnDate = header[4];
                editor->strAuditorID = header[5];
            }
            // Must come after the assignments: applyStyle reads these fields to fill the header
            // and load the rows.
            editor->applyStyle();
        });
    };
    QGridLayout* g = conditionGrid();
    txtAssetId = conditionBox("txtAssetId");
    txtBarcode = conditionBox("txtBarcode");
    cmbPerson = new QComboBox(Frame1);
    cmbPerson->setObjectName(QStringLiteral("cmbPerson"));
    cmbPerson->setEditable(true);
    DTPReturnDateFrom = MakeLendDateBox("DTPReturnDateFrom", Frame1);
    DTPReturnDateTo = MakeLendDateBox("DTPReturnDateTo", Frame1);
    imgQuery = MakeImageToolButton("imgQuery", QStyle::SP_FileDialogContentsView, Tr2("查询", "Query"), Frame1);
    g->addWidget(new QLabel(Tr2("资产编号", "Asset ID"), Frame1), 0, 0);
    g->addWidget(txtAssetId, 0, 1);
    g->addWidget(new QLabel(Tr2("条码", "Barcode"), Frame1), 0, 2);
    g->addWidget(txtBarcode, 0, 3);
    g->addWidget(new QLabel(Tr2("归还人", "Check In To"), Frame1), 0, 4);
    g->addWidget(cmbPerson, 0, 5);
    g->addWidget(new QLabel(Tr2("归还日期", "Date Of Check In"), Frame1), 1, 0);
    g->addWidget(DTPReturnDateFrom, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("--"), Frame1), 1, 2, Qt::AlignCenter);
    g->addWidget(DTPReturnDateTo, 1, 3);
    g->addWidget(imgQuery, 0, 6, 2, 1);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    connect(imgQuery, &QToolButton::clicked, this, [this] { ShowReturnBills(); });

    ResetConditions();
    // The condition is false for every row, so the grid gets its layout from the report set but
    // starts empty until the user queries.
    FillGridFromReportSet(*fpSpreadLendList, QStringLiteral("RS05000047"), QStringLiteral(" where 1=2"), ReportFillOptions{});
    FillKeeperNames(cmbPerson);
    finishLoad();
}

void frm_Bas_ReturnReport::ResetConditions()
{
    txtBarcode->clear();
    txtAssetId->clear();
    cmbPerson->setEditText(QString());
    // Both ends start at today, so an unchanged query covers a single day.
    DTPReturnDateFrom->setDate(QDate::currentDate());
    DTPReturnDateTo->setDate(QDate::currentDate());
}

// Copies the conditions into plain terms and leaves the statement to ReturnListStatement, which
// returns it with its values bound. A failed fill is reported with the database's own error text.
void frm_Bas_ReturnReport::ShowReturnBills()
{
    if (!MainConnection)
        return;
    ReturnListTerms terms;
    terms.assetId = txtAssetId->text();
    terms.barcode = txtBarcode->text();
    terms.person = cmbPerson->currentText();
    terms.from = DTPReturnDateFrom->date();
    terms.to = DTPReturnDateTo->date();
    const BoundStatement statement = ReturnListStatement(terms);
    QString error;
    const bool ok = fpSpreadLendList->sheet().fill(*MainConnection, statement, {}, &error);
    if (!ok)
        ShowError(error, QString(), this);
}

void frm_Bas_ReturnReport::OpenReturnBill()
{
    // Column 3 holds the bill number. An empty result means there is no bill to open, so the
    // method ends quietly.
    const QString billId = chosenBillId(3);
    if (billId.isEmpty())
        return;
    // Reads the header from the table rather than from grid cells, so the editor gets the stored
    // values even if the list was filled some time ago. Without a header the editor is not opened.
    const std::optional<QStringList> header = readBillHeader(
        QStringLiteral("SELECT fReturnID, fAssetId, fPerson, fDate, fReturnDate, fAuditorId FROM tReturnList WHERE fReturnID = ?"),
        billId);
    if (header)
        openEditor(QStringLiteral("modify"), *header);
}

void frm_Bas_ReturnReport::NewReturnBill()
{
    openEditor(QStringLiteral("AddNew"), {});
}

void frm_Bas_ReturnReport::DeleteReturnBill()
{
    // Grid rows count from 1, so row 0 stands for no choice or a declined confirmation.
    const DeleteChoice chosen = confirmBillDelete(3, QStringLiteral("归还单"));
    if (chosen.row == 0)
        return;
    QString error;
    // The namespace is written out because the plain name would find a member of the class
    // family's own naming, here DeleteReturnBill, whose bare form means this method's scope first.
    switch (temvora::DeleteReturnBill(*MainConnection, chosen.shown, &error)) {
    case ReturnDeleteOutcome::Deleted:
    // A bill that no longer exists is treated like a deleted one, since in both cases its row has
    // nothing left to show.
    case ReturnDeleteOutcome::Gone:
        fpSpreadLendList->deleteRows(chosen.row, 1);
        break;
    // A refusal is a rule of the storage function, not a fault, so it appears as an ordinary
    // message and the row stays.
    case ReturnDeleteOutcome::Refused:
        ShowMessage(error);
        break;
    case ReturnDeleteOutcome::Failed:
        ShowError(error, QString(), this);
        break;
    }
}

void frm_Bas_ReturnReport::onButton(const QString& key)
{
    if (key == QLatin1String("add"))
        NewReturnBill();
    else if (key == QLatin1String("modify"))
        OpenReturnBill();
    else if (key == QLatin1String("delete"))
        DeleteReturnBill();
}

} // namespace temvora
