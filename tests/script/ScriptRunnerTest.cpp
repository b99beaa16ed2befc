// The script runner on real embedded Firebird databases, connected the way the
// site database is (dialect 1, the script transaction as the connection's
// default transaction). What a script left behind is read back on a
// connection of its own, so only committed work is seen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scripts/IBError.h"
#include "scripts/IBSQL.h"
#include "scripts/IBScript.h"
#include "tests/script/ScriptDatabase.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

namespace {

TEST(ScriptRunner, BuildsTablesGeneratorTriggerAndProcedureAndFillsThem) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  site.Run(
      "/* Customers and their numbering */\n"
      "CREATE TABLE CLIENTE (\n"
      "  ID INTEGER NOT NULL PRIMARY KEY,\n"
      "  NOME VARCHAR(40),\n"
      "  OBS VARCHAR(20)\n"
      ");\n"
      "CREATE GENERATOR GEN_CLIENTE;\n"
      "SET GENERATOR GEN_CLIENTE TO 100;\n"
      "\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER CLIENTE_BI FOR CLIENTE ACTIVE BEFORE INSERT AS\n"
      "BEGIN\n"
      "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_CLIENTE, 1);\n"
      "end\n"
      "^\n"
      "SET TERM ; ^\n"
      "\n"
      "CREATE PROCEDURE CLIENTE_CONTA (MINIMO INTEGER) RETURNS (TOTAL INTEGER) AS\n"
      "BEGIN\n"
      "  SELECT COUNT(*) FROM CLIENTE WHERE ID >= :MINIMO INTO :TOTAL;\n"
      "  SUSPEND;\n"
      "END;\n"
      "\n"
      "INSERT INTO CLIENTE (NOME, OBS) VALUES ('Ana', 'a;b');\n"
      "INSERT INTO CLIENTE (NOME) VALUES ('Bruno');\n"
      "INSERT INTO CLIENTE (ID, NOME, OBS) VALUES (7, 'Carla', :SEM_VALOR);\n"
      "commit retaining;\n"
      "UPDATE CLIENTE SET OBS = 'x' WHERE NOME = 'Bruno'\n"
      "/* end of script */\n");
  EXPECT_TRUE(site.IBScript1.Validated());
  EXPECT_EQ(site.IBScript1.Terminator(), ";");
  // COMMIT RETAINING kept the script transaction going; the UPDATE waits in it.
  ASSERT_TRUE(site.IBTransaction1.InTransaction());
  EXPECT_EQ(site.Query("SELECT OBS FROM CLIENTE WHERE ID = 102"), Rows{""});
  site.IBTransaction1.Commit();

  EXPECT_EQ(site.Tables(), Rows{"CLIENTE"});
  EXPECT_EQ(site.Query("SELECT ID, NOME, OBS FROM CLIENTE ORDER BY ID"),
            (Rows{"7|Carla|", "101|Ana|a;b", "102|Bruno|x"}));
  EXPECT_EQ(site.Query("SELECT TOTAL FROM CLIENTE_CONTA(100)"), Rows{"2"});
  EXPECT_EQ(site.Query(kUserTriggers), Rows{"CLIENTE_BI|CLIENTE"});
  EXPECT_EQ(site.Query(kUserProcedures), Rows{"CLIENTE_CONTA"});
}

TEST(ScriptRunner, FailingStatementStopsTheScriptAndKeepsWhatRanBefore) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  try {
    site.Run(
        "CREATE TABLE A (X INTEGER);\n"
        "INSERT INTO A VALUES (1);\n"
        "CREATE TABLE A (Y INTEGER);\n"
        "CREATE TABLE B (X INTEGER);\n"
        "INSERT INTO A VALUES (2);\n");
    FAIL() << "the second CREATE TABLE A should have failed";
  } catch (const EIBError& e) {
    EXPECT_NE(std::string(e.what()).find("Table A already exists"), std::string::npos) << e.what();
    EXPECT_NE(e.SQLCode(), 0);
  }
  EXPECT_FALSE(site.IBScript1.Validated());
  EXPECT_EQ(site.IBScript1.ParseErrorText(), "");
  EXPECT_FALSE(site.IBScript1.Executing());
  EXPECT_EQ(site.Tables(), Rows{"A"});  // the first DDL was committed at once
  EXPECT_EQ(site.Query("SELECT X FROM A"), Rows{});
  site.IBTransaction1.Commit();
  EXPECT_EQ(site.Query("SELECT X FROM A"), Rows{"1"});

  // The failed DDL left no transaction behind: the next script's DDL runs.
  site.Run("CREATE TABLE B (X INTEGER);");
  EXPECT_TRUE(site.IBScript1.Validated());
  EXPECT_EQ(site.Tables(), (Rows{"A", "B"}));
}

