// Small builders the forms of this area share: the picture buttons (a flat tool
// button named as the form's image control, with the hand pointer over it), the
// message boxes titled "Ardentis", and texts chosen by the interface language.
#pragma once

#include "core/MessageHook.h"

#include <QString>

class QToolButton;
class QWidget;

namespace temvora::security {

// A picture button: objectName = name, caption, optional picture file under
// images/buttons/button/ of the program folder.
QToolButton* MakeImageButton(QWidget* parent, const QString& name, const QString& caption,
                             const QString& pictureFile = QString());
// Gives a picture button a new picture (a file that cannot be loaded leaves the old one).
void SetButtonPicture(QToolButton* button, const QString& pictureFile);

// The Chinese or the English text, by IsEnglish.
QString Tr2(const char* zh, const char* en);

// An OK box titled "Ardentis".
void Inform(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::None);
// A Yes/No question titled "Ardentis"; true on Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// The status text of panel 2 ("msg") of the main window's status bar.
void SetMainStatusMessage(const QString& text);

} // namespace temvora::security
