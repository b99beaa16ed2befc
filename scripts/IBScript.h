#pragma once
// The SQL script runner: executes a script of many statements against a
// Firebird/InterBase connection.
//
//   TIBScript script;
//   script.SetDatabase(&IBDatabase1);
//   script.SetTransaction(&IBTransaction1);
//   script.SetScript(lines);
//   script.Execute();                 // throws the database's error of a failing statement
//   if (!script.Validated()) report(script.ParseErrorText(), script.ParseErrorStatement());
//   IBTransaction1.Commit();          // DML waits in the script transaction
//
// The runner carries out itself what isql would: SET TERM, SET AUTODDL,
// SET SQL DIALECT, SET NAMES, SET SAVEPOINTS, SET STATISTICS, COMMIT and
// ROLLBACK (also RETAINING), savepoints, CONNECT, CREATE DATABASE,
// DROP DATABASE, RECONNECT, INPUT and BATCH START / BATCH EXECUTE. Every
// other statement goes to the server:
//   - DDL (CREATE, ALTER, DROP, ...) with AutoDDL on runs in the runner's own
//     DDL transaction, committed at once after success and rolled back before
//     a failure passes on; with AutoDDL off it runs in the script transaction.
//     Its text goes to the server unchanged (":variable" in bodies stays).
//   - DML (INSERT, UPDATE, DELETE, SELECT, EXECUTE) runs in the connection's
//     default transaction and is not committed; ":name" markers become
//     parameters that are left NULL; a SELECT's rows are not read.
//
// Failures:
//   - A statement the splitter cannot take (unknown kind, a script ending in
//     an unclosed comment, a NUL byte in the statement, an INPUT file that
//     cannot be read) stops the
//     script: Execute returns normally, Validated() is false and
//     ParseErrorText() / ParseErrorStatement() tell why and where.
//   - A statement the database refuses stops the script and its EIBError
//     passes on to the caller of Execute with the database's message.
//   - A statement that lacks a word it needs ("SAVEPOINT;", "CREATE
//     DATABASE;") or gives no number to SET SQL DIALECT stops the script
//     with EListError or EConvertError.
//   - Statements before the failing one keep their effect (DDL under AutoDDL
//     is already committed; DML waits in the script transaction).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/IBDatabase.h"
#include "scripts/IBError.h"
#include "scripts/IBSQL.h"
#include "scripts/IBSQLParser.h"

// The line reader the runner gives its splitter: the lines of a script file
// named by INPUT. Names follow the Windows rules of the scripts ("\" separates
// folders, the case of a name does not matter). A folder or a file that cannot
// be opened gives "Cannot open file "<name>". <reason>".
bool ReadInputFile(const std::string& name, std::vector<std::string>& lines, std::string& error);

class TIBScript {
 public:
  TIBScript();
  ~TIBScript();
  TIBScript(const TIBScript&) = delete;
  TIBScript& operator=(const TIBScript&) = delete;

  // The script lines: the same list, for editing in place. A new runner holds
  // a small example (a trigger defined between SET TERM ^ ; and SET TERM ; ^).
  std::vector<std::string>& Script() { return script_; }
  void SetScript(const std::vector<std::string>& lines) { script_ = lines; }

  // Statement terminator: any length, compared case-sensitively. SET TERM
  // changes it, and the change outlasts the execution.
  const std::string& Terminator() const { return parser_.Terminator(); }
  void SetTerminator(const std::string& terminator) { parser_.SetTerminator(terminator); }

  // Where statements run. The runner's DDL transaction follows the connection.
  TIBDatabase* Database() const { return database_; }
  void SetDatabase(TIBDatabase* database);
  // The script transaction: COMMIT and ROLLBACK end it, DDL runs in it with
  // AutoDDL off, savepoints live in it.
  TIBTransaction* Transaction() const { return transaction_; }
  void SetTransaction(TIBTransaction* transaction) { transaction_ = transaction; }

  bool AutoDDL() const { return autoDDL_; }
  void SetAutoDDL(bool on) { autoDDL_ = on; }
  // Dialect given to connections the runner opens or creates (3 by default);
  // SET SQL DIALECT changes it and the connection's.
  int SQLDialect() const { return sqlDialect_; }
  void SetSQLDialect(int dialect) { sqlDialect_ = dialect; }
  // Character set of SET NAMES, for a later CONNECT; cleared by Execute.
  const std::string& CharacterSet() const { return characterSet_; }

  // Runs the whole script from its first line (see the failures above).
  void Execute();
  bool Executing() const { return executing_; }

  // After Execute: false when the script was stopped, by a statement it could
  // not parse or by one that failed.
  bool Validated() const { return validated_; }
  // The splitter's message when it stopped the script ("Invalid statement",
  // "Invalid Comment", or why an INPUT file could not be read), and the text
  // of the statement where it stopped. Empty when it did not.
  const std::string& ParseErrorText() const { return parseErrorText_; }
  const std::string& ParseErrorStatement() const { return parseErrorStatement_; }

  // Notifications, none installed by default; they do not change what the
  // runner does.
  std::function<void(const TIBSQLStatement&)> OnParse;  // before a statement is carried out
  std::function<void(const std::string& error, const std::string& statement)> OnParseError;
  std::function<void(const EIBError& error, const std::string& statement)> OnExecuteError;

 private:
  void Run(const TIBSQLStatement& statement);
  void RunDDL(const std::string& sql);
  void RunDML(const TIBSQLStatement& statement);
  void RunSet(const std::vector<std::string>& tokens);
  void RunConnect(const std::vector<std::string>& tokens);
  void RunCreateDatabase(const std::vector<std::string>& tokens);
  std::vector<std::string> ConnectParams(const std::vector<std::string>& tokens, size_t first) const;
  void RunBatch();
  void EndTransactions(bool commit, bool retaining);
  void UseOwnConnection();
  void Reopen(TIBDatabase& database, bool open);

  std::vector<std::string> script_;
  TIBSQLParser parser_;
  TIBDatabase* database_ = nullptr;
  TIBTransaction* transaction_ = nullptr;
  bool autoDDL_ = true;
  int sqlDialect_ = 3;
  std::string characterSet_;

  // A connection and script transaction of the runner's own, made by CONNECT
  // or CREATE DATABASE; the ones it was given stay untouched.
  std::unique_ptr<TIBDatabase> ownDatabase_;
  std::unique_ptr<TIBTransaction> ownTransaction_;
  TIBTransaction ddlTransaction_;
  TIBSQL ddl_;
  std::unique_ptr<TIBSQL> dml_;  // lives for one execution

  bool batch_ = false;
  std::vector<std::string> batchStatements_;

  bool executing_ = false;
  bool validated_ = true;
  std::string parseErrorText_;
  std::string parseErrorStatement_;
};
