#pragma once
// Text helpers with the exact rules the program's file formats rely on.
// Texts are single-byte strings (Windows-1252 where they come from files,
// databases or the network); only the ASCII letters change case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Removes leading and trailing characters with codes 0 to 32.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Upper-/lower-cases the letters a-z / A-Z only.
char LowerChar(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
bool StartsWith(std::string_view s, std::string_view prefix);

// Decimal integer: optional leading blanks, optional sign, digits (or "$"/"0x"
// followed by hex digits), nothing after. nullopt when it does not fit.
std::optional<int32_t> TryStrToInt(std::string_view s);
std::optional<int64_t> TryStrToInt64(std::string_view s);
// Decimal digits only: no blanks, sign or hex prefix. nullopt when empty or
// when it does not fit. For numbers a peer writes (sizes in a listing or a
// reply), where "0x10" or "$10" is no number.
std::optional<int64_t> TryDigitsToInt64(std::string_view s);
// As TryStrToInt, raising EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view s);

// Lines of a text as list controls and FTP listings take it: a line ends at
// CR LF, at LF or at a lone CR. No line follows a final break; "" has none.
std::vector<std::string> SplitLines(std::string_view s);
// Lines of a text file: a line ends at LF, and one CR at the end of a line is
// dropped; a CR elsewhere stays in its line (files written on Windows and on
// this system read alike, and nothing else is changed). No line follows a
// final LF.
std::vector<std::string> SplitFileLines(std::string_view s);

// A "NAME=value" line split at its first '=': the name and the value as
// written (nothing trimmed). A line without '=' is all name, with has_value
// false. Every reader of such lines splits them here; how each compares the
// name is its own, on purpose:
//   - alias parameters (GetAliasParam): the name exactly, with case and
//     blanks, as the engine's alias API matches "NAME=";
//   - the central driver's parameters (ParamValue) and the client library's
//     connection parameters (fb::BuildDpb): blanks around the name dropped,
//     case ignored, since people write them by hand in either form.
struct NameValue {
  std::string_view name;
  std::string_view value;
  bool has_value = false;
};
NameValue SplitNameValue(std::string_view line);

// Appends the UTF-8 bytes of one code point (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// Windows-1252 <-> UTF-8, for texts that cross from data to the screen.
std::string Ansi1252ToUtf8(std::string_view s);
std::string Utf8ToAnsi1252(std::string_view s);  // characters outside 1252 become '?'

}  // namespace text
