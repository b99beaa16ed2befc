/*
 * Helpers that paint a widget into an RGB32 image over a chosen background and read its pixels
 * back as TColor values. Tests use them to compare single pixels, find the bounding box of
 * matching pixels and collect the set of colours.
 */
#include "tests/controls/Render.h"

namespace controls_test {

QImage Render(QWidget& widget, TColor background) {
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(ToQColor(background));
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// Uniting one-pixel rectangles into an initially null QRect grows it into the bounding box; when
// no pixel matches it stays null.
QRect InkBox(const QImage& image, const std::function<bool(TColor)>& ink) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (ink(At(image, x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

std::set<TColor> Colours(const QImage& image) {
  std::set<TColor> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(At(image, x, y));
  return colours;
}

TFont SharpFont(int pixels, TColor color, TFontStyles style) {
  TFont font;
  font.SetName(QStringLiteral("Liberation Sans"));
  font.SetHeight(pixels);
  font.SetStyle(style);
  font.SetColor(color);
  font.SetQuality(fqNonAntialiased);
  return font;
}

}  // namespace controls_test
