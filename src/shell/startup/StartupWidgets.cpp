// Shared pieces of the start-up's dialogs.
#include "shell/startup/StartupWidgets.h"

#include "formkit/CommandButton.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace temvora {

// Thin helpers that give the start-up's dialogs the same buttons, button row and hint box. The row
// comes back without a parent, so the caller must add it to a layout that takes ownership.
QPushButton* MakeImageButton(QWidget* parent, const QString& name, const QString& text, int resourceId)
{
    return MakeCommandButton(parent, name, text, QString(), resourceId);
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes the buttons right.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

void ShowHint(QWidget* parent, const QString& text, MsgIcon icon)
{
    MessageRequest r;
    r.text = text;
    r.title = QStringLiteral("提示");
    r.icon = icon;
    r.parent = parent;
    ShowMessage(r);
}

} // namespace temvora