TEST(ScriptRunner, DDLFailingAtItsCommitIsRolledBack) {
  // Firebird checks some DDL only when its transaction commits: a unique
  // index over duplicate values fails there, not when the statement runs.
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  site.Run("CREATE TABLE A (X INTEGER); INSERT INTO A VALUES (1); INSERT INTO A VALUES (1); COMMIT;");
  EXPECT_THROW(site.Run("CREATE UNIQUE INDEX A_X ON A (X);"), EIBDatabaseError);
  EXPECT_FALSE(site.IBScript1.Validated());

  // The failed index must not ride along with the DDL of the next script.
  site.Run("CREATE TABLE B (X INTEGER);");
  EXPECT_TRUE(site.IBScript1.Validated());
  EXPECT_EQ(site.Tables(), (Rows{"A", "B"}));
}

TEST(ScriptRunner, StatementItCannotParseStopsTheScriptWithoutAnError) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  site.Run(
      "CREATE TABLE A (X INTEGER);\n"
      "INSERT INTO A VALUES (1);\n"
      "COMMIT WORK;\n"
      "INSERT INTO A VALUES (2);\n");
  EXPECT_FALSE(site.IBScript1.Validated());
  EXPECT_EQ(site.IBScript1.ParseErrorText(), "Invalid statement");
  EXPECT_EQ(site.IBScript1.ParseErrorStatement(), "COMMIT WORK");
  site.IBTransaction1.Commit();
  EXPECT_EQ(site.Query("SELECT X FROM A"), Rows{"1"});

  // A later clean run reports a clean script again.
  site.Run("INSERT INTO A VALUES (3);");
  EXPECT_TRUE(site.IBScript1.Validated());
  EXPECT_EQ(site.IBScript1.ParseErrorText(), "");
}

// The database client takes a statement's text up to its first NUL byte, so
// "DELETE FROM T<NUL> WHERE ..." would reach it as "DELETE FROM T". Such a
// statement stops the script before any of it runs, wherever the NUL stands.
TEST(ScriptRunner, StatementHoldingANulStopsTheScriptBeforeAnyOfItRuns) {
  using namespace std::string_literals;
  const std::string statements[] = {
      "DELETE FROM T\0 WHERE ID = 1;"s,
      "DELETE FROM T WHERE ID = 1 OR NAME = 'a\0';"s,
      "DROP TABLE T\0;"s,
  };
  for (const std::string& statement : statements) {
    SCOPED_TRACE(testing::PrintToString(statement));
    testsupport::TempDir dir;
    Site site(dir / "site.fdb");
    site.Run("CREATE TABLE T (ID INTEGER, NAME VARCHAR(5)); INSERT INTO T VALUES (1, 'a'); COMMIT;");
    site.Run("INSERT INTO T VALUES (2, 'b');\n" + statement + "\nINSERT INTO T VALUES (3, 'c');");
    EXPECT_FALSE(site.IBScript1.Validated());
    EXPECT_EQ(site.IBScript1.ParseErrorText(), "Statement holds a NUL character");
    site.IBTransaction1.Commit();
    EXPECT_EQ(site.Query("SELECT ID FROM T ORDER BY ID"), (Rows{"1", "2"}));
  }
}

TEST(ScriptRunner, SampleScriptDefinesItsTrigger) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  site.Run("CREATE TABLE VERSAO (VERSAO VARCHAR(10));");

  TIBScript sample;
  ASSERT_EQ(sample.Script().front(), "SET TERM ^ ;");
  sample.SetDatabase(&site.IBDatabase1);
  sample.SetTransaction(&site.IBTransaction1);
  sample.Execute();
  EXPECT_TRUE(sample.Validated());
  EXPECT_EQ(sample.Terminator(), ";");
  site.Run("INSERT INTO VERSAO (VERSAO) VALUES (NULL);");
  site.IBTransaction1.Commit();
  EXPECT_EQ(site.Query("SELECT VERSAO FROM VERSAO"), Rows{"0"});
}

