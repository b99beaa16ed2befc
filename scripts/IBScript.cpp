#include "scripts/IBScript.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "scripts/IBError.h"

namespace {

// The word of a statement at `index`. A statement may end before the name it
// should carry ("SAVEPOINT;", "CREATE DATABASE;"): that is an error of the
// script, not a word to read past the end.
const std::string& Token(const std::vector<std::string>& tokens, size_t index) {
  if (index >= tokens.size()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return tokens[index];
}

TIBTransaction& Require(TIBTransaction* transaction) {
  if (transaction == nullptr) throw EIBClientError("Transaction not assigned");
  return *transaction;
}

TIBDatabase& Require(TIBDatabase* database) {
  if (database == nullptr) throw EIBClientError("Database not assigned");
  return *database;
}

// An INSERT, UPDATE or DELETE that returns nothing and has no parameter
// markers (a ":" or "?" anywhere, even inside a string, sends the statement
// the long way): it needs no statement of its own.
bool IsPlainChange(const TIBSQLStatement& statement) {
  const std::string& first = statement.tokens[0];
  if (!text::SameText(first, "INSERT") && !text::SameText(first, "UPDATE") &&
      !text::SameText(first, "DELETE")) {
    return false;
  }
  const std::string_view sql(statement.text);
  if (sql.find_first_of(":?") != std::string_view::npos) return false;
  for (size_t at = sql.find_first_of("Rr"); at != std::string_view::npos;
       at = sql.find_first_of("Rr", at + 1)) {
    if (text::SameText(sql.substr(at, 9), "RETURNING")) return false;
  }
  return true;
}

// The example a new runner holds: a trigger on the version table, defined
// between SET TERM ^ ; and SET TERM ; ^ as trigger and procedure bodies are.
// clang-format off
const char* const kSampleScript[] = {
    "SET TERM ^ ;",
    "CREATE TRIGGER VERSAO_BI FOR VERSAO ACTIVE BEFORE INSERT POSITION 0 AS",
    "BEGIN",
    "  IF (NEW.VERSAO IS NULL) THEN NEW.VERSAO = '0';",
    "END",
    "^",
    "SET TERM ; ^",
};
// clang-format on

}  // namespace

bool ReadInputFile(const std::string& name, std::vector<std::string>& lines, std::string& error) {
  const int failure = platform::ReadFileLines(platform::NativePath(name), lines);
  if (failure == EIO) {
    error = "Cannot read file \"" + name + "\".";
  } else if (failure != 0) {
    error = "Cannot open file \"" + name + "\". " + std::strerror(failure);
  }
  return failure == 0;
}

TIBScript::TIBScript() : script_(std::begin(kSampleScript), std::end(kSampleScript)), parser_(ReadInputFile) {
  ddl_.SetParamCheck(false);
}

TIBScript::~TIBScript() = default;

void TIBScript::SetDatabase(TIBDatabase* database) {
  database_ = database;
  ddlTransaction_.SetDefaultDatabase(database);
  ddl_.SetDatabase(database);
  if (dml_) {
    dml_->SetDatabase(database);
    dml_->SetTransaction(nullptr);
  }
}

void TIBScript::Execute() {
  executing_ = true;
  characterSet_.clear();
  batch_ = false;
  batchStatements_.clear();
  validated_ = true;
  parseErrorText_.clear();
  parseErrorStatement_.clear();
  dml_ = std::make_unique<TIBSQL>(database_, nullptr);
  struct EndOfExecution {
    TIBScript& script;
    ~EndOfExecution() {
      script.executing_ = false;
      script.dml_.reset();
    }
  } end{*this};

  parser_.Start(script_);
  while (auto statement = parser_.Next()) {
    if (!statement->error.empty()) {
      validated_ = false;
      parseErrorText_ = statement->error;
      parseErrorStatement_ = statement->text;
      if (OnParseError) OnParseError(parseErrorText_, parseErrorStatement_);
      return;
    }
    if (OnParse) OnParse(*statement);
    try {
      Run(*statement);
    } catch (const EIBError& e) {
      validated_ = false;
      parser_.Pause();
      if (OnExecuteError) OnExecuteError(e, statement->text);
      throw;
    } catch (...) {
      validated_ = false;
      parser_.Pause();
      throw;
    }
  }
}

void TIBScript::Run(const TIBSQLStatement& statement) {
  const auto& tokens = statement.tokens;
  if (batch_) {
    switch (statement.kind) {
      case TIBSQLKind::DDL:
      case TIBSQLKind::DML:
        batchStatements_.push_back(statement.text);
        return;
      case TIBSQLKind::Term:
        return;
      case TIBSQLKind::BatchExecute:
        RunBatch();
        return;
      default:
        throw EIBClientError("Only DDL and DML (excluding Select statements) allowed within a Batch block");
    }
  }
  switch (statement.kind) {
    case TIBSQLKind::DDL:
      RunDDL(statement.text);
      break;
    case TIBSQLKind::DML:
      RunDML(statement);
      break;
    case TIBSQLKind::Set:
      RunSet(tokens);
      break;
    case TIBSQLKind::Term:
      // The splitter has already taken the new terminator for what follows.
      SetTerminator(text::Trim(tokens[2]));
      break;
    case TIBSQLKind::Commit:
      EndTransactions(true, false);
      break;
    case TIBSQLKind::CommitRetaining:
      EndTransactions(true, true);
      break;
    case TIBSQLKind::Rollback:
      EndTransactions(false, false);
      break;
    case TIBSQLKind::RollbackRetaining:
      EndTransactions(false, true);
      break;
    // Firebird runs savepoints as statements of the transaction they belong to.
    case TIBSQLKind::Savepoint:
      Require(database_).ExecuteImmediate("SAVEPOINT " + Token(tokens, 1), Require(transaction_));
      break;
    case TIBSQLKind::ReleaseSavepoint:
      Require(database_).ExecuteImmediate("RELEASE SAVEPOINT " + Token(tokens, 2), Require(transaction_));
      break;
    case TIBSQLKind::RollbackToSavepoint:
      Require(database_).ExecuteImmediate("ROLLBACK TO SAVEPOINT " + tokens.back(), Require(transaction_));
      break;
    case TIBSQLKind::Connect:
      RunConnect(tokens);
      break;
    case TIBSQLKind::CreateDatabase:
      RunCreateDatabase(tokens);
      break;
    case TIBSQLKind::DropDatabase:
      Require(database_).DropDatabase();
      break;
    case TIBSQLKind::Reconnect:
      Reopen(Require(database_), true);
      break;
    case TIBSQLKind::BatchStart:
      batch_ = true;
      batchStatements_.clear();
      break;
    case TIBSQLKind::BatchExecute:
      RunBatch();
      break;
    case TIBSQLKind::Empty:
    case TIBSQLKind::Input:
    case TIBSQLKind::Invalid:
      break;  // the splitter does not hand these on
  }
}

void TIBScript::RunDDL(const std::string& sql) {
  TIBTransaction& transaction = autoDDL_ ? ddlTransaction_ : Require(transaction_);
  if (!transaction.InTransaction()) transaction.StartTransaction();
  ddl_.SetTransaction(&transaction);
  ddl_.SetSQL(sql);
  try {
    ddl_.ExecQuery();
    // Firebird checks part of a DDL statement only at commit (a unique index
    // over duplicate values fails there), so the commit belongs to the
    // statement: a failed one leaves no pending DDL behind for the next.
    if (autoDDL_) transaction.Commit();
  } catch (const EIBError&) {
    if (autoDDL_ && transaction.InTransaction()) {
      try {
        transaction.Rollback();
      } catch (const EIBError&) {
        // The statement's own error is the one worth reporting.
      }
    }
    throw;
  }
}

void TIBScript::RunDML(const TIBSQLStatement& statement) {
  if (dml_->Open()) dml_->Close();
  TIBTransaction* transaction = dml_->Transaction();
  if (transaction == nullptr) {
    // A connection without a default transaction: use the script transaction.
    transaction = &Require(transaction_);
    dml_->SetTransaction(transaction);
  }
  if (!transaction->InTransaction()) transaction->StartTransaction();
  if (IsPlainChange(statement)) {
    // The server prepares and executes the statement in one call. A separate
    // prepare through this client library also describes the statement's
    // output and input, which costs more than the insert itself in the long
    // runs of INSERT statements that data scripts are made of.
    Require(database_).ExecuteImmediate(statement.text, *transaction);
    return;
  }
  dml_->SetSQL(statement.text);
  dml_->ExecQuery();
}

void TIBScript::RunSet(const std::vector<std::string>& tokens) {
  const std::string setting = text::UpperCase(tokens[1]);
  if (setting == "AUTODDL") {
    autoDDL_ = tokens[2] == "ON";
  } else if (setting == "SQL") {
    sqlDialect_ = text::StrToInt(tokens[3]);
    TIBDatabase& database = Require(database_);
    if (database.SQLDialect() != sqlDialect_) {
      const bool connected = database.Connected();
      Reopen(database, false);
      database.SetSQLDialect(sqlDialect_);
      if (connected) database.Open();
    }
  } else if (setting == "NAMES") {
    characterSet_ = tokens[2];
  } else if (setting == "SAVEPOINTS") {
    auto& params = Require(transaction_).Params();
    auto found = std::find(params.begin(), params.end(), "no_savepoint");
    if (tokens[2] == "OFF") {
      if (found == params.end()) params.push_back("no_savepoint");
    } else if (found != params.end()) {
      params.erase(found);
    }
  }
  // SET STATISTICS (without INDEX) changes nothing here.
}

// Closes `database` and, when `open`, opens it again. The runner's
// transactions on it are committed first: closing would roll them back, and
// a dialect change or a reconnect in the middle of a script must not undo
// the statements before it without a word.
void TIBScript::Reopen(TIBDatabase& database, bool open) {
  if (database.Connected()) {
    for (TIBTransaction* transaction : {transaction_, &ddlTransaction_, database.DefaultTransaction()}) {
      if (transaction != nullptr && transaction->DefaultDatabase() == &database &&
          transaction->InTransaction()) {
        transaction->Commit();
      }
    }
    database.Close();
  }
  if (open) database.Open();
}

void TIBScript::EndTransactions(bool commit, bool retaining) {
  for (TIBTransaction* transaction : {transaction_, &ddlTransaction_}) {
    if (transaction == nullptr || !transaction->InTransaction()) continue;
    if (commit) {
      retaining ? transaction->CommitRetaining() : transaction->Commit();
    } else {
      retaining ? transaction->RollbackRetaining() : transaction->Rollback();
    }
  }
}

// CONNECT and CREATE DATABASE work on a connection of the runner's own, so
// that the connection and transaction it was given stay as they were.
void TIBScript::UseOwnConnection() {
  if (ownDatabase_ && database_ == ownDatabase_.get()) return;
  auto database = std::make_unique<TIBDatabase>();
  auto transaction = std::make_unique<TIBTransaction>();
  database->SetLoginPrompt(false);
  database->SetDefaultTransaction(transaction.get());
  transaction->SetDefaultDatabase(database.get());
  SetDatabase(database.get());
  transaction_ = transaction.get();
  ownTransaction_ = std::move(transaction);
  ownDatabase_ = std::move(database);
}

// Connection parameter lines from the keyword / value pairs of a CONNECT or
// CREATE DATABASE statement that start at tokens[first]: USER, PASSWORD and
// ROLE (in any case) become user_name, password and user_role; the character
// set of SET NAMES becomes lc_ctype.
std::vector<std::string> TIBScript::ConnectParams(const std::vector<std::string>& tokens,
                                                  size_t first) const {
  std::vector<std::string> params;
  for (size_t i = first; i + 1 < tokens.size(); i += 2) {
    const std::string keyword = text::UpperCase(tokens[i]);
    const char* name = keyword == "USER"       ? "user_name"
                       : keyword == "PASSWORD" ? "password"
                       : keyword == "ROLE"     ? "user_role"
                                               : nullptr;
    if (name != nullptr) params.push_back(std::string(name) + "=" + Unquote(tokens[i + 1]));
  }
  if (!characterSet_.empty()) params.push_back("lc_ctype=" + characterSet_);
  return params;
}

void TIBScript::RunConnect(const std::vector<std::string>& tokens) {
  UseOwnConnection();
  TIBDatabase& database = *database_;
  Reopen(database, false);
  database.SetSQLDialect(sqlDialect_);
  database.SetDatabaseName(Unquote(tokens[1]));
  database.Params() = ConnectParams(tokens, 2);
  database.Open();
}

void TIBScript::RunCreateDatabase(const std::vector<std::string>& tokens) {
  const std::string name = Unquote(Token(tokens, 2));
  UseOwnConnection();
  TIBDatabase& database = *database_;
  Reopen(database, false);
  database.SetDatabaseName(name);
  auto& params = database.Params();
  params.clear();
  for (size_t i = 3; i + 1 < tokens.size(); i += 2) params.push_back(tokens[i] + " " + tokens[i + 1]);
  database.SetSQLDialect(sqlDialect_);
  database.CreateDatabase();
  // The clauses of CREATE DATABASE are no connection parameters: a later
  // RECONNECT logs in with the user and password the statement gave.
  params = ConnectParams(tokens, 3);
}

// Firebird's client has no call that runs several statements at once: the
// collected statements run one by one, in order, in the script transaction,
// as they are written (no parameters). The first failure stops the batch and
// passes on; the statements before it stay in the script transaction, like
// any DML. BATCH EXECUTE also ends the batch block.
void TIBScript::RunBatch() {
  std::vector<std::string> statements = std::move(batchStatements_);
  batchStatements_.clear();
  batch_ = false;
  TIBDatabase& database = Require(database_);
  TIBTransaction& transaction = Require(transaction_);
  if (!transaction.InTransaction()) transaction.StartTransaction();
  for (const auto& sql : statements) database.ExecuteImmediate(sql, transaction);
}
