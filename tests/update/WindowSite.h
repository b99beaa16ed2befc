#pragma once
// A complete site for the update window's tests: the site folder (current
// folder) with Doviru_Mirtel.exe and Sys_Info.INI, a system root with the
// registry export, the alias file and WinRAR under Program Files, real
// embedded Firebird databases (the maker's central one and the site's own),
// a recorder answering every message box and a hook noting what the shell
// would open.

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/PyFtpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiRecorder.h"

class Tfrmcorvoupdate;

namespace windowtest {

// The FTP password the central table holds (scrambled) for the login "tavrel".
inline const char* kFtpPassword = "s3cret-ftp";
// The site alias that Sys_Info.INI names.
inline const char* kAlias = "LOJATESTE";

class WindowSite : public ::testing::Test {
 protected:
  WindowSite();
  ~WindowSite() override;

  // The central and local databases, made once for all tests of a program.
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::string CentralDatabase();
  static std::string LocalDatabase();

  // aliases.ini naming `siteDatabase` for the site alias and `central` for "Check".
  void WriteAliases(const std::string& siteDatabase, const std::string& central);
  // The first line of Sys_Info.INI at `path` for `alias` (the name from column 15).
  static void WriteSysInfo(const std::filesystem::path& path, const std::string& alias);

  // Hands a confirmation window with `tag` to `window`, shows it as the
  // program's main window and runs the message loop until the window closes
  // (or the recorder's watchdog ends the loop).
  void RunMainWindow(Tfrmcorvoupdate& window, int tag = 1);

  std::vector<QString> MessageTexts() const;
  // atualiza.cfg for the FTP server on 127.0.0.1:`port`, passive mode.
  void WriteSettings(int port);

  testsupport::TempDir site_;
  testsupport::TempDir system_;
  testsupport::ScopedEnv root_;
  testsupport::ScopedCurrentDir cwd_;
  std::filesystem::path programFiles_;
  ui::UiRecorder recorder_;
  ui::ScopedUiService ui_;
  std::vector<std::string> opened_;  // what the shell was asked to open
};

}  // namespace windowtest
