// The update run through the real window: a real FTP server (pyftpdlib), the
// real site databases, the buttons pressed as an operator would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "scripts/DataAccessWindow.h"
#include "tests/support/SilentPeer.h"
#include "tests/update/WindowSite.h"
#include "update/UpdateRun.h"
#include "update/UpdateWindow.h"

namespace fs = std::filesystem;

namespace windowtest {
namespace {

class UpdateWindowRunTest : public WindowSite {
 protected:
  UpdateWindowRunTest() {
    testsupport::WriteFile(server_ / "Tarmelo" / "leiame.txt", "novidades\r\n");
    testsupport::WriteFile(server_ / "Tarmelo" / "dados.bin", testsupport::SeededBytes(300 * 1024, 1));
  }

  testsupport::TempDir server_;
};

TEST_F(UpdateWindowRunTest, RunFetchesWhatDiffersEndsInSuccessAndStartsTheSynchronization) {
  testsupport::PyFtpServer ftp(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true);
  ASSERT_TRUE(ftp.Ready());
  WriteSettings(ftp.Port());
  Tfrmcorvoupdate window;
  QString verdict, counter, status;
  std::vector<int> states;
  bool enabled = false, synchronizing = false, verdictShownWhole = false;
  std::vector<std::string> checkedAliases;
  recorder_.on_message_loop = [&](ui::Form& main) {
    window.Button1->click();
    verdict = window.lblstatus->text();
    verdictShownWhole = window.lblstatus->width() >= window.lblstatus->sizeHint().width();
    counter = window.lblcontador->text();
    status = window.StatusBar1->PanelText(0);
    for (int i = 0; i < window.TreeView3->topLevelItemCount(); ++i) states.push_back(window.TreeItemState(i));
    enabled = window.Button1->isEnabled();
    synchronizing = aguarde && aguarde->isVisible();
    if (aguarde && aguarde->CheckedAliases) checkedAliases = aguarde->CheckedAliases();
    main.Close();
  };
  RunMainWindow(window);

  EXPECT_EQ(MessageTexts(), std::vector<QString>{});
  EXPECT_EQ(recorder_.loop_timeouts, 0);
  EXPECT_EQ(verdict, QString::fromUtf8(kVerdictSuccess));
  EXPECT_TRUE(verdictShownWhole);
  EXPECT_EQ(counter, QString());
  EXPECT_EQ(status, QStringLiteral("Desconectado!"));
  EXPECT_EQ(states, (std::vector<int>{1, 1}));  // both fetched and stamped
  EXPECT_EQ(testsupport::ReadFile(site_ / "dados.bin"), testsupport::SeededBytes(300 * 1024, 1));
  EXPECT_EQ(testsupport::ReadFile(site_ / "leiame.txt"), "novidades\r\n");
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(synchronizing);
  EXPECT_EQ(checkedAliases, std::vector<std::string>{kAlias});
  EXPECT_EQ(window.Gauge1->Progress(), 0);
  EXPECT_EQ(window.ExpectedSize, 11u);  // the last line examined: leiame.txt
}

// A file that fails (here a listed name holding a backslash, never written)
// is shown in an information box, the others are fetched, and a run with
// errors does not synchronize the scripts.
TEST_F(UpdateWindowRunTest, RunWithAFailedFileEndsWithErrorsAndDoesNotSynchronize) {
  testsupport::WriteFile(server_ / "Tarmelo" / "pasta\\nome.txt", "x");
  testsupport::PyFtpServer ftp(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true);
  ASSERT_TRUE(ftp.Ready());
  WriteSettings(ftp.Port());
  Tfrmcorvoupdate window;
  QString verdict;
  bool synchronizing = true;
  int aliasItems = -1;
  recorder_.on_message_loop = [&](ui::Form& main) {
    window.Button1->click();
    verdict = window.lblstatus->text();
    synchronizing = aguarde && aguarde->isVisible();
    aliasItems = window.CheckListBox1->count();
    main.Close();
  };
  RunMainWindow(window);

  EXPECT_EQ(verdict, QString::fromUtf8(kVerdictErrors));
  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].caption, QStringLiteral("Information"));
  EXPECT_EQ(recorder_.messages[0].icon, ui::MessageIcon::Information);
  EXPECT_FALSE(synchronizing);
  EXPECT_EQ(aliasItems, 0);
  EXPECT_FALSE(fs::exists(site_ / "pasta\\nome.txt"));
  EXPECT_FALSE(fs::exists(site_ / "pasta"));  // nor as a path
}

