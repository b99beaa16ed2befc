#include "controls/Font.h"

#include "platform/ui/Fonts.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

TFont::TFont() : name_(QStringLiteral("MS Sans Serif")), height_(11) { ui::InstallFontSubstitutes(); }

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
  QFont font(name_);
  // A negative height means the same character height as its magnitude.
  font.setPixelSize(std::max(1, std::abs(height_)));
  font.setBold(style_ & fsBold);
  font.setItalic(style_ & fsItalic);
  font.setUnderline(style_ & fsUnderline);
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
