/*
 * Builds FormatSettings from a locale's date, time and number conventions, read through newlocale
 * and nl_langinfo_l, and uses them to turn dates and numbers into text. Strftime date and time
 * formats are converted into the pattern letters that FormatDateTime reads, and locale separators
 * are narrowed to single Windows-1252 characters. FormatDateTime renders d, m, y, h, n, s and z
 * runs, and replaces '/' and ':' with the settings' separators. The number formatters add grouping
 * or two decimals, and AnsiCompareText compares Windows-1252 text without regard to case through
 * the environment's collation.
 */
#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <optional>

#include "platform/Text.h"

namespace platform {

namespace {

// A loaded locale for some categories, freed with the object.
class LocaleHandle {
 public:
  LocaleHandle(int mask, const std::string& name) : loc_(newlocale(mask, name.c_str(), locale_t(0))) {}
  ~LocaleHandle() {
    if (loc_ != locale_t(0)) freelocale(loc_);
  }
  LocaleHandle(const LocaleHandle&) = delete;
  LocaleHandle& operator=(const LocaleHandle&) = delete;
  locale_t get() const { return loc_; }
  // False for a locale that failed to load and for C / POSIX, which describe
  // no user's conventions.
  bool Useful(int category) const {
    if (loc_ == locale_t(0)) return false;
    // _NL_LOCALE_NAME is a glibc extension; names such as "C.UTF-8" are rejected by the "C."
    // prefix test.
    const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(category), loc_);
    return !(name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0);
  }

 private:
  locale_t loc_;
};

// One Windows-1252 character for a locale's separator text, if it is one.
std::optional<char> SingleChar(const std::string& utf8) {
  if (utf8 == "\xE2\x80\xAF") return '\xA0';  // narrow no-break space → no-break space
  const std::string ansi = text::Utf8ToAnsi1252(utf8);
  // A result longer than one byte, or a "?" that came from anything other than "?", is taken as
  // having no single Windows-1252 character.
  if (ansi.size() != 1 || (ansi == "?" && utf8 != "?")) return std::nullopt;
  return ansi[0];
}

// Turns a strftime date or time format into our pattern letters. The first
// punctuation character becomes the separator ('/' or ':' in the pattern);
// other literal text is quoted. nullopt for a directive without a letter or
// when one of `required` ("dmy" or "hn") is missing.
std::optional<std::string> ConvertFormat(std::string format, bool isDate, char& separator,
                                         const std::string& required) {
  // Composite directives first.
  auto expand = [&format](const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement is never scanned again.
    for (size_t p = format.find(from); p != std::string::npos; p = format.find(from, p + to.size())) {
      format.replace(p, from.size(), to);
    }
  };
  expand("%D", "%m/%d/%y");
  expand("%F", "%Y-%m-%d");
  expand("%r", "%I:%M:%S %p");
  expand("%T", "%H:%M:%S");
  expand("%R", "%H:%M");

  std::string out, seen;
  std::optional<char> sep;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      // Only ASCII punctuation counts. Bytes of 0x80 and above are negative as char, so non-ASCII
      // text falls to the nullopt branch. Example: "%d.%m.%Y" takes '.' as separator and gives
      // "dd/mm/yyyy".
      const bool punct = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                         (c >= 0x7B && c <= 0x7E);
      if (punct && !sep) sep = c;
      if (sep && c == *sep) {
        out += isDate ? '/' : ':';
      } else if (c == ' ') {
        out += ' ';
      } else if (punct) {
        // Other punctuation is quoted with '"', except '"' itself, which needs single quotes.
        out += c == '"' ? std::string("'\"'") : std::string("\"") + c + "\"";
      } else {
        return std::nullopt;  // letters or non-ASCII text between the fields
      }
      continue;
    }
    // A trailing '%' makes the format unusable.
    if (++i == format.size()) return std::nullopt;
    char d = format[i];
    // glibc flag and E/O modifier characters are skipped. When one ends the format, it reaches the
    // default case and is rejected.
    while ((d == '-' || d == '_' || d == '0' || d == '^' || d == '#' || d == 'E' || d == 'O') &&
           i + 1 < format.size()) {
      d = format[++i];
    }
    const char* letters = nullptr;
    char field = 0;
    switch (d) {
      case 'd':
        letters = "dd";
        field = 'd';
        break;
      case 'e':
        letters = "d";
        field = 'd';
        break;
      case 'm':
        letters = "mm";
        field = 'm';
        break;
      case 'Y':
        letters = "yyyy";
        field = 'y';
        break;
      case 'y':
        letters = "yy";
        field = 'y';
        break;
      case 'H':
      case 'I':
        letters = "hh";
        field = 'h';
        break;
      case 'k':
      case 'l':
        letters = "h";
        field = 'h';
        break;
      case 'M':
        letters = "nn";
        field = 'n';
        break;
      case 'S':
        letters = "ss";
        field = 's';
        break;
      // AM/PM adds no field letter, so it never counts towards `required`.
      case 'p':
      case 'P':
        letters = "AMPM";
        break;
      default:
        return std::nullopt;
    }
    out += letters;
    if (field != 0) seen += field;
  }
  // Example: "%m/%Y" lacks 'd', so the whole date format is refused and the defaults stay.
  for (char r : required) {
    if (seen.find(r) == std::string::npos) return std::nullopt;
  }
  if (sep) {
    // `separator` changes only when the format was accepted, because every rejection returns
    // earlier.
    if (auto one = SingleChar(std::string(1, *sep))) separator = *one;
  }
  return out;
}

