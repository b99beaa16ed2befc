#include "scripts/ScriptSync.h"

#include <cmath>
#include <utility>

#include "platform/Files.h"
#include "platform/Text.h"
#include "scripts/AliasParam.h"

namespace {

// The program whose scripts every work-list entry ("M-" + alias) selects.
constexpr const char* kProgram = "BELVORO";

// A text as an SQL string literal's content: quotes doubled, so a version
// holding one cannot end the literal early. Versions are plain digits in
// practice, and then the statement reads exactly as written.
std::string Literal(const std::string& value) { return ReplaceChar(value, "'", "''"); }

// The text of a site (TIBQuery) or central (TQuery) query, as one line.
template <typename Query>
void SetSQL(Query& query, const std::string& sql) {
  query.SQL() = {sql};
}

// pb1 after `done` of `count` scripts: 100 / count * done, halves to the
// even neighbour (12.5 shows 12). A count of 0 cannot go with a script that
// ran (the maker released one between the count and the list): full.
int ProgressPosition(int done, int count) {
  if (count <= 0) return 100;
  const double position = std::nearbyint(100.0 / count * done);
  return position < 0 ? 0 : position > 100 ? 100 : static_cast<int>(position);
}

// Ends `transaction` if it is still running, keeping quiet about a failure:
// used where an earlier error is the one to report.
void RollbackQuietly(TIBTransaction* transaction) {
  if (transaction == nullptr || !transaction->InTransaction()) return;
  try {
    transaction->Rollback();
  } catch (const std::exception&) {
  }
}

}  // namespace

std::string ReplaceChar(const std::string& text, const std::string& fromChar, const std::string& toText) {
  if (fromChar.size() != 1) return text;
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == fromChar[0]) {
      result += toText;
    } else {
      result += c;
    }
  }
  return result;
}

std::string ScriptErrorFileName(const std::string& entry, DateTime when, const platform::FormatSettings& fs) {
  return "SCRIPT_ERRO_DT_" + ReplaceChar(platform::ShortDateText(when, fs), "/", "-") + "_HR_" +
         ReplaceChar(platform::LongTimeText(when, fs), ":", "-") + " " + entry + ".TXT";
}

