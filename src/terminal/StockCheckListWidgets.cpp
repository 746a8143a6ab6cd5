// What the stock-check windows build themselves from.
#include "terminal/StockCheckListWidgets.h"

#include "formkit/CommandIcons.h"
#include "formkit/Theme.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace temvora {

QLabel* MakeHeadingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblTitle"));
    QFont big = label->font();
    // The heading scales with the label's own font: 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    label->setFont(big);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton* MakeImageToolButton(const char* name, QStyle::StandardPixmap picture, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The picture comes from the parent's style, so parent must not be null here, nor in
    // MakeKeyedToolbar.
    b->setIcon(parent->style()->standardIcon(picture));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel* MakeTableLabel(int id, QWidget* parent)
{
    auto* label = new QLabel(ResString(id), parent);
    // Id 120 is stored as "[120]", the same form KeyedButton::tag uses for a string-table caption.
    label->setProperty("Tag", QStringLiteral("[%1]").arg(id));
    return label;
}

QToolBar* MakeKeyedToolbar(const char* name, std::initializer_list<KeyedButton> buttons,
                           const std::function<void(const QString&)>& onClick, QWidget* parent)
{
    auto* toolbar = new QToolBar(parent);
    toolbar->setObjectName(QString::fromLatin1(name));
    for (const KeyedButton& b : buttons) {
        // The click handler outlives the button list, so it captures its own copy of the key, and
        // of onClick, rather than a reference to b.
        const QString key = QString::fromLatin1(b.key);
        QAction* a = AddToolbarButton(toolbar, key, b.caption, b.tag);
        a->setIcon(CommandPicture(parent->style(), b.picture));
        // With parent as the context object the connection ends when parent is destroyed, so
        // onClick cannot run on a window that is gone.
        QObject::connect(a, &QAction::triggered, parent, [onClick, key] { onClick(key); });
    }
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(20, 20));
    SetButtonToolbarLook(toolbar);
    return toolbar;
}

// True means the key was taken, not that the window closed: Ctrl+End returns true even when
// closeAsked decides to stay open. Callers pass the event on only when this returns false.
bool HandleFormKeys(QKeyEvent* event, const std::function<void()>& closeAsked)
{
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
        closeAsked();
        return true;
    }
    // Key_Return is the main key and Key_Enter the one on the keypad; both are turned into a Tab.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SendTab();
        return true;
    }
    return false;
}

} // namespace temvora
