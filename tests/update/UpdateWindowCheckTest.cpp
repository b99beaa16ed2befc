// The update window's site check, through the real window with a real site:
// each failure shows its message and the window closes itself; a site that
// passes leaves the window ready for the run with the central database open.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstring>
#include <functional>

#include "scripts/DataAccessWindow.h"
#include "tests/db/MySqlFixture.h"
#include "tests/support/SilentPeer.h"
#include "tests/update/WindowSite.h"
#include "update/UpdateWindow.h"

namespace fs = std::filesystem;

namespace windowtest {
namespace {

class UpdateWindowCheckTest : public WindowSite {};

TEST_F(UpdateWindowCheckTest, PassingSiteAsksForTheRunWithTheCentralDatabaseOpen) {
  Tfrmcorvoupdate window;
  bool centralOpen = false, localOpen = true, focused = false;
  int items = -1;
  QString status;
  recorder_.on_message_loop = [&](ui::Form& main) {
    ASSERT_NE(aguarde, nullptr);
    EXPECT_EQ(aguarde->parentWidget(), &window);  // owned by the main window
    EXPECT_FALSE(aguarde->isVisible());
    centralOpen = aguarde->Database1.Connected();
    localOpen = aguarde->IBDatabase1.Connected();
    EXPECT_EQ(aguarde->IBDatabase1.DatabaseName(), LocalDatabase());
    focused = window.focusWidget() == window.Button1;
    items = window.CheckListBox1->count();
    status = window.StatusBar1->PanelText(0);
    main.Close();
  };
  RunMainWindow(window);

  EXPECT_TRUE(recorder_.messages.empty());
  EXPECT_TRUE(centralOpen);
  EXPECT_FALSE(localOpen);  // opened and closed again by the check
  EXPECT_TRUE(focused);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(status, QString::fromUtf8("Clique em Atualizar agora ou pressione <ENTER>."));
  EXPECT_EQ(window.Label9->text(), QString::fromUtf8("Doviru_Mirtel.exe - Será atualizado"));
  EXPECT_EQ(window.Label9Color(), QColor(0, 128, 0));
  // The label grew with its new text instead of cutting it off.
  EXPECT_GE(window.Label9->width(), window.Label9->sizeHint().width());
  EXPECT_TRUE(window.Button1->isEnabled());
  EXPECT_EQ(window.Confirmation, nullptr);  // freed by the check
  EXPECT_EQ(aguarde, nullptr);              // freed when the window closed
}

// Each failure of the site check, in its situation: the message, the window
// closing by Timer2 (not by the test's watchdog), and what else it leaves.
TEST_F(UpdateWindowCheckTest, EachFailedCheckShowsItsMessageAndClosesTheWindow) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString message;
    bool button1Enabled;
    bool dataAccessWindowMade;  // the check got as far as the databases
  };
  const std::string missingDb = (system_ / "nowhere.fdb").string();
  const Case cases[] = {
      {"WinRAR missing", [this] { fs::remove_all(programFiles_ / "winrar"); },
       // No "(" in the folder: the fallback leaves the empty folder, and the message names it.
       QString::fromUtf8("Arquivo \\winrar\\winrar.exe não encontrado.\rFavor fazer a instalação do Winrar "
                         "Primeiro. Voce será redirecionado para o download."),
       true, false},
      {"executable missing", [this] { fs::remove(site_ / "Doviru_Mirtel.exe"); },
       QString::fromUtf8(
           "Arquivo Doviru_Mirtel.exe não encontrado nesta pasta que você executou o atualiza_tarmelo.exe"),
       false, false},
      {"a folder named like the executable",
       [this] {
         fs::remove(site_ / "Doviru_Mirtel.exe");
         fs::create_directory(site_ / "Doviru_Mirtel.exe");
       },
       QString::fromUtf8(
           "Arquivo Doviru_Mirtel.exe não encontrado nesta pasta que você executou o atualiza_tarmelo.exe"),
       false, false},
      {"Sys_Info.INI missing here and above", [this] { fs::remove(site_ / "Sys_Info.INI"); },
       QString::fromUtf8(
           "Arquivo ..\\Sys_Info.INI não encontrado nesta pasta que você executou o atualiza_tarmelo.exe"),
       false, false},
      {"alias not in the alias file", [this] { WriteSysInfo(site_ / "Sys_Info.INI", "OUTRALOJA"); },
       QString::fromUtf8("Alias OUTRALOJA do BDE não encontrado."), true, true},
      {"first line too short for an alias",
       [this] { testsupport::WriteFile(site_ / "Sys_Info.INI", "Nome da Loja\r\n"); },
       QString::fromUtf8("Alias  do BDE não encontrado."), true, true},
      {"central database does not open", [this, missingDb] { WriteAliases(LocalDatabase(), missingDb); },
       QString::fromUtf8("Conexão com o MYSQL da internet não localizado."), true, true},
      {"local database does not open", [this, missingDb] { WriteAliases(missingDb, CentralDatabase()); },
       QString::fromUtf8("Alias LOJATESTE encontrado, mas arquivo apontado por ele ") +
           QString::fromStdString(missingDb) + QString::fromUtf8(" não foi encontrado."),
       true, true},
  };
  // The WinRAR message names the folder that was searched last.
  const QString winrarBase = QString::fromStdString("C:" + [&] {
    std::string p = programFiles_.string();
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the complete site.
    fs::create_directories(programFiles_ / "winrar");
    testsupport::WriteFile(programFiles_ / "winrar" / "winrar.exe", "#!/bin/sh\n");
    fs::remove_all(site_ / "Doviru_Mirtel.exe");
    testsupport::WriteFile(site_ / "Doviru_Mirtel.exe", "old executable");
    WriteSysInfo(site_ / "Sys_Info.INI", kAlias);
    WriteAliases(LocalDatabase(), CentralDatabase());
    recorder_.messages.clear();
    opened_.clear();
    c.arrange();

    // The state of the connections when the message is on the screen.
    bool centralOpen = true, localOpen = true, dataAccessWindow = false;
    recorder_.on_message = [&](const ui::RecordedMessage&) {
      dataAccessWindow = aguarde != nullptr;
      centralOpen = aguarde && aguarde->Database1.Connected();
      localOpen = aguarde && aguarde->IBDatabase1.Connected();
    };
    Tfrmcorvoupdate window;
    RunMainWindow(window);

    EXPECT_EQ(recorder_.loop_timeouts, 0);  // Timer2 closed the window
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(recorder_.messages.size(), 1u);
    if (std::string(c.name) == "WinRAR missing") {
      EXPECT_EQ(window.WinRarBase, std::string());
      EXPECT_EQ(opened_, std::vector<std::string>{"http://www.quorvan.com.br/winrar.exe"});
    } else {
      EXPECT_TRUE(opened_.empty());
      EXPECT_EQ(window.WinRarBase, winrarBase.toStdString());
    }
    EXPECT_EQ(recorder_.messages[0].text, c.message);
    EXPECT_EQ(recorder_.messages[0].caption, QStringLiteral("CorvoUpdate"));
    EXPECT_EQ(window.Button1->isEnabled(), c.button1Enabled);
    EXPECT_EQ(dataAccessWindow, c.dataAccessWindowMade);
    EXPECT_FALSE(centralOpen);
    EXPECT_FALSE(localOpen);
    EXPECT_EQ(aguarde, nullptr);
    recorder_.on_message = nullptr;
  }
}

// The central database on MySQL that cannot be reached: a server that
// refuses the connection, one that refuses the program's login, one that
// never answers (its connect time-out shortened by the alias). Each ends, in
// bounded time, in the check's message instead of a window that hangs.
TEST_F(UpdateWindowCheckTest, UnreachableMySqlCentralDatabaseShowsTheCheckMessage) {
  testsupport::RefusingLoopbackPort refusing;
  testsupport::SilentPeer silent;
  mysqltest::Schema schema;
  const std::pair<const char*, std::string> cases[] = {
      {"refusing port", "SERVER NAME=127.0.0.1:" + std::to_string(refusing.port()) + "\n"},
      {"login refused", schema.AliasLines()},
      {"silent server", "SERVER NAME=127.0.0.1:" + std::to_string(silent.Port()) + "\nCONNECT TIMEOUT=1\n"},
  };
  for (const auto& [name, check] : cases) {
    SCOPED_TRACE(name);
    testsupport::WriteFile(system_ / "aliases.ini", std::string("[") + kAlias +
                                                        "]\nTYPE=FIREBIRD\nSERVER NAME=" + LocalDatabase() +
                                                        "\n[Check]\nTYPE=MYSQL\n" + check);
    recorder_.messages.clear();
    const auto start = std::chrono::steady_clock::now();
    Tfrmcorvoupdate window;
    RunMainWindow(window);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_EQ(recorder_.loop_timeouts, 0);
    ASSERT_EQ(recorder_.messages.size(), 1u);
    EXPECT_EQ(recorder_.messages[0].text,
              QString::fromUtf8("Conexão com o MYSQL da internet não localizado."));
    EXPECT_EQ(aguarde, nullptr);
  }
}

// A site file that is there but cannot be read (here a socket bearing its
// name): its error is shown by the general error handler, and the window
// closes as after any other failed check instead of staying open without the
// data-access window that a run needs.
TEST_F(UpdateWindowCheckTest, UnreadableSiteFileIsReportedAndTheWindowCloses) {
  fs::remove(site_ / "Sys_Info.INI");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (site_ / "Sys_Info.INI").string();
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  Tfrmcorvoupdate window;
  RunMainWindow(window);
  ::close(fd);

  EXPECT_EQ(recorder_.loop_timeouts, 0);
  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].icon, ui::MessageIcon::Error);
  EXPECT_TRUE(recorder_.messages[0].text.contains(QStringLiteral("Sys_Info.INI")))
      << recorder_.messages[0].text.toStdString();
  EXPECT_EQ(aguarde, nullptr);
}

