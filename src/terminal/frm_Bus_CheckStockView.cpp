// The stock-check list.
#include "terminal/frm_Bus_CheckStockView.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageHook.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/CommandIcons.h"
#include "formkit/FormRegistry.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "security/Rights.h"
#include "terminal/StockCheckList.h"
#include "terminal/StockCheckListWidgets.h"
#include "terminal/TAVIXuclCheckSearch.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

// One definition key serves both the list and the advanced search, so a condition is applied to
// the definition it was built for.
const QString ListKey = QStringLiteral("RS05000011");
const QString RightsKey = QStringLiteral("mnuPanDianReport");
const QString PlanEditor = QStringLiteral("frm_Bus_StockCheck");
const QString ExecForm = QStringLiteral("frm_Bus_StockCheckExec");
const QString ManualForm = QStringLiteral("frm_Bus_StockCheckExecManual");

// Default for the advancedSearch member. It blocks in the modal dialog and hands back a complete
// condition with its bound values; a cancelled dialog yields one that matches no row, so the list
// is emptied and does not keep its former rows.
BoundStatement runAdvancedSearch(QWidget* parent)
{
    // The unique_ptr deletes the dialog on return although it also has a parent; without it each
    // search would leave a dialog alive until the form goes. The condition is copied out before
    // that.
    std::unique_ptr<frm_Comm_AdvanceSearch> dialog(frm_Comm_AdvanceSearch::create(parent));
    dialog->inPPrptSetID = ListKey;
    dialog->exec();
    if (dialog->outPPIsCancel)
        return BoundStatement(QStringLiteral(" where 1=2"));
    return dialog->outPPCondition;
}

} // namespace

