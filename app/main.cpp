// Program entry of the updater: the application object with the general
// error handler, then the program's run.
#include <exception>

#include "app/Program.h"
#include "platform/ui/Application.h"
#include "platform/ui/ErrorHandler.h"

int main(int argc, char** argv) {
  ui::Application app(argc, argv);
  try {
    return RunProgram();
  } catch (...) {
    // Only the building of the windows runs outside an event handler.
    ui::HandleException(std::current_exception());
    return 1;
  }
}
