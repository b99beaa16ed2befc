/*
 * Pins down the text helpers the rest of the program relies on: trimming and upper-casing, integer
 * parsing in a lenient form and in a digits-only form, Windows-1252 to UTF-8 conversion, two
 * line-splitting rules and name=value splitting. Each test is a table of inputs and expected
 * outputs, with the input echoed on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Text.h"

TEST(Text, TrimRemovesControlCharactersAndBlanks) {
  // Trim removes any control character at either end, not only blanks; the \x01 goes as well.
  EXPECT_EQ(text::Trim(" \t\r\nabc d\x01 "), "abc d");
  EXPECT_EQ(text::Trim(""), "");
  EXPECT_EQ(text::UpperCase("false\xe7"), "FALSE\xe7");  // only a-z change
}

// TryStrToInt allows leading blanks but not trailing ones, accepts both $ and 0x as hex prefixes,
// and rejects anything outside the int32_t range.
TEST(Text, StrToIntFollowsTheIntegerRules) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"21", 21},
      {"  21", 21},
      {"21 ", std::nullopt},
      {"-5", -5},
      {"+7", 7},
      {"$1F", 31},
      {"0x10", 16},
      {"", std::nullopt},
      {"2a", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(text::TryStrToInt(c.text), c.value) << c.text;
  EXPECT_EQ(text::TryStrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(text::TryStrToInt64("9223372036854775808"), std::nullopt);
  // A peer's number: digits and nothing else.
  const struct {
    const char* text;
    std::optional<int64_t> value;
  } digits[] = {
      {"0", 0},
      {"0042", 42},
      {"4294967296", 4294967296},
      {"", std::nullopt},
      {"0x10", std::nullopt},
      {"$10", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
  };
  // TryDigitsToInt64 is the strict form: no sign, prefix or blank, with leading zeros allowed and
  // the int64_t range enforced.
  for (const auto& c : digits) EXPECT_EQ(text::TryDigitsToInt64(c.text), c.value) << c.text;
  try {
    text::StrToInt("21x");
    FAIL();
  } catch (const EConvertError& e) {
    // StrToInt throws EConvertError with the rejected text quoted in its message.
    EXPECT_STREQ(e.what(), "'21x' is not a valid integer value");
  }
}

TEST(Text, Windows1252RoundTripsThroughUtf8) {
  const std::string ansi = "Atualiza\xe7\xe3o \x80";
  EXPECT_EQ(text::Ansi1252ToUtf8(ansi), "Atualização €");
  EXPECT_EQ(text::Utf8ToAnsi1252("Atualização €"), ansi);
  // A character with no Windows-1252 byte becomes a single '?'.
  EXPECT_EQ(text::Utf8ToAnsi1252("日"), "?");
  std::string encoded;
  // Covers one-, two-, three- and four-byte UTF-8 encodings, the last from a code point above the
  // BMP.
  for (char32_t cp : {U'A', U'ç', U'€', U'\U0001D11E'}) text::AppendUtf8(encoded, cp);
  EXPECT_EQ(encoded, "Aç€\U0001D11E");
}

TEST(Text, TextsAndFilesSplitIntoLinesByTheirOwnRules) {
  const struct {
    std::string text;
    std::vector<std::string> text_lines;  // CR LF, LF and a lone CR end a line
    std::vector<std::string> file_lines;  // LF ends a line; a CR only at its end is dropped
  } cases[] = {
      {"", {}, {}},
      {"a", {"a"}, {"a"}},
      {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}, {"a\rb", "c"}},
      {"a\n\nb\r", {"a", "", "b"}, {"a", "", "b"}},
      {"\r\n", {""}, {""}},
      {"\r\r\n", {"", ""}, {"\r"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::SplitLines(c.text), c.text_lines) << c.text;
    EXPECT_EQ(text::SplitFileLines(c.text), c.file_lines) << c.text;
  }
}

TEST(Text, NameValueLinesSplitAtTheFirstEqualsSignAndKeepTheirBlanks) {
  const struct {
    const char* line;
    const char* name;
    const char* value;
    bool has_value;
  } cases[] = {
      {"SERVER NAME=/data/x.fdb", "SERVER NAME", "/data/x.fdb", true},
      {" user_name = a=b ", " user_name ", " a=b ", true},
      {"=", "", "", true},
      {"nowait", "nowait", "", false},
  };
  for (const auto& c : cases) {
    // Only the first '=' splits the line, blanks on both sides are kept, and has_value tells
    // "nowait" apart from "nowait=".
    const text::NameValue nv = text::SplitNameValue(c.line);
    EXPECT_EQ(nv.name, c.name) << c.line;
    EXPECT_EQ(nv.value, c.value) << c.line;
    EXPECT_EQ(nv.has_value, c.has_value) << c.line;
  }
}