std::string Padded(int value, int width) {
  std::string s = std::to_string(value);
  // Pads only, never truncates: 7 with width 2 gives "07", 2024 with width 2 stays "2024".
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

bool StartsWithNoCase(const std::string& s, size_t pos, const char* word) {
  for (size_t k = 0; word[k] != '\0'; ++k) {
    if (pos + k >= s.size() || text::LowerChar(s[pos + k]) != word[k]) return false;
  }
  return true;
}

// A separator goes before each digit whose count of remaining digits is a multiple of three:
// "1234567" gives "1,234,567".
std::string GroupDigits(const std::string& digits, char separator) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace

FormatSettings FormatSettings::FromLocale(const std::string& localeName) {
  // Starts from the default settings; each category overrides them only when its locale is useful
  // and its format converts.
  FormatSettings fs;
  const LocaleHandle time(LC_TIME_MASK, localeName);
  if (time.Useful(LC_TIME)) {
    char dateSep = fs.DateSeparator, timeSep = fs.TimeSeparator;
    const auto date = ConvertFormat(nl_langinfo_l(D_FMT, time.get()), true, dateSep, "dmy");
    const auto clock = ConvertFormat(nl_langinfo_l(T_FMT, time.get()), false, timeSep, "hn");
    if (date) {
      fs.ShortDateFormat = *date;
      fs.DateSeparator = dateSep;
    }
    if (clock) {
      fs.LongTimeFormat = *clock;
      fs.TimeSeparator = timeSep;
    }
  }
  const LocaleHandle numeric(LC_NUMERIC_MASK, localeName);
  if (numeric.Useful(LC_NUMERIC)) {
    if (auto c = SingleChar(nl_langinfo_l(RADIXCHAR, numeric.get()))) fs.DecimalSeparator = *c;
    if (auto c = SingleChar(nl_langinfo_l(THOUSEP, numeric.get()))) fs.ThousandSeparator = *c;
  }
  // Keeps the two separators distinct; this also applies when the locale gave neither.
  if (fs.ThousandSeparator == fs.DecimalSeparator)
    fs.ThousandSeparator = fs.DecimalSeparator == '.' ? ',' : '.';
  return fs;
}

const FormatSettings& UserFormatSettings() {
  // Computed once, on first call; later locale changes are not seen.
  static const FormatSettings settings = FormatSettings::FromLocale();
  return settings;
}

std::string FormatDateTime(const std::string& pattern, DateTime when, const FormatSettings& fs) {
  const DateTime::Parts p = when.Decode();
  const std::string lowered = text::LowerCase(pattern);
  // Decided for the whole pattern, so an hour written before "ampm" is already shown in 12-hour
  // form.
  const bool twelveHour =
      lowered.find("ampm") != std::string::npos || lowered.find("am/pm") != std::string::npos;

  std::string out;
  bool afterHour = false;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char l = text::LowerChar(c);
    if (c == '\'' || c == '"') {
      // An unclosed quote copies the rest of the pattern literally.
      const size_t close = pattern.find(c, i + 1);
      out += pattern.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? pattern.size() : close + 1;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "ampm")) {
      out += p.hour < 12 ? "AM" : "PM";
      i += 4;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "am/pm")) {
      out += p.hour < 12 ? "am" : "pm";
      i += 5;
      continue;
    }
    if (c == '/') {
      out += fs.DateSeparator;
      ++i;
      continue;
    }
    if (c == ':') {
      out += fs.TimeSeparator;
      ++i;
      continue;
    }
    if (l != 'd' && l != 'm' && l != 'y' && l != 'h' && l != 'n' && l != 's' && l != 'z') {
      out += c;
      ++i;
      continue;
    }
    // A run of the same letter (any case) is one field. Two or more letters pad to two digits;
    // "yyy" and longer give a four-digit year.
    size_t run = 1;
    while (i + run < pattern.size() && text::LowerChar(pattern[i + run]) == l) ++run;
    i += run;
    const int width = run >= 2 ? 2 : 1;
    switch (l) {
      case 'd':
        out += Padded(p.day, width);
        break;
      case 'm':
        // afterHour survives separators and literals, because those branches skip its reset. So in
        // "dd/mm/yyyy HH:mm" the first "mm" is the month and the second the minute.
        out += afterHour ? Padded(p.minute, width) : Padded(p.month, width);
        break;
      case 'y':
        out += run <= 2 ? Padded(p.year % 100, 2) : Padded(p.year, 4);
        break;
      case 'h': {
        int hour = p.hour;
        // 0 becomes 12, 13 becomes 1, and 12 stays 12.
        if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
        out += Padded(hour, width);
        break;
      }
      case 'n':
        out += Padded(p.minute, width);
        break;
      case 's':
        out += Padded(p.second, width);
        break;
      case 'z':
        // "zzz" pads to three digits; shorter runs are not padded.
        out += Padded(p.millisecond, run >= 3 ? 3 : 1);
        break;
    }
    afterHour = l == 'h';
  }
  return out;
}

