// Small pieces the start-up's dialogs share: the image buttons (the form kit's
// command buttons), a right-aligned row of them, and an information box titled
// "提示".
#pragma once

#include "core/MessageHook.h"

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace temvora {

// A command button named name showing text; resourceId above 0 makes its caption
// the string-table text of the run's language once the form is relabelled.
QPushButton* MakeImageButton(QWidget* parent, const QString& name, const QString& text, int resourceId = 0);
// The buttons side by side at the right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
// A box titled "提示" with OK.
void ShowHint(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::Information);

} // namespace temvora
