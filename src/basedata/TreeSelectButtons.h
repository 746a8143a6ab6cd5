// The tree pickers with a button: a name box, a hidden id box and a small button
// that opens the tree picker of a department, storage site or property-right
// unit, preset to the current id. Whatever way the picker ends, its result is
// copied into the control, so "select" sets the chosen node, "cancel" clears the
// control and "exit" keeps the id with the node's current name. The control
// itself never reads the database.
#pragma once

#include "basedata/TreePickResult.h"
#include "controls/uclButtonTextBox.h"

namespace temvora {

class TreeSelectButton : public uclButtonTextBox {
    Q_OBJECT
public:
    TreeKind treeKind() const { return kind_; }
    // The result of the last pick (Exited before the first).
    const TreePickResult& lastPick() const { return last_; }

    // Opens the picker as the button does; typed onto the button, a text opens it
    // narrowed by that text.
    void pick(const QString& findText = QString());

protected:
    TreeSelectButton(TreeKind kind, const QString& name, const QString& buttonName, bool fixedHeight,
                     QWidget* parent);

private:
    TreeKind kind_;
    TreePickResult last_;
};

class uclDepartmentSelect : public TreeSelectButton {
    Q_OBJECT
public:
    explicit uclDepartmentSelect(QWidget* parent = nullptr);
};

// Always 330 twips high.
class uclStorageSite : public TreeSelectButton {
    Q_OBJECT
public:
    explicit uclStorageSite(QWidget* parent = nullptr);
};

class uclPropertyRightSelect : public TreeSelectButton {
    Q_OBJECT
public:
    explicit uclPropertyRightSelect(QWidget* parent = nullptr);
};

} // namespace temvora
