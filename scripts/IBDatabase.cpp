/*
 * Keeps one Firebird connection handle and the transaction handles started on it, calling the
 * client library through the fb::Api captured by a successful Open or CreateDatabase. Connections,
 * transactions and registered statements hold raw pointer sets of each other, and each destructor
 * unlinks itself from the other side. Closing or dropping a connection first tells its statements,
 * then rolls back its active transactions, then detaches. A transaction needs a connected default
 * database to start, and Commit or Rollback close its statements' result sets before calling the
 * library.
 */
#include "scripts/IBDatabase.h"

#include "platform/Text.h"
#include "scripts/IBError.h"

// ---------------------------------------------------------------- TIBDatabase

TIBDatabase::TIBDatabase() = default;

// Close can throw through fb::Check; the exception is swallowed because a destructor must not
// throw.
TIBDatabase::~TIBDatabase() {
  try {
    Close();
  } catch (const std::exception&) {
    // A connection that cannot be detached cleanly is dropped with the process.
  }
  // Clears database_ directly instead of calling SetDefaultDatabase, which would erase from
  // transactions_ while it is being iterated.
  for (auto* t : transactions_) t->database_ = nullptr;
  for (auto* s : statements_) s->DatabaseDestroyed();
}

void TIBDatabase::SetDatabaseName(const std::string& name) {
  // Renaming an open connection detaches it; setting the same name keeps it attached.
  if (Connected() && name != databaseName_) Close();
  databaseName_ = name;
}

void TIBDatabase::SetDefaultTransaction(TIBTransaction* transaction) {
  defaultTransaction_ = transaction;
  // Only fills in a missing default database and never replaces an existing one.
  if (transaction && !transaction->DefaultDatabase()) transaction->SetDefaultDatabase(this);
}

const fb::Api& TIBDatabase::Api() const {
  // api_ stays null until the first successful Open or CreateDatabase.
  if (!api_) throw EIBClientError("Database not open");
  return *api_;
}

void TIBDatabase::Open() {
  if (Connected()) return;
  // Checked before anything is loaded or contacted: an empty name would make
  // the library try a default database of its own.
  if (text::Trim(databaseName_).empty()) throw EIBClientError("Database name is missing");
  fb::CText(databaseName_, "Database name");
  const fb::Api& api = fb::Client();
  const std::string dpb = fb::BuildDpb(params_);
  fb::Status status{};
  isc_db_handle handle = 0;
  // The handle goes into a local and is stored only after Check passes, so a failed attach leaves
  // the object disconnected.
  api.attach_database(status, 0, databaseName_.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data());
  fb::Check(api, status);
  api_ = &api;
  handle_ = handle;
}

void TIBDatabase::EndTransactions() {
  // Statements first: a prepared statement must go before its connection.
  for (auto* s : std::set<TIBStatementLink*>(statements_)) s->DatabaseClosing();
  for (auto* t : transactions_) {
    if (!t->InTransaction()) continue;
    t->CloseCursors();
    fb::Status status{};
    // The rollback status is not checked, so one failing transaction does not stop the rest from
    // being ended.
    api_->rollback_transaction(status, &t->handle_);
    t->handle_ = 0;  // gone with the connection even when the rollback failed
  }
}

void TIBDatabase::Close() {
  if (!Connected()) return;
  EndTransactions();
  fb::Status status{};
  api_->detach_database(status, &handle_);
  // The handle is no longer usable either way; forget it, then report a failure.
  handle_ = 0;
  fb::Check(*api_, status);
}

void TIBDatabase::CreateDatabase() {
  // An existing connection is detached first, because the new database's handle replaces handle_.
  if (Connected()) Close();
  if (text::Trim(databaseName_).empty()) throw EIBClientError("Database name is missing");
  fb::CText(databaseName_, "Database name");
  // The name is a string literal of the statement: a quote inside it is doubled.
  std::string sql = "CREATE DATABASE '";
  // A name such as a'b.fdb becomes the literal 'a''b.fdb'.
  for (const char c : databaseName_) sql += c == '\'' ? std::string("''") : std::string(1, c);
  sql += "' ";
  // {"USER 'SYSDBA'", "PAGE_SIZE 4096"} yields "CREATE DATABASE 'x' USER 'SYSDBA'\r\nPAGE_SIZE
  // 4096".
  for (size_t i = 0; i < params_.size(); ++i) sql += (i ? "\r\n" : "") + params_[i];
  const fb::Api& api = fb::Client();
  fb::Status status{};
  isc_db_handle handle = 0;
  isc_tr_handle tr = 0;
  // Both handles start at zero; the library fills in the new database's handle, which is kept as
  // the connection.
  api.dsql_execute_immediate(status, &handle, &tr, 0, fb::CText(sql, "Statement"),
                             static_cast<unsigned short>(sqlDialect_), nullptr);
  fb::Check(api, status);
  api_ = &api;
  handle_ = handle;
}

