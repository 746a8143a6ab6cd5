// Small builders the forms of this area share: the picture buttons (command
// buttons named as the form's image control, with the hand pointer over them), the
// message boxes titled "Ardentis", and texts chosen by the interface language.
#pragma once

#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QString>

class QPushButton;
class QAbstractButton;
class QWidget;

namespace temvora::security {

// A picture button (the form kit's command button): objectName = name, caption,
// optional picture file under images/buttons/button/ of the program folder, and
// the string-table id of its caption (0: the caption stays in both languages).
QPushButton* MakeImageButton(QWidget* parent, const QString& name, const QString& caption,
                             const QString& pictureFile = QString(), int resourceId = 0);
// Gives a picture button a new picture (a file that cannot be loaded leaves the old one).
void SetButtonPicture(QAbstractButton* button, const QString& pictureFile);

// The Chinese or the English text, by IsEnglish.
using temvora::Tr2;

// The widget, named (objectName) for its control.
template <typename W>
W* Named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// An OK box titled "Ardentis".
void Inform(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::None);
// A Yes/No question titled "Ardentis"; true on Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// The status text of panel 2 ("msg") of the main window's status bar.
void SetMainStatusMessage(const QString& text);

} // namespace temvora::security
