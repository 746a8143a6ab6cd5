// The tree pickers: one modal dialog design for the four code trees, named
// frm_Bas_DepartmentSelect, frm_Bas_StoreSiteSelect, frm_Bas_StyleSelect and
// frm_Bas_PropertyRightSelect after the tree it shows. The whole tree is read when
// the dialog opens and the row of a node when it is shown; nothing is written.
// Callers use PickTreeNode (TreePickResult.h) unless they need the dialog itself.
//
// By keyboard: text typed into the find box above the tree (or typed while the
// tree has the focus) narrows the tree to the nodes whose name contains it or
// whose pinyin initials begin with it, and the first of them becomes the current
// node; the arrows move through the nodes left; Enter, keypad Enter and Space
// choose the current node where "select" allows it; Esc leaves as "exit" does;
// Tab reaches the three buttons, which carry access keys.
#pragma once

#include "basedata/TreePickResult.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QToolBar;
class QTreeWidgetItem;

namespace temvora {

class CodeTreeView;

class frm_Bas_TreeSelect : public QDialog {
    Q_OBJECT
public:
    // Loads the tree and preselects presetId (a node that is not in the tree
    // leaves the root selected and nothing chosen). When the table cannot be read
    // the operator sees the error and the dialog shows the root alone.
    // A find text opens the picker narrowed by it, the focus in the find box.
    frm_Bas_TreeSelect(TreeKind kind, const QString& presetId, QWidget* parent = nullptr,
                       const QString& findText = QString());

    TreeKind kind() const { return kind_; }
    // How the dialog ended; before it ended, what "exit" would give.
    TreePickResult result() const { return result_; }

    CodeTreeView* tree() const { return tree_; }
    QLineEdit* numberBox() const { return number_; }
    QLineEdit* nameBox() const { return name_; }
    QLineEdit* thirdBox() const { return third_; }   // nullptr for storage sites
    QLineEdit* findBox() const { return find_; }
    QToolBar* toolbar() const { return toolbar_; }
    bool selectEnabled() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the nodes that match text (with the nodes above them) and makes the
    // first match current; an empty text shows the whole tree again.
    void narrow(const QString& text);
    void showNode(QTreeWidgetItem* node);
    void choose();
    void finish(TreePickEnd end);
    void setSelectEnabled(bool on);

    TreeKind kind_;
    CodeTreeView* tree_;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* third_ = nullptr;
    QLineEdit* find_;
    QHash<const QTreeWidgetItem*, QString> initials_; // pinyin initials of the names, made as asked
    QToolBar* toolbar_;
    TreePickResult result_;
    bool finished_ = false;
};

} // namespace temvora
