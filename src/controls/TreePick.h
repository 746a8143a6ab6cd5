// The code trees and what a tree picker hands back to its caller: the chosen
// node's id and name and how the picker ended. Shared by the base data, which own
// the pickers, and by the search framework, which opens them through a hook.
//   Selected   the operator chose a node: its id and the name box's text;
//   Cancelled  "不选": the choice is cleared, id and name are empty;
//   Exited     "退出" or the close box: the choice stays as it was, the preset id
//              with the preset node's name (both empty when nothing was preset).
// An empty name never means "nothing chosen": look at how the picker ended.
#pragma once

#include <QString>

namespace temvora {

// None stays last: the base data index their tables by the trees.
// ConsumableCategory: the consumables' category tree (tExpendableStyle).
enum class TreeKind { Department, StoreSite, Category, PropertyRight, ConsumableCategory, None };

enum class TreePickEnd { Selected, Cancelled, Exited };

struct TreePickResult {
    QString id;
    QString name;
    TreePickEnd end = TreePickEnd::Exited;

    bool selected() const { return end == TreePickEnd::Selected; }
    bool cancelled() const { return end == TreePickEnd::Cancelled; }
};

} // namespace temvora
