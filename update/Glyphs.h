#pragma once
// The small pictures of the windows, drawn in code so that no image files
// travel with the program: button glyphs, the state balls of the update tree,
// the header picture and the backdrop of the update window.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace ui {

enum class Glyph {
  Continue,  // green arrow pointing right
  Quit,      // red cross
  Confirm,   // green tick
  Download,  // green arrow pointing down onto a tray
};

QIcon GlyphIcon(Glyph glyph, int size = 24);

// A round glossy ball of `color`, `size` pixels across.
QPixmap Ball(const QColor& color, int size = 16);

// The five 16 x 16 state images of the update tree: green, green, blue, orange, red.
QList<QIcon> StateBalls();

// The 32 x 32 picture in the update window's header.
QPixmap HeaderPicture();
// The picture behind the update window's labels.
QPixmap Backdrop(int width, int height);

}  // namespace ui
