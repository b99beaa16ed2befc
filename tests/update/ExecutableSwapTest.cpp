// Replacing the executable when something goes wrong before WinRAR takes
// over: the site must keep a program it can run.

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "update/ExecutableSwap.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Each case gets a fresh folder holding a stale Doviru_Mirtel.old, the archive and, unless the
// case says otherwise, the executable. The copy and process-start outcomes are injected into
// ExecutableSwap, and the test checks the message, the start count and which files remain.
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
  // archiveKept is true only when WinRAR started, so every failing path must remove the archive.
  // started is 0 only when the copy fails, because Replace then stops before trying WinRAR.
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
    // The .old file exists in every case; when the swap works it ends up holding the executable's
    // content.
    if (c.executablePresent) WriteFile(dir / "Doviru_Mirtel.exe", "old program");
    WriteFile(dir / "Doviru_Mirtel.old", "older program");
    WriteFile(dir / "Doviru_Mirtel.rar", "archive");

    ExecutableSwap swap;
    int started = 0;
    std::vector<std::string> told;
    // When copyWorks is false the fake reports failure without touching the disk; otherwise it
    // does the real copy.
    swap.CopyFile = [&c](const std::string& from, const std::string& to, bool failIfExists) {
      return c.copyWorks && platform::CopyFile(from, to, failIfExists);
    };
    swap.StartProcess = [&](const std::string& line, int) {
      // The command is the given program folder plus \winrar\WinRAR.exe, extracting only the .exe
      // entries, with overwrite, into the current folder.
      EXPECT_EQ(line, "\"C:\\PF\\winrar\\WinRAR.exe\" x -o+ Doviru_Mirtel.rar *.exe \".\\\"");
      ++started;
      return c.startWorks;
    };
    // Any call to Sleep fails the test, so none of these paths may wait.
    swap.Sleep = [](int) { ADD_FAILURE() << "waited for an executable that is gone"; };
    const bool ok =
        swap.Replace("Doviru_Mirtel.exe", "C:\\PF", [&told](const std::string& m) { told.push_back(m); });

    // Success is exactly the case with no message, and at most one message is told.
    EXPECT_EQ(ok, c.message.empty());
    EXPECT_EQ(told, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(fs::exists(dir / "Doviru_Mirtel.rar"), c.archiveKept);
    // Whatever failed, the program the site had is there to run.
    if (c.executablePresent && !c.message.empty()) {
      EXPECT_EQ(ReadFile(dir / "Doviru_Mirtel.exe"), "old program");
    }
    // On success the executable is left for WinRAR to recreate: it is gone, and .old holds the
    // previous program.
    if (c.executablePresent && c.startWorks && c.copyWorks) {
      EXPECT_FALSE(fs::exists(dir / "Doviru_Mirtel.exe"));
      EXPECT_EQ(ReadFile(dir / "Doviru_Mirtel.old"), "old program");
    }
  }
}

// While the executable is gone its copy is the site's only program: the copy
// reaches the disk before the executable is deleted, and a restored
// executable reaches it before the operator is told it was restored.
TEST(ExecutableSwap, TheOnlyCopyOfTheProgramIsOnTheDiskBeforeItIsNeeded) {
  // Runs once with WinRAR starting and once failing, recording each copy, flush, deletion of the
  // executable and message in the order they happen.
  for (const bool startWorks : {true, false}) {
    SCOPED_TRACE(startWorks ? "WinRAR started" : "WinRAR cannot start");
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    WriteFile(dir / "Doviru_Mirtel.exe", "old program");
    WriteFile(dir / "Doviru_Mirtel.rar", "archive");

    std::vector<std::string> steps;
    ExecutableSwap swap;
    swap.CopyFile = [&](const std::string& from, const std::string& to, bool failIfExists) {
      steps.push_back("copy " + from + " " + to);
      return platform::CopyFile(from, to, failIfExists);
    };
    swap.Flush = [&](const std::string& path) {
      // A flush of an absent file would be recorded with " (missing)", so the expected list also
      // proves each flushed file exists at that moment.
      steps.push_back("flush " + path + (fs::exists(dir / path) ? "" : " (missing)"));
      return true;
    };
    swap.DeleteFile = [&](const std::string& path) {
      // Only deleting the executable is recorded; deleting any other file still happens but stays
      // out of the order.
      if (path == "Doviru_Mirtel.exe") steps.push_back("delete " + path);
      return platform::DeleteFile(path);
    };
    swap.StartProcess = [&](const std::string&, int) { return startWorks; };
    swap.Replace("Doviru_Mirtel.exe", "C:\\PF", [&steps](const std::string&) { steps.push_back("told"); });

    std::vector<std::string> expected = {"copy Doviru_Mirtel.exe Doviru_Mirtel.old",
                                         "flush Doviru_Mirtel.old", "delete Doviru_Mirtel.exe"};
    // When WinRAR fails, the .old copy is restored and flushed before the single message.
    if (!startWorks) {
      expected.insert(expected.end(),
                      {"copy Doviru_Mirtel.old Doviru_Mirtel.exe", "flush Doviru_Mirtel.exe", "told"});
    }
    EXPECT_EQ(steps, expected);
  }
}
