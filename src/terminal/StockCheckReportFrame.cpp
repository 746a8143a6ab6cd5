// The shared frame of the stock-check reports.
#include "terminal/StockCheckReportFrame.h"

#include "basedata/CodeTreeView.h"
#include "core/Messages.h"
#include "core/MessageHook.h"
#include "formkit/CommandIcons.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/FormKeys.h"
#include "formkit/ToolbarMode.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "core/Globals.h"
#include "search/frm_Comm_PowerSearch.h"
#include "security/Rights.h"
#include "terminal/StockCheckListWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The column aliases are also the names ChooseStockCheck reads the picked row by, so an alias
// changed here must be changed there as well.
const QString PickerStatement = QStringLiteral(
    "Select fCheckID as 系统自动编号,fMainTitle as 盘点主题,fName as 盘点说明,fDate as 盘点日期 from tStockCheck");

// The default picker behind pickCheck. A statement that does not open and a dialog left without a
// selection both give a default Recordset, which ChooseStockCheck treats as nothing chosen.
Recordset pickWithPowerSearch(const QString& statement, QWidget* parent)
{
    frm_Comm_PowerSearch picker(parent);
    // The picker's own caption is English; in the Chinese run it is titled with
    // the frame's prompt instead.
    if (!IsEnglish)
        picker.setWindowTitle(QStringLiteral("请选择盘点"));
    // The statement must be in place before openStatement, which runs ahead of the dialog so that
    // a failed query never shows an empty picker.
    picker.inPPSearchString = statement;
    if (!picker.openStatement())
        return Recordset();
    picker.exec();
    if (!picker.selected())
        return Recordset();
    // The picker is a local object, so its data set is handed back by value before the picker goes
    // away.
    return picker.outPPDataSet;
}

// The boxes show the chosen check and are filled by ChooseStockCheck; read-only still lets the
// operator select and copy their text.
QLineEdit* readOnlyBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

} // namespace

