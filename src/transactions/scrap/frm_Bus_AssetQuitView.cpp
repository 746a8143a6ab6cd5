// The scrapping bill list.
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "formkit/CommandIcons.h"

#include "controls/TAVIXuclDataSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillWindows.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/ScrapBill.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace temvora {

namespace {

// The advanced search builds its condition for this report set and fill() appends that condition
// to the same set's statement, so both must go on using one key.
const QString ListKey = QStringLiteral("RS05000017");

// The command keys here are the words onButton() compares with, and the shortcuts name the same
// keys, so a key renamed in this table has to be renamed there too. The static is built on the
// first call, which lets the constructor hand it to the base by reference.
const BillListKind& quitListKind()
{
    static const BillListKind k{
        "frm_Bus_AssetQuitView", "报废汇总", "Disposal", "mnuAssetQuitView", "fpSpread1",
        "条件", "Condition", "查询结果", "Search Result",
        {{"add", "新增", "Add", 30401, QStyle::SP_FileDialogNewFolder},
         {"update", "修改", "Modify", 30402, QStyle::SP_FileDialogDetailedView},
         {"delete", "删除", "Delete", 30405, QStyle::SP_TrashIcon},
         {"print", "打印", "Print", 30412, PrinterPicture},
         {"excel", "Excel", "Excel", 0, QStyle::SP_DriveFDIcon},
         {"exit", "退出", "Exit", 30406, QStyle::SP_DialogCloseButton}},
        {{Qt::Key_Insert, Qt::ControlModifier, "add"},
         {Qt::Key_F2, Qt::NoModifier, "update"},
         {Qt::Key_Delete, Qt::ControlModifier, "delete"},
         {Qt::Key_End, Qt::ControlModifier, "exit"}},
        "update"};
    return k;
}

} // namespace

// Gives the three replaceable functions their program versions, builds the row of search boxes and
// ends with an empty list. A caller may put its own functions in place of them once the window is
// constructed.
frm_Bus_AssetQuitView::frm_Bus_AssetQuitView(QWidget* parent) : BillListFrame(quitListKind(), parent)
{
    fpSpread1 = &grid();
    // Cancelling gives a condition that no bill meets, so the list becomes empty instead of
    // keeping the earlier result.
    advancedSearch = [](QWidget* owner) {
        std::unique_ptr<frm_Comm_AdvanceSearch> dialog(frm_Comm_AdvanceSearch::create(owner));
        dialog->inPPrptSetID = ListKey;
        dialog->exec();
        return dialog->outPPIsCancel ? BoundStatement(QStringLiteral(" where 1=2")) : dialog->outPPCondition;
    };
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };
    // For an existing bill the number and the flag must be set before startLoad(), which works
    // from both. An empty billId skips this step and leaves the editor as a new bill. The inner
    // function holds billId by reference, so it has to run before OpenBillWindow returns.
    openEditor = [this](const QString& billId) {
        OpenBillWindow(QStringLiteral("frm_Bus_AssetQuit"), this, [&billId](QWidget* form) {
            if (auto* editor = qobject_cast<frm_Bus_AssetQuit*>(form); editor && !billId.isEmpty()) {
                editor->inPPID = billId;
                editor->chkFlag = -1;
                editor->startLoad();
            }
        });
    };

    QGridLayout* g = conditionGrid();
    auto* lblMode = new QLabel(IsEnglish ? QStringLiteral("Disposal") : QStringLiteral("报废方式"), Frame1);
    lblMode->setObjectName(QStringLiteral("lblCaption_3"));
    cmbfQuitName = new QComboBox(Frame1);
    cmbfQuitName->setObjectName(QStringLiteral("cmbfQuitName"));
    cmbfQuitId = new QComboBox(Frame1);
    cmbfQuitId->setObjectName(QStringLiteral("cmbfQuitId"));
    // Never shown: it carries the ids that belong to the names in cmbfQuitName, and Search() takes
    // its current text as the disposal term.
    cmbfQuitId->hide();
    auto* lblDate = new QLabel(IsEnglish ? QStringLiteral("Create Date") : QStringLiteral("制单日期"), Frame1);
    lblDate->setObjectName(QStringLiteral("lblCaption_2"));
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setEnabled(true); // a date is typed as well as picked
    auto* dash = new QLabel(QStringLiteral("--"), Frame1);
    dash->setObjectName(QStringLiteral("Label2"));
    dstfDate1 = new TAVIXuclDataSelect(Frame1);
    dstfDate1->setObjectName(QStringLiteral("dstfDate1"));
    dstfDate1->setEnabled(true);
    auto* lblUser = new QLabel(IsEnglish ? QStringLiteral("User") : QStringLiteral("制单人"), Frame1);
    lblUser->setObjectName(QStringLiteral("lblCaption_0"));
    txtfUserName = new QLineEdit(Frame1);
    txtfUserName->setObjectName(QStringLiteral("txtfUserName"));
    imgSearch = MakeImageToolButton("imgSearch", QStyle::SP_FileDialogContentsView, IsEnglish ? QStringLiteral("Search") : QStringLiteral("查询"), Frame1);
    imgAdvance = MakeImageToolButton("imgAdvance", QStyle::SP_FileDialogInfoView,
                       IsEnglish ? QStringLiteral("Advanced Search") : QStringLiteral("高级查询"), Frame1);
    g->addWidget(lblMode, 0, 0);
    g->addWidget(cmbfQuitName, 0, 1);
    g->addWidget(lblDate, 0, 2);
    g->addWidget(dstfDate, 0, 3);
    g->addWidget(dash, 0, 4);
    g->addWidget(dstfDate1, 0, 5);
    g->addWidget(lblUser, 0, 6);
    g->addWidget(txtfUserName, 0, 7);
    g->addWidget(imgSearch, 0, 8);
    g->addWidget(imgAdvance, 0, 9);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(7, 1);
    connect(imgSearch, &QToolButton::clicked, this, [this] { Search(); });
    connect(imgAdvance, &QToolButton::clicked, this, [this] { SearchAdvanced(); });

    // The window opens with no bills listed until a search is made. This needs fpSpread1, which is
    // set at the top of the constructor.
    fill(BoundStatement(QStringLiteral(" where 1=2")));
    FillPairedLists(cmbfQuitName, cmbfQuitId, QStringLiteral("SELECT fQuitName, fQuitID FROM tQuitMode"), true);
    finishLoad(); // the images follow the search right with the buttons
}

