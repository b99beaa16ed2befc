#pragma once
// The confirmation window. The operator confirms, by ticking both boxes and
// pressing "&Continuar  ", that every copy of the application here and on the
// terminals is closed; Tag becomes 1 only then. If the working folder holds a
// file (or folder) whose name starts with SCRIPT_ERRO, left by a failed
// database script, the window reports it in the notice window instead and
// closes with Tag 0.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "controls/Label3D.h"
#include "controls/NetGradient.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

class TForm1 : public ui::Form {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* owner = nullptr);
  // Clears the program-wide slot when it holds this window.
  ~TForm1() override;

  TNetGradient* NetGradient1;
  TmyLabel3D* myLabel3d1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QCheckBox* CheckBox1;
  QPushButton* BitBtn1;
  QPushButton* Button3;
  QCheckBox* CheckBox2;
  ui::Timer* Timer1;

  // Enables Continue exactly when both boxes are ticked (both boxes' handler).
  void CheckBox1Click(QObject* sender);
  // Continue: Tag 1, then close.
  void BitBtn1Click(QObject* sender);
  // Quit: close with Tag left at 0.
  void Button3Click(QObject* sender);
  // Shows the pending notice once, then closes this window.
  void Timer1Timer(QObject* sender);

  // Appends to `list` the names in the current folder that match the Windows
  // wildcard `mask` (folders included, names starting with '.' left out) and
  // sorts the list without regard to case, in the user's locale.
  void ListMatchingFiles(const QString& mask, QStringList& list);

 protected:
  // The leftover-script check: with a SCRIPT_ERRO* entry in the folder, the
  // notice is prepared here and shown 100 ms later by Timer1.
  void FormShow() override;
};

// The confirmation window of this run. Created without an owner by the
// program entry, which hands it to the update window; that window frees it
// (once the start was confirmed, or with itself), and the slot clears itself.
extern TForm1* Form1;
