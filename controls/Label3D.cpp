/*
 * A label that draws its caption as a face plus optional shifted copies for 3D effects, with
 * optional rotation, markup and link behaviour. Setters store their value and request a repaint.
 * Setters that change the text's size also call AdjustBounds, which measures through DoDrawText
 * with DT_CALCRECT when auto-size is on. Painting sets canvas_ only while DoDrawText runs, so text
 * is written only during a paint. Link styles underline and recolour the text on hover and open
 * the address on click before OnClick runs.
 */
#include "controls/Label3D.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPen>
#include <cmath>
#include <numbers>

#include "controls/TextDraw.h"
#include "platform/Shell.h"
#include "platform/ui/ErrorHandler.h"

namespace {

double Sin(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }
double Cos(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }
// Products of the rotated placement are cut toward zero.
int Trunc(double v) { return static_cast<int>(v); }

// Solid and inside-frame both draw a solid line; DrawFrame applies the inside-frame inset itself.
Qt::PenStyle ToQtPenStyle(TPenStyle style) {
  switch (style) {
    case psDash:
      return Qt::DashLine;
    case psDot:
      return Qt::DotLine;
    case psDashDot:
      return Qt::DashDotLine;
    case psDashDotDot:
      return Qt::DashDotDotLine;
    case psClear:
      return Qt::NoPen;
    case psSolid:
    case psInsideFrame:
      break;
  }
  return Qt::SolidLine;
}

}  // namespace

TmyLabel3D::TmyLabel3D(QWidget* parent) : QWidget(parent) {
  resize(65, 17);
  font_.SetName(QStringLiteral("Arial"));
  // Every change to the label's own font resizes the label if needed and repaints it. Copies of
  // font_, such as canvas_font_, carry no handler.
  font_.OnChange = [this] { FontChanged(); };
}

void TmyLabel3D::FontChanged() {
  AdjustBounds();
  update();
}

// --- the label's own properties ---

void TmyLabel3D::SetEscapement(int degrees) {
  if (degrees == escapement_) return;
  // Negative angles have 360 added until they are not negative; angles above
  // 360 have 360 taken off until they are at most 360 (so 720 stays 360).
  if (degrees < 0) {
    // For example, -30 stays -30 after % and becomes 330, while -360 becomes 0.
    degrees %= 360;
    if (degrees < 0) degrees += 360;
  } else if (degrees > 360) {
    // For example, 361 becomes 1 and 720 becomes 360; a value of exactly 360 never reaches this
    // branch.
    degrees = (degrees - 1) % 360 + 1;
  }
  escapement_ = degrees;
  // A rotated label takes its rotated size here already rather than only at
  // its next paint.
  AdjustBounds();
  update();
}

void TmyLabel3D::SetTextStyle(TTextStyle style) {
  if (style == text_style_) return;
  text_style_ = style;
  update();
}

// Does not repaint; the style takes effect at the next pointer enter or leave.
void TmyLabel3D::SetLabelStyle(TLabelStyle style) { label_style_ = style; }

void TmyLabel3D::SetShadowColor(TColor color) {
  shadow_color_ = color;
  update();
}

void TmyLabel3D::SetHighlightColor(TColor color) {
  highlight_color_ = color;
  update();
}

void TmyLabel3D::SetBorderColor(TColor color) {
  border_color_ = color;
  update();
}

void TmyLabel3D::SetBorderWidth(int width) {
  border_width_ = width;
  update();
}

void TmyLabel3D::SetBorderPenStyle(TPenStyle style) {
  border_pen_style_ = style;
  update();
}

void TmyLabel3D::SetBorderType(TBorderType type) {
  if (type == border_type_) return;
  border_type_ = type;
  update();
}

void TmyLabel3D::SetBorder(bool on) {
  border_ = on;
  update();
}

void TmyLabel3D::SetEllipsesStyle(TEllipsesStyle style) {
  if (style == ellipses_style_) return;
  // Shortened text only makes sense in a label of fixed size.
  if (style != esNone) auto_size_ = false;
  ellipses_style_ = style;
  update();
}

void TmyLabel3D::SetShift(int pixels) {
  if (pixels == shift_) return;
  shift_ = pixels;
  update();
}

void TmyLabel3D::SetColored(bool on) {
  if (on == colored_) return;
  colored_ = on;
  update();
}

// --- the label base's properties ---

void TmyLabel3D::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  AdjustBounds();
  update();
}

