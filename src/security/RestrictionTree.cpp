// The restriction trees of the groups page.
#include "security/RestrictionTree.h"

#include "core/Connection.h"

#include <QHash>
#include <QSet>
#include <QRadioButton>
#include <QTreeWidget>

namespace temvora {

namespace {
// Fills a check-box tree from flat key/parent rows, keeps the ticks of parents and children in
// step, and converts them to and from the stored list of names. load() must run first: order_ then
// holds the nodes in row order, and show(), build() and clear() work on that list, not on the
// tree's shape. Each node carries its key and its last seen tick as item data. The quiet_ flag
// marks changes made by the code itself, so that onItemChanged reacts only to the user's ticks.
constexpr int KeyRole = Qt::UserRole;
constexpr int TickStateRole = Qt::UserRole + 1; // the tick as last seen, to tell tick changes from others

bool isChecked(QTreeWidgetItem* item)
{
    return item->checkState(0) == Qt::Checked;
}
} // namespace

RestrictionTree::RestrictionTree(QTreeWidget* tree, QRadioButton* allOption, QRadioButton* selectOption, QObject* parent)
    : QObject(parent), tree_(tree), all_(allOption), select_(selectOption)
{
    connect(tree_, &QTreeWidget::itemChanged, this, &RestrictionTree::onItemChanged);
    // clicked comes from the user's click and not from setChecked(), which is why chooseOption()
    // sets the tree's visibility itself.
    connect(all_, &QRadioButton::clicked, this, [this] { tree_->setVisible(false); });
    connect(select_, &QRadioButton::clicked, this, [this] { tree_->setVisible(true); });
}

void RestrictionTree::load(const QVector<TreeRow>& rows, bool expanded)
{
    quiet_ = true;
    tree_->clear();
    // tree_->clear() has deleted the items, so the old pointers must go before anything walks
    // order_ again.
    order_.clear();
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const TreeRow& row : rows) {
        auto* item = new QTreeWidgetItem(QStringList{row.text});
        item->setData(0, KeyRole, row.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Must agree with the check state set above, or onItemChanged would take a later change of
        // another kind for a tick.
        item->setData(0, TickStateRole, false);
        order_.push_back(item);
        // With duplicate keys the first row becomes the parent of the children; later rows still
        // get nodes of their own.
        if (!byKey.contains(row.key))
            byKey.insert(row.key, item);
    }
    // Place each node under its parent; a node waits until its parent is placed.
    QVector<int> pending;
    for (int i = 0; i < rows.size(); ++i)
        pending.push_back(i);
    // Passes repeat until nothing waits. If a child's row stands before its parent's, the first
    // pass places the parent and the second puts the child under it.
    QSet<QTreeWidgetItem*> placed;
    while (!pending.isEmpty()) {
        QVector<int> waiting;
        for (int i : pending) {
            const TreeRow& row = rows[i];
            QTreeWidgetItem* item = order_[i];
            // An unknown parent key gives nullptr here, the same as "A", and so leads to the top
            // level.
            QTreeWidgetItem* parent = row.parent == QLatin1String("A") ? nullptr : byKey.value(row.parent);
            // A row naming itself as parent would wait for itself forever.
            if (parent == item)
                parent = nullptr;
            if (parent && !placed.contains(parent)) {
                waiting.push_back(i);
                continue;
            }
            if (parent)
                parent->addChild(item);
            else
                tree_->addTopLevelItem(item);
            placed.insert(item);
        }
        // A pass that placed nothing would repeat without end. Freeing one node lets the nodes
        // below it follow in later passes, so pending shrinks every time round.
        if (waiting.size() == pending.size()) {
            // A loop of parents: its first node goes to the top level.
            const int i = waiting.takeFirst();
            tree_->addTopLevelItem(order_[i]);
            placed.insert(order_[i]);
        }
        pending = waiting;
    }
    if (expanded)
        tree_->expandAll();
    else
        tree_->collapseAll();
    quiet_ = false;
}

QTreeWidgetItem* RestrictionTree::node(const QString& key) const
{
    for (QTreeWidgetItem* item : order_)
        if (item->data(0, KeyRole).toString() == key)
            return item;
    return nullptr;
}

void RestrictionTree::setChecked(QTreeWidgetItem* item, bool checked)
{
    // The former value is put back rather than false, so a call made inside a quiet stretch
    // doesn't end it early.
    const bool was = quiet_;
    quiet_ = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, TickStateRole, checked);
    quiet_ = was;
}

void RestrictionTree::chooseOption(bool restrict)
{
    (restrict ? select_ : all_)->setChecked(true);
    tree_->setVisible(restrict);
}

