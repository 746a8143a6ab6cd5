// The tree pickers with a button.
#include "basedata/TreeSelectButtons.h"

#include "controls/ControlSupport.h"
#include "formkit/FormKeys.h"

#include <QLineEdit>
#include <QToolButton>

namespace temvora {

TreeSelectButton::TreeSelectButton(TreeKind kind, const QString& name, const QString& buttonName, bool fixedHeight,
                                   QWidget* parent)
    : uclButtonTextBox(parent), kind_(kind)
{
    setObjectName(name);
    searchButton()->setObjectName(buttonName);
    nameBox()->setFont(SongTiFont(10.5));
    if (!fixedHeight) {
        // Free height, 360 twips unless the host sizes it.
        setMinimumHeight(Twips(330));
        // Lifts the upper limit so a layout can stretch the control; the 330 twips set above stay
        // as its lower limit, and 360 is only the starting height.
        setMaximumHeight(QWIDGETSIZE_MAX);
        resize(width(), Twips(360));
    }
    // A click passes no find text, so the picker opens on the whole tree; typed text takes the
    // path below.
    connect(this, &uclButtonTextBox::ButtonClick, this, [this] { pick(); });
    PickOnTyping(searchButton(), [this](const QString& typed) { pick(typed); });
}

void TreeSelectButton::pick(const QString& findText)
{
    // The current id is read as the preset before the setters overwrite it, and last_ is filled
    // first, so lastPick() already holds this result while they run.
    last_ = PickTreeNode(kind_, TextID(), window(), findText);
    // No branch on the ending is needed: Exited brings back the preset id, Cancelled two empty
    // texts.
    setTextID(last_.id);
    setTextName(last_.name);
}

uclDepartmentSelect::uclDepartmentSelect(QWidget* parent)
    : TreeSelectButton(TreeKind::Department, QStringLiteral("uclDepartmentSelect"), QStringLiteral("cmdSearchClass"),
                       false, parent)
{
}

uclStorageSite::uclStorageSite(QWidget* parent)
    : TreeSelectButton(TreeKind::StoreSite, QStringLiteral("uclStorageSite"), QStringLiteral("cmdSearch"), true,
                       parent)
{
}

uclPropertyRightSelect::uclPropertyRightSelect(QWidget* parent)
    : TreeSelectButton(TreeKind::PropertyRight, QStringLiteral("uclPropertyRightSelect"),
                       QStringLiteral("cmdSearchClass"), false, parent)
{
}

} // namespace temvora
