// The same scripts run by the runner and by Firebird's own isql on two fresh
// databases must leave the same schema and data behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/db/DbFixture.h"
#include "tests/script/ScriptDatabase.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

namespace {

// Written for isql as much as for the runner: bodies between SET TERM, no
// parameter markers, every statement terminated.
const char* const kSchemaScript = R"(/* Stock: products, moves and their numbering */
CREATE TABLE PRODUTO (
  ID INTEGER NOT NULL PRIMARY KEY,
  NOME VARCHAR(40) NOT NULL,
  PRECO NUMERIC(9,2) DEFAULT 0,
  ESTOQUE INTEGER DEFAULT 0
);
create table movimento (id integer not null, produto integer, qtd integer, obs varchar(30));
CREATE GENERATOR GEN_PRODUTO;
CREATE GENERATOR GEN_MOVIMENTO;
SET GENERATOR GEN_PRODUTO TO 10;
CREATE INDEX MOVIMENTO_PRODUTO ON MOVIMENTO (PRODUTO);

SET TERM ^ ;
CREATE TRIGGER PRODUTO_BI FOR PRODUTO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_PRODUTO, 1);
END
^
CREATE TRIGGER MOVIMENTO_BI FOR MOVIMENTO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  NEW.ID = GEN_ID(GEN_MOVIMENTO, 1);
  UPDATE PRODUTO SET ESTOQUE = ESTOQUE + NEW.QTD WHERE ID = NEW.PRODUTO;
end ^
CREATE PROCEDURE PRODUTO_SALDO (PRODUTO INTEGER) RETURNS (SALDO INTEGER) AS
BEGIN
  SELECT SUM(QTD) FROM MOVIMENTO WHERE PRODUTO = :PRODUTO INTO :SALDO;
  IF (SALDO IS NULL) THEN SALDO = 0;
  SUSPEND;
END^
SET TERM ; ^

ALTER TABLE PRODUTO ADD UNIDADE CHAR(2);
)";

// The literals hold a semicolon, comment markers and doubled quotes, so a runner that splits or
// strips inside a string diverges from isql. The generator starts at 10, so the two unnumbered
// products get IDs 11 and 12. Stock of 11: +10, then -3, gives 7. Deleting the -3 move does not
// undo it, because the trigger only fires before an insert. Product 50 stays 0 because its move is
// inserted after MOVIMENTO_BI is made inactive.
const char* const kDataScript =
    R"(INSERT INTO PRODUTO (NOME, PRECO, UNIDADE) VALUES ('Caf'||'e; torrado', 12.5, 'KG');
INSERT INTO PRODUTO (NOME, PRECO) VALUES ('Acucar /* sem */ ''cristal''', 4.99);

insert into produto (id, nome) values (50, 'Sal');
/* stock moves */
INSERT INTO MOVIMENTO (PRODUTO, QTD, OBS) VALUES (11, 10, 'entrada');
INSERT INTO MOVIMENTO (PRODUTO, QTD, OBS) VALUES (11, -3, 'venda');
COMMIT;
INSERT INTO MOVIMENTO (PRODUTO, QTD) VALUES (12, 7);
UPDATE PRODUTO SET PRECO = PRECO * 2 WHERE ID = 50;
DELETE FROM MOVIMENTO WHERE QTD < 0;
ALTER TRIGGER MOVIMENTO_BI INACTIVE;
INSERT INTO MOVIMENTO (ID, PRODUTO, QTD) VALUES (99, 50, 1);
)";

// Everything the scripts can leave behind, as rows of text.
Rows Snapshot(const fs::path& file) {
  // A header row before each section keeps a row from matching across sections when the lists are
  // compared.
  Rows all;
  auto add = [&](const std::string& title, const Rows& rows) {
    all.push_back("== " + title);
    for (auto row : rows) {
      // Line ends of stored sources follow the client that sent them.
      std::erase(row, '\r');
      // Trimming keeps differences in surrounding blanks from causing a mismatch.
      all.push_back(text::Trim(row));
    }
  };
  // The same table list also drives the per-table dumps below, so a table missing on one side
  // shows up in both places.
  const Rows tables = QueryRows(file, kUserTables);
  add("tables", tables);
  add("columns", QueryRows(file,
                           "SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME), RDB$FIELD_POSITION "
                           "FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "ORDER BY 1, 3"));
  // Index names starting RDB$ are left out, so only explicitly created indices such as
  // MOVIMENTO_PRODUTO are compared.
  add("indices", QueryRows(file,
                           "SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$INDICES "
                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT STARTING 'RDB$' "
                           "ORDER BY 1"));
  // RDB$TRIGGER_INACTIVE is included, so the data script's ALTER TRIGGER ... INACTIVE must be
  // reproduced.
  add("triggers",
      QueryRows(file,
                "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                "RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
  add("procedures", QueryRows(file,
                              "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
  add("generators", QueryRows(file,
                              "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
  // GEN_ID with step 0 reads a generator's current value without advancing it.
  add("generator values",
      QueryRows(file, "SELECT GEN_ID(GEN_PRODUTO, 0), GEN_ID(GEN_MOVIMENTO, 0) FROM RDB$DATABASE"));
  // ORDER BY 1 makes the row order deterministic on both databases.
  for (const auto& table : tables) add(table, QueryRows(file, "SELECT * FROM " + table + " ORDER BY 1"));
  // Sums the remaining moves of product 11. After the -3 move is deleted, only +10 is left, so
  // SALDO is 10 while ESTOQUE stays 7.
  add("stock of 11", QueryRows(file, "SELECT SALDO FROM PRODUTO_SALDO(11)"));
  return all;
}

TEST(IsqlComparison, ScriptsLeaveTheSameDatabaseAsIsql) {
  testsupport::TempDir dir;
  const fs::path ours = dir / "ours.fdb";
  const fs::path theirs = dir / "isql.fdb";
  // Only the isql side is created here; Site prepares its own database.
  dbtest::CreateDatabase(theirs.string(), 1);

  {
    // The block ends before the snapshots, so site is destroyed before either database is read.
    Site site(ours);
    for (const char* script : {kSchemaScript, kDataScript}) {
      site.Run(script);
      ASSERT_TRUE(site.IBScript1.Validated())
          << site.IBScript1.ParseErrorText() << ": " << site.IBScript1.ParseErrorStatement();
      // The data script ends without COMMIT, so its last statements are committed here to match
      // isql, which commits on exit.
      if (site.IBTransaction1.InTransaction()) site.IBTransaction1.Commit();
    }
  }

  for (const char* script : {kSchemaScript, kDataScript}) {
    testsupport::WriteFile(dir / "script.sql", script);
    std::string output;
    // -b stops isql at the first failing statement, so a nonzero exit means the script itself
    // failed; -m merges error output into output for the failure message.
    int rc = testsupport::RunCommand({"isql-fb", "-q", "-b", "-m", "-user", "ROOT", "-password", "507184",
                                      "-i", (dir / "script.sql").string(), theirs.string()},
                                     &output);
    ASSERT_EQ(rc, 0) << output;
  }

  const Rows expected = Snapshot(theirs);
  EXPECT_EQ(Snapshot(ours), expected);
  // The comparison is only worth something if isql built what the scripts say.
  EXPECT_EQ(QueryRows(theirs, "SELECT ID, ESTOQUE FROM PRODUTO ORDER BY ID"), (Rows{"11|7", "12|7", "50|0"}));
}

}  // namespace
