// Faults during an update, met through the real windows as an operator meets
// them: the main window runs against pyftpdlib serving a release with a real
// RAR archive, the WinRAR stand-in replaces the executable, and after a run
// with the success verdict the data-access window brings the site's real
// embedded Firebird database up to the released scripts. Whatever goes
// wrong, every file of the site is either as it was or the complete new
// version, VERSAO names the last script that completed, and the operator is
// told what happened.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>

#include "app/Program.h"
#include "app/ScriptErrorNotice.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ui/UiText.h"
#include "scripts/DataAccessWindow.h"
#include "scripts/ScriptSync.h"
#include "tests/script/ScriptDatabase.h"
#include "tests/support/RarArchive.h"
#include "tests/update/WindowSite.h"
#include "update/UpdateRun.h"
#include "update/UpdateWindow.h"

namespace fs = std::filesystem;

namespace windowtest {
namespace {

using Files = std::map<std::string, std::string>;

const std::string kOldExe = "old executable";  // what WindowSite puts in the site
const std::string kNewExe = "new executable, version 2";
const std::string kOldDll = "old library";
const std::string kNewDll = "new library, version 2";
// The released scripts: 2 applies, 3 fails at its second statement.
const std::string kScript2 = "create table novo (x integer);\r\ninsert into novo values (2);";
const std::string kScript3 = "insert into novo values (3);\r\ninsert into nosuch values (3);";

std::vector<std::string> Utf8(const std::vector<QString>& texts) {
  std::vector<std::string> utf8;
  for (const QString& text : texts) utf8.push_back(text.toStdString());
  return utf8;
}

// The embedded engine's message for a database file that is not there.
std::string NoSuchFile(const fs::path& file) {
  return "I/O error during \"open\" operation for file \"" + file.string() +
         "\"\r\nError while trying to open file\r\nNo such file or directory";
}

class UpdateWindowSiteFault : public WindowSite {
 protected:
  UpdateWindowSiteFault()
      : central_(databases_ / "central.fdb"),
        local_(databases_ / "loja.fdb"),
        archive_(testsupport::RarArchive({{"Doviru_Mirtel.exe", kNewExe}})) {
    // The release, listed yesterday, so every file of it differs from the site's.
    testsupport::WriteFile(server_ / "Tarmelo" / "Doviru_Mirtel.rar", archive_);
    testsupport::WriteFile(server_ / "Tarmelo" / "Corvo_Fiscal.dll", kNewDll);
    const auto yesterday = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(server_ / "Tarmelo" / "Doviru_Mirtel.rar", yesterday);
    fs::last_write_time(server_ / "Tarmelo" / "Corvo_Fiscal.dll", yesterday);
    testsupport::WriteFile(site_ / "Corvo_Fiscal.dll", kOldDll);
    fs::last_write_time(site_ / "Corvo_Fiscal.dll", yesterday - std::chrono::hours(24 * 30));

    // Databases of this test alone, kept as made so that every case starts
    // from them: the cases run scripts and take the files away.
    fs::copy_file(CentralDatabase(), centralAsMade_);
    fs::copy_file(LocalDatabase(), localAsMade_);
    const std::string insert =
        "insert into scripts (programa, versao, texto, liberado) values ('BELVORO', :P0, :P1, 'S')";
    ExecuteWithParams(centralAsMade_, insert, {"2", kScript2});
    ExecuteWithParams(centralAsMade_, insert, {"3", kScript3});
    WriteAliases(local_.string(), central_.string());
  }

