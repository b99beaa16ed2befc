#pragma once
// A site for the start-up tests: a working folder that becomes the current
// folder, a system root with a registry export naming the Program Files
// folder, and a recorder answering every message box.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/UiRecorder.h"
#include "tests/support/TestSupport.h"

class SiteFixture : public ::testing::Test {
 protected:
  SiteFixture() : cwd_(site_.path()), ui_(recorder_) {
    if (const char* old = std::getenv("CORVOUPDATE_SYSTEM_ROOT")) saved_root_ = old;
    setenv("CORVOUPDATE_SYSTEM_ROOT", system_.path().c_str(), 1);
    WriteRegistry("C:\\\\Program Files");
  }
  ~SiteFixture() override {
    if (saved_root_) {
      setenv("CORVOUPDATE_SYSTEM_ROOT", saved_root_->c_str(), 1);
    } else {
      unsetenv("CORVOUPDATE_SYSTEM_ROOT");
    }
  }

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
  testsupport::ScopedCurrentDir cwd_;
  ui::UiRecorder recorder_;
  ui::ScopedUiService ui_;
  std::optional<std::string> saved_root_;
};
