// The lending bill list.
#include "transactions/lending/frm_Bas_Lendreport.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/lending/LendBill.h"
#include "transactions/lending/LendingWidgets.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"

#include <QCheckBox>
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

// Shows the lending bills that match the condition boxes and opens, returns or deletes the chosen
// one. The frame's buttons arrive in onButton, which passes them to one method each; ShowLendBills
// turns the boxes into LendListTerms and fills the grid. Opening a bill reads its header, adds the
// department from the grid and hands both to the editor through openEditor. The Style member
// carries the choice between changing and returning from the button to OpenLendBill, so it must be
// set before that call.
const BillListKind& lendListKind()
{
    // Built once and shared by every window of this kind. The keys "add", "modify", "return" and
    // "delete" must match the strings compared in onButton, where an unmatched key does nothing.
    static const BillListKind k{
        "frm_Bas_Lendreport", "借用单汇总", "Check Out", "mnuAssetLend", "fpSpreadLendList", "基本信息",
        "Basic Information", "借用单信息", "Result",
        {{"add", "新建", "New", 0, QStyle::SP_FileDialogNewFolder},
         {"modify", "修改", "Update", 0, QStyle::SP_FileDialogDetailedView},
         {"return", "归还", "Check In", 0, QStyle::SP_ArrowBack},
         {"delete", "删除", "", 0, QStyle::SP_TrashIcon},
         {"exit", "退出", "Exit", 0, QStyle::SP_DialogCloseButton}},
        {{Qt::Key_Insert, Qt::ControlModifier, "add"},
         {Qt::Key_F2, Qt::NoModifier, "modify", true},
         {Qt::Key_End, Qt::ControlModifier, "exit"}},
        "modify", nullptr, nullptr, true};
    return k;
}

} // namespace

frm_Bas_Lendreport::frm_Bas_Lendreport(QWidget* parent) : BillListFrame(lendListKind(), parent)
{
    fpSpreadLendList = &grid();
    // Kept as a function member, so opening the editor goes through one replaceable place. The
    // inner function holds style, returnMode and header by reference, so it has to run before
    // OpenBillWindow returns.
    openEditor = [this](const QString& style, bool returnMode, const QStringList& header) {
        return OpenBillWindow(QStringLiteral("frm_Bas_Lendreportlist"), this, [&](QWidget* form) {
            auto* editor = qobject_cast<frm_Bas_Lendreportlist*>(form);
            if (!editor)
                return;
            editor->strStyle = style;
            // Eight entries are the seven columns read by OpenLendBill plus the department. A new
            // bill passes an empty list, which leaves the editor's fields as they were created.
            if (header.size() == 8) {
                editor->strLendID = header[0];
                editor->strAssetId = header[1];
                editor->strPerson = header[2];
                editor->strDate = header[3];
                editor->strReturnDate = header[4];
                editor->strLendDate = header[5];
                editor->strAuditorID = header[6];
                editor->strDepartment = header[7];
            }
            // Comes last, once the style and header fields are in place.
            editor->applyStyle(returnMode);
        });
    };
    QGridLayout* g = conditionGrid();
    txtAssetId = conditionBox("txtAssetId");
    txtBarcode = conditionBox("txtBarcode");
    txtDepartmentName = conditionBox("txtDepartmentName");
    cmbPerson = new QComboBox(Frame1);
    cmbPerson->setObjectName(QStringLiteral("cmbPerson"));
    cmbPerson->setEditable(true);
    chkDate = new QCheckBox(QStringLiteral("日期生效"), Frame1);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    chkDate->setChecked(true);
    DTPLendDateFrom = MakeLendDateBox("DTPLendDateFrom", Frame1);
    DTPLendDateTo = MakeLendDateBox("DTPLendDateTo", Frame1);
    cmbReturn = new QComboBox(Frame1);
    cmbReturn->setObjectName(QStringLiteral("cmbReturn"));
    imgQuery = MakeImageToolButton("imgQuery", QStyle::SP_FileDialogContentsView, Tr2("查询", "Query"), Frame1);
    g->addWidget(new QLabel(Tr2("资产编号", "Asset ID"), Frame1), 0, 0);
    g->addWidget(txtAssetId, 0, 1);
    g->addWidget(new QLabel(Tr2("条码", "Barcode"), Frame1), 0, 2);
    g->addWidget(txtBarcode, 0, 3);
    g->addWidget(new QLabel(Tr2("部门", "Department"), Frame1), 0, 4);
    g->addWidget(txtDepartmentName, 0, 5);
    g->addWidget(new QLabel(Tr2("借用人", "Check Out To"), Frame1), 0, 6);
    g->addWidget(cmbPerson, 0, 7);
    g->addWidget(chkDate, 1, 0);
    g->addWidget(new QLabel(Tr2("借出日期", "Date of Check Out"), Frame1), 1, 1, Qt::AlignRight);
    g->addWidget(DTPLendDateFrom, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("--"), Frame1), 1, 4, Qt::AlignCenter);
    g->addWidget(DTPLendDateTo, 1, 5);
    g->addWidget(new QLabel(Tr2("状态", "State"), Frame1), 1, 6);
    g->addWidget(cmbReturn, 1, 7);
    g->addWidget(imgQuery, 0, 8, 2, 1);
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);
    connect(imgQuery, &QToolButton::clicked, this, [this] { ShowLendBills(); });
    // Connected after the box was checked, so it does not run at start; the date boxes are enabled
    // by default, which already agrees with the checked state.
    connect(chkDate, &QCheckBox::toggled, this, [this](bool on) {
        DTPLendDateFrom->setEnabled(on);
        DTPLendDateTo->setEnabled(on);
    });

    ResetConditions();
    // The condition 1=2 holds for no row, so the list starts without bills until a query is made.
    FillGridFromReportSet(*fpSpreadLendList, QStringLiteral("RS05000015"), QStringLiteral(" where 1=2"), ReportFillOptions{});
    FillKeeperNames(cmbPerson);
    finishLoad();
    SetCheckBoxBackColor(chkDate);
}

