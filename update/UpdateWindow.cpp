#include "update/UpdateWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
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
#include "update/SiteFiles.h"

Tfrmcorvoupdate* frmcorvoupdate = nullptr;

namespace {

// Raised by a work or idle event once the operator asked to leave: the read
// under way fails with it and the run ends.
class ERunCancelled : public std::runtime_error {
 public:
  ERunCancelled() : std::runtime_error("Update cancelled by the operator.") {}
};

// The central database could not be read for the FTP password (the
// connection the site check opened broke, the server went away): the run
// ends before anything is fetched, with the check's own words for it.
class ECentralUnavailable : public std::runtime_error {
 public:
  explicit ECentralUnavailable(const QString& text)
      : std::runtime_error("Central database unavailable."), Text(text) {}
  QString Text;
};

const QColor kNavy(0, 0, 128), kMaroon(128, 0, 0), kGreen(0, 128, 0);

constexpr const char* kExecutableName = "Doviru_Mirtel.exe";
// What the operator reads when the central database cannot be reached.
constexpr const char* kCentralUnreachable = "Conexão com o MYSQL da internet não localizado.";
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

  connect(Button1, &QPushButton::clicked, this, ui::Guarded([this] { batualizarClick(Button1); }));
  connect(Button3, &QPushButton::clicked, this, ui::Guarded([this] { bfecharClick(Button3); }));

  ftpupdate.Passive = true;
  ftpupdate.ReadTimeout = 0;
  ftpupdate.MaxLineAction = maException;
  ftpupdate.ProxySettings.ProxyType = fpcmNone;
  // The handlers run inside the client's calls; what they let through fails
  // the transfer, as any transfer error does.
  ftpupdate.OnStatus = [this](TIdComponent* sender, TIdStatus status, const std::string& text) {
    ftpupdateStatus(sender, status, text);
  };
  ftpupdate.OnWorkBegin = [this](TIdComponent* sender, TWorkMode mode, int64_t countMax) {
    ftpupdateWorkBegin(sender, mode, countMax);
  };
  ftpupdate.OnWork = [this](TIdComponent* sender, TWorkMode mode, int64_t count) {
    ftpupdateWork(sender, mode, count);
  };
  ftpupdate.OnWorkEnd = [this](TIdComponent* sender, TWorkMode mode) { ftpupdateWorkEnd(sender, mode); };
  // While the server is silent the window stays alive, and "&Sair" ends the wait.
  ftpupdate.OnWaiting = [this](TIdComponent*) {
    ui::Ui().ProcessMessages();
    StopIfLeaving();
  };
}

Tfrmcorvoupdate::~Tfrmcorvoupdate() { delete Confirmation; }

QColor Tfrmcorvoupdate::Label9Color() const { return Label9->palette().color(QPalette::WindowText); }

void Tfrmcorvoupdate::SetLabel9Color(const QColor& color) { ui::SetTextColor(*Label9, color); }

void Tfrmcorvoupdate::Timer2Timer(QObject*) {
  Timer2->SetEnabled(false);
  Close();
}

