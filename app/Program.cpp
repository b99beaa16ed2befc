#include "app/Program.h"

#include "app/ConfirmationWindow.h"
#include "app/ScriptErrorNotice.h"
#include "platform/ui/UiService.h"
#include "update/UpdateWindow.h"

int RunProgram() {
  ui::SetApplicationTitle(QStringLiteral("CorvoUpdate"));

  frmcorvoupdate = new Tfrmcorvoupdate();
  ui::SetMainForm(frmcorvoupdate);

  Form1 = new TForm1();
  Form1->ShowModal();
  // Not confirmed: the quit request is taken right after the main window was
  // shown, and its show handler, seeing Tag 0, does no site work.
  if (Form1->Tag != 1) ui::Ui().Terminate();
  ui::Ui().RunMessageLoop(*frmcorvoupdate);

  delete frmcorvoupdate;
  frmcorvoupdate = nullptr;
  delete Form1;  // still here when the start was not confirmed
  Form1 = nullptr;
  return 0;
}