void RestrictionTree::show(const QString& stored)
{
    for (QTreeWidgetItem* item : order_)
        setChecked(item, false);
    const QString s = stored.trimmed();
    // Any text that isn't blank selects the restrict option, even if none of its names is in the
    // tree.
    chooseOption(!s.isEmpty());
    QString buffer;
    bool closed = false;
    // For "{A}{B}" the buffer holds A at the first closing brace, and every node with exactly that
    // text is ticked; the next opening brace empties the buffer for B.
    for (const QChar c : s) {
        if (c == QLatin1Char('{')) {
            buffer.clear();
            closed = false;
        } else if (c == QLatin1Char('}')) {
            closed = true;
        } else {
            buffer += c;
        }
        if (closed)
            for (QTreeWidgetItem* item : order_)
                if (item->text(0) == buffer)
                    setChecked(item, true);
    }
}

QString RestrictionTree::build() const
{
    // Ticks left in the hidden tree are ignored while the no-restriction option is chosen.
    if (!select_->isChecked())
        return QString();
    QString out;
    for (QTreeWidgetItem* item : order_)
        if (isChecked(item))
            out += QLatin1Char('{') + item->text(0) + QLatin1Char('}');
    return out;
}

void RestrictionTree::clear()
{
    chooseOption(false);
    for (QTreeWidgetItem* item : order_)
        setChecked(item, false);
}

// Counts through the whole subtree by recursion; item itself is not counted.
int RestrictionTree::CountCheckedNodes(QTreeWidgetItem* item)
{
    int n = 0;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (isChecked(child))
            ++n;
        n += CountCheckedNodes(child);
    }
    return n;
}

// Being static, it can't set quiet_, so onItemChanged sets the flag before calling it; otherwise
// each child's change would start that handler again. The result is the number of descendants when
// ticking and 0 when unticking.
int RestrictionTree::CheckChildNodes(QTreeWidgetItem* item, bool checked)
{
    int n = 0;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        child->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        child->setData(0, TickStateRole, checked);
        if (checked)
            ++n;
        n += CheckChildNodes(child, checked);
    }
    return n;
}

void RestrictionTree::onItemChanged(QTreeWidgetItem* item, int column)
{
    if (quiet_ || column != 0)
        return;
    const bool checked = isChecked(item);
    // itemChanged also reports changes of text, flags or data; comparing with the remembered tick
    // filters those out.
    if (item->data(0, TickStateRole).toBool() == checked)
        return; // not a tick change
    // The writes below raise itemChanged themselves, so the handler has to be silenced until they
    // are done.
    quiet_ = true;
    item->setData(0, TickStateRole, checked);
    const int n = CheckChildNodes(item, checked);
    if (QTreeWidgetItem* parent = item->parent()) {
        // A ticked leaf gives n = 0, but the count under the parent then finds the leaf itself.
        // Unticking the last ticked node below the parent makes both 0 and unticks the parent.
        const bool parentTicked = n > 0 || CountCheckedNodes(parent) > 0;
        parent->setCheckState(0, parentTicked ? Qt::Checked : Qt::Unchecked);
        parent->setData(0, TickStateRole, parentTicked);
    }
    quiet_ = false;
}

namespace {

bool readRows(Connection& conn, const QString& sql, const char* keyCol, const char* nameCol, QVector<TreeRow>* rows,
              QString* error)
{
    Recordset rs = conn.query(sql);
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    // Reached only after a successful read, so a failed one leaves the caller's rows as they were.
    rows->clear();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows->push_back({rs.text(QLatin1String(keyCol)), rs.text(QLatin1String(nameCol)),
                         rs.text(QStringLiteral("fParentID"))});
    return true;
}

} // namespace

bool ReadDepartRows(Connection& conn, bool sortByNumber, QVector<TreeRow>* rows, QString* error)
{
    // The sort order becomes the load order: it sets the order of siblings in the tree and of the
    // names that build() writes.
    return readRows(conn,
                    sortByNumber ? QStringLiteral("SELECT fDepartID, fDepartName, fParentID FROM tDepartment "
                                                  "ORDER BY fParentIDPath, fDepartNo")
                                 : QStringLiteral("SELECT fDepartID, fDepartName, fParentID FROM tDepartment "
                                                  "ORDER BY fParentIDPath, fDepartName"),
                    "fDepartID", "fDepartName", rows, error);
}

bool ReadStyleRows(Connection& conn, QVector<TreeRow>* rows, QString* error)
{
    return readRows(conn,
                    QStringLiteral("SELECT fStyleID, fStyleName, fParentID FROM tStyle ORDER BY fParentIDPath, fStyleID"),
                    "fStyleID", "fStyleName", rows, error);
}

} // namespace temvora
