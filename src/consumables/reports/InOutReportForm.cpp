// The in-out report window: dates, grouping, tree, grid, print and export.
#include "consumables/reports/InOutReportForm.h"

#include "basedata/CodeTree.h"
#include "basedata/CodeTreeView.h"
#include "consumables/ConsumableCatalog.h"
#include "controls/ProgressSession.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Recordset.h"
#include "formkit/CommandIcons.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Quantities keep the decimals they were written with, so they are text cells;
// they still are numbers, and an export writes them so.
void markQuantities(SpreadModel& sheet, const std::vector<InOutColumn>& cols)
{
    // The column list counts from 0 and the sheet from 1, so cols[3] marks sheet column 4. Columns
    // that aren't rightAligned keep the kind they have.
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[size_t(c)].rightAligned)
            sheet.setValueKind(c + 1, ValueKind::Number);
}

} // namespace

// Builds the widgets top to bottom, then loads the first tree and the grid columns through
// chooseGrouping. The report itself isn't run here: hasNode_ stays false until a tree node is
// clicked. shape_ has to be set before the body, since the captions, the tree and the columns read
// it.
InOutReportForm::InOutReportForm(const InOutReportShape& shape, QWidget* parent) : QWidget(parent), shape_(shape)
{
    setObjectName(shape_.formName);
    setWindowTitle(shape_.title);
    // Closing the window also deletes it, so it has to be created on the heap and no pointer to it
    // may be used after close.
    setAttribute(Qt::WA_DeleteOnClose);

    // At the bottom right, as the stock reports have theirs: export, print, exit,
    // a separator between neighbours.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(24, 24));
    AddToolbarButton(Toolbar1, QStringLiteral("export"), security::Tr2("导出", "Export"));
    Toolbar1->addSeparator();
    AddStandardButtons(Toolbar1, {QStringLiteral("print")});
    Toolbar1->addSeparator();
    AddStandardButtons(Toolbar1, {QStringLiteral("exit")});
    // The captions and icons are set after the standard buttons are added, so these replace
    // whatever AddStandardButtons gave them.
    ToolbarButton(Toolbar1, QStringLiteral("print"))->setText(security::Tr2("打印", "Print"));
    ToolbarButton(Toolbar1, QStringLiteral("exit"))->setText(security::Tr2("退出", "Exit"));
    ToolbarButton(Toolbar1, QStringLiteral("print"))->setIcon(PrinterIcon());
    ToolbarButton(Toolbar1, QStringLiteral("export"))->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    ToolbarButton(Toolbar1, QStringLiteral("exit"))->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    SetButtonToolbarLook(Toolbar1);
    // One handler serves every button. The key of the triggered action picks the branch in
    // Toolbar1_ButtonClick, so a new button needs a branch there as well.
    connect(Toolbar1, &QToolBar::actionTriggered, this,
            [this](QAction* a) { Toolbar1_ButtonClick(ToolbarKeyOf(a)); });

    auto* picture1 = new QFrame(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setFrameShape(QFrame::StyledPanel);
    auto* band = new QHBoxLayout(picture1);
    labRepair = new QLabel(shape_.title, picture1);
    labRepair->setObjectName(QStringLiteral("labRepair"));
    QFont titleFont = labRepair->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    labRepair->setFont(titleFont);
    band->addWidget(labRepair);
    band->addStretch(1);

    auto* frame2 = new QFrame(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* dates = new QHBoxLayout(frame2);
    dates->setContentsMargins(4, 2, 4, 2);
    auto* label2 = new QLabel(QStringLiteral("统计日期"), frame2);
    label2->setObjectName(QStringLiteral("Label2"));
    const QDate today = QDate::currentDate();
    // The range opens as the current month so far: on 17 May it runs from 1 May to 17 May, both
    // days included.
    DTPStartDate = new QDateEdit(QDate(today.year(), today.month(), 1), frame2);
    DTPStartDate->setObjectName(QStringLiteral("DTPStartDate"));
    DTPEndDate = new QDateEdit(today, frame2);
    DTPEndDate->setObjectName(QStringLiteral("DTPEndDate"));
    // The pickers already hold their first values when the signal is connected, so guardDate runs
    // for later changes and not while the window is built. A change of date doesn't start a
    // report; that waits for imgSearch or a click in the tree.
    for (QDateEdit* d : {DTPStartDate, DTPEndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        connect(d, &QDateEdit::dateChanged, this, [this, d] { guardDate(d); });
    }
    auto* label1 = new QLabel(QStringLiteral("-"), frame2);
    label1->setObjectName(QStringLiteral("Label1"));
    imgSearch = new QToolButton(frame2);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgSearch->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    imgSearch->setCursor(Qt::PointingHandCursor);
    imgSearch->setToolTip(security::Tr2("查询", "Search"));
    connect(imgSearch, &QToolButton::clicked, this, &InOutReportForm::imgSearch_Click);
    dates->addWidget(label2);
    dates->addWidget(DTPStartDate);
    dates->addWidget(label1);
    dates->addWidget(DTPEndDate);
    dates->addWidget(imgSearch);
    dates->addStretch(1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new CodeTreeView(left);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    leftLayout->addWidget(TreeView1, 1);
    // The group makes the three options exclusive among themselves, whatever other radio buttons
    // the window may get.
    auto* options = new QButtonGroup(this);
    Opt1 = new QRadioButton(InOutGroupingCaption(shape_, InOutGrouping::Category), this);
    Opt2 = new QRadioButton(InOutGroupingCaption(shape_, InOutGrouping::Party), this);
    Opt3 = new QRadioButton(InOutGroupingCaption(shape_, InOutGrouping::Bill), this);
    Opt1->setObjectName(QStringLiteral("Opt1"));
    Opt2->setObjectName(QStringLiteral("Opt2"));
    Opt3->setObjectName(QStringLiteral("Opt3"));
    // The bottom row: the groupings, the note and the toolbar at the right.
    auto* bottomRow = new QHBoxLayout;
    for (QRadioButton* o : {Opt1, Opt2, Opt3}) {
        options->addButton(o);
        bottomRow->addWidget(o);
    }
    bottomRow->addSpacing(16);
    labNote = new QLabel(QStringLiteral("注意：只统计已登帐的单据"), this);
    labNote->setObjectName(QStringLiteral("labNote"));
    labNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    bottomRow->addWidget(labNote);
    bottomRow->addStretch(1);
    bottomRow->addWidget(Toolbar1);
    // clicked comes from the user and not from setChecked, and it also comes when the option is
    // already checked. Clicking Opt3 again thus reloads the bill tree for the dates now in the
    // pickers.
    connect(Opt1, &QRadioButton::clicked, this, [this] { chooseGrouping(InOutGrouping::Category); });
    connect(Opt2, &QRadioButton::clicked, this, [this] { chooseGrouping(InOutGrouping::Party); });
    connect(Opt3, &QRadioButton::clicked, this, [this] { chooseGrouping(InOutGrouping::Bill); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { NodeClick(n); });

    fpSpread1 = new SpreadGrid(split);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    split->addWidget(left);
    split->addWidget(fpSpread1);
    // Extra width goes to the grid: the tree has stretch 0 and keeps its size when the window
    // grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 950});

    uclProgressWithCaption1 = new uclProgressWithCaption(this);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(picture1);
    layout->addWidget(frame2);
    layout->addWidget(split, 1);
    layout->addLayout(bottomRow);
    layout->addWidget(uclProgressWithCaption1);
    resize(1200, 660);

    // setChecked emits no clicked signal, so the first tree and columns need the direct call that
    // follows. It reads the date pickers' window state and fills TreeView1 and fpSpread1, so it
    // has to come after they are all created.
    Opt1->setChecked(true);
    chooseGrouping(InOutGrouping::Category);
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
}

// Puts a date later than today back to today. setDate emits dateChanged and so enters this method
// a second time; the comparison ends that. With today the 10th and the 12th picked, the first pass
// sets the 10th and the second finds nothing to change.
void InOutReportForm::guardDate(QDateEdit* picker)
{
    const QDate guarded = InOutGuardDate(picker->date(), QDate::currentDate());
    if (guarded != picker->date())
        picker->setDate(guarded);
}

void InOutReportForm::chooseGrouping(InOutGrouping grouping)
{
    // A running report reads node_ by reference and writes rows into the grid, so neither may be
    // changed under it.
    if (ProgressSession::isBusy(this))
        return;
    // Set before loadTree and SetInOutReportColumns, because both read grouping_ to decide what to
    // show.
    grouping_ = grouping;
    // A node belongs to its grouping's tree: the search waits for a click in the new one.
    hasNode_ = false;
    // A default node means the root, that is, everything of the grouping. It is hasNode_ that
    // keeps the search from running over it unasked.
    node_ = InOutNode();
    loadTree();
    SetInOutReportColumns(*fpSpread1);
}

// Fills the tree for grouping_. The cases leave their outcome in ok and error, and the message
// comes after the switch, once the tree has been dealt with.
void InOutReportForm::loadTree()
{
    QString error;
    bool ok = true;
    switch (grouping_) {
    case InOutGrouping::Category:
        ok = LoadExpendableStyleTree(TreeView1, *MainConnection, StyleOrder::ByNumber, false, false, &error);
        break;
    case InOutGrouping::Party:
        // The party of an issue is a department, which comes as a tree of codes; the party of a
        // goods-in bill is a supplier, which comes as a flat list under the root.
        if (!shape_.goodsIn) {
            const CodeTreeShape& desc = TreeShapeOf(TreeKind::Department);
            std::vector<CodeTreeRow> rows;
            ok = ReadCodeTreeRows(*MainConnection, desc, &rows, &error);
            if (ok)
                TreeView1->load(rows, LayOutCodeTree(rows, SiblingOrderOf(TreeKind::Department)), RootCaption(desc),
                                false);
            else
                TreeView1->loadRootOnly(RootCaption(desc));
        } else {
            TreeView1->loadRootOnly(security::Tr2("所有供应商", "All Supplier"));
            // Suppliers with an empty or NULL type are listed too, so one saved without a type can
            // still be picked. The id as second sort key gives suppliers of the same name a fixed
            // order.
            const Recordset rs = MainConnection->query(
                QStringLiteral("SELECT fManufId, fManufName FROM tManufacturer WHERE fManufType = ? OR fManufType = '' "
                               "OR fManufType IS NULL ORDER BY fManufName, fManufId"),
                {QStringLiteral("代理商")});
            ok = rs.isOpen();
            error = rs.error();
            // Testing ok in the loop condition keeps a failed query from being read; the tree then
            // shows its root alone.
            for (int r = 0; ok && r < rs.recordCount(); ++r)
                TreeView1->addNode(QStringLiteral("A"), rs.textAt(r, 0), rs.textAt(r, 1));
        }
        break;
    case InOutGrouping::Bill: {
        TreeView1->loadRootOnly(IsEnglish ? QStringLiteral("All Bill")
                                          : (shape_.goodsIn ? QStringLiteral("所有入库单") : QStringLiteral("所有出库单")));
        // Table and column names can't be bound as parameters, so they are put into the text from
        // shape_, while the dates are bound. The fState test lists posted bills alone, as labNote
        // tells the user. The tree holds the bills of the range as it stood when it was loaded.
        const Recordset rs = MainConnection->query(
            QStringLiteral("SELECT %1 FROM %2 WHERE fState = '1' AND %3 >= ? AND %3 <= ? ORDER BY %1")
                .arg(shape_.idColumn, shape_.billTable, shape_.dateColumn),
            {DTPStartDate->date().toString(QStringLiteral("yyyy-MM-dd")),
             DTPEndDate->date().toString(QStringLiteral("yyyy-MM-dd"))});
        ok = rs.isOpen();
        error = rs.error();
        // A bill has no name of its own, so its id serves as both key and text.
        for (int r = 0; ok && r < rs.recordCount(); ++r)
            TreeView1->addNode(QStringLiteral("A"), rs.textAt(r, 0), rs.textAt(r, 0));
        break;
    }
    }
    if (QTreeWidgetItem* root = TreeView1->rootNode())
        root->setExpanded(true);
    if (!ok)
        ShowError(error, QStringLiteral("loadTree"), this);
}

// Empties the grid and lays out its columns for the current shape and grouping. The grid is a
// parameter because the print view's own grid needs the same layout as fpSpread1.
void InOutReportForm::SetInOutReportColumns(SpreadGrid& grid) const
{
    const std::vector<InOutColumn> cols = InOutReportColumns(shape_, grouping_, IsEnglish);
    grid.setMaxRows(0);
    grid.setMaxCols(int(cols.size()));
    for (int c = 0; c < int(cols.size()); ++c) {
        grid.setHeaderText(c + 1, cols[size_t(c)].header);
        grid.setColWidth(c + 1, cols[size_t(c)].width);
    }
    for (int c = 0; c < int(cols.size()); ++c) {
        const InOutColumn& col = cols[size_t(c)];
        // A column with decimals of 0 or more becomes a number column, and staticText is then not
        // looked at. Row -1 stands for the whole column, as there are no rows at this point.
        if (col.decimals >= 0)
            grid.setTypeNumber(c + 1, -1, col.decimals);
        else if (col.staticText)
            grid.setCellType(c + 1, -1, CellType::StaticText);
        // Alignment is set apart from the type because quantities are text columns, with decimals
        // at -1, and still have to line up at the right.
        if (col.rightAligned)
            grid.setHAlign(c + 1, -1, HAlign::Right);
    }
}

void InOutReportForm::NodeClick(QTreeWidgetItem* item)
{
    if (!item || ProgressSession::isBusy(this))
        return;
    // Starts out as the root, so a click on the root needs no lookup. For other nodes
    // LookUpInOutNode turns the id into the key that the statements use.
    InOutNode node;
    if (!TreeView1->isRoot(item)) {
        const QString id = grouping_ == InOutGrouping::Category ? StyleNodeIdOf(item) : CodeTreeView::keyOf(item);
        bool found = false;
        QString error;
        if (!LookUpInOutNode(*MainConnection, shape_, grouping_, id, &node, &found, &error)) {
            ShowError(error, QString(), this);
            return;
        }
        if (!found) {
            // The row is gone since the tree was loaded: never report over everything instead.
            ShowRecordNotFound(this);
            return;
        }
    }
    // Reached when the lookup succeeded or the root was clicked. After a failed lookup the earlier
    // node stays in place, and imgSearch still runs over that one.
    node_ = node;
    hasNode_ = true;
    RunExpendableInOutReport();
}

void InOutReportForm::imgSearch_Click()
{
    // Runs the last clicked node again with the dates now in the pickers. Nothing happens before
    // the first click in the current tree.
    if (hasNode_)
        RunExpendableInOutReport();
}

// Runs the report over node_ and the picked dates and streams the rows into fpSpread1. The columns
// have to be laid out for grouping_ beforehand, which chooseGrouping does.
void InOutReportForm::RunExpendableInOutReport()
{
    ProgressSession::Options options;
    options.cancellable = false;
    options.confirmCancel = false;
    ProgressSession run(this, uclProgressWithCaption1, 1, QStringLiteral("正在查询，请稍候..."), options);
    // Leaves before the grid is emptied, so the rows on show stay when no session could be
    // started.
    if (!run.started())
        return;
    // The rows go into the grid as they are read, each packed once, and the view
    // hears of them all at once.
    fpSpread1->setMaxRows(0);
    QString error;
    bool ok = false;
    {
        // The inner block ends the writer's life before the code below clears the grid or marks
        // its columns.
        SpreadModel::RowWriter rows(fpSpread1->sheet());
        ok = RunInOutReport(
            *MainConnection, shape_, grouping_, node_, DTPStartDate->date(), DTPEndDate->date(),
            [&rows](const QString* cells, int count) {
                // cells counts from 0 and the writer's columns from 1. The texts are handed over
                // within the call, as RunInOutReport keeps no row afterwards.
                for (int c = 0; c < count; ++c)
                    rows.set(c + 1, cells[c]);
                rows.endRow();
            },
            &error);
    }
    // A run can fail after rows were handed on: if it breaks off after 300 rows, those 300 are
    // already in the grid and have to be removed here.
    if (!ok) {
        // No part of a failed run stays on show.
        fpSpread1->setMaxRows(0);
        ShowError(error, QString(), this);
        return;
    }
    markQuantities(fpSpread1->sheet(), InOutReportColumns(shape_, grouping_, IsEnglish));
    // The session was opened with a total of 1, so this single step completes it. A failed run
    // returns before reaching it.
    run.step();
}

QString InOutReportForm::printHeader() const
{
    // With no item selected the header names the whole grouping: "所有" followed by its name.
    const QTreeWidgetItem* selected = TreeView1->currentItem();
    const QString nodeText = selected ? selected->text(0) : QStringLiteral("所有") + GroupingName();
    return InOutPrintHeader(GroupingName(), nodeText, DTPStartDate->date(), DTPEndDate->date(), IsEnglish);
}

void InOutReportForm::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) {
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = IsEnglish ? QStringLiteral("Asset month report") : shape_.title;
        view.inPPRptHeaderMiddle = printHeader();
        view.inPPSpreadGrid = fpSpread1;
        // The view's grid gets its columns before exec, which blocks until the dialog is closed.
        SetInOutReportColumns(*view.fpSpread1);
        view.exec();
    } else if (k == QLatin1String("export")) {
        // The number kind set by markQuantities after a run is what lets quantities leave as
        // numbers although their cells are text.
        ExportSpreadToExcelNoLog(*fpSpread1);
    } else if (k == QLatin1String("exit")) {
        // Because of WA_DeleteOnClose, close also disposes of the window. Qt defers that deletion
        // to the event loop, so this handler can still return.
        if (ConfirmExit(this))
            close();
    }
}

} // namespace temvora
