#pragma once
// The main update window. Its show handler checks the site (confirmation,
// WinRAR, the executable, Sys_Info.INI, the site and central databases);
// every failed check shows a message and arms Timer2, which closes the window
// (and so ends the program) 100 ms later. "&Atualizar agora" runs the update
// through the engine of update/UpdateRun.h, which reports to this window; the
// labels, gauge and status bar show how a run goes.

#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdint>
#include <string>

#include "controls/Gauge.h"
#include "controls/StatusBar.h"
#include "platform/DateTime.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

class Tfrmcorvoupdate : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrmcorvoupdate(QWidget* owner = nullptr);
  ~Tfrmcorvoupdate() override;

  // Header.
  QFrame* Panel1;
  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  // Everything below the header lies on Panel2.
  QFrame* Panel2;
  QLabel* Image2;
  QLabel* Label5;
  QLabel* Label9;              // "Label7" in red until the site passed; then the executable's line in green
  QLabel* Label10;             // hidden
  QPlainTextEdit* Memo3;       // hidden; receives the raw listing
  QTreeWidget* TreeView3;      // one item per listing line, state image from ImageList1
  QListWidget* CheckListBox1;  // hidden; holds the alias name during the checks
  ui::Gauge* Gauge1;
  QProgressBar* ProgressBar1;  // hidden
  QPushButton* Button1;        // "&Atualizar agora"
  QLabel* lblstatus;
  QLabel* lblcontador;
  QLabel* Label3;
  QPushButton* Button3;  // "&Sair"
  ui::StatusBar* StatusBar1;
  // State images: green, green, blue, orange, red balls (indices 0 to 4).
  QList<QIcon> ImageList1;
  ui::Timer* Timer2;

  // The folder under which "\winrar\winrar.exe" is expected.
  std::string WinRarBase;
  // Size of the file being examined; 4294967295 when the server refused to say.
  uint32_t ExpectedSize = 0;
  // When the current transfer began.
  DateTime TransferStart;

  // The confirmation window, handed over by the program entry before this
  // window is shown: its Tag (1 = the operator confirmed) decides whether the
  // site is checked. From the hand-over this window owns it: the site check
  // frees it once the start was confirmed, the destructor otherwise.
  ui::Form* Confirmation = nullptr;

  // Closing timer: disables itself, then closes the window.
  void Timer2Timer(QObject* sender);

  // Label9's colour, as the update run tests it (green marks a site that passed).
  QColor Label9Color() const;
  void SetLabel9Color(const QColor& color);

 protected:
  // The site check.
  void FormShow() override;
  // Frees the data-access window.
  void FormClose() override;

 private:
  // A failed site check: the message, then Timer2 closes the window.
  void FailCheck(const QString& message);
  // Adds `alias` (bytes as read from the site file) as a checkable item of CheckListBox1.
  void AddAliasItem(const std::string& alias, bool checked);
};

// The program's main window.
extern Tfrmcorvoupdate* frmcorvoupdate;