// Each script runs on a fresh database with the table T (A INTEGER); then
// the script transaction is rolled back, and the committed rows of T tell
// what the transaction commands did.
TEST(ScriptRunner, TransactionCommandsDecideWhatStays) {
  struct Case {
    const char* name;
    const char* script;
    Rows committed;
  } cases[] = {
      {"nothing is committed by the runner", "INSERT INTO T VALUES (1);", {}},
      {"commit", "INSERT INTO T VALUES (1); COMMIT; INSERT INTO T VALUES (2);", {"1"}},
      {"rollback, then commit retaining",
       "INSERT INTO T VALUES (1); ROLLBACK; INSERT INTO T VALUES (2); COMMIT RETAINING; INSERT INTO T VALUES "
       "(3);",
       {"2"}},
      {"rollback retaining",
       "INSERT INTO T VALUES (1); ROLLBACK RETAINING; INSERT INTO T VALUES (2); COMMIT;",
       {"2"}},
      {"savepoints",
       "INSERT INTO T VALUES (1); SAVEPOINT S1; INSERT INTO T VALUES (2); ROLLBACK TO SAVEPOINT S1;\n"
       "INSERT INTO T VALUES (3); SAVEPOINT S2; INSERT INTO T VALUES (4); RELEASE SAVEPOINT S2; COMMIT;",
       {"1", "3", "4"}},
      {"markers become NULL parameters", "INSERT INTO T VALUES (:A); COMMIT;", {""}},
      {"statements that return values",
       "SELECT A FROM T; INSERT INTO T VALUES (1) RETURNING A; SELECT * FROM T; update t set a = 2 returning "
       "a;\n"
       "COMMIT;",
       {"2"}},
      {"batch runs its statements in order",
       "BATCH START; INSERT INTO T VALUES (1); UPDATE T SET A = A + 10; INSERT INTO T VALUES (2);\n"
       "BATCH EXECUTE; COMMIT;",
       {"2", "11"}},
      {"a dialect change keeps the work before it",
       "INSERT INTO T VALUES (1); SET SQL DIALECT 3; INSERT INTO T VALUES (2);",
       {"1"}},
      {"a reconnect keeps the work before it",
       "INSERT INTO T VALUES (1); RECONNECT; INSERT INTO T VALUES (2);",
       {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    Site site(dir / "site.fdb");
    site.Run("CREATE TABLE T (A INTEGER);");
    site.Run(c.script);
    EXPECT_TRUE(site.IBScript1.Validated());
    if (site.IBTransaction1.InTransaction()) site.IBTransaction1.Rollback();
    EXPECT_EQ(site.Query("SELECT A FROM T ORDER BY A"), c.committed);
  }
}

// Statements that name what they act on without naming it stop the script
// with an error instead of reading past their last word.
TEST(ScriptRunner, StatementMissingItsNameStopsWithAnError) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  site.Run("CREATE TABLE T (A INTEGER);");
  for (const char* statement : {"SAVEPOINT;", "RELEASE SAVEPOINT;", "CREATE DATABASE;"}) {
    SCOPED_TRACE(statement);
    EXPECT_THROW(
        site.Run(std::string("INSERT INTO T VALUES (1);\n") + statement + "\nINSERT INTO T VALUES (2);"),
        EListError);
    EXPECT_FALSE(site.IBScript1.Validated());
    EXPECT_EQ(site.IBScript1.Database(), &site.IBDatabase1);
  }
  site.IBTransaction1.Commit();
  EXPECT_EQ(site.Query("SELECT A FROM T"), (Rows{"1", "1", "1"}));
}

TEST(ScriptRunner, AutoDDLOffLeavesDDLToTheScriptTransaction) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  site.Run("SET AUTODDL OFF; CREATE TABLE X (A INTEGER); ROLLBACK; CREATE TABLE Y (A INTEGER);");
  EXPECT_FALSE(site.IBScript1.AutoDDL());
  EXPECT_EQ(site.Tables(), Rows{});
  site.IBTransaction1.Commit();
  EXPECT_EQ(site.Tables(), Rows{"Y"});
}

