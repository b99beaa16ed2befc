#include "update/UpdateWindow.h"

#include <QHeaderView>
#include <fstream>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/UiService.h"
#include "platform/ui/UiText.h"
#include "scripts/AliasParam.h"
#include "scripts/DataAccessWindow.h"
#include "update/Glyphs.h"

Tfrmcorvoupdate* frmcorvoupdate = nullptr;

namespace {

// The site's alias: characters 15 to 44 of the site file's first line, trimmed.
std::string ReadSiteAlias(const std::string& siteFile) {
  std::ifstream in(platform::NativePath(siteFile), std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + siteFile + "\".");
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.size() < 15 ? std::string() : text::Trim(line.substr(14, 30));
}

// The folder before the first "(", trimmed ("" when there is none).
std::string WinRarFallbackBase(const std::string& base) {
  const size_t bracket = base.find('(');
  return bracket == std::string::npos ? std::string() : text::Trim(base.substr(0, bracket));
}

const QColor kNavy(0, 0, 128), kMaroon(128, 0, 0), kGreen(0, 128, 0);

constexpr const char* kExecutableName = "Doviru_Mirtel.exe";
constexpr const char* kWinRarPath = "\\winrar\\winrar.exe";
// Where an operator without WinRAR is sent to fetch it.
constexpr const char* kWinRarDownloadAddress = "http://www.quorvan.com.br/winrar.exe";

}  // namespace

Tfrmcorvoupdate::Tfrmcorvoupdate(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("frmcorvoupdate"));
  setWindowTitle(QString::fromUtf8("Atualização de Sistema"));
  SetCloseBoxOnly();  // a fixed dialog frame: no minimise or maximise box
  SetClientSize(909, 628);
  const QFont defaultFont = ui::MakeFont(QStringLiteral("MS Sans Serif"), 11);
  setFont(defaultFont);
  const QFont sansBold13 = ui::MakeFont(QStringLiteral("MS Sans Serif"), 13, true);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(0, 0, 909, 49);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  ui::SetBackground(*Panel1, Qt::white);

  Image1 = new QLabel(Panel1);
  Image1->setGeometry(872, 3, 32, 32);
  Image1->setPixmap(ui::HeaderPicture());

  Label1 = ui::PlainLabel(Panel1, {8, 2}, QStringLiteral("Quorvan Tarmelo"),
                          ui::MakeFont(QStringLiteral("MS Sans Serif"), 19, true), Qt::blue);
  Label2 =
      ui::PlainLabel(Panel1, {9, 27}, QString::fromUtf8("Atualização do Sistema"), sansBold13, Qt::black);

  Panel2 = new QFrame(this);
  Panel2->setGeometry(0, 50, 909, 578);
  Panel2->setFrameShape(QFrame::Panel);
  Panel2->setFrameShadow(QFrame::Raised);

  Image2 = new QLabel(Panel2);
  Image2->setGeometry(0, 0, 908, 550);
  Image2->setPixmap(ui::Backdrop(908, 550));

  Label5 = ui::PlainLabel(Panel2, {16, 18}, QStringLiteral("EXE PRINC."),
                          ui::MakeFont(QStringLiteral("Verdana"), 16), kNavy);
  Label9 = ui::PlainLabel(Panel2, {116, 19}, QStringLiteral("Label7"), sansBold13, Qt::red);
  Label10 = ui::PlainLabel(Panel2, {16, 105}, QStringLiteral("Base Matriz"),
                           ui::MakeFont(QStringLiteral("Verdana"), 15, true), kMaroon);
  Label10->hide();

  Memo3 = new QPlainTextEdit(Panel2);
  Memo3->setGeometry(7, 36, 886, 36);
  Memo3->setFont(ui::MakeFont(QStringLiteral("Courier New"), 13));
  Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo3->hide();

  TreeView3 = new QTreeWidget(Panel2);
  TreeView3->setGeometry(11, 36, 886, 35);
  TreeView3->setFont(ui::MakeFont(QStringLiteral("Courier New"), 13, true));
  TreeView3->setHeaderHidden(true);
  TreeView3->setIndentation(19);
  TreeView3->setRootIsDecorated(false);
  TreeView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView3->setIconSize(QSize(16, 16));

  CheckListBox1 = new QListWidget(Panel2);
  CheckListBox1->setGeometry(8, 124, 417, 97);
  CheckListBox1->hide();

  Gauge1 = new ui::Gauge(Panel2);
  Gauge1->setGeometry(11, 466, 884, 20);
  Gauge1->SetForeColor(Qt::yellow);
  Gauge1->SetProgress(0);

  ProgressBar1 = new QProgressBar(Panel2);
  ProgressBar1->setGeometry(13, 470, 880, 12);
  ProgressBar1->setRange(0, 55000);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();

  Button1 = new QPushButton(QStringLiteral("&Atualizar agora"), Panel2);
  Button1->setGeometry(11, 506, 182, 31);
  Button1->setFont(ui::MakeFont(QStringLiteral("Verdana"), 16, true));
  ui::SetTextColor(*Button1, Qt::black);
  Button1->setIcon(ui::GlyphIcon(ui::Glyph::Download, 20));
  // Enter presses the button that has the focus (the site check gives it to this one).
  Button1->setAutoDefault(true);

  lblstatus = ui::PlainLabel(Panel2, {206, 506}, QStringLiteral(" "), sansBold13, Qt::black);
  lblcontador = ui::PlainLabel(Panel2, {206, 526}, QStringLiteral(" "), defaultFont, Qt::black);
  Label3 = ui::PlainLabel(Panel2, {401, 526}, QStringLiteral(" "), defaultFont, Qt::black);

  Button3 = new QPushButton(QStringLiteral("&Sair"), Panel2);
  Button3->setGeometry(804, 506, 90, 31);
  Button3->setFont(ui::MakeFont(QStringLiteral("Verdana"), 19, true));
  ui::SetTextColor(*Button3, Qt::black);
  Button3->setIcon(ui::GlyphIcon(ui::Glyph::Quit, 20));
  Button3->setAutoDefault(true);

  StatusBar1 = new ui::StatusBar(Panel2);
  StatusBar1->setGeometry(1, 550, 907, 27);
  StatusBar1->AddPanel(50, QStringLiteral("CorvoUpdate"));

  ImageList1 = ui::StateBalls();

  Timer2 = new ui::Timer(this, 100);
  Timer2->OnTimer = [this](QObject* sender) { Timer2Timer(sender); };
}

