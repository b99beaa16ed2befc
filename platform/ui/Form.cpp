/*
 * Implements the window base. A file-level pointer records the main window; the destructor clears
 * it, and closing that window asks the UI service to end the message loop. The first programmatic
 * show centres the window on the primary screen, and every such show then runs FormShow. Closing
 * runs FormClose, accepts the close, and ends a modal run that has no result yet with
 * kModalCancel.
 */
#include "platform/ui/Form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "platform/ui/ErrorHandler.h"
#include "platform/ui/UiService.h"

namespace ui {

namespace {
Form* g_main_form = nullptr;
}

Form* MainForm() { return g_main_form; }
void SetMainForm(Form* form) { g_main_form = form; }

Form::Form(QWidget* owner) : QWidget(owner, Qt::Window) {}

Form::~Form() {
  if (g_main_form == this) g_main_form = nullptr;
}

void Form::SetClientSize(int width, int height) { setFixedSize(width, height); }

void Form::SetCloseBoxOnly() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

int Form::ShowModal() { return Ui().RunModal(*this); }

void Form::Close() { close(); }

void Form::SetModalResult(int result) {
  modal_result_ = result;
  emit ModalResultChanged(result);
}

void Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // the window system re-showing it, not a Show()
  if (!centred_) {
    centred_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect desk = screen->availableGeometry();
      move(desk.x() + (desk.width() - width()) / 2, desk.y() + (desk.height() - height()) / 2);
    }
  }
  RunGuarded([this] { FormShow(); });
}

void Form::closeEvent(QCloseEvent* event) {
  RunGuarded([this] { FormClose(); });
  event->accept();
  // A result already set, such as 1, is kept; only a modal run still at 0 becomes kModalCancel
  // (2).
  if (in_modal_run_ && modal_result_ == 0) SetModalResult(kModalCancel);
  if (g_main_form == this) Ui().Terminate();
}

}  // namespace ui
