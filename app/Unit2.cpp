/*
 * Builds the script-error notice window. It has a maroon gradient backdrop shifted so that only
 * part of it shows, a yellow raised warning shrunk to fit, a fixed one-line label for the saved
 * file name, and a "Cont.." button that closes the window.
 */
#include "app/Unit2.h"

#include "app/ControlSetup.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Glyphs.h"

// Starts null; code that creates a notice stores it here.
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
  // The shift means the window shows columns 88 to 913 and rows 344 to 609. That is 914 - 88 = 826
  // by 610 - 344 = 266, exactly the client size.
  NetGradient1->setGeometry(-88, -344, 914, 610);
  NetGradient1->SetBeginColor(clMaroon);
  NetGradient1->SetEndColor(clBtnFace);
  NetGradient1->SetFillDirection(fdLeftToRight);
  // The gradient fades from maroon into the button face in 255 bands, left to right.
  NetGradient1->SetNumberOfColors(255);
  NetGradient1->SetFont(ControlFont("MS Sans Serif", 11, fsBold, clWindowText));
  NetGradient1->SetCaption(QStringLiteral(" "));
  NetGradient1->SetTextLeft(12);
  NetGradient1->SetTextTop(5);

  myLabel3d1 = new TmyLabel3D(this);
  // Auto-size is turned off before setGeometry, so later font and caption changes keep the
  // rectangle fixed.
  myLabel3d1->SetAutoSize(false);  // the window fixes the label's rectangle
  myLabel3d1->setGeometry(96, 0, 635, 234);
  // The label starts at 64 pixels; ShrinkToFit below lowers it if the wrapped caption overflows.
  myLabel3d1->SetFont(ControlFont("Verdana", 64, fsBold, clYellow));
  myLabel3d1->SetTextStyle(tsRaised);
  // The raised style draws a copy in the border colour one pixel right of and below the face.
  myLabel3d1->SetShift(1);
  myLabel3d1->SetAlignment(taCenter);
  myLabel3d1->SetWordWrap(true);
  myLabel3d1->SetTransparent(true);
  myLabel3d1->SetColor(clBlack);
  myLabel3d1->SetBorder(false);
  // With the frame off, red is used only as the colour of the raised copy.
  myLabel3d1->SetBorderColor(clRed);
  myLabel3d1->SetBorderPenStyle(psSolid);
  myLabel3d1->SetBorderType(btDefault);
  myLabel3d1->SetEscapement(0);
  myLabel3d1->SetLabelStyle(lsDefault);
  myLabel3d1->SetEllipsesStyle(esNone);
  myLabel3d1->SetCaption(QStringLiteral("ERRO DE SCRIPT AVISAR QUORVAN SISTEMAS"));
  // Runs last, once the caption and font it measures are set.
  ShrinkToFit(*myLabel3d1);

  // Fixed size: a long file name is centred on one line and cut at the edges;
  // the label neither wraps nor grows.
  Label1 = new QLabel(this);
  Label1->setGeometry(8, 239, 716, 16);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(false);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setFont(ui::MakeFont(QStringLiteral("Verdana"), 13, true));
  ui::SetTextColor(*Label1, Qt::black);
  // This is placeholder text; callers replace it with the prefix followed by the file name.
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
