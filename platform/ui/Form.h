#pragma once
// Base of the program's windows. It gives every window what the handlers rely
// on: a Tag, a fixed client size centred on the desktop, a show handler that
// runs each time the window is shown, a close handler, modal runs through the
// UI service, and the rule that closing the main window ends the message loop.
// Handlers run inside the error guard, so an error they let through is shown
// by the general error handler and never crosses the toolkit.

#include <QWidget>

namespace ui {

class Form : public QWidget {
  Q_OBJECT

 public:
  // `owner` frees the window with itself; the window stays a top-level window.
  explicit Form(QWidget* owner = nullptr);
  ~Form() override;

  // Free for the window's own use; the confirmation window keeps its outcome here.
  int Tag = 0;

  // Fixed client area, not resizable by the user.
  void SetClientSize(int width, int height);
  // The title bar offers only the close box (no minimise or maximise box).
  void SetCloseBoxOnly();

  // Runs the window modally through the UI service; returns the modal result.
  int ShowModal();
  // Asks the window to close: the close handler runs, the window hides, a modal
  // run ends with kModalCancel, and the main window ends the message loop.
  void Close();

  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result);
  bool InModalRun() const { return in_modal_run_; }
  void SetInModalRun(bool value) { in_modal_run_ = value; }

 signals:
  void ModalResultChanged(int result);

 protected:
  // Show handler: runs each time the window is shown, before it is painted.
  virtual void FormShow() {}
  // Close handler: runs when the window closes.
  virtual void FormClose() {}

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int modal_result_ = 0;
  bool in_modal_run_ = false;
  bool centred_ = false;
};

// The application's main window: closing it ends the message loop.
Form* MainForm();
void SetMainForm(Form* form);

}  // namespace ui
