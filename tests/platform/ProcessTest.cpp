#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/Process.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Case {
    std::string line;
    Args items;
  } cases[] = {
      // The line the update run builds to start WinRAR.
      {"\"C:\\Program Files\\winrar\\WinRAR.exe\" x -o+ Doviru_Mirtel.rar *.exe \".\\\"",
       {"C:\\Program Files\\winrar\\WinRAR.exe", "x", "-o+", "Doviru_Mirtel.rar", "*.exe", ".\\"}},
      {"\"C:\\P\\w.exe\" x a.rar *.exe \"sub dir\\\"", {"C:\\P\\w.exe", "x", "a.rar", "*.exe", "sub dir\\"}},
      {"  prog\t a   b  ", {"prog", "a", "b"}},
      {"\"C:\\a b\\\"x y", {"C:\\a b\\x", "y"}},  // no escapes in the program token
      {"p a\\\\b \\\\\\\"c", {"p", "a\\\\b", "\\\"c"}},
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},         // 2n backslashes: n, the quote closes
      {"p \"x \\\"y\\\" z\"", {"p", "x \"y\" z"}},  // 2n+1: literal quote
      {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},       // doubled quote inside quotes
      {"p \"\" x", {"p", "", "x"}},
      {"p ab\"c d\"e", {"p", "abc de"}},
      {"p \"unterminated arg", {"p", "unterminated arg"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.items) << c.line;
}

namespace {

bool WaitForFile(const fs::path& path) {
  return testsupport::WaitUntil([&] { return fs::exists(path); }, std::chrono::seconds(10));
}

}  // namespace

TEST(StartProcess, RunsAWindowsStylePathWithItsArgumentsAndLeavesNoZombie) {
  TempDir dir;
  const fs::path program = dir / "Program Files" / "WinRAR" / "WinRAR.exe";
  // Records its arguments one a line, then renames the record into place so
  // the test never reads it half-written.
  testsupport::WriteFile(program,
                         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
                         "pwd >> args.tmp\nmv args.tmp args.txt\n");
  chmod(program.c_str(), 0755);
  testsupport::ScopedCurrentDir cwd(dir.path());

  const std::string windowsPath = "C:" + dir.path().string() + "\\program files\\winrar\\winrar.exe";
  ASSERT_TRUE(platform::StartProcess("\"" + windowsPath + "\" x -o+ Doviru_Mirtel.rar *.exe \".\\\"", 1));
  ASSERT_TRUE(WaitForFile(dir / "args.txt"));
  EXPECT_EQ(testsupport::ReadFile(dir / "args.txt"),
            "x\n-o+\nDoviru_Mirtel.rar\n*.exe\n.\\\n" + fs::canonical(dir.path()).string() + "\n");
  // The intermediate child was reaped and the program is not our child.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(StartProcess, ReportsWhatCannotBeStarted) {
  TempDir dir;
  testsupport::WriteFile(dir / "notexec.exe", "#!/bin/sh\n");
  fs::create_directories(dir / "folder.exe");
  testsupport::ScopedCurrentDir cwd(dir.path());
  for (const char* line : {"", "  ", "\"missing\\winrar.exe\" x", "notexec.exe", ".\\folder.exe",
                           "no-such-program-anywhere x"}) {
    EXPECT_FALSE(platform::StartProcess(line, 1)) << line;
  }
}

TEST(StartProcess, TheProgramInheritsNoOpenDescriptorOfOurs) {
  TempDir dir;
  testsupport::WriteFile(dir / "fds.sh", "#!/bin/sh\nls /proc/$$/fd > fds.tmp\nmv fds.tmp fds.txt\n");
  chmod((dir / "fds.sh").c_str(), 0755);
  testsupport::ScopedCurrentDir cwd(dir.path());
  // An inheritable descriptor, as a socket opened without close-on-exec is.
  const int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 3);
  const bool started = platform::StartProcess("fds.sh", 1);
  close(fd);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WaitForFile(dir / "fds.txt"));
  const std::string listed = "\n" + testsupport::ReadFile(dir / "fds.txt");
  EXPECT_EQ(listed.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << listed;
}
