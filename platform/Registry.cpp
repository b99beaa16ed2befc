/*
 * Answers registry queries by reading the whole system.reg export again on each call.
 * ReadRegistryFile fetches the bytes, DecodeFile turns them into UTF-8, and ReadRegistryValue
 * walks the lines once from top to bottom. Section headers go through RootByName, NormalizeKey and
 * Relate to decide whether the wanted key exists and whether the value lines that follow belong to
 * it. Matching value lines are handed to ParseData, which yields a Value. Every failure leaves
 * through Fail as an EOSError, so callers see only a RegistryValue or an exception.
 */
#include "platform/Registry.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/SysError.h"
#include "platform/SystemConfig.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Being noreturn lets the header check and the final switch of ReadRegistryValue end with Fail and
// need no return after it.
[[noreturn]] void Fail(int code) { throw EOSError(code, SysErrorMessage(code)); }

// ---- decoding the file into UTF-8 ----------------------------------------

// UTF-16LE bytes to UTF-8; an odd last byte is dropped, a lone surrogate
// becomes U+FFFD. Stops at a NUL code unit when `stopAtNul` is set.
std::string Utf16LeToUtf8(std::string_view bytes, bool stopAtNul) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Units are assembled low byte first, so the bytes 3D D8 give 0xD83D.
    uint32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit == 0 && stopAtNul) break;
    // A high surrogate joins the next unit only when that unit is a low surrogate. D83D followed
    // by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and both units are consumed.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low =
          static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        text::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // Any surrogate still left here, a high one without a partner or a stray low one, is replaced.
    if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
    text::AppendUtf8(out, unit);
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the sequence length (0xC3 → 2, 0xE2 → 3, 0xF0 → 4). A
    // continuation byte, or 0xF8 and above, in lead position gives 0 and rejects the text.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

std::string DecodeFile(const std::string& raw) {
  // Here NUL units are kept, unlike in hex(1) and hex(2) text values, which stop at the first one.
  if (raw.size() >= 2 && raw[0] == '\xFF' && raw[1] == '\xFE') {
    return Utf16LeToUtf8(std::string_view(raw).substr(2), false);
  }
  // A UTF-8 byte order mark is stripped, and the rest is taken as UTF-8 without checking.
  if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) return raw.substr(3);
  // Without a mark, bytes that do not form valid UTF-8 are taken as Windows-1252, so an export
  // holding a lone 0xE9 byte still decodes.
  return IsValidUtf8(raw) ? raw : text::Ansi1252ToUtf8(raw);
}

// ---- values -----------------------------------------------------------------

enum class Kind { Text, Dword, Binary, Unsupported, Malformed };

