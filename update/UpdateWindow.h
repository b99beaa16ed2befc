#pragma once
// The main update window. Its show handler checks the site (confirmation,
// WinRAR, the executable, Sys_Info.INI, the site and central databases);
// every failed check shows a message and arms Timer2, which closes the window
// (and so ends the program) 100 ms later. "&Atualizar agora" runs the update
// through the engine of update/UpdateRun.h, which reports to this window; the
// labels, gauge and status bar show how a run goes.

#include <QCheckBox>
#include <QElapsedTimer>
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
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "update/ExecutableSwap.h"
#include "update/TransferProgress.h"
#include "update/UpdateRun.h"
#include "update/ftp/IdFTP.h"

class Tfrmcorvoupdate : public ui::Form, public UpdateRunObserver {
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
  QListWidget* CheckListBox1;  // hidden; the site alias (checked: to synchronize)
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
  // The FTP client of the update run: passive, its status and work events
  // shown by the four handlers below.
  TIdFTP ftpupdate;

  // The folder under which "\winrar\winrar.exe" is expected.
  std::string WinRarBase;
  // How a run replaces the executable. Its operating-system calls are
  // members, so a test can make the deletion of a locked executable fail
  // without touching permissions; every run uses this one.
  ExecutableSwap Swap;
  // Size of the file being examined; 4294967295 when the server refused to say.
  uint32_t ExpectedSize = 0;
  // When the current transfer began, and its last rate (TransferStart, TransferRate).
  TransferProgress Transfer;

  // The confirmation window, handed over by the program entry before this
  // window is shown: its Tag (1 = the operator confirmed) decides whether the
  // site is checked. From the hand-over this window owns it: the site check
  // frees it once the start was confirmed, the destructor otherwise.
  ui::Form* Confirmation = nullptr;

  // Closing timer: disables itself, then closes the window.
  void Timer2Timer(QObject* sender);

  // "&Atualizar agora": "Conectado no FTP" while the client is connected;
  // otherwise the run, with Button1 disabled. An error the run lets through
  // goes to the general error handler and leaves Button1 disabled. After a
  // run without errors the site's scripts are synchronized.
  void batualizarClick(QObject* sender);
  // "&Sair": disconnects and closes. During a run (the click arrives while a
  // work event processes pending events) it only asks the run to stop: the
  // transfer under way fails at its next work event, and the window closes
  // once the run has returned, so nothing is freed under it.
  void bfecharClick(QObject* sender);

  // The FTP client's events (handlers of ftpupdate).
  void ftpupdateStatus(TIdComponent* sender, TIdStatus status, const std::string& statusText);
  void ftpupdateWorkBegin(TIdComponent* sender, TWorkMode mode, int64_t countMax);
  void ftpupdateWork(TIdComponent* sender, TWorkMode mode, int64_t count);
  void ftpupdateWorkEnd(TIdComponent* sender, TWorkMode mode);

  // The tree item's state (1 current, 3 downloading, 4 differs or failed), -1 when none.
  int TreeItemState(int index) const;
  // How often, at most, a work event processes pending events (milliseconds;
  // 0: at every event). A work event comes with every 32 KiB block, over
  // 2000 for a 64 MiB file; every 50 ms keeps the window live and "&Sair"
  // prompt without slowing a fast download (tools/bench-window).
  int PumpIntervalMs = 50;

  // UpdateRunObserver: what the run shows.
  void ListingReceived(const std::vector<std::string>& lines) override;
  void TreeItemAdded(const std::string& rawLine) override;
  void TreeItemStateChanged(int index, int stateIndex) override;
  void CurrentNameChanged(const std::string& name) override;
  void ExpectedSizeChanged(uint32_t size) override;
  void FileFailed(const std::string& message) override;
  void ConnectFailed(const std::string& message) override;
  void OperatorMessage(const std::string& message) override;
  void RunEnded() override;
  void Verdict(const std::string& text, bool withErrors) override;

  // Label9's colour, as the update run tests it (green marks a site that passed).
  QColor Label9Color() const;
  void SetLabel9Color(const QColor& color);

 protected:
  // The site check.
  void FormShow() override;
  // Frees the data-access window.
  void FormClose() override;
  // A close during a run (close box) waits for the run, as "&Sair" does.
  void closeEvent(QCloseEvent* event) override;

 private:
  // A failed site check: the message, then Timer2 closes the window.
  void FailCheck(const QString& message);
  // Adds `alias` (bytes as read from the site file) as a checkable item of CheckListBox1.
  void AddAliasItem(const std::string& alias, bool checked);
  // After a run without errors: the site's alias, read again from the site
  // file, becomes the only checked item of CheckListBox1, and the data-access
  // window is shown over this one; its timer starts the synchronization.
  void StartScriptSynchronization();
  // The central table's scrambled FTP password (column senha_ftp or senha_ftp2).
  std::string ReadScrambledPassword(const std::string& column);
  void ResetGauge();
  // Once "&Sair" was pressed during the run: ends the read under way (see .cpp).
  void StopIfLeaving();

  std::string siteFile_;         // the site file the check found
  bool running_ = false;         // a run is under way
  bool closeRequested_ = false;  // "&Sair" (or the close box) during the run
  bool lastRunFailed_ = false;   // the verdict of the last run
  QElapsedTimer lastPump_;       // when a work event last processed pending events
};

// The program's main window.
extern Tfrmcorvoupdate* frmcorvoupdate;
