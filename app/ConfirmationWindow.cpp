/*
 * Builds the update confirmation window and decides its outcome through Tag. Continue starts
 * disabled, and the two boxes' shared handler enables it only while both are ticked. Continue sets
 * Tag to 1 before closing, while Quit closes without touching Tag. When the window is shown,
 * FormShow looks for SCRIPT_ERRO* entries in the current folder. If there is one, it prepares the
 * notice in Form2 with the first name in sorted order and starts Timer1, whose tick hides this
 * window, shows and frees the notice, and closes.
 */
#include "app/ConfirmationWindow.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <string>

#include "app/ControlSetup.h"
#include "app/ScriptErrorNotice.h"
#include "platform/Files.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/UiText.h"
#include "update/Glyphs.h"

// Starts null; the destructor empties it again only when it still points at the window being
// destroyed.
TForm1* Form1 = nullptr;

namespace {

// The backdrop's left edge, behind the boxes; the boxes are filled with it too.
constexpr TColor kBackdropBegin = clOlive;

// The caption is a single space, so the sentence stays in its own label. The fill uses the
// backdrop's begin colour, so the box blends into the gradient's left edge.
QCheckBox* BlankCheckBox(QWidget* parent, const QRect& bounds) {
  auto* box = new QCheckBox(QStringLiteral(" "), parent);
  box->setGeometry(bounds);
  ui::SetBackground(*box, ToQColor(kBackdropBegin));
  return box;
}

}  // namespace

TForm1::TForm1(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8("Atualização"));
  SetClientSize(905, 610);
  setFont(ui::MakeFont(QStringLiteral("MS Sans Serif"), 11));

  NetGradient1 = new TNetGradient(this);
  // The backdrop is 906 pixels wide, one pixel wider than the 905-pixel client area, so it covers
  // the whole window.
  SetUpBackdrop(*NetGradient1, QRect(0, 0, 906, 610), kBackdropBegin);

  myLabel3d1 = new TmyLabel3D(this);
  // The label starts at 73 pixels. SetUpWarningLabel shrinks it until the wrapped caption fits the
  // 889 x 528 rectangle.
  SetUpWarningLabel(
      *myLabel3d1, QRect(6, 26, 889, 528), 73, clWhite,
      QString::fromUtf8("FECHE TODOS OS APLICATIVOS ANTES DE FAZER A ATUALIZAÇÃO *inclusive os terminais**"));

  // The sentences beside the boxes are separate labels: clicking them does not
  // tick a box.
  const QFont sentence = ui::MakeFont(QStringLiteral("Verdana"), 16, true);
  Label1 = ui::PlainLabel(this, {57, 560}, QStringLiteral("Todos Aplicativos locais foram fechados"),
                          sentence, Qt::black);
  Label2 = ui::PlainLabel(this, {424, 0}, QStringLiteral("Quorvan Tarmelo"),
                          ui::MakeFont(QStringLiteral("Verdana"), 32, true, true), QColor(106, 106, 106));
  Label3 = ui::PlainLabel(this, {57, 583}, QStringLiteral("Em todos os terminais os Sistemas foram fechados"),
                          sentence, Qt::black);

  // Sits at the same height as Label1 (y 560), 3 pixels to the left of the sentence at x 57.
  CheckBox1 = BlankCheckBox(this, QRect(39, 560, 15, 17));

  BitBtn1 = new QPushButton(QStringLiteral("&Continuar  "), this);
  BitBtn1->setGeometry(629, 567, 139, 38);
  BitBtn1->setFont(sentence);
  BitBtn1->setIcon(ui::GlyphIcon(ui::Glyph::Continue));
  BitBtn1->setLayoutDirection(Qt::RightToLeft);  // the picture stands right of the text
  BitBtn1->setAutoDefault(true);                 // Enter presses the focused button; no button is the default
  // Only CheckBox1Click enables this button, and only when both boxes are ticked.
  BitBtn1->setEnabled(false);

  Button3 = new QPushButton(QStringLiteral("&Sair"), this);
  Button3->setGeometry(794, 567, 90, 38);
  Button3->setFont(ui::MakeFont(QStringLiteral("Verdana"), 19, true));
  ui::SetTextColor(*Button3, Qt::black);
  Button3->setIcon(ui::GlyphIcon(ui::Glyph::Quit));
  Button3->setAutoDefault(true);

  // Pairs with Label3 at y 583.
  CheckBox2 = BlankCheckBox(this, QRect(39, 583, 15, 17));

  Timer1 = new ui::Timer(this, 100);
  Timer1->OnTimer = [this](QObject* sender) { Timer1Timer(sender); };

  setTabOrder(CheckBox1, CheckBox2);
  setTabOrder(CheckBox2, BitBtn1);
  setTabOrder(BitBtn1, Button3);

  // A box's state changes by a click, the space bar or the program alike.
  connect(CheckBox1, &QCheckBox::toggled, this, ui::Guarded([this] { CheckBox1Click(CheckBox1); }));
  // Both boxes share one handler. It reads both states, so it does not matter which box fired.
  connect(CheckBox2, &QCheckBox::toggled, this, ui::Guarded([this] { CheckBox1Click(CheckBox2); }));
  connect(BitBtn1, &QPushButton::clicked, this, ui::Guarded([this] { BitBtn1Click(BitBtn1); }));
  connect(Button3, &QPushButton::clicked, this, ui::Guarded([this] { Button3Click(Button3); }));
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::CheckBox1Click(QObject*) {
  // For example, with only CheckBox1 ticked the button stays disabled, and unticking either box
  // disables it again.
  BitBtn1->setEnabled(CheckBox1->isChecked() && CheckBox2->isChecked());
}

