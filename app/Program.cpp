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
  // The main window reads the outcome from Tag and owns the window from here:
  // it frees it once the start was confirmed, or with itself.
  frmcorvoupdate->Confirmation = Form1;
  Form1->ShowModal();
  // Not confirmed: the quit request is taken right after the main window was
  // shown, and its show handler, seeing Tag 0, does no site work.
  if (Form1->Tag != 1) ui::Ui().Terminate();
  ui::Ui().RunMessageLoop(*frmcorvoupdate);

  delete frmcorvoupdate;  // with it the confirmation window, if still there
  frmcorvoupdate = nullptr;
  return 0;
}
