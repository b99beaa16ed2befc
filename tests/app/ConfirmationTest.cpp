// The confirmation gate, the leftover-script report and the program's run,
// through the real windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/ConfirmationWindow.h"
#include "app/Program.h"
#include "app/ScriptErrorNotice.h"
#include "tests/app/AppFixture.h"
#include "update/UpdateWindow.h"

namespace {

using testsupport::WriteFile;

// Tests that create the confirmation window store it in the global Form1 themselves; the fixture
// frees it and clears the global so later tests, which expect Form1 to be nullptr after a run,
// start clean.
class ConfirmationTest : public SiteFixture {
 protected:
  ~ConfirmationTest() override {
    delete Form1;
    Form1 = nullptr;
  }
};

TEST_F(ConfirmationTest, ContinueIsEnabledExactlyWhileBothBoxesAreTicked) {
  Form1 = new TForm1();
  TForm1& form = *Form1;
  form.show();
  EXPECT_FALSE(form.BitBtn1->isEnabled());

  struct Step {
    QCheckBox* box;
    bool enabled_after;
  };
  // Each click toggles one box; the expected state is true only on the rows where both boxes end
  // up ticked, and all four combinations of the two boxes are reached.
  const Step steps[] = {
      {form.CheckBox1, false},  // only the first
      {form.CheckBox2, true},   // both
      {form.CheckBox1, false},  // first unticked
      {form.CheckBox1, true},   // both again
      {form.CheckBox2, false},  // second unticked
      {form.CheckBox1, false},  // none
      {form.CheckBox2, false},  // only the second
  };
  for (const Step& step : steps) {
    QTest::mouseClick(step.box, Qt::LeftButton);
    EXPECT_EQ(form.BitBtn1->isEnabled(), step.enabled_after)
        << "box1=" << form.CheckBox1->isChecked() << " box2=" << form.CheckBox2->isChecked();
  }
  // The sentences beside the boxes do not tick them.
  QTest::mouseClick(form.Label1, Qt::LeftButton);
  EXPECT_FALSE(form.CheckBox1->isChecked());
  // Tag stays 0: clicking the label neither ticks a box nor confirms.
  EXPECT_EQ(form.Tag, 0);
}

TEST_F(ConfirmationTest, KeyboardOrderAndAcceleratorsAreThoseOfTheLayout) {
  Form1 = new TForm1();
  TForm1& form = *Form1;
  form.show();
  // The two trailing spaces belong to the caption; the ampersand marks C as the accelerator
  // checked below.
  EXPECT_TRUE(form.BitBtn1->text() == QStringLiteral("&Continuar  "));
  // Neither button is the default, so Enter alone never presses Continue.
  EXPECT_FALSE(form.BitBtn1->isDefault());
  EXPECT_FALSE(form.Button3->isDefault());

  // The window opens with the first box focused.
  QApplication::setActiveWindow(&form);
  EXPECT_EQ(form.focusWidget(), form.CheckBox1);
  form.CheckBox1->setFocus();
  QWidget* expected[] = {form.CheckBox2, form.BitBtn1, form.Button3};
  form.CheckBox1->setChecked(true);
  form.CheckBox2->setChecked(true);  // Continue enabled, so it takes part in the order
  // Each step follows the focus chain from the focused widget, skipping widgets without Tab focus
  // as the Tab key would, then moves focus to the expected widget so the next step starts there.
  for (QWidget* next : expected) {
    QWidget* from = form.focusWidget();
    ASSERT_NE(from, nullptr);
    QWidget* got = from->nextInFocusChain();
    while (got && !(got->focusPolicy() & Qt::TabFocus)) got = got->nextInFocusChain();
    EXPECT_EQ(got, next);
    next->setFocus();
  }

  // Alt+C and Alt+S come from the ampersands in the two buttons' captions.
  EXPECT_EQ(form.BitBtn1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
  EXPECT_EQ(form.Button3->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
}

TEST_F(ConfirmationTest, EveryWayOutButContinueEndsTheProgramWithTagZeroAndNoSiteWork) {
  struct Case {
    const char* name;
    std::function<void(TForm1&)> drive;
  };
  // Five ways out: the Sair button by click, by Alt+S and by Enter while focused, the close box,
  // and the close box after ticking one box and trying the still disabled Continue.
  const Case cases[] = {
      {"Sair", [](TForm1& f) { f.Button3->click(); }},
      {"close box", [](TForm1& f) { f.close(); }},
      {"one box then close",
       [](TForm1& f) {
         f.CheckBox1->click();
         f.BitBtn1->click();  // disabled: nothing happens
         f.close();
       }},
      {"Alt+S",
       [](TForm1& f) {
         QTest::keyClick(&f, Qt::Key_S, Qt::AltModifier);
         // An accelerator presses the button visibly and clicks it 100 ms later.
         EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000));
       }},
      {"Enter on Sair",
       [](TForm1& f) {
         f.Button3->setFocus();
         QTest::keyClick(f.Button3, Qt::Key_Return);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorder of its own per case, so the counts checked below belong to this case only.
    ui::UiRecorder recorder;
    ui::ScopedUiService installed(recorder);
    int tag = -1;
    // Runs while TForm1 is shown modally; Tag is read here, before the program frees the window.
    recorder.on_modal = [&](ui::Form& form) {
      auto& f = dynamic_cast<TForm1&>(form);
      QApplication::setActiveWindow(&f);  // accelerators reach the active window only
      c.drive(f);
      tag = f.Tag;
    };
    // RunProgram returns 0 on this path too; only the two globals being nullptr afterwards show
    // that neither window is left behind.
    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(tag, 0);
    EXPECT_EQ(recorder.modal_runs, std::vector<QString>{QStringLiteral("TForm1")});
    EXPECT_TRUE(recorder.messages.empty());  // no site check ran
    EXPECT_EQ(recorder.loop_timeouts, 0);    // ended by the quit request
    EXPECT_EQ(recorder.modal_timeouts, 0);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(frmcorvoupdate, nullptr);
  }
}

TEST_F(ConfirmationTest, ContinueWithBothBoxesTickedConfirmsAndTheMainWindowTakesOver) {
  struct Case {
    const char* name;
    std::function<void(TForm1&)> press_continue;
  };
  // Continue is pressed by mouse and by its accelerator; in both cases the boxes are first ticked
  // by mouse.
  const Case cases[] = {
      {"click", [](TForm1& f) { QTest::mouseClick(f.BitBtn1, Qt::LeftButton); }},
      {"Alt+C",
       [](TForm1& f) {
         QTest::keyClick(&f, Qt::Key_C, Qt::AltModifier);
         // An accelerator presses the button visibly and clicks it 100 ms later.
         EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::UiRecorder recorder;
    ui::ScopedUiService installed(recorder);
    int tag = -1;
    recorder.on_modal = [&](ui::Form& form) {
      auto& f = dynamic_cast<TForm1&>(form);
      QApplication::setActiveWindow(&f);
      QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
      QTest::mouseClick(f.CheckBox2, Qt::LeftButton);
      c.press_continue(f);
      tag = f.Tag;
    };
    bool form1_freed = false;
    // Reached only if the confirmed start hands over to the main window's message loop; closing
    // the main window there ends the loop before the watchdog.
    recorder.on_message_loop = [&](ui::Form& main) {
      form1_freed = Form1 == nullptr;  // the main window's show handler frees it
      main.Close();
    };
    EXPECT_EQ(RunProgram(), 0);

    // Tag 1 is the confirmation; exits stays empty because the run ended by closing the main
    // window, not by an exit call.
    EXPECT_EQ(tag, 1);
    EXPECT_TRUE(form1_freed);
    EXPECT_EQ(recorder.loop_timeouts, 0);
    EXPECT_EQ(recorder.modal_timeouts, 0);
    EXPECT_TRUE(recorder.exits.empty());
  }
}

TEST_F(ConfirmationTest, LeftoverScriptFileIsReportedByNameAndTheProgramEnds) {
  // Two names match SCRIPT_ERRO without regard to case; the .exe does not match and is not
  // reported.
  WriteFile(site_ / "SCRIPT_ERRO_b.txt", "b");
  WriteFile(site_ / "script_erro_A.txt", "a");
  WriteFile(site_ / "Doviru_Mirtel.exe", "");
  QString label_text;
  QSize label_size;
  // Both windows pass through this callback: TForm1 only gets its boxes ticked, while TForm2, the
  // report, is read and closed with its button.
  recorder_.on_modal = [&](ui::Form& form) {
    if (auto* f = dynamic_cast<TForm1*>(&form)) {
      // Even an operator about to confirm does not get past the report.
      f->CheckBox1->click();
      f->CheckBox2->click();
      return;
    }
    auto& notice = dynamic_cast<TForm2&>(form);
    EXPECT_EQ(Form2, &notice);
    EXPECT_FALSE(Form1->isVisible());
    label_text = notice.Label1->text();
    label_size = notice.Label1->size();
    notice.Button3->click();
  };
  EXPECT_EQ(RunProgram(), 0);

  // Only the first name of the case-insensitive sort is reported: A comes before b.
  EXPECT_EQ(label_text, QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: script_erro_A.txt"));
  // The label keeps its fixed 716 by 16 size whatever the text.
  EXPECT_EQ(label_size, QSize(716, 16));
  EXPECT_EQ((recorder_.modal_runs),
            (std::vector<QString>{QStringLiteral("TForm1"), QStringLiteral("TForm2")}));
  // The report's global is cleared once the notice is gone; no message box means no site check
  // ran.
  EXPECT_EQ(Form2, nullptr);
  EXPECT_TRUE(recorder_.messages.empty());
  EXPECT_EQ(recorder_.loop_timeouts, 0);
  EXPECT_EQ(recorder_.modal_timeouts, 0);
  // The files stay, so the report comes again at the next start.
  EXPECT_TRUE(std::filesystem::exists(site_ / "SCRIPT_ERRO_b.txt"));
}

TEST_F(ConfirmationTest, NoticeClosedWithTheCloseBoxEndsTheProgramLikeCont) {
  std::filesystem::create_directory(site_ / "SCRIPT_ERRO_x");  // a folder counts like a file
  QString label_text;
  recorder_.on_modal = [&](ui::Form& form) {
    if (auto* notice = dynamic_cast<TForm2*>(&form)) {
      label_text = notice->Label1->text();
      // Closing with the close box instead of Button3 ends the run the same way: two modal runs
      // and no watchdog timeout.
      notice->close();
    }
  };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(label_text, QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: SCRIPT_ERRO_x"));
  EXPECT_EQ(recorder_.modal_runs.size(), 2u);
  EXPECT_EQ(recorder_.modal_timeouts, 0);
}

TEST_F(ConfirmationTest, MatchingNamesAreListedWithoutFolderAndSortedWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    QStringList expected;
  };
  // Sorting is by text without regard to case, so 01-01-2027 sorts before 07-12-2026.
  const Case cases[] = {
      {"case-insensitive order",
       {"SCRIPT_ERRO_b.txt", "script_erro_A.txt"},
       {"script_erro_A.txt", "SCRIPT_ERRO_b.txt"}},
      // Day-month-year names: the first name is not the oldest file.
      {"dated names",
       {"SCRIPT_ERRO_DT_07-12-2026_HR_10-00-00 M-LOJA.TXT",
        "SCRIPT_ERRO_DT_01-01-2027_HR_09-00-00 M-LOJA.TXT"},
       {"SCRIPT_ERRO_DT_01-01-2027_HR_09-00-00 M-LOJA.TXT",
        "SCRIPT_ERRO_DT_07-12-2026_HR_10-00-00 M-LOJA.TXT"}},
      {"others ignored", {"SCRIPT_ERR.txt", "xSCRIPT_ERRO.txt", "notes.txt"}, {}},
      {"empty folder", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    // The pattern is matched in the current folder, so each case makes a fresh temporary folder
    // current and lists only its own files; SCRIPT_ERR.txt and xSCRIPT_ERRO.txt miss the pattern's
    // fixed start.
    testsupport::ScopedCurrentDir in(dir.path());
    for (const auto& f : c.files) WriteFile(dir / f, "x");
    TForm1 form;
    QStringList names;
    form.ListMatchingFiles(QStringLiteral("SCRIPT_ERRO*.*"), names);
    EXPECT_EQ(names, c.expected);
  }
}

TEST_F(ConfirmationTest, LongFileNameKeepsTheNoticeLabelOnOneFixedLine) {
  TForm2 notice;
  notice.show();
  // About 330 characters, far wider than the label.
  notice.Label1->setText(QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: ") + QString(300, QChar('N')) + ".TXT");
  QCoreApplication::processEvents();
  // The geometry stays at (8, 239) with size 716 by 16: the label neither grows nor wraps, and the
  // long text stays centred on the fixed line.
  EXPECT_EQ(notice.Label1->geometry(), QRect(8, 239, 716, 16));
  EXPECT_FALSE(notice.Label1->wordWrap());
  EXPECT_TRUE(notice.Label1->alignment() & Qt::AlignHCenter);
}

}  // namespace
