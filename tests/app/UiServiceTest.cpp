// The UI service, its test recorder, the timer and the general error handler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "platform/Exception.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UiService.h"
#include "tests/support/UiRecorder.h"

namespace {

// Every test runs with a UiRecorder installed as the UI service for the test's lifetime, so
// message boxes, exits and modal runs are noted instead of shown or waited on.
class UiServiceTest : public ::testing::Test {
 protected:
  UiServiceTest() : installed_(recorder_) {}
  ui::UiRecorder recorder_;
  ui::ScopedUiService installed_;
};

TEST_F(UiServiceTest, RecorderNotesMessageBoxesWithoutWaiting) {
  // The free ShowMessage supplies the CorvoUpdate caption and no icon; the service call sets both
  // itself.
  ui::ShowMessage(QString::fromUtf8("Conexão com o MYSQL da internet não localizado."));
  ui::Ui().ShowMessage(QStringLiteral("Information"), QStringLiteral("550 not found"),
                       ui::MessageIcon::Information);

  ASSERT_EQ(recorder_.messages.size(), 2u);
  EXPECT_EQ(recorder_.messages[0].caption, QStringLiteral("CorvoUpdate"));
  EXPECT_EQ(recorder_.messages[0].text, QString::fromUtf8("Conexão com o MYSQL da internet não localizado."));
  EXPECT_EQ(recorder_.messages[0].icon, ui::MessageIcon::None);
  EXPECT_EQ(recorder_.messages[1].caption, QStringLiteral("Information"));
  EXPECT_EQ(recorder_.messages[1].icon, ui::MessageIcon::Information);
}

TEST_F(UiServiceTest, RealMessageBoxBreaksLinesAtCarriageReturns) {
  // The real service blocks in a message box, so a 10 ms timer polls the top-level widgets for a
  // visible QMessageBox, copies its text and title and presses Ok to let ShowMessage return.
  ui::QtUiService real;
  ui::ScopedUiService installed(real);
  QString shown_text, shown_caption;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    }
    if (box == nullptr) return;
    shown_text = box->text();
    shown_caption = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(10);
  ui::ShowMessage(QString::fromUtf8("Arquivo X não encontrado.\rFavor instalar.\r\rTENTE\r\nMAIS TARDE."));
  poll.stop();

  EXPECT_EQ(shown_caption, QStringLiteral("CorvoUpdate"));
  // Each lone carriage return becomes a line break, and a carriage return followed by a line feed
  // becomes a single one.
  EXPECT_EQ(shown_text,
            QString::fromUtf8("Arquivo X não encontrado.\nFavor instalar.\n\nTENTE\nMAIS TARDE."));
}

TEST_F(UiServiceTest, ExitIsNotedAndStopsTheCallerButIsNeverShownAsAnError) {
  bool after_exit = false;
  // ExitProcess under the recorder ends the guarded call at once: the next line never runs, the
  // code 2 is noted, and no error message is shown.
  ui::RunGuarded([&] {
    ui::Ui().ExitProcess(2);
    after_exit = true;
  });
  EXPECT_FALSE(after_exit);
  EXPECT_EQ(recorder_.exits, std::vector<int>{2});
  EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(UiServiceTest, ErrorInAConnectedHandlerIsShownAndTheProgramGoesOn) {
  QPushButton button;
  int clicks = 0;
  // Guarded catches the error of each call, so the button stays connected and the second click
  // runs the handler again.
  QObject::connect(&button, &QPushButton::clicked, &button, ui::Guarded([&] {
    ++clicks;
    // Texts from servers and files arrive in Windows-1252.
    throw Exception("Falha na conex\xE3o");
  }));
  button.click();
  button.click();

  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(recorder_.messages.size(), 2u);
  EXPECT_EQ(recorder_.messages[0].caption, QStringLiteral("CorvoUpdate"));
  // The byte E3 arrives decoded from Windows-1252 as ã.
  EXPECT_EQ(recorder_.messages[0].text, QString::fromUtf8("Falha na conexão"));
  EXPECT_EQ(recorder_.messages[0].icon, ui::MessageIcon::Error);
}

TEST_F(UiServiceTest, ErrorTextsKeepUtf8AndNameUnknownErrors) {
  // Standard exceptions are read as UTF-8 rather than Windows-1252, and a thrown value that is not
  // an exception gets the fixed text.
  EXPECT_EQ(ui::ErrorText(std::make_exception_ptr(std::runtime_error("Atualização"))),
            QString::fromUtf8("Atualização"));
  EXPECT_EQ(ui::ErrorText(std::make_exception_ptr(42)), QStringLiteral("Erro desconhecido."));
}

// An event handler that lets an error through, with no guard of its own.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    // Only QEvent::User throws; every other event goes to the base handler.
    if (e->type() == QEvent::User) throw Exception("Socket Error # 10061");
    return QObject::event(e);
  }
};

