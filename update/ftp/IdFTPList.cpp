#include "update/ftp/IdFTPList.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "platform/Text.h"

namespace {

// Characters 2 to 10 of a Unix permission column. Besides r, w, x and -, ls
// writes s/S (setuid, setgid) and t/T (sticky): "drwxrwxrwt 2 0 0 4096 Jan 1
// 2026 tmp". Servers sort by name, so such an entry can come first, and
// rejecting it would drop the whole listing.
bool IsPermissionLetter(char c) {
  return c == '-' || c == 'R' || c == 'W' || c == 'X' || c == 'S' || c == 'T';
}

// `upper` is the line in upper case.
bool LooksLikeUnixLine(std::string_view upper) {
  if (upper.size() < 10) return false;
  if (upper[0] != '-' && upper[0] != 'D' && upper[0] != 'L') return false;
  for (size_t i = 1; i < 10; ++i)
    if (!IsPermissionLetter(upper[i])) return false;
  return true;
}

// Characters `first` to `last` (counted from 1) of `s`, as far as they exist.
std::string_view Chars(std::string_view s, size_t first, size_t last) {
  if (first > s.size()) return {};
  return s.substr(first - 1, last - first + 1);
}

bool IsDateSeparator(std::string_view s, size_t position) {
  return position <= s.size() && (s[position - 1] == '-' || s[position - 1] == '/');
}

std::string WithoutCommas(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ',') r += c;
  return r;
}

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

