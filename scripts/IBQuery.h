#pragma once
// A query as the data-access window uses it: SQL text kept as lines, opened
// and executed with its connection opened and its transaction started on
// demand, fields read by name.
//
//   IBQuery1.SQL().clear();
//   IBQuery1.SQL().push_back("select versao from versao");
//   IBQuery1.Open();
//   std::string v = IBQuery1.FieldByName("versao").AsString();   // "" when no row
//   IBQuery1.Close();
//
// Ending its transaction with Commit or Rollback closes the query.

#include <string>
#include <vector>

#include "scripts/IBSQL.h"

class TIBQuery {
 public:
  TIBQuery() = default;

  TIBDatabase* Database() const { return sql_.Database(); }
  void SetDatabase(TIBDatabase* database) { sql_.SetDatabase(database); }
  TIBTransaction* Transaction() const { return sql_.Transaction(); }
  void SetTransaction(TIBTransaction* transaction) { sql_.SetTransaction(transaction); }

  // The statement, one line per entry; joined by CR LF when the query runs.
  std::vector<std::string>& SQL() { return lines_; }
  const std::vector<std::string>& SQL() const { return lines_; }

  // Runs a SELECT and positions on its first row. Opens the connection and
  // starts the transaction when needed.
  void Open();
  // Runs a statement that returns no rows (or ignores them).
  void ExecSQL();
  void Close() { sql_.Close(); }
  bool Active() const { return sql_.Open(); }
  void SetActive(bool on) { on ? Open() : Close(); }

  bool Eof() const { return sql_.Eof(); }
  void Next() { sql_.Next(); }
  // A field of the current row; NULL values (also on an empty result) read
  // as the empty text and 0. Throws EIBClientError "Field 'X' not found".
  const TField& FieldByName(const std::string& name) const { return sql_.FieldByName(name); }
  int FieldCount() const { return sql_.FieldCount(); }
  TField& ParamByName(const std::string& name);

  TIBSQL& Statement() { return sql_; }

 private:
  void Activate();

  TIBSQL sql_;
  std::vector<std::string> lines_;
};
