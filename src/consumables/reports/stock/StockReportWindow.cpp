// The stock movement report window shared by the detail and summary reports of
// both stock models.
#include "consumables/reports/stock/StockReportWindow.h"

#include "basedata/CodeTreeView.h"
#include "consumables/ConsumableCatalog.h"
#include "controls/ProgressSession.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/CommandIcons.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"
#include "terminal/FixedFields.h"
#include "terminal/StockCheckListWidgets.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

using security::Tr2;

namespace {

// The display format is the one PrintHeaderMiddle prints, so the range on paper reads as it does
// on the screen.
QDateEdit* stockReportDate(const char* name, const QDate& day, QWidget* parent)
{
    auto* box = new QDateEdit(day, parent);
    box->setObjectName(QLatin1String(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

// The title depends on the layout alone: the general and batch windows of one layout carry the
// same caption and differ in their object name.
QString stockReportTitle(StockReportLayout layout)
{
    return layout == StockReportLayout::Detail ? QStringLiteral("库存变动明细统计表") : QStringLiteral("库存变动汇总统计表");
}

} // namespace

// Builds the name that serves both as the registration key and as the window's object name, so the
// two cannot drift apart. Detail with the batch model gives "frm_Exp_StockDetailReportOrder"; the
// general model fills the second place with nothing.
QString StockReportFormName(StockReportLayout layout, StockModel model)
{
    return QStringLiteral("frm_Exp_Stock%1Report%2")
        .arg(layout == StockReportLayout::Detail ? QStringLiteral("Detail") : QStringLiteral("Summary"),
             model == StockModel::Batch ? QStringLiteral("Order") : QString());
}

// Builds the widgets first, then lays out the empty grid and loads the tree, and connects the
// signals last, so nothing done while building starts a query or changes a date.
StockReportWindow::StockReportWindow(StockReportLayout layout, StockModel model, QWidget* parent)
    : QWidget(parent), layout_(layout), model_(model)
{
    setObjectName(StockReportFormName(layout, model));
    setWindowTitle(stockReportTitle(layout));
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };

    auto* root = new QVBoxLayout(this);
    labRepair = MakeHeadingLabel(stockReportTitle(layout), this);
    labRepair->setObjectName(QStringLiteral("labRepair"));
    root->addWidget(labRepair);

    auto* split = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new CodeTreeView(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setMinimumWidth(200);
    auto* right = new QWidget(split);
    auto* body = new QVBoxLayout(right);
    body->setContentsMargins(0, 0, 0, 0);

    auto* Frame2 = new QGroupBox(right);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* dates = new QHBoxLayout(Frame2);
    // Read once, so both ends of the range come from the same month. On 2024-02-10 the pickers
    // open at 2024-02-01 and 2024-02-29; the end may therefore lie after today.
    const QDate today = QDate::currentDate();
    DTPStartDate = stockReportDate("DTPStartDate", QDate(today.year(), today.month(), 1), Frame2);
    DTPEndDate = stockReportDate("DTPEndDate", QDate(today.year(), today.month(), today.daysInMonth()), Frame2);
    imgSearch = MakeImageToolButton("imgSearch", QStyle::SP_FileDialogContentsView, QStringLiteral("查询"), Frame2);
    imgSearch->setText(QStringLiteral("查询"));
    imgSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dates->addWidget(new QLabel(QStringLiteral("统计日期"), Frame2));
    dates->addWidget(DTPStartDate);
    dates->addWidget(new QLabel(QStringLiteral("-"), Frame2));
    dates->addWidget(DTPEndDate);
    dates->addSpacing(24);
    dates->addWidget(imgSearch);
    dates->addStretch(1);
    body->addWidget(Frame2);

    auto* Frame1 = new QGroupBox(right);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* gridBox = new QVBoxLayout(Frame1);
    fpSpread1 = new SpreadGrid(Frame1);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    gridBox->addWidget(fpSpread1);
    uclProgressWithCaption1 = new uclProgressWithCaption(Frame1);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    // Stays hidden here; ShowResult hands it to the ProgressSession that runs while the grid is
    // filled.
    uclProgressWithCaption1->hide();
    gridBox->addWidget(uclProgressWithCaption1);
    body->addWidget(Frame1, 1);

    // The keys are the strings ButtonClick compares with, so a button added here does nothing
    // until it has a branch there.
    Toolbar1 = MakeKeyedToolbar("Toolbar1",
                                {{"export", QStringLiteral("导出"), QString(), QStyle::SP_DialogSaveButton},
                                 {"print", QStringLiteral("打印"), QString(), PrinterPicture},
                                 {"exit", Tr2("退出", "Exit"), QStringLiteral("[30406]"), QStyle::SP_DialogCloseButton}},
                                [this](const QString& key) { ButtonClick(key); }, right);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Toolbar1);
    body->addLayout(bottom);

    split->addWidget(TreeView1);
    split->addWidget(right);
    // Index 1 is the right pane, because the tree is added first; extra window width goes to the
    // report and not to the tree.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 800});
    root->addWidget(split, 1);

    // Gives the grid its headings before any query has run, so the window opens with an empty but
    // complete table.
    FormatReportGrid(*fpSpread1, false);
    // Without a connection the window still opens, with an empty tree; NodeClick and Search test
    // the connection again for themselves.
    if (MainConnection) {
        QString error;
        if (!LoadExpendableStyleTree(TreeView1, *MainConnection, StyleOrder::ByNumber, false, false, &error))
            ShowError(error, QString(), this);
    }
    // The rule meets only changes after the opening: the opening range stays the month.
    connect(DTPStartDate, &QDateEdit::dateChanged, this, [this] { applyDateRule(DTPStartDate); });
    connect(DTPEndDate, &QDateEdit::dateChanged, this, [this] { applyDateRule(DTPEndDate); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    connect(imgSearch, &QToolButton::clicked, this, [this] { Search(); });
    ApplyFormTheme(this);
    resize(1100, 640);
}

void StockReportWindow::applyDateRule(QDateEdit* picker)
{
    // Setting the date fires dateChanged and enters this method again. The comparison ends that:
    // on the second pass the clamped date equals the picker's and nothing more is set.
    const QDate clamped = ClampToToday(picker->date(), QDate::currentDate());
    if (clamped != picker->date())
        picker->setDate(clamped);
}

// Works on whichever grid is passed, since it lays out both the window's own grid and the one in
// the print preview. The layout decides the leading columns; the eight figure columns after them
// are the same for both.
void StockReportWindow::FormatReportGrid(SpreadGrid& grid, bool keepRows) const
{
    const bool detail = layout_ == StockReportLayout::Detail;
    const int lead = detail ? 3 : 1;
    if (!keepRows)
        grid.setMaxRows(0);
    // Four groups of a quantity and a money column make the 8: the detail report has 3 + 8 = 11
    // columns, the summary 1 + 8 = 9.
    grid.setMaxCols(lead + 8);
    grid.setColHeaderRows(2);
    struct Lead {
        const char* zh;
        const char* en;
        double width;
    };
    // The list must hold exactly as many entries as lead says, 3 or 1, because the loop below
    // indexes it by column number.
    const std::vector<Lead> leads = detail ? std::vector<Lead>{{"编号", "No", 13}, {"名称", "Name", 15}, {"单位", "Unit", 4}}
                                           : std::vector<Lead>{{"统计项目", "No", 24}};
    for (int c = 1; c <= lead; ++c) {
        grid.setHeaderText(c, Tr2(leads[size_t(c - 1)].zh, leads[size_t(c - 1)].en), 1);
        grid.setHeaderText(c, QString(), 2);
        // One column wide and two header rows high, while the group captions further down span two
        // columns in the first header row only.
        grid.addCellSpan(c, SpreadHeader, 1, 2);
        grid.setColWidth(c, leads[size_t(c - 1)].width);
    }
    // The order is fixed by ShowResult, which writes the texts of StockFigureTexts from left to
    // right into these columns; moving a group here alone would put figures under the wrong
    // caption.
    const std::pair<const char*, const char*> groups[] = {
        {"上期结存", "Previous"}, {"本期增加", "Currently"}, {"本期减少", "Currently"}, {"本期结存", "Currently"}};
    for (int g = 0; g < 4; ++g) {
        // First column of the group. In the detail report the third group (g = 2) starts at 3 + 1
        // + 4 = 8, with its quantity in column 8 and its money in column 9.
        const int c = lead + 1 + 2 * g;
        grid.setHeaderText(c, Tr2(groups[g].first, groups[g].second), 1);
        grid.setHeaderText(c + 1, QString(), 1);
        grid.addCellSpan(c, SpreadHeader, 2, 1);
        grid.setHeaderText(c, Tr2("数量", "Qty"), 2);
        grid.setHeaderText(c + 1, Tr2("金额", "Money"), 2);
        grid.setColWidth(c, detail ? 6 : 7);
        grid.setColWidth(c + 1, detail ? 8 : 9);
        // Quantities are decimal and stay as written (numbers all the same, in an
        // export); money shows two places.
        grid.sheet().setValueKind(c, ValueKind::Number);
        grid.setTypeNumber(c + 1, -1, 2, false);
    }
}

// Joins the path kept from the last node click with the dates as the pickers show them now, so a
// changed date counts from the next click or search without choosing the category again.
StockMovementQuery StockReportWindow::currentQuery() const
{
    return {model_, SelectedStylePath, DTPStartDate->date(), DTPEndDate->date()};
}

void StockReportWindow::NodeClick(QTreeWidgetItem* node)
{
    // A click that comes while a progress session is running on this window is dropped, not
    // queued.
    if (!node || !MainConnection || ProgressSession::isBusy(this))
        return;
    // A node that is not a category leaves the path empty. The computation below still runs with
    // that empty path, but a later Search returns at once until a category is clicked.
    SelectedStylePath = StyleNodeKindOf(node) == StyleNodeKind::Category
                            ? CategoryPath(*MainConnection, StyleNodeIdOf(node))
                            : QString();
    const StockMovementQuery q = currentQuery();
    // The layout is tested first: both models share the summary computation and are told apart
    // there by the model inside the query. Only the detail report branches on the model here.
    if (layout_ == StockReportLayout::Summary)
        ShowResult(ComputeExpendableStockSummary(*MainConnection, q));
    else if (model_ == StockModel::Batch)
        ShowResult(ComputeBatchStockMovement(*MainConnection, q));
    else
        ShowResult(ComputeExpendableStockDetail(*MainConnection, q));
}

void StockReportWindow::Search()
{
    if (SelectedStylePath.isEmpty() || !MainConnection || ProgressSession::isBusy(this))
        return;
    const StockMovementQuery q = currentQuery();
    ShowResult(layout_ == StockReportLayout::Summary ? ComputeExpendableStockSummary(*MainConnection, q)
                                                     : ComputeExpendableStockDetail(*MainConnection, q));
}

// Receives a finished result, so the progress session covers the filling of the grid and not the
// computation. It also returns false, with no message and the old rows untouched, when the session
// cannot start.
bool StockReportWindow::ShowResult(const StockMovementResult& result)
{
    const int lead = layout_ == StockReportLayout::Detail ? 3 : 1;
    ProgressSession run(this, uclProgressWithCaption1, 1, QStringLiteral("正在查询，请稍候..."), {false, QString(), false});
    if (!run.started())
        return false;
    // Drops the rows of the previous run, so a shorter result leaves none of them behind.
    FormatReportGrid(*fpSpread1, false);
    // Each row packed once, the view told of all of them at once.
    {
        // One row more than the result holds, for the total. The writer's block ends before the
        // span and the locking below, which need the rows in place.
        SpreadModel::RowWriter rows(fpSpread1->sheet(), int(result.rows.size()) + 1);
        const auto writeFigures = [&](const StockFigures& figures) {
            const QStringList cells = StockFigureTexts(figures);
            for (int c = 0; c < cells.size(); ++c)
                rows.set(lead + 1 + c, cells[c]);
            rows.endRow();
        };
        for (const StockMovementRow& row : result.rows) {
            // The detail report leads with the key, followed by name and unit; the summary has a
            // single leading column and shows the name in it.
            rows.set(1, layout_ == StockReportLayout::Detail ? row.key : row.name);
            if (lead == 3) {
                rows.set(2, row.name);
                rows.set(3, row.unit);
            }
            writeFigures(row.figures);
        }
        // A failed run gets no total row: the rows it did deliver stay on view, and the error
        // follows once the writer is done.
        if (result.ok) {
            rows.set(1, QStringLiteral("总计"));
            writeFigures(result.total);
        }
    }
    if (!result.ok) {
        ShowError(result.error, QString(), this);
        return false;
    }
    // The last row is the total here, as failed runs have already returned. Its caption is
    // stretched over number, name and unit, which were left unset for that row.
    if (lead == 3)
        fpSpread1->addCellSpan(1, fpSpread1->maxRows(), 3, 1);
    fpSpread1->setLocked(-1, -1, true);
    run.step();
    return true;
}

QString StockReportWindow::PrintHeaderMiddle() const
{
    // The printed category is the text of the tree's current node, not SelectedStylePath; with no
    // current node it reads as all categories.
    QTreeWidgetItem* node = TreeView1->currentItem();
    const QString category = QStringLiteral("分类：") + (node ? node->text(0) : QStringLiteral("所有分类"));
    // The category is brought to its fixed width of 78 before the dates are appended, so the date
    // range starts at the same place whatever the category's length. The outer call sizes the
    // whole text to 128, leaving 50 for the caption and both dates.
    return FixLenB(FixLenB(category, 78) + Tr2("统计日期：", "YearMonth")
                       + DTPStartDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("～")
                       + DTPEndDate->date().toString(QStringLiteral("yyyy-MM-dd")),
                   128);
}

void StockReportWindow::ButtonClick(const QString& key)
{
    // Keys are compared in lower case, and a key without a branch is ignored.
    const QString k = key.toLower();
    if (k == QLatin1String("print")) {
        // The preview lives on the stack of this branch, so a replacement for showPreview must be
        // finished with it when it returns; the default blocks in exec().
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = layout_ == StockReportLayout::Detail ? Tr2("物品库存变动明细统计表", "Asset month report")
                                                                 : Tr2("物品库存变动汇总统计表", "Asset month report");
        view.inPPRptHeaderMiddle = PrintHeaderMiddle();
        // Gives the preview's own grid the same columns and headings while keeping its rows; the
        // data comes from the window's grid, which is handed over as a pointer and must outlive
        // the preview.
        FormatReportGrid(*view.fpSpread1, true);
        view.inPPSpreadGrid = fpSpread1;
        showPreview(view);
    } else if (k == QLatin1String("export")) {
        if (layout_ == StockReportLayout::Detail)
            ExportSpreadToExcelNoLog(*fpSpread1);
        else
            ExportSpreadToExcel(*fpSpread1, true);
    } else if (k == QLatin1String("exit")) {
        if (ConfirmExit(this))
            close();
    }
}

} // namespace temvora
