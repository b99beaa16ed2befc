#include "scripts/DataAccessWindow.h"

#include <exception>

#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/UiService.h"
#include "platform/ui/UiText.h"
#include "scripts/ScriptSync.h"
#include "scripts/Unscramble.h"

Taguarde* aguarde = nullptr;
std::function<void(QWidget* owner, const std::string& fileName)> ShowScriptErrorNotice;

namespace {

// The central database's login, kept only in scrambled form (see
// the README, "The central database login", for how to set them).
constexpr const char* kCentralUser = "3LX[_XLNW][JU";
constexpr const char* kCentralPassword = "1f6qwu7o0U6y4g3g";

// The window's side of a run: the progress bar and the notice.
class WindowObserver : public ScriptSyncObserver {
 public:
  explicit WindowObserver(Taguarde& window) : window_(window) {}
  void ProgressChanged(int position) override {
    window_.pb1->setValue(position);
    window_.pb1->repaint();
  }
  void ScriptFailed(const std::string& fileName) override {
    window_.Tag = 1;
    if (ShowScriptErrorNotice) ShowScriptErrorNotice(&window_, fileName);
  }

 private:
  Taguarde& window_;
};

}  // namespace

Taguarde::Taguarde(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("aguarde"));
  setWindowTitle(QStringLiteral("Aviso"));
  setWindowFlag(Qt::FramelessWindowHint, true);
  SetClientSize(183, 90);
  setFont(ui::MakeFont(QStringLiteral("MS Sans Serif"), 11));

  Shape1 = new QFrame(this);
  Shape1->setGeometry(0, 0, 183, 90);
  ui::SetBackground(*Shape1, Qt::black);

  Bevel1 = new QFrame(this);
  Bevel1->setGeometry(0, 0, 183, 37);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

  AGUARDE = new QLabel(QStringLiteral("Aguarde..."), this);
  AGUARDE->setGeometry(0, 9, 183, 20);
  AGUARDE->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  AGUARDE->setFont(ui::MakeFont(QStringLiteral("Verdana"), 15, true));
  ui::SetTextColor(*AGUARDE,
                   QColor(0xFF, 0xFF, 0xF2));  // colour value 15925247 ($F2FFFF, blue in the high byte)

  Label1 = new QLabel(QStringLiteral("Verificando Scripts"), this);
  Label1->setGeometry(0, 45, 183, 16);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  Label1->setFont(ui::MakeFont(QStringLiteral("MS Sans Serif"), 11));
  ui::SetTextColor(*Label1, QColor(0xC0, 0xC0, 0xC0));

  pb1 = new QProgressBar(this);
  pb1->setGeometry(28, 68, 122, 17);
  pb1->setRange(1, 100);
  pb1->setValue(1);
  pb1->setTextVisible(false);

  DBMemo1 = new TDBMemo(this);
  DBMemo1->setGeometry(8, 40, 40, 20);
  DBMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  DBMemo1->SetDataField("texto");
  DBMemo1->SetDataSource(&Table2);
  DBMemo1->setVisible(false);

  Timer1 = new ui::Timer(this, 100);
  Timer1->OnTimer = [this](QObject* sender) { Timer1Timer(sender); };

  FormCreate();
}

Taguarde::~Taguarde() {
  // The memo is a child widget and outlives the members; detach it from Table2 first.
  DBMemo1->SetDataSource(nullptr);
  if (aguarde == this) aguarde = nullptr;
}

void Taguarde::FormCreate() {
  Database1.Params().clear();
  Database1.Params().push_back("USER NAME=" + Unscramble(kCentralUser));
  Database1.Params().push_back("PASSWORD=" + Unscramble(kCentralPassword));
  ProgramaScript.clear();
}

void Taguarde::FormShow() {
  if (running_) {
    queued_ = true;
  } else {
    Timer1->SetEnabled(true);
  }
}

void Taguarde::setVisible(bool visible) {
  // The window stays on screen during a run, so a second show() never
  // reaches the show event; it is noted here instead.
  if (visible && running_) queued_ = true;
  ui::Form::setVisible(visible);
}

void Taguarde::Timer1Timer(QObject*) {
  Timer1->SetEnabled(false);
  if (running_) return;
  running_ = true;
  pb1->setMaximum(100);
  WindowObserver observer(*this);
  ScriptSync sync(SyncParts(), observer);
  if (Pause) sync.Pause = Pause;
  try {
    sync.Run(CheckedAliases ? CheckedAliases() : std::vector<std::string>{});
  } catch (...) {
    // Not a script's fault (the site database, VERSAO, the central
    // database): the operator reads the database's own message. The window
    // has no button, so it closes below rather than wait for ever.
    if (const auto& site = sync.SiteNotOpened()) {
      // The site database went away since the site check opened it (the
      // file was moved, the server stopped): said as the check says it.
      ui::Ui().ShowMessage(ui::ApplicationTitle(),
                           SiteDatabaseNotFoundText(site->Alias, site->DatabaseName) + QLatin1Char('\r') +
                               ui::ErrorText(std::current_exception()),
                           ui::MessageIcon::Error);
    } else {
      ui::HandleException(std::current_exception());
    }
  }
  running_ = false;
  Close();
  if (queued_) {
    queued_ = false;
    show();
  }
}

QString SiteDatabaseNotFoundText(const std::string& alias, const std::string& databaseName) {
  return QString::fromUtf8("Alias ") + ui::FromNative(alias) +
         QString::fromUtf8(" encontrado, mas arquivo apontado por ele ") + ui::FromNative(databaseName) +
         QString::fromUtf8(" não foi encontrado.");
}
