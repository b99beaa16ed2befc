#include "controls/TColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace {

// System-colour index -> the closest role of the application palette. The
// group is Active except where the system colour names an inactive or
// disabled look.
struct SystemRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup A = QPalette::Active;
constexpr QPalette::ColorGroup I = QPalette::Inactive;
constexpr QPalette::ColorGroup D = QPalette::Disabled;

constexpr std::array<SystemRole, 31> kSystemRoles = {{
    {A, QPalette::Button},           // 0 scroll bar
    {A, QPalette::Dark},             // 1 desktop background
    {A, QPalette::Highlight},        // 2 active caption
    {I, QPalette::Mid},              // 3 inactive caption
    {A, QPalette::Window},           // 4 menu
    {A, QPalette::Base},             // 5 window
    {A, QPalette::Shadow},           // 6 window frame
    {A, QPalette::WindowText},       // 7 menu text
    {A, QPalette::Text},             // 8 window text
    {A, QPalette::HighlightedText},  // 9 caption text
    {A, QPalette::Window},           // 10 active border
    {I, QPalette::Window},           // 11 inactive border
    {A, QPalette::Dark},             // 12 application work space
    {A, QPalette::Highlight},        // 13 highlight
    {A, QPalette::HighlightedText},  // 14 highlight text
    {A, QPalette::Button},           // 15 button face
    {A, QPalette::Dark},             // 16 button shadow
    {D, QPalette::WindowText},       // 17 grey (disabled) text
    {A, QPalette::ButtonText},       // 18 button text
    {I, QPalette::WindowText},       // 19 inactive caption text
    {A, QPalette::Light},            // 20 button highlight
    {A, QPalette::Shadow},           // 21 3D dark shadow
    {A, QPalette::Midlight},         // 22 3D light
    {A, QPalette::ToolTipText},      // 23 tooltip text
    {A, QPalette::ToolTipBase},      // 24 tooltip background
    {A, QPalette::NoRole},           // 25 (no such system colour)
    {A, QPalette::Link},             // 26 hot-tracked item
    {A, QPalette::Highlight},        // 27 gradient of the active caption
    {I, QPalette::Mid},              // 28 gradient of the inactive caption
    {A, QPalette::Highlight},        // 29 highlighted menu item
    {A, QPalette::Window},           // 30 menu bar
}};

struct ColorName {
  const char* name;
  TColor value;
};

constexpr std::array<ColorName, 52> kColorNames = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar},
}};

}  // namespace

TColor ColorToRGB(TColor color) {
  if (!IsSystemColor(color)) return color;
  unsigned index = static_cast<uint32_t>(color) & 0xFF;
  if (index >= kSystemRoles.size() || kSystemRoles[index].role == QPalette::NoRole) return clBlack;
  const SystemRole& entry = kSystemRoles[index];
  return FromQColor(QGuiApplication::palette().color(entry.group, entry.role));
}

QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(ColorChannel(rgb, 0), ColorChannel(rgb, 1), ColorChannel(rgb, 2));
}

TColor FromQColor(const QColor& color) { return RGBColor(color.red(), color.green(), color.blue()); }

std::optional<TColor> IdentToColor(const QString& name) {
  for (const ColorName& entry : kColorNames)
    if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.value;
  return std::nullopt;
}

std::optional<TColor> StringToColor(const QString& text) {
  if (!text.startsWith(QLatin1Char('$'))) return IdentToColor(text);
  // "$" and up to eight hexadecimal digits, read as the 32 bits of the value.
  QStringView digits = QStringView(text).mid(1);
  if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (QChar ch : digits) {
    int digit;
    char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = (value << 4) | unsigned(digit);
  }
  return static_cast<TColor>(value);
}
