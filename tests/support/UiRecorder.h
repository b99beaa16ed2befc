#pragma once
// A UI service for tests. Installed with ScopedUiService, it answers every
// message box at once (noting caption, text and icon), notes exits instead of
// ending the process (throwing ExitRequest), and runs modal windows for real
// but hands each one to the test as soon as its loop runs. A modal run that
// the test leaves open is closed after ModalTimeoutMs, and noted, so a test
// never hangs.

#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/UiService.h"

namespace ui {

struct RecordedMessage {
  QString caption;
  QString text;
  MessageIcon icon;
};

class UiRecorder : public QtUiService {
 public:
  void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
  void ExitProcess(int code) override;
  void RunMessageLoop(Form& mainForm) override;

  std::vector<RecordedMessage> messages;
  std::vector<int> exits;
  std::vector<QString> modal_runs;  // class names of the windows run modally, in order
  int modal_timeouts = 0;
  int loop_timeouts = 0;

  // Called when a message box would be shown, after it was noted.
  std::function<void(const RecordedMessage&)> on_message;
  // Called once a modal window is shown and its loop runs; drive the window here.
  std::function<void(Form&)> on_modal;
  // Called once the main message loop runs.
  std::function<void(Form&)> on_message_loop;

  int ModalTimeoutMs = 10000;
  int MessageLoopTimeoutMs = 10000;

 protected:
  void ModalStarted(Form& form) override;
};

}  // namespace ui