// Keeps the condition as it was given, so listCondition() returns it without the sort order, which
// is appended to a copy only.
void frm_Bus_AssetQuitView::fill(const BoundStatement& condition)
{
    condition_ = condition;
    // By date and then by number, as every bill list: bills of one day keep their places.
    FillGridFromReportSet(*fpSpread1, ListKey, BoundStatement(condition).append(QStringLiteral(" order by x.fDate, x.fID")),
                          ReportFillOptions{});
}

// Gathers the boxes into terms and leaves the wording of the condition to ScrapListCondition. The
// second date is not checked once the first has failed, so one search reports one wrong date at
// most.
void frm_Bus_AssetQuitView::Search()
{
    // A typed text that is no date is told and lists nothing, rather than
    // listing as though the box were empty.
    if (!dstfDate->checkDate(true) || !dstfDate1->checkDate(true))
        return;
    ScrapListTerms terms;
    terms.quitId = cmbfQuitId->currentText();
    terms.from = dstfDate->date();
    terms.to = dstfDate1->date();
    terms.userName = txtfUserName->text();
    fill(ScrapListCondition(terms));
}

// With no search function set, the list is emptied, just as after a cancelled dialog.
void frm_Bus_AssetQuitView::SearchAdvanced()
{
    fill(advancedSearch ? advancedSearch(this) : BoundStatement(QStringLiteral(" where 1=2")));
}

// Grid rows count from 1, so row 0 means there is nothing to open. The bill number is read from
// column 1, as in DeleteQuitBill(), so the report set must keep it there.
void frm_Bus_AssetQuitView::OpenQuitBill()
{
    const int row = activeRowOrFirst();
    if (row == 0) {
        ShowNoDataToUpdate(this);
        return;
    }
    openEditor(fpSpread1->getText(1, row));
}

// The grid and the row count are looked at first, so that a bill that cannot go is refused before
// the operator is asked to confirm. Both may be out of date by the time of the answer, so the
// outcome of DeleteScrapBill is what decides.
void frm_Bus_AssetQuitView::DeleteQuitBill()
{
    const int row = activeRowOrFirst();
    if (row == 0)
        return;
    // The layout comes from the report set, so the column is found by id. If the layout lacks it,
    // this check is passed over. A blank cell converts to 0 and counts as open, while 1 or -1
    // counts as closed.
    const int overCol = fpSpread1->findColById(QStringLiteral("dfIsOver"));
    if (overCol > 0 && fpSpread1->getText(overCol, row).trimmed().toDouble() != 0) {
        ShowMessage(QStringLiteral("该报废单已结案，不可删除！"));
        return;
    }
    const QString billId = fpSpread1->getText(1, row);
    if (!MainConnection)
        return;
    const QVariant rows = MainConnection->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fFID = ?"), {billId});
    // An invalid value means that the query failed. Without this test it would convert to 0 and
    // the bill would pass as one without rows.
    if (!rows.isValid()) {
        ShowError(MainConnection->lastError(), QString(), this);
        return;
    }
    if (rows.toLongLong() > 0) {
        ShowMessage(QStringLiteral("请先修改该报废单，删除明细记录后，才可删除该报废单！"));
        return;
    }
    if (!ConfirmDelete(this))
        return;
    QString error;
    switch (DeleteScrapBill(*MainConnection, billId, &error)) {
    case ScrapDeleteOutcome::Deleted:
    // A bill that is already gone leaves the list just like one deleted now; with the other
    // outcomes its row stays.
    case ScrapDeleteOutcome::Gone:
        fpSpread1->deleteRows(row, 1);
        break;
    case ScrapDeleteOutcome::Closed: // closed or filled meanwhile on another workstation
        ShowMessage(QStringLiteral("该报废单已结案，不可删除！"));
        break;
    case ScrapDeleteOutcome::HasRows:
        ShowMessage(QStringLiteral("请先修改该报废单，删除明细记录后，才可删除该报废单！"));
        break;
    case ScrapDeleteOutcome::Failed:
        ShowError(error, QString(), this);
        break;
    }
}

// Keys are compared in lower case, and a key that matches none of the branches does nothing.
void frm_Bus_AssetQuitView::onButton(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("add")) {
        openEditor(QString());
    } else if (k == QLatin1String("update")) {
        OpenQuitBill();
    } else if (k == QLatin1String("delete")) {
        DeleteQuitBill();
    } else if (k == QLatin1String("print")) {
        // The view lives only until this branch ends, so a replacement for showPreview must not
        // keep the reference after it returns.
        frm_Prt_PrintView view(this);
        view.inPPSpreadGrid = fpSpread1;
        view.inPPGridGetMode = 0;
        showPreview(view);
    } else if (k == QLatin1String("excel")) {
        exportGrid();
    } else if (k == QLatin1String("exit")) {
        close();
    }
}

} // namespace temvora
