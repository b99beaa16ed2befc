/*
 * Builds the fixture for the synchronization tests. The constructor makes a site database, with a
 * one-row VERSAO table when a version is given, and a central database whose SCRIPTS table
 * CORVOCENTRAL may read. It then writes aliases.ini naming both databases. AddScript and
 * MendScript write to the central database, and Site, Versao and ErrorFiles read back what a run
 * did to the site database and folder. Members are initialized in declaration order, so dir exists
 * before folder, the databases, root_ and cwd_ are made.
 */
#include "tests/sync/SyncSite.h"

#include <algorithm>

#include "tests/db/DbFixture.h"
#include "tests/script/ScriptDatabase.h"

namespace {

// Turns each LF into CR LF and copies every other character unchanged, so "a\nb" becomes "a\r\nb".
std::string WithCrLf(const std::string& script) {
  std::string out;
  for (char c : script) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

}  // namespace

// The comma expression in cwd_'s initializer creates the site folder before ScopedCurrentDir
// enters it, because the constructor body runs too late for that.
SyncSite::SyncSite(const std::string& withVersao)
    : folder(dir / "site"),
      siteDb((dir / "loja.fdb").string()),
      centralDb((dir / "central.fdb").string()),
      root_("CORVOUPDATE_SYSTEM_ROOT", dir.path().string()),
      cwd_((std::filesystem::create_directory(dir / "site"), dir / "site")) {
  std::vector<std::string> site;
  // An empty version leaves the site database without a VERSAO table; otherwise the table gets one
  // row holding that version.
  if (!withVersao.empty())
    site = {"create table versao (versao varchar(10))", "insert into versao values ('" + withVersao + "')"};
  dbtest::CreateDatabase(siteDb, 1, site);
  dbtest::CreateDatabase(centralDb, 1,
                         {"create table scripts (programa varchar(20) not null, versao varchar(10) not null,"
                          " texto blob sub_type 1 not null, liberado char(1), data date)",
                          "grant select on scripts to CORVOCENTRAL"});
  // LOJA names the site database and Check the central one; a test that rewrites this file can
  // drop an alias.
  testsupport::WriteFile(dir / "aliases.ini", "[LOJA]\nTYPE=FIREBIRD\nSERVER NAME=" + siteDb +
                                                  "\n[Check]\nTYPE=FIREBIRD\nSERVER NAME=" + centralDb +
                                                  "\n");
}

void SyncSite::AddScript(const std::string& version, const std::string& script, const std::string& released,
                         const std::string& program) {
  // Parameters bind by position: P0 to P3 take the program, the version, the CR LF text and the
  // released flag.
  ExecuteWithParams(centralDb,
                    "insert into scripts (programa, versao, texto, liberado) values (:P0, :P1, :P2, :P3)",
                    {program, version, WithCrLf(script), released});
}

void SyncSite::MendScript(const std::string& version, const std::string& script) {
  // Every row with that version is rewritten, whatever its program.
  ExecuteWithParams(centralDb, "update scripts set texto = :P0 where versao = :P1",
                    {WithCrLf(script), version});
}

std::vector<std::string> SyncSite::Site(const std::string& sql) const { return QueryRows(siteDb, sql); }

std::string SyncSite::Versao() const {
  const auto rows = Site("select versao from versao");
  // An empty result gives the placeholder "<no row>" rather than failing; any rows after the first
  // are ignored.
  return rows.empty() ? "<no row>" : rows.front();
}

std::vector<std::string> SyncSite::ErrorFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 matches the prefix only at the start, and the sort makes the result
    // independent of directory iteration order.
    if (name.rfind("SCRIPT_ERRO", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
