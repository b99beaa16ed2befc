// The WinRAR stand-in (tools/winrar) on real RAR 4 archives written with the
// "store" method.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/Process.h"
#include "tests/support/RarArchive.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Member = testsupport::RarMember;
using testsupport::RarArchive;

const std::vector<Member> kUpdate = {
    {"Doviru_Mirtel.exe", "new program"},
    {"LEIAME.txt", "notes"},
    {"bin\\Tool.EXE", "tool"},
};

// Found in the checkout the build was configured from. Not through __FILE__:
// a compiler cache with a base folder makes that a path relative to the build
// folder, which the test, running elsewhere, does not find.
std::string Winrar() { return (testsupport::SourceDir() / "tools" / "winrar").string(); }

int RunWinrar(const fs::path& workdir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {Winrar()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  return RunCommand(argv, &output, workdir);
}

}  // namespace

TEST(Winrar, ExtractsTheMatchingMembersOverTheOldFiles) {
  TempDir dir;
  WriteFile(dir / "doviru_mirtel.rar", RarArchive(kUpdate));
  WriteFile(dir / "Doviru_Mirtel.exe", "old program");
  // The update run's arguments; the archive name differs in case.
  ASSERT_EQ(RunWinrar(dir.path(), {"x", "-o+", "Doviru_Mirtel.rar", "*.exe", ".\\"}), 0);
  EXPECT_EQ(ReadFile(dir / "Doviru_Mirtel.exe"), "new program");
  EXPECT_EQ(ReadFile(dir / "bin" / "Tool.EXE"), "tool");  // folders kept, mask case-insensitive
  EXPECT_FALSE(fs::exists(dir / "LEIAME.txt"));
}

TEST(Winrar, MasksTargetsAndFailures) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> written;  // files under the work folder afterwards
  } cases[] = {
      {{"x", "-o+", "a.rar", "LEIAME.*", "Out\\Sub\\"}, 0, {"Out/Sub/LEIAME.txt"}},
      {{"x", "a.rar", "bin\\*"}, 0, {"bin/Tool.EXE"}},  // a mask with a folder part
      {{"x", "a.rar", "doviru_mirtel"}, 10, {}},        // no wildcard: the whole name
      {{"x", "a.rar", "*.dll", ".\\"}, 10, {}},
      {{"x", "missing.rar", "*.exe", ".\\"}, 6, {}},
      {{"x", "-q", "a.rar"}, 7, {}},
      {{"e", "a.rar"}, 7, {}},
      {{"x"}, 7, {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.rar", RarArchive(kUpdate));
    EXPECT_EQ(RunWinrar(dir.path(), c.args), c.exitCode) << c.args.back();
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (e.is_regular_file() && e.path().filename() != "a.rar")
        written.push_back(fs::relative(e.path(), dir.path()).string());
    }
    EXPECT_EQ(written, c.written) << c.args.back();
  }
}

TEST(Winrar, KeepsExistingFilesWithOMinusAndNeverWritesOutsideTheTarget) {
  TempDir dir;
  WriteFile(dir / "work" / "a.rar",
            RarArchive({{"Doviru_Mirtel.exe", "new"}, {"..\\escaped.exe", "x"}, {"\\abs.exe", "y"}}));
  WriteFile(dir / "work" / "Doviru_Mirtel.exe", "old");
  RunWinrar(dir / "work", {"x", "-o-", "a.rar", "*.exe", ".\\"});
  EXPECT_EQ(ReadFile(dir / "work" / "Doviru_Mirtel.exe"), "old");
  EXPECT_FALSE(fs::exists(dir / "escaped.exe"));
  EXPECT_FALSE(fs::exists("/abs.exe"));
}

TEST(Winrar, StartedAsTheUpdateRunStartsIt) {
  TempDir dir;
  const fs::path installed = dir / "Program Files" / "WinRAR" / "WinRAR.exe";
  fs::create_directories(installed.parent_path());
  fs::copy_file(Winrar(), installed);
  chmod(installed.c_str(), 0755);
  WriteFile(dir / "site" / "Doviru_Mirtel.rar", RarArchive(kUpdate));
  testsupport::ScopedCurrentDir cwd(dir / "site");

  const std::string winRarBase = "C:" + dir.path().string() + "\\Program Files";
  ASSERT_TRUE(platform::StartProcess(
      "\"" + winRarBase + "\\winrar\\WinRAR.exe\" x -o+ Doviru_Mirtel.rar *.exe \".\\\"", 1));
  const fs::path exe = dir / "site" / "Doviru_Mirtel.exe";
  // Wait for the whole file: the stand-in may still be writing it.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return fs::exists(exe) && fs::file_size(exe) == 11; },
                                     std::chrono::seconds(10)));
  EXPECT_EQ(ReadFile(exe), "new program");
}
