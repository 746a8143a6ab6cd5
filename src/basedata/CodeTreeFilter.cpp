// The code-tree filter: option buttons, the tree they choose, node paths and the
// subtree condition.
#include "basedata/CodeTreeFilter.h"

#include "basedata/CodeTreeView.h"
#include "core/Globals.h"
#include "core/Messages.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

} // namespace

// Offers one radio button per code tree and turns the node clicked into a full path from which
// callers build a query condition. choose() reads the selected tree's rows and fills the view; a
// click then goes through onItemClicked(), which looks up the path and emits nodeChosen. Paths and
// conditions follow the checked button, whereas dimension_ changes only once the view is refilled,
// so the two differ briefly inside choose().
CodeTreeFilter::CodeTreeFilter(std::vector<CodeTreeDimension> dimensions, QWidget* parent, ConnectionPtr conn)
    : QWidget(parent), dimensions_(std::move(dimensions)), conn_(std::move(conn))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < dimensions_.size(); ++i) {
        auto* button = new QRadioButton(dimensions_[i].caption, this);
        button->setObjectName(dimensions_[i].optionName);
        // Group ids start at 1, so idClicked hands its value to choose() unchanged; options_
        // itself is indexed from 0.
        group->addButton(button, int(i) + 1);
        row->addWidget(button);
        options_.push_back(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    tree_ = new CodeTreeView(this);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_, 1);

    // A click on the option loads its tree, as the option buttons' click does;
    // programmatic choose() comes through here too.
    connect(group, &QButtonGroup::idClicked, this, [this](int n) { choose(n); });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { onItemClicked(item); });
}

std::vector<CodeTreeDimension> CodeTreeFilter::StockCheckDimensions()
{
    // The position is the option number: choose(1) loads categories here, but departments with
    // AssetBrowseDimensions().
    return {
        {TreeKind::Category, QStringLiteral("Opt1"), QStringLiteral("资产分类"), QStringLiteral("fStyleIdPath")},
        {TreeKind::Department, QStringLiteral("Opt2"), QStringLiteral("部门"), QStringLiteral("fDepartIdPath")},
        {TreeKind::StoreSite, QStringLiteral("Opt3"), QStringLiteral("存放地"), QStringLiteral("fStoreIdPath_theory")},
    };
}

std::vector<CodeTreeDimension> CodeTreeFilter::AssetBrowseDimensions()
{
    return {
        {TreeKind::Department, QStringLiteral("Opt1"), QStringLiteral("部门"), QStringLiteral("fDepartIdPath")},
        {TreeKind::StoreSite, QStringLiteral("Opt2"), QStringLiteral("存放地"), QStringLiteral("fStoreIdPath")},
        {TreeKind::Category, QStringLiteral("Opt3"), QStringLiteral("资产分类"), QStringLiteral("fStyleIdPath")},
    };
}

Connection* CodeTreeFilter::connection() const
{
    // Resolved on each call, so a filter without its own connection uses whatever MainConnection
    // holds at that moment; the result may be null.
    return conn_ ? conn_.get() : MainConnection.get();
}

bool CodeTreeFilter::choose(int n)
{
    // option() and dimensionAt() index with n - 1 unchecked, so n must be in range before either
    // is called.
    if (n < 1 || n > dimensionCount())
        return false;
    QRadioButton* button = option(n);
    // setChecked() does not emit idClicked, so this does not run choose() a second time.
    if (!button->isChecked())
        button->setChecked(true);

    const CodeTreeShape& shape = TreeShapeOf(dimensionAt(n).kind);
    std::vector<CodeTreeRow> rows;
    QString error;
    Connection* conn = connection();
    const bool ok = conn && ReadCodeTreeRows(*conn, shape, &rows, &error);
    if (ok) {
        tree_->load(rows, LayOutCodeTree(rows, SiblingOrderOf(shape.kind)), RootCaption(shape), false);
    } else {
        // The button already stands on n, so nodes of the previous tree must go: their keys would
        // be looked up in the wrong table.
        tree_->loadRootOnly(RootCaption(shape));
        ShowError(conn ? error : QStringLiteral("No database connection"), QString(), this);
    }
    // Set before the signal, so slots that ask dimension() get n.
    dimension_ = n;
    emit dimensionChanged(n);
    return ok;
}

int CodeTreeFilter::checkedOption() const
{
    for (size_t i = 0; i < options_.size(); ++i) {
        if (options_[i]->isChecked())
            return int(i) + 1;
    }
    return 0;
}

QString CodeTreeFilter::FullPath(Connection& conn, TreeKind kind, const QString& key)
{
    const CodeTreeShape& shape = TreeShapeOf(kind);
    QString path;
    bool found = false;
    // The root key skips the query and keeps an empty path; a failed read is reduced to the same
    // empty path, without a message.
    if (key != CodeTreeRootKey && !ReadNodePath(conn, shape, key, &path, &found, nullptr))
        path.clear();
    return shape.pathEndsWithOwnId ? path : path + key;
}

QString CodeTreeFilter::fullPathOf(const QString& key) const
{
    const int n = checkedOption();
    Connection* conn = connection();
    if (n == 0 || !conn)
        return QString();
    return FullPath(*conn, dimensionAt(n).kind, key);
}

BoundStatement CodeTreeFilter::SubtreeFragment(const QString& column, const QString& fullPath)
{
    // The column name becomes part of the SQL text, so it has to be a fixed name and not typed
    // input.
    if (fullPath.isEmpty())
        return BoundStatement(QStringLiteral("%1 IS NOT NULL").arg(column));
    const SubtreeCondition match = SubtreeMatch(column, fullPath);
    return BoundStatement(match.sql, match.params);
}

BoundStatement CodeTreeFilter::subtreeFragment(const QString& fullPath) const
{
    const int n = checkedOption();
    // With no option checked there is no path column, and 1=2 selects no rows instead of all.
    if (n == 0)
        return BoundStatement(QStringLiteral("1=2"));
    return SubtreeFragment(dimensionAt(n).pathColumn, fullPath);
}

void CodeTreeFilter::onItemClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString key = CodeTreeView::keyOf(item);
    emit nodeChosen(key, item->text(0), fullPathOf(key));
}

} // namespace temvora