Tfrmcorvoupdate::~Tfrmcorvoupdate() { delete Confirmation; }

QColor Tfrmcorvoupdate::Label9Color() const { return Label9->palette().color(QPalette::WindowText); }

void Tfrmcorvoupdate::SetLabel9Color(const QColor& color) { ui::SetTextColor(*Label9, color); }

void Tfrmcorvoupdate::Timer2Timer(QObject*) {
  Timer2->SetEnabled(false);
  Close();
}

void Tfrmcorvoupdate::FormClose() {
  delete aguarde;  // its destructor clears the slot
}

void Tfrmcorvoupdate::FailCheck(const QString& message) {
  ui::ShowMessage(message);
  Timer2->SetEnabled(true);
}

void Tfrmcorvoupdate::FormShow() {
  const bool confirmed = Confirmation && Confirmation->Tag == 1;

  // Without the Program Files folder nothing can be checked: say why and
  // close, rather than leave a window open that cannot run an update. An
  // operator who left the confirmation window is not troubled with it.
  try {
    WinRarBase = platform::GetProgramFilesDir();
  } catch (...) {
    if (confirmed) ui::ShowMessage(ui::ErrorText(std::current_exception()));
    Timer2->SetEnabled(true);
    return;
  }

  // The operator did not confirm: close at once, without any check.
  if (!confirmed) {
    Timer2->SetEnabled(true);
    return;
  }
  delete Confirmation;
  Confirmation = nullptr;

  // WinRAR: under the Program Files folder, or under the same folder without
  // its bracketed part ("C:\Program Files (x86)" -> "C:\Program Files").
  if (!platform::FileExists(WinRarBase + kWinRarPath)) WinRarBase = WinRarFallbackBase(WinRarBase);
  if (!platform::FileExists(WinRarBase + kWinRarPath)) {
    ui::ShowMessage(QString::fromUtf8("Arquivo ") + ui::FromNative(WinRarBase) +
                    QString::fromUtf8("\\winrar\\winrar.exe não encontrado.\r"
                                      "Favor fazer a instalação do Winrar Primeiro. "
                                      "Voce será redirecionado para o download."));
    platform::ShellOpen(kWinRarDownloadAddress);
    Timer2->SetEnabled(true);
    return;
  }

  ExpectedSize = 0;

  if (!platform::FileExists(kExecutableName)) {
    Button1->setEnabled(false);
    FailCheck(QString::fromUtf8(
        "Arquivo Doviru_Mirtel.exe não encontrado nesta pasta que você executou o atualiza_tarmelo.exe"));
    return;
  }

  std::string siteFile = "Sys_Info.INI";
  if (!platform::FileExists(siteFile)) siteFile = "..\\Sys_Info.INI";
  if (!platform::FileExists(siteFile)) {
    Button1->setEnabled(false);
    FailCheck(QString::fromUtf8("Arquivo ") + ui::FromNative(siteFile) +
              QString::fromUtf8(" não encontrado nesta pasta que você executou o atualiza_tarmelo.exe"));
    return;
  }

  Label9->setText(QString::fromUtf8(kExecutableName) + QString::fromUtf8(" - Será atualizado"));
  SetLabel9Color(kGreen);

  // A site file that cannot be read leaves nothing to update with: its error
  // is shown by the general error handler, and the window closes as after
  // every other failed check (a run without the data-access window could not
  // read its password).
  std::string alias;
  try {
    alias = ReadSiteAlias(siteFile);
  } catch (...) {
    ui::HandleException(std::current_exception());
    Timer2->SetEnabled(true);
    return;
  }

  CheckListBox1->clear();
  AddAliasItem(alias, false);

  delete aguarde;
  aguarde = new Taguarde(this);

  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const std::string path = GetAliasParam(alias, "SERVER NAME");
    const QString shownAlias = ui::FromNative(alias);
    if (path.empty()) {
      FailCheck(QString::fromUtf8("Alias ") + shownAlias + QString::fromUtf8(" do BDE não encontrado."));
      return;
    }
    aguarde->IBDatabase1.SetDatabaseName(path);
    try {
      aguarde->Database1.Open();
    } catch (...) {
      if (aguarde->Database1.Connected()) aguarde->Database1.Close();
      FailCheck(QString::fromUtf8("Conexão com o MYSQL da internet não localizado."));
      return;
    }
    try {
      aguarde->IBDatabase1.Open();
    } catch (...) {
      if (aguarde->Database1.Connected()) aguarde->Database1.Close();
      if (aguarde->IBDatabase1.Connected()) aguarde->IBDatabase1.Close();
      FailCheck(QString::fromUtf8("Alias ") + shownAlias +
                QString::fromUtf8(" encontrado, mas arquivo apontado por ele ") + ui::FromNative(path) +
                QString::fromUtf8(" não foi encontrado."));
      return;
    }
    aguarde->IBDatabase1.Close();
    CheckListBox1->item(i)->setCheckState(Qt::Checked);
  }

  // The site passed; the central connection stays open for the run.
  CheckListBox1->clear();
  StatusBar1->SetPanelText(0, QString::fromUtf8("Clique em Atualizar agora ou pressione <ENTER>."));
  Button1->setFocus();
}

void Tfrmcorvoupdate::AddAliasItem(const std::string& alias, bool checked) {
  auto* item = new QListWidgetItem(ui::FromNative(alias), CheckListBox1);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
