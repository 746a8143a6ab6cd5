// How the search framework opens the tree pickers of the base data (departments,
// storage sites, categories, property-right units) without linking them: the base
// data register one function here when the program starts. Without it a tree
// field takes a typed name, which then compares as text.
#pragma once

#include "controls/TreePick.h"
#include "search/Condition.h"

#include <QString>
#include <functional>

class QWidget;

namespace temvora {

// Opens the picker of a tree modally over parent with presetId preselected.
using TreePickerFunction = std::function<TreePickResult(TreeKind kind, const QString& presetId, QWidget* parent)>;

void SetTreePicker(TreePickerFunction picker);
bool HasTreePicker();
// The registered picker's answer; without one, an Exited result with the preset id.
TreePickResult OpenTreePicker(TreeKind kind, const QString& presetId, QWidget* parent);

} // namespace temvora
