// One synchronization run reading its scripts from the central database on
// MySQL (the MariaDB test server) into an embedded Firebird site database.

#include <gtest/gtest.h>

#include "scripts/DataAccessComponents.h"
#include "scripts/ScriptSync.h"
#include "tests/db/DbFixture.h"
#include "tests/db/MySqlFixture.h"
#include "tests/script/ScriptDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// Holds the components and collects what the run reports: each progress position and each failed
// script's file name; the constructor gives Database1 the MySQL test schema's login.
struct MySqlSync : DataAccessComponents, ScriptSyncObserver {
  MySqlSync() { Database1.Params() = mysqltest::Schema::LoginParams(); }
  void Run() {
    ScriptSync sync(SyncParts(), *this);
    // A fixed clock and a Pause that does nothing keep the run's output fixed and free of delays.
    sync.Now = [] { return *DateTime::FromParts(2026, 12, 7, 23, 5, 10); };
    sync.Settings = platform::FormatSettings{};
    sync.Pause = [](int) {};
    // Only LOJA, which aliases.ini maps to the Firebird site database.
    sync.Run({"LOJA"});
    // Overwritten on every run, so the second run's result is its own.
    failed = sync.Failed();
  }
  void ProgressChanged(int position) override { progress.push_back(position); }
  void ScriptFailed(const std::string& fileName) override { notices.push_back(fileName); }

  std::vector<int> progress;
  Rows notices;
  bool failed = false;
};

TEST(MySqlScriptSync, ReleasedScriptsFromMySqlRunOnTheSiteInOrder) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir / "site");
  const std::string siteDb = (dir / "loja.fdb").string();
  dbtest::CreateDatabase(siteDb, 1,
                         {"create table versao (versao varchar(10))", "insert into versao values ('1')"});
  // The maker's table as MySQL holds it: latin1 text, scripts with CR LF;
  // script 2 inserts the word 'AÇÃO' (given here in UTF-8, stored as latin1).
  mysqltest::Schema central(
      {"create table scripts (programa varchar(20) not null, versao varchar(10) not null,"
       " texto longtext not null, liberado char(1), data date) default charset latin1",
       "insert into scripts values"
       " ('BELVORO', '1', 'create table old (x integer);', 'S', null),"
       " ('BELVORO', '2', concat('create table produto (nome varchar(20));\\r\\n"
       "insert into produto values (''', _utf8mb4 x'41C387C3834F', ''');'), 'S', null),"
       " ('BELVORO', '3', 'insert into produto values (''unreleased'');', 'N', null),"
       " ('OTHER', '4', 'insert into produto values (''other program'');', 'S', null),"
       " ('BELVORO', '5', 'insert into produto values (''five'');\\r\\n"
       "update produto set nome = nome || ''!'' where nome = ''five'';', 'S', null)"});
  // LOJA names the site database; the [Check] section's lines come from the central schema.
  testsupport::WriteFile(dir / "aliases.ini", "[LOJA]\nTYPE=FIREBIRD\nSERVER NAME=" + siteDb + "\n[Check]\n" +
                                                  central.AliasLines());
  testsupport::ScopedEnv root("CORVOUPDATE_SYSTEM_ROOT", dir.path().string());
  testsupport::ScopedCurrentDir cwd(dir / "site");

  MySqlSync s;
  s.Run();
  EXPECT_FALSE(s.failed);
  EXPECT_TRUE(s.notices.empty());
  // The test expects only released BELVORO scripts to run: 3 is marked 'N' and 4 belongs to OTHER,
  // while 5 inserts 'five' and then appends '!'.
  EXPECT_EQ(QueryRows(siteDb, "select nome from produto order by nome"), (Rows{"A\xC7\xC3O", "five!"}));
  // The site ends at the version of the last script applied.
  EXPECT_EQ(QueryRows(siteDb, "select versao from versao"), Rows{"5"});
  EXPECT_FALSE(s.progress.empty());
  EXPECT_EQ(s.progress.back(), 100);

  // Nothing newer: a second run changes nothing.
  s.Run();
  EXPECT_FALSE(s.failed);
  // Still two rows: version '5' has nothing newer, so no script runs again.
  EXPECT_EQ(QueryRows(siteDb, "select count(*) from produto"), Rows{"2"});
}

}  // namespace
