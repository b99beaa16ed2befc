#pragma once
// Formatted text drawing with the Windows DrawText flags the label uses:
// lines broken at CR/LF and (with DT_WORDBREAK) between words, horizontal
// alignment per line, one line centred or bottom-aligned with DT_SINGLELINE,
// "&" accelerator prefixes, end and path ellipses, and a measure-only mode.
// Lines are ascent + descent pixels high, without extra leading, as on Windows.
// FormatText lays the text out without drawing, so the layout can be checked
// on its own; DrawFormattedText draws that layout.

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <vector>

// Flag values as the Windows headers define them.
enum : unsigned {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000,
};

struct FormattedLine {
  QString text;             // what is drawn, prefixes removed, ellipses applied
  QPoint topLeft;           // top-left corner of the line
  int width = 0;            // advance width in pixels
  int underlineIndex = -1;  // character of `text` marked as accelerator, or -1
};

struct FormattedText {
  std::vector<FormattedLine> lines;
  // The rectangle the text takes: left/top of the given rectangle, width of the
  // widest line, height of all lines (what DT_CALCRECT returns).
  QRect bounds;
};

FormattedText FormatText(const QFont& font, const QString& text, const QRect& rect, unsigned flags);

// Draws `text` into `rect` with the painter's current pen colour (no
// background). With DT_CALCRECT nothing is drawn (painter may be null) and
// `rect` becomes the measured rectangle. Unless DT_NOCLIP is given, drawing is
// clipped to `rect`.
void DrawFormattedText(QPainter* painter, const QFont& font, const QString& text, QRect& rect,
                       unsigned flags);
