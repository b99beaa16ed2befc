#pragma once
// The one door through which windows talk to the user-interface toolkit for
// the things tests must be able to stand in for: message boxes, modal runs of
// a window, processing pending events, the main message loop and ending the
// process. The product uses QtUiService; tests install a stand-in of their
// own through ScopedUiService so that nothing waits for a person.

#include <QObject>
#include <QString>

class QEventLoop;

namespace ui {

class Form;

enum class MessageIcon { Information, Warning, Error, None };

// Result of a modal run ended by closing the window (the close box or Close()).
constexpr int kModalCancel = 2;

class UiService {
 public:
  virtual ~UiService() = default;

  // Shows a message box with a single OK button and waits until it is dismissed.
  // A carriage return in `text`, alone or before a line feed, breaks the line.
  virtual void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) = 0;
  // Shows `form` modally and returns when its modal result is set (Close() sets
  // kModalCancel). The window is hidden again on return. Returns the modal result.
  virtual int RunModal(Form& form) = 0;
  // Handles every event that is waiting, then returns.
  virtual void ProcessMessages() = 0;
  // Posts a quit request: the message loop ends once it takes the request.
  virtual void Terminate() = 0;
  // Makes `mainForm` visible (its show handler runs) and runs the message loop
  // until a quit request is taken. A quit request posted before the call is
  // taken right after the main window was shown.
  virtual void RunMessageLoop(Form& mainForm) = 0;
  // Ends the process with `code`. The product's service never returns; the
  // test recorder notes the code and throws ui::ExitRequest, which the general
  // error handler lets pass silently, so no code after an exit runs there either.
  virtual void ExitProcess(int code) = 0;
};

// Thrown by the recorder instead of ending the process.
struct ExitRequest {
  int code;
};

// The behaviour a person meets: real message boxes, real nested event loops.
class QtUiService : public UiService {
 public:
  void ShowMessage(const QString& caption, const QString& text, MessageIcon icon) override;
  int RunModal(Form& form) override;
  void ProcessMessages() override;
  void Terminate() override;
  void RunMessageLoop(Form& mainForm) override;
  [[noreturn]] void ExitProcess(int code) override;

 protected:
  // Called once the modal window is visible and its loop is about to run.
  virtual void ModalStarted(Form&) {}
  // Called when the modal run is over (window still alive).
  virtual void ModalEnded(Form&) {}

 private:
  QObject context_;  // queued quit requests die with the service
  QEventLoop* main_loop_ = nullptr;
  bool terminated_ = false;
};

// The service every window uses. Until one is installed it is a QtUiService.
UiService& Ui();

// Installs `service` for the lifetime of the guard, then restores the previous one.
class ScopedUiService {
 public:
  explicit ScopedUiService(UiService& service);
  ~ScopedUiService();
  ScopedUiService(const ScopedUiService&) = delete;
  ScopedUiService& operator=(const ScopedUiService&) = delete;

 private:
  UiService* previous_;
};

// The application title, used as the caption of the program's message boxes.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// Shorthand for the plain message boxes of the windows: the application title
// as caption, no icon, one OK button.
void ShowMessage(const QString& text);

}  // namespace ui
