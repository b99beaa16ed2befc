// The synchronization run, driven directly on the components the data-access
// window gives it, against real embedded databases.

#include <gtest/gtest.h>

#include "scripts/DataAccessComponents.h"
#include "scripts/IBError.h"
#include "scripts/ScriptSync.h"
#include "tests/db/DbFixture.h"
#include "tests/script/ScriptDatabase.h"
#include "tests/sync/SyncSite.h"

namespace {

using Rows = std::vector<std::string>;

// The window's components, set up as the window sets them up (the central
// login is the test server's), and what the run reported.
struct Sync : DataAccessComponents, ScriptSyncObserver {
  Sync() { Database1.Params() = {"USER NAME=ROOT", "PASSWORD=507184"}; }

  // One run over `aliases`, at 23:05:10 on 7 December 2026 with day/month/year
  // dates and hours:minutes:seconds times.
  void Run(const Rows& aliases = {"LOJA"}) {
    ScriptSync sync(SyncParts(), *this);
    sync.Now = [] { return *DateTime::FromParts(2026, 12, 7, 23, 5, 10); };
    sync.Settings = platform::FormatSettings{};
    sync.Pause = [this](int ms) { pauses.push_back(ms); };
    sync.Run(aliases);
    failed = sync.Failed();
  }

  void ProgressChanged(int position) override { progress.push_back(position); }
  void ScriptFailed(const std::string& fileName) override {
    // The file is complete when the operator is told about it.
    EXPECT_TRUE(std::filesystem::exists(fileName)) << fileName;
    notices.push_back(fileName);
  }