  // The real WinRAR stand-in instead of the fixture's script that does nothing.
  void InstallWinRar() {
    const fs::path winrar = programFiles_ / "winrar" / "winrar.exe";
    fs::copy_file(testsupport::SourceDir() / "tools" / "winrar", winrar,
                  fs::copy_options::overwrite_existing);
    fs::permissions(winrar, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }

  // Fresh files (not overwritten in place: the engine may still know the old ones).
  void ResetDatabases() {
    for (const auto& [made, used] : {std::pair{centralAsMade_, central_}, std::pair{localAsMade_, local_}}) {
      fs::remove(used);
      fs::copy_file(made, used);
    }
  }
  ~UpdateWindowSiteFault() override { ShowScriptErrorNotice = nullptr; }

  std::string Versao() const {
    const auto rows = QueryRows(local_, "select versao from versao");
    return rows.empty() ? "<no row>" : rows.front();
  }

  testsupport::TempDir server_;
  testsupport::TempDir databases_;
  const fs::path central_;
  const fs::path local_;
  const fs::path centralAsMade_ = databases_ / "central-as-made.fdb";
  const fs::path localAsMade_ = databases_ / "loja-as-made.fdb";
  const std::string archive_;
};

// One update through the windows with a fault put in at the step the case
// names; what the operator saw and what the site holds afterwards.
TEST_F(UpdateWindowSiteFault, NoFaultLeavesTheSiteBrokenAndEachIsExplained) {
  // The program's own notice for a failed script (TForm2), installed as the
  // program's start installs it: here by a start the operator did not confirm.
  recorder_.on_modal = [](ui::Form& form) { form.Close(); };
  RunProgram();
  ASSERT_TRUE(ShowScriptErrorNotice);

  testsupport::PyFtpServer ftp(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true);
  ASSERT_TRUE(ftp.Ready());
  WriteSettings(ftp.Port());
  const Files before = testsupport::FolderSnapshot(site_.path());

  // The site after a run that put the release in place.
  Files released = before;
  released["Doviru_Mirtel.exe"] = kNewExe;
  released["Doviru_Mirtel.old"] = kOldExe;
  released["Doviru_Mirtel.rar"] = archive_;
  released["Corvo_Fiscal.dll"] = kNewDll;
  // The site after a run that fetched the release but kept the executable:
  // the archive goes, so that the next run fetches it again and retries.
  Files kept = released;
  kept["Doviru_Mirtel.exe"] = kOldExe;
  kept.erase("Doviru_Mirtel.rar");

  const QString success = QString::fromUtf8(kVerdictSuccess);
  const QString errors = QString::fromUtf8(kVerdictErrors);
  struct Case {
    const char* name;
    // Puts the fault in before "&Atualizar agora" is pressed (the site check passed).
    std::function<void(Tfrmcorvoupdate&)> beforeRun;
    // Puts it in after the run, while the data-access window waits to start.
    std::function<void()> afterRun;
    std::vector<QString> messages;
    QString verdict;
    Files site;
    std::string versao;
    bool scriptFails;
  };
  const fs::path localAside = databases_ / "loja.fdb.aside";
  const Case cases[] = {
      {"the executable cannot be deleted",
       [](Tfrmcorvoupdate& w) {
         // A running copy holds the file: deleting it fails, as on Windows.
         w.Swap.DeleteFile = [](const std::string& path) {
           return path != "Doviru_Mirtel.exe" && platform::DeleteFile(path);
         };
         w.Swap.Sleep = [](int) {};
       },
       nullptr,
       {QString::fromUtf8("Não foi possível apagar arquivo Doviru_Mirtel.exe.")},
       errors,
       kept,
       "1",
       false},
      {"WinRAR vanishes after the site check",
       [this](Tfrmcorvoupdate& w) {
         // Gone once the first transfer begins: the check found it, the
         // replacement does not.
         auto begin = w.ftpupdate.OnWorkBegin;
         w.ftpupdate.OnWorkBegin = [this, begin](TIdComponent* sender, TWorkMode mode, int64_t max) {
           fs::remove(programFiles_ / "winrar" / "winrar.exe");
           begin(sender, mode, max);
         };
       },
       nullptr,
       {QString::fromUtf8("Não foi possível iniciar o WinRAR. O arquivo Doviru_Mirtel.exe foi restaurado.")},
       errors,
       kept,
       "1",
       false},
      {"the central database goes away before the password query",
       [this](Tfrmcorvoupdate&) {
         ASSERT_NE(aguarde, nullptr) << "the site check did not pass";
         aguarde->Database1.Close();
         fs::remove(central_);
       },
       nullptr,
       {QString::fromUtf8("Conexão com o MYSQL da internet não localizado.\r") +
        QString::fromStdString(NoSuchFile(central_))},
       QStringLiteral(" "),
       before,
       "1",
       false},
      {"the site database is missing at the synchronization",
       nullptr,
       [&] { fs::rename(local_, localAside); },
       {QString::fromUtf8("Alias LOJATESTE encontrado, mas arquivo apontado por ele ") +
        QString::fromStdString(local_.string()) + QString::fromUtf8(" não foi encontrado.\r") +
        QString::fromStdString(NoSuchFile(local_))},
       success,
       released,
       "1",
       false},
      {"a script fails mid-way", nullptr, nullptr, {}, success, released, "2", true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same site and the same databases.
    for (const auto& entry : fs::directory_iterator(site_.path())) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : before) testsupport::WriteFile(site_ / name, bytes);
    fs::last_write_time(site_ / "Corvo_Fiscal.dll",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));
    ResetDatabases();
    InstallWinRar();
    recorder_.messages.clear();
    recorder_.loop_timeouts = 0;
    recorder_.modal_timeouts = 0;

    QStringList notices;
    recorder_.on_modal = [&](ui::Form& form) {
      auto* notice = dynamic_cast<TForm2*>(&form);
      if (notice == nullptr) return;
      notices << notice->Label1->text();
      notice->Button3->click();
    };
    Tfrmcorvoupdate window;
    QString verdict;
    bool synchronized = false, enabled = false;
    const DateTime started = DateTime::Now();
    recorder_.on_message_loop = [&](ui::Form& main) {
      if (c.beforeRun) c.beforeRun(window);
      window.Button1->click();
      verdict = window.lblstatus->text();
      enabled = window.Button1->isEnabled();
      if (c.afterRun) c.afterRun();
      if (aguarde && aguarde->isVisible()) {
        synchronized = QTest::qWaitFor([] { return !aguarde->isVisible(); }, 30000);
      }
      main.Close();
    };
    RunMainWindow(window);
    const DateTime ended = DateTime::Now();
    if (fs::exists(localAside)) {
      EXPECT_FALSE(fs::exists(local_)) << "the synchronization made a database where the site's was";
      fs::rename(localAside, local_);
    }

    EXPECT_EQ(Utf8(MessageTexts()), Utf8(c.messages));
    EXPECT_EQ(verdict, c.verdict);
    EXPECT_EQ(enabled, c.verdict != QStringLiteral(" "));  // a run cut short leaves the button off
    EXPECT_EQ(recorder_.loop_timeouts, 0);
    EXPECT_EQ(recorder_.modal_timeouts, 0);
    EXPECT_EQ(synchronized, c.verdict == success);
    if (c.verdict == success) {
      // WinRAR runs on its own; the new executable arrives whole or not at all.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return fs::exists(site_ / "Doviru_Mirtel.exe") &&
                   testsupport::ReadFile(site_ / "Doviru_Mirtel.exe") == kNewExe;
          },
          20000));
    }
    Files after = testsupport::FolderSnapshot(site_.path());
    std::vector<std::string> errorFiles;
    for (auto it = after.begin(); it != after.end();) {
      if (it->first.rfind("SCRIPT_ERRO", 0) == 0) {
        errorFiles.push_back(it->first);
        it = after.erase(it);
      } else {
        ++it;
      }
    }
    EXPECT_EQ(after, c.site);
    EXPECT_EQ(Versao(), c.versao);

