#pragma once
// Embedded Firebird databases for the script runner's tests.

#include <filesystem>
#include <string>
#include <vector>

#include "scripts/IBDatabase.h"
#include "scripts/IBScript.h"

// Opens `file` the way the site connection is opened: dialect 1, the site
// login, `transaction` as the connection's default transaction.
void OpenSiteDatabase(TIBDatabase& database, TIBTransaction& transaction, const std::filesystem::path& file);

// The rows of a query run on a connection of its own, each row its values
// (as text, NULL as empty) joined by "|".
std::vector<std::string> QueryRows(const std::filesystem::path& file, const std::string& sql);

// Runs `sql` on a connection of its own and commits it; `params` fill the
// parameters :P0, :P1, ... as text.
void ExecuteWithParams(const std::filesystem::path& file, const std::string& sql,
                       const std::vector<std::string>& params);

// Queries of what a script defined: user tables, user triggers (with their
// table) and procedures, by name.
extern const char* const kUserTables;
extern const char* const kUserTriggers;
extern const char* const kUserProcedures;

// A new, empty dialect 1 database (as the site databases are) at `file`, open
// as the site connection with its script transaction and runner.
class Site {
 public:
  explicit Site(const std::filesystem::path& file);

  // Runs `script` ("\n" separates its lines) through the runner.
  void Run(const std::string& script);
  std::vector<std::string> Query(const std::string& sql) const { return QueryRows(file_, sql); }
  std::vector<std::string> Tables() const { return Query(kUserTables); }

  TIBDatabase IBDatabase1;
  TIBTransaction IBTransaction1;
  TIBScript IBScript1;

 private:
  std::filesystem::path file_;
};
