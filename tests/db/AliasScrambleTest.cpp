// The alias parameter lookup over aliases.ini and the scrambled-text rule.

#include <gtest/gtest.h>

#include "scripts/AliasParam.h"
#include "scripts/Unscramble.h"
#include "tests/db/DbFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// The first character is a digit k (any other character counts as 0), and every following byte is
// lowered by 3k modulo 256. For "1def", k is 1 and 'd' minus 3 gives 'a'. For "9", 0x14 minus 27
// wraps to 249. A key with nothing after it, or an empty input, gives empty text.
TEST(Unscramble, Rule) {
  const struct {
    std::string scrambled, plain;
  } cases[] = {
      {"1def", "abc"},
      {"3jkl", "abc"},
      {"xabc", "abc"},  // not a digit: k = 0
      {"0abc", "abc"},
      {"7", ""},
      {"", ""},
      {std::string("9") + '\x14' + 'Z', std::string("\xF9") + '\x3F'},  // 20 - 27 wraps to 249
      {std::string("1") + '\x00' + '\x01', "\xFD\xFE"},
  };
  for (const auto& c : cases) EXPECT_EQ(Unscramble(c.scrambled), c.plain) << c.scrambled;
}

TEST(Unscramble, InverseOfScramble) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // All 256 byte values go through each key from 0 to 9, so the wrap in both directions is
  // covered.
  for (int k = 0; k <= 9; ++k) EXPECT_EQ(Unscramble(Scramble(all, k)), all) << k;
}

class AliasParam : public ::testing::Test {
 protected:
  // The file mixes CR LF and LF line ends. It holds a 130-character value, sections that give
  // SERVER NAME and DATABASE NAME in both orders, a lowercase parameter name and a section with no
  // lines.
  void SetUp() override {
    const std::string longValue(130, 'x');
    testsupport::WriteFile(dir_ / "aliases.ini",
                           "[LOJA]\r\n"
                           "TYPE=FIREBIRD\r\n"
                           "SERVER NAME=/data/loja.fdb\r\n"
                           "[ODBCLOJA]\n"
                           "TYPE=MYSQL\n"
                           "DATABASE NAME=C:\\dados\\loja.gdb\n"
                           "[BOTH1]\n"
                           "SERVER NAME=/first.fdb\n"
                           "DATABASE NAME=/second.fdb\n"
                           "[BOTH2]\n"
                           "DATABASE NAME=/first.fdb\n"
                           "SERVER NAME=/second.fdb\n"
                           "[LONG]\n"
                           "SERVER NAME=" +
                               longValue +
                               "\n"
                               "[LOWER]\n"
                               "server name=/lower.fdb\n"
                               "[EMPTY]\n");
  }
  testsupport::TempDir dir_;
  // Members are built in declaration order, so dir_ exists before its path is read here. dir_ has
  // to stay declared first.
  testsupport::ScopedEnv root_{"CORVOUPDATE_SYSTEM_ROOT", dir_.path().string()};
};

// SERVER NAME and DATABASE NAME answer as one parameter: whichever comes later in the section
// wins, so ODBCLOJA's DATABASE NAME answers SERVER NAME. Values are cut to 100 characters (130
// give 100). Any absent alias, absent name or empty argument gives empty text, not an error.
TEST_F(AliasParam, Lookup) {
  const struct {
    std::string alias, param, value;
  } cases[] = {
      {"LOJA", "SERVER NAME", "/data/loja.fdb"},
      {"loja", "SERVER NAME", "/data/loja.fdb"},  // alias names ignore case
      {"LOJA", "TYPE", "FIREBIRD"},
      {"ODBCLOJA", "SERVER NAME", "C:\\dados\\loja.gdb"},
      {"ODBCLOJA", "TYPE", "MYSQL"},
      {"BOTH1", "SERVER NAME", "/second.fdb"},  // the later line wins
      {"BOTH2", "SERVER NAME", "/second.fdb"},
      {"BOTH1", "DATABASE NAME", "/second.fdb"},
      {"LONG", "SERVER NAME", std::string(100, 'x')},
      {"LOWER", "SERVER NAME", ""},  // names compare with case
      {"LOJA", "server name", ""},
      {"LOJA", "PATH", ""},
      {"LOJA", "SERVER", ""},  // the name must be followed by "="
      {"ODBCLOJA", "TYPE=MYSQL", ""},
      {"EMPTY", "SERVER NAME", ""},
      {"NOSUCH", "SERVER NAME", ""},
      {"", "SERVER NAME", ""},
      {"LOJA", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetAliasParam(c.alias, c.param), c.value) << c.alias << " / " << c.param;
}

TEST_F(AliasParam, MissingFileGivesEmptyText) {
  std::filesystem::remove(dir_ / "aliases.ini");
  // An absent file is not an error either; the lookup gives empty text.
  EXPECT_EQ(GetAliasParam("LOJA", "SERVER NAME"), "");
}

}  // namespace
