// Character hook of the value editors' text boxes.
#include "controls/KeyAsciiHook.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace temvora {

namespace {

// The character code a key press types: Enter and Return 13, Backspace 8, else
// the first character of the event's text; 0 for keys that type nothing.
int keyAsciiOf(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 0; // moves the focus; no character
    default: break;
    }
    const QString t = e.text();
    if (t.isEmpty() || e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    return t.at(0).unicode();
}

int qtKeyOf(int keyAscii)
{
    switch (keyAscii) {
    case 13: return Qt::Key_Return;
    case 8: return Qt::Key_Backspace;
    case 27: return Qt::Key_Escape;
    default: return Qt::Key_unknown;
    }
}

} // namespace

KeyAsciiHook::KeyAsciiHook(QLineEdit* box, std::function<void(int&)> handler)
    : QObject(box), box_(box), handler_(std::move(handler))
{
    box->installEventFilter(this);
}

bool KeyAsciiHook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_ || event->type() != QEvent::KeyPress || replaying_ || !handler_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int original = keyAsciiOf(*key);
    if (original == 0)
        return false;
    int keyAscii = original;
    handler_(keyAscii);
    if (keyAscii == original)
        return false;
    if (keyAscii != 0) {
        // The handler typed another character in its place.
        const QString text = QString(QChar(char16_t(keyAscii)));
        QKeyEvent replacement(QEvent::KeyPress, qtKeyOf(keyAscii), Qt::NoModifier, text);
        replaying_ = true;
        QCoreApplication::sendEvent(box_, &replacement);
        replaying_ = false;
    }
    return true;
}

} // namespace temvora
