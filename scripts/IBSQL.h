#pragma once
// A statement prepared on a TIBDatabase and run in a TIBTransaction.
//
//   TIBSQL q(&db, &tr);
//   q.SetSQL("select name, notes from customer where id = :id");
//   q.ParamByName("id").SetInteger(7);
//   q.ExecQuery();                     // prepares when needed; a SELECT opens its cursor
//   while (!q.Eof()) { use(q.FieldByName("NAME").AsString()); q.Next(); }
//   q.Close();
//
// The statement is prepared in its connection's SQL dialect. The connection
// must be open and the transaction active; TIBQuery (IBQuery.h) is the
// convenience layer that opens and starts them on demand.
//
// Values: CHAR columns lose the blanks the database pads them with; blob
// columns are read whole when a row is fetched (TField::AsString gives the
// bytes). Parameters are sent as text (as blob for blob parameters), so the
// server converts them to the column's type.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scripts/Field.h"
#include "scripts/IBDatabase.h"

class TIBSQL : private TIBStatementLink {
 public:
  enum class StatementType { Unknown, Select, Insert, Update, Delete, DDL, ExecProcedure, Other };

  explicit TIBSQL(TIBDatabase* database = nullptr, TIBTransaction* transaction = nullptr);
  ~TIBSQL();
  TIBSQL(const TIBSQL&) = delete;
  TIBSQL& operator=(const TIBSQL&) = delete;

  TIBDatabase* Database() const { return database_; }
  void SetDatabase(TIBDatabase* database);
  // The transaction the statement runs in. Without one, the connection's
  // default transaction.
  TIBTransaction* Transaction() const;
  void SetTransaction(TIBTransaction* transaction);

  // Changing the text closes and unprepares the statement.
  const std::string& SQL() const { return sql_; }
  void SetSQL(const std::string& sql);

  // On (the default): markers ":name" outside quotes and comments become
  // parameters that ParamByName finds. Off: the text goes to the server as
  // written (procedure and trigger bodies use ":variable" of their own).
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool on);

  // Prepares the text in the connection's dialect. Throws EIBClientError
  // without an open connection or an active transaction, and the library's
  // error for a statement it rejects.
  void Prepare();
  bool Prepared() const { return prepared_; }
  StatementType SQLType() const { return type_; }

  // Runs the statement (preparing it first when needed). A SELECT opens its
  // result set and fetches the first row; EXECUTE PROCEDURE fills the fields
  // with its output values.
  void ExecQuery();
  // Fetches the next row. False, with Eof() set, when there is none.
  bool Next();
  bool Eof() const { return eof_; }
  // True while a result set is open.
  bool Open() const { return open_; }
  // Closes the result set; the statement stays prepared.
  void Close();
  // Closes and releases the prepared statement on the server.
  void FreeHandle();

  // Columns of the current row, in select order, named by their alias.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const TField& Fields(int index) const;
  // Column by name, without regard to case. Throws EIBClientError
  // "Field 'NAME' not found".
  const TField& FieldByName(const std::string& name) const;
  const TField* FindField(const std::string& name) const;

  // Input parameters of the prepared statement. All are NULL until set.
  int ParamCount() const { return static_cast<int>(params_.size()); }
  TField& Params(int index);
  // Parameter by marker name, without regard to case. A name used more than
  // once is one parameter: every marker of that name gets its value. Throws
  // EIBClientError "Parameter 'NAME' not found".
  TField& ParamByName(const std::string& name);

 private:
  struct Sqlda;

  // What the connection and the transactions tell us (TIBStatementLink).
  void DatabaseClosing() noexcept override { ReleaseHandle(); }
  void DatabaseDestroyed() noexcept override { database_ = nullptr; }
  void TransactionEnding(TIBTransaction& transaction) noexcept override;
  void TransactionDestroyed(TIBTransaction& transaction) noexcept override;

  void CheckReady() const;
  void Unlink();
  void ReadRow();
  void BindParams();
  void ReleaseHandle() noexcept;  // after the connection went away

  TIBDatabase* database_ = nullptr;
  TIBTransaction* transaction_ = nullptr;
  TIBTransaction* runningIn_ = nullptr;  // transaction that holds our open cursor
  std::string sql_;
  std::string preparedSql_;  // text sent to the server (markers replaced)
  bool paramCheck_ = true;
  isc_stmt_handle handle_ = 0;
  bool prepared_ = false;
  bool open_ = false;
  bool eof_ = true;
  StatementType type_ = StatementType::Unknown;
  std::unique_ptr<Sqlda> out_;
  std::unique_ptr<Sqlda> in_;
  std::vector<TField> fields_;
  std::vector<TField> params_;
  std::vector<std::string> paramNames_;  // name per marker ("" for "?")
};