TEST_F(UpdateWindowCheckTest, SiteFileInTheParentFolderIsUsed) {
  fs::create_directory(site_ / "app");
  fs::rename(site_ / "Doviru_Mirtel.exe", site_ / "app" / "Doviru_Mirtel.exe");
  testsupport::ScopedCurrentDir inApp(site_ / "app");
  Tfrmcorvoupdate window;
  QString status;
  recorder_.on_message_loop = [&](ui::Form& main) {
    status = window.StatusBar1->PanelText(0);
    main.Close();
  };
  RunMainWindow(window);
  EXPECT_TRUE(recorder_.messages.empty());
  EXPECT_EQ(status, QString::fromUtf8("Clique em Atualizar agora ou pressione <ENTER>."));
}

TEST_F(UpdateWindowCheckTest, BracketedProgramFilesFallsBackToTheFolderBeforeTheBracket) {
  // Program Files "(x86)" names a folder without WinRAR; WinRAR lies in the
  // same folder without the bracketed part.
  const std::string base = "C:" + programFiles_.string();
  std::string windowsBase;
  for (char c : base) windowsBase += c == '/' ? '\\' : c;
  std::string escaped;
  for (char c : windowsBase + " (x86)") {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  testsupport::WriteFile(system_ / "system.reg",
                         "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
                         "\"ProgramFilesDir\"=\"" +
                             escaped + "\"\r\n");
  Tfrmcorvoupdate window;
  recorder_.on_message_loop = [](ui::Form& main) { main.Close(); };
  RunMainWindow(window);
  EXPECT_TRUE(recorder_.messages.empty());
  EXPECT_EQ(window.WinRarBase, windowsBase);
}

TEST_F(UpdateWindowCheckTest, UnconfirmedStartChecksNothingAndClosesSilently) {
  fs::remove(site_ / "Doviru_Mirtel.exe");  // would be reported if checked
  Tfrmcorvoupdate window;
  RunMainWindow(window, 0);
  EXPECT_EQ(recorder_.loop_timeouts, 0);
  EXPECT_TRUE(recorder_.messages.empty());
  EXPECT_EQ(aguarde, nullptr);
  EXPECT_NE(window.Confirmation, nullptr);  // kept until the window goes
}

}  // namespace
}  // namespace windowtest