void Tfrmcorvoupdate::closeEvent(QCloseEvent* event) {
  if (running_) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  ui::Form::closeEvent(event);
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
  WinRarBase = FindWinRarBase(WinRarBase);
  if (!platform::FileExists(WinRarPath(WinRarBase))) {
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

  siteFile_ = SiteFileName();
  const std::string& siteFile = siteFile_;
  if (!platform::FileExists(siteFile)) {
    Button1->setEnabled(false);
    FailCheck(QString::fromUtf8("Arquivo ") + ui::FromNative(siteFile) +
              QString::fromUtf8(" não encontrado nesta pasta que você executou o atualiza_tarmelo.exe"));
    return;
  }

  ui::SetCaption(*Label9, QString::fromUtf8(kExecutableName) + QString::fromUtf8(" - Será atualizado"));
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
  aguarde->CheckedAliases = [this] {
    std::vector<std::string> aliases;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
      const QListWidgetItem* item = CheckListBox1->item(i);
      if (item->checkState() == Qt::Checked) aliases.push_back(ui::ToAnsi(item->text()));
    }
    return aliases;
  };

  // Each alias of the list, as read (the items show it converted); there is one.
  const std::vector<std::string> aliases{alias};
  for (size_t i = 0; i < aliases.size(); ++i) {
    const std::string path = GetAliasParam(aliases[i], "SERVER NAME");
    if (path.empty()) {
      FailCheck(QString::fromUtf8("Alias ") + ui::FromNative(aliases[i]) +
                QString::fromUtf8(" do BDE não encontrado."));
      return;
    }
    aguarde->IBDatabase1.SetDatabaseName(path);
    try {
      aguarde->Database1.Open();
    } catch (...) {
      aguarde->CloseDatabases();
      FailCheck(QString::fromUtf8(kCentralUnreachable));
      return;
    }
    try {
      aguarde->IBDatabase1.Open();
    } catch (...) {
      aguarde->CloseDatabases();
      FailCheck(SiteDatabaseNotFoundText(aliases[i], path));
      return;
    }
    aguarde->IBDatabase1.Close();
    CheckListBox1->item(static_cast<int>(i))->setCheckState(Qt::Checked);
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

// ---- The update run -------------------------------------------------------

void Tfrmcorvoupdate::batualizarClick(QObject*) {
  if (running_) return;  // a click that slipped in while the run processed events
  if (ftpupdate.IsConnected()) {
    ui::ShowMessage(QString::fromUtf8("Conectado no FTP"));
    return;
  }
  Button1->setEnabled(false);
  ui::SetCaption(*lblstatus, QStringLiteral(" "));
  TreeView3->clear();
  lastRunFailed_ = true;

  UpdateRunSite site;
  site.ExecutableName = Label9->text().section(QString::fromUtf8(" - Será"), 0, 0).toStdString();
  site.SiteChecked = Label9Color() == kGreen;
  site.WinRarBase = WinRarBase;
  UpdateRun run(
      ftpupdate, *this, [this](const std::string& column) { return ReadScrambledPassword(column); }, Swap);

  running_ = true;
  closeRequested_ = false;
  try {
    run.Run(site);
  } catch (const ECentralUnavailable& e) {
    running_ = false;
    if (!closeRequested_) {
      // As after any error the run lets through, Button1 stays disabled.
      ui::Ui().ShowMessage(ui::ApplicationTitle(), e.Text, ui::MessageIcon::Error);
      return;
    }
  } catch (...) {
    running_ = false;
    // Leaving was asked for: the error is the cancelled run's, not news.
    if (!closeRequested_) throw;
  }
  running_ = false;

  if (closeRequested_) {
    closeRequested_ = false;
    if (ftpupdate.IsConnected()) ftpupdate.Disconnect();
    Close();
    return;
  }
  Button1->setEnabled(true);
  if (!lastRunFailed_) StartScriptSynchronization();
}

void Tfrmcorvoupdate::bfecharClick(QObject*) {
  if (running_) {
    closeRequested_ = true;
    return;
  }
  if (ftpupdate.IsConnected()) ftpupdate.Disconnect();
  Close();
}

std::string Tfrmcorvoupdate::ReadScrambledPassword(const std::string& column) {
  if (!aguarde) throw std::runtime_error("The central database is not open.");
  TQuery& query = aguarde->Query3;
  query.SQL().clear();
  query.SQL().push_back("select " + column + " from principal");
  try {
    query.Open();
    const std::string scrambled = query.FieldByName(column).AsString();
    query.Close();
    return scrambled;
  } catch (...) {
    // The operator reads that the central database is out of reach; the
    // database's own message follows for whoever supports the site.
    throw ECentralUnavailable(QString::fromUtf8(kCentralUnreachable) + QLatin1Char('\r') +
                              ui::ErrorText(std::current_exception()));
  }
}

void Tfrmcorvoupdate::StartScriptSynchronization() {
  if (!aguarde) return;
  CheckListBox1->clear();
  AddAliasItem(ReadSiteAlias(siteFile_), true);
  aguarde->show();
}

void Tfrmcorvoupdate::ResetGauge() {
  Gauge1->SetProgress(0);
  Gauge1->SetMaxValue(100);
  ProgressBar1->hide();
  Gauge1->show();
}

// ---- Progress handlers ----------------------------------------------------

void Tfrmcorvoupdate::ftpupdateStatus(TIdComponent*, TIdStatus status, const std::string& statusText) {
  StatusBar1->SetPanelText(0, ui::FromNative(StatusPanelText(status, statusText)));
  if (status == hsDisconnected) {
    ResetGauge();
    Gauge1->SetForeColor(Qt::yellow);
    Gauge1->repaint();
  }
  repaint();
}

void Tfrmcorvoupdate::ftpupdateWorkBegin(TIdComponent*, TWorkMode, int64_t) {
  Transfer.Begin(DateTime::Now());
  lastPump_.invalidate();  // the first event of a transfer shows at once
}

void Tfrmcorvoupdate::StopIfLeaving() {
  if (!closeRequested_) return;
  // The event comes from inside a read, of the control or of a data
  // connection; both may close the control connection there, and the rest of
  // the run then fails at once. The read under way ends with the error.
  ftpupdate.Disconnect();
  throw ERunCancelled();
}

void Tfrmcorvoupdate::ftpupdateWork(TIdComponent*, TWorkMode, int64_t count) {
  const WorkTexts texts = Transfer.Work(count, ExpectedSize, DateTime::Now(), platform::UserFormatSettings());
  lblcontador->setText(ui::FromNative(texts.Counter));
  lblstatus->setText(ui::FromNative(texts.Status));
  // A work event comes with every 32 KiB block; processing events for each
  // one would cost a fast download more than the transfer itself. The labels
  // are shown only then, so that is also when they take their texts' size.
  if (!lastPump_.isValid() || lastPump_.elapsed() >= PumpIntervalMs) {
    lblcontador->adjustSize();
    lblstatus->adjustSize();
    ui::Ui().ProcessMessages();
    lastPump_.start();
  }
  StopIfLeaving();
  Gauge1->SetProgress(texts.Gauge);
}

void Tfrmcorvoupdate::ftpupdateWorkEnd(TIdComponent*, TWorkMode mode) {
  ui::SetCaption(*lblstatus, ui::FromNative(WorkEndStatus(mode)));
  ui::SetCaption(*lblcontador, ui::FromNative(WorkEndCounter(ExpectedSize, platform::UserFormatSettings())));
}

// ---- What the run shows ---------------------------------------------------

void Tfrmcorvoupdate::ListingReceived(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const std::string& line : lines) shown << ui::FromNative(line);
  Memo3->setPlainText(shown.join(QLatin1Char('\n')));
  Memo3->repaint();
}

void Tfrmcorvoupdate::TreeItemAdded(const std::string& rawLine) {
  new QTreeWidgetItem(TreeView3, QStringList{ui::FromNative(rawLine)});
}

void Tfrmcorvoupdate::TreeItemStateChanged(int index, int stateIndex) {
  QTreeWidgetItem* item = TreeView3->topLevelItem(index);
  if (!item || stateIndex < 0 || stateIndex >= ImageList1.size()) return;
  item->setIcon(0, ImageList1[stateIndex]);
  item->setData(0, Qt::UserRole, stateIndex);
  TreeView3->repaint();
}

int Tfrmcorvoupdate::TreeItemState(int index) const {
  const QTreeWidgetItem* item = TreeView3->topLevelItem(index);
  if (!item) return -1;
  const QVariant state = item->data(0, Qt::UserRole);
  return state.isValid() ? state.toInt() : -1;
}

void Tfrmcorvoupdate::CurrentNameChanged(const std::string& name) {
  ui::SetCaption(*Label3, ui::FromNative(name));
}

void Tfrmcorvoupdate::ExpectedSizeChanged(uint32_t size) { ExpectedSize = size; }

void Tfrmcorvoupdate::FileFailed(const std::string& message) {
  if (closeRequested_) return;  // the files after a cancelled transfer fail for that reason alone
  ui::Ui().ShowMessage(QStringLiteral("Information"), ui::FromNative(message), ui::MessageIcon::Information);
}

void Tfrmcorvoupdate::ConnectFailed(const std::string& message) {
  if (closeRequested_) return;  // the operator left while the server kept silent
  ui::ShowMessage(ui::FromNative(message));
  // The program ends here: the databases are detached first, so that the
  // engine is not left with open attachments.
  if (aguarde) aguarde->CloseDatabases();
  ui::Ui().ExitProcess(2);
}

void Tfrmcorvoupdate::OperatorMessage(const std::string& message) {
  ui::ShowMessage(ui::FromNative(message));
}

void Tfrmcorvoupdate::RunEnded() {
  ResetGauge();
  Gauge1->repaint();
}

void Tfrmcorvoupdate::Verdict(const std::string& text, bool withErrors) {
  lastRunFailed_ = withErrors;
  ui::SetCaption(*lblstatus, ui::FromNative(text));
  lblcontador->clear();
  Label3->clear();
}
