// Program entry of the updater.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("CorvoUpdate");
  return 0;
}
