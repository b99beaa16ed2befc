// Replacing the executable when something goes wrong before WinRAR takes
// over: the site must keep a program it can run.

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "update/ExecutableSwap.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(ExecutableSwap, FailuresBeforeWinRarRunsKeepTheExecutable) {
  struct Case {
    const char* name;
    bool executablePresent;
    bool copyWorks;
    bool startWorks;
    std::string message;
    bool archiveKept;
    int started;
  };
  const Case cases[] = {
      {"copy to the old name fails", true, false, true,
       "Não foi possível copiar arquivo Doviru_Mirtel.exe para Doviru_Mirtel.old.", false, 0},
      {"WinRAR cannot start", true, true, false,
       "Não foi possível iniciar o WinRAR. O arquivo Doviru_Mirtel.exe foi restaurado.", false, 1},
      {"no executable and WinRAR cannot start", false, true, false, "Não foi possível iniciar o WinRAR.",
       false, 1},
      {"WinRAR started", true, true, true, "", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    if (c.executablePresent) WriteFile(dir / "Doviru_Mirtel.exe", "old program");
    WriteFile(dir / "Doviru_Mirtel.old", "older program");
    WriteFile(dir / "Doviru_Mirtel.rar", "archive");

    ExecutableSwap swap;
    int started = 0;
    std::vector<std::string> told;
    swap.CopyFile = [&c](const std::string& from, const std::string& to, bool failIfExists) {
      return c.copyWorks && platform::CopyFile(from, to, failIfExists);
    };
    swap.StartProcess = [&](const std::string& line, int) {
      EXPECT_EQ(line, "\"C:\\PF\\winrar\\WinRAR.exe\" x -o+ Doviru_Mirtel.rar *.exe \".\\\"");
      ++started;
      return c.startWorks;
    };
    swap.Sleep = [](int) { ADD_FAILURE() << "waited for an executable that is gone"; };
    const bool ok =
        swap.Replace("Doviru_Mirtel.exe", "C:\\PF", [&told](const std::string& m) { told.push_back(m); });

    EXPECT_EQ(ok, c.message.empty());
    EXPECT_EQ(told, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(fs::exists(dir / "Doviru_Mirtel.rar"), c.archiveKept);
    // Whatever failed, the program the site had is there to run.
    if (c.executablePresent && !c.message.empty()) {
      EXPECT_EQ(ReadFile(dir / "Doviru_Mirtel.exe"), "old program");
    }
    if (c.executablePresent && c.startWorks && c.copyWorks) {
      EXPECT_FALSE(fs::exists(dir / "Doviru_Mirtel.exe"));
      EXPECT_EQ(ReadFile(dir / "Doviru_Mirtel.old"), "old program");
    }
  }
}
