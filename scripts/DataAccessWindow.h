#pragma once
// The data-access window: a small borderless "please wait" box that owns the
// connections to the central database (alias "Check") and to the site
// database, with their transactions, queries, the script runner and the
// memo that holds a script's text. The main update window creates it hidden and uses its
// components directly; showing it arms Timer1, whose tick runs the script
// synchronization (scripts/ScriptSync.h) over the checked aliases and then
// closes the window.

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "scripts/DBMemo.h"
#include "scripts/DataAccessComponents.h"

class Taguarde : public ui::Form, public DataAccessComponents {
  Q_OBJECT

 public:
  explicit Taguarde(QWidget* owner = nullptr);
  ~Taguarde() override;

  QFrame* Shape1;  // black backdrop over the whole window
  QFrame* Bevel1;  // across the top 37 pixels
  QLabel* AGUARDE;
  QLabel* Label1;
  QProgressBar* pb1;
  TDBMemo* DBMemo1;  // hidden; the texto of Table2's current row
  ui::Timer* Timer1;

  // Create event: the central login from the scrambled constants, and an
  // empty ProgramaScript. Runs at the end of construction.
  void FormCreate();
  // The aliases to synchronize: the texts of the main window's checked alias
  // items, in list order. Read when a run starts; the main window sets it.
  std::function<std::vector<std::string>()> CheckedAliases;
  // The pause after a failed script's notice (platform::Sleep unless set).
  std::function<void(int milliseconds)> Pause;

  // The synchronization run over CheckedAliases. A script that fails sets
  // Tag to 1 and is reported through ShowScriptErrorNotice; any other error
  // is shown by the general error handler. Either way the window closes at
  // the end. A show during a run starts one more run after it.
  void Timer1Timer(QObject* sender);

  // Catches a show while a run holds the window open, to queue the next run.
  void setVisible(bool visible) override;

 protected:
  // Show event: arms Timer1 (or queues a run when one is under way).
  void FormShow() override;

 private:
  bool running_ = false;
  bool queued_ = false;
};

// Shows the script-error notice for the error file `fileName` (in the
// current folder) modally, over `owner`. The notice window belongs to the
// program entry, which sets this hook; without it a failure shows nothing.
extern std::function<void(QWidget* owner, const std::string& fileName)> ShowScriptErrorNotice;

// What the operator reads when the site database of `alias`, `databaseName`,
// does not open: at the site check and at the synchronization alike.
QString SiteDatabaseNotFoundText(const std::string& alias, const std::string& databaseName);

// The program-wide data-access window: the main window creates it, stores it
// here and frees it (clearing the slot) when it closes.
extern Taguarde* aguarde;
