/*
 * Drives a TIBSQL from the query's list of lines. Open, ExecSQL and ParamByName each call Activate
 * first, which opens the connection, starts the transaction when needed and loads the joined text
 * into the statement. Open accepts only a SELECT, and ExecSQL closes any result set a SELECT
 * leaves open.
 */
#include "scripts/IBQuery.h"

#include "scripts/IBError.h"

void TIBQuery::Activate() {
  TIBDatabase* db = sql_.Database();
  if (!db) throw EIBClientError("Query has no database");
  db->Open();
  TIBTransaction* t = sql_.Transaction();
  if (!t) throw EIBClientError("Query has no transaction");
  if (!t->InTransaction()) t->StartTransaction();
  std::string text;
  // {"select a", "from t"} becomes "select a\r\nfrom t".
  for (size_t i = 0; i < lines_.size(); ++i) text += (i ? "\r\n" : "") + lines_[i];
  sql_.SetSQL(text);
}

TField& TIBQuery::ParamByName(const std::string& name) {
  Activate();
  return sql_.ParamByName(name);
}

void TIBQuery::Open() {
  Activate();
  if (!sql_.Prepared()) sql_.Prepare();
  if (sql_.SQLType() != TIBSQL::StatementType::Select) throw EIBClientError("The query returns no rows");
  sql_.ExecQuery();
}

void TIBQuery::ExecSQL() {
  Activate();
  sql_.ExecQuery();
  // Closing the cursor leaves the statement ready for the next call.
  if (sql_.SQLType() == TIBSQL::StatementType::Select) sql_.Close();
}
