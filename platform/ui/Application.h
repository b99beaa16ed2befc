#pragma once
// The application object of the program. Its notify() catches any error that
// an event handler lets through and hands it to the general error handler
// (platform/ui/ErrorHandler.h), so no exception leaves an event delivery.

#include <QApplication>

namespace ui {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
