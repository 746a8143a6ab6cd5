// The clock behind a control's periodic timer. Controls take their ticks from a
// TickSource so that tests can drive time by hand (ManualTickSource) instead of
// waiting for real seconds.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace temvora {

class TickSource {
public:
    virtual ~TickSource() = default;
    // Calls onTick every intervalMs milliseconds from now on, replacing any
    // earlier schedule.
    virtual void start(int intervalMs, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
};

// Real time: a QTimer on the user-interface thread.
class QtTickSource : public TickSource {
public:
    QtTickSource();
    ~QtTickSource() override;
    void start(int intervalMs, std::function<void()> onTick) override;
    void stop() override;

private:
    std::unique_ptr<QTimer> timer_;
    std::function<void()> onTick_;
};

// Time by hand: nothing happens until tick() is called.
class ManualTickSource : public TickSource {
public:
    void start(int intervalMs, std::function<void()> onTick) override;
    void stop() override;
    // Delivers n ticks (when started).
    void tick(int n = 1);
    int interval() const { return intervalMs_; }
    bool running() const { return bool(onTick_); }

private:
    int intervalMs_ = 0;
    std::function<void()> onTick_;
};

} // namespace temvora