bool IsBlankLine(const std::string& line) {
  for (char c : line)
    if (!IsSpaceOrTab(c)) return false;
  return true;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// ---------------------------------------------------------------------------
// Unix lines

// Splits at spaces; a run of spaces separates two columns, and blanks (tabs,
// control characters) around a column are dropped with it.
std::vector<std::string_view> SplitColumns(std::string_view line) {
  auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::vector<std::string_view> columns;
  columns.reserve(12);
  size_t i = 0;
  while (i < line.size()) {
    size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    std::string_view piece = line.substr(i, end - i);
    while (!piece.empty() && is_blank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && is_blank(piece.back())) piece.remove_suffix(1);
    if (!piece.empty()) columns.push_back(piece);
    i = end + 1;
  }
  return columns;
}

// 1 to 12 for the English three-letter month names, 0 for anything else
// (servers that write "Sept" or localise the names are not understood).
int MonthFromName(std::string_view column) {
  static constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (column.size() != 3) return 0;
  char upper[3];
  for (size_t i = 0; i < 3; ++i)
    upper[i] = column[i] >= 'a' && column[i] <= 'z' ? column[i] - 'a' + 'A' : column[i];
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (std::string_view(upper, 3) == kMonths[i]) return static_cast<int>(i) + 1;
  return 0;
}

int IntOr(std::string_view s, int fallback) { return text::TryStrToInt(s).value_or(fallback); }

void ParseUnixEntry(TIdFTPListItem& item, const DateTime::Parts& today) {
  std::vector<std::string_view> columns = SplitColumns(item.RawLine);

  // "-rw-r--r-- 1 ftp 1048576 Mar 15 10:42 name": no group column. The month
  // then sits where the size would be. With exactly 8 columns any word there
  // counts; with more (a name with blanks) only a month name, and only when
  // the next column is not one, so no line that reads as it stands changes.
  if (columns.size() == 8
          ? !columns[4].empty() && IsAsciiLetter(columns[4][0])
          : columns.size() > 8 && MonthFromName(columns[4]) != 0 && MonthFromName(columns[5]) == 0)
    columns.insert(columns.begin() + 2, std::string_view());
  if (columns.size() < 8) throw EIdFTPListParseError("Too few columns in FTP listing line: " + item.RawLine);

  const std::string_view mode = columns[0];
  switch (mode.empty() ? '\0' : text::UpperCase(mode.substr(0, 1))[0]) {
    case 'D':
      item.EntryKind = ekDirectory;
      break;
    case 'L':
      item.EntryKind = ekLink;
      break;
    default:
      item.EntryKind = ekFile;
  }
  auto triplet = [mode](size_t first) { return std::string(Chars(mode, first, first + 2)); };
  item.OwnerRights = triplet(2);
  item.GroupRights = triplet(5);
  item.OtherRights = triplet(8);

  item.LinkCount = IntOr(columns[1], 0);
  item.OwnerColumn = columns[2];
  item.GroupColumn = columns[3];
  item.EntrySize = text::TryDigitsToInt64(columns[4]).value_or(0);

  const int month = MonthFromName(columns[5]);
  const int day = IntOr(columns[6], today.day);
  int year, hour = 0, minute = 0;
  const std::string_view stamp = columns[7];
  if (size_t colon = stamp.find(':'); colon != std::string::npos) {
    // Recent files show a time instead of a year: they lie within the last
    // months, so a month after the current one belongs to last year.
    year = today.month < month ? today.year - 1 : today.year;
    hour = IntOr(std::string_view(stamp).substr(0, colon), 0);
    minute = IntOr(std::string_view(stamp).substr(colon + 1), 0);
  } else {
    year = IntOr(stamp, today.year);
  }
  const std::optional<DateTime> modified = DateTime::FromParts(year, month, day, hour, minute, 0, 999);
  if (!modified) throw EIdFTPListParseError("Invalid date in FTP listing line: " + item.RawLine);
  item.ModifiedAt = *modified;

  std::string name;
  for (size_t i = 8; i < columns.size(); ++i) {
    if (i > 8) name += ' ';
    name += columns[i];
  }
  item.EntryName = std::move(name);
  if (item.EntryKind == ekLink) {
    if (size_t arrow = item.EntryName.find(" -> "); arrow != std::string::npos) {
      item.LinkTarget = item.EntryName.substr(arrow + 4);
      item.EntryName.resize(arrow);
    }
  }
}

// ---------------------------------------------------------------------------
// DOS lines

// Reads an unsigned decimal number at `pos`; nullopt when there is no digit
// or it is too long to be a date field.
std::optional<int> ReadNumber(std::string_view s, size_t& pos, size_t* digits = nullptr) {
  size_t start = pos;
  int value = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    if (pos - start >= 4) return std::nullopt;
    value = value * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  if (digits) *digits = pos - start;
  return value;
}

void SkipSpaces(std::string_view s, size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
}

// "AM" or "PM" in any case at `pos`: 1 for AM, 2 for PM, 0 for neither.
int ReadMeridiem(std::string_view s, size_t& pos) {
  if (pos + 2 > s.size()) return 0;
  const std::string word = text::UpperCase(s.substr(pos, 2));
  if (word != "AM" && word != "PM") return 0;
  pos += 2;
  return word == "AM" ? 1 : 2;
}

// Reads "m/d/y h:m[:s]" with an optional AM/PM before or after the time. A
// one- or two-digit year lies in the hundred years that begin 50 years before
// `current_year`. The separators and the field order are fixed: DOS listings
// look the same whatever the regional settings of either side.
std::optional<DateTime> ParseDosDateTime(std::string_view s, int current_year) {
  size_t pos = 0;
  int date[3];
  size_t year_digits = 0;
  for (int i = 0; i < 3; ++i) {
    SkipSpaces(s, pos);
    std::optional<int> n = ReadNumber(s, pos, i == 2 ? &year_digits : nullptr);
    if (!n) return std::nullopt;
    date[i] = *n;
    SkipSpaces(s, pos);
    if (i < 2) {
      if (pos >= s.size() || s[pos] != '/') return std::nullopt;
      ++pos;
    }
  }
  int year = date[2];
  if (year_digits <= 2) {
    const int window_start = current_year - 50;
    year += window_start / 100 * 100;
    if (year < window_start) year += 100;
  }

  int hour = 0, minute = 0, second = 0;
  SkipSpaces(s, pos);
  int meridiem = ReadMeridiem(s, pos);
  SkipSpaces(s, pos);
  if (pos < s.size()) {
    std::optional<int> h = ReadNumber(s, pos);
    if (!h || pos >= s.size() || s[pos] != ':') return std::nullopt;
    ++pos;
    std::optional<int> m = ReadNumber(s, pos);
    if (!m) return std::nullopt;
    hour = *h;
    minute = *m;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      std::optional<int> sec = ReadNumber(s, pos);
      if (!sec) return std::nullopt;
      second = *sec;
    }
    SkipSpaces(s, pos);
    if (meridiem == 0) meridiem = ReadMeridiem(s, pos);
    SkipSpaces(s, pos);
  }
  if (pos != s.size()) return std::nullopt;
  if (meridiem != 0) {
    if (hour == 0 || hour > 12) return std::nullopt;
    if (hour == 12) hour = 0;
    if (meridiem == 2) hour += 12;
  }
  return DateTime::FromParts(year, date[0], date[1], hour, minute, second);
}

// Takes the first word of `rest` (up to the first space) and leaves the
// trimmed remainder in `rest`.
std::string TakeWord(std::string& rest) {
  size_t space = rest.find(' ');
  std::string word = rest.substr(0, space);
  rest = space == std::string::npos ? std::string() : text::Trim(std::string_view(rest).substr(space + 1));
  return word;
}

