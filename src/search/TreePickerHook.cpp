// The registered tree picker.
#include "search/TreePickerHook.h"

namespace temvora {

namespace {

// Keeps one picker function for the whole program in a local static, created empty on first use,
// so registration doesn't depend on initialisation order; a later registration replaces it.
TreePickerFunction& picker()
{
    static TreePickerFunction f;
    return f;
}

} // namespace

void SetTreePicker(TreePickerFunction f)
{
    picker() = std::move(f);
}

bool HasTreePicker()
{
    return bool(picker());
}

TreePickResult OpenTreePicker(TreeKind kind, const QString& presetId, QWidget* parent)
{
    if (!picker())
        return TreePickResult{presetId, QString(), TreePickEnd::Exited};
    return picker()(kind, presetId, parent);
}

} // namespace temvora
