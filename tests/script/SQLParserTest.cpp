// The statement splitter and its classification, from a table of scripts.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scripts/IBSQLParser.h"
#include "scripts/IBScript.h"
#include "tests/script/ScriptLines.h"
#include "tests/support/TestSupport.h"

namespace {

// Each statement as "KIND: text", the text with CR LF shown as "\n" and
// trailing blanks dropped; a parse error as "error <message>: text".
std::vector<std::string> Split(const std::string& script, TIBSQLLineReader reader = {}) {
  // ScriptLines splits on "\n" only, so the parser gets the lines without separators; an empty
  // script gives no lines at all.
  const std::vector<std::string> lines = ScriptLines(script);
  // A default-constructed reader gives INPUT no source, and the INPUT test below expects "Cannot
  // open file" then.
  TIBSQLParser parser(std::move(reader));
  parser.Start(lines);
  std::vector<std::string> out;
  // Next gives one statement per call until it yields an empty result. A parse error comes back as
  // a statement of its own, and the cases show that nothing follows it.
  while (auto statement = parser.Next()) {
    std::string text;
    // The parser joins the lines of a statement with CR LF. Each pair becomes "\n" so that
    // expectations read like the script, e.g. "A\r\nB" becomes "A\nB".
    for (size_t i = 0; i < statement->text.size(); ++i) {
      if (statement->text.compare(i, 2, "\r\n") == 0) {
        text += '\n';
        // Skips the LF of the pair just replaced.
        ++i;
      } else {
        text += statement->text[i];
      }
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    // A non-empty error replaces the kind name, e.g. "error Invalid statement: COMMIT WORK".
    out.push_back(
        (statement->error.empty() ? std::string(KindName(statement->kind)) : "error " + statement->error) +
        ": " + text);
  }
  return out;
}

using Expected = std::vector<std::string>;

// Each case gets a fresh parser through Split, so a SET TERM in one case never carries into the
// next. Taken together, the cases fix these rules: a terminator inside quotes, double-quoted names
// or block comments does not end a statement; "go" does not end a statement whose terminator is
// "GO", while "(1)GO" does; a body ends at END plus the terminator; and the last statement may
// lack one.
TEST(SQLParser, SplitsAndClassifiesStatements) {
  struct Case {
    const char* name;
    std::string script;
    Expected statements;
  } cases[] = {
      {"empty script", "", {}},
      {"blank lines only", "\n  \n\t\n", {}},
      {"set term around a trigger ending in end",
       "SET TERM ^ ;\n"
       "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT AS\n"
       "BEGIN\n"
       "  NEW.A = 1;\n"
       "end\n"
       "^\n"
       "SET TERM ; ^\n"
       "INSERT INTO T VALUES (1);",
       {"TERM: SET TERM ^",
        "DDL: CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT AS\nBEGIN\n  NEW.A = 1;\nend",
        "TERM: SET TERM ;", "DML: INSERT INTO T VALUES (1)"}},
      {"procedure body with inner terminators ends at END;",
       "CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS\n"
       "BEGIN\n"
       "  Y = X + 1;\n"
       "  SUSPEND;\n"
       "END;\n"
       "INSERT INTO T VALUES (2);",
       {"DDL: CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS\nBEGIN\n  Y = X + 1;\n  SUSPEND;\nEND",
        "DML: INSERT INTO T VALUES (2)"}},
      {"END; followed by a statement on the same line",
       "create procedure p as begin exit; end; insert into t values (3);",
       {"DDL: create procedure p as begin exit; end", "DML: insert into t values (3)"}},
      {"alter trigger ends at its state word",
       "ALTER TRIGGER T_BI INACTIVE;\nALTER TRIGGER T_BI ACTIVE;\nDELETE FROM T;",
       {"DDL: ALTER TRIGGER T_BI INACTIVE", "DDL: ALTER TRIGGER T_BI ACTIVE", "DML: DELETE FROM T"}},
      {"terminators inside strings, names and comments",
       "INSERT INTO T (S) VALUES ('a;b');\n"
       "INSERT INTO \"My;T\" VALUES (1);\n"
       "INSERT /* ; */ INTO T VALUES (3);\n"
       "INSERT INTO T (S) VALUES ('two\n"
       "lines; here');",
       {"DML: INSERT INTO T (S) VALUES ('a;b')", "DML: INSERT INTO \"My;T\" VALUES (1)",
        "DML: INSERT /* ; */ INTO T VALUES (3)", "DML: INSERT INTO T (S) VALUES ('two\nlines; here')"}},
      {"terminator of any length, case-sensitive",
       "SET TERM GO ;\nINSERT INTO T VALUES ('go') go\nINSERT INTO T VALUES (1)GO\nSET TERM ; GO",
       {"TERM: SET TERM GO", "DML: INSERT INTO T VALUES ('go') go\nINSERT INTO T VALUES (1)",
        "TERM: SET TERM ;"}},
      {"tab after the first word joins it to the next",
       "SELECT\t* FROM T;\nINSERT INTO T VALUES (1);",
       {"error Invalid statement: SELECT\t* FROM T"}},
      {"first word at the end of a line", "SELECT\n* FROM T;", {"DML: SELECT\n* FROM T"}},
      {"a line comment is not skipped and stops the script",
       "INSERT INTO T VALUES (1);\n-- adds the table; then more\nCREATE TABLE X (A INTEGER);",
       {"DML: INSERT INTO T VALUES (1)", "error Invalid statement: -- adds the table"}},
      {"commit forms",
       "COMMIT;\ncommit retaining;\nrollback retaining;\nROLLBACK;\nCOMMIT WORK;\nCOMMIT;",
       {"COMMIT: COMMIT", "COMMIT RETAINING: commit retaining", "ROLLBACK RETAINING: rollback retaining",
        "ROLLBACK: ROLLBACK", "error Invalid statement: COMMIT WORK"}},
      {"only the word before the terminator is upper-cased",
       "commit retaining",
       {"error Invalid statement: commit retaining"}},
      {"recreate is not known",
       "RECREATE TABLE X (A INTEGER);",
       {"error Invalid statement: RECREATE TABLE X (A INTEGER)"}},
      {"last statement without terminator",
       "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2)",
       {"DML: INSERT INTO T VALUES (1)", "DML: INSERT INTO T VALUES (2)"}},
      {"blank lines, leading and trailing comments are skipped",
       "/* header; still\n the header */ \n\nINSERT INTO T VALUES (1);\n\n\n/* trailing */\n\n",
       {"DML: INSERT INTO T VALUES (1)"}},
      {"comment that does not close itself on its opening slash",
       "/*/ ; */ DELETE FROM T;",
       {"DML: DELETE FROM T"}},
      {"unterminated leading comment",
       "DELETE FROM T;\n/* never closed;\nDELETE FROM U;",
       {"DML: DELETE FROM T", "error Invalid Comment: "}},
      {"other kinds",
       "SET GENERATOR G TO 5; SET STATISTICS INDEX I; SET SQL DIALECT 3; SET AUTODDL OFF;\n"
       "SET NAMES WIN1252; SET SAVEPOINTS ON; SAVEPOINT S1; RELEASE SAVEPOINT S1;\n"
       "ROLLBACK TO SAVEPOINT S1; ROLLBACK WORK TO SAVEPOINT S1; EXECUTE PROCEDURE P;\n"
       "GRANT SELECT ON T TO PUBLIC; DECLARE EXTERNAL FUNCTION F; RECONNECT;\n"
       "CONNECT 'x.fdb' USER 'A'; CREATE DATABASE 'y.fdb'; CREATE SCHEMA 'z.fdb'; DROP DATABASE;\n"
       "BATCH START; BATCH EXECUTE; UPDATE T SET A = 1;",
       {"DDL: SET GENERATOR G TO 5",
        "DDL: SET STATISTICS INDEX I",
        "SET: SET SQL DIALECT 3",
        "SET: SET AUTODDL OFF",
        "SET: SET NAMES WIN1252",
        "SET: SET SAVEPOINTS ON",
        "SAVEPOINT: SAVEPOINT S1",
        "RELEASE SAVEPOINT: RELEASE SAVEPOINT S1",
        "ROLLBACK TO SAVEPOINT: ROLLBACK TO SAVEPOINT S1",
        "ROLLBACK TO SAVEPOINT: ROLLBACK WORK TO SAVEPOINT S1",
        "DML: EXECUTE PROCEDURE P",
        "DDL: GRANT SELECT ON T TO PUBLIC",
        "DDL: DECLARE EXTERNAL FUNCTION F",
        "RECONNECT: RECONNECT",
        "CONNECT: CONNECT 'x.fdb' USER 'A'",
        "CREATE DATABASE: CREATE DATABASE 'y.fdb'",
        "CREATE DATABASE: CREATE SCHEMA 'z.fdb'",
        "DROP DATABASE: DROP DATABASE",
        "BATCH START: BATCH START",
        "BATCH EXECUTE: BATCH EXECUTE",
        "DML: UPDATE T SET A = 1"}},
      {"set term without a terminator", "SET TERM;", {"error Invalid statement: SET TERM"}},
      {"set with a wrong word count", "SET AUTODDL;", {"error Invalid statement: SET AUTODDL"}},
      {"unknown set", "SET TRANSACTION;", {"error Invalid statement: SET TRANSACTION"}},
  };
  // EXPECT rather than ASSERT, so every case runs and reports its name on a mismatch.
  for (const auto& c : cases) EXPECT_EQ(Split(c.script), c.statements) << c.name;
}

TEST(SQLParser, TokensKeepTheirCaseExceptTheLastBeforeTheTerminator) {
  // The leading block comment and its blanks are left out of the text, while the blank before ";"
  // stays (161).
  const std::vector<std::string> lines = {"  /* lead */ insert into t", "values ('a b', \"x y\") ;"};
  TIBSQLParser parser;
  parser.Start(lines);
  auto statement = parser.Next();
  ASSERT_TRUE(statement);
  EXPECT_EQ(statement->text, "insert into t\r\nvalues ('a b', \"x y\") ");
  // Tokens split at blanks outside quotes, so 'a b' and "x y" each stay in one token, and a
  // parenthesis sticks to its neighbour. The closing ")" is the last word, which upper-casing
  // leaves unchanged.
  EXPECT_EQ(statement->tokens,
            (std::vector<std::string>{"insert", "into", "t", "values", "('a b'", ",", "\"x y\"", ")"}));
  EXPECT_FALSE(parser.Next());
}

TEST(SQLParser, EmptyTerminatorLeavesOneStatement) {
  const std::vector<std::string> lines = {"INSERT INTO T VALUES (1);", "INSERT INTO T VALUES (2);"};
  TIBSQLParser parser;
  // Set before Start. With an empty terminator nothing ends a statement, so both lines, semicolons
  // included, come out as one.
  parser.SetTerminator("");
  parser.Start(lines);
  auto statement = parser.Next();
  ASSERT_TRUE(statement);
  EXPECT_EQ(statement->text, "INSERT INTO T VALUES (1);\r\nINSERT INTO T VALUES (2);");
  EXPECT_FALSE(parser.Next());
}

TEST(SQLParser, LongRunsOfBlankLinesBetweenAndInsideStatements) {
  // Runs of empty and of blank-filled lines before, between, inside and after
  // statements: only the blanks inside a statement stay in its text.
  std::vector<std::string> lines(100000, "");
  lines.insert(lines.end(), {"INSERT INTO T", "VALUES (1);"});
  // A run of blank-filled lines between statements is dropped and belongs to neither text.
  lines.insert(lines.end(), 100000, "    ");
  lines.push_back("INSERT INTO T");
  // Three blank-filled lines inside the second statement stay in its text, each joined by CR LF
  // (195), but add no tokens (196).
  lines.insert(lines.end(), 3, "\t ");
  lines.push_back("VALUES (2);");
  // A trailing run of blanks yields no third statement (197).
  lines.insert(lines.end(), 100000, " ");
  TIBSQLParser parser;
  parser.Start(lines);
  auto first = parser.Next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "INSERT INTO T\r\nVALUES (1)");
  auto second = parser.Next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "INSERT INTO T\r\n\t \r\n\t \r\n\t \r\nVALUES (2)");
  EXPECT_EQ(second->tokens, (std::vector<std::string>{"INSERT", "INTO", "T", "VALUES", "(2)"}));
  EXPECT_FALSE(parser.Next());
}

