// The main update window's layout and the first steps of its show handler.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "app/ConfirmationWindow.h"
#include "platform/ui/UiService.h"
#include "tests/app/AppFixture.h"
#include "update/UpdateWindow.h"

namespace {

class UpdateWindowTest : public SiteFixture {
 protected:
  // Shows the window as the program's main window and runs the message loop
  // until it closes (or the recorder's watchdog ends the loop).
  void RunMainWindow(Tfrmcorvoupdate& window) {
    ui::SetMainForm(&window);
    recorder_.MessageLoopTimeoutMs = 3000;
    ui::Ui().RunMessageLoop(window);
    ui::SetMainForm(nullptr);
  }
};

TEST_F(UpdateWindowTest, StartsWithTheLayoutsTexts) {
  Tfrmcorvoupdate window;
  EXPECT_EQ(window.size(), QSize(909, 628));
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Atualização de Sistema"));
  // A fixed dialog frame: the title bar offers the close box only.
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.Label9->text(), QStringLiteral("Label7"));
  EXPECT_EQ(window.Label9Color(), QColor(Qt::red));
  EXPECT_EQ(window.StatusBar1->PanelText(0), QStringLiteral("CorvoUpdate"));
  EXPECT_EQ(window.ImageList1.size(), 5);
  EXPECT_FALSE(window.Timer2->Enabled());
  EXPECT_EQ(window.Timer2->Interval(), 100);
  EXPECT_EQ(window.Button1->geometry(), QRect(11, 506, 182, 31));
  EXPECT_EQ(window.Button1->parentWidget(), window.Panel2);
}

TEST_F(UpdateWindowTest, UnconfirmedStartClosesTheWindowWithoutAMessage) {
  Tfrmcorvoupdate window;
  window.Confirmation = new TForm1();  // Tag 0: the operator left without confirming
  QElapsedTimer clock;
  clock.start();
  RunMainWindow(window);

  EXPECT_EQ(recorder_.loop_timeouts, 0);  // closed by Timer2, not by the watchdog
  EXPECT_GE(clock.elapsed(), 90);         // ... 100 ms after the show
  EXPECT_TRUE(recorder_.messages.empty());
  EXPECT_FALSE(window.Timer2->Enabled());
  EXPECT_EQ(window.WinRarBase, "C:\\Program Files");
  EXPECT_NE(window.Confirmation, nullptr);  // lives on until the window goes
}

TEST_F(UpdateWindowTest, MissingProgramFilesSettingIsReportedAndTheWindowCloses) {
  std::filesystem::remove(system_ / "system.reg");
  Tfrmcorvoupdate window;
  window.Confirmation = new TForm1();
  window.Confirmation->Tag = 1;
  RunMainWindow(window);

  EXPECT_EQ(recorder_.loop_timeouts, 0);
  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].caption, QStringLiteral("CorvoUpdate"));
  EXPECT_EQ(recorder_.messages[0].text, QStringLiteral("The system cannot find the file specified."));
  EXPECT_NE(window.Confirmation, nullptr);  // no check ran: the confirmation window was not freed
}

TEST_F(UpdateWindowTest, MissingProgramFilesSettingAfterAnUnconfirmedStartClosesSilently) {
  std::filesystem::remove(system_ / "system.reg");
  Tfrmcorvoupdate window;
  window.Confirmation = new TForm1();
  RunMainWindow(window);

  EXPECT_EQ(recorder_.loop_timeouts, 0);
  EXPECT_TRUE(recorder_.messages.empty());
}

}  // namespace