std::string ScriptErrorFileText(const std::string& message, const std::vector<std::string>& scriptLines) {
  std::vector<std::string> lines = {"/* ERRO: ", " "};
  // The database's messages come in several lines (CR LF between them); each
  // becomes a line of the file, so every line of it ends the same way.
  std::vector<std::string> messageLines = text::SplitLines(message);
  if (messageLines.empty()) messageLines.emplace_back();
  lines.insert(lines.end(), messageLines.begin(), messageLines.end());
  lines.insert(lines.end(), {" ", ".....  */", " "});
  lines.insert(lines.end(), scriptLines.begin(), scriptLines.end());
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

void RunScript(TIBScript& script) {
  for (auto& line : script.Script()) {
    if (text::UpperCase(line).find("COMMIT WORK") != std::string::npos) line = " ";
  }
  script.Execute();
}

ScriptSync::ScriptSync(const ScriptSyncParts& parts, ScriptSyncObserver& observer)
    : Pause(&platform::Sleep),
      p_(parts),
      observer_(observer),
      siteDialect_(parts.IBDatabase1.SQLDialect()),
      runnerDialect_(parts.IBScript1.SQLDialect()),
      scriptTransactionParams_(parts.IBTransaction1.Params()) {}

void ScriptSync::Run(const std::vector<std::string>& aliases) {
  failed_ = false;
  siteNotOpened_.reset();
  std::vector<std::string> work;
  work.reserve(aliases.size());
  for (const auto& alias : aliases) work.push_back("M-" + alias);

  struct ClearProgram {
    std::string& program;
    ~ClearProgram() { program.clear(); }
  } clear{p_.ProgramaScript};
  for (const auto& entry : work) RunEntry(entry);
}

void ScriptSync::RunEntry(const std::string& entry) {
  const std::string alias = entry.substr(2, 100);
  const std::string databaseName = GetAliasParam(alias, "SERVER NAME");
  p_.IBDatabase1.SetDatabaseName(databaseName);
  if (entry[0] == 'M') p_.ProgramaScript = kProgram;

  // However the entry ends, the central lists and the site connection close;
  // closing the connection rolls back whatever was not committed.
  struct CloseEntry {
    ScriptSyncParts& p;
    ~CloseEntry() {
      try {
        p.Table2.Close();
        p.Query2.Close();
      } catch (const std::exception&) {
      }
      try {
        p.IBDatabase1.Close();
      } catch (const std::exception&) {
      }
    }
  } close{p_};

  try {
    p_.IBDatabase1.Open();
  } catch (...) {
    siteNotOpened_ = UnopenedSite{alias, databaseName};
    throw;
  }
  const std::string version = ReadVersion();

  // The released scripts after the site's version, counted and then listed.
  const std::string pending = " from scripts where programa='" + p_.ProgramaScript + "'" + " and versao>" +
                              "'" + Literal(version) + "'" + " and liberado='S' order by versao";
  SetSQL(p_.Query3, "select count(*) ct" + pending);
  p_.Query3.Open();
  const int count = p_.Query3.FieldByName("ct").AsInteger();
  p_.Query3.Close();

  SetSQL(p_.Query2, "select programa,versao" + pending);
  p_.Query2.Open();

  int done = 0;
  std::optional<std::string> completed;
  // An error while scripts run (the central connection lost between two of
  // them) ends the run, but only after VERSAO has recorded the scripts that
  // completed before it: they must not run a second time.
  std::exception_ptr error;
  try {
    while (!p_.Query2.Eof()) {
      p_.Table2.Open();
      std::vector<std::string> lines;
      if (!p_.Table2.Eof()) lines = text::SplitLines(p_.Table2.FieldByName("texto").AsString());
      p_.Table2.Close();
      const std::string scriptVersion = p_.Query2.FieldByName("versao").AsString();

      if (auto failure = RunOne(lines)) {
        failed_ = true;
        SaveFailure(entry, *failure);
        break;
      }
      completed = scriptVersion;
      observer_.ProgressChanged(ProgressPosition(++done, count));
      p_.Query2.Next();
    }
  } catch (...) {
    error = std::current_exception();
  }
  observer_.ProgressChanged(100);
  if (completed) RecordVersion(*completed);
  if (error) std::rethrow_exception(error);
}

// Step by step as the site databases have always been checked: the count of
// the column in the system tables, the table created with '0' when missing,
// then the first row's text (empty when the table has no row).
std::string ScriptSync::ReadVersion() {
  TIBQuery& q = p_.IBQuery1;
  SetSQL(q,
         "SELECT COUNT(*) CT FROM RDB$RELATION_FIELDS where RDB$FIELD_NAME='VERSAO' AND "
         "RDB$RELATION_NAME='VERSAO'");
  q.Open();
  if (q.FieldByName("CT").AsInteger() == 0) {
    q.Transaction()->Rollback();
    SetSQL(q, "CREATE TABLE VERSAO (VERSAO VARCHAR(10));");
    q.ExecSQL();
    q.Transaction()->Commit();
    SetSQL(q, "insert into versao (versao) values ('0');");
    q.ExecSQL();
    q.Transaction()->Commit();
  }
  if (q.Active() && q.Transaction()->InTransaction()) q.Transaction()->Rollback();

  SetSQL(q, "select versao from versao");
  q.Open();
  versaoHasRow_ = !q.Eof();
  std::string version = q.FieldByName("versao").AsString();
  q.Close();
  q.Transaction()->Rollback();
  return version;
}

void ScriptSync::ResetRunner() {
  TIBScript& runner = p_.IBScript1;
  runner.SetDatabase(&p_.IBDatabase1);
  runner.SetTransaction(&p_.IBTransaction1);
  runner.SetTerminator(";");
  runner.SetAutoDDL(true);
  runner.SetSQLDialect(runnerDialect_);
  // SET SQL DIALECT changes the connection's dialect too; it only matters
  // when statements are prepared, so setting it back needs no reconnect.
  p_.IBDatabase1.SetSQLDialect(siteDialect_);
  p_.IBTransaction1.Params() = scriptTransactionParams_;
}

std::optional<std::string> ScriptSync::RunOne(const std::vector<std::string>& lines) {
  ResetRunner();
  TIBScript& runner = p_.IBScript1;
  runner.SetScript(lines);
  try {
    RunScript(runner);
  } catch (const std::exception& e) {
    EndScript(false);
    return std::string(e.what());
  }
  if (!runner.Validated()) {
    // The runner skips everything from a statement it cannot read on; the
    // script did not do what its maker wrote, so it is no more applied than
    // one that raised.
    EndScript(false);
    return runner.ParseErrorText() + "\r\n" + runner.ParseErrorStatement();
  }
  try {
    EndScript(true);
  } catch (const std::exception& e) {
    // A script whose work did not commit is not applied either.
    EndScript(false);
    return std::string(e.what());
  }
  return std::nullopt;
}

// Commits (or rolls back) the script's work: the script transaction, and the
// runner's own connection when the script moved it there with CONNECT, which
// is then closed so that it holds nothing open until the next script.
void ScriptSync::EndScript(bool commit) {
  TIBScript& runner = p_.IBScript1;
  TIBDatabase* own = runner.Database() != &p_.IBDatabase1 ? runner.Database() : nullptr;
  TIBTransaction* ownTransaction = own ? runner.Transaction() : nullptr;
  if (commit) {
    if (ownTransaction && ownTransaction->InTransaction()) ownTransaction->Commit();
    if (p_.IBTransaction1.InTransaction()) p_.IBTransaction1.Commit();
  } else {
    RollbackQuietly(ownTransaction);
    RollbackQuietly(&p_.IBTransaction1);
  }
  if (own) {
    try {
      own->Close();
    } catch (const std::exception&) {
    }
    ResetRunner();
  }
}

void ScriptSync::SaveFailure(const std::string& entry, const std::string& message) {
  const std::string fileName = ScriptErrorFileName(entry, Now(), Settings);
  platform::SaveToFile(fileName, ScriptErrorFileText(message, p_.IBScript1.Script()));
  observer_.ScriptFailed(fileName);
  if (Pause) Pause(1000);
}

void ScriptSync::RecordVersion(const std::string& version) {
  TIBQuery& q = p_.IBQuery1;
  // An update of a table without rows would record nothing, and every script
  // would run again next time: the version then gets its row.
  if (versaoHasRow_) {
    SetSQL(q, "update versao set versao='" + Literal(version) + "'" + ";");
  } else {
    SetSQL(q, "insert into versao (versao) values ('" + Literal(version) + "');");
  }
  q.ExecSQL();
  q.Transaction()->Commit();
}