TEST(SQLParser, InputTakesItsLinesFromTheLineReader) {
  // Lines straight from memory: the splitter opens no file of its own.
  // A quoted name keeps its case; the last word before the terminator is
  // upper-cased like every such word.
  const std::map<std::string, std::vector<std::string>> files = {{"part", {"INSERT INTO T VALUES (2);"}}};
  std::vector<std::string> asked;
  // Records each name it is asked for. It fills `lines` from the map, or sets `error` and returns
  // false, and that error becomes the statement's error text.
  TIBSQLLineReader reader = [&](const std::string& name, std::vector<std::string>& lines,
                                std::string& error) {
    asked.push_back(name);
    auto it = files.find(name);
    if (it == files.end()) {
      error = "no " + name;
      return false;
    }
    lines = it->second;
    return true;
  };
  // The double-quoted "part" reaches the reader as written. The bare other, being the word before
  // the terminator, arrives as OTHER, finds nothing, and stops the script.
  EXPECT_EQ(Split("INSERT INTO T VALUES (1);\nINPUT \"part\";\nINPUT other;", reader),
            (Expected{"DML: INSERT INTO T VALUES (1)", "DML: INSERT INTO T VALUES (2)",
                      "error no OTHER: INPUT other"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"part", "OTHER"}));

  auto without = Split("INPUT x;");
  ASSERT_EQ(without.size(), 1u);
  // rfind(prefix, 0) == 0 checks only the start of the message.
  EXPECT_EQ(without[0].rfind("error Cannot open file \"X\".", 0), 0u) << without[0];
}

