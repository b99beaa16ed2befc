// The Firebird binding against real databases: the embedded engine in a
// temporary folder, and the server on localhost that tools/services starts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "scripts/FbClient.h"
#include "scripts/IBDatabase.h"
#include "scripts/IBError.h"
#include "scripts/IBQuery.h"
#include "tests/db/DbFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

// The site connection as the data-access window sets it up.
struct SiteConnection {
  // Mirrors the window's site wiring: the database defaults to tr1, while the query runs in tr2.
  // The password argument lets the server test try a wrong login.
  explicit SiteConnection(const std::string& name, const std::string& password = dbtest::kPassword) {
    db.SetDatabaseName(name);
    db.Params() = {"user_name=ROOT", "password=" + password};
    db.SetSQLDialect(1);
    db.SetDefaultTransaction(&tr1);
    tr2.SetDefaultDatabase(&db);
    query.SetDatabase(&db);
    query.SetTransaction(&tr2);
  }
  // Runs through the query, so the work happens in tr2. The caller commits or rolls back.
  void Exec(const std::string& sql) {
    query.SQL() = {sql};
    query.ExecSQL();
  }
  TIBDatabase db;
  TIBTransaction tr1, tr2;
  TIBQuery query;
};

std::string Megabyte() {
  std::string bytes(1 << 20, '\0');
  // Covers every byte value, NUL included. The i/256 term shifts the pattern every 256 bytes, so a
  // blob read back with a misplaced block does not match.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

TEST(FirebirdEmbedded, Dialect1TablesRowsAndMegabyteBlob) {
  TempDir dir;
  const std::string path = (dir / "site.fdb").string();
  dbtest::CreateDatabase(path, 1);

  SiteConnection c(path);
  c.db.Open();
  ASSERT_TRUE(c.db.Connected());
  c.Exec(
      "create table customer (id integer not null, name varchar(30), code char(5), price numeric(9,2),"
      " born date, notes blob sub_type 1)");
  // The table must be committed before rows can be inserted into it.
  c.tr2.Commit();
  // Double quotes delimit a string in dialect 1 only: this proves the dialect.
  c.Exec("insert into customer (id, name, code, price, born) values (1, \"Ana\", 'AB', 12.5, '2026-12-07')");
  // A doubled quote and a ":x" inside a string literal must not be taken for parameters.
  c.Exec("insert into customer (id, name) values (2, 'O''Brien: :x')");
  const std::string blob = Megabyte();
  c.query.SQL() = {"insert into customer (id, notes) values (:id, :notes)"};
  c.query.ParamByName("id").SetInteger(3);
  c.query.ParamByName("notes").SetBlob(blob);
  c.query.ExecSQL();
  // The prepared statement runs again with other values.
  c.query.ParamByName("id").SetText("4");
  c.query.ParamByName("notes").SetNull();
  c.query.ExecSQL();
  c.tr2.Commit();

  c.query.SQL() = {"select id, name, code, price, born, notes from customer order by id"};
  c.query.Open();
  ASSERT_FALSE(c.query.Eof());
  EXPECT_EQ(c.query.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(c.query.FieldByName("name").AsString(), "Ana");
  EXPECT_EQ(c.query.FieldByName("code").AsString(), "AB");  // CHAR padding removed
  // numeric(9,2) reads with two decimals, and the date reads day/month/year.
  EXPECT_EQ(c.query.FieldByName("price").AsString(), "12.50");
  EXPECT_EQ(c.query.FieldByName("born").AsString(), "07/12/2026");
  EXPECT_TRUE(c.query.FieldByName("notes").IsNull());
  c.query.Next();
  EXPECT_EQ(c.query.FieldByName("name").AsString(), "O'Brien: :x");
  EXPECT_TRUE(c.query.FieldByName("code").IsNull());
  EXPECT_EQ(c.query.FieldByName("code").AsString(), "");
  c.query.Next();
  const std::string back = c.query.FieldByName("notes").AsString();
  EXPECT_EQ(back.size(), blob.size());
  EXPECT_TRUE(back == blob) << "blob differs";
  c.query.Next();
  EXPECT_EQ(c.query.FieldByName("id").AsInteger(), 4);
  EXPECT_TRUE(c.query.FieldByName("notes").IsNull());
  c.query.Next();
  EXPECT_TRUE(c.query.Eof());
  // Here an unknown column raises EIBClientError, unlike the central components, which raise
  // EDatabaseError.
  EXPECT_THROW(c.query.FieldByName("nosuch"), EIBClientError);

  // Ending the transaction closes the query.
  c.tr2.Rollback();
  EXPECT_FALSE(c.query.Active());
  c.db.Close();
  EXPECT_FALSE(c.db.Connected());
}

TEST(FirebirdEmbedded, TransactionsAndEmptyResults) {
  TempDir dir;
  const std::string path = (dir / "site.fdb").string();
  dbtest::CreateDatabase(path, 1, {"create table versao (versao varchar(10))"});
  SiteConnection c(path);

  // An empty result reads NULL fields: the empty text and 0.
  c.query.SQL() = {"select versao from versao"};
  c.query.Open();  // opens the connection and starts the transaction on demand
  EXPECT_TRUE(c.db.Connected());
  EXPECT_TRUE(c.query.Eof());
  EXPECT_EQ(c.query.FieldByName("versao").AsString(), "");
  c.query.Close();

  // The count runs in a transaction of its own, so it sees only committed rows. Its query and
  // transaction end when the lambda returns.
  const auto count = [&] {
    TIBTransaction reader;
    reader.SetDefaultDatabase(&c.db);
    TIBQuery q;
    q.SetDatabase(&c.db);
    q.SetTransaction(&reader);
    q.SQL() = {"select count(*) ct from versao"};
    q.Open();
    return q.FieldByName("CT").AsInteger();
  };
  // Trace: '1' is rolled back (0 rows). '2' is committed with CommitRetaining, which keeps tr2
  // open (1 row). '3' is undone with RollbackRetaining (still 1). Commit ends tr2, so a second
  // Commit throws.
  c.Exec("insert into versao (versao) values ('1')");
  c.tr2.Rollback();
  EXPECT_EQ(count(), 0);
  c.Exec("insert into versao (versao) values ('2')");
  c.tr2.CommitRetaining();
  EXPECT_TRUE(c.tr2.InTransaction());
  EXPECT_EQ(count(), 1);
  c.Exec("insert into versao (versao) values ('3')");
  c.tr2.RollbackRetaining();
  EXPECT_EQ(count(), 1);
  c.tr2.Commit();
  EXPECT_FALSE(c.tr2.InTransaction());
  EXPECT_THROW(c.tr2.Commit(), EIBClientError);

  // A transaction left active is rolled back when the connection closes.
  c.Exec("insert into versao (versao) values ('4')");
  // The open insert of '4' is rolled back, so after reopening the count stays 1.
  c.db.Close();
  EXPECT_FALSE(c.tr2.InTransaction());
  c.db.Open();
  EXPECT_EQ(count(), 1);
}

// The statements the script synchronization sends on the site connection,
// as it writes them (with a closing ";"), creating and advancing VERSAO.
TEST(FirebirdEmbedded, VersionTableStatementsAsTheSynchronizationWritesThem) {
  TempDir dir;
  const std::string path = (dir / "site.fdb").string();
  dbtest::CreateDatabase(path, 1);
  SiteConnection c(path);
  // Counts the VERSAO columns of table VERSAO in the system table. It rolls back each time, so tr2
  // is not left open while the DDL that follows runs.
  const auto versaoColumns = [&] {
    c.query.SQL() = {
        "SELECT COUNT(*) CT FROM RDB$RELATION_FIELDS where RDB$FIELD_NAME='VERSAO' AND "
        "RDB$RELATION_NAME='VERSAO'"};
    c.query.Open();
    const int ct = c.query.FieldByName("CT").AsInteger();
    c.tr2.Rollback();
    return ct;
  };
  EXPECT_EQ(versaoColumns(), 0);
  // A closing ";" is accepted at the end of a statement.
  c.Exec("CREATE TABLE VERSAO (VERSAO VARCHAR(10));");
  c.tr2.Commit();
  c.Exec("insert into versao (versao) values ('0');");
  c.tr2.Commit();
  EXPECT_EQ(versaoColumns(), 1);
  c.Exec("update versao set versao='12';");
  c.tr2.Commit();
  c.query.SQL() = {"select versao from versao"};
  c.query.Open();
  EXPECT_EQ(c.query.FieldByName("versao").AsString(), "12");
  c.query.Close();
}

// A query may outlive its connection, prepared or not, open or closed
// before: the connection unlinks it when it goes.
TEST(FirebirdEmbedded, QueriesOutliveTheirConnection) {
  TempDir dir;
  const std::string path = (dir / "site.fdb").string();
  dbtest::CreateDatabase(path, 1, {"create table versao (versao varchar(10))"});
  // The queries live on the heap so they can outlive the SiteConnection block and be destroyed
  // afterwards.
  auto unprepared = std::make_unique<TIBQuery>();
  auto closedFirst = std::make_unique<TIBQuery>();
  auto stillOpen = std::make_unique<TIBQuery>();
  {
    SiteConnection c(path);
    unprepared->SetDatabase(&c.db);
    for (auto* q : {closedFirst.get(), stillOpen.get()}) {
      q->SetDatabase(&c.db);
      q->SetTransaction(&c.tr2);
      q->SQL() = {"select versao from versao"};
      q->Open();
    }
    closedFirst->Close();
    c.db.Close();
    // Reopening after the close reconnects on demand, so this query is still open when the
    // connection is destroyed.
    stillOpen->Open();
  }
  // All three links are cleared, so destroying the queries afterwards does not touch the freed
  // components.
  for (auto* q : {unprepared.get(), closedFirst.get(), stillOpen.get()}) {
    EXPECT_EQ(q->Database(), nullptr);
    EXPECT_EQ(q->Transaction(), nullptr);
  }
  unprepared.reset();
  closedFirst.reset();
  stillOpen.reset();
}

TEST(FirebirdEmbedded, ErrorsCarryTheLibraryTextAndCodes) {
  TempDir dir;
  const std::string absent = (dir / "absent.fdb").string();
  SiteConnection missing(absent);
  try {
    missing.db.Open();
    FAIL() << "opened a missing file";
  } catch (const EIBDatabaseError& e) {
    const std::string m = e.Message();
    // The message joins the library's status lines with CR LF and carries no trailing period. The
    // SQL code and the library error code are kept apart from the message.
    EXPECT_EQ(m.rfind("I/O error during \"open\" operation for file \"" + absent + "\"\r\n", 0), 0u) << m;
    EXPECT_NE(m.find("\r\nError while trying to open file"), std::string::npos) << m;
    EXPECT_NE(m.back(), '.');
    EXPECT_EQ(e.SQLCode(), -902);
    EXPECT_EQ(e.IBErrorCode(), isc_io_error);
  }
  EXPECT_FALSE(missing.db.Connected());

  const std::string path = (dir / "site.fdb").string();
  dbtest::CreateDatabase(path, 1, {"create table secret (x integer)"});
  SiteConnection c(path);
  try {
    c.Exec("select * from no_such_table");
    FAIL();
  } catch (const EIBDatabaseError& e) {
    EXPECT_EQ(e.SQLCode(), -204);
    EXPECT_NE(e.Message().find("Table unknown\r\nNO_SUCH_TABLE"), std::string::npos) << e.Message();
  }

  // Another user without rights on the table: SQL code -551, a role error.
  TIBDatabase other;
  other.SetDatabaseName(path);
  other.Params() = {"user_name=OTHER", "password=x"};
  TIBTransaction tr;
  other.SetDefaultTransaction(&tr);
  TIBQuery q;
  q.SetDatabase(&other);
  q.SQL() = {"select * from secret"};
  try {
    q.Open();
    FAIL();
  } catch (const EIBRoleError& e) {
    EXPECT_EQ(e.SQLCode(), -551);
    EXPECT_NE(e.Message().find("no permission for SELECT access to TABLE SECRET"), std::string::npos);
  }
}

// The name is checked before the library is loaded. The bogus library name would otherwise produce
// the load error, and a name of blanks only is refused too.
TEST(FirebirdClientLibrary, EmptyNameFailsBeforeTheLibraryIsAsked) {
  dbtest::ScopedClientLibrary lib("libcorvo-no-such-client.so.2");
  SiteConnection c("");
  try {
    c.db.Open();
    FAIL();
  } catch (const EIBClientError& e) {
    EXPECT_EQ(e.Message(), "Database name is missing");
  }
  c.db.SetDatabaseName("  ");
  EXPECT_THROW(c.db.Open(), EIBClientError);
}

TEST(FirebirdClientLibrary, MissingLibraryIsAClearError) {
  dbtest::ScopedClientLibrary lib("libcorvo-no-such-client.so.2");
  SiteConnection c("/tmp/whatever.fdb");
  try {
    c.db.Open();
    FAIL();
  } catch (const EIBClientError& e) {
    // The message starts with the library file name that could not be loaded, and the database
    // stays unconnected.
    EXPECT_EQ(
        e.Message().rfind("Unable to load the Firebird client library \"libcorvo-no-such-client.so.2\"", 0),
        0u)
        << e.Message();
  }
  EXPECT_FALSE(c.db.Connected());
}

TEST(FirebirdParameterBlocks, UnknownNamesAreRefused) {
  // An unknown parameter name is refused, and so is a value longer than 255 bytes (256 here).
  EXPECT_THROW(fb::BuildDpb({"user_name=ROOT", "colour=blue"}), EIBClientError);
  EXPECT_THROW(fb::BuildDpb({"user_name=" + std::string(256, 'x')}), EIBClientError);
  EXPECT_THROW(fb::BuildTpb({"read_committed", "fast"}), EIBClientError);
  // An empty list gives an empty block. "no_savepoint" is accepted but adds nothing beyond the
  // version byte.
  EXPECT_EQ(fb::BuildTpb({}), "");
  EXPECT_EQ(fb::BuildTpb({"no_savepoint"}), std::string(1, isc_tpb_version3));
  const std::string expected{isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
  EXPECT_EQ(fb::BuildTpb({"read_committed", "rec_version", "nowait"}), expected);
}

TEST(FirebirdParameterBlocks, ABlockLongerThanTheLibraryTakesIsRefused) {
  // The library reads the block's length as a signed 16-bit number: a longer
  // block would be read cut short or with a negative length.
  std::vector<std::string> lines(127, "lc_messages=" + std::string(255, 'x'));
  // Each entry takes 257 bytes (tag, length byte, 255 value bytes), plus one version byte: 1 + 127
  // × 257 = 32640. A 128th entry makes 32897, over the 32767 limit.
  EXPECT_EQ(fb::BuildDpb(lines).size(), 1u + 127 * 257);  // 32640 bytes: still taken
  lines.push_back("lc_messages=" + std::string(255, 'x'));
  try {
    fb::BuildDpb(lines);
    FAIL();
  } catch (const EIBClientError& e) {
    EXPECT_EQ(e.Message(), "The database parameters take 32897 bytes; at most 32767 can be passed");
  }
}

// Values the client library hands back are read within their buffers: a
// length that points past the end is an error, not a read beyond it.
TEST(FirebirdValues, LengthsBeyondTheirBufferAreErrors) {
  // Builds a VARCHAR buffer: a 2-byte length in native byte order followed by the bytes. The size
  // passed to VaryingText counts only the bytes after that prefix.
  auto varying = [](uint16_t length, const std::string& bytes) {
    std::string data(2, '\0');
    std::memcpy(data.data(), &length, 2);
    return data + bytes;
  };
  EXPECT_EQ(fb::VaryingText(varying(3, "abcde").data(), 5), "abc");
  EXPECT_EQ(fb::VaryingText(varying(5, "abcde").data(), 5), "abcde");
  EXPECT_EQ(fb::VaryingText(varying(0, "").data(), 0), "");
  try {
    fb::VaryingText(varying(60000, "abcde").data(), 5);
    FAIL();
  } catch (const EIBClientError& e) {
    EXPECT_EQ(e.Message(), "A VARCHAR value of 60000 bytes does not fit its buffer of 5 bytes");
  }

  // An info item is one tag byte, a 2-byte little-endian length, then the value in little-endian
  // order. Any other leading byte, or an empty buffer, gives no value.
  const char item = isc_info_sql_stmt_type;
  const struct {
    const char* what;
    std::string info;
    std::optional<int64_t> value;
  } good[] = {
      {"one byte", std::string{item, 1, 0, 5, isc_info_end}, 5},
      {"four bytes, little-endian", std::string{item, 4, 0, 1, 2, 0, 0}, 0x0201},
      {"another item first", std::string{isc_info_end}, std::nullopt},
      {"empty", std::string(), std::nullopt},
  };
  for (const auto& c : good) EXPECT_EQ(fb::InfoInteger(c.info, item), c.value) << c.what;
  const struct {
    const char* what;
    std::string info;
  } bad[] = {
      {"length past the end", std::string{item, 0x7f, 0x7f, 1}},
      {"length cut short", std::string{item, 1}},
      {"more than four bytes", std::string{item, 5, 0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : bad) EXPECT_THROW(fb::InfoInteger(c.info, item), EIBClientError) << c.what;
}

TEST(FirebirdEmbedded, DatabaseNamesWithAQuoteAreCreated) {
  TempDir dir;
  // Quotes in the path, single and doubled, must reach the file name unchanged.
  const std::string path = (dir / "it's a ''test''.fdb").string();
  dbtest::CreateDatabase(path, 1, {"create table versao (versao varchar(10))"});
  EXPECT_TRUE(std::filesystem::exists(path));
  SiteConnection c(path);
  c.db.Open();
  c.Exec("insert into versao values ('1')");
  c.tr2.Commit();

  // The library would read the name up to the NUL and create "cut" instead.
  TIBDatabase db;
  db.SetDatabaseName((dir / "cut").string() + std::string("\0.fdb", 5));
  db.Params() = {std::string("USER '") + dbtest::kUser + "'",
                 std::string("PASSWORD '") + dbtest::kPassword + "'"};
  try {
    db.CreateDatabase();
    FAIL();
  } catch (const EIBClientError& e) {
    EXPECT_EQ(e.Message(), "Database name holds a NUL character");
  }
  // The refusal comes before anything is created, so no file named "cut" exists.
  EXPECT_FALSE(std::filesystem::exists(dir / "cut"));
}

// The library reads a statement up to its first NUL: "DELETE FROM T<NUL>
// WHERE ..." would reach it as "DELETE FROM T". Every way a statement goes
// to the library refuses it instead, and nothing runs.
TEST(FirebirdEmbedded, StatementsHoldingANulAreRefusedAndNothingRuns) {
  TempDir dir;
  const std::string path = (dir / "site.fdb").string();
  dbtest::CreateDatabase(
      path, 1, {"create table t (id integer)", "insert into t values (1)", "insert into t values (2)"});
  SiteConnection c(path);
  c.db.Open();
  const std::string cut = std::string("delete from t") + '\0' + " where id = 1";
  // Returns the client error's message, or "accepted" if the statement went through.
  const auto refused = [](const std::function<void()>& send) {
    try {
      send();
      return std::string("accepted");
    } catch (const EIBClientError& e) {
      return e.Message();
    }
  };
  EXPECT_EQ(refused([&] { c.Exec(cut); }), "Statement holds a NUL character");
  EXPECT_EQ(refused([&] { c.db.ExecuteImmediate(cut, c.tr2); }), "Statement holds a NUL character");
  // After the commit the count is still 2, so neither refused delete ran.
  c.tr2.Commit();
  c.query.SQL() = {"select count(*) ct from t"};
  c.query.Open();
  EXPECT_EQ(c.query.FieldByName("CT").AsInteger(), 2);
  c.query.Close();
}

// A folder the server (running as the firebird user) may create files in.
class ServerFolder {
 public:
  // Opens the folder to every user so the server process can create files in it.
  ServerFolder() { chmod(dir_.path().c_str(), 0777); }
  std::string Remote(const std::string& file) const { return "localhost:" + (dir_ / file).string(); }

 private:
  TempDir dir_;
};

TEST(FirebirdServer, LoginThroughLocalhost) {
  // Waits up to 5 s for the server's port on the loopback address.
  ASSERT_TRUE(testsupport::WaitForLoopbackPort(3050, std::chrono::seconds(5)))
      << "no Firebird server on 127.0.0.1:3050; tools/services starts it";
  ServerFolder folder;
  const std::string name = folder.Remote("remote.fdb");
  dbtest::CreateDatabase(name, 1, {"create table t (x varchar(10))", "insert into t values ('server')"});

  SiteConnection c(name);
  c.query.SQL() = {"select x, current_user u from t"};
  c.query.Open();
  EXPECT_EQ(c.query.FieldByName("x").AsString(), "server");
  // current_user confirms the connection logged in as ROOT through the server.
  EXPECT_EQ(c.query.FieldByName("u").AsString(), "ROOT");
  c.query.Close();

  SiteConnection wrong(name, "wrong");
  try {
    wrong.db.Open();
    FAIL();
  } catch (const EIBDatabaseError& e) {
    EXPECT_EQ(
        e.Message(),
        "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
        "login");
    EXPECT_EQ(e.IBErrorCode(), isc_login);
  }

  // Dropping the database disconnects it, so reopening the same name then fails.
  c.db.DropDatabase();
  EXPECT_FALSE(c.db.Connected());
  EXPECT_THROW(c.db.Open(), EIBDatabaseError);
}

}  // namespace
