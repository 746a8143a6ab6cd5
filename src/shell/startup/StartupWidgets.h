// Small pieces the start-up's dialogs share: the image buttons (tool-like push
// buttons with the hand pointer of the original picture buttons), a right-aligned
// row of them, and an information box titled "提示".
#pragma once

#include "core/MessageHook.h"

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace temvora {

// A push button named name showing text, with the hand pointer; Enter does not
// press it unless it is made the default.
QPushButton* MakeImageButton(QWidget* parent, const QString& name, const QString& text);
// The buttons side by side at the right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
// A box titled "提示" with OK.
void ShowHint(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::Information);

} // namespace temvora
