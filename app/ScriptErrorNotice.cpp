#include "app/ScriptErrorNotice.h"

#include "app/ControlSetup.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Fonts.h"
#include "update/Glyphs.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Erro"));
  SetCloseBoxOnly();
  SetClientSize(826, 266);
  setFont(ui::MakeFont(QStringLiteral("MS Sans Serif"), 11));

  // Wider than the window and shifted up and left: the window shows the
  // columns from 88 onward of a 914-pixel gradient.
  NetGradient1 = new TNetGradient(this);
  SetUpBackdrop(*NetGradient1, QRect(-88, -344, 914, 610), clMaroon);

  myLabel3d1 = new TmyLabel3D(this);
  SetUpWarningLabel(*myLabel3d1, QRect(96, 0, 635, 234), 64, clYellow,
                    QStringLiteral("ERRO DE SCRIPT AVISAR QUORVAN SISTEMAS"));

  // Fixed size: a long file name is centred on one line and cut at the edges;
  // the label neither wraps nor grows.
  Label1 = new QLabel(this);
  Label1->setGeometry(8, 239, 716, 16);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(false);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setFont(ui::MakeFont(QStringLiteral("Verdana"), 13, true));
  ui::SetTextColor(*Label1, Qt::black);
  Label1->setText(QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO:"));

  Button3 = new QPushButton(QStringLiteral("&Cont.."), this);
  Button3->setGeometry(728, 236, 94, 26);
  Button3->setFont(ui::MakeFont(QStringLiteral("Verdana"), 19, true));
  ui::SetTextColor(*Button3, Qt::black);
  Button3->setIcon(ui::GlyphIcon(ui::Glyph::Confirm, 16));
  Button3->setAutoDefault(true);
  connect(Button3, &QPushButton::clicked, this, ui::Guarded([this] { Button3Click(Button3); }));
}

void TForm2::Button3Click(QObject*) { Close(); }
