// The answers of the end-to-end test run (TestDrive.h).
#include "TestDrive.h"

#include "core/MessageHook.h"
#include "core/ProcessMemory.h"
#include "grid/SpreadGrid.h"
#include "shell/startup/Startup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace temvora {

namespace {

struct Drive {
    QString accountSet;
    QString user;
    QString password;
    bool summary = false; // open 资产汇总 and press 查询 once signed in
    double loginSeconds = 0; // the login button's own work (the password check)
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
        // Timed: what the button does is the sign-in's check of the password.
        if (auto* button = w->findChild<QAbstractButton*>(QStringLiteral("imgLogin"))) {
            QPointer<QAbstractButton> login(button);
            QTimer::singleShot(0, qApp, [login] {
                if (!login)
                    return;
                QElapsedTimer clock;
                clock.start();
                login->click();
                drive().loginSeconds += double(clock.nsecsElapsed()) / 1e9;
            });
        }
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    }
}

// A modal window is answered as soon as the event loop runs after it was shown,
// so a timed run waits for no poll; the poll stays for windows shown otherwise.
class ShowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            QTimer::singleShot(0, qApp, answerModal);
        return false;
    }
};

// The asset summary opened from the main window's menu and its query run as the
// operator runs them; the grid's rows and the UTF-8 size of every text it shows,
// with the memory the two steps took from the signed-in window on.
void runSummary(QWidget* window)
{
    RestartPeakMemory();
    AnonymousPeakSampler anonymous;
    anonymous.start();
    auto* item = window->findChild<QAction*>(QStringLiteral("mnuAssetsStock"));
    if (!item) {
        say(QStringLiteral("summary: no menu item mnuAssetsStock"));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    item->trigger();
    auto* form = window->findChild<QWidget*>(QStringLiteral("frm_Bus_AssetsView"));
    auto* search = form ? form->findChild<QAbstractButton*>(QStringLiteral("imgSearch")) : nullptr;
    auto* grid = form ? form->findChild<SpreadGrid*>(QStringLiteral("fpSpread1")) : nullptr;
    if (!search || !grid) {
        say(QStringLiteral("summary: the form did not open"));
        return;
    }
    QApplication::processEvents();
    const long long opened = ProcessStatusKb("VmHWM:");
    search->click();
    QApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // What is held now is one more sample of the query's time: the peak is at
    // least that, however the sampler's last look fell.
    const long long anonymousNow = AnonymousResidentKb();
    const long long anonymousPeak = std::max(anonymous.stop(), anonymousNow);
    const long long peak = ProcessStatusKb("VmHWM:"), resident = ProcessStatusKb("VmRSS:");
    long long text = 0;
    for (int r = 1; r <= grid->maxRows(); ++r)
        for (int c = 1; c <= grid->maxCols(); ++c)
            text += grid->getText(c, r).toUtf8().size();
    say(QStringLiteral("summary: rows %1 text_bytes %2 opened_kB %3 peak_kB %4 resident_kB %5 anon_kB %6 "
                       "anon_peak_kB %7 seconds %8")
            .arg(grid->maxRows())
            .arg(text)
            .arg(opened)
            .arg(peak)
            .arg(resident)
            .arg(anonymousNow)
            .arg(anonymousPeak)
            .arg(seconds, 0, 'f', 6));
}

} // namespace

bool StartTestDrive(StartupOptions* options)
{
    const QStringList parts = qEnvironmentVariable("TEMVORA_TEST_DRIVE").split(QLatin1Char(','));
    if (parts.size() != 3 && !(parts.size() == 4 && parts[3].trimmed() == QLatin1String("summary")))
        return false;
    drive().accountSet = parts[0].trimmed().toLower();
    drive().user = parts[1];
    drive().password = parts[2];
    drive().summary = parts.size() == 4;
    options->splashMilliseconds = 0;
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
    qApp->installEventFilter(new ShowWatch(qApp));
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, answerModal);
    timer->start();
    return true;
}

void FinishTestDrive(QWidget* mainWindow)
{
    QPointer<QWidget> window(mainWindow);
    // Reported once the event loop has taken what showing the window posted.
    QTimer::singleShot(0, qApp, [window] {
        say(QStringLiteral("signed in: peak_kB %1 resident_kB %2 anon_kB %3 login_ms %4")
                .arg(ProcessStatusKb("VmHWM:"))
                .arg(ProcessStatusKb("VmRSS:"))
                .arg(AnonymousResidentKb())
                .arg(drive().loginSeconds * 1e3, 0, 'f', 3));
        if (window && drive().summary)
            runSummary(window);
        QTimer::singleShot(500, qApp, [window] {
            drive().quitting = true;
            say(QStringLiteral("closing the main window"));
            if (window)
                window->close();
        });
    });
}

} // namespace temvora
