// Writes a PNG of each window of the program, as the operator would see it,
// into the folder given as the first argument (default: ./snapshots):
// confirmation.png, notice.png and update.png.
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/ConfirmationWindow.h"
#include "app/ScriptErrorNotice.h"
#include "platform/ui/Application.h"
#include "tests/support/UiRecorder.h"
#include "update/UpdateWindow.h"

namespace {

bool Save(QWidget& window, const QString& folder, const QString& name) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::printf("FAILED %s: the window was not shown\n", qPrintable(name));
    return false;
  }
  const QString path = QDir(folder).filePath(name);
  const bool ok = window.grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  window.hide();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ui::Application app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("snapshots");
  if (!QDir().mkpath(folder)) return 1;
  // Message boxes of the show handlers are noted, not waited for.
  ui::UiRecorder recorder;
  ui::ScopedUiService installed(recorder);

  bool ok = true;
  {
    TForm1 confirmation;  // an empty current folder: no leftover report
    confirmation.CheckBox1->setChecked(true);
    ok &= Save(confirmation, folder, QStringLiteral("confirmation.png"));
  }
  {
    TForm2 notice;
    notice.Label1->setText(
        QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: SCRIPT_ERRO_DT_07-12-2026_HR_10-00-00 M-LOJA.TXT"));
    ok &= Save(notice, folder, QStringLiteral("notice.png"));
  }
  {
    // Shown without the program's run: the show handler finds no confirmation
    // and only arms its closing timer, which never fires here.
    Tfrmcorvoupdate update;
    ok &= Save(update, folder, QStringLiteral("update.png"));
  }
  return ok ? 0 : 1;
}
