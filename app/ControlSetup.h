#pragma once
// Small helpers the start-up windows share for their owner-drawn controls.

#include "controls/Font.h"
#include "controls/Label3D.h"

// A control font of `face`, `pixels` character height, `style` and `color`.
TFont ControlFont(const char* face, int pixels, TFontStyles style, TColor color);

// Makes the label's font smaller, a pixel at a time, until its word-wrapped
// caption fits the label's rectangle. The warning texts were laid out for a
// shorter maker's name and font; a text that does not fit would otherwise lose
// its last line below the label's edge.
void ShrinkToFit(TmyLabel3D& label);