void TmyLabel3D::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  update();
}

void TmyLabel3D::SetLayout(TTextLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  update();
}

void TmyLabel3D::SetWordWrap(bool on) {
  if (on == word_wrap_) return;
  word_wrap_ = on;
  AdjustBounds();
  update();
}

void TmyLabel3D::SetShowAccelChar(bool on) {
  if (on == show_accel_char_) return;
  show_accel_char_ = on;
  update();
}

void TmyLabel3D::SetTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  update();
}

void TmyLabel3D::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void TmyLabel3D::SetAutoSize(bool on) {
  if (on == auto_size_) return;
  auto_size_ = on;
  AdjustBounds();
  update();
}

void TmyLabel3D::AdjustBounds() {
  // A label of fixed size keeps its geometry whatever its text.
  if (!auto_size_) return;
  QRect r = rect();
  // Measuring starts from the current rectangle. With word wrap on, the current width bounds the
  // lines, and DT_CALCRECT writes the needed size back into r.
  DoDrawText(r, DT_EXPANDTABS | DT_CALCRECT | (word_wrap_ ? DT_WORDBREAK : 0u));
  int x = this->x();
  // An unrotated right-justified label keeps its right edge. For example, at x 100 with width 80
  // shrinking to 60, it moves to x 120.
  if (alignment_ == taRightJustify && escapement_ == 0) x += width() - r.width();
  setGeometry(x, y(), r.width(), r.height());
}

// --- drawing ---

void TmyLabel3D::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void TmyLabel3D::Paint(QPainter& painter) {
  if (!transparent_) painter.fillRect(rect(), ToQColor(color_));
  if (border_ && border_width_ > 0) DrawFrame(painter);

  unsigned flags = DT_EXPANDTABS | (word_wrap_ ? DT_WORDBREAK : 0u);
  if (alignment_ == taRightJustify)
    flags |= DT_RIGHT;
  else if (alignment_ == taCenter)
    flags |= DT_CENTER;
  QRect r = rect();
  // Outside this window canvas_ is null, so DrawPass and WriteText only measure or place text.
  canvas_ = &painter;
  DoDrawText(r, flags);
  canvas_ = nullptr;
}

void TmyLabel3D::DrawFrame(QPainter& painter) {
  painter.save();
  QPen pen(ToQtPenStyle(border_pen_style_));
  pen.setWidth(border_width_);
  pen.setJoinStyle(Qt::MiterJoin);
  const int w = width();
  const int h = height();
  if (border_type_ == btDefault) {
    pen.setColor(ToQColor(border_color_));
    painter.setPen(pen);
    QRectF frame(0, 0, w - 1, h - 1);
    // An inside-frame pen keeps its whole width within the rectangle.
    if (border_pen_style_ == psInsideFrame && border_width_ > 1) {
      // Moves the stroke's centre inward so its full width stays inside. For example, a 4-pixel
      // pen is inset by 1.5.
      qreal inset = border_width_ / 2.0 - 0.5;
      frame.adjust(inset, inset, -inset, -inset);
    }
    painter.drawRect(frame);
  } else {
    // Two edges in the first colour from the top-left corner, two in the second
    // from the bottom-right one; each line stops one pixel short of its end.
    QColor grey = ToQColor(0x808080), white = ToQColor(0xFFFFFF);
    QColor first = border_type_ == btRecessed ? grey : white;
    QColor second = border_type_ == btRecessed ? white : grey;
    // r and b are the last pixel column and row. The guards skip a line when the label is only one
    // pixel wide or high.
    const int r = w - 1, b = h - 1;
    pen.setColor(first);
    painter.setPen(pen);
    if (r > 0) painter.drawLine(0, 0, r - 1, 0);
    if (b > 0) painter.drawLine(0, 0, 0, b - 1);
    pen.setColor(second);
    painter.setPen(pen);
    if (b > 0) painter.drawLine(r, b, r, 1);
    if (r > 0) painter.drawLine(r, b, 1, b);
  }
  painter.restore();
}

