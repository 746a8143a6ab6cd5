// The answers of the end-to-end test run (TestDrive.h).
#include "TestDrive.h"

#include "core/MessageHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace temvora {

namespace {

struct Drive {
    QString accountSet;
    QString user;
    QString password;
    bool quitting = false;
    QList<QPointer<QWidget>> answered;
};

Drive& drive()
{
    static Drive d;
    return d;
}

void say(const QString& text)
{
    std::fprintf(stderr, "test drive: %s\n", qPrintable(text));
}

// Clicked from the event loop, not from the poll: a click that opens a modal
// window of its own must leave the poll free to answer that one too.
void click(QWidget* window, const char* name)
{
    if (auto* button = window->findChild<QAbstractButton*>(QLatin1String(name)))
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// Answers the modal window in front, once each.
void answerModal()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w || drive().answered.contains(QPointer<QWidget>(w)))
        return;
    drive().answered << w;
    const QString name = w->objectName();
    say(QStringLiteral("window %1").arg(name));
    if (name == QLatin1String("frmstart")) {
        const char* option = drive().accountSet == QLatin1String("demo") ? "OptionDemo" : "OptionGeneral";
        click(w, option);
        click(w, "imgOK");
    } else if (name == QLatin1String("frmLogin")) {
        if (auto* no = w->findChild<QLineEdit*>(QStringLiteral("txtEmployeeNo")))
            no->setText(drive().user);
        if (auto* pw = w->findChild<QLineEdit*>(QStringLiteral("txtPassword")))
            pw->setText(drive().password);
        click(w, "imgLogin");
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    }
}

} // namespace

bool StartTestDrive()
{
    const QStringList parts = qEnvironmentVariable("TEMVORA_TEST_DRIVE").split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    drive().accountSet = parts[0].trimmed().toLower();
    drive().user = parts[1];
    drive().password = parts[2];
    // Questions are declined (nothing extra opens) until the quit question, which
    // is answered Yes; every box is logged so the test can tell what was asked.
    SetMessageHandler([](const MessageRequest& r) {
        say(QStringLiteral("box %1").arg(r.text));
        switch (r.buttons) {
        case MsgButtons::Ok: return MsgResult::Ok;
        case MsgButtons::OkCancel: return drive().quitting ? MsgResult::Ok : MsgResult::Cancel;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return drive().quitting ? MsgResult::Yes : MsgResult::No;
        case MsgButtons::RetryCancel: return MsgResult::Cancel;
        case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
        }
        return MsgResult::Cancel;
    });
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, answerModal);
    timer->start();
    return true;
}

void FinishTestDrive(QWidget* mainWindow)
{
    QPointer<QWidget> window(mainWindow);
    QTimer::singleShot(500, qApp, [window] {
        drive().quitting = true;
        say(QStringLiteral("closing the main window"));
        if (window)
            window->close();
    });
}

} // namespace temvora