    if (!c.scriptFails) {
      EXPECT_TRUE(errorFiles.empty());
      EXPECT_TRUE(notices.empty());
      continue;
    }
    // The failed script: rolled back (its first statement left nothing), the
    // error file written, the notice shown with its name.
    EXPECT_EQ(QueryRows(local_, "select x from novo"), std::vector<std::string>{"2"});
    ASSERT_EQ(errorFiles.size(), 1u);
    const std::string& file = errorFiles.front();
    // Named after the moment of the failure, some second of the run.
    bool namedAfterTheRun = false;
    for (int64_t ms = started.Milliseconds() / 1000 * 1000; ms <= ended.Milliseconds(); ms += 1000) {
      namedAfterTheRun = namedAfterTheRun || file == ScriptErrorFileName("M-" + std::string(kAlias),
                                                                         DateTime::FromMilliseconds(ms),
                                                                         platform::UserFormatSettings());
    }
    EXPECT_TRUE(namedAfterTheRun) << file;
    EXPECT_EQ(notices, QStringList{QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: ") + ui::FromNative(file)});
    EXPECT_EQ(
        testsupport::ReadFile(site_ / file),
        "/* ERRO: \r\n \r\n"
        "Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\nNOSUCH\r\nAt line 1, column 13\r\n"
        " \r\n.....  */\r\n \r\n" +
            kScript3 + "\r\n");
  }
}

}  // namespace
}  // namespace windowtest
