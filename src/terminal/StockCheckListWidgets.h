// Small helpers the stock-check list, the manual counting form and the reports
// build their windows from: the big heading, a string-table label, a toolbar of
// keyed buttons with pictures above their captions, and the keys every one of
// them answers (Ctrl+End closes after asking, Enter moves to the next field).
#pragma once

#include <QString>
#include <QStyle>
#include <functional>
#include <initializer_list>

class QKeyEvent;
class QLabel;
class QToolBar;
class QToolButton;
class QWidget;

namespace temvora {

// The centred, bold heading of a form.
QLabel* MakeHeadingLabel(const QString& text, QWidget* parent);
// An image button of a condition frame (search, advanced search): a picture, a
// tip and the pointing-hand pointer.
QToolButton* MakeImageToolButton(const char* name, QStyle::StandardPixmap picture, const QString& tip, QWidget* parent);
// A label showing string-table text id, marked for relabelling.
QLabel* MakeTableLabel(int id, QWidget* parent);

struct KeyedButton {
    const char* key;
    QString caption;
    QString tag;                  // "[id]" for a string-table caption, else ""
    QStyle::StandardPixmap picture;
};
// A toolbar named name whose buttons call onClick with their key.
QToolBar* MakeKeyedToolbar(const char* name, std::initializer_list<KeyedButton> buttons,
                           const std::function<void(const QString&)>& onClick, QWidget* parent);

// Ctrl+End (close; closeAsked decides) and Enter (next field). True when handled.
bool HandleFormKeys(QKeyEvent* event, const std::function<void()>& closeAsked);

} // namespace temvora
