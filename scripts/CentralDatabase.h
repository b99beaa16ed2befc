#pragma once
// The components of the central database: a connection reached through a
// database-engine alias, queries with SQL text, and a table that follows the
// current row of a master query.
//
//   TDatabase Database1;               // alias "Check" in aliases.ini, TYPE picks the driver
//   Database1.SetAliasName("Check");
//   Database1.SetDatabaseName("Revidod_id");
//   Database1.Params() = {"USER NAME=...", "PASSWORD=..."};
//   TQuery Query3;
//   Query3.SetDatabase(&Database1);
//   Query3.SQL() = {"select senha_ftp from principal"};
//   Query3.Open();                     // opens Database1 when needed
//   std::string s = Query3.FieldByName("senha_ftp").AsString();
//
// A dataset holds its current row; its observers hear of every change of
// that row (open, move, close), which is how a detail table and a memo
// follow it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/CentralDriver.h"

class TDataSet;
class TTable;

class TDatabase {
 public:
  TDatabase();
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  const std::string& AliasName() const { return aliasName_; }
  void SetAliasName(const std::string& alias) { aliasName_ = alias; }
  // The name the datasets know this connection by.
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name) { databaseName_ = name; }
  // Connection parameters, "USER NAME=..." and "PASSWORD=...".
  std::vector<std::string>& Params() { return params_; }
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool on) { loginPrompt_ = on; }

  // Reads the alias's parameters, picks the driver named by its TYPE and
  // connects. Nothing when already connected. Throws the platform's error for
  // a missing alias file or alias, EDatabaseError for an alias without TYPE or
  // with an unknown one, and the engine's error when the database does not open.
  void Open();
  // Closes the datasets of this connection, then the connection.
  void Close();
  bool Connected() const { return connection_ != nullptr; }
  void SetConnected(bool on) { on ? Open() : Close(); }

  CentralConnection& Connection();

 private:
  friend class TDataSet;
  std::string aliasName_;
  std::string databaseName_;
  std::vector<std::string> params_;
  bool loginPrompt_ = false;
  std::unique_ptr<CentralConnection> connection_;
  std::vector<TDataSet*> dataSets_;
};

// What queries and tables share: a forward cursor over rows, fields by name,
// and observers of the current row.
class TDataSet {
 public:
  TDataSet() = default;
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  TDatabase* Database() const { return database_; }
  void SetDatabase(TDatabase* database);

  // Opens the connection when needed and positions on the first row. An open
  // dataset is left as it is, unless its statement text changed since it was
  // opened: then it closes and runs the new text.
  void Open();
  void Close();
  bool Active() const { return cursor_ != nullptr; }
  void SetActive(bool on) { on ? Open() : Close(); }
  // True when closed, when the result is empty, or after moving past the last row.
  bool Eof() const;
  // Moves to the next row. Moving past the last row sets Eof and leaves the
  // last row current (its fields stay readable; followers are not told).
  void Next();

  // A column of the current row, by name without regard to case; on an empty
  // result its value is NULL. Throws EDatabaseError "Field 'X' not found" (also
  // when the dataset is closed: "Dataset not open").
  const TField& FieldByName(const std::string& name) const;
  const TField* FindField(const std::string& name) const;
  const std::vector<TField>& Fields() const;

  // Called after every change of the current row (open, move, close).
  using Observer = std::function<void()>;
  int AddObserver(Observer observer);
  void RemoveObserver(int id);

 protected:
  // The statement and its parameters for Open.
  virtual std::string SelectText() const = 0;
  virtual std::vector<std::optional<std::string>> SelectParams() const { return {}; }
  void Notify();
  // True while open on a result with rows (also once moved past the last).
  bool HasRow() const { return cursor_ && !empty_; }

 private:
  friend class TDatabase;
  friend class TTable;
  TDatabase* database_ = nullptr;
  std::vector<TTable*> details_;  // tables that follow this dataset
  std::unique_ptr<CentralCursor> cursor_;
  std::string openedText_;  // the statement the open cursor runs
  bool empty_ = true;       // the open result has no rows
  std::vector<std::pair<int, Observer>> observers_;
  int nextObserver_ = 1;
};

class TQuery : public TDataSet {
 public:
  // The statement, one line per entry, joined by CR LF.
  std::vector<std::string>& SQL() { return lines_; }
  const std::vector<std::string>& SQL() const { return lines_; }
  // Runs a statement that returns no rows.
  void ExecSQL();

 protected:
  std::string SelectText() const override;

 private:
  std::vector<std::string> lines_;
};

// A table, optionally following a master dataset: while open it holds exactly
// the rows whose master fields equal those of the master's current row, in
// the order of its index fields, and it reopens whenever the master's current
// row changes. A closed master, or one with an empty result, gives no rows.
class TTable : public TDataSet {
 public:
  TTable() = default;
  ~TTable() override;

  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name) { tableName_ = name; }
  // Field names separated by ";".
  void SetIndexFieldNames(const std::string& names) { indexFieldNames_ = names; }
  void SetMasterFields(const std::string& names) { masterFields_ = names; }
  TDataSet* MasterSource() const { return master_; }
  void SetMasterSource(TDataSet* master);

 protected:
  std::string SelectText() const override;
  std::vector<std::optional<std::string>> SelectParams() const override;

 private:
  void MasterChanged();

  std::string tableName_;
  std::string indexFieldNames_;
  std::string masterFields_;
  TDataSet* master_ = nullptr;
  int masterObserver_ = 0;
};