TEST(SQLParser, InputReadsTheNamedFileBeforeGoingOn) {
  testsupport::TempDir dir;
  // Makes relative INPUT names resolve inside the temporary directory for this test.
  testsupport::ScopedCurrentDir cwd(dir.path());
  // The word before the terminator arrives upper-cased; the name is still found.
  testsupport::WriteFile(dir / "more.sql", "INSERT INTO T VALUES (2);\r\nINSERT INTO T VALUES (3);\r\n");
  // The two statements of more.sql come out in place of the INPUT, before the statement that
  // follows it.
  EXPECT_EQ(Split("INSERT INTO T VALUES (1);\nINPUT 'more.sql';\nINSERT INTO T VALUES (4);", ReadInputFile),
            (Expected{"DML: INSERT INTO T VALUES (1)", "DML: INSERT INTO T VALUES (2)",
                      "DML: INSERT INTO T VALUES (3)", "DML: INSERT INTO T VALUES (4)"}));

  // An INPUT that fails stops the script, so the INSERT after it never comes out.
  auto result = Split("INPUT missing.sql;\nINSERT INTO T VALUES (1);", ReadInputFile);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].rfind("error Cannot open file \"MISSING.SQL\".", 0), 0u) << result[0];

  std::filesystem::create_directory(dir / "folder");
  // A directory cannot be read as a script and fails like a missing file.
  result = Split("INPUT folder;", ReadInputFile);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].rfind("error Cannot open file \"FOLDER\".", 0), 0u) << result[0];

  // A file that INPUTs itself, or one that INPUTs it, is refused at once:
  // none of its statements runs a second time.
  testsupport::WriteFile(dir / "self.sql", "INSERT INTO T VALUES (5);\nINPUT Self.sql;\n");
  // self.sql's INSERT comes out once. Its INPUT of itself is refused, and the outer INSERT (6) is
  // never reached.
  EXPECT_EQ(Split("INPUT self.sql;\nINSERT INTO T VALUES (6);", ReadInputFile),
            (Expected{"DML: INSERT INTO T VALUES (5)",
                      "error Cannot open file \"SELF.SQL\". It is already being read: INPUT Self.sql"}));
  testsupport::WriteFile(dir / "a.sql", "INSERT INTO T VALUES (5);\nINPUT b.sql;\n");
  testsupport::WriteFile(dir / "b.sql", "INSERT INTO T VALUES (6);\nINPUT a.sql;\n");
  // The circle a, then b, then a: both first statements come out, then the second INPUT of a is
  // refused.
  EXPECT_EQ(Split("INPUT a.sql;\nINSERT INTO T VALUES (7);", ReadInputFile),
            (Expected{"DML: INSERT INTO T VALUES (5)", "DML: INSERT INTO T VALUES (6)",
                      "error Cannot open file \"A.SQL\". It is already being read: INPUT a.sql"}));

  // Read again once it is done with, the same file is no circle.
  EXPECT_EQ(Split("INPUT more.sql; INPUT more.sql;\nINPUT more.sql;", ReadInputFile),
            (Expected{"DML: INSERT INTO T VALUES (2)", "DML: INSERT INTO T VALUES (3)",
                      "DML: INSERT INTO T VALUES (2)", "DML: INSERT INTO T VALUES (3)"}));
  testsupport::WriteFile(dir / "outer.sql", "INPUT more.sql;\n");
  // outer.sql inputs more.sql after more.sql has been read through. Only files still being read
  // count as a circle, so this passes.
  EXPECT_EQ(Split("INPUT more.sql;\nINPUT outer.sql;", ReadInputFile),
            (Expected{"DML: INSERT INTO T VALUES (2)", "DML: INSERT INTO T VALUES (3)",
                      "DML: INSERT INTO T VALUES (2)", "DML: INSERT INTO T VALUES (3)"}));
}

TEST(SQLParser, EndlessChainOfInputFilesEndsInAnError) {
  // Every file names a new one: no name comes round twice, but the chain
  // never gives back a line of the script.
  int loaded = 0;
  // Always succeeds and names a new file each time, so no name repeats: the first call, for F0,
  // sets loaded to 1 and gives "INPUT f1".
  TIBSQLLineReader reader = [&](const std::string&, std::vector<std::string>& lines, std::string&) {
    ++loaded;
    lines = {"INPUT f" + std::to_string(loaded) + ";"};
    return true;
  };
  auto result = Split("INPUT f0;\nINSERT INTO T VALUES (1);", reader);
  // The calls for F0 through F999 make 1000 loads. The last load names f1000, which is refused
  // without asking the reader.
  EXPECT_EQ(loaded, 1000);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0],
            "error Cannot open file \"F1000\". INPUT files read one another without end: INPUT f1000");
}

}  // namespace
