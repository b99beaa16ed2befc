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

// Splits a text into lines at CR LF, LF or CR, bytes kept as they are; a
// final line break adds no empty line ("a\r\n" gives one line, "" none).
std::vector<std::string> SplitLines(std::string_view s);

// Decimal integer: optional leading blanks, optional sign, digits (or "$"/"0x"
// followed by hex digits), nothing after. nullopt when it does not fit.
std::optional<int32_t> TryStrToInt(std::string_view s);
std::optional<int64_t> TryStrToInt64(std::string_view s);
// As TryStrToInt, raising EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view s);

// Appends the UTF-8 bytes of one code point (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// Windows-1252 <-> UTF-8, for texts that cross from data to the screen.
std::string Ansi1252ToUtf8(std::string_view s);
std::string Utf8ToAnsi1252(std::string_view s);  // characters outside 1252 become '?'

}  // namespace text
