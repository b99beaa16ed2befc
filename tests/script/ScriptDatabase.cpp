#include "tests/script/ScriptDatabase.h"

#include "platform/Text.h"
#include "scripts/IBDatabase.h"
#include "scripts/IBSQL.h"

const char* const kUserTables =
    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY RDB$RELATION_NAME";
const char* const kUserTriggers =
    "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$TRIGGER_NAME";
const char* const kUserProcedures =
    "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY RDB$PROCEDURE_NAME";

void CreateDialect1Database(const std::filesystem::path& file) {
  TIBDatabase database;
  database.SetDatabaseName(file.string());
  database.Params() = {"USER 'ROOT'", "PASSWORD '507184'"};
  database.SetSQLDialect(1);
  database.CreateDatabase();
  database.Close();
}

std::vector<std::string> QueryRows(const std::filesystem::path& file, const std::string& sql) {
  TIBDatabase database;
  TIBTransaction transaction;
  database.SetDatabaseName(file.string());
  database.Params() = {"user_name=ROOT", "password=507184"};
  database.SetSQLDialect(1);
  database.SetDefaultTransaction(&transaction);
  database.Open();
  transaction.StartTransaction();
  TIBSQL query(&database, &transaction);
  query.SetSQL(sql);
  query.ExecQuery();
  std::vector<std::string> rows;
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
