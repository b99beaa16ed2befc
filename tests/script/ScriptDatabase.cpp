/*
 * Helpers that set up embedded test databases as the site connection, and that write or read data
 * on separate connections. OpenSiteDatabase is the one place that sets the dialect, the login and
 * the default transaction. ExecuteWithParams and QueryRows each open their own database and
 * transaction, run one statement and commit, so they see only committed work and leave nothing
 * open behind them. Site creates the file, opens it and ties its script runner to that connection
 * and transaction.
 */
#include "tests/script/ScriptDatabase.h"

#include "scripts/IBQuery.h"
#include "scripts/IBSQL.h"
#include "tests/db/DbFixture.h"
#include "tests/script/ScriptLines.h"

// TRIM drops the padding of the name columns, and COALESCE counts a NULL system flag as a user
// object.
const char* const kUserTables =
    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY RDB$RELATION_NAME";
const char* const kUserTriggers =
    "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$TRIGGER_NAME";
const char* const kUserProcedures =
    "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY RDB$PROCEDURE_NAME";

void OpenSiteDatabase(TIBDatabase& database, TIBTransaction& transaction, const std::filesystem::path& file) {
  database.SetDatabaseName(file.string());
  // Assigns the whole parameter list, so earlier parameters do not stay.
  database.Params() = {"user_name=ROOT", "password=507184"};
  database.SetSQLDialect(1);
  // The default transaction is set before Open, so the connection has it from the start.
  database.SetDefaultTransaction(&transaction);
  database.Open();
}

void ExecuteWithParams(const std::filesystem::path& file, const std::string& sql,
                       const std::vector<std::string>& params) {
  TIBDatabase database;
  TIBTransaction transaction;
  OpenSiteDatabase(database, transaction, file);
  TIBQuery query;
  query.SetDatabase(&database);
  query.SetTransaction(&transaction);
  query.SQL() = {sql};
  // Parameters are named P0, P1, ... by their position in `params`.
  for (size_t i = 0; i < params.size(); ++i) query.ParamByName("P" + std::to_string(i)).SetText(params[i]);
  query.ExecSQL();
  transaction.Commit();
}

std::vector<std::string> QueryRows(const std::filesystem::path& file, const std::string& sql) {
  TIBDatabase database;
  TIBTransaction transaction;
  OpenSiteDatabase(database, transaction, file);
  // Started explicitly before the query runs; the Commit at the end closes it.
  transaction.StartTransaction();
  TIBSQL query(&database, &transaction);
  query.SetSQL(sql);
  query.ExecQuery();
  std::vector<std::string> rows;
  // Rows are read until Eof, each field as text, joined by "|".
  while (!query.Eof()) {
    std::string row;
    for (int i = 0; i < query.FieldCount(); ++i) {
      if (i > 0) row += '|';
      row += query.Fields(i).AsString();
    }
    rows.push_back(std::move(row));
    query.Next();
  }
  query.Close();
  transaction.Commit();
  return rows;
}

Site::Site(const std::filesystem::path& file) : file_(file) {
  // The dialect 1 file is created first, then opened as the site connection.
  dbtest::CreateDatabase(file.string(), 1);
  OpenSiteDatabase(IBDatabase1, IBTransaction1, file);
  IBScript1.SetDatabase(&IBDatabase1);
  IBScript1.SetTransaction(&IBTransaction1);
}

void Site::Run(const std::string& script) {
  // Each Run replaces the runner's lines rather than adding to them.
  IBScript1.SetScript(ScriptLines(script));
  IBScript1.Execute();
}
