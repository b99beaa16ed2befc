#include "app/Program.h"

#include <memory>

#include "app/ConfirmationWindow.h"
#include "app/ScriptErrorNotice.h"
#include "platform/ui/UiService.h"
#include "platform/ui/UiText.h"
#include "scripts/DataAccessWindow.h"
#include "update/UpdateWindow.h"

namespace {

// The data-access window reports a failed script through this notice; it
// cannot reach the notice window itself, which lives above it.
void ShowNoticeOfSavedScript(QWidget* owner, const std::string& fileName) {
  std::unique_ptr<TForm2> notice = std::make_unique<TForm2>(owner);
  Form2 = notice.get();
  struct ClearSlot {
    ~ClearSlot() { Form2 = nullptr; }
  } clear;
  notice->Label1->setText(QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: ") + ui::FromNative(fileName));
  notice->ShowModal();
}

}  // namespace

int RunProgram() {
  ui::SetApplicationTitle(QStringLiteral("CorvoUpdate"));
  ShowScriptErrorNotice = ShowNoticeOfSavedScript;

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
