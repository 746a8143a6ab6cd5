// The asset tree browse.
#include "assets/forms/frm_Bus_AssetsBrowse.h"

#include "basedata/CodeTreeFilter.h"
#include "basedata/CodeTreeView.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace temvora {

// Builds the window from the outside in: toolbars on top, the tree on the left, the filters and
// the grid on the right. The filter lists are filled only after finishLoad(), and their starting
// choices are set last.
frm_Bus_AssetsBrowse::frm_Bus_AssetsBrowse(QWidget* parent)
    : AssetListForm(parent, QStringLiteral("frm_Bus_AssetsBrowse"), QStringLiteral("资产浏览"),
                    QStringLiteral("mnuAssetsBrowse"))
{
    auto* root = new QVBoxLayout(this);
    buildToolbars(root);

    auto* body = new QHBoxLayout;
    treeFilter = new CodeTreeFilter(CodeTreeFilter::AssetBrowseDimensions(), this);
    treeFilter->setObjectName(QStringLiteral("treeFilter"));
    treeFilter->setMinimumWidth(240);
    treeFilter->tree()->setProperty("Tag", QStringLiteral("#height"));
    for (int n = 1; n <= treeFilter->dimensionCount(); ++n)
        treeFilter->option(n)->setProperty("Tag", QStringLiteral("#top"));
    body->addWidget(treeFilter);

    auto* right = new QVBoxLayout;
    Frame2 = new QGroupBox(QStringLiteral("查询条件"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setProperty("Tag", QStringLiteral("#width"));
    auto* filters = new QGridLayout(Frame2);
    lblAssetType = new QLabel(QStringLiteral("资产类型"), Frame2);
    lblAssetType->setObjectName(QStringLiteral("lblAssetType"));
    lblAssetType->setProperty("Tag", QStringLiteral("[30216]"));
    cmbfAssetType = new QComboBox(Frame2);
    cmbfAssetType->setObjectName(QStringLiteral("cmbfAssetType"));
    lblUseStatus = new QLabel(QStringLiteral("使用状态"), Frame2);
    lblUseStatus->setObjectName(QStringLiteral("lblUseStatus"));
    cmbfUseStatus = new QComboBox(Frame2);
    cmbfUseStatus->setObjectName(QStringLiteral("cmbfUseStatus"));
    filters->addWidget(lblAssetType, 0, 0);
    filters->addWidget(cmbfAssetType, 0, 1);
    filters->addWidget(lblUseStatus, 0, 2);
    filters->addWidget(cmbfUseStatus, 0, 3);
    filters->addWidget(chkExtend, 0, 4);
    filters->setColumnStretch(5, 1);
    right->addWidget(Frame2);
    buildGridFrame(right);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    // An option chosen by a click loads its tree at once; one checked by the
    // program (the main menu checks Opt1) loads it when control returns.
    for (int n = 1; n <= treeFilter->dimensionCount(); ++n)
        connect(treeFilter->option(n), &QRadioButton::toggled, this, [this, n](bool on) {
            // Checking one radio button also unchecks another, and both emit toggled. Only the one
            // that was switched on matters.
            if (!on)
                return;
            // The zero timer puts the check off until the event loop runs again. After a click the
            // tree has been loaded by then, so the dimension already equals n and nothing is
            // loaded twice. The second test drops a timer that is out of date because another
            // option was checked in the meantime.
            QTimer::singleShot(0, this, [this, n] {
                if (treeFilter->dimension() != n && treeFilter->checkedOption() == n)
                    treeFilter->choose(n);
            });
        });
    // A change of tree lists everything under the root key A, so the grid does not keep showing a
    // node of the previous tree.
    connect(treeFilter, &CodeTreeFilter::dimensionChanged, this,
            [this] { QueryNodeAssets(QStringLiteral("A"), treeFilter->fullPathOf(QStringLiteral("A"))); });
    connect(treeFilter, &CodeTreeFilter::nodeChosen, this,
            [this](const QString& key, const QString&, const QString& path) { QueryNodeAssets(key, path); });

    finishLoad();
    // The position of an entry is what counts: QueryNodeAssets passes the index on, not the text.
    // Reordering or inserting entries changes what the filter selects.
    cmbfAssetType->addItems({security::Tr2("[空]", "[Temp]"), security::Tr2("主资产", "Main Asset"),
                             security::Tr2("附资产", "Attach Asset"), security::Tr2("部件", "Component"),
                             security::Tr2("带附资产或部件的主资产", "Main Asset With Attach or Component")});
    cmbfUseStatus->addItems({security::Tr2("[空]", "[Temp]"), security::Tr2("正常使用", "Normal"),
                             security::Tr2("维修中", "Repairing"), security::Tr2("已报废", "Bad")});
    // The window opens on main assets in normal use, the second entry of each list. Index 0 is the
    // blank choice.
    cmbfAssetType->setCurrentIndex(1);
    cmbfUseStatus->setCurrentIndex(1);
    for (int n = 1; n <= treeFilter->dimensionCount(); ++n)
        SetOptionBackColor(treeFilter->option(n));
    resize(1200, 720);
    // A child window of the main window fills its area: at the normal size the
    // wider English layout would hang off its left edge.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QString frm_Bus_AssetsBrowse::assetIdOfRow(int row) const
{
    // Row 0 and rows past the end give an empty id instead of the text of a header or a missing
    // cell.
    if (row < 1 || row > fpSpread1->maxRows())
        return QString();
    return fpSpread1->getText(1, row).trimmed();
}

void frm_Bus_AssetsBrowse::QueryNodeAssets(const QString& key, const QString& fullPath)
{
    Q_UNUSED(key);
    // The checked option goes first because its tree may not be loaded yet, in which case
    // dimension() still names the former one. Only when neither gives a number does the tree
    // filter build the condition itself.
    const int n = treeFilter->checkedOption() > 0 ? treeFilter->checkedOption() : treeFilter->dimension();
    const BoundStatement subtree = n > 0 ? AssetSubtreeCondition(treeFilter->dimensionAt(n).kind, fullPath)
                                         : treeFilter->subtreeFragment(fullPath);
    // The two filters are read at the moment of the query, so each node choice uses what the lists
    // show then.
    fillResult(TreeNodeTail(subtree, cmbfAssetType->currentIndex(), cmbfUseStatus->currentIndex()),
               chkExtend->isChecked());
}

BoundStatement frm_Bus_AssetsBrowse::GetLabelAssetsSql()
{
    // Without multiple selection the labels cover the whole list; with it they cover just the
    // ticked rows. Both statements are built on the same WhereText.
    if (!multiSelect())
        return ListedAssetsStatement(WhereText);
    const QStringList ids = tickedIds();
    // With nothing ticked the operator is told so and the caller receives an empty statement,
    // which it has to take as nothing to print.
    if (ids.isEmpty()) {
        MessageRequest r;
        r.text = QStringLiteral("请选择资产！");
        r.parent = this;
        ShowMessage(r);
        return {};
    }
    return TickedInListStatement(WhereText, ids);
}

QString frm_Bus_AssetsBrowse::printHeaderMiddle() const
{
    // Dimensions count from 1, so falling back to 1 gives a usable caption even when no option is
    // checked.
    const int n = treeFilter->checkedOption() > 0 ? treeFilter->checkedOption() : 1;
    const QString caption = treeFilter->dimensionAt(n).caption;
    // Without a current node the heading says that all entries of the chosen tree are covered.
    const QTreeWidgetItem* node = treeFilter->tree()->currentItem();
    const QString text = node ? caption + QStringLiteral("：") + node->text(0)
                              : caption + QStringLiteral("：所有") + caption;
    // The width is in GBK bytes, where a Chinese character takes two: a heading of five Chinese
    // characters uses 10 of the 110.
    return PadToGbkWidth(text, 110);
}

void frm_Bus_AssetsBrowse::preparePrint(frm_Prt_PrintView& view)
{
    // Only the title and the middle header are set here. The header is worked out at print time,
    // so it names the node selected at that moment.
    view.inPPRptTitle = QStringLiteral("资产信息");
    view.inPPRptHeaderMiddle = printHeaderMiddle();
}

} // namespace temvora
