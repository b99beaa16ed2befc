#pragma once
// A site and the maker's central database for the synchronization tests:
// real embedded Firebird databases in a temporary folder, the aliases "LOJA"
// (the site) and "Check" (the central database) in the system root, and the
// site folder as the current folder, where error files land.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

class SyncSite {
 public:
  // `withVersao`: the site database already has VERSAO holding that version;
  // empty: a site database without the table.
  explicit SyncSite(const std::string& withVersao = "");

  // Adds a script of the program BELVORO ("\n" separates its lines, stored
  // with CR LF between them as the maker's tool stores them).
  void AddScript(const std::string& version, const std::string& script, const std::string& released = "S",
                 const std::string& program = "BELVORO");
  // Replaces the text of a script, as the maker does to mend it.
  void MendScript(const std::string& version, const std::string& script);

  // Rows of a query on the site database (values joined by "|").
  std::vector<std::string> Site(const std::string& sql) const;
  std::string Versao() const;
  // Names of the entries of the site folder that start with SCRIPT_ERRO.
  std::vector<std::string> ErrorFiles() const;

  testsupport::TempDir dir;
  const std::filesystem::path folder;  // the site folder (current folder)
  const std::string siteDb;
  const std::string centralDb;

 private:
  testsupport::ScopedEnv root_;
  testsupport::ScopedCurrentDir cwd_;
};