struct Value {
  // Malformed is the default, so every early return in ParseData reports bad data without having
  // to set a kind.
  Kind kind = Kind::Malformed;
  std::string text;  // Windows-1252 text, or the bytes of binary data
  int32_t number = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "41,42, 43" → bytes; nullopt when an item is not one or two hex digits.
std::optional<std::string> ParseHexList(std::string_view list) {
  std::string bytes;
  const std::string trimmed = text::Trim(list);
  // An empty or blank list is valid and gives no bytes, as in "hex:" with nothing after it.
  if (trimmed.empty()) return bytes;
  std::string_view rest = trimmed;
  for (;;) {
    const size_t comma = rest.find(',');
    const std::string item = text::Trim(rest.substr(0, comma));
    // Each item must be one or two hex digits, so "41,,42", "141" or a trailing comma fail the
    // whole list.
    if (item.empty() || item.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : item) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
    }
    bytes += static_cast<char>(value);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return bytes;
}

// Reads a quoted text starting at s[pos] == '"' with the escapes \\ and \";
// leaves pos after the closing quote. nullopt when it is not closed.
std::optional<std::string> ParseQuoted(std::string_view s, size_t& pos) {
  std::string out;
  for (++pos; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    // A backslash takes the next character literally, whatever it is. A backslash as the last
    // character is kept as itself, and the text then has no closing quote.
    if (c == '\\' && pos + 1 < s.size()) {
      out += s[++pos];
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

// Text stored as bytes (hex(1), hex(2)): UTF-16LE in the 5.00 format, single
// Windows-1252 bytes in REGEDIT4; ends at the terminating NUL.
std::string BytesToText(const std::string& bytes, bool unicode) {
  // UTF-16 bytes stop at the first NUL unit and are then brought down to Windows-1252. REGEDIT4
  // bytes are cut at the first NUL byte, or kept whole when there is none.
  if (unicode) return text::Utf8ToAnsi1252(Utf16LeToUtf8(bytes, true));
  return bytes.substr(0, bytes.find('\0'));
}

Value ParseData(std::string_view data, bool unicode) {
  Value v;
  if (!data.empty() && data.front() == '"') {
    size_t pos = 0;
    auto s = ParseQuoted(data, pos);
    // Anything but blanks after the closing quote leaves the value Malformed.
    if (s && text::Trim(data.substr(pos)).empty()) {
      v.kind = Kind::Text;
      v.text = text::Utf8ToAnsi1252(*s);
    }
    return v;
  }
  // The type prefix up to and including the colon ("dword:", "hex(2):").
  const size_t colon = data.find(':');
  // The prefix is lower-cased, so "DWORD:" and "Hex(2):" match. Without a colon the whole data
  // becomes the prefix and the payload is empty, and no branch below accepts that.
  const std::string lower =
      text::LowerCase(data.substr(0, colon == std::string_view::npos ? colon : colon + 1));
  const std::string_view payload = data.substr(lower.size());
  if (lower == "dword:") {
    const std::string digits = text::Trim(payload);
    // At most eight hex digits fit in 32 bits. "dword:ffffffff" becomes 0xFFFFFFFF and then -1
    // through the cast, and nine digits are Malformed.
    if (digits.empty() || digits.size() > 8) return v;
    uint32_t n = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return v;
      n = n * 16 + static_cast<uint32_t>(d);
    }
    v.kind = Kind::Dword;
    v.number = static_cast<int32_t>(n);
    return v;
  }
  int type;
  if (lower == "hex:") {
    type = 3;
  } else if (lower.size() > 6 && lower.compare(0, 4, "hex(") == 0 &&
             lower.compare(lower.size() - 2, 2, "):") == 0) {
    type = 0;
    // The type between the parentheses is hex, so "hex(7):" is type 7 and "hex(b):" is type 11.
    // Growing past 0xFFFF ends the parse as Malformed.
    for (char c : lower.substr(4, lower.size() - 6)) {
      const int d = HexDigit(c);
      if (d < 0) return v;
      type = type * 16 + d;
      if (type > 0xFFFF) return v;
    }
  } else {
    return v;
  }
  const auto bytes = ParseHexList(payload);
  // A bad hex list makes the value Malformed, even for types that would otherwise be Unsupported.
  if (!bytes) return v;
  switch (type) {
    case 1:  // REG_SZ
    case 2:  // REG_EXPAND_SZ
      v.kind = Kind::Text;
      v.text = BytesToText(*bytes, unicode);
      break;
    case 3:  // REG_BINARY
      v.kind = Kind::Binary;
      v.text = *bytes;
      break;
    case 4:  // REG_DWORD, little-endian
      // The bytes 1f,00,00,00 give 31; any length other than four is Malformed.
      if (bytes->size() != 4) return v;
      v.kind = Kind::Dword;
      v.number = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>((*bytes)[0])) |
                                      static_cast<uint32_t>(static_cast<unsigned char>((*bytes)[1])) << 8 |
                                      static_cast<uint32_t>(static_cast<unsigned char>((*bytes)[2])) << 16 |
                                      static_cast<uint32_t>(static_cast<unsigned char>((*bytes)[3])) << 24);
      break;
    // Other types, such as 7, end as Unsupported, which the caller reports as unreadable.
    default:
      v.kind = Kind::Unsupported;
  }
  return v;
}

// ---- keys -------------------------------------------------------------------

std::optional<RegistryRoot> RootByName(const std::string& name) {
  static const struct {
    const char* full;
    const char* shortName;
    RegistryRoot root;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", "HKCR", RegistryRoot::ClassesRoot},
      {"HKEY_CURRENT_USER", "HKCU", RegistryRoot::CurrentUser},
      {"HKEY_LOCAL_MACHINE", "HKLM", RegistryRoot::LocalMachine},
      {"HKEY_USERS", "HKU", RegistryRoot::Users},
      {"HKEY_CURRENT_CONFIG", "HKCC", RegistryRoot::CurrentConfig},
  };
  for (const auto& r : kRoots) {
    // Full and short root names both match without regard to case, so "hklm" finds LocalMachine.
    if (text::SameText(name, r.full) || text::SameText(name, r.shortName)) return r.root;
  }
  return std::nullopt;
}

// Only outer backslashes are removed: "\Software\X\" becomes "Software\X".
std::string NormalizeKey(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return std::string(key);
}

enum class Relation { Unrelated, Same, Below, Above };

// How the key `section` (root and path) stands to the wanted one.
Relation Relate(const std::string& section, RegistryRoot root, const std::string& wanted) {
  const size_t cut = section.find('\\');
  const auto sectionRoot = RootByName(section.substr(0, cut));
  if (!sectionRoot || *sectionRoot != root) return Relation::Unrelated;
  // A section that names only a root has the empty path. That path is Same as an empty wanted path
  // and Above every other one.
  const std::string path = cut == std::string::npos ? "" : NormalizeKey(section.substr(cut + 1));
  if (text::SameText(path, wanted)) return Relation::Same;
  auto isPrefix = [](const std::string& parent, const std::string& child) {
    // The empty path is the parent of every non-empty one. Otherwise the parent must match the
    // start of the child and be followed by a backslash, so "Soft" is not above "Software".
    if (parent.empty()) return !child.empty();
    return child.size() > parent.size() && child[parent.size()] == '\\' &&
           text::SameText(std::string_view(child).substr(0, parent.size()), parent);
  };
  if (isPrefix(wanted, path)) return Relation::Below;
  if (isPrefix(path, wanted)) return Relation::Above;
  return Relation::Unrelated;
}

std::string ReadRegistryFile() {
  const std::filesystem::path file = SystemConfigDir() / "system.reg";
  std::string bytes;
  const int error = platform::ReadFileBytes(file, bytes);
  // A file that is not there is "file not found" (2); one that is there but
  // cannot be read (a folder, no permission) is "access denied".
  if (error == ENOENT || error == ENOTDIR) Fail(2);
  if (error) Fail(kErrorAccessDenied);
  return bytes;
}

}  // namespace

