#pragma once
// Colour adjustments of the markup text's 3D passes (the drawing itself is part
// of TmyLabel3D, see Label3D.h). Both work on a plain RGB value ($00BBGGRR) and
// round with ties to the even neighbour.

#include "controls/TColor.h"

// Each channel becomes round(percent * channel / 100).
TColor DarkenColour(TColor colour, int percent);
// Each channel becomes round(percent * channel / 100) + round(255 - percent / 100 * 255),
// limited to 255.
TColor LightenColour(TColor colour, int percent);