void TForm1::BitBtn1Click(QObject*) {
  // Tag must be set before Close, because the caller reads it once the modal run returns.
  Tag = 1;
  Close();
}

void TForm1::Button3Click(QObject*) { Close(); }

void TForm1::ListMatchingFiles(const QString& mask, QStringList& list) {
  platform::FileSearch search;
  platform::SearchRec rec;
  // A folder that cannot be searched gives no entry at all, like an empty one.
  int result = search.FindFirst(ui::ToNative(mask), platform::faAnyFile, rec);
  // Any result other than success ends the loop, whether it means no more entries or an error.
  while (result == platform::kSearchOk) {
    // Skips empty names and any name beginning with '.', which includes the "." and ".." entries.
    if (!rec.Name.empty() && rec.Name[0] != '.') list.append(ui::FromNative(rec.Name));
    result = search.FindNext(rec);
  }
  // The search is closed even when FindFirst found nothing.
  search.FindClose();

  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The sort covers entries that were already in the list as well as the new ones. Because it is
  // stable, names the collator treats as equal keep their search order.
  std::stable_sort(list.begin(), list.end(),
                   [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

void TForm1::FormShow() {
  QStringList names;
  ListMatchingFiles(QStringLiteral("SCRIPT_ERRO*.*"), names);
  // With no leftover entry, nothing happens here and the window waits for the operator.
  if (names.isEmpty()) return;
  // The notice is not shown from inside the show handler. The timer runs it after the show has
  // finished.
  Timer1->SetEnabled(true);
  Form2 = new TForm2(this);
  // The name used is the first in sorted order. For example, with SCRIPT_ERRO_b.sql and
  // script_erro_A.sql present, the notice names script_erro_A.sql.
  Form2->Label1->setText(QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: ") + names.first());
}

void TForm1::Timer1Timer(QObject*) {
  Timer1->SetEnabled(false);
  // Hiding first leaves only the notice on screen while it runs modally.
  hide();
  if (Form2) {
    Form2->ShowModal();
    // The notice is freed and its global slot cleared, so Form2 never points at a deleted window.
    delete Form2;
    Form2 = nullptr;
  }
  // Closes without setting Tag, so this path never confirms the start.
  Close();
}