// "03-15-06  10:42AM              1048576 Doviru_Mirtel.rar" or
// "11-30-05  03:05PM       <DIR>          Arquivos_dlls". The date sits in
// fixed columns; time, size and name follow as words, and the name keeps its
// inner spaces. A date that cannot be read leaves ModifiedAt at 0.
void ParseDosEntry(TIdFTPListItem& item, const DateTime::Parts& today) {
  const std::string_view line = item.RawLine;
  std::string stamp;
  stamp.append(Chars(line, 1, 2)).append("/").append(Chars(line, 4, 5)).append("/");
  stamp.append(Chars(line, 7, 8)).append(" ");

  std::string rest = line.size() > 8 ? text::Trim(line.substr(8)) : std::string();
  stamp += TakeWord(rest);
  const std::string size = WithoutCommas(TakeWord(rest));
  if (text::UpperCase(size) == "<DIR>") {
    item.EntryKind = ekDirectory;
    item.EntrySize = 0;
  } else {
    item.EntryKind = ekFile;
    item.EntrySize = text::TryDigitsToInt64(size).value_or(0);
  }
  item.EntryName = text::Trim(rest);
  item.ModifiedAt = ParseDosDateTime(stamp, today.year).value_or(DateTime());
}

}  // namespace

TIdFTPListItems::TIdFTPListItems(LocalClock clock)
    : clock_(clock ? std::move(clock) : LocalClock(DateTime::Now)) {}

TIdFTPListFormat TIdFTPListItems::DetectListingFormat(const std::string& line, bool details) const {
  if (!details) return flfNoDetails;
  const std::string upper = text::UpperCase(line);
  if (LooksLikeUnixLine(upper)) return flfUnix;
  if (text::StartsWith(upper, "TOTAL")) return flfUnix;
  if (upper.find("DSK:") != std::string::npos) return flfVax;

  // DOS: "MM-DD-YY" in front, then "<DIR>" in characters 25-30 or a size
  // that ends in characters 31-38 with nothing in 25-30 (so a size with
  // thousands separators wider than 8 characters is not recognised).
  if (IsDateSeparator(upper, 3) && IsDateSeparator(upper, 6)) {
    const std::string dir = text::Trim(Chars(upper, 25, 30));
    if (dir == "<DIR>") return flfDos;
    const std::string size = WithoutCommas(text::Trim(Chars(upper, 31, 38)));
    if (dir.empty() && text::TryDigitsToInt64(size)) return flfDos;
  }
  return flfUnknown;
}

void TIdFTPListItems::ParseEntryAt(TIdFTPListItem& item, const DateTime::Parts& today) const {
  switch (ListingFormat) {
    case flfDos:
      ParseDosEntry(item, today);
      break;
    case flfUnix:
    case flfVax:
      ParseUnixEntry(item, today);
      break;
    case flfNoDetails:
      item.EntryName = text::Trim(item.RawLine);
      break;
    case flfNone:
      break;
    case flfUnknown:
    case flfCustom:
    default:
      throw EIdInvalidFTPListingFormat();
  }
}

void TIdFTPListItems::ParseEntry(TIdFTPListItem& item) const { ParseEntryAt(item, clock_().Decode()); }

void TIdFTPListItems::LoadListing(const std::vector<std::string>& lines) {
  items_.clear();
  if (lines.empty()) return;
  size_t first = 0;
  if (ListingFormat == flfUnix && text::SameText(std::string_view(lines[0]).substr(0, 5), "TOTAL")) first = 1;
  // One reading of the clock for the whole listing, so that every entry is
  // placed against the same day.
  const DateTime::Parts today = clock_().Decode();
  for (size_t i = first; i < lines.size(); ++i) {
    if (IsBlankLine(lines[i])) continue;
    TIdFTPListItem& item = items_.emplace_back();
    item.RawLine = lines[i];
    item.ListingLine = static_cast<int>(i);
    if (ListingFormat == flfNone) continue;
    try {
      ParseEntryAt(item, today);
    } catch (const Exception&) {
      // A line we cannot read makes the entries so far untrustworthy as a
      // whole; keep only what follows it.
      items_.clear();
    }
  }
}

const TIdFTPListItem* TIdFTPListItems::EntryForLine(int line) const {
  // Entries keep the order of their lines, so ListingLine only grows.
  auto it = std::lower_bound(items_.begin(), items_.end(), line, [](const TIdFTPListItem& item, int wanted) {
    return item.ListingLine < wanted;
  });
  return it != items_.end() && it->ListingLine == line ? &*it : nullptr;
}

const TIdFTPListItem& TIdFTPListItems::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<size_t>(index)];
}
