/*
 * Creates a Firebird test database with the binding in the given dialect, runs and commits each
 * setup statement in turn, and closes it. A guard swaps the client library name, restoring the
 * previous name when destroyed.
 */
#include "tests/db/DbFixture.h"

#include "scripts/FbClient.h"
#include "scripts/IBDatabase.h"

namespace dbtest {

void CreateDatabase(const std::string& name, int dialect, const std::vector<std::string>& statements) {
  TIBDatabase db;
  db.SetDatabaseName(name);
  db.SetSQLDialect(dialect);
  db.Params() = {std::string("USER '") + kUser + "'", std::string("PASSWORD '") + kPassword + "'"};
  db.CreateDatabase();
  TIBTransaction tr;
  tr.SetDefaultDatabase(&db);
  for (const auto& sql : statements) {
    db.ExecuteImmediate(sql, tr);
    tr.Commit();
  }
  db.Close();
}

ScopedClientLibrary::ScopedClientLibrary(const std::string& file) : old_(fb::ClientLibraryName()) {
  fb::SetClientLibraryName(file);
}

ScopedClientLibrary::~ScopedClientLibrary() { fb::SetClientLibraryName(old_); }

}  // namespace dbtest
