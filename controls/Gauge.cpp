/*
 * A percentage gauge. Each setter stores its value and schedules a repaint, and paintEvent derives
 * the fill width and the printed percentage from PercentDone.
 */
#include "controls/Gauge.h"

#include <QPainter>
#include <algorithm>

namespace ui {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

void Gauge::SetProgress(int value) {
  progress_ = value;
  update();
}

void Gauge::SetMaxValue(int value) {
  max_ = value;
  update();
}

void Gauge::SetForeColor(const QColor& color) {
  fore_ = color;
  update();
}

void Gauge::SetBackColor(const QColor& color) {
  back_ = color;
  update();
}

int Gauge::PercentDone() const {
  if (max_ <= 0) return 0;
  // Progress is clamped to the range 0 to MaxValue and multiplied in 64 bits. For example, 37 of
  // 200 gives 18, and 150 of 100 gives 100.
  const long long percent = static_cast<long long>(std::clamp(progress_, 0, max_)) * 100 / max_;
  return static_cast<int>(percent);
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect box = rect().adjusted(0, 0, -1, -1);
  p.fillRect(rect(), back_);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  // The fill covers the inner area, 1 pixel in from each edge. For example, 98 inner pixels at 18%
  // fill 98 * 18 / 100 = 17 pixels.
  const int filled = inner.width() * PercentDone() / 100;
  p.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), fore_);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(box);
  p.setPen(Qt::black);
  p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(PercentDone()));
}

}  // namespace ui
