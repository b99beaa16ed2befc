/*
 * Checks where the system configuration folder is found and how alias sections are read from
 * aliases.ini inside it. Each test points CORVOUPDATE_SYSTEM_ROOT at a fresh temporary folder
 * through a scoped environment variable, so SystemConfigDir has to read the variable again on each
 * call for the tests to see their own folder.
 */
#include <gtest/gtest.h>

#include "platform/Aliases.h"
#include "platform/Exception.h"
#include "platform/SystemConfig.h"
#include "tests/support/TestSupport.h"

using testsupport::TempDir;
using testsupport::WriteFile;

TEST(SystemConfig, EnvironmentOverridesTheDefaultFolder) {
  {
    testsupport::ScopedEnv env("CORVOUPDATE_SYSTEM_ROOT", "/tmp/somewhere");
    EXPECT_EQ(platform::SystemConfigDir(), "/tmp/somewhere");
  }
  // An empty value counts as unset, so the built-in folder is used.
  testsupport::ScopedEnv env("CORVOUPDATE_SYSTEM_ROOT", "");
  EXPECT_EQ(platform::SystemConfigDir(), "/etc/corvoupdate");
}

TEST(Aliases, SectionLinesAreKeptAsWrittenInFileOrder) {
  TempDir dir;
  testsupport::ScopedEnv env("CORVOUPDATE_SYSTEM_ROOT", dir.path().string());
  WriteFile(dir / "aliases.ini",
            "; site aliases\r\n"
            "[Check]\r\n"
            "TYPE=MYSQL\r\n"
            "[ loja ]\r\n"
            "TYPE=FIREBIRD\r\n"
            "\r\n"
            "  ; comment inside\r\n"
            "SERVER NAME=C:\\dados\\LOJA.GDB \r\n"
            "DATABASE NAME = x=y\n"
            "[LOJA]\n"
            "TYPE=SECOND SECTION IGNORED\n"
            "[Empty]\n");
  // Section names match without regard to case or to blanks around them, and only the first
  // matching section counts. Blank and comment lines are dropped, while trailing blanks and later
  // '=' signs stay in the kept lines.
  EXPECT_EQ(
      platform::ReadAliasParams("LOJA"),
      (std::vector<std::string>{"TYPE=FIREBIRD", "SERVER NAME=C:\\dados\\LOJA.GDB ", "DATABASE NAME = x=y"}));
  EXPECT_EQ(platform::ReadAliasParams("check"), (std::vector<std::string>{"TYPE=MYSQL"}));
  EXPECT_TRUE(platform::ReadAliasParams("EMPTY").empty());
}

TEST(Aliases, MissingFileOrAliasRaises) {
  TempDir dir;
  testsupport::ScopedEnv env("CORVOUPDATE_SYSTEM_ROOT", dir.path().string());
  EXPECT_THROW(platform::ReadAliasParams("LOJA"), Exception);
  WriteFile(dir / "aliases.ini", "[OTHER]\nTYPE=FIREBIRD\n");
  try {
    platform::ReadAliasParams("LOJA");
    FAIL() << "no error for a missing alias";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("'LOJA'"), std::string::npos) << e.Message();
  }
  EXPECT_THROW(platform::ReadAliasParams(""), Exception);
}