// Builds the widgets only. Choosing a tree, key handling, rights and theme wait for finishLoad, so
// whatever a report puts into body_ before that call already exists when those steps run.
StockCheckReportFrame::StockCheckReportFrame(const QString& formName, const QString& heading,
                                             const QString& rightsKey, bool withTotalBox, QWidget* parent)
    : QWidget(parent), rightsKey_(rightsKey)
{
    setObjectName(formName);
    setWindowTitle(heading);
    // The picker and the preview are held as replaceable functions, so a caller can put another
    // one in place of the modal dialog.
    pickCheck = pickWithPowerSearch;
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };

    auto* root = new QVBoxLayout(this);

    // The keys are plain strings matched elsewhere: Toolbar1_ButtonClick compares "print",
    // "export" and "exit", and finishLoad looks up "exit" for its tip. Renaming one here means
    // renaming it there.
    Toolbar1 = MakeKeyedToolbar("Toolbar1",
                                {{"calculate", QStringLiteral("统计"), QString(), QStyle::SP_BrowserReload},
                                 {"export", QStringLiteral("导出"), QString(), QStyle::SP_DialogSaveButton},
                                 {"print", QStringLiteral("打印"), QString(), PrinterPicture},
                                 {"exit", QStringLiteral("退出"), QString(), QStyle::SP_DialogCloseButton}},
                                [this](const QString& key) { Toolbar1_ButtonClick(key); }, this);
    root->addWidget(Toolbar1);
    lblTitle = MakeHeadingLabel(heading, this);
    root->addWidget(lblTitle);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("请选择盘点"), Frame1));
    cmdStockCheck = new QToolButton(Frame1);
    cmdStockCheck->setObjectName(QStringLiteral("cmdStockCheck"));
    cmdStockCheck->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cmdStockCheck->setToolTip(QStringLiteral("请选择盘点"));
    connect(cmdStockCheck, &QToolButton::clicked, this, [this] { ChooseStockCheck(); });
    pick->addWidget(cmdStockCheck);
    txtCheckID = readOnlyBox("txtCheckID", Frame1);
    pick->addWidget(txtCheckID, 1);
    // The grid has six columns. The picker spans 0 and 1 in the first row; in the second the
    // description spans 1 to 3 and the optional total box 4 and 5.
    grid->addLayout(pick, 0, 0, 1, 2);
    txtMainTitle = readOnlyBox("txtMainTitle", Frame1);
    txtStockCheckName = readOnlyBox("txtStockCheckName", Frame1);
    txtDate = readOnlyBox("txtDate", Frame1);
    grid->addWidget(new QLabel(QStringLiteral("盘点主题："), Frame1), 0, 2);
    grid->addWidget(txtMainTitle, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("盘点日期："), Frame1), 0, 4);
    grid->addWidget(txtDate, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("盘点说明："), Frame1), 1, 0);
    grid->addWidget(txtStockCheckName, 1, 1, 1, 3);
    // chkTotal is created only for reports that ask for it, so code shared by all reports must not
    // count on it.
    if (withTotalBox) {
        chkTotal = new QCheckBox(QStringLiteral("统计子科目"), Frame1);
        chkTotal->setObjectName(QStringLiteral("chkTotal"));
        grid->addWidget(chkTotal, 1, 4, 1, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);
    root->addWidget(Frame1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    treeFilter = new CodeTreeFilter(CodeTreeFilter::StockCheckDimensions(), split);
    treeFilter->setObjectName(QStringLiteral("TreeFilter"));
    treeFilter->setMinimumWidth(180);
    // The signal's second argument is dropped; onNodeChosen needs only the tree's key and the
    // node's full path.
    connect(treeFilter, &CodeTreeFilter::nodeChosen, this,
            [this](const QString& key, const QString&, const QString& path) { onNodeChosen(key, path); });
    auto* right = new QWidget(split);
    // Left empty here: this layout is the place for the report's own content, to the right of the
    // tree.
    body_ = new QVBoxLayout(right);
    body_->setContentsMargins(0, 0, 0, 0);
    split->addWidget(treeFilter);
    split->addWidget(right);
    // Index 1 is the right-hand side, so extra width goes to the report while the tree keeps its
    // own. The starting sizes of 200 and 800 add up to the normal width of 1000.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    root->addWidget(split, 1);

    resize(1000, 640);
    // A child window of the main window fills its area: at the normal size the
    // wider English layout would hang off its left edge.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void StockCheckReportFrame::finishLoad()
{
    treeFilter->choose(1);
    ShowKeyInToolTip(ToolbarButton(Toolbar1, QStringLiteral("exit")), CtrlKey(Qt::Key_End));
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    InstallKeyFilters(this);
    ApplyOperateAuth(this, rightsKey_);
    ApplyFormTheme(this);
}

QAction* StockCheckReportFrame::toolbarAction(const QString& key) const
{
    return ToolbarButton(Toolbar1, key);
}

void StockCheckReportFrame::ChooseStockCheck()
{
    // A cancelled or empty pick returns before any box is touched, so the earlier check stays
    // chosen.
    Recordset rs = pickCheck ? pickCheck(PickerStatement, this) : Recordset();
    if (!rs.isOpen() || rs.eof())
        return;
    // txtCheckID doubles as the frame's record of the chosen check: onNodeChosen takes an empty
    // box as "no check yet". Filling the boxes does not itself call showNode; that happens when a
    // node is chosen.
    txtCheckID->setText(rs.text(QStringLiteral("系统自动编号")));
    txtMainTitle->setText(rs.text(QStringLiteral("盘点主题")));
    txtStockCheckName->setText(rs.text(QStringLiteral("盘点说明")));
    txtDate->setText(rs.text(QStringLiteral("盘点日期")));
}

// Reads the boxes as they stand, so the header names the check chosen last; before any choice it
// holds just the two labels and blanks.
QString StockCheckReportFrame::printHeaderMiddle() const
{
    return QStringLiteral("盘点主题：") + txtMainTitle->text() + QString(5, u' ') + QStringLiteral("盘点日期：")
         + txtDate->text() + QString(20, u' ');
}

void StockCheckReportFrame::onNodeChosen(const QString& key, const QString& fullPath)
{
    const QString path = reportPath(fullPath);
    // Tested before the wait cursor is set, so this early return cannot leave the cursor waiting.
    if (txtCheckID->text().isEmpty()) {
        ShowMessage(QStringLiteral("请选择盘点！"));
        return;
    }
    setCursor(Qt::WaitCursor);
    showNode(key, path);
    unsetCursor();
}

void StockCheckReportFrame::Toolbar1_ButtonClick(const QString& key)
{
    // Lower-casing makes the comparison ignore case, so the names below must be written in lower
    // case.
    const QString k = key.toLower();
    if (k == QLatin1String("print"))
        printReport();
    else if (k == QLatin1String("export"))
        exportReport();
    else if (k == QLatin1String("exit")) {
        if (ConfirmExit(this))
            close();
    }
}

// Returns true even when the operator declines to leave: the key counts as taken, so keyPressEvent
// does not ask the same question again.
bool StockCheckReportFrame::formKey(QKeyEvent* event)
{
    if (!CtrlKey(Qt::Key_End).matches(event))
        return false;
    if (ConfirmExit(this))
        close();
    return true;
}

void StockCheckReportFrame::keyPressEvent(QKeyEvent* event)
{
    // The report's own key came first (formKey); Enter, which no field took, moves on.
    if (!HandleFormKeys(event, [this] {
            // The same question as the exit button and formKey ask, so no key or button handled
            // here closes the report unasked.
            if (ConfirmExit(this))
                close();
        }))
        QWidget::keyPressEvent(event);
}

} // namespace temvora
