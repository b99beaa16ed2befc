#pragma once
// A timer in the manner of the program's windows: it ticks every Interval
// milliseconds while Enabled, calling OnTimer. The windows use it one-shot by
// disabling it in the first tick. Enabling it again starts a fresh interval.

#include <QObject>
#include <QTimer>
#include <functional>

namespace ui {

class Timer : public QObject {
  Q_OBJECT

 public:
  explicit Timer(QObject* owner = nullptr, int interval_ms = 1000);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return timer_.interval(); }
  void SetInterval(int interval_ms);

  // Called on each tick with the timer as sender; errors go to the general
  // error handler.
  std::function<void(QObject* sender)> OnTimer;

 private:
  QTimer timer_;
  bool enabled_ = false;
};

}  // namespace ui
