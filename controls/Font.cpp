#include "controls/Font.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/Fonts.h"

TFont::TFont() : name_(QStringLiteral("MS Sans Serif")), height_(11) {}

TFont::TFont(const TFont& other)
    : name_(other.name_),
      height_(other.height_),
      style_(other.style_),
      color_(other.color_),
      quality_(other.quality_) {}

TFont& TFont::operator=(const TFont& other) {
  if (this != &other) Assign(other);
  return *this;
}

void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  style_ = other.style_;
  color_ = other.color_;
  quality_ = other.quality_;
  Changed();
}

void TFont::SetName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int pixels) {
  if (pixels == height_) return;
  height_ = pixels;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetQuality(TFontQuality quality) {
  if (quality == quality_) return;
  quality_ = quality;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

QFont TFont::ToQFont() const {
  // A negative height means the same character height as its magnitude.
  QFont font = ui::MakeFont(
      name_, std::max(1, std::abs(height_)),
      ui::FontStyle{(style_ & fsBold) != 0, (style_ & fsItalic) != 0, (style_ & fsUnderline) != 0});
  font.setStrikeOut(style_ & fsStrikeOut);
  // Kerning would make a line's width differ from the sum of its pieces, which
  // the markup text measures one piece at a time.
  font.setKerning(false);
  if (quality_ == fqNonAntialiased)
    font.setStyleStrategy(QFont::NoAntialias);
  else if (quality_ == fqAntialiased)
    font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}
