/*
 * Tests date, time and number formatting driven by a FormatSettings value. By default the settings
 * give day-first dates with '/' and 24-hour times with ':', and they can also be loaded from a
 * system locale. Real locales are compiled into a per-user cache folder and chosen through
 * LOCPATH, and the test skips itself where the tools are missing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/Locale.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using platform::FormatSettings;

namespace {

// Dereferences FromParts without checking, so callers must pass valid parts.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return *DateTime::FromParts(y, mo, d, h, mi, s, ms);
}

// Keeps the day-first order but writes '.' between date parts, since the pattern's '/' stands for
// the settings' separator.
FormatSettings German() {
  FormatSettings fs;
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.DateSeparator = '.';
  fs.TimeSeparator = ':';
  return fs;
}

}  // namespace

// A '/' or ':' in a pattern is written as the settings' separator. Single-letter parts drop
// leading zeros, and "zzz" gives three-digit milliseconds. AMPM turns hour 0 into 12 and hour 13
// into 1. Text in single or double quotes is copied as it stands.
TEST(FormatDateTime, WritesThePatternLettersWithTheSettingsSeparators) {
  const FormatSettings br;  // the defaults: dd/mm/yyyy, hh:nn:ss, '/', ':'
  const FormatSettings us = [] {
    FormatSettings fs;
    fs.ShortDateFormat = "m/d/yyyy";
    fs.LongTimeFormat = "h:nn:ss AMPM";
    return fs;
  }();
  struct Case {
    const char* pattern;
    DateTime when;
    const FormatSettings& fs;
    const char* text;
  } cases[] = {
      {"dd/mm/yyyy HH:mm", At(2026, 12, 7, 10, 15, 59), br, "07/12/2026 10:15"},  // mm after HH: minutes
      {"dd/mm/yyyy HH:mm", At(2026, 12, 7, 10, 15, 59), German(), "07.12.2026 10:15"},
      {"hh:nn:ss", At(2026, 12, 7, 23, 5, 10), br, "23:05:10"},
      {"d/m/yy h:n:s.zzz", At(2009, 3, 4, 5, 6, 7, 8), br, "4/3/09 5:6:7.008"},
      {"m/d/yyyy", At(2026, 1, 2), us, "1/2/2026"},
      {"h:nn:ss AMPM", At(2026, 1, 2, 0, 30), us, "12:30:00 AM"},
      {"h:nn:ss AMPM", At(2026, 1, 2, 13, 30), us, "1:30:00 PM"},
      {"'dd' \"at\" hh", At(2026, 1, 2, 9), br, "dd at 09"},
      {"yyyy-mm-dd", At(1, 1, 1), br, "0001-01-01"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::FormatDateTime(c.pattern, c.when, c.fs), c.text) << c.pattern;
}

// MinuteText drops seconds and milliseconds before formatting. Any two times in the same minute
// give the same text, while a time one second earlier, in the previous minute, gives a different
// one.
TEST(FormatDateTime, MinuteTextDropsSecondsAndNamesTheSameMinuteAlike) {
  const FormatSettings fs;
  EXPECT_EQ(platform::MinuteText(At(2026, 12, 7, 10, 15, 0), fs),
            platform::MinuteText(At(2026, 12, 7, 10, 15, 59, 999), fs));
  EXPECT_NE(platform::MinuteText(At(2026, 12, 7, 10, 15, 59), fs),
            platform::MinuteText(At(2026, 12, 7, 10, 16), fs));
  EXPECT_NE(platform::MinuteText(At(2026, 12, 7, 10, 15), fs),
            platform::MinuteText(At(2026, 12, 7, 10, 14, 59), fs));
  // The parts of an error file's name: short date and long time.
  EXPECT_EQ(platform::ShortDateText(At(2026, 12, 7, 23, 5, 10), fs), "07/12/2026");
  EXPECT_EQ(platform::LongTimeText(At(2026, 12, 7, 23, 5, 10), fs), "23:05:10");
}

TEST(FormatNumbers, GroupsThousandsAndRoundsHalvesAwayFromZero) {
  const FormatSettings br;  // '.' thousands, ',' decimal
  FormatSettings us;
  us.ThousandSeparator = ',';
  us.DecimalSeparator = '.';
  struct Case {
    double value;
    const char* grouped;
    const char* twoDecimals;
  } cases[] = {
      {0, "0", "0,00"},
      {999, "999", "999,00"},
      {1000, "1.000", "1000,00"},
      {1536000, "1.536.000", "1536000,00"},
      {2999.5, "3.000", "2999,50"},
      {120, "120", "120,00"},
      {0.125, "0", "0,13"},
      {-1234.567, "-1.235", "-1234,57"},
      {-0.001, "0", "0,00"},
      {4294967295.0, "4.294.967.295", "4294967295,00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FormatGrouped(c.value, br), c.grouped) << c.value;
    EXPECT_EQ(platform::FormatTwoDecimals(c.value, br), c.twoDecimals) << c.value;
  }
  EXPECT_EQ(platform::FormatGrouped(3000, us), "3,000");
  EXPECT_EQ(platform::FormatTwoDecimals(120, us), "120.00");
}

// Locales without date data, and names that cannot be loaded, fall back to the defaults instead of
// failing.
TEST(FormatSettings, CAndUnknownLocalesKeepTheDefaults) {
  for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
    const FormatSettings fs = FormatSettings::FromLocale(name);
    EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy") << name;
    EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss") << name;
    EXPECT_EQ(
        std::string() + fs.DateSeparator + fs.TimeSeparator + fs.ThousandSeparator + fs.DecimalSeparator,
        "/:.,")
        << name;
  }
}

// Real locales are compiled with localedef into a folder kept under the
// temporary folder (once per user) when
// the machine has the locale sources; machines without them skip this test.
TEST(FormatSettings, ReadsDatesTimesAndSeparatorsFromRealLocales) {
  const fs::path sources = "/usr/share/i18n/locales";
  std::string ignored;
  if (!fs::exists(sources / "de_DE") || !fs::exists(sources / "en_US") ||
      testsupport::RunCommand({"sh", "-c", "command -v localedef"}, &ignored) != 0) {
    GTEST_SKIP() << "localedef or the locale sources are not installed";
  }
  // The folder name carries the user id, so different users do not share or collide over cached
  // locales. A locale already compiled there is reused.
  const fs::path dir = fs::temp_directory_path() / ("corvo-test-locales-" + std::to_string(getuid()));
  for (const std::string name : {"de_DE", "en_US"}) {
    const fs::path compiled = dir / (name + ".UTF-8");
    if (fs::exists(compiled)) continue;
    // Compiled aside and renamed, so an interrupted run leaves no half locale.
    const fs::path partial = dir / (name + ".partial-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string output;
    ASSERT_EQ(testsupport::RunCommand({"localedef", "-i", name, "-f", "UTF-8", partial.string()}, &output), 0)
        << output;
    std::error_code ec;
    fs::rename(partial, compiled, ec);
    if (ec) fs::remove_all(partial);  // another run got there first
  }
  // LOCPATH makes the C library look for locales in the cache folder for the rest of the test.
  testsupport::ScopedEnv locpath("LOCPATH", dir.string());
  const FormatSettings de = FormatSettings::FromLocale("de_DE.UTF-8");
  EXPECT_EQ(de.ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(de.DateSeparator, '.');
  EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(de.DecimalSeparator, ',');
  EXPECT_EQ(de.ThousandSeparator, '.');
  EXPECT_EQ(platform::ShortDateText(At(2026, 12, 7), de), "07.12.2026");

  const FormatSettings us = FormatSettings::FromLocale("en_US.UTF-8");
  // The locale's month-first pattern keeps its zero-padded fields, and its 12-hour time gets AMPM,
  // so 23:05:10 reads as 11:05:10 PM.
  EXPECT_EQ(us.ShortDateFormat, "mm/dd/yyyy");
  EXPECT_EQ(us.LongTimeFormat, "hh:nn:ss AMPM");
  EXPECT_EQ(us.DecimalSeparator, '.');
  EXPECT_EQ(us.ThousandSeparator, ',');
  EXPECT_EQ(platform::LongTimeText(At(2026, 12, 7, 23, 5, 10), us), "11:05:10 PM");
}

// The comparison ignores case, so "script_erro_A" sorts before "SCRIPT_ERRO_b", and the digits in
// the longer names compare character by character.
TEST(AnsiCompareText, SortsWithoutRegardToCase) {
  std::vector<std::string> names = {"SCRIPT_ERRO_b.txt", "script_erro_A.txt",
                                    "SCRIPT_ERRO_DT_07-12-2026_HR_10-00-00 M-LOJA.TXT",
                                    "SCRIPT_ERRO_DT_01-01-2027_HR_09-00-00 M-LOJA.TXT"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return platform::AnsiCompareText(a, b) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"script_erro_A.txt", "SCRIPT_ERRO_b.txt",
                                             "SCRIPT_ERRO_DT_01-01-2027_HR_09-00-00 M-LOJA.TXT",
                                             "SCRIPT_ERRO_DT_07-12-2026_HR_10-00-00 M-LOJA.TXT"}));
  EXPECT_LT(platform::AnsiCompareText("\xc7"
                                      "a",
                                      "\xe7"
                                      "b"),
            0);                                       // Ç and ç are one letter
  EXPECT_NE(platform::AnsiCompareText("a", "A"), 0);  // the order is total
  EXPECT_EQ(platform::AnsiCompareText("same", "same"), 0);
}
