// The mode table of the editor toolbars and the helpers that build and find the
// keyed buttons.
#include "formkit/ToolbarMode.h"

#include "formkit/Theme.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace temvora {

// Decides from a mode number and a button's key whether that button is enabled, and builds the
// keyed actions the decision is applied to. The key joins the two halves: AddToolbarButton writes
// it on the action, ToolbarKeyOf reads it back, and SetToolbarMode and ToolbarButton both go
// through that reader. Only constant tables are kept here; what changes lives on the toolbar's
// actions. SetToolbarMode reaches just the actions present when it runs, so it has to be called
// again for buttons appended later.
const QStringList& StandardToolbarKeys()
{
    static const QStringList keys = {
        QStringLiteral("view"),   QStringLiteral("add"),  QStringLiteral("update"), QStringLiteral("save"),
        QStringLiteral("cancel"), QStringLiteral("delete"), QStringLiteral("exit"), QStringLiteral("print"),
        QStringLiteral("excel"),  QStringLiteral("checkin"),
    };
    return keys;
}

bool IsStandardToolbarKey(const QString& key)
{
    return StandardToolbarKeys().contains(key);
}

bool ToolbarKeyEnabled(int mode, const QString& key)
{
    // Must come before the switch: the browsing modes answer with !editKey, which would be true
    // for an unknown key.
    if (!IsStandardToolbarKey(key))
        return false;
    const bool editKey = key == QLatin1String("save") || key == QLatin1String("cancel");
    switch (mode) {
    case ModeAdding:
    case ModeEditing:
        return editKey;
    case ModeInitial:
    case ModeSave:
    case ModeCancel:
    case ModeDelete:
    case ModeView:
        return !editKey;
    default:
        // A mode outside the table (the exit mode among them): only the buttons
        // that change no record stay usable.
        return key == QLatin1String("view") || key == QLatin1String("exit") || key == QLatin1String("print")
            || key == QLatin1String("excel") || key == QLatin1String("checkin");
    }
}

int ModeOfToolbarKey(const QString& key)
{
    // The position plus one is the mode number, so the order must follow EditorMode: "update" at
    // index 1 gives 2, ModeEditing. StandardToolbarKeys has another order and cannot stand in for
    // this list.
    static const QStringList modeKeys = {
        QStringLiteral("add"),    QStringLiteral("update"), QStringLiteral("save"),
        QStringLiteral("cancel"), QStringLiteral("delete"), QStringLiteral("exit"),
    };
    const int i = int(modeKeys.indexOf(key));
    return i < 0 ? -1 : i + 1;
}

void SetToolbarMode(QToolBar* toolbar, int mode)
{
    if (!toolbar)
        return;
    for (QAction* a : toolbar->actions()) {
        const QString key = ToolbarKeyOf(a);
        // ToolbarKeyEnabled answers false for a foreign key, so without this test a form's own
        // buttons would be disabled in every mode.
        if (IsStandardToolbarKey(key))
            a->setEnabled(ToolbarKeyEnabled(mode, key));
    }
}

QString ToolbarKeyOf(const QAction* button)
{
    if (!button)
        return {};
    // A "Key" property that is set wins even when its text is empty; the object name counts only
    // when the property is missing.
    const QVariant key = button->property("Key");
    return key.isValid() ? key.toString() : button->objectName();
}

QAction* ToolbarButton(const QToolBar* toolbar, const QString& key)
{
    // Separators and other actions without a key read as "", so an empty key would otherwise match
    // the first of them.
    if (!toolbar || key.isEmpty())
        return nullptr;
    for (QAction* a : toolbar->actions())
        if (ToolbarKeyOf(a) == key)
            return a;
    return nullptr;
}

QAction* AddToolbarButton(QToolBar* toolbar, const QString& key, const QString& caption, const QString& tag)
{
    QAction* a = nullptr;
    if (key.isEmpty()) {
        a = toolbar->addSeparator();
    } else {
        a = toolbar->addAction(caption);
        a->setObjectName(key);
        a->setProperty("Key", key);
    }
    if (!tag.isEmpty())
        a->setProperty("Tag", tag);
    // Every command bar of the kit's forms draws its commands as buttons.
    if (!toolbar->property("handPointer").toBool())
        SetButtonToolbarLook(toolbar);
    return a;
}

void PutToolbarInTabChain(QToolBar* toolbar, const std::vector<std::pair<QString, QChar>>& accessKeys)
{
    if (!toolbar)
        return;
    // With the letter S the caption "保存" becomes "保存(&S)". A caption that already holds an
    // ampersand is left as it is, so a repeated call adds no second letter.
    for (const auto& [key, letter] : accessKeys) {
        // The caption a tool button shows is the action's icon text, which keeps
        // the ampersand that makes the letter an access key.
        if (QAction* a = ToolbarButton(toolbar, key); a && !a->iconText().contains(QLatin1Char('&')))
            a->setIconText(QStringLiteral("%1(&%2)").arg(a->iconText(), letter));
    }
    // Separators have a widget in the toolbar too and must not become stops in the Tab chain.
    // TabFocus lets the Tab key reach a button while a mouse click leaves the focus where it was.
    for (QAction* a : toolbar->actions())
        if (QWidget* button = toolbar->widgetForAction(a); button && !a->isSeparator())
            button->setFocusPolicy(Qt::TabFocus);
}

void AddStandardButtons(QToolBar* toolbar, const QStringList& keys)
{
    struct Standard { const char* key; const char* caption; const char* tag; };
    static const Standard standard[] = {
        {"view", "查询", "[30411]"},   {"add", "新增", "[30401]"},    {"update", "修改", "[30402]"},
        {"save", "保存", "[30403]"},   {"cancel", "取消", "[30404]"}, {"delete", "删除", "[30405]"},
        {"checkin", "登帐", ""},       {"print", "打印", "[30412]"},  {"excel", "Excel", ""},
        {"exit", "退出", "[30406]"},
    };
    for (const QString& key : keys) {
        bool found = false;
        for (const Standard& s : standard) {
            if (key == QLatin1String(s.key)) {
                AddToolbarButton(toolbar, key, QString::fromUtf8(s.caption), QString::fromUtf8(s.tag));
                found = true;
                break;
            }
        }
        // An unlisted key becomes its own caption and gets no Tag. An empty key also ends up here
        // and makes a separator, so a key list can divide its buttons into groups.
        if (!found)
            AddToolbarButton(toolbar, key, key);
    }
}

} // namespace temvora
