#pragma once
// The user's regional settings for dates, times and numbers, and the texts
// built from them. Texts are Windows-1252, like every text of the program.
//
// Date-time patterns use the Windows letters, without regard to case:
//   d dd      day without / with a leading zero
//   m mm      month; minutes when it follows an hour (h, hh)
//   yy yyyy   year in two / four digits
//   h hh      hour (0-23, or 1-12 when the pattern holds AMPM)
//   n nn      minute;   s ss  second;   z zzz  milliseconds
//   AMPM      "AM" or "PM"
//   /         the date separator;   :  the time separator
//   '...' "..." literal text; every other character is copied.

#include <string>

#include "platform/DateTime.h"

namespace platform {

struct FormatSettings {
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ThousandSeparator = '.';
  char DecimalSeparator = ',';

  // The settings of the locale `localeName` ("" = the user's, from LC_ALL /
  // LC_TIME / LC_NUMERIC / LANG), read through nl_langinfo: the date and time
  // formats turned into the patterns above, the separators taken from them,
  // the radix and thousands characters. Whatever the locale does not say
  // usefully keeps the default above: the C and POSIX locales, a locale that
  // cannot be loaded, an empty thousands separator, a format with directives
  // that have no pattern letter, a separator that is not one Windows-1252
  // character (a UTF-8 no-break space becomes 0xA0). Never throws.
  static FormatSettings FromLocale(const std::string& localeName = "");
};

// The user's settings, read once on first use (like the program-wide
// settings of Windows). Not thread-safe before the first call returns.
const FormatSettings& UserFormatSettings();

// `when` written with `pattern` (see above).
std::string FormatDateTime(const std::string& pattern, DateTime when, const FormatSettings& fs);

// The short date text (ShortDateFormat), e.g. "07/12/2026".
std::string ShortDateText(DateTime when, const FormatSettings& fs);
// The long time text (LongTimeFormat), e.g. "23:05:10".
std::string LongTimeText(DateTime when, const FormatSettings& fs);
// The minute-resolution text "dd/mm/yyyy HH:mm" with the settings'
// separators, e.g. "07/12/2026 10:15"; seconds are dropped, not rounded. Two
// date-times give the same text exactly when they fall in the same minute.
std::string MinuteText(DateTime when, const FormatSettings& fs);

// `value` in the pattern "##,###,##0": rounded to a whole number (halves away
// from zero), thousands grouped with ThousandSeparator, at least one digit,
// '-' before negative numbers: 1536000 → "1.536.000", 0 → "0".
std::string FormatGrouped(double value, const FormatSettings& fs);
// `value` in the pattern "0.00": two decimals (halves away from zero) after
// DecimalSeparator, no grouping: 120 → "120,00", 0.125 → "0,13".
std::string FormatTwoDecimals(double value, const FormatSettings& fs);

// Compares two Windows-1252 texts without regard to case, in the collation
// order of the user's locale (LC_COLLATE); byte order of the lower-cased
// texts in the C and POSIX locales. Texts equal but for case compare by
// their bytes, so the order is total. Negative, zero or positive.
int AnsiCompareText(const std::string& a, const std::string& b);

}  // namespace platform
