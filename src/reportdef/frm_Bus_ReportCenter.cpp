// The report centre.
#include "reportdef/frm_Bus_ReportCenter.h"

#include "formkit/FormRegistry.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "controls/uclProgressOnlyCaption.h"
#include "formkit/FormKeys.h"
#include "formkit/FormRegistry.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "reportdef/ReportScope.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/Rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The one report whose rows can be deleted here. applyDeleteRule compares it with the selected
// node and DeleteBalanceRow with the key the grid was filled for; both comparisons are exact.
const QString DepreciationKey = QStringLiteral("RS07000004");
const QString RightsName = QStringLiteral("mnuSearch");

} // namespace

// Builds the widgets first, then fills the tree and selects a first report, and applies the rights
// last. The order matters: NodeClick reaches the builder, Label1 and the toolbar, so all of them
// must exist before the first selection.
frm_Bus_ReportCenter::frm_Bus_ReportCenter(const QString& formName, const ReportConditionBuilderFactory& makeBuilder,
                                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(formName);
    // By default the preview runs modally. PrintReport hands over a local object, so a replacement
    // function must be finished with the view when it returns.
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setProperty("Tag", QStringLiteral("#width"));
    auto* banner = new QHBoxLayout(Picture1);
    banner->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Tag", QStringLiteral("#width"));
    QFont bannerFont = Label1->font();
    // Scales whatever size the style gives, so a 10 point font becomes 14 point.
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.4);
    bannerFont.setBold(true);
    Label1->setFont(bannerFont);
    banner->addWidget(Label1);
    root->addWidget(Picture1);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setProperty("Tag", QStringLiteral("#top"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SetButtonToolbarLook(Toolbar1);
    struct Button {
        const char* key;
        const char* zh;
        const char* en;
    };
    for (const Button& b : {Button{"renovate", "刷新", "Refresh"}, Button{"delete", "删除", "删除"},
                            Button{"print", "打印", "Print"}, Button{"export", "导出", "Export"},
                            Button{"exit", "退出", "Exit"}}) {
        QAction* a = Toolbar1->addAction(Tr2(b.zh, b.en));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setProperty("Key", QString::fromLatin1(b.key));
        // The key is captured by value, since b refers to an element of the loop's temporary list
        // and is gone by the time the button is clicked.
        connect(a, &QAction::triggered, this, [this, key = QString::fromLatin1(b.key)] { Toolbar1_ButtonClick(key); });
    }
    root->addWidget(Toolbar1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setProperty("Tag", QStringLiteral("#height"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMinimumWidth(180);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // The factory may be empty, and it may return no builder. The form then works without a
    // condition panel, which is why each later use tests builder first.
    if (makeBuilder)
        builder = makeBuilder(right);
    if (builder) {
        builder->builderWidget()->setMaximumHeight(200);
        rightLayout->addWidget(builder->builderWidget());
    }
    fpSpread1 = new SpreadGrid(right);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setProperty("Tag", QStringLiteral("#width#height"));
    rightLayout->addWidget(fpSpread1, 1);
    // Extra window width goes to the right-hand side; the tree keeps its own.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    uclProgressOnlyCaption1 = new uclProgressOnlyCaption(this);
    uclProgressOnlyCaption1->setObjectName(QStringLiteral("uclProgressOnlyCaption1"));
    uclProgressOnlyCaption1->setProperty("Tag", QStringLiteral("#vcenter#hcenter"));
    uclProgressOnlyCaption1->hide();

    // Load.
    fpSpread1->setMaxRows(0);
    fpSpread1->setRow(SpreadHeader);
    const QString title = Tr2("报表中心", "Report Center");
    setWindowTitle(title);
    Label1->setText(title);
    buildTree();
    TreeView1->expandAll();
    if (QTreeWidgetItem* second = TreeView1->topLevelItemCount() > 0 && TreeView1->topLevelItem(0)->childCount() > 0
                                      ? TreeView1->topLevelItem(0)->child(0)
                                      : TreeView1->topLevelItem(1)) {
        // The node is made current before NodeClick runs, because applyDeleteRule reads the
        // selection through selectedKey and not from the node passed in. With no report under the
        // first heading the second heading is taken; if that is missing too, nothing is selected.
        TreeView1->setCurrentItem(second);
        NodeClick(second);
    }
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeClick(item); });
    ApplyOperateAuth(this, RightsName);
    // Runs after ApplyOperateAuth so that the narrower rule for the delete button, which also
    // depends on the selected report, is applied last.
    applyDeleteRule();
    ShowKeyInToolTip(ToolbarButton(Toolbar1, QStringLiteral("exit")), CtrlKey(Qt::Key_End));
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
    resize(1000, 640);
}

frm_Bus_ReportCenter::~frm_Bus_ReportCenter() = default;

// Makes one heading per group and runs one query for its reports. Without a connection the
// headings still appear, with nothing under them. A failing query ends the whole build: if the
// first one fails, the second heading is never made, so callers must not count on two top-level
// items.
void frm_Bus_ReportCenter::buildTree()
{
    TreeView1->clear();
    struct Root {
        const char* zh;
        const char* en;
        const char* group;
    };
    for (const Root& r : {Root{"基本资料", "Basic information", "base"}, Root{"资产信息", "Assets information", "logical"}}) {
        auto* node = new QTreeWidgetItem(TreeView1, {Tr2(r.zh, r.en)});
        if (!MainConnection)
            continue;
        // The group is matched against Rs_KeyName. Rs_Memo decides the order, and Rs_No settles it
        // between reports with equal Rs_Memo.
        Recordset rs = MainConnection->query(
            QStringLiteral("SELECT Rs_No, Rs_ChineseName, Rs_EnglishName FROM T_RptSet WHERE Rs_KeyName = ? "
                           "ORDER BY Rs_Memo, Rs_No"),
            {QString::fromLatin1(r.group)});
        if (!rs.isOpen()) {
            ShowError(rs.error(), QString(), this);
            MarkLoadFailed(this);
            return;
        }
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            auto* child = new QTreeWidgetItem(node, {rs.text(IsEnglish ? QStringLiteral("Rs_EnglishName")
                                                                       : QStringLiteral("Rs_ChineseName"))});
            // Only report nodes carry a key; headings have none, and that is how selectedKey tells
            // them apart. It is stored trimmed because it is later compared exactly with
            // DepreciationKey.
            child->setData(0, Qt::UserRole, rs.trimmed(QStringLiteral("Rs_No")));
        }
    }
}

QAction* frm_Bus_ReportCenter::toolbarAction(const QString& key) const
{
    for (QAction* a : Toolbar1->actions())
        if (a->property("Key").toString() == key)
            return a;
    return nullptr;
}

// Empty when nothing is current or a heading is; refresh and print then ask the user to choose a
// report.
QString frm_Bus_ReportCenter::selectedKey() const
{
    const QTreeWidgetItem* node = TreeView1->currentItem();
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

// Prepares a report without running it: the builder is set up for its key and the banner takes its
// name, while the grid keeps the rows of the last refresh. Selected report and grid content can
// therefore differ, which is why filledKey_ is kept separately. A click on a heading with children
// also folds or unfolds it.
void frm_Bus_ReportCenter::NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    if (node->childCount() > 0)
        node->setExpanded(!node->isExpanded());
    const QString key = node->data(0, Qt::UserRole).toString();
    if (!key.isEmpty() && builder)
        builder->outFFInitMe(key);
    Label1->setText(node->text(0));
    applyDeleteRule();
}

void frm_Bus_ReportCenter::applyDeleteRule()
{
    if (QAction* del = toolbarAction(QStringLiteral("delete")))
        del->setVisible(selectedKey() == DepreciationKey && HasOperateRight(RightsName, 4));
}

// Shared by refresh and print, so both apply the same scope. The builder's condition passes
// through WithDataScope, and so does the empty condition used when there is no builder. Text and
// bound values travel together in the statement.
BoundStatement frm_Bus_ReportCenter::reportCondition(const QString& key) const
{
    if (!MainConnection)
        return BoundStatement();
    BoundStatement condition = builder ? builder->conditionStatement(MainConnection->dialect()) : BoundStatement();
    return WithDataScope(*MainConnection, condition, key);
}

void frm_Bus_ReportCenter::RefreshReport()
{
    const QString key = selectedKey();
    LastQueryKey = key;
    if (key.isEmpty()) {
        ShowMessage(Tr2("请选择报表！", "Please select report!"));
        return;
    }
    const BoundStatement condition = reportCondition(key);
    // Override cursors stack, so this call needs exactly one restore; an early return added before
    // that would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReportFillOptions options;
    options.totals = true;
    const ReportFillResult result = FillGridFromReportSet(*fpSpread1, key, condition, options);
    QApplication::restoreOverrideCursor();
    // A failure needs no message here: showErrors keeps its default of true, so the fill has
    // already shown the description.
    if (result.ok) {
        LastQuerySql = result.statement;
        // Keeps the values with the text, as the statement's placeholders cannot be run again
        // without them.
        LastQuery = result.bound();
        filledKey_ = key;
    } else {
        // The grid no longer holds rows of a known report.
        filledKey_.clear();
    }
}

// The condition is built anew from the selection and the builder as they stand now, not taken from
// the last refresh.
void frm_Bus_ReportCenter::PrintReport()
{
    const QString key = selectedKey();
    if (key.isEmpty()) {
        ShowMessage(Tr2("请选择报表！", "Please select report!"));
        return;
    }
    const BoundStatement condition = reportCondition(key);
    frm_Prt_PrintView view(this);
    view.inPPGridGetMode = 1;
    view.inPPRptSetKey = key;
    view.inPPRptTitle = TreeView1->currentItem() ? TreeView1->currentItem()->text(0) : QString();
    view.inPPWhereString = condition.text;
    view.inPPWhereValues = condition.values;
    view.inPPisTotal = true;
    // Lent to the view, which is destroyed at the end of this method; the grid stays with the
    // form.
    view.inPPSpreadGrid = fpSpread1;
    if (showPreview)
        showPreview(view);
}

void frm_Bus_ReportCenter::ExportReport()
{
    // The panel shows while the workbook is written and is gone before the result box.
    ExportToExcel(LastQuery, LastQueryKey, [this](bool writing) {
        if (writing) {
            uclProgressOnlyCaption1->showCentred(Tr2("正在导出数据，请稍候...", "Now is Exporting data,please wait..."));
            // Lets the panel paint before the writing starts and keeps the event loop from
            // running.
            QApplication::processEvents();
        } else {
            uclProgressOnlyCaption1->hide();
        }
    });
}

// Deletes the tBalance record behind the active grid row. The check uses filledKey_ and not the
// selected node, because the user may have clicked another report since the refresh.
void frm_Bus_ReportCenter::DeleteBalanceRow()
{
    // Only rows that a refresh of the depreciation records put into the grid.
    if (fpSpread1->maxRows() <= 0 || filledKey_ != DepreciationKey) {
        ShowNoDataToDelete(this);
        return;
    }
    if (!ConfirmDeleteDepreciation(this))
        return;
    // Column ids are the class names of the definition's columns. A working column of width 0 has
    // its id as well, so the record id is found even when it is not shown.
    const int col = fpSpread1->findColById(QStringLiteral("dfID"));
    const int row = fpSpread1->activeRow();
    // Covers a definition without that column and an active row that is the header or lies past
    // the last row.
    if (col <= 0 || row <= 0 || row > fpSpread1->maxRows())
        return;
    const QString id = fpSpread1->getText(col, row).trimmed();
    // The totals row has text only under its caption and the totalled columns; a row with an empty
    // id cell is left alone.
    if (id.isEmpty())
        return;
    if (!MainConnection) {
        ShowMessage(QStringLiteral("删除失败！"));
        return;
    }
    int deleted = 0;
    if (!MainConnection->exec(QStringLiteral("DELETE FROM tBalance WHERE fID = ?"), {id}, &deleted)) {
        ShowMessage(QStringLiteral("删除错误：") + MainConnection->lastError());
        return;
    }
    // No row of that id (deleted meanwhile at another workstation): nothing was
    // deleted, so success is not claimed and the grid keeps the row.
    if (deleted == 0) {
        ShowMessage(QStringLiteral("删除失败！"));
        return;
    }
    ShowMessage(QStringLiteral("删除成功！请记得删除该资产，如有其它月份的折旧，请记得先删除。"));
    // The grid row goes last: each failure above returns first and leaves it in view.
    fpSpread1->deleteRows(row, 1);
}

// Keys are trimmed and lowercased before the comparison, so " Print " would act as "print". An
// unknown key does nothing, and neither does a declined exit.
void frm_Bus_ReportCenter::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.trimmed().toLower();
    if (k == u"renovate")
        RefreshReport();
    else if (k == u"print")
        PrintReport();
    else if (k == u"export")
        ExportReport();
    else if (k == u"delete")
        DeleteBalanceRow();
    else if (k == u"exit" && ConfirmExit(this)) {
        closeAsked_ = true;
        close();
    }
}

// Returns true only for Ctrl+End, which it handles itself; for other keys false reports them as
// not taken.
bool frm_Bus_ReportCenter::formKey(QKeyEvent* event)
{
    if (!CtrlKey(Qt::Key_End).matches(event))
        return false;
    closeAsked_ = true;
    close();
    return true;
}

// Return is the main key and Enter the one on the keypad. Both end here without reaching the base
// class, which would pass them on to the parent widget.
void frm_Bus_ReportCenter::keyPressEvent(QKeyEvent* event)
{
    // The form's own key came first (formKey); Enter, which no field took, moves on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frm_Bus_ReportCenter::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}

} // namespace temvora
