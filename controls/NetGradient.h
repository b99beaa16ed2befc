#pragma once
// TNetGradient: a backdrop that fills its rectangle with a horizontal gradient
// made of NumberOfColors solid vertical bands and writes one line of caption
// over it. It draws on its own (transparent) widget area, like a control
// without a window of its own; the windows place it first, behind the rest.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "controls/Font.h"
#include "controls/TColor.h"

enum TFillDirection : uint8_t { fdLeftToRight = 0, fdRightToLeft = 1 };

// The platform's multiply-divide: a * b / c computed in 64 bits and rounded to
// the nearest integer, halves away from zero. -1 when c is 0 or the result does
// not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

class TNetGradient : public QWidget {
  Q_OBJECT

 public:
  // 400 x 25, grey to button face, left to right, 255 bands, caption
  // "TNetGradient" at (12, 5) in a bold copy of the default font.
  explicit TNetGradient(QWidget* parent = nullptr);

  TColor BeginColor() const { return begin_color_; }
  void SetBeginColor(TColor color);  // draws at once, then invalidates
  TColor EndColor() const { return end_color_; }
  void SetEndColor(TColor color);  // draws at once, then invalidates
  TFillDirection FillDirection() const { return fill_direction_; }
  void SetFillDirection(TFillDirection direction);
  // 1 ... 255; other values are brought into that range.
  int NumberOfColors() const { return number_of_colors_; }
  void SetNumberOfColors(int count);
  // Stored only: it changes neither size nor painting.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);

  // The caption's font. Changing its attributes directly shows at the next
  // repaint; SetFont copies another font's attributes and draws at once.
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);  // draws at once
  int TextTop() const { return text_top_; }
  void SetTextTop(int top);  // draws at once
  int TextLeft() const { return text_left_; }
  void SetTextLeft(int left);  // draws at once

  // The bands alone, W x H as the control is now sized, with system colours
  // resolved from the current palette.
  QImage RenderGradient() const;

  // Raised by a left click released over the control.
  std::function<void(QObject* sender)> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Draws the gradient and the caption: from paintEvent, or at once from a
  // setter when the control is on a visible window (skipped otherwise).
  void DrawGradient();
  void DrawNow();

  TFillDirection fill_direction_ = fdLeftToRight;
  TColor begin_color_ = 0x808080;
  TColor end_color_ = clBtnFace;
  bool auto_size_ = false;
  int number_of_colors_ = 255;
  TFont font_;
  QString caption_ = QStringLiteral("TNetGradient");
  int text_top_ = 5;
  int text_left_ = 12;
  bool pressed_ = false;
};
