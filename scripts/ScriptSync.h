#pragma once
// The script synchronization: brings each chosen site database up to the
// newest schema script that the maker released in the central table
// `scripts`, recording the version reached in the site's table VERSAO.
//
//   ScriptSyncParts parts{Query2, Query3, Table2, IBDatabase1, IBTransaction1,
//                         IBQuery1, IBScript1, ProgramaScript};
//   ScriptSync sync(parts, observer);
//   sync.Run({"LOJA"});               // aliases, as checked in the main window
//
// Per alias: the site database named by the alias's "SERVER NAME" is opened,
// VERSAO is created holding '0' when missing, and every released script of
// the program BELVORO whose version is above VERSAO (compared as text, so
// '10' comes before '9') runs through the script runner, one transaction
// per script, in version order.
//
// A script fails when the runner raises, when it stopped on a statement it
// could not parse, or when its transaction does not commit. Its transaction
// is then rolled back, the remaining scripts of that alias are skipped, the
// script is saved with the error to "SCRIPT_ERRO_DT_<date>_HR_<time> M-<alias>.TXT"
// in the current folder (written whole or not at all) and the observer is
// told. VERSAO ends at the last script that completed, and stays as it was
// when none did, so a failed script runs again once the maker mends it. A
// VERSAO without rows gets one.
//
// Anything else that fails (the site database does not open, the VERSAO
// statements, the central queries, writing the error file) ends the run with
// that error: the site connection is closed first (rolling back what was not
// committed), and VERSAO still records the scripts completed before it.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "scripts/CentralDatabase.h"
#include "scripts/IBDatabase.h"
#include "scripts/IBQuery.h"
#include "scripts/IBScript.h"

// The data-access window's components that the run works on.
struct ScriptSyncParts {
  TQuery& Query2;  // the pending scripts (programa, versao)
  TQuery& Query3;  // their count
  TTable& Table2;  // follows Query2: the script's texto
  TIBDatabase& IBDatabase1;
  TIBTransaction& IBTransaction1;  // the script transaction
  TIBQuery& IBQuery1;              // the VERSAO statements, in its own transaction
  TIBScript& IBScript1;
  std::string& ProgramaScript;  // the program whose scripts are selected; empty between runs
};

// What the run reports to the window that shows it.
class ScriptSyncObserver {
 public:
  virtual ~ScriptSyncObserver() = default;
  // The progress bar's new position (0 to 100), to be painted at once.
  virtual void ProgressChanged(int position) = 0;
  // A script failed and was saved to `fileName` in the current folder: the
  // operator must be told (modally) before the run goes on.
  virtual void ScriptFailed(const std::string& fileName) = 0;
};

class ScriptSync {
 public:
  ScriptSync(const ScriptSyncParts& parts, ScriptSyncObserver& observer);

  // Where the error file's date and time come from, the settings that write
  // them, and the pause after a failure's notice (1000 ms).
  LocalClock Now = &DateTime::Now;
  platform::FormatSettings Settings = platform::UserFormatSettings();
  std::function<void(int milliseconds)> Pause;

  // Synchronizes the site database of every alias in turn (see above).
  // Throws the first error outside script execution.
  void Run(const std::vector<std::string>& aliases);

  // True when a script of the last run failed.
  bool Failed() const { return failed_; }

  // After Run threw because a site database did not open (a missing file, a
  // server that does not answer): the alias and the database its "SERVER
  // NAME" gives, so that the window can say which site database it was.
  // Empty when the error came from anywhere else.
  struct UnopenedSite {
    std::string Alias;
    std::string DatabaseName;
  };
  const std::optional<UnopenedSite>& SiteNotOpened() const { return siteNotOpened_; }

 private:
  void RunEntry(const std::string& entry);
  std::string ReadVersion();
  // Runs the script of Query2's current row; the error text when it failed.
  std::optional<std::string> RunOne(const std::vector<std::string>& lines);
  void ResetRunner();
  void EndScript(bool commit);
  void SaveFailure(const std::string& entry, const std::string& message);
  void RecordVersion(const std::string& version);

  ScriptSyncParts p_;
  ScriptSyncObserver& observer_;
  bool failed_ = false;
  std::optional<UnopenedSite> siteNotOpened_;
  bool versaoHasRow_ = true;  // VERSAO of the current entry had a row to update
  // How the window set up the site connection and the runner; every script
  // starts from it, whatever the one before it changed (SET TERM, SET
  // AUTODDL, SET SQL DIALECT, SET SAVEPOINTS, CONNECT).
  int siteDialect_;
  int runnerDialect_;
  std::vector<std::string> scriptTransactionParams_;
};

// Blanks every line of the runner's script that holds "COMMIT WORK" (letters
// a-z upper-cased; the whole line becomes " ", a statement before it on the
// same line too), then executes the script. The runner's errors pass on.
void RunScript(TIBScript& script);

// `text` with every character equal to `fromChar` (a one-character text)
// replaced by `toText`.
std::string ReplaceChar(const std::string& text, const std::string& fromChar, const std::string& toText);

// The error file's name for a script of the work-list entry `entry` ("M-" and
// the alias) that failed at `when`: "SCRIPT_ERRO_DT_" + short date with "/" as
// "-" + "_HR_" + long time with ":" as "-" + " " + entry + ".TXT".
std::string ScriptErrorFileName(const std::string& entry, DateTime when, const platform::FormatSettings& fs);

// The error file's text: the header "/* ERRO: ", " ", the message (one line
// per line of it), " ", ".....  */", " ", then the script lines; every line
// ended by CR LF.
std::string ScriptErrorFileText(const std::string& message, const std::vector<std::string>& scriptLines);