void TmyLabel3D::DoDrawText(QRect& rect, unsigned flags) {
  const bool measuring = flags & DT_CALCRECT;
  QString text = caption_;
  // An empty caption, or a lone "&" while accelerator characters are shown, is measured as one
  // space, so an auto-sized label keeps a line's height.
  if (measuring && (text.isEmpty() || (show_accel_char_ && text == QStringLiteral("&"))))
    text += QLatin1Char(' ');
  if (!show_accel_char_) flags |= DT_NOPREFIX;
  if (ellipses_style_ == esEnd)
    flags |= DT_END_ELLIPSIS;
  else if (ellipses_style_ == esPath)
    flags |= DT_PATH_ELLIPSIS;
  // Vertical layout applies only to unrotated text, and it forces a single line.
  if (escapement_ == 0) {
    if (layout_ == tlCenter)
      flags |= DT_VCENTER | DT_SINGLELINE;
    else if (layout_ == tlBottom)
      flags |= DT_BOTTOM | DT_SINGLELINE;
  }
  // Restarts from the label's font on every call, because the passes below change the colour of
  // canvas_font_.
  canvas_font_ = font_;

  if (measuring) {
    // Measuring draws nothing, whichever path the text would be drawn by.
    if (escapement_ != 0) {
      // Rotated text is measured by its bounding box alone; wrapping, alignment and the incoming
      // rectangle's width play no part.
      rect.setSize(RotatedExtent(text, nullptr, nullptr));
    } else if (colored_) {
      rect.setSize(MeasureColoredText());
    } else {
      DrawFormattedText(nullptr, canvas_font_.ToQFont(), text, rect, flags);
    }
    return;
  }

  // The 3D passes: (colour, offset sign, tag-colour rule) by text style.
  struct Pass {
    TColor colour;
    int sign;
    TagColourRule rule;
  };
  std::vector<Pass> passes;
  // Each pass draws the text once in its colour, offset diagonally by shift_ in the direction
  // given by its sign.
  switch (text_style_) {
    case tsNone:
      break;
    case tsRaised:
      passes = {{border_color_, +1, TagColourRule::Darkened}};
      break;
    case tsLightRaised:
      passes = {{shadow_color_, +1, TagColourRule::Darkened},
                {highlight_color_, -1, TagColourRule::Lightened}};
      break;
    case tsRecessed:
      passes = {{highlight_color_, +1, TagColourRule::Lightened}};
      break;
    case tsHeavyRecessed:
      passes = {{highlight_color_, +1, TagColourRule::Lightened},
                {shadow_color_, -1, TagColourRule::Darkened}};
      break;
    case tsShadow:
      passes = {{shadow_color_, +1, TagColourRule::Darkened}};
      break;
  }
  for (const Pass& pass : passes) {
    // For example, tsRaised with shift 1 draws the border-colour copy at (+1, +1), and the face
    // then covers it at (0, 0).
    QRect copy = rect.translated(pass.sign * shift_, pass.sign * shift_);
    DrawPass(copy, flags, text, pass.colour, pass.rule);
  }
  // The face is drawn last so it sits on top of the passes; a disabled label draws it in the
  // system grey-text colour.
  DrawPass(rect, flags, text, isEnabled() ? font_.Color() : clGrayText, TagColourRule::AsWritten);
}

void TmyLabel3D::DrawPass(QRect& rect, unsigned flags, const QString& text, TColor colour,
                          TagColourRule rule) {
  canvas_font_.SetColor(colour);
  if (escapement_ != 0) {
    // This adjusts the rectangle, and with auto-size it can resize the label, even when there is
    // no canvas to draw on.
    PlaceRotatedText(rect, text);
    if (!canvas_) return;
    canvas_->save();
    canvas_->translate(rect.topLeft());
    // Qt's positive angle turns clockwise on screen, so the negated escapement turns the text
    // counter-clockwise.
    canvas_->rotate(-escapement_);  // counter-clockwise on the screen
    WriteText(0, 0, text);
    canvas_->restore();
  } else if (colored_) {
    DrawColoredText(rect, colour, rule);
  } else if (canvas_) {
    canvas_->save();
    canvas_->setPen(ToQColor(colour));
    DrawFormattedText(canvas_, canvas_font_.ToQFont(), text, rect, flags);
    canvas_->restore();
  }
}

