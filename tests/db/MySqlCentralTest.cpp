// The central-database components through the alias "Check" on MySQL: the
// MariaDB server that tools/services runs, one schema per test.

#include <gtest/gtest.h>

#include <chrono>

#include "scripts/CentralDatabase.h"
#include "scripts/MySqlCentralDriver.h"
#include "scripts/MySqlClient.h"
#include "tests/db/MySqlFixture.h"
#include "tests/support/SilentPeer.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each test gets a fresh schema built from the statements below, an aliases.ini in its own
// temporary folder, and Database1 with Query2, Query3 and Table2 bound to it. Members are built in
// declaration order and destroyed in reverse order. The components therefore go before root_ and
// dir_, and the schema is dropped last.
class MySqlCentral : public ::testing::Test {
 protected:
  // The scripts rows are chosen so that exactly versions 2 and 4 qualify for BELVORO with versao
  // above '1' and liberado 'S'. Version 1 fails the comparison and version 3 is 'N'. The OTHER row
  // shares version 2 to show that the detail matches on both key fields. The doubled backslashes
  // reach the server as \r\n escapes, which it stores as a carriage return and a line feed.
  MySqlCentral()
      : schema_({"create table principal (senha_ftp varchar(30), senha_ftp2 varchar(30))",
                 "insert into principal values ('3wdyuho', '1pqr')",
                 "create table scripts (programa varchar(20) not null, versao varchar(10) not null,"
                 " texto longtext not null, liberado char(1), data date)",
                 "insert into scripts values ('BELVORO', '1', 'one', 'S', '2026-01-01'),"
                 " ('BELVORO', '2', 'two-a\\r\\ntwo-b', 'S', null), ('OTHER', '2', 'other two', 'S', null),"
                 " ('BELVORO', '3', 'three', 'N', null), ('BELVORO', '4', 'four', 'S', '2026-12-07')"}) {
    // The constructor body runs after schema_ and dir_ exist, so the alias file can name this
    // test's own schema and be written into the test's folder.
    WriteAliases(schema_.AliasLines());
    Database1.SetAliasName("Check");
    Database1.SetDatabaseName("Revidod_id");
    // Entry 0 is the user name and entry 1 the password; the connection-failure test replaces
    // entry 1.
    Database1.Params() = mysqltest::Schema::LoginParams();
    Query2.SetDatabase(&Database1);
    Query3.SetDatabase(&Database1);
    Table2.SetDatabase(&Database1);
    Table2.SetTableName("scripts");
    // Table2 is a detail of Query2: its rows are the scripts rows whose programa and versao equal
    // those of Query2's current row, as Table2FollowsTheCurrentRowOfQuery2 checks.
    Table2.SetIndexFieldNames("programa;versao");
    Table2.SetMasterFields("programa;versao");
    Table2.SetMasterSource(&Query2);
  }
  // The [OTHER] section ahead of [Check] means the alias must be found by its name, not by its
  // position. checkLines is appended as given, so it must end with its own newline.
  void WriteAliases(const std::string& checkLines) {
    testsupport::WriteFile(dir_ / "aliases.ini", "[OTHER]\nSERVER NAME=/x.fdb\n[Check]\n" + checkLines);
  }
  // Closing first makes Open run the new statement. The result is the named field of the current
  // row as text, which is empty when the result has no rows (see NullIsEmptyText).
  std::string Select3(const std::string& sql, const std::string& field) {
    Query3.Close();
    Query3.SQL() = {sql};
    Query3.Open();
    return Query3.FieldByName(field).AsString();
  }

  mysqltest::Schema schema_;
  testsupport::TempDir dir_;
  // Declared after dir_ because its initializer reads dir_.path(); it points the system root at
  // the folder that holds aliases.ini.
  testsupport::ScopedEnv root_{"CORVOUPDATE_SYSTEM_ROOT", dir_.path().string()};
  TDatabase Database1;
  TQuery Query2, Query3;
  TTable Table2;
};