std::string ShortDateText(DateTime when, const FormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, when, fs);
}

std::string LongTimeText(DateTime when, const FormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, when, fs);
}

std::string MinuteText(DateTime when, const FormatSettings& fs) {
  return FormatDateTime("dd/mm/yyyy HH:mm", when, fs);
}

std::string FormatGrouped(double value, const FormatSettings& fs) {
  const double rounded = std::round(value);
  // Beyond about 9e18 the long long cast would overflow, and NaN or infinity cannot be cast at
  // all. Such values are printed with no grouping.
  if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.0e18) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  const long long n = static_cast<long long>(rounded);
  // The sign is written separately so that only the digits are grouped: -1234567.6 rounds to
  // -1234568 and gives "-1,234,568".
  const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
  return (n < 0 ? "-" : "") + GroupDigits(std::to_string(magnitude), fs.ThousandSeparator);
}

std::string FormatTwoDecimals(double value, const FormatSettings& fs) {
  // Example: 3.14159 scales to 314 and gives "3" + separator + "14". -0.05 gives magnitude 5, so
  // "-0" + separator + "05". -0.004 rounds to zero and prints without a sign.
  const double scaled = std::round(value * 100.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string s = buffer;
    // The first '.' produced by snprintf becomes the settings' decimal separator.
    if (const size_t dot = s.find('.'); dot != std::string::npos) s[dot] = fs.DecimalSeparator;
    return s;
  }
  const long long n = static_cast<long long>(scaled);
  const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
  return (n < 0 ? "-" : "") + std::to_string(magnitude / 100) + fs.DecimalSeparator +
         Padded(static_cast<int>(magnitude % 100), 2);
}

namespace {

// Windows-1252 text to wide characters, lower-cased: ASCII and Latin-1
// letters by rule (the C locale knows only ASCII), the rest by the locale.
std::wstring LowerWide(const std::string& ansi, locale_t loc) {
  const std::string utf8 = text::Ansi1252ToUtf8(ansi);
  std::wstring out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The byte length comes from the UTF-8 lead byte; the continuation bytes each add six bits.
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += static_cast<size_t>(len);
    // ASCII capitals and Latin-1 À to Þ move up by 0x20. × (0xD7) has no lower-case form and is
    // left as it is.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) {
      cp += 0x20;
    } else if (cp >= 0x80 && loc != locale_t(0)) {
      cp = static_cast<uint32_t>(towlower_l(static_cast<wint_t>(cp), loc));
    }
    out += static_cast<wchar_t>(cp);
  }
  return out;
}

}  // namespace

int AnsiCompareText(const std::string& a, const std::string& b) {
  // Loaded once from the environment's locale (""), with both collation and character classes.
  static const LocaleHandle collate(LC_COLLATE_MASK | LC_CTYPE_MASK, "");
  const bool useful = collate.Useful(LC_COLLATE);
  const std::wstring la = LowerWide(a, collate.get());
  const std::wstring lb = LowerWide(b, collate.get());
  // Without a useful collation, the lower-cased code points are compared in order.
  int result = useful ? wcscoll_l(la.c_str(), lb.c_str(), collate.get()) : la.compare(lb);
  // Equal text that differs in case is ordered by its original bytes, so 0 means the bytes are
  // identical. The sign is then reduced to -1, 0 or 1.
  if (result == 0) result = a.compare(b);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // namespace platform