TEST_F(UiServiceTest, ApplicationShowsAnErrorThatAnEventHandlerLetsThrough) {
  Thrower thrower;
  QEvent sent(QEvent::User);
  // sendEvent returns false for the throwing event and its error is shown; the posted copy goes
  // through processEvents and gives the second message, checked below.
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &sent));
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::processEvents();

  ASSERT_EQ(recorder_.messages.size(), 2u);
  EXPECT_EQ(recorder_.messages[1].text, QStringLiteral("Socket Error # 10061"));
  EXPECT_EQ(recorder_.messages[1].icon, ui::MessageIcon::Error);
}

TEST_F(UiServiceTest, TimerThatDisablesItselfTicksOnceAndItsErrorsAreShown) {
  ui::Timer timer(nullptr, 20);
  int ticks = 0;
  // Disabling before throwing is what keeps it to one tick: by the time the error is shown the
  // timer is already off.
  timer.OnTimer = [&](QObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
    timer.SetEnabled(false);
    throw Exception("tick failed");
  };
  timer.SetEnabled(true);
  // Once the handler has run and its error was shown, the timer is off and
  // cannot tick again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0 && !recorder_.messages.empty(); }, 5000));

  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.Enabled());
  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].text, QStringLiteral("tick failed"));
}

// Counts how often the show and close hooks run.
class CountingForm : public ui::Form {
 public:
  int shows = 0;
  int closes = 0;

 protected:
  void FormShow() override { ++shows; }
  void FormClose() override { ++closes; }
};

TEST_F(UiServiceTest, ModalRunEndsWhenTheWindowClosesAndIsHandedToTheTest) {
  CountingForm form;
  recorder_.on_modal = [](ui::Form& shown) { shown.Close(); };

  // Closing the form from the modal callback ends ShowModal with kModalCancel after one show and
  // one close; the run is noted under the name ui::Form.
  EXPECT_EQ(form.ShowModal(), ui::kModalCancel);
  EXPECT_EQ(form.shows, 1);
  EXPECT_EQ(form.closes, 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(recorder_.modal_runs, std::vector<QString>{QStringLiteral("ui::Form")});
  EXPECT_EQ(recorder_.modal_timeouts, 0);
}

class FailingShowForm : public ui::Form {
 protected:
  void FormShow() override { throw Exception("show failed"); }
};

// An error in FormShow is shown as a message, and the form is still handed to the callback and
// ends normally.
TEST_F(UiServiceTest, ErrorInAShowHandlerIsShownAndTheModalRunGoesOn) {
  FailingShowForm form;
  bool handed_over = false;
  recorder_.on_modal = [&](ui::Form& shown) {
    handed_over = true;
    shown.Close();
  };
  EXPECT_EQ(form.ShowModal(), ui::kModalCancel);
  EXPECT_TRUE(handed_over);
  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].text, QStringLiteral("show failed"));
}

TEST_F(UiServiceTest, ProcessMessagesHandlesWhatIsWaiting) {
  QObject context;
  int handled = 0;
  // Queued, so it waits in the event queue until ProcessMessages handles it.
  QMetaObject::invokeMethod(
      &context, [&] { ++handled; }, Qt::QueuedConnection);
  EXPECT_EQ(handled, 0);
  ui::Ui().ProcessMessages();
  EXPECT_EQ(handled, 1);
}

TEST_F(UiServiceTest, ModalRunLeftOpenByTheTestIsEndedByTheWatchdog) {
  CountingForm form;
  // No callback closes the form, so after 100 ms the recorder's watchdog ends the modal run, which
  // still returns kModalCancel and counts one timeout.
  recorder_.ModalTimeoutMs = 100;
  EXPECT_EQ(form.ShowModal(), ui::kModalCancel);
  EXPECT_EQ(recorder_.modal_timeouts, 1);
}

TEST_F(UiServiceTest, QuitRequestedBeforeTheLoopEndsItRightAfterTheMainWindowShowed) {
  CountingForm form;
  // A quit requested before the loop starts is kept: the loop still shows the form once, then ends
  // without its watchdog.
  ui::Ui().Terminate();
  ui::Ui().RunMessageLoop(form);
  EXPECT_EQ(form.shows, 1);
  EXPECT_EQ(recorder_.loop_timeouts, 0);
}

TEST_F(UiServiceTest, ClosingTheMainWindowEndsTheLoop) {
  CountingForm form;
  // The form is made the main window so that closing it ends the loop; the setting is cleared
  // afterwards so later tests do not see a destroyed main form.
  ui::SetMainForm(&form);
  recorder_.on_message_loop = [](ui::Form& main) { main.Close(); };
  ui::Ui().RunMessageLoop(form);
  ui::SetMainForm(nullptr);
  EXPECT_EQ(form.closes, 1);
  EXPECT_EQ(recorder_.loop_timeouts, 0);
}

}  // namespace