void TIBDatabase::DropDatabase() {
  if (!Connected()) throw EIBClientError("Database not open");
  EndTransactions();
  fb::Status status{};
  api_->drop_database(status, &handle_);
  fb::Check(*api_, status);
  // Zeroing handle_ makes Connected false only once the drop has succeeded.
  handle_ = 0;
}

void TIBDatabase::ExecuteImmediate(const std::string& sql, TIBTransaction& transaction) {
  if (!Connected()) throw EIBClientError("Database not open");
  // An inactive transaction is started here, so the caller need not start it.
  if (!transaction.InTransaction()) transaction.StartTransaction();
  fb::Status status{};
  api_->dsql_execute_immediate(status, &handle_, transaction.Handle(), 0, fb::CText(sql, "Statement"),
                               static_cast<unsigned short>(sqlDialect_), nullptr);
  fb::Check(*api_, status);
}

// ------------------------------------------------------------- TIBTransaction

TIBTransaction::TIBTransaction() = default;

// Rolls back only while the connection is still attached; otherwise the handle is simply
// forgotten. The rollback status is ignored.
TIBTransaction::~TIBTransaction() {
  if (InTransaction()) {
    CloseCursors();
    if (database_ && database_->Connected()) {
      fb::Status status{};
      database_->api_->rollback_transaction(status, &handle_);
    }
    handle_ = 0;
  }
  for (auto* s : statements_) s->TransactionDestroyed(*this);
  if (database_) {
    database_->transactions_.erase(this);
    // Keeps the connection from handing out this object after it is gone.
    if (database_->defaultTransaction_ == this) database_->defaultTransaction_ = nullptr;
  }
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* database) {
  if (database == database_) return;
  // An active transaction's handle belongs to its connection, so it cannot be moved.
  if (InTransaction()) throw EIBClientError("Cannot change the database of an active transaction");
  if (database_) database_->transactions_.erase(this);
  database_ = database;
  if (database_) database_->transactions_.insert(this);
}

void TIBTransaction::SetActive(bool on) {
  if (on && !InTransaction()) StartTransaction();
  // Switching off rolls back; it never commits.
  if (!on && InTransaction()) Rollback();
}

void TIBTransaction::StartTransaction() {
  if (InTransaction()) throw EIBClientError("Transaction is active");
  if (!database_) throw EIBClientError("Transaction has no database");
  if (!database_->Connected()) throw EIBClientError("Database not open");
  const std::string tpb = fb::BuildTpb(params_);
  // Transaction existence block as isc_start_multiple reads it.
  struct Teb {
    isc_db_handle* database;
    int tpbLength;
    const char* tpb;
  } teb{database_->Handle(), static_cast<int>(tpb.size()), tpb.empty() ? nullptr : tpb.data()};
  fb::Status status{};
  // Starts the transaction on exactly one database, the default one.
  database_->api_->start_multiple(status, &handle_, 1, &teb);
  fb::Check(*database_->api_, status);
}

void TIBTransaction::CheckActive() const {
  if (!InTransaction()) throw EIBClientError("Transaction is not active");
}

void TIBTransaction::CloseCursors() {
  // A copy: a statement that closes its result set may unregister itself.
  for (auto* s : std::set<TIBStatementLink*>(statements_)) s->TransactionEnding(*this);
}

void TIBTransaction::Commit() {
  CheckActive();
  // Result sets are closed before the commit, while the handle is still valid.
  CloseCursors();
  fb::Status status{};
  database_->api_->commit_transaction(status, &handle_);
  fb::Check(*database_->api_, status);
}

void TIBTransaction::Rollback() {
  CheckActive();
  CloseCursors();
  fb::Status status{};
  database_->api_->rollback_transaction(status, &handle_);
  fb::Check(*database_->api_, status);
}

// The retaining forms leave handle_ and the open result sets in place.
void TIBTransaction::CommitRetaining() {
  CheckActive();
  fb::Status status{};
  database_->api_->commit_retaining(status, &handle_);
  fb::Check(*database_->api_, status);
}

void TIBTransaction::RollbackRetaining() {
  CheckActive();
  fb::Status status{};
  database_->api_->rollback_retaining(status, &handle_);
  fb::Check(*database_->api_, status);
}
