#include "tests/support/UiRecorder.h"

#include <QPointer>
#include <QTimer>

#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Form.h"

namespace ui {

void UiRecorder::ShowMessage(const QString& caption, const QString& text, MessageIcon icon) {
  messages.push_back({caption, text, icon});
  if (on_message) on_message(messages.back());
}

void UiRecorder::ExitProcess(int code) {
  exits.push_back(code);
  throw ExitRequest{code};
}

void UiRecorder::ModalStarted(Form& form) {
  modal_runs.push_back(QString::fromLatin1(form.metaObject()->className()));
  QPointer<Form> target(&form);
  // The watchdog: a run still open after the time-out is ended as by the close box.
  QTimer::singleShot(ModalTimeoutMs, &form, [this, target] {
    if (target && target->InModalRun() && target->ModalResult() == 0) {
      ++modal_timeouts;
      target->SetModalResult(kModalCancel);
    }
  });
  if (on_modal) {
    QTimer::singleShot(0, &form, Guarded([this, target] {
                         if (target && on_modal) on_modal(*target);
                       }));
  }
}

void UiRecorder::RunMessageLoop(Form& mainForm) {
  QPointer<Form> target(&mainForm);
  // The watchdog lives only while the loop runs, so it fires only inside it.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [this] {
    ++loop_timeouts;
    Terminate();
  });
  watchdog.start(MessageLoopTimeoutMs);
  if (on_message_loop) {
    QTimer::singleShot(0, &watchdog, Guarded([this, target] {
                         if (target && on_message_loop) on_message_loop(*target);
                       }));
  }
  QtUiService::RunMessageLoop(mainForm);
}

}  // namespace ui
