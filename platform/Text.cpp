/*
 * Provides the text primitives that file and network readers share: line splitting, NAME=value
 * splitting, trimming and ASCII-only case changes, integer parsing, and Windows-1252 to and from
 * UTF-8. Both signed parsers go through one ParseInteger template. Both encoding directions use
 * the 32-entry kHigh1252 table for bytes 0x80 to 0x9F, while other bytes share their code point
 * value.
 */
#include "platform/Text.h"

#include <array>
#include <limits>

#include "platform/Exception.h"

namespace text {

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < s.size()) {
    const size_t end = s.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(s.substr(start));
      break;
    }
    lines.emplace_back(s.substr(start, end - start));
    // A CR right before LF ends one line, so "a\r\nb" gives a and b, while "a\r\rb" gives a, an
    // empty line, then b.
    start = end + (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> SplitFileLines(std::string_view s) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\n', start);
    const size_t next = end == std::string_view::npos ? s.size() : end + 1;
    if (end == std::string_view::npos) end = s.size();
    std::string_view line = s.substr(start, end - start);
    // Only one CR is dropped: "a\r\r\n" yields "a\r".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
  }
  return lines;
}

NameValue SplitNameValue(std::string_view line) {
  const size_t eq = line.find('=');
  // The returned views point into line, so the caller's text must outlive the NameValue.
  if (eq == std::string_view::npos) return {line, {}, false};
  return {line.substr(0, eq), line.substr(eq + 1), true};
}

namespace {

// Every control character counts as blank along with the space, so Trim also strips tabs, CR and
// NUL.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

template <typename Int>
std::optional<Int> ParseInteger(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before any hex prefix, so "-$10" gives -16 while "$-10" fails.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // At least one digit is required, so "", "-", "$" and "0x" alone are rejected.
  if (i == s.size()) return std::nullopt;
  // Accumulate as a negative number so that the minimum value fits.
  using Wide = __int128;
  Wide value = 0;
  for (; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * base + digit;
    // The magnitude may reach max + 1 so the minimum fits: for int32_t, "-2147483648" passes and
    // is negated, while "2147483648" fails at the range check below.
    if (value > Wide(std::numeric_limits<Int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<Int>::max() || value < std::numeric_limits<Int>::min()) return std::nullopt;
  return static_cast<Int>(value);
}

// Code points of 0x80..0x9F in Windows-1252 (0 where the code page has none).
constexpr std::array<char32_t, 32> kHigh1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Example: 0xE9 gives the two bytes 0xC3 0xA9, from 0xC0 | 3 and 0x80 | 0x29.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerChar(c);
  return r;
}

// Compares upper-cased copies, so only ASCII letters are folded.
bool SameText(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

// substr clamps to the text's length, so a prefix longer than s compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::optional<int32_t> TryStrToInt(std::string_view s) { return ParseInteger<int32_t>(s); }
std::optional<int64_t> TryStrToInt64(std::string_view s) { return ParseInteger<int64_t>(s); }

std::optional<int64_t> TryDigitsToInt64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Checked before multiplying, so value never overflows: appending 7 to 922337203685477580
    // reaches the maximum, appending 8 fails.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

int32_t StrToInt(std::string_view s) {
  if (auto v = TryStrToInt(s)) return *v;
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

std::string Ansi1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    char32_t cp = c;
    // A table entry of 0 keeps the byte's own value as the code point.
    if (c >= 0x80 && c <= 0x9F) cp = kHigh1252[c - 0x80] ? kHigh1252[c - 0x80] : c;
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8ToAnsi1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text yields one '?' and ends the conversion.
    if (i + len > s.size()) {
      out += '?';
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += '?';
      // Only the lead byte is skipped, so the bytes after it are read again as new characters.
      ++i;
      continue;
    }
    i += len;
    // Code points below 0x80 and from 0xA0 to 0xFF keep their byte value; others are looked up in
    // kHigh1252 and become '?' when no entry matches.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (size_t k = 0; k < kHigh1252.size(); ++k)
      if (kHigh1252[k] == cp) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

}  // namespace text
