#pragma once
// Colour values as the window layouts store them: a signed 32-bit number whose
// high byte says what the rest means. High byte 0: an RGB value with red in
// bits 0-7, green in 8-15 and blue in 16-23 ($00BBGGRR). High byte $FF: a
// system colour whose index is the low byte; it is looked up in the
// application's palette only when something is drawn, so the controls follow a
// change of colour scheme at their next repaint.

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

using TColor = int32_t;

// The basic colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: $FF000000 plus the platform's system-colour index.
inline constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | unsigned(index)); }
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

// Builds an RGB colour value from its channels.
inline constexpr TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>((unsigned(r) & 0xFF) | ((unsigned(g) & 0xFF) << 8) |
                             ((unsigned(b) & 0xFF) << 16));
}

// Channel `index` (0 red, 1 green, 2 blue) of an RGB colour value.
inline constexpr int ColorChannel(TColor c, int index) {
  return static_cast<int>((static_cast<uint32_t>(c) >> (8 * index)) & 0xFF);
}

inline constexpr bool IsSystemColor(TColor c) { return (static_cast<uint32_t>(c) >> 24) == 0xFF; }

// A system colour becomes its current RGB value from the application palette
// (an index the table does not know gives black); any other value is returned
// unchanged.
TColor ColorToRGB(TColor color);

// The colour to paint with: system colours resolved, then the low 24 bits read
// as $00BBGGRR.
QColor ToQColor(TColor color);
// The other way: an opaque QColor as an RGB colour value.
TColor FromQColor(const QColor& color);

// Looks up a colour name of the 52-name table ("clRed", "clBtnFace"...),
// without regard to case. nullopt for a name the table does not hold.
std::optional<TColor> IdentToColor(const QString& name);

// A colour written in a layout or a markup tag: "$" followed by hexadecimal
// digits is the value itself ($00BBGGRR), anything else is a name of the table.
// nullopt when it is neither.
std::optional<TColor> StringToColor(const QString& text);
