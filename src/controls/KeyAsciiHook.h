// Offers every character typed into a text box to a handler before the box sees
// it, in the way the value editors raise TextKeypress: the handler receives the
// character code by reference and may keep it, change it, or set 0 to swallow it.
#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace temvora {

class KeyAsciiHook : public QObject {
public:
    // handler(keyAscii) is called for each typed character (Enter 13, Backspace 8).
    KeyAsciiHook(QLineEdit* box, std::function<void(int&)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    std::function<void(int&)> handler_;
    bool replaying_ = false;
};

} // namespace temvora
