// The tree pickers: one modal dialog design for the four code trees, named
// frm_Bas_DepartmentSelect, frm_Bas_StoreSiteSelect, frm_Bas_StyleSelect and
// frm_Bas_PropertyRightSelect after the tree it shows. The whole tree is read when
// the dialog opens and the row of a node when it is shown; nothing is written.
// Callers use PickTreeNode (TreePickResult.h) unless they need the dialog itself.
#pragma once

#include "basedata/TreePickResult.h"

#include <QDialog>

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
    frm_Bas_TreeSelect(TreeKind kind, const QString& presetId, QWidget* parent = nullptr);

    TreeKind kind() const { return kind_; }
    // How the dialog ended; before it ended, what "exit" would give.
    TreePickResult result() const { return result_; }

    CodeTreeView* tree() const { return tree_; }
    QLineEdit* numberBox() const { return number_; }
    QLineEdit* nameBox() const { return name_; }
    QLineEdit* thirdBox() const { return third_; }   // nullptr for storage sites
    QToolBar* toolbar() const { return toolbar_; }
    bool selectEnabled() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showNode(QTreeWidgetItem* node);
    void choose();
    void finish(TreePickEnd end);
    void setSelectEnabled(bool on);

    TreeKind kind_;
    CodeTreeView* tree_;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* third_ = nullptr;
    QToolBar* toolbar_;
    TreePickResult result_;
    bool finished_ = false;
};

} // namespace temvora