TEST_F(MySqlCentral, PasswordQueryAndTheCountWithItsOrderBy) {
  EXPECT_EQ(Select3("select senha_ftp from principal", "senha_ftp"), "3wdyuho");
  // Opening Query3 connected the database without an explicit Open.
  EXPECT_TRUE(Database1.Connected());
  // Field names match regardless of case: the column is senha_ftp2.
  EXPECT_EQ(Select3("select senha_ftp2 from principal", "SENHA_FTP2"), "1pqr");
  Query3.Close();
  // A count with an ORDER BY is accepted. It is 2 because only versions 2 and 4 of BELVORO are
  // above '1' and released.
  Query3.SQL() = {
      "select count(*) ct from scripts where programa='BELVORO' and versao>'1' and liberado='S' order by "
      "versao"};
  Query3.Open();
  EXPECT_EQ(Query3.FieldByName("ct").DataKind(), TField::Kind::Integer);
  EXPECT_EQ(Query3.FieldByName("ct").AsInteger(), 2);
  // Closing the database also closes the query opened on it.
  Database1.Close();
  EXPECT_FALSE(Query3.Active());
}

TEST_F(MySqlCentral, Table2FollowsTheCurrentRowOfQuery2) {
  std::vector<std::string> texts;
  Table2.AddObserver([&] {
    texts.push_back(Table2.Active() && !Table2.Eof() ? Table2.FieldByName("texto").AsString() : "<none>");
  });
  Query2.SQL() = {
      "select programa,versao from scripts where programa='BELVORO' and versao>'1' and liberado='S' order by "
      "versao"};
  Query2.Open();
  // Table2 opens after its master, on the detail rows for Query2's first row, version 2.
  Table2.Open();
  EXPECT_EQ(Table2.FieldByName("programa").AsString(), "BELVORO");
  EXPECT_EQ(Table2.FieldByName("versao").AsString(), "2");
  EXPECT_EQ(Table2.FieldByName("texto").AsString(), "two-a\r\ntwo-b");
  EXPECT_TRUE(Table2.FieldByName("data").IsNull());
  Table2.Next();
  EXPECT_TRUE(Table2.Eof()) << "the OTHER row with the same version must not be part of the detail";
  // Moving the master to version 4 refetches the detail.
  Query2.Next();
  EXPECT_EQ(Table2.FieldByName("texto").AsString(), "four");
  EXPECT_EQ(Table2.FieldByName("data").AsDateTime(), *DateTime::FromParts(2026, 12, 7));
  Query2.Next();  // past the last master row: that row and its detail stay current
  EXPECT_TRUE(Query2.Eof());
  EXPECT_EQ(Table2.FieldByName("texto").AsString(), "four");
  Query2.Close();  // a closed master: the detail reopens without rows
  EXPECT_TRUE(Table2.Eof());
  Table2.Close();
  EXPECT_EQ(texts,
            (std::vector<std::string>{"two-a\r\ntwo-b", "<none>", "four", "<none>", "<none>", "<none>"}));
}

// The master's values reach the detail's statement as quoted literals: a
// quote, a backslash or a question mark in them is data, not SQL.
TEST_F(MySqlCentral, MasterValuesWithQuotesAndMarksSelectTheirOwnRows) {
  // The names hold a quote, a backslash, a question mark and a quoted OR clause. All of them use
  // version 7, which no fixture row has.
  const std::vector<std::string> programs = {"O'BRIEN", "BACK\\SLASH", "WHAT?", "A' OR '1'='1"};
  // Admin passes the values as ? parameters, so the rows hold the raw strings.
  for (const auto& p : programs)
    schema_.Admin().OpenQuery("insert into scripts values (?, '7', ?, 'S', null)", {p, "text of " + p});
  for (const auto& p : programs) {
    SCOPED_TRACE(p);
    Query2.Close();
    std::string literal = "'";
    // Quotes and backslashes are doubled as MySQL literals require, so BACK\SLASH becomes
    // 'BACK\\SLASH' and Query2 finds exactly its own row.
    for (char c : p) literal += c == '\'' ? "''" : c == '\\' ? "\\\\" : std::string(1, c);
    Query2.SQL() = {"select programa, versao from scripts where versao='7' and programa=" + literal + "'"};
    Query2.Open();
    Table2.Open();
    // Exactly one detail row must appear: the master's values, as passed on by Table2, select that
    // row and no other.
    ASSERT_FALSE(Table2.Eof());
    EXPECT_EQ(Table2.FieldByName("texto").AsString(), "text of " + p);
    Table2.Next();
    EXPECT_TRUE(Table2.Eof());
  }
}