// Builds the controls first, then fills and dresses them: the search panel's lists and an empty
// grid, then texts, rights, keys and theme. The two function members get their working defaults
// here, and a caller can replace them once the form exists.
frm_Bus_CheckStockView::frm_Bus_CheckStockView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bus_CheckStockView"));
    setWindowTitle(IsEnglish ? QStringLiteral("Inventory Search") : QStringLiteral("盘点汇总"));
    advancedSearch = runAdvancedSearch;
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };

    auto* root = new QVBoxLayout(this);
    // Uses the resource number twice, as the caption's source and as a bracketed tag: 30401 gives
    // the text of that resource and "[30401]".
    const auto table = [](const char* key, int id, QStyle::StandardPixmap picture) {
        return KeyedButton{key, ResString(id), QStringLiteral("[%1]").arg(id), picture};
    };
    Toolbar1 = MakeKeyedToolbar("Toolbar1",
                                {table("add", 30401, QStyle::SP_FileDialogNewFolder),
                                 table("update", 30402, QStyle::SP_FileDialogDetailedView),
                                 table("check", 21211, QStyle::SP_DialogApplyButton),
                                 table("manual", 21111, QStyle::SP_FileDialogListView),
                                 table("delete", 30405, QStyle::SP_TrashIcon),
                                 table("print", 30412, PrinterPicture),
                                 table("exit", 30406, QStyle::SP_DialogCloseButton)},
                                [this](const QString& key) { Toolbar1_ButtonClick(key); }, this);
    root->addWidget(Toolbar1);
    Label1 = MakeHeadingLabel(IsEnglish ? QStringLiteral("Inventory Search") : QStringLiteral("盘点汇总"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    root->addWidget(Label1);

    auto* top = new QHBoxLayout;
    TAVIXuclCheckSearch1 = new TAVIXuclCheckSearch(this);
    top->addWidget(TAVIXuclCheckSearch1, 1);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* images = new QVBoxLayout(Frame1);
    imgSearch = MakeImageToolButton("imgSearch", QStyle::SP_FileDialogContentsView, ResString(30411).trimmed(), Frame1);
    imgAdvance = MakeImageToolButton("imgAdvance", QStyle::SP_FileDialogInfoView,
                             IsEnglish ? QStringLiteral("Advanced Search") : QStringLiteral("高级查询"), Frame1);
    connect(imgSearch, &QToolButton::clicked, this, [this] { SearchWithPanel(); });
    connect(imgAdvance, &QToolButton::clicked, this, [this] { SearchAdvanced(); });
    images->addWidget(imgSearch);
    images->addWidget(imgAdvance);
    images->addStretch(1);
    top->addWidget(Frame1);
    root->addLayout(top);

    Frame2 = new QGroupBox(IsEnglish ? QStringLiteral("Check List") : QStringLiteral("盘点列表"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* list = new QVBoxLayout(Frame2);
    fpSpread1 = new SpreadGrid(Frame2);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    // Data rows count from 1, so a double click reported for row 0 is ignored. The test of the
    // update button keeps the double click from opening a check when that button is hidden or
    // disabled.
    connect(fpSpread1, &SpreadGrid::dblClick, this, [this](int, int row) {
        if (row > 0 && buttonLive(QStringLiteral("update")))
            OpenSelectedCheck(true);
    });
    list->addWidget(fpSpread1);
    root->addWidget(Frame2, 1);

    // Loading: the panel's lists, the empty grid, the texts, rights and theme.
    TAVIXuclCheckSearch1->outFFInitMe();
    // The condition is false for every row, so the grid takes its layout from the definition and
    // starts without data.
    fillList(BoundStatement(QStringLiteral(" where 1=2")));
    ApplyLanguage(this);
    ApplyLanguageToControl(TAVIXuclCheckSearch1);
    ApplyOperateAuth(this, RightsKey);
    ShowKeysInToolTips(Toolbar1, {{QStringLiteral("add"), CtrlKey(Qt::Key_Insert)},
                                  {QStringLiteral("update"), PlainKey(Qt::Key_F2)},
                                  {QStringLiteral("delete"), CtrlKey(Qt::Key_Delete)},
                                  {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}});
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    // A form that is not registered cannot be opened.
    const std::pair<const char*, const QString*> openers[] = {
        {"add", &PlanEditor}, {"update", &PlanEditor}, {"check", &ExecForm}, {"manual", &ManualForm}};
    // Runs after the rights were applied and only ever disables, so it can narrow what the user
    // may do but not widen it. Both add and update hang on the plan editor and go dark together
    // when it is not registered.
    for (const auto& [key, form] : openers) {
        if (!FormRegistry::instance().contains(*form))
            toolbarAction(QString::fromLatin1(key))->setEnabled(false);
    }
    InstallKeyFilters(this);
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
    resize(1000, 640);
    // A child window of the main window fills its area: at the normal size the
    // wider English layout would hang off its left edge.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QAction* frm_Bus_CheckStockView::toolbarAction(const QString& key) const
{
    return ToolbarButton(Toolbar1, key);
}

// The toolbar action is the one record of what is allowed; shortcuts and the double click ask here
// and so follow the rights and the registration test without checks of their own.
bool frm_Bus_CheckStockView::buttonLive(const QString& key) const
{
    const QAction* a = toolbarAction(key);
    return a && a->isVisible() && a->isEnabled();
}

// Every listing passes through here, so listCondition_ matches the condition last used to fill the
// grid.
void frm_Bus_CheckStockView::fillList(const BoundStatement& condition)
{
    listCondition_ = condition;
    FillGridFromReportSet(*fpSpread1, ListKey, condition, ReportFillOptions{});
}

// The panel returns bare clauses, so the keyword is put in front: "a = ?" becomes " where a = ?",
// with the bound values carried along by append. An empty result stays empty, which lists the
// definition without a filter.
void frm_Bus_CheckStockView::SearchWithPanel()
{
    BoundStatement condition = TAVIXuclCheckSearch1->outFFRtnSqlSearchString();
    if (!condition.isEmpty())
        condition = BoundStatement(QStringLiteral(" where ")).append(condition);
    fillList(condition);
}

void frm_Bus_CheckStockView::SearchAdvanced()
{
    // With no search function set, the list is emptied and the call does not fail.
    fillList(advancedSearch ? advancedSearch(this) : BoundStatement(QStringLiteral(" where 1=2")));
}

// Column 1 holds the check's ID. An active row outside 1 to maxRows falls back to the first row,
// so callers must first make sure that the grid has one.
QString frm_Bus_CheckStockView::activeCheckId() const
{
    int row = fpSpread1->activeRow();
    if (row < 1 || row > fpSpread1->maxRows())
        row = 1;
    return fpSpread1->getText(1, row).trimmed();
}

// Common path of the update, check and manual commands: it refuses an empty list, then opens the
// named form with mode 2 and the ID of the active row. The add command passes mode 1 and an empty
// ID instead.
void frm_Bus_CheckStockView::openInForm(const QString& formName)
{
    if (fpSpread1->maxRows() < 1) {
        ShowMessage(ResString(30601), AppTitle);
        return;
    }
    if (!OpenCheckForm(formName, 2, activeCheckId(), this))
        ShowError(QStringLiteral("%1: not available").arg(formName), QString(), this);
}

void frm_Bus_CheckStockView::OpenSelectedCheck(bool planEditor)
{
    openInForm(planEditor ? PlanEditor : ExecForm);
}

void frm_Bus_CheckStockView::OpenSelectedCheckManual()
{
    openInForm(ManualForm);
}

void frm_Bus_CheckStockView::DeleteSelectedCheck()
{
    if (fpSpread1->maxRows() < 1) {
        ShowNoDataToDelete(this);
        return;
    }
    // The row is fixed before the question is asked, so the ID deleted from the store and the row
    // removed from the grid belong together.
    int row = fpSpread1->activeRow();
    if (row < 1 || row > fpSpread1->maxRows())
        row = 1;
    const QString id = fpSpread1->getText(1, row).trimmed();
    if (!ConfirmDelete(this))
        return;
    QString error;
    if (!MainConnection || !DeleteStockCheck(*MainConnection, id, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    // Reached only after the store reported success; a failed delete leaves the row on screen.
    fpSpread1->deleteRows(row, 1);
}

void frm_Bus_CheckStockView::PrintList()
{
    // The printout holds exactly the rows on screen, whichever search listed them.
    frm_Prt_PrintView view(this);
    // The view borrows the grid and lives on the stack, so showPreview must not return until the
    // preview is finished, and a replacement must not keep the reference.
    view.inPPRptTitle = QStringLiteral("Check");
    view.inPPSpreadGrid = fpSpread1;
    view.inPPGridGetMode = 0;
    showPreview(view);
}

// Does not test whether the button is live; a caller that is not the toolbar, such as formKey, has
// to ask buttonLive first.
void frm_Bus_CheckStockView::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("add")) {
        if (!OpenCheckForm(PlanEditor, 1, QString(), this))
            ShowError(QStringLiteral("%1: not available").arg(PlanEditor), QString(), this);
    } else if (k == QLatin1String("update")) {
        OpenSelectedCheck(true);
    } else if (k == QLatin1String("check")) {
        OpenSelectedCheck(false);
    } else if (k == QLatin1String("manual")) {
        OpenSelectedCheckManual();
    } else if (k == QLatin1String("print")) {
        PrintList();
    } else if (k == QLatin1String("delete")) {
        DeleteSelectedCheck();
    } else if (k == QLatin1String("exit")) {
        close();
    } else if (k == QLatin1String("view") || k == QLatin1String("save") || k == QLatin1String("cancel")) {
        // nothing
    } else {
        ShowMessage(QStringLiteral("异常"));
    }
}

// Sees key events ahead of the controls. A matching key is consumed even when its button is not
// live: Ctrl+Delete with delete disabled does nothing and does not travel on to the grid or a text
// box.
bool frm_Bus_CheckStockView::formKey(QKeyEvent* event)
{
    for (const auto& [key, button] : {std::pair{CtrlKey(Qt::Key_Insert), "add"}, std::pair{PlainKey(Qt::Key_F2), "update"},
                                      std::pair{CtrlKey(Qt::Key_Delete), "delete"}}) {
        if (key.matches(event)) {
            if (buttonLive(QLatin1String(button)))
                Toolbar1_ButtonClick(QLatin1String(button));
            return true;
        }
    }
    // Closing does not depend on the exit button's state, unlike the three commands above.
    if (CtrlKey(Qt::Key_End).matches(event)) {
        close();
        return true;
    }
    return false;
}

void frm_Bus_CheckStockView::keyPressEvent(QKeyEvent* event)
{
    // The list's own keys came first (formKey); Enter, which no field took, moves on.
    if (!HandleFormKeys(event, [this] { close(); }))
        QWidget::keyPressEvent(event);
}

} // namespace temvora
