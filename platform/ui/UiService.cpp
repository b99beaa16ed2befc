#include "platform/ui/UiService.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Form.h"

namespace ui {

namespace {

UiService* g_current = nullptr;

QString& TitleStorage() {
  static QString title = QStringLiteral("CorvoUpdate");
  return title;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void QtUiService::ShowMessage(const QString& caption, const QString& text, MessageIcon icon) {
  // The messages break their lines with a bare carriage return, which the
  // toolkit's labels would run together into one line.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(ToQtIcon(icon), caption, shown, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);  // texts may hold names read from disk or servers
  box.exec();
}

int QtUiService::RunModal(Form& form) {
  QPointer<Form> alive(&form);
  QEventLoop loop;
  QObject::connect(&form, &Form::ModalResultChanged, &loop, [&loop](int result) {
    if (result != 0) loop.exit();
  });
  QObject::connect(&form, &QObject::destroyed, &loop, [&loop] { loop.exit(); });

  form.SetModalResult(0);
  form.SetInModalRun(true);
  form.setWindowModality(Qt::ApplicationModal);
  form.show();  // the show handler runs here and may already end the run
  if (alive && form.ModalResult() == 0) {
    ModalStarted(form);
    if (alive && form.ModalResult() == 0) loop.exec(QEventLoop::DialogExec);
  }
  if (!alive) return kModalCancel;
  ModalEnded(form);
  form.SetInModalRun(false);
  form.hide();
  form.setWindowModality(Qt::NonModal);
  return form.ModalResult();
}

void QtUiService::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtUiService::Terminate() {
  // Like a quit message in the queue: it takes effect when the events that
  // are already waiting have been handled.
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        terminated_ = true;
        if (main_loop_) main_loop_->exit(0);
      },
      Qt::QueuedConnection);
}

void QtUiService::RunMessageLoop(Form& mainForm) {
  terminated_ = false;
  QEventLoop loop;
  main_loop_ = &loop;
  mainForm.show();
  if (!terminated_) loop.exec();
  main_loop_ = nullptr;
}

void QtUiService::ExitProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

UiService& Ui() {
  if (g_current) return *g_current;
  static QtUiService standard;
  return standard;
}

ScopedUiService::ScopedUiService(UiService& service) : previous_(g_current) { g_current = &service; }
ScopedUiService::~ScopedUiService() { g_current = previous_; }

QString ApplicationTitle() { return TitleStorage(); }
void SetApplicationTitle(const QString& title) {
  TitleStorage() = title;
  QApplication::setApplicationName(title);
}

void ShowMessage(const QString& text) { Ui().ShowMessage(ApplicationTitle(), text, MessageIcon::None); }

}  // namespace ui
