/*
 * Builds control fonts and configures the shared gradient backdrop and raised warning label.
 * SetUpWarningLabel sets every property first and calls ShrinkToFit last, because the shrinking
 * measures with the final caption, font, shift and wrap settings.
 */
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
  // The font never shrinks below 8 pixels, even if the text still does not fit.
  constexpr int kSmallest = 8;
  // The raised copy is drawn `Shift` pixels right of and below the face.
  const int room_w = label.width() - label.Shift();
  const int room_h = label.height() - label.Shift();
  while (true) {
    QRect needed(0, 0, room_w, room_h);
    // With DT_CALCRECT, DoDrawText only writes the wrapped text's size into `needed` and draws
    // nothing.
    label.DoDrawText(needed, DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    // For example, a 73-pixel font whose wrapped text is too tall is tried at 72, then 71, and so
    // on, until it fits or reaches 8.
    if ((needed.width() <= room_w && needed.height() <= room_h) || label.Font().Height() <= kSmallest) return;
    // Each height change fires the font's OnChange. With auto-size off, AdjustBounds leaves the
    // rectangle alone.
    label.Font().SetHeight(label.Font().Height() - 1);
  }
}

void SetUpBackdrop(TNetGradient& gradient, const QRect& geometry, TColor begin) {
  gradient.setGeometry(geometry);
  gradient.SetBeginColor(begin);
  gradient.SetEndColor(clBtnFace);
  gradient.SetFillDirection(fdLeftToRight);
  gradient.SetNumberOfColors(255);
  gradient.SetFont(ControlFont("MS Sans Serif", 11, fsBold, clWindowText));
  gradient.SetCaption(QStringLiteral(" "));
  gradient.SetTextLeft(12);
  gradient.SetTextTop(5);
}

void SetUpWarningLabel(TmyLabel3D& label, const QRect& geometry, int pixels, TColor color,
                       const QString& caption) {
  label.SetAutoSize(false);  // the window fixes the label's rectangle
  label.setGeometry(geometry);
  label.SetFont(ControlFont("Verdana", pixels, fsBold, color));
  label.SetTextStyle(tsRaised);
  label.SetShift(1);
  label.SetAlignment(taCenter);
  label.SetWordWrap(true);
  label.SetTransparent(true);
  label.SetColor(clBlack);
  label.SetBorder(false);
  label.SetBorderColor(clRed);
  label.SetBorderPenStyle(psSolid);
  label.SetBorderType(btDefault);
  label.SetEscapement(0);
  label.SetLabelStyle(lsDefault);
  label.SetEllipsesStyle(esNone);
  label.SetCaption(caption);
  // This must come after SetCaption and SetFont, since it measures the caption in the current
  // font.
  ShrinkToFit(label);
}
