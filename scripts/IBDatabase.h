#pragma once
// A connection to a Firebird/InterBase database and the transactions on it,
// through the client library of FbClient.h.
//
//   TIBDatabase db;
//   db.SetDatabaseName("/data/loja.fdb");            // or "host:/path", "host/3050:/path"
//   db.Params() = {"user_name=ROOT", "password=..."};
//   db.SetSQLDialect(1);
//   TIBTransaction tr;
//   tr.SetDefaultDatabase(&db);                     // also db.SetDefaultTransaction(&tr)
//   db.Open();
//   tr.StartTransaction();  ...  tr.Commit();
//
// Ownership: neither side owns the other. Whichever is destroyed first
// unlinks itself; a connection that closes rolls back its transactions that
// are still active and frees the statements prepared on it.

#include <set>
#include <string>
#include <vector>

#include "scripts/FbClient.h"

class TIBTransaction;

// What a connection and a transaction tell the statements registered with
// them. A statement registers itself with its connection and with the
// transactions it runs in; they call it back through this and know nothing
// else of it.
class TIBStatementLink {
 public:
  // The connection is closing: the statement releases its server handle.
  virtual void DatabaseClosing() noexcept = 0;
  // The connection object is being destroyed: the statement forgets it.
  virtual void DatabaseDestroyed() noexcept = 0;
  // `transaction` is ending (commit, rollback, connection closing): a result
  // set open in it is closed.
  virtual void TransactionEnding(TIBTransaction& transaction) noexcept = 0;
  // The transaction object is being destroyed: the statement forgets it.
  virtual void TransactionDestroyed(TIBTransaction& transaction) noexcept = 0;

 protected:
  ~TIBStatementLink() = default;
};

class TIBDatabase {
 public:
  TIBDatabase();
  ~TIBDatabase();
  TIBDatabase(const TIBDatabase&) = delete;
  TIBDatabase& operator=(const TIBDatabase&) = delete;

  // The database: a local path (opened by the embedded engine where the
  // client library has one), "host:path" or "host/port:path".
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);

  // Connection parameters, one "name=value" per line (user_name, password,
  // sql_role_name, lc_ctype, ...). Read at Open.
  std::vector<std::string>& Params() { return params_; }
  const std::vector<std::string>& Params() const { return params_; }

  // The SQL dialect every statement on this connection is prepared in (3 by default).
  int SQLDialect() const { return sqlDialect_; }
  void SetSQLDialect(int dialect) { sqlDialect_ = dialect; }

  // Kept for the form's settings; this layer never prompts.
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool on) { loginPrompt_ = on; }

  TIBTransaction* DefaultTransaction() const { return defaultTransaction_; }
  // Also makes this connection the transaction's default database when it has none.
  void SetDefaultTransaction(TIBTransaction* transaction);

  // Attaches to the database. Nothing when already connected. Throws
  // EIBClientError for an empty database name (before the library is even
  // loaded) or a missing client library, and the library's error otherwise.
  void Open();
  // Rolls back this connection's active transactions, frees its statements
  // and detaches. Nothing when not connected.
  void Close();
  bool Connected() const { return handle_ != 0; }
  void SetConnected(bool on) { on ? Open() : Close(); }

  // Creates the database by executing "CREATE DATABASE '<name>' " followed by
  // the parameter lines joined by CR LF (for example "USER 'SYSDBA'",
  // "PASSWORD 'x'", "PAGE_SIZE 4096"), in this connection's dialect. The
  // connection is attached to the new database afterwards.
  void CreateDatabase();
  // Drops the connected database; the connection is closed afterwards.
  void DropDatabase();
  // Executes one statement without preparing it, in `transaction` (started
  // when needed) and this connection's dialect.
  void ExecuteImmediate(const std::string& sql, TIBTransaction& transaction);

  // The library's handle and entry points, for the statements of this layer.
  isc_db_handle* Handle() { return &handle_; }
  const fb::Api& Api() const;

  // A statement prepared on this connection; told when it closes or goes.
  void AddStatement(TIBStatementLink* statement) { statements_.insert(statement); }
  void RemoveStatement(TIBStatementLink* statement) { statements_.erase(statement); }

 private:
  friend class TIBTransaction;
  void EndTransactions();

  std::string databaseName_;
  std::vector<std::string> params_;
  int sqlDialect_ = 3;
  bool loginPrompt_ = false;
  TIBTransaction* defaultTransaction_ = nullptr;
  isc_db_handle handle_ = 0;
  const fb::Api* api_ = nullptr;
  std::set<TIBTransaction*> transactions_;  // transactions whose default database this is
  std::set<TIBStatementLink*> statements_;  // statements whose database this is
};

class TIBTransaction {
 public:
  TIBTransaction();
  ~TIBTransaction();  // rolls back when still active
  TIBTransaction(const TIBTransaction&) = delete;
  TIBTransaction& operator=(const TIBTransaction&) = delete;

  TIBDatabase* DefaultDatabase() const { return database_; }
  void SetDefaultDatabase(TIBDatabase* database);

  // Transaction parameters, one per line ("read_committed", "nowait", ...).
  // Empty: the server's default isolation and lock behaviour.
  std::vector<std::string>& Params() { return params_; }
  const std::vector<std::string>& Params() const { return params_; }

  // Starts the transaction on the default database, which must be connected.
  // Throws EIBClientError when already active or without a connection.
  void StartTransaction();
  // Commit and Rollback end the transaction and close the result sets of the
  // statements that run in it; the retaining forms keep both going.
  void Commit();
  void Rollback();
  void CommitRetaining();
  void RollbackRetaining();
  bool InTransaction() const { return handle_ != 0; }
  bool Active() const { return InTransaction(); }
  void SetActive(bool on);

  isc_tr_handle* Handle() { return &handle_; }

  // A statement that runs in this transaction; told when it ends or goes.
  void AddStatement(TIBStatementLink* statement) { statements_.insert(statement); }
  void RemoveStatement(TIBStatementLink* statement) { statements_.erase(statement); }

 private:
  friend class TIBDatabase;
  void CheckActive() const;
  void CloseCursors();

  TIBDatabase* database_ = nullptr;
  std::vector<std::string> params_;
  isc_tr_handle handle_ = 0;
  std::set<TIBStatementLink*> statements_;  // statements that run in this transaction
};
