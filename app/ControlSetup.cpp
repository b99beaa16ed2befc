#include "app/ControlSetup.h"

#include <QRect>

#include "controls/TextDraw.h"

TFont ControlFont(const char* face, int pixels, TFontStyles style, TColor color) {
  TFont font;
  font.SetName(QString::fromLatin1(face));
  font.SetHeight(pixels);
  font.SetStyle(style);
  font.SetColor(color);
  return font;
}

void ShrinkToFit(TmyLabel3D& label) {
  constexpr int kSmallest = 8;
  // The raised copy is drawn `Shift` pixels right of and below the face.
  const int room_w = label.width() - label.Shift();
  const int room_h = label.height() - label.Shift();
  while (true) {
    QRect needed(0, 0, room_w, room_h);
    label.DoDrawText(needed, DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    if ((needed.width() <= room_w && needed.height() <= room_h) || label.Font().Height() <= kSmallest) return;
    label.Font().SetHeight(label.Font().Height() - 1);
  }
}
