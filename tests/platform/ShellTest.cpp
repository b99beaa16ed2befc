/*
 * Checks how ShellOpen hands its target to a handler. A hook installed with SetShellOpenHook
 * receives the target and decides the result, and an empty hook brings back the real handler. The
 * real handler runs xdg-open from PATH, so the second test puts a recording script first on PATH
 * to see the exact arguments it gets.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/Shell.h"
#include "tests/support/TestSupport.h"

using testsupport::TempDir;

TEST(Shell, HookReceivesTheTargetAndEmptyHookRestoresTheRealHandler) {
  std::vector<std::string> opened;
  platform::SetShellOpenHook([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  EXPECT_TRUE(platform::ShellOpen("mailto:suporte@example.com"));
  EXPECT_EQ(opened, std::vector<std::string>{"mailto:suporte@example.com"});

  // An empty function removes the hook; the later call must not reach the lambda, which keeps
  // opened at one entry.
  platform::SetShellOpenHook({});
  // With no xdg-open on PATH the real handler cannot start: false, no hook call.
  testsupport::ScopedEnv path("PATH", "/nonexistent");
  EXPECT_FALSE(platform::ShellOpen("https://example.com/winrar.exe"));
  EXPECT_EQ(opened.size(), 1u);
}

TEST(Shell, RealHandlerGetsTheTargetAsOneArgument) {
  TempDir dir;
  const auto record = dir / "opened.txt";
  // Writes its argument count and its first argument to a temporary file, then renames it, so the
  // wait below never sees a half-written record.
  testsupport::WriteFile(dir / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record.string() +
                                               ".tmp\" && mv \"" + record.string() + ".tmp\" \"" +
                                               record.string() + "\"\n");
  chmod((dir / "xdg-open").c_str(), 0755);
  testsupport::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  ASSERT_TRUE(platform::ShellOpen("https://example.com/a b?x=1&y=2"));
  ASSERT_TRUE(
      testsupport::WaitUntil([&] { return std::filesystem::exists(record); }, std::chrono::seconds(10)));
  // "1|" shows the spaces, ? and & stayed in one argument and were not split or interpreted by a
  // shell.
  EXPECT_EQ(testsupport::ReadFile(record), "1|https://example.com/a b?x=1&y=2");
}
