#include "controls/NetGradient.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>
#include <limits>

#include "platform/ui/ErrorHandler.h"

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t product = int64_t(a) * int64_t(b);
  bool negative = (product < 0) != (c < 0);
  uint64_t p = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t d = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
  // Round half away from zero on the magnitudes, then put the sign back.
  uint64_t q = (p + d / 2) / d;
  if (q > uint64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0)) return -1;
  return negative ? static_cast<int32_t>(-int64_t(q)) : static_cast<int32_t>(q);
}

TNetGradient::TNetGradient(QWidget* parent) : QWidget(parent) {
  resize(400, 25);
  font_.SetStyle(fsBold);
}

void TNetGradient::SetBeginColor(TColor color) {
  begin_color_ = color;
  DrawNow();
  update();
}

void TNetGradient::SetEndColor(TColor color) {
  end_color_ = color;
  DrawNow();
  update();
}

void TNetGradient::SetFillDirection(TFillDirection direction) {
  if (direction == fill_direction_) return;
  fill_direction_ = direction;
  DrawNow();
  update();
}

void TNetGradient::SetNumberOfColors(int count) {
  number_of_colors_ = count < 1 ? 1 : count > 255 ? 255 : count;
  update();
}

void TNetGradient::SetAutoSize(bool on) {
  auto_size_ = on;
  update();
}

void TNetGradient::SetFont(const TFont& font) {
  if (&font == &font_) return;
  font_.Assign(font);
  DrawNow();
}

void TNetGradient::SetCaption(const QString& caption) {
  caption_ = caption;
  DrawNow();
}

void TNetGradient::SetTextTop(int top) {
  text_top_ = top;
  DrawNow();
}

void TNetGradient::SetTextLeft(int left) {
  text_left_ = left;
  DrawNow();
}

void TNetGradient::DrawNow() {
  // Only a control on a shown window has a surface to draw on; an unplaced one
  // shows the new value at its first paint.
  if (isVisible()) repaint();
}

QImage TNetGradient::RenderGradient() const {
  const int w = width();
  const int h = height();
  const int n = number_of_colors_;
  QImage image(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGB32);

  TColor start = fill_direction_ == fdLeftToRight ? begin_color_ : end_color_;
  TColor stop = fill_direction_ == fdLeftToRight ? end_color_ : begin_color_;
  const TColor s = ColorToRGB(start);
  const TColor e = ColorToRGB(stop);
  int startChannel[3], delta[3];
  for (int c = 0; c < 3; ++c) {
    startChannel[c] = ColorChannel(s, c);
    delta[c] = ColorChannel(e, c) - startChannel[c];
  }

  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < n; ++i) {
    // Each band runs from its left edge up to, not including, the next band's
    // left edge, so the bands tile the width exactly; some may be empty.
    int left = MulDiv(i, w, n);
    int right = MulDiv(i + 1, w, n);
    int rgb[3];
    for (int c = 0; c < 3; ++c)
      rgb[c] = n >= 2 ? (startChannel[c] + MulDiv(i, delta[c], n - 1)) & 0xFF : startChannel[c];
    if (right > left) painter.fillRect(QRect(left, 0, right - left, h), QColor(rgb[0], rgb[1], rgb[2]));
  }
  return image;
}

void TNetGradient::DrawGradient() {
  // Built off-screen and copied in one step, so the bands never show one by one.
  QImage bands = RenderGradient();
  QPainter painter(this);
  painter.drawImage(0, 0, bands);
  const QFont font = font_.ToQFont();
  painter.setFont(font);
  painter.setPen(ToQColor(font_.Color()));
  // One line with its top-left corner at (TextLeft, TextTop); the widget clips
  // whatever falls outside. The position is taken in floating point so that no
  // TextLeft or TextTop value can overflow.
  const double baseline = double(text_top_) + QFontMetrics(font).ascent();
  painter.drawText(QPointF(double(text_left_), baseline), caption_);
}

void TNetGradient::paintEvent(QPaintEvent*) { DrawGradient(); }

void TNetGradient::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void TNetGradient::mouseReleaseEvent(QMouseEvent* event) {
  bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QWidget::mouseReleaseEvent(event);
  if (click && OnClick) ui::RunGuarded([&] { OnClick(this); });
}
