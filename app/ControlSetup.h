#pragma once
// Small helpers the start-up windows share for their owner-drawn controls.

#include <QRect>
#include <QString>

#include "controls/Font.h"
#include "controls/Label3D.h"
#include "controls/NetGradient.h"

// A control font of `face`, `pixels` character height, `style` and `color`.
TFont ControlFont(const char* face, int pixels, TFontStyles style, TColor color);

// Makes the label's font smaller, a pixel at a time, until its word-wrapped
// caption fits the label's rectangle. The warning texts were laid out for a
// shorter maker's name and font; a text that does not fit would otherwise lose
// its last line below the label's edge.
void ShrinkToFit(TmyLabel3D& label);

// The full-window backdrop both start-up windows share: `begin` fading into
// the button face from left to right in 255 bands, with the blank caption.
void SetUpBackdrop(TNetGradient& gradient, const QRect& geometry, TColor begin);

// The large raised warning text both start-up windows share: Verdana bold in
// `color` over a red copy one pixel right and down, centred and word-wrapped
// in the fixed rectangle `geometry`, shrunk to fit (see ShrinkToFit).
void SetUpWarningLabel(TmyLabel3D& label, const QRect& geometry, int pixels, TColor color,
                       const QString& caption);