// Gives the boxes their starting state: blank texts, today in both date boxes and no state chosen.
// The state list is emptied and refilled here, so a repeated call does not double its entries.
void frm_Bas_Lendreport::ResetConditions()
{
    txtBarcode->clear();
    txtAssetId->clear();
    txtDepartmentName->clear();
    cmbPerson->setEditText(QString());
    DTPLendDateFrom->setDate(QDate::currentDate());
    DTPLendDateTo->setDate(QDate::currentDate());
    cmbReturn->clear();
    // The order of the entries must follow the values of LendState, because ShowLendBills casts
    // the index. The fourth entry, overdue, has index 3 and becomes LendState(3); both languages
    // need the same order.
    if (IsEnglish)
        cmbReturn->addItems({QString(), QStringLiteral("returned"), QStringLiteral("out"), QStringLiteral("the return of overdue")});
    else
        cmbReturn->addItems({QString(13, QLatin1Char(' ')), QStringLiteral("已归还"), QStringLiteral("未归还"), QStringLiteral("逾期未归还")});
    cmbReturn->setCurrentIndex(-1);
}

// Without a connection it does nothing. Each failure is shown and ends the query, and the check
// box column is set only after a successful fill.
void frm_Bas_Lendreport::ShowLendBills()
{
    if (!MainConnection)
        return;
    LendListTerms terms;
    terms.assetId = txtAssetId->text();
    terms.barcode = txtBarcode->text();
    terms.departmentName = txtDepartmentName->text();
    terms.person = cmbPerson->currentText();
    terms.useDates = chkDate->isChecked();
    terms.from = DTPLendDateFrom->date();
    terms.to = DTPLendDateTo->date();
    // No selection gives index -1, which is no LendState value and is therefore turned into Any
    // before the cast.
    terms.state = cmbReturn->currentIndex() < 0 ? LendState::Any : LendState(cmbReturn->currentIndex());
    // Only the overdue state needs the current day, so only then is the server asked for it. If
    // that read fails the query stops; the workstation's clock is not used instead.
    if (terms.state == LendState::Overdue) {
        const std::optional<QDateTime> now = GetServerNow();
        if (!now) {
            ShowError(MainConnection->lastError(), QString(), this);
            return;
        }
        terms.today = now->date();
    }
    const BoundStatement statement = LendListStatement(terms);
    QString error;
    const bool ok = fpSpreadLendList->sheet().fill(*MainConnection, statement, {}, &error);
    if (!ok) {
        ShowError(error, QString(), this);
        return;
    }
    // The bill's returned flag (0 or 1) as a centred check box, the whole column at once.
    fpSpreadLendList->setCellType(12, -1, CellType::CheckBox);
}

// The bill number comes from grid column 3. The order of the selected columns is a contract with
// openEditor, which reads them by position: fLendID is header[0] and fAuditorId header[6].
void frm_Bas_Lendreport::OpenLendBill()
{
    const QString billId = chosenBillId(3);
    if (billId.isEmpty())
        return;
    // The header statement selects no department, so it is taken from grid column 7 and appended
    // as the eighth entry, header[7].
    const QString department = fpSpreadLendList->getText(7, activeRowOrFirst());
    std::optional<QStringList> header = readBillHeader(
        QStringLiteral("SELECT fLendID, fAssetId, fPerson, fDate, fReturnPlanDate, fLendDate, fAuditorId FROM tLendList "
                       "WHERE fLendID = ?"),
        billId);
    if (!header)
        return;
    *header << department;
    openEditor(QStringLiteral("modify"), Style == QStringLiteral("return"), *header);
}

void frm_Bas_Lendreport::NewLendBill()
{
    openEditor(QStringLiteral("AddNew"), false, {});
}

void frm_Bas_Lendreport::OpenLendBillForReturn()
{
    // Style keeps this value after the editor opens, which is why the "modify" button clears it
    // before calling OpenLendBill.
    Style = QStringLiteral("return");
    OpenLendBill();
}

// A chosen row of 0 means there is nothing to delete, and the method ends without a message of its
// own.
void frm_Bas_Lendreport::DeleteLendBill()
{
    const DeleteChoice chosen = confirmBillDelete(3, QStringLiteral("借用单"));
    if (chosen.row == 0)
        return;
    QString error;
    // The namespace is written out because the member function of the same name hides the free
    // one. Any outcome but Failed takes the row off the grid without running the query again.
    if (temvora::DeleteLendBill(*MainConnection, chosen.shown, &error) == LendDeleteOutcome::Failed) {
        ShowError(error, QString(), this);
        return;
    }
    fpSpreadLendList->deleteRows(chosen.row, 1);
}

void frm_Bas_Lendreport::onButton(const QString& key)
{
    if (key == QLatin1String("add")) {
        NewLendBill();
    } else if (key == QLatin1String("modify")) {
        Style.clear();
        OpenLendBill();
    } else if (key == QLatin1String("return")) {
        OpenLendBillForReturn();
    } else if (key == QLatin1String("delete")) {
        DeleteLendBill();
    }
}

} // namespace temvora