TEST_F(UpdateWindowRunTest, AtualizarWhileConnectedOnlySaysSoAndSairDisconnects) {
  testsupport::PyFtpServer ftp(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true);
  ASSERT_TRUE(ftp.Ready());
  Tfrmcorvoupdate window;
  bool connectedAfterSair = true;
  recorder_.on_message_loop = [&](ui::Form&) {
    window.ftpupdate.Host = "127.0.0.1";
    window.ftpupdate.Port = ftp.Port();
    window.ftpupdate.Username = "tavrel";
    window.ftpupdate.Password = kFtpPassword;
    window.ftpupdate.Connect(true, -1);
    window.Button1->click();
    window.Button3->click();
    connectedAfterSair = window.ftpupdate.IsConnected();
  };
  RunMainWindow(window);

  EXPECT_EQ(MessageTexts(), std::vector<QString>{QStringLiteral("Conectado no FTP")});
  EXPECT_TRUE(window.TreeView3->topLevelItemCount() == 0);  // no run
  EXPECT_FALSE(connectedAfterSair);
  EXPECT_EQ(recorder_.loop_timeouts, 0);  // "&Sair" closed the window
}

TEST_F(UpdateWindowRunTest, ConnectFailureShowsTheMessageThenDetachesTheDatabasesAndExitsWithCode2) {
  testsupport::RefusingLoopbackPort refusing;
  WriteSettings(refusing.port());  // nothing listens there
  Tfrmcorvoupdate window;
  bool centralOpenAtMessage = false, centralOpenAfter = true, localOpenAfter = true, enabled = true;
  recorder_.on_message = [&](const ui::RecordedMessage&) {
    centralOpenAtMessage = aguarde && aguarde->Database1.Connected();
  };
  recorder_.on_message_loop = [&](ui::Form& main) {
    window.Button1->click();
    centralOpenAfter = aguarde->Database1.Connected();
    localOpenAfter = aguarde->IBDatabase1.Connected();
    enabled = window.Button1->isEnabled();
    main.Close();  // the real program has ended by now
  };
  RunMainWindow(window);

  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_TRUE(recorder_.messages[0].text.startsWith(
      QString::fromUtf8("Não foi possível estabelecer conexão ftp.\r\rTENTE MAIS TARDE.\r")))
      << recorder_.messages[0].text.toStdString();
  EXPECT_GT(recorder_.messages[0].text.size(), 60);  // the socket error's text follows
  EXPECT_TRUE(centralOpenAtMessage);
  EXPECT_EQ(recorder_.exits, std::vector<int>{2});
  EXPECT_FALSE(centralOpenAfter);
  EXPECT_FALSE(localOpenAfter);
  EXPECT_FALSE(enabled);
}

TEST_F(UpdateWindowRunTest, ErrorTheRunDoesNotHandleGoesToTheGeneralHandlerAndLeavesButton1Disabled) {
  testsupport::WriteFile(site_ / "atualiza.cfg", "127.0.0.1\r\n21 \r\n");  // the port is not an integer
  Tfrmcorvoupdate window;
  bool enabled = true;
  recorder_.on_message_loop = [&](ui::Form& main) {
    window.Button1->click();
    enabled = window.Button1->isEnabled();
    main.Close();
  };
  RunMainWindow(window);

  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].icon, ui::MessageIcon::Error);  // the general error handler
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(recorder_.exits.empty());
}

