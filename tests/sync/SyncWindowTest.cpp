// The synchronization through the real data-access window (offscreen): shown,
// its timer runs the synchronization, it closes; and the failed script's
// notice, there and at the program's next start.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "app/Program.h"
#include "app/ScriptErrorNotice.h"
#include "platform/ui/UiText.h"
#include "scripts/DataAccessWindow.h"
#include "tests/support/UiRecorder.h"
#include "tests/sync/SyncSite.h"

namespace {

using Rows = std::vector<std::string>;

// Processes events until `done` holds (30 s at most).
template <typename Done>
bool WaitFor(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class SyncWindow : public ::testing::Test {
 protected:
  SyncWindow() : ui_(recorder_) {
    window_.CheckedAliases = [] { return Rows{"LOJA"}; };
    window_.Pause = [](int) {};
  }
  ~SyncWindow() override { ShowScriptErrorNotice = nullptr; }

  // Shows the window and waits until its run has closed it.
  void ShowAndWait() {
    window_.show();
    ASSERT_TRUE(WaitFor([&] { return !window_.isVisible(); }));
  }

  SyncSite site_{"0"};
  ui::UiRecorder recorder_;
  ui::ScopedUiService ui_;
  Taguarde window_;
};

TEST_F(SyncWindow, ShowRunsTheSynchronizationAndCloses) {
  site_.AddScript("1", "create table t (x integer);\ninsert into t values (1);");
  site_.AddScript("2", "insert into t values (2);");
  ShowAndWait();
  EXPECT_EQ(site_.Site("select x from t order by x"), (Rows{"1", "2"}));
  EXPECT_EQ(site_.Versao(), "2");
  EXPECT_EQ(window_.pb1->value(), 100);
  EXPECT_EQ(window_.Tag, 0);
  EXPECT_TRUE(window_.ProgramaScript.empty());
  EXPECT_FALSE(window_.Timer1->Enabled());
  EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(SyncWindow, NoCheckedAliasClosesWithoutOpeningAnything) {
  window_.CheckedAliases = [] { return Rows{}; };
  ShowAndWait();
  EXPECT_FALSE(window_.Database1.Connected());
  EXPECT_FALSE(window_.IBDatabase1.Connected());
  EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(SyncWindow, ErrorOutsideAScriptIsShownAndTheWindowCloses) {
  site_.AddScript("1", "create table t (x integer);");
  testsupport::WriteFile(site_.dir / "aliases.ini",
                         "[LOJA]\nTYPE=FIREBIRD\nSERVER NAME=" + site_.siteDb + "\n");
  ShowAndWait();
  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].caption, QStringLiteral("CorvoUpdate"));
  EXPECT_TRUE(recorder_.messages[0].text.contains(QStringLiteral("Check")))
      << recorder_.messages[0].text.toStdString();
  EXPECT_EQ(site_.Versao(), "0");
  EXPECT_FALSE(window_.IBDatabase1.Connected());
}

TEST_F(SyncWindow, AShowDuringARunQueuesOneMoreRunAfterIt) {
  site_.AddScript("1", "insert into nosuch values (1);");
  int depth = 0, notices = 0;
  ShowScriptErrorNotice = [&](QWidget* owner, const std::string&) {
    EXPECT_EQ(owner, &window_);
    EXPECT_EQ(++depth, 1) << "runs overlap";
    if (++notices == 1) window_.show();  // the operator's second update, while the first runs
    --depth;
  };
  window_.show();
  ASSERT_TRUE(WaitFor([&] { return notices == 2 && !window_.isVisible(); }));
  EXPECT_EQ(window_.Tag, 1);
  EXPECT_EQ(site_.Versao(), "0");
}

// The whole road of a failed script: the real notice during the run, then the
// report of the saved file at the next start of the program.
TEST_F(SyncWindow, FailedScriptIsNoticedAndReportedAtTheNextStart) {
  site_.AddScript("1", "create table t (x integer);\ninsert into t values ('x');");
  // A start that is not confirmed: the program installs its notice and ends.
  recorder_.on_modal = [](ui::Form& form) { form.Close(); };
  RunProgram();
  ASSERT_TRUE(ShowScriptErrorNotice);

  QStringList labels;
  recorder_.on_modal = [&](ui::Form& form) {
    auto* notice = dynamic_cast<TForm2*>(&form);
    if (notice == nullptr) return;  // the confirmation window brings up the report itself
    EXPECT_EQ(Form2, notice);
    labels << notice->Label1->text();
    notice->Button3->click();
  };
  ShowAndWait();
  EXPECT_EQ(window_.Tag, 1);
  ASSERT_EQ(site_.ErrorFiles().size(), 1u);
  const QString saved =
      QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: ") + ui::FromNative(site_.ErrorFiles().front());
  ASSERT_EQ(labels, QStringList{saved});
  EXPECT_EQ(Form2, nullptr);

  // The next start reports the file and ends.
  labels.clear();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(labels, QStringList{saved});
  EXPECT_EQ(recorder_.modal_timeouts, 0);
}

}  // namespace
