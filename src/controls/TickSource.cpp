// Real and hand-driven tick sources.
#include "controls/TickSource.h"

#include <QTimer>

namespace temvora {

// Both sources keep one callback and drop it on stop(); the Qt one fires it from a timer, the
// manual one from tick().
QtTickSource::QtTickSource() : timer_(std::make_unique<QTimer>())
{
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        // A std::function called while empty throws, so a timeout without a callback does nothing.
        if (onTick_)
            onTick_();
    });
}

QtTickSource::~QtTickSource() = default;

void QtTickSource::start(int intervalMs, std::function<void()> onTick)
{
    onTick_ = std::move(onTick);
    timer_->start(intervalMs);
}

void QtTickSource::stop()
{
    timer_->stop();
    onTick_ = nullptr;
}

void ManualTickSource::start(int intervalMs, std::function<void()> onTick)
{
    intervalMs_ = intervalMs;
    onTick_ = std::move(onTick);
}

void ManualTickSource::stop()
{
    onTick_ = nullptr;
}

void ManualTickSource::tick(int n)
{
    // Before start() or after stop(), tick(3) calls nothing.
    for (int i = 0; i < n && onTick_; ++i)
        onTick_();
}

} // namespace temvora