// "&Sair" or the close box, taken while a work event processes pending
// events: the transfer fails, the run ends, the window closes after it, and
// nothing is freed under the running transfer.
TEST_F(UpdateWindowRunTest, LeavingDuringATransferEndsTheRunAndClosesTheWindow) {
  testsupport::WriteFile(server_ / "Tarmelo" / "grande.bin", testsupport::SeededBytes(8 * 1024 * 1024, 2));
  testsupport::PyFtpServer ftp(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true);
  ASSERT_TRUE(ftp.Ready());
  WriteSettings(ftp.Port());
  const struct {
    const char* name;
    std::function<void(Tfrmcorvoupdate&)> leave;
  } cases[] = {
      {"Sair", [](Tfrmcorvoupdate& w) { w.Button3->click(); }},
      {"close box", [](Tfrmcorvoupdate& w) { w.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFile(site_ / "grande.bin", "old contents");
    fs::remove(site_ / "dados.bin");
    recorder_.messages.clear();
    recorder_.loop_timeouts = 0;
    Tfrmcorvoupdate window;
    bool clickedInsideATransfer = false, stillVisibleAfterClick = false;
    recorder_.on_message_loop = [&](ui::Form&) {
      // Taken by the first work event's processing of pending events (the
      // listing is too short to bring one).
      QTimer::singleShot(0, &window, [&] {
        clickedInsideATransfer = window.ftpupdate.DataChannel() != nullptr;
        c.leave(window);
        stillVisibleAfterClick = window.isVisible();  // closing waits for the run
      });
      window.Button1->click();
    };
    RunMainWindow(window);

    EXPECT_TRUE(clickedInsideATransfer);
    EXPECT_TRUE(stillVisibleAfterClick);
    EXPECT_EQ(recorder_.loop_timeouts, 0);  // the window closed and ended the loop
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(MessageTexts(), std::vector<QString>{});  // no per-file or general error box
    EXPECT_FALSE(window.ftpupdate.IsConnected());
    EXPECT_EQ(testsupport::ReadFile(site_ / "grande.bin"), "old contents");  // the old file is kept whole
    EXPECT_EQ(aguarde, nullptr);
  }
}

// A server that accepts the connection and never greets: the window stays
// alive while the client waits, and "&Sair" ends the wait, the run and the
// program without the connection-failure message or its exit code.
TEST_F(UpdateWindowRunTest, SairWhileTheServerIsSilentEndsTheWaitAndClosesTheWindow) {
  testsupport::SilentPeer peer;
  WriteSettings(peer.Port());
  Tfrmcorvoupdate window;
  bool clickedWhileWaiting = false;
  recorder_.on_message_loop = [&](ui::Form&) {
    QTimer::singleShot(0, &window, [&] {
      // Connected, waiting for the greeting.
      clickedWhileWaiting =
          window.StatusBar1->PanelText(0) == QStringLiteral("Conectado ao Servidor FTP! Aguarde..");
      window.Button3->click();
    });
    window.Button1->click();
  };
  RunMainWindow(window);

  EXPECT_TRUE(clickedWhileWaiting);
  EXPECT_EQ(recorder_.loop_timeouts, 0);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(MessageTexts(), std::vector<QString>{});
  EXPECT_TRUE(recorder_.exits.empty());
  EXPECT_FALSE(window.ftpupdate.IsConnected());
}

TEST_F(UpdateWindowRunTest, ProgressHandlersFillTheLabelsAndTheDisconnectionResetsTheGauge) {
  Tfrmcorvoupdate window;
  window.ExpectedSize = 3072000;
  window.ftpupdateWorkBegin(&window.ftpupdate, wmRead, 0);
  window.ftpupdateWork(&window.ftpupdate, wmRead, 1536000);
  EXPECT_EQ(window.Gauge1->Progress(), 50);
  EXPECT_TRUE(window.lblcontador->text().startsWith(QStringLiteral("Transferidos: 1")));
  EXPECT_TRUE(window.lblstatus->text().startsWith(QStringLiteral("Taxa de Transferencia: ")));
  window.ftpupdateWorkEnd(&window.ftpupdate, wmRead);
  EXPECT_EQ(window.lblstatus->text(), QStringLiteral("Download!!"));

  // Before the first size query of the window's life the expected size is 0:
  // the listing's work events leave the gauge at 0 instead of failing.
  window.ExpectedSize = 0;
  window.ftpupdateWorkBegin(&window.ftpupdate, wmRead, 0);
  window.ftpupdateWork(&window.ftpupdate, wmRead, 65536);
  EXPECT_EQ(window.Gauge1->Progress(), 0);

  window.Gauge1->SetProgress(70);
  window.Gauge1->SetMaxValue(200);
  window.Gauge1->SetForeColor(Qt::red);
  window.ProgressBar1->show();
  window.ftpupdateStatus(&window.ftpupdate, hsDisconnected, "Disconnected.");
  EXPECT_EQ(window.StatusBar1->PanelText(0), QStringLiteral("Desconectado!"));
  EXPECT_EQ(window.Gauge1->Progress(), 0);
  EXPECT_EQ(window.Gauge1->MaxValue(), 100);
  EXPECT_EQ(window.Gauge1->ForeColor(), QColor(Qt::yellow));
  EXPECT_TRUE(window.ProgressBar1->isHidden());
  EXPECT_FALSE(window.Gauge1->isHidden());
  window.ftpupdateStatus(&window.ftpupdate, hsStatusText, "Free text");
  EXPECT_EQ(window.StatusBar1->PanelText(0), QStringLiteral("Free text"));
}

}  // namespace
}  // namespace windowtest