// A 5 MB script holding every byte value arrives whole and unchanged.
TEST_F(MySqlCentral, LargeTextIsReadWhole) {
  std::string big(5 * 1024 * 1024, '\0');
  // Because 7 is odd, i * 7 alone runs through all 256 byte values, NUL included, in every 256
  // positions. The i / 251 term shifts that cycle every 251 bytes.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  schema_.Admin().OpenQuery("insert into scripts values ('BIG', '1', ?, 'S', null)", {big});
  Query2.SQL() = {"select programa, versao from scripts where programa='BIG'"};
  Query2.Open();
  Table2.Open();
  const std::string read = Table2.FieldByName("texto").AsString();
  EXPECT_EQ(read.size(), big.size());
  // EXPECT_TRUE is used rather than EXPECT_EQ, so a failure does not print both 5 MiB strings.
  EXPECT_TRUE(read == big);
}

// The maker's tables hold Windows-1252 text: an accented word stored from
// UTF-8 into a latin1 column reaches the components as its cp1252 bytes.
TEST_F(MySqlCentral, AccentedTextArrivesAsItsWindows1252Bytes) {
  schema_.Admin().Execute("insert into principal values (_utf8mb4 x'41C387C3834F', null)");  // 'AÇÃO'
  // The stored value is four bytes, one per character, where the inserted UTF-8 literal had six:
  // the server converted it for the latin1 column.
  EXPECT_EQ(schema_.Column("select hex(senha_ftp) from principal where senha_ftp2 is null"),
            std::vector<std::string>{"41C7C34F"});
  // The component hands over the stored single-byte text as it is, not re-encoded to UTF-8.
  EXPECT_EQ(Select3("select senha_ftp from principal where senha_ftp2 is null", "senha_ftp"), "A\xC7\xC3O");
  // And back: a cp1252 literal in a statement matches the stored word.
  EXPECT_EQ(Select3("select count(*) n from principal where senha_ftp = 'A\xC7\xC3O'", "n"), "1");
}

TEST_F(MySqlCentral, NullIsEmptyText) {
  schema_.Admin().Execute("update principal set senha_ftp2 = null");
  EXPECT_EQ(Select3("select senha_ftp2 from principal", "senha_ftp2"), "");
  EXPECT_TRUE(Query3.FieldByName("senha_ftp2").IsNull());
  // A NULL also reads as zero through AsInteger.
  EXPECT_EQ(Query3.FieldByName("senha_ftp2").AsInteger(), 0);
  // An empty result: the columns are there, NULL.
  EXPECT_EQ(Select3("select senha_ftp from principal where 1 = 0", "senha_ftp"), "");
  EXPECT_TRUE(Query3.Eof());
}

TEST_F(MySqlCentral, ServerErrorsCarryTheServersMessageAndCode) {
  struct Case {
    const char* sql;
    unsigned code;
    const char* text;
  };
  // 1146, 1064 and 1054 are the server's codes for a missing table, a syntax error and an unknown
  // column. Only a fragment of each message is matched.
  for (const Case& c : {Case{"select count(*) from nosuch", 1146, "nosuch' doesn't exist"},
                        Case{"select senha_ftp frm principal", 1064, "You have an error in your SQL syntax"},
                        Case{"select nocolumn from principal", 1054, "Unknown column 'nocolumn'"}}) {
    SCOPED_TRACE(c.sql);
    Query3.Close();
    Query3.SQL() = {c.sql};
    try {
      Query3.Open();
      ADD_FAILURE() << "no error";
    } catch (const EMySqlError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_NE(e.Message().find(c.text), std::string::npos) << e.Message();
    }
    // A failed Open leaves the query inactive, so the next round's Close and Open start from a
    // known state.
    EXPECT_FALSE(Query3.Active());
  }
  // The connection is still usable after the errors.
  EXPECT_EQ(Select3("select senha_ftp from principal", "senha_ftp"), "3wdyuho");
}

