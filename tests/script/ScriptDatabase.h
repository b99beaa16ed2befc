#pragma once
// Embedded Firebird databases for the script runner's tests and benchmark.

#include <filesystem>
#include <string>
#include <vector>

// A new, empty dialect 1 database (as the site databases are) at `file`.
void CreateDialect1Database(const std::filesystem::path& file);

// The rows of a query run on a connection of its own, each row its values
// (as text, NULL as empty) joined by "|".
std::vector<std::string> QueryRows(const std::filesystem::path& file, const std::string& sql);

// Queries of what a script defined: user tables, user triggers (with their
// table) and procedures, by name.
extern const char* const kUserTables;
extern const char* const kUserTriggers;
extern const char* const kUserProcedures;
