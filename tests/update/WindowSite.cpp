/*
 * Builds the shared site every window test runs against. Suite-wide Firebird databases are made
 * once: a central one with the scrambled FTP password and a scripts table, and a local one at
 * version 1. Each test gets a system root with a registry file, a WinRAR script, aliases and the
 * site files, and shell opens are recorded instead of run. RunMainWindow attaches a fresh
 * confirmation window and runs the window's message loop until it ends or times out.
 */
#include "tests/update/WindowSite.h"

#include <memory>

#include "app/ConfirmationWindow.h"
#include "platform/Shell.h"
#include "scripts/Unscramble.h"
#include "tests/db/DbFixture.h"
#include "update/UpdateWindow.h"

namespace fs = std::filesystem;

namespace windowtest {

namespace {

// Created in SetUpTestSuite and reset in TearDownTestSuite; CentralDatabase and LocalDatabase
// dereference it, so they work only between those two calls.
std::unique_ptr<testsupport::TempDir> g_databases;

// "C:\x\y" for /x/y: the registry holds Windows paths, which the platform
// layer maps back onto this system.
std::string WindowsPath(const fs::path& path) {
  // Example: "/tmp/a/b" becomes "C:\tmp\a\b"; the leading slash turns into the backslash after the
  // drive.
  std::string windows = "C:";
  for (char c : path.string()) windows += c == '/' ? '\\' : c;
  return windows;
}

// Doubles each backslash for a .reg string value, so "C:\tmp" is written as "C:\\tmp"; other
// characters pass unchanged.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void WindowSite::SetUpTestSuite() {
  g_databases = std::make_unique<testsupport::TempDir>();
  // The first password column holds kFtpPassword scrambled with 4, the password the test FTP
  // servers accept; the grants let CORVOCENTRAL read both tables.
  dbtest::CreateDatabase(
      CentralDatabase(), 1,
      {"create table principal (senha_ftp varchar(60), senha_ftp2 varchar(60))",
       "insert into principal values ('" + Scramble(kFtpPassword, 4) + "', '" +
           Scramble("other-password", 2) + "')",
       "create table scripts (programa varchar(20) not null, versao varchar(10) not null,"
       " texto blob sub_type 1 not null, liberado char(1), data date)",
       "grant select on principal to CORVOCENTRAL", "grant select on scripts to CORVOCENTRAL"});
  // VERSAO starts at '1', the value the fault cases expect when no released script completes.
  dbtest::CreateDatabase(LocalDatabase(), 1,
                         {"create table versao (versao varchar(10))", "insert into versao values ('1')"});
}

void WindowSite::TearDownTestSuite() { g_databases.reset(); }

std::string WindowSite::CentralDatabase() { return (*g_databases / "central.fdb").string(); }
std::string WindowSite::LocalDatabase() { return (*g_databases / "loja.fdb").string(); }

WindowSite::WindowSite()
    : root_("CORVOUPDATE_SYSTEM_ROOT", system_.path().string()),
      cwd_(site_.path()),
      programFiles_(system_ / "programfiles"),
      ui_(recorder_) {
  testsupport::WriteFile(system_ / "system.reg",
                         "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
                         "\"ProgramFilesDir\"=\"" +
                             Escaped(WindowsPath(programFiles_)) + "\"\r\n");
  testsupport::WriteFile(programFiles_ / "winrar" / "winrar.exe", "#!/bin/sh\nexit 0\n");
  WriteAliases(LocalDatabase(), CentralDatabase());
  testsupport::WriteFile(site_ / "Doviru_Mirtel.exe", "old executable");
  WriteSysInfo(site_ / "Sys_Info.INI", kAlias);
  // Every target is appended to opened_ and reported as opened, so no real program starts.
  platform::SetShellOpenHook([this](const std::string& target) {
    opened_.push_back(target);
    return true;
  });
}

WindowSite::~WindowSite() {
  platform::SetShellOpenHook({});
  delete Form1;  // a confirmation window the window did not free
}

void WindowSite::WriteAliases(const std::string& siteDatabase, const std::string& central) {
  testsupport::WriteFile(system_ / "aliases.ini",
                         std::string("[") + kAlias + "]\nTYPE=FIREBIRD\nSERVER NAME=" + siteDatabase +
                             "\n[Check]\nTYPE=FIREBIRD\nSERVER NAME=" + central + "\n");
}

void WindowSite::WriteSysInfo(const fs::path& path, const std::string& alias) {
  std::string line = "Nome da Loja: " + alias;
  // Pads the line to 44 characters so the store name begins at a fixed column; resize would also
  // cut a longer alias line.
  line.resize(44, ' ');
  testsupport::WriteFile(path, line + "Loja de teste\r\nsegunda linha\r\n");
}

void WindowSite::RunMainWindow(Tfrmcorvoupdate& window, int tag) {
  Form1 = new TForm1();
  Form1->Tag = tag;
  window.Confirmation = Form1;
  ui::SetMainForm(&window);
  // After 10 seconds the loop gives up and the recorder counts it in loop_timeouts, which the
  // tests expect to stay 0.
  recorder_.MessageLoopTimeoutMs = 10000;
  ui::Ui().RunMessageLoop(window);
  ui::SetMainForm(nullptr);
}

void WindowSite::WriteSettings(int port) {
  // Host, port and TRUE, each ending in CRLF; the port line must be a bare integer, since a
  // trailing space makes the run fail in the general error handler.
  testsupport::WriteFile(site_ / "atualiza.cfg", "127.0.0.1\r\n" + std::to_string(port) + "\r\nTRUE\r\n");
}

std::vector<QString> WindowSite::MessageTexts() const {
  std::vector<QString> texts;
  for (const auto& m : recorder_.messages) texts.push_back(m.text);
  return texts;
}

}  // namespace windowtest
