// Shared form builders of the users-and-rights forms.
#include "security/FormParts.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "formkit/CommandButton.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace temvora::security {

// Thin wrappers that pass the forms' button work to the form kit and their messages to
// ShowMessage, plus a setter for the main window's status text. The setter finds that window by
// object name among the application's top-level widgets, so a form needs no pointer to it.
QPushButton* MakeImageButton(QWidget* parent, const QString& name, const QString& caption, const QString& pictureFile,
                             int resourceId)
{
    return MakeCommandButton(parent, name, caption, pictureFile, resourceId);
}

void SetButtonPicture(QAbstractButton* button, const QString& pictureFile)
{
    SetCommandButtonPicture(button, pictureFile);
}

void Inform(QWidget* parent, const QString& text, MsgIcon icon)
{
    MessageRequest r;
    r.text = text;
    r.icon = icon;
    r.parent = parent;
    ShowMessage(r);
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.icon = MsgIcon::Question;
    r.buttons = MsgButtons::YesNo;
    r.parent = parent;
    // A result other than Yes counts as a refusal.
    return ShowMessage(r) == MsgResult::Yes;
}

void SetMainStatusMessage(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // When no top-level widget has this name, the text is dropped silently.
        if (w->objectName() != QLatin1String("mFrmMain"))
            continue;
        // The panel keyed "msg" when the window has one, else the bar's message.
        if (auto* panel = w->findChild<QLabel*>(QStringLiteral("msg"))) {
            panel->setText(text);
            return;
        }
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            // statusBar() creates the bar if the window has none yet, so the message has somewhere
            // to go.
            main->statusBar()->showMessage(text);
            return;
        }
    }
}

} // namespace temvora::security
