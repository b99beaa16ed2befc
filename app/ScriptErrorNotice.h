#pragma once
// The script-error notice: tells the operator that a database script failed
// and that the maker must be told. Callers create it, write the saved script
// file's name into Label1, show it modally, and free it.

#include <QLabel>
#include <QPushButton>

#include "controls/Label3D.h"
#include "controls/NetGradient.h"
#include "platform/ui/Form.h"

class TForm2 : public ui::Form {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner = nullptr);

  TNetGradient* NetGradient1;
  TmyLabel3D* myLabel3d1;
  QLabel* Label1;  // fixed size, one centred line: "SCRIPT EM EXECUÇÃO SALVO: " + file name
  QPushButton* Button3;

  void Button3Click(QObject* sender);
};

// The one notice window of the program; whoever creates a notice stores it
// here and frees it (and clears the slot) after showing it.
extern TForm2* Form2;
