// Program entry of the updater: the application object with the general
// error handler, then the program's run.
#include "app/Program.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
  ui::Application app(argc, argv);
  return RunProgram();
}
