#pragma once
// The font object the controls draw with: face, pixel height, style and colour
// together, as the window layouts give them. Heights are character heights in
// pixels (QFont::setPixelSize). The faces the layouts name (MS Sans Serif,
// Verdana, Arial) are not installed on Linux; the UI layer's font
// substitutes (platform/ui/Fonts.h) map them to close faces.

#include <QFont>
#include <QString>
#include <functional>

#include "controls/TColor.h"

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits

// Whether glyph edges are smoothed. Tests draw without smoothing so that every
// pixel is either the text colour or the background.
enum TFontQuality { fqDefault, fqNonAntialiased, fqAntialiased };

class TFont {
 public:
  // "MS Sans Serif", 11 px, no style, the system window-text colour.
  TFont();
  // Copies the attributes only; the copy has no OnChange of its own.
  TFont(const TFont& other);
  TFont& operator=(const TFont& other);

  QString Name() const { return name_; }
  void SetName(const QString& name);
  int Height() const { return height_; }  // pixels
  void SetHeight(int pixels);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontQuality Quality() const { return quality_; }
  void SetQuality(TFontQuality quality);

  // Copies every attribute of `other` and reports one change.
  void Assign(const TFont& other);

  // The Qt font for drawing (face with substitutions, pixel size, style).
  QFont ToQFont() const;

  // Called after any attribute changed.
  std::function<void()> OnChange;

 private:
  void Changed();

  QString name_;
  int height_;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  TFontQuality quality_ = fqDefault;
};