RegistryValue ReadRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName) {
  const std::vector<std::string> lines = text::SplitFileLines(DecodeFile(ReadRegistryFile()));
  size_t i = 0;
  while (i < lines.size() && text::Trim(lines[i]).empty()) ++i;
  if (i == lines.size()) Fail(kErrorRegistryCorrupt);
  const std::string header = text::Trim(lines[i]);
  bool unicode;
  // The header is compared exactly after trimming. It decides only how hex(1) and hex(2) bytes are
  // read.
  if (header == "Windows Registry Editor Version 5.00") {
    unicode = true;
  } else if (header == "REGEDIT4") {
    unicode = false;
  } else {
    Fail(kErrorRegistryCorrupt);
  }

  const std::string wanted = NormalizeKey(keyPath);
  bool keyExists = false;
  bool inKey = false;
  std::optional<Value> value;
  for (++i; i < lines.size(); ++i) {
    const std::string line = text::Trim(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        inKey = false;  // a broken key line: what follows belongs to no key
        continue;
      }
      std::string section = line.substr(1, line.size() - 2);
      // "[-KEY]" marks a deletion. It never opens a section, so the value lines after it are
      // ignored.
      const bool deleting = !section.empty() && section.front() == '-';
      if (deleting) section.erase(0, 1);
      const Relation rel = Relate(section, root, wanted);
      inKey = !deleting && rel == Relation::Same;
      // Deleting the wanted key, or a key above it, wipes what was gathered so far. A later
      // section for that key or below it brings the key back, so the order in the file decides.
      // Deleting a key below the wanted one leaves it alone.
      if (deleting && (rel == Relation::Same || rel == Relation::Above)) {
        keyExists = false;
        value.reset();
      } else if (!deleting && rel != Relation::Unrelated && rel != Relation::Above) {
        keyExists = true;
      }
      continue;
    }
    // A value line; hex data may go on over lines ending in a backslash.
    std::string logical = line;
    // Continuations are joined even outside the wanted key, so they are never read as value lines
    // of their own: "hex:41,42,\" followed by "43" gives "hex:41,42,43".
    while (logical.back() == '\\' && logical.find("=hex") != std::string::npos && i + 1 < lines.size()) {
      const std::string next = text::Trim(lines[i + 1]);
      if (!next.empty() && next.front() == '[') break;  // a key line never continues a list
      logical.pop_back();
      logical += next;
      ++i;
    }
    if (!inKey) continue;
    std::string name;
    size_t pos = 0;
    // "@" stands for the default value, which matches only when valueName is empty.
    if (logical.front() == '@') {
      pos = 1;
    } else if (logical.front() == '"') {
      auto quoted = ParseQuoted(logical, pos);
      // A name with no closing quote makes the whole line be skipped.
      if (!quoted) continue;
      name = text::Utf8ToAnsi1252(*quoted);
    } else {
      continue;
    }
    const std::string rest = text::Trim(std::string_view(logical).substr(pos));
    // Names compare without regard to case, and a later line for the same name replaces an earlier
    // one.
    if (rest.empty() || rest.front() != '=' || !text::SameText(name, valueName)) continue;
    const std::string data = text::Trim(std::string_view(rest).substr(1));
    // "=-" drops the value found so far; a later assignment can set it again.
    if (data == "-") {
      value.reset();
    } else {
      value = ParseData(data, unicode);
    }
  }
  // The key is checked before the value, so a missing key gives 2 even when the value is also
  // missing.
  if (!keyExists) Fail(2);
  if (!value) Fail(kErrorCantRead);
  switch (value->kind) {
    case Kind::Text:
    case Kind::Binary:
      return value->text;
    case Kind::Dword:
      return value->number;
    default:
      // Unsupported and Malformed data end here as unreadable.
      Fail(kErrorCantRead);
  }
}

std::string RegistryValueToText(const RegistryValue& value) {
  // A dword becomes signed decimal text, so 0xFFFFFFFF gives "-1".
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return std::to_string(std::get<int32_t>(value));
}

// NormalizeKey drops the leading backslash of the path, and a dword value would come back as its
// digits.
std::string GetProgramFilesDir() {
  return RegistryValueToText(ReadRegistryValue(
      RegistryRoot::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"));
}

}  // namespace platform
