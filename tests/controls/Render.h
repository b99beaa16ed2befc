#pragma once
// Drawing a control into an image and reading its pixels.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <set>

#include "controls/Font.h"
#include "controls/TColor.h"

namespace controls_test {

// Paints `widget` (and its children) over a plain background, as it would
// paint over its parent.
QImage Render(QWidget& widget, TColor background = clWhite);

TColor At(const QImage& image, int x, int y);

// The smallest rectangle holding every pixel for which `ink` holds (null when none).
QRect InkBox(const QImage& image, const std::function<bool(TColor)>& ink);
// Every colour the image holds.
std::set<TColor> Colours(const QImage& image);

// A large face drawn without smoothing, so every text pixel has its exact colour.
TFont SharpFont(int pixels = 40, TColor color = clBlack, TFontStyles style = fsBold);

}  // namespace controls_test