// Every way of not reaching the server ends in an error, soon: a refusing
// port, a refused login, an unknown schema, a server that never answers
// (after the connect time-out), a missing client library.
TEST_F(MySqlCentral, ConnectionFailuresEndInTheEnginesErrorInBoundedTime) {
  testsupport::RefusingLoopbackPort refusing;
  testsupport::SilentPeer silent;
  const std::string server = mysqltest::TestLogin().server;
  struct Case {
    std::string name, alias, password;
    std::vector<unsigned> codes;
    std::string text;
  };
  // Several codes are accepted where the failure can surface at different steps. These are a
  // refused TCP connect, an access or unknown-database reply, and, for the silent peer, a time-out
  // or lost connection during connect, handshake or TLS set-up. An empty text matches any message.
  const Case cases[] = {
      {"refusing port",
       "SERVER NAME=127.0.0.1:" + std::to_string(refusing.port()),
       "",
       {2002, 2003},
       "connect"},
      {"wrong password", "SERVER NAME=" + server, "not-it", {1045}, "Access denied"},
      {"unknown schema", "SERVER NAME=" + server + "\nDATABASE NAME=corvo_test_absent", "", {1044, 1049}, ""},
      {"silent server",
       "SERVER NAME=127.0.0.1:" + std::to_string(silent.Port()) + "\nCONNECT TIMEOUT=1\nREAD TIMEOUT=1",
       "",
       {2002, 2003, 2013, 2026},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAliases("TYPE=MYSQL\n" + c.alias + "\n");
    // The parameters are reset each round, since the wrong-password case replaces entry 1, the
    // PASSWORD= line.
    Database1.Params() = mysqltest::Schema::LoginParams();
    if (!c.password.empty()) Database1.Params()[1] = "PASSWORD=" + c.password;
    const auto start = Clock::now();
    try {
      Database1.Open();
      ADD_FAILURE() << "connected";
    } catch (const EMySqlError& e) {
      EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), e.ErrorCode()), c.codes.end())
          << e.ErrorCode() << " " << e.Message();
      EXPECT_NE(e.Message().find(c.text), std::string::npos) << e.Message();
    }
    // Eight seconds leaves room for the one-second connect and read time-outs of the silent case,
    // while catching a wait that those time-outs did not end.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    EXPECT_FALSE(Database1.Connected());
  }

  WriteAliases(schema_.AliasLines());
  // A client library name that cannot be loaded fails at Open with a client-side error quoting the
  // name, not with a server error.
  mysqlclient::SetClientLibraryName("libnosuch-mariadb.so.3");
  try {
    Database1.Open();
    ADD_FAILURE() << "connected";
  } catch (const EMySqlClientError& e) {
    EXPECT_NE(e.Message().find("\"libnosuch-mariadb.so.3\""), std::string::npos) << e.Message();
  }
  // The library name is set through a free function, not on Database1, so it is restored here and
  // the same Database1 then opens.
  mysqlclient::SetClientLibraryName("libmariadb.so.3");
  EXPECT_NO_THROW(Database1.Open());
}

// TLS is negotiated whenever the server offers it; SSL=VERIFY also checks
// the server's certificate.
TEST_F(MySqlCentral, TlsIsUsedWhenOfferedAndVerifiedOnRequest) {
  Database1.Open();
  // A non-empty cipher name means TLS was negotiated, even though the alias asked for nothing.
  EXPECT_STRNE(MySqlCipher(Database1.Connection()), "");
  Database1.Close();

  WriteAliases(schema_.AliasLines() + "SSL=REQUIRED\n");
  Database1.Open();
  EXPECT_STRNE(MySqlCipher(Database1.Connection()), "");
  Database1.Close();

  // Self-signed: refused without its certificate, accepted with it.
  WriteAliases(schema_.AliasLines() + "SSL=VERIFY\n");
  // The test server's certificate is self-signed, so verification fails while no SSL CA is given.
  EXPECT_THROW(Database1.Open(), EMySqlError);
  WriteAliases(schema_.AliasLines() + "SSL=VERIFY\nSSL CA=" + mysqltest::TestLogin().certificate + "\n");
  Database1.Open();
  EXPECT_EQ(Select3("select senha_ftp from principal", "senha_ftp"), "3wdyuho");
}

// Alias values the driver cannot use are refused with an error naming them.
TEST_F(MySqlCentral, UnusableAliasValuesAreRefused) {
  const std::string server = mysqltest::TestLogin().server;
  // In order: a port above 65535, a port that is not a number, an empty server, a zero connect
  // time-out, a read time-out that is not a number and an unknown SSL mode.
  for (const std::string& lines :
       std::vector<std::string>{"SERVER NAME=127.0.0.1:99999\n", "SERVER NAME=127.0.0.1:x\n",
                                "SERVER NAME=\n", "SERVER NAME=" + server + "\nCONNECT TIMEOUT=0\n",
                                "SERVER NAME=" + server + "\nREAD TIMEOUT=soon\n",
                                "SERVER NAME=" + server + "\nSSL=SOMETIMES\n"}) {
    SCOPED_TRACE(lines);
    WriteAliases("TYPE=MYSQL\n" + lines);
    try {
      Database1.Open();
      ADD_FAILURE() << "connected";
    } catch (const EMySqlError& e) {
      ADD_FAILURE() << "reached the server: " << e.Message();
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_FALSE(Database1.Connected());
  }
}

}  // namespace