QSize TmyLabel3D::RotatedExtent(const QString& text, int* dx, int* dy) const {
  QFontMetrics fm(font_.ToQFont());
  const double w = fm.horizontalAdvance(text);
  const double h = fm.height();
  const double a = escapement_;
  int x = 0, y = 0;
  // Each branch computes the offset of the text's starting corner inside the bounding box for one
  // quadrant. Up to 90 degrees the start lies at the left, lowered by the rise of the text.
  if (a <= 90) {
    y = Trunc(Sin(a) * w);
  } else if (a <= 180) {
    x = Trunc(-Cos(a) * w);
    y = Trunc(Sin(a) * w) + Trunc(Cos(180 - a) * h);
  } else if (a <= 270) {
    x = Trunc(-Cos(a) * w) + Trunc(Sin(a - 180) * h);
    y = Trunc(Sin(270 - a) * h);
  } else {
    x = Trunc(Sin(360 - a) * h);
  }
  if (dx) *dx = x;
  if (dy) *dy = y;
  // For example, text 100 wide and 20 high at 90 degrees gives a 20 x 100 box, with the start
  // offset dy = 100.
  return QSize(std::abs(Trunc(Cos(a) * w)) + std::abs(Trunc(Sin(a) * h)),
               std::abs(Trunc(Sin(a) * w)) + std::abs(Trunc(Cos(a) * h)));
}

void TmyLabel3D::PlaceRotatedText(QRect& rect, const QString& text) {
  int dx = 0, dy = 0;
  QSize extent = RotatedExtent(text, &dx, &dy);
  rect.setLeft(rect.left() + dx);
  rect.setTop(rect.top() + dy);
  if (auto_size_) {
    // With auto-size on, the label takes the rotated extent as its own size here, on the drawing
    // path.
    if (size() != extent) resize(extent);
  } else if (alignment_ == taCenter) {
    rect.setLeft(rect.left() + (width() - extent.width()) / 2);
  } else if (alignment_ == taRightJustify) {
    rect.setLeft(rect.left() + width() - extent.width());
  }
}

void TmyLabel3D::WriteText(int x, int y, const QString& text) {
  if (!canvas_ || text.isEmpty()) return;
  QFont font = canvas_font_.ToQFont();
  canvas_->setFont(font);
  canvas_->setPen(ToQColor(canvas_font_.Color()));
  // drawText takes a baseline, so adding the ascent puts the top of the text at y.
  canvas_->drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
}

// --- pointer and click ---

void TmyLabel3D::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  MouseEnter();
}

void TmyLabel3D::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  MouseLeave();
}

void TmyLabel3D::mousePressEvent(QMouseEvent* event) {
  // Only a left-button press arms a click.
  pressed_ = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void TmyLabel3D::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts only if the left button is released inside the label after a left press there;
  // any release disarms it.
  bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QWidget::mouseReleaseEvent(event);
  if (click) Click();
}

// Each handler finishes its own font changes before it lets pending events
// run: a leave handled inside an enter (or the other way round) must not leave
// the hover colour behind, nor save the hover colour as the normal one.
void TmyLabel3D::MouseEnter() {
  if (label_style_ != lsDefault) {
    // The normal colour is saved here and restored in MouseLeave.
    saved_font_color_ = font_.Color();
    font_.SetStyle(font_.Style() | fsUnderline);
    setCursor(Qt::PointingHandCursor);
    font_.SetColor(link_hover_color_);
    QCoreApplication::processEvents();
  }
  // The user's handler runs inside RunGuarded.
  if (OnMouseEnter) ui::RunGuarded([&] { OnMouseEnter(this); });
}

void TmyLabel3D::MouseLeave() {
  if (label_style_ != lsDefault) {
    unsetCursor();
    font_.SetStyle(font_.Style() & ~unsigned(fsUnderline));
    font_.SetColor(saved_font_color_);
    QCoreApplication::processEvents();
  }
  if (OnMouseExit) ui::RunGuarded([&] { OnMouseExit(this); });
}

void TmyLabel3D::Click() {
  if (label_style_ != lsDefault && !address_.isEmpty()) {
    // Opening the address is a convenience: a desktop without a handler must not
    // stop the click from reaching OnClick.
    try {
      setCursor(Qt::BusyCursor);
      QCoreApplication::processEvents();
      // For the e-mail style, the address is prefixed with "mailto:".
      QString target = label_style_ == lsEMailAddress ? QStringLiteral("mailto:") + address_ : address_;
      platform::ShellOpen(target.toStdString());
      setCursor(Qt::PointingHandCursor);
    } catch (...) {
      // Restores the link cursor when opening fails, so the busy cursor does not stay behind.
      setCursor(Qt::PointingHandCursor);
    }
  }
  // OnClick runs for every click, whether or not an address was opened.
  if (OnClick) ui::RunGuarded([&] { OnClick(this); });
}
