// Acting on a modal dialog from a test: a dialog's exec() waits for a person, so
// the action is queued to run on the dialog once it is visible.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace temvora::test {

// Runs action on the first visible top-level widget of type T once it is shown.
template <typename T, typename F>
void whenShown(F action)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(dialog);
                return;
            }
    });
    timer->start();
}

} // namespace temvora::test
