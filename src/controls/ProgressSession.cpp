// Long runs behind a progress panel, with a busy guard on the host form.
#include "controls/ProgressSession.h"

#include "core/MessageHook.h"

#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSet>
#include <QWidget>

namespace temvora {

namespace {

QSet<const QWidget*>& busyHosts()
{
    static QSet<const QWidget*> hosts;
    return hosts;
}

} // namespace

ProgressSession::ProgressSession(QWidget* host, uclProgressWithCaption* panel, int steps, const QString& caption)
    : ProgressSession(host, panel, steps, caption, Options{})
{
}

ProgressSession::ProgressSession(QWidget* host, uclProgressWithCaption* panel, int steps, const QString& caption,
                                 const Options& options)
    : host_(host), panel_(panel), barPanel_(panel), options_(options)
{
    if (isBusy(host))
        return;
    panel->setMaxValue(steps);
    panel->setValue(0);
    panel->setCancelButtonVisible(options_.cancellable);
    connect(panel, &uclProgressWithCaption::CancelClick, this, &ProgressSession::requestCancel);
    begin(panel, caption);
}

ProgressSession::ProgressSession(QWidget* host, uclProgressOnlyCaption* panel, const QString& caption)
    : host_(host), panel_(panel)
{
    options_.cancellable = false;
    if (isBusy(host))
        return;
    begin(panel, caption);
}

void ProgressSession::begin(QWidget* panel, const QString& caption)
{
    started_ = true;
    busyHosts().insert(host_);
    if (!caption.isEmpty()) {
        if (barPanel_)
            barPanel_->setCaption(caption);
        else
            static_cast<uclProgressOnlyCaption*>(panel)->setCaption(caption);
    }
    // The form itself holds the focus while its controls are disabled: a disabled
    // control would hand it on along the window's focus chain, into another child
    // window of the main window, which then comes to the front as soon as the
    // main window is active again (after the first message box of the run).
    if (QWidget* focus = host_->window()->focusWidget(); focus && host_->isAncestorOf(focus)) {
        focused_ = focus;
        host_->setFocus(Qt::OtherFocusReason);
    }
    holdControls(host_, panel);
    host_->installEventFilter(this);
    panel->show();
    panel->raise();
    QCoreApplication::processEvents();
}

ProgressSession::~ProgressSession()
{
    if (!started_)
        return;
    if (panel_)
        panel_->hide();
    for (const QPointer<QWidget>& w : std::as_const(held_))
        if (w)
            w->setEnabled(true);
    if (focused_ && focused_->isEnabled() && focused_->isVisible() && host_ && host_->window()->focusWidget() == host_)
        focused_->setFocus(Qt::OtherFocusReason);
    if (host_) {
        host_->removeEventFilter(this);
        busyHosts().remove(host_);
    }
}

bool ProgressSession::isBusy(const QWidget* host)
{
    return busyHosts().contains(host);
}

void ProgressSession::holdControls(QWidget* node, QWidget* panel)
{
    // Every control of the form is disabled except the panel and the containers
    // that lead to it, so the cancel button stays live and nothing else starts.
    const QList<QWidget*> children = node->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child == panel || child->isWindow())
            continue;
        if (child->isAncestorOf(panel)) {
            holdControls(child, panel);
        } else if (child->isEnabled()) {
            child->setEnabled(false);
            held_.append(child);
        }
    }
}

bool ProgressSession::step()
{
    if (!started_ || cancelled_)
        return false;
    ++done_;
    if (barPanel_ && panel_)
        barPanel_->setValue(done_);
    return keepAlive();
}

bool ProgressSession::keepAlive()
{
    if (!started_)
        return false;
    QCoreApplication::processEvents();
    return !cancelled_;
}

void ProgressSession::requestCancel()
{
    if (!started_ || cancelled_ || confirming_ || !options_.cancellable)
        return;
    if (options_.confirmCancel) {
        confirming_ = true;
        const bool yes = options_.cancelQuestion.isEmpty()
                             ? ConfirmCancel(host_)
                             : ShowMessage(MessageRequest{options_.cancelQuestion, AppTitle, MsgIcon::None,
                                                          MsgButtons::YesNo, 0, host_}) == MsgResult::Yes;
        confirming_ = false;
        if (!yes)
            return;
    }
    cancelled_ = true;
}

bool ProgressSession::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Close) {
        // The form stays while its run goes on; closing asks to cancel instead.
        event->ignore();
        requestCancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace temvora
