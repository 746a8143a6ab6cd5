// One long operation run inside an event handler with a progress panel. The
// session shows the panel, counts the steps on its bar and lets the window
// process pending events after each step, so the panel repaints and its cancel
// button works. While it runs, the host form is busy: its other controls are
// disabled, closing it counts as a request to cancel, and a second session on
// the same form does not start, so nothing can begin a second run inside the
// first while events are processed.
//
//   ProgressSession run(this, uclProgressWithCaption1, rows.size());
//   if (!run.started()) return;             // already busy
//   for (const auto& row : rows) {
//       ... one step ...
//       if (!run.step()) break;             // cancelled by the operator
//   }
//   // the panel hides and the form comes back when run goes out of scope
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace temvora {

class uclProgressOnlyCaption;
class uclProgressWithCaption;

class ProgressSession : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Ask "要取消当前操作吗？" before a click on the cancel button (or a close
        // of the form) cancels.
        bool confirmCancel = true;
        // The question asked instead of the general one, when not empty.
        QString cancelQuestion;
        // Show the panel's cancel button (hide it for work that cannot stop).
        bool cancellable = true;
    };

    // A run with a bar of `steps` steps. caption, when not empty, replaces the title.
    ProgressSession(QWidget* host, uclProgressWithCaption* panel, int steps, const QString& caption = {});
    ProgressSession(QWidget* host, uclProgressWithCaption* panel, int steps, const QString& caption,
                    const Options& options);
    // A run without a bar, behind the waiting panel; it cannot be cancelled.
    ProgressSession(QWidget* host, uclProgressOnlyCaption* panel, const QString& caption = {});
    ~ProgressSession() override;
    ProgressSession(const ProgressSession&) = delete;
    ProgressSession& operator=(const ProgressSession&) = delete;

    // False when the host was already busy with another run: nothing was shown
    // or disabled, and the caller must not do the work.
    bool started() const { return started_; }
    // One step done: the bar moves on and pending events are processed. False
    // once the run is cancelled (or was never started).
    bool step();
    // Processes pending events without counting a step (for long single steps).
    // False once cancelled.
    bool keepAlive();
    bool cancelled() const { return cancelled_; }
    int stepsDone() const { return done_; }
    // Cancels as the cancel button does (with the confirmation when asked for).
    void requestCancel();

    // Whether a run is going on in that host form.
    static bool isBusy(const QWidget* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin(QWidget* panel, const QString& caption);
    void holdControls(QWidget* node, QWidget* panel);

    QPointer<QWidget> host_;
    QPointer<QWidget> panel_;
    uclProgressWithCaption* barPanel_ = nullptr;
    Options options_;
    QList<QPointer<QWidget>> held_;
    // The form's control that had the focus when the run began; it gets it back.
    QPointer<QWidget> focused_;
    bool started_ = false;
    bool cancelled_ = false;
    bool confirming_ = false;
    int done_ = 0;
};

} // namespace temvora