  std::vector<int> progress;
  Rows notices;
  std::vector<int> pauses;
  bool failed = false;
};

constexpr const char* kErrorFile = "SCRIPT_ERRO_DT_07-12-2026_HR_23-05-10 M-LOJA.TXT";

// The error file's lines (split at CR LF; the file ends with one).
Rows FileLines(const std::filesystem::path& file) {
  const std::string text = testsupport::ReadFile(file);
  Rows lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

TEST(ScriptSync, NoAliasOpensNothing) {
  SyncSite site;
  site.AddScript("1", "create table t (x integer);");
  Sync s;
  s.Run({});
  EXPECT_FALSE(s.Database1.Connected());
  EXPECT_FALSE(s.IBDatabase1.Connected());
  EXPECT_TRUE(s.progress.empty());
  EXPECT_EQ(site.Site("select count(*) from rdb$relations where rdb$relation_name = 'VERSAO'"), Rows{"0"});
}

TEST(ScriptSync, NewSiteGetsVersaoAndEveryReleasedScriptInTextOrderOnce) {
  SyncSite site;  // no VERSAO yet
  site.AddScript("1",
                 "create table log (v varchar(10), n integer);\n"
                 "create generator g;\n"
                 "insert into log values ('1', gen_id(g, 1));");
  for (const char* v : {"9", "10", "2"})
    site.AddScript(v, std::string("insert into log values ('") + v + "', gen_id(g, 1));");
  site.AddScript("3", "insert into log values ('3', gen_id(g, 1));", "N");               // not released
  site.AddScript("5", "insert into log values ('OTHER', gen_id(g, 1));", "S", "OTHER");  // another program

  Sync s;
  s.Run();
  EXPECT_EQ(site.Site("select v from log order by n"), (Rows{"1", "10", "2", "9"}));
  EXPECT_EQ(site.Site("select versao from versao"), Rows{"9"});
  EXPECT_FALSE(s.failed);
  EXPECT_TRUE(site.ErrorFiles().empty());
  EXPECT_TRUE(s.ProgramaScript.empty());
  EXPECT_FALSE(s.IBDatabase1.Connected());

  // Versions compare as text: after '9' nothing is newer, not even '10'.
  s.progress.clear();
  s.Run();
  EXPECT_EQ(site.Site("select count(*) from log"), Rows{"4"});
  EXPECT_EQ(site.Versao(), "9");
  EXPECT_EQ(s.progress, std::vector<int>{100});
}

TEST(ScriptSync, EmptyVersaoSelectsEveryScriptAndGetsARow) {
  SyncSite site("0");
  {
    TIBDatabase db;
    TIBTransaction tr;
    OpenSiteDatabase(db, tr, site.siteDb);
    db.ExecuteImmediate("delete from versao", tr);
    tr.Commit();
  }
  site.AddScript("0", "create table t (x integer);");
  site.AddScript("1", "insert into t values (1);");
  Sync s;
  s.Run();
  EXPECT_EQ(site.Site("select x from t"), Rows{"1"});
  EXPECT_EQ(site.Site("select versao from versao"), Rows{"1"});
  // Recorded, so the next run finds nothing to do (and no table to create twice).
  s.Run();
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(site.Site("select x from t"), Rows{"1"});
}

TEST(ScriptSync, FailedScriptIsRolledBackSavedAndRunAgainOnceMended) {
  SyncSite site("0");
  site.AddScript("1", "create table t (x integer);\ninsert into t values (1);");
  const std::string broken =
      "insert into t values (2);\n"
      "insert into t values (20); COMMIT WORK;\n"
      "insert into nosuch values (3);";
  site.AddScript("2", broken);
  site.AddScript("3", "insert into t values (4);");

  Sync s;
  s.Run();
  EXPECT_TRUE(s.failed);
  // The first script stays, the second left nothing behind, the third did not run.
  EXPECT_EQ(site.Site("select x from t order by x"), Rows{"1"});
  EXPECT_EQ(site.Versao(), "1");
  EXPECT_EQ(site.ErrorFiles(), Rows{kErrorFile});
  EXPECT_EQ(s.notices, Rows{kErrorFile});
  EXPECT_EQ(s.pauses, std::vector<int>{1000});
  EXPECT_FALSE(s.IBDatabase1.Connected());

  const Rows lines = FileLines(site.folder / kErrorFile);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "/* ERRO: ");
  EXPECT_EQ(lines[1], " ");
  // The database's message, in as many lines as it has, then the script as it ran.
  const size_t scriptAt = lines.size() - 3;
  const Rows message(lines.begin() + 2, lines.begin() + static_cast<long>(scriptAt) - 3);
  ASSERT_FALSE(message.empty());
  std::string joined;
  for (const auto& line : message) joined += line + "\n";
  EXPECT_NE(joined.find("NOSUCH"), std::string::npos) << joined;
  EXPECT_EQ(
      Rows(lines.begin() + static_cast<long>(scriptAt) - 3, lines.end()),
      (Rows{" ", ".....  */", " ", "insert into t values (2);", " ", "insert into nosuch values (3);"}));

  // The maker mends the script: the next run applies it and the one after.
  site.MendScript("2", "insert into t values (2);\ninsert into t values (3);");
  s.Run();
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(site.Site("select x from t order by x"), (Rows{"1", "2", "3", "4"}));
  EXPECT_EQ(site.Versao(), "3");
  EXPECT_EQ(site.ErrorFiles(), Rows{kErrorFile});  // the file stays for the operator
}

TEST(ScriptSync, FirstScriptFailingLeavesVersaoAsItWas) {
  SyncSite site("4");
  site.AddScript("5", "create table t (x integer);\ninsert into t values ('x');");
  Sync s;
  s.Run();
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(site.Versao(), "4");
  EXPECT_EQ(site.ErrorFiles(), Rows{kErrorFile});
}

TEST(ScriptSync, UnparsableStatementFailsLikeOneThatRaised) {
  SyncSite site("0");
  site.AddScript("1", "create table t (x integer);");
  site.AddScript("2", "insert into t values (2);\nRECREATE TABLE u (y integer);\ninsert into t values (3);");
  Sync s;
  s.Run();
  EXPECT_TRUE(s.failed);
  EXPECT_TRUE(site.Site("select x from t").empty());
  EXPECT_EQ(site.Versao(), "1");
  const Rows lines = FileLines(site.folder / kErrorFile);
  EXPECT_EQ(
      Rows(lines.begin(), lines.begin() + 7),
      (Rows{"/* ERRO: ", " ", "Invalid statement", "RECREATE TABLE u (y integer)", " ", ".....  */", " "}));
}

TEST(ScriptSync, ScriptWhoseWorkDoesNotCommitIsNotApplied) {
  SyncSite site("0");
  {
    // A database trigger that refuses every commit once a row asks for it.
    TIBDatabase db;
    TIBTransaction tr;
    OpenSiteDatabase(db, tr, site.siteDb);
    db.ExecuteImmediate("create table refuse (x integer)", tr);
    tr.Commit();
    db.ExecuteImmediate("create exception no_commit 'commit refused'", tr);
    tr.Commit();
    db.ExecuteImmediate(
        "create trigger refuse_commit on transaction commit as begin"
        " if (exists(select 1 from refuse)) then exception no_commit; end",
        tr);
    tr.Commit();
  }
  site.AddScript("1", "insert into refuse values (1);");
  Sync s;
  s.Run();
  EXPECT_TRUE(s.failed);
  EXPECT_TRUE(site.Site("select x from refuse").empty());
  EXPECT_EQ(site.Versao(), "0");
  const std::string text = testsupport::ReadFile(site.folder / kErrorFile);
  EXPECT_NE(text.find("commit refused"), std::string::npos) << text;
}

TEST(ScriptSync, WhatOneScriptSetsDoesNotReachTheNext) {
  SyncSite site("0");
  const std::string elsewhere = (site.dir / "elsewhere.fdb").string();
  dbtest::CreateDatabase(elsewhere, 1);
  site.AddScript("1",
                 "SET SQL DIALECT 3;\n"
                 "SET AUTODDL OFF;\n"
                 "SET SAVEPOINTS OFF;\n"
                 "CONNECT '" +
                     elsewhere +
                     "' USER 'ROOT' PASSWORD '507184';\n"
                     "CREATE TABLE THERE (X INTEGER);\n"
                     "SET TERM ^ ;");
  // Runs only on the site connection, in dialect 1 (a double-quoted text is
  // a string there) and with ";" ending its statements.
  site.AddScript("2", "CREATE TABLE HERE (S VARCHAR(10));\nINSERT INTO HERE VALUES (\"dialect1\");");
  Sync s;
  s.Run();
  EXPECT_FALSE(s.failed) << testsupport::ReadFile(site.folder / kErrorFile);
  EXPECT_EQ(site.Site("select s from here"), Rows{"dialect1"});
  EXPECT_EQ(site.Versao(), "2");
  EXPECT_EQ(QueryRows(elsewhere, "select count(*) from rdb$relations where rdb$relation_name = 'THERE'"),
            Rows{"1"});
}

TEST(ScriptSync, CommitWorkLineIsBlankedWithTheStatementBeforeIt) {
  SyncSite site("0");
  site.AddScript("1",
                 "create table t (x integer);\n"
                 "insert into t values (1); commit work;\n"
                 "insert into t values (2);");
  Sync s;
  s.Run();
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(site.Site("select x from t"), Rows{"2"});
  EXPECT_EQ(site.Versao(), "1");
}

TEST(ScriptSync, ProgressHalvesGoToTheEvenNeighbour) {
  const struct {
    int scripts;
    std::vector<int> progress;
  } cases[] = {
      {4, {25, 50, 75, 100, 100}},
      {8, {12, 25, 38, 50, 62, 75, 88, 100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scripts);
    SyncSite site("0");
    for (int i = 1; i <= c.scripts; ++i) site.AddScript(std::to_string(i), "select 1 from rdb$database;");
    Sync s;
    s.Run();
    EXPECT_EQ(s.progress, c.progress);
    EXPECT_EQ(site.Versao(), std::to_string(c.scripts));
  }
}

TEST(ScriptSync, AccentedLiteralsReachTheDatabaseByteForByte) {
  SyncSite site("0");
  const std::string acao = "A\xC7\xC3O";  // AÇÃO in Windows-1252
  site.AddScript("1", "create table c (s varchar(10));\ninsert into c values ('" + acao + "');");
  Sync s;
  s.Run();
  EXPECT_EQ(site.Site("select s from c"), Rows{acao});
  EXPECT_EQ(site.Site("select octet_length(s) from c"), Rows{"4"});
}

TEST(ScriptSync, ErrorOutsideAScriptEndsTheRunWithTheSiteClosed) {
  {
    SyncSite site("5");
    site.AddScript("6", "create table t (x integer);");
    testsupport::WriteFile(site.dir / "aliases.ini", "[LOJA]\nTYPE=FIREBIRD\nSERVER NAME=" + site.siteDb +
                                                         "\n[Check]\nTYPE=FIREBIRD\nSERVER NAME=" +
                                                         (site.dir / "gone.fdb").string() + "\n");
    Sync s;
    EXPECT_ANY_THROW(s.Run());
    EXPECT_FALSE(s.IBDatabase1.Connected());
    EXPECT_TRUE(s.ProgramaScript.empty());
    EXPECT_EQ(site.Versao(), "5");
    EXPECT_TRUE(site.ErrorFiles().empty());
  }
  {
    SyncSite site("5");
    Sync s;
    EXPECT_THROW(s.Run({"NOSUCH"}), EIBClientError);  // no database name for the alias
    EXPECT_FALSE(s.Database1.Connected());
  }
}

TEST(ScriptSync, EachAliasHasItsOwnRun) {
  SyncSite site("0");
  const std::string second = (site.dir / "filial.fdb").string();
  dbtest::CreateDatabase(second, 1,
                         {"create table versao (versao varchar(10))", "insert into versao values ('1')"});
  testsupport::WriteFile(site.dir / "aliases.ini",
                         "[LOJA]\nTYPE=FIREBIRD\nSERVER NAME=" + site.siteDb +
                             "\n[FILIAL]\nTYPE=FIREBIRD\nSERVER NAME=" + second +
                             "\n[Check]\nTYPE=FIREBIRD\nSERVER NAME=" + site.centralDb + "\n");
  site.AddScript("1", "create table t (x integer);");
  site.AddScript("2", "insert into t values (2);");
  Sync s;
  s.Run({"LOJA", "FILIAL"});
  // LOJA takes both scripts; FILIAL, already at '1', gets only the second,
  // which fails there (no table t): reported under its own name, its own
  // version kept.
  EXPECT_EQ(site.Versao(), "2");
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(QueryRows(second, "select versao from versao"), Rows{"1"});
  EXPECT_EQ(s.notices, Rows{"SCRIPT_ERRO_DT_07-12-2026_HR_23-05-10 M-FILIAL.TXT"});
}

}  // namespace
