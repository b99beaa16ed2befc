#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Text.h"

TEST(Text, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(text::Trim(" \t\r\nabc d\x01 "), "abc d");
  EXPECT_EQ(text::Trim(""), "");
  EXPECT_EQ(text::UpperCase("false\xe7"), "FALSE\xe7");  // only a-z change
}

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
  try {
    text::StrToInt("21x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'21x' is not a valid integer value");
  }
}

TEST(Text, Windows1252RoundTripsThroughUtf8) {
  const std::string ansi = "Atualiza\xe7\xe3o \x80";
  EXPECT_EQ(text::Ansi1252ToUtf8(ansi), "Atualização €");
  EXPECT_EQ(text::Utf8ToAnsi1252("Atualização €"), ansi);
  EXPECT_EQ(text::Utf8ToAnsi1252("日"), "?");
  std::string encoded;
  for (char32_t cp : {U'A', U'ç', U'€', U'\U0001D11E'}) text::AppendUtf8(encoded, cp);
  EXPECT_EQ(encoded, "Aç€\U0001D11E");
}
