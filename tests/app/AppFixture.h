#pragma once
// A site for the start-up tests: a working folder that becomes the current
// folder, a system root with a registry export naming the Program Files
// folder, and a recorder answering every message box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/ui/UiRecorder.h"
#include "tests/support/TestSupport.h"

class SiteFixture : public ::testing::Test {
 protected:
  SiteFixture()
      : root_("CORVOUPDATE_SYSTEM_ROOT", system_.path().string()), cwd_(site_.path()), ui_(recorder_) {
    WriteRegistry("C:\\\\Program Files");
    // A site check that finds no WinRAR opens its download address: noted, never started.
    platform::SetShellOpenHook([this](const std::string& target) {
      opened_.push_back(target);
      return true;
    });
  }
  ~SiteFixture() override { platform::SetShellOpenHook({}); }

  // `escaped` is the value as the export file writes it (backslashes doubled).
  void WriteRegistry(const std::string& escaped) {
    testsupport::WriteFile(system_ / "system.reg",
                           "Windows Registry Editor Version 5.00\r\n\r\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
                           "\"ProgramFilesDir\"=\"" +
                               escaped + "\"\r\n");
  }

  testsupport::TempDir site_;
  testsupport::TempDir system_;
  testsupport::ScopedEnv root_;
  testsupport::ScopedCurrentDir cwd_;
  ui::UiRecorder recorder_;
  ui::ScopedUiService ui_;
  std::vector<std::string> opened_;
};
