#include "platform/ui/Application.h"

#include "platform/ui/ErrorHandler.h"
#include "platform/ui/UiService.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The program decides itself when it ends: when the main window closes or a
  // quit request is taken, not when the last visible window disappears (the
  // confirmation window hides before the main window is shown).
  setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

}  // namespace ui
