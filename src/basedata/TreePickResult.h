// What a tree picker hands back to its caller: the chosen node's id and name and
// how the picker ended. Callers read the result instead of the picker's fields:
//   Selected   the operator chose a node: its id and the name box's text;
//   Cancelled  "不选": the choice is cleared, id and name are empty;
//   Exited     "退出" or the close box: the choice stays as it was, the preset id
//              with the preset node's name (both empty when nothing was preset).
// An empty name never means "nothing chosen": look at how the picker ended.
#pragma once

#include "controls/TreePick.h"

#include <QString>

class QWidget;

namespace temvora {

// Opens the picker of the tree modally over parent with presetId preselected
// (empty: nothing preselected) and returns how it ended. A find text opens it
// narrowed to the nodes that match (what the operator typed into the field the
// picker fills).
TreePickResult PickTreeNode(TreeKind kind, const QString& presetId, QWidget* parent = nullptr,
                            const QString& findText = QString());

// The tree a report column's picker key names ("RS05000012" departments,
// "RS05000003" storage sites, "RS05000004" categories, "RS05000042" property-right
// units; compared trimmed and without regard to case). False for any other key.
bool TreeKindOfPickerKey(const QString& key, TreeKind* kind);

} // namespace temvora
