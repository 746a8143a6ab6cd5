// One restriction frame of a group: a tree of departments (or asset categories)
// with a check box on every node, and the two options "no restriction" and
// "restrict the ticked ones". The ticks are stored as a list of names, "{name}"
// per ticked node in load order; Rights.h turns the list into query conditions.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace temvora {

class Connection;

struct TreeRow {
    QString key;
    QString text;
    QString parent; // "A" for a top-level row
};

class RestrictionTree : public QObject {
    Q_OBJECT
public:
    RestrictionTree(QTreeWidget* tree, QRadioButton* allOption, QRadioButton* selectOption, QObject* parent = nullptr);

    // Fills the tree. A node goes under the node of its parent key wherever that
    // row stands in the order; a node whose parent is missing (or that lies in a
    // loop of parents) goes to the top level, so no row is lost or misplaced.
    void load(const QVector<TreeRow>& rows, bool expanded);
    // Shows a stored list: its names ticked (every node of a name), the restrict
    // option chosen; an empty or blank list chooses the no-restriction option.
    void show(const QString& stored);
    // The list to store: empty unless the restrict option is chosen.
    QString build() const;
    // Back to the no-restriction option with nothing ticked.
    void clear();

    QTreeWidgetItem* node(const QString& key) const;
    const QVector<QTreeWidgetItem*>& nodes() const { return order_; }

    // Ticked nodes among all descendants of item.
    static int CountCheckedNodes(QTreeWidgetItem* item);
    // Gives every descendant of item the tick; the ticked descendants afterwards.
    static int CheckChildNodes(QTreeWidgetItem* item, bool checked);

private:
    void onItemChanged(QTreeWidgetItem* item, int column);
    void setChecked(QTreeWidgetItem* item, bool checked);
    void chooseOption(bool restrict);

    QTreeWidget* tree_;
    QRadioButton* all_;
    QRadioButton* select_;
    QVector<QTreeWidgetItem*> order_;
    bool quiet_ = false;
};

// The rows of tDepartment (by number when sortByNumber, else by name) and of
// tStyle, as the restriction trees show them. False with *error when a read failed.
bool ReadDepartRows(Connection& conn, bool sortByNumber, QVector<TreeRow>* rows, QString* error);
bool ReadStyleRows(Connection& conn, QVector<TreeRow>* rows, QString* error);

} // namespace temvora