TEST(ScriptRunner, BatchAllowsOnlyStatementsItCanCollect) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  site.Run("CREATE TABLE T (A INTEGER);");
  EXPECT_THROW(
      {
        try {
          site.Run("BATCH START; INSERT INTO T VALUES (1); COMMIT; BATCH EXECUTE;");
        } catch (const EIBError& e) {
          EXPECT_STREQ(e.what(),
                       "Only DDL and DML (excluding Select statements) allowed within a Batch block");
          throw;
        }
      },
      EIBError);
  EXPECT_FALSE(site.IBScript1.Validated());

  // The first failing statement of a batch stops it; the error is the database's.
  EXPECT_THROW(site.Run("BATCH START; INSERT INTO T VALUES (1); INSERT INTO NADA VALUES (2);\n"
                        "INSERT INTO T VALUES (3); BATCH EXECUTE;"),
               EIBDatabaseError);
  site.IBTransaction1.Commit();
  EXPECT_EQ(site.Query("SELECT A FROM T"), Rows{"1"});
}

TEST(ScriptRunner, ConnectAndCreateDatabaseUseAConnectionOfTheirOwn) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  const std::string created = (dir / "created.fdb").string();
  // The word before the terminator is upper-cased, so the name is not last.
  site.Run("CREATE DATABASE '" + created + "' USER 'ROOT' PAGE_SIZE 8192;\n" +
           "RECONNECT;\n"
           "CREATE TABLE N (A INTEGER);\n"
           "INSERT INTO N VALUES (1);\n"
           "COMMIT;\n"
           "CONNECT '" +
           (dir / "site.fdb").string() +
           "' USER 'ROOT' PASSWORD '507184';\n"
           "CREATE TABLE ON_SITE (A INTEGER);\n"
           "INSERT INTO ON_SITE VALUES (1);\n"
           "COMMIT;\n");
  EXPECT_TRUE(site.IBScript1.Validated());
  EXPECT_NE(site.IBScript1.Database(), &site.IBDatabase1);
  // The connection and transaction it was given were left alone.
  EXPECT_TRUE(site.IBDatabase1.Connected());
  EXPECT_EQ(site.IBDatabase1.SQLDialect(), 1);
  EXPECT_FALSE(site.IBTransaction1.InTransaction());
  EXPECT_EQ(QueryRows(created, "SELECT A FROM N"), Rows{"1"});
  EXPECT_EQ(QueryRows(created, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), Rows{"8192"});
  EXPECT_EQ(site.Tables(), Rows{"ON_SITE"});
  EXPECT_EQ(site.Query("SELECT A FROM ON_SITE"), Rows{"1"});

  site.Run("CONNECT '" + created + "' USER 'ROOT';\nDROP DATABASE;");
  EXPECT_FALSE(fs::exists(created));
}

// SET NAMES reaches the next CONNECT of the same execution only.
TEST(ScriptRunner, CharacterSetOfSetNamesLastsOneExecution) {
  testsupport::TempDir dir;
  Site site(dir / "site.fdb");
  const std::string connect = "CONNECT '" + (dir / "site.fdb").string() + "' user 'ROOT' Password '507184' ";
  site.Run("SET NAMES WIN1252;\n" + connect + "ROLE 'R1';");
  EXPECT_EQ(
      site.IBScript1.Database()->Params(),
      (std::vector<std::string>{"user_name=ROOT", "password=507184", "user_role=R1", "lc_ctype=WIN1252"}));
  EXPECT_EQ(
      site.Query("SELECT TRIM(C.RDB$CHARACTER_SET_NAME) FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
                 "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID WHERE A.MON$ATTACHMENT_ID <> "
                 "CURRENT_CONNECTION AND A.MON$REMOTE_PROTOCOL IS NULL AND A.MON$SYSTEM_FLAG = 0 "
                 "ORDER BY 1"),
      (Rows{"NONE", "WIN1252"}));

  site.Run(connect + ";");
  EXPECT_EQ(site.IBScript1.Database()->Params(),
            (std::vector<std::string>{"user_name=ROOT", "password=507184"}));
}

}  // namespace
