/*
 * Wraps a QTimer whose ticks call OnTimer only while enabled; errors go through Guarded to the
 * general error handler.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/ErrorHandler.h"

namespace ui {

Timer::Timer(QObject* owner, int interval_ms) : QObject(owner) {
  timer_.setInterval(interval_ms);
  connect(&timer_, &QTimer::timeout, this, Guarded([this] {
    if (enabled_ && OnTimer) OnTimer(this);
  }));
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

void Timer::SetInterval(int interval_ms) {
  timer_.setInterval(interval_ms);
  // start() on a running QTimer restarts it, so the new interval counts from now.
  if (enabled_) timer_.start();
}

}  // namespace ui
