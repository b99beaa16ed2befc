// The central-database components through the alias "Check": a real Firebird
// database (embedded engine) holding the tables principal and scripts.

#include <gtest/gtest.h>

#include "scripts/CentralDatabase.h"
#include "scripts/IBError.h"
#include "tests/db/DbFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// The fixture creates a central Firebird file holding principal and scripts, and writes an
// aliases.ini whose Check section points at it. It wires Database1 with two queries and a detail
// table in the same way the window does, but logs in with the site login.
class Central : public ::testing::Test {
 protected:
  void SetUp() override {
    // BELVORO has versions 1 to 4, of which version 3 is not released ('N'). Version 2's text
    // holds a CR LF. OTHER shares version '2', so a detail matching only versao would wrongly take
    // it.
    dbtest::CreateDatabase(
        database_, 1,
        {"create table principal (senha_ftp varchar(30), senha_ftp2 varchar(30))",
         "insert into principal values ('3wdyuho', '1pqr')",
         "create table scripts (programa varchar(20) not null, versao varchar(10) not null,"
         " texto blob sub_type 1 not null, liberado char(1), data date)",
         "insert into scripts values ('BELVORO', '1', 'one', 'S', '2026-01-01')",
         "insert into scripts values ('BELVORO', '2', 'two-a' || ascii_char(13) || ascii_char(10) || "
         "'two-b', 'S', "
         "null)",
         "insert into scripts values ('OTHER', '2', 'other two', 'S', null)",
         "insert into scripts values ('BELVORO', '3', 'three', 'N', null)",
         "insert into scripts values ('BELVORO', '4', 'four', 'S', null)"});
    // TYPE selects the driver used to reach the central database.
    WriteAliases("TYPE=FIREBIRD\nSERVER NAME=" + database_ + "\n");
    Database1.SetAliasName("Check");
    Database1.SetDatabaseName("Revidod_id");
    Database1.Params() = {"USER NAME=ROOT", "PASSWORD=507184"};
    Query2.SetDatabase(&Database1);
    Query3.SetDatabase(&Database1);
    Table2.SetDatabase(&Database1);
    Table2.SetTableName("scripts");
    // Table2 rows are the scripts rows whose programa and versao equal those of Query2's current
    // row.
    Table2.SetIndexFieldNames("programa;versao");
    Table2.SetMasterFields("programa;versao");
    Table2.SetMasterSource(&Query2);
  }
  // Every call rewrites the whole file, so a test can change the Check section before opening. The
  // leading OTHER section means the lookup has to skip past another section to reach Check.
  void WriteAliases(const std::string& checkLines) {
    testsupport::WriteFile(dir_ / "aliases.ini", "[OTHER]\nSERVER NAME=/x.fdb\n[Check]\n" + checkLines);
  }

  testsupport::TempDir dir_;
  // This relies on dir_ being declared above, so the folder exists when its path is read.
  testsupport::ScopedEnv root_{"CORVOUPDATE_SYSTEM_ROOT", dir_.path().string()};
  std::string database_ = (dir_ / "central.fdb").string();
  TDatabase Database1;
  TQuery Query2, Query3;
  TTable Table2;
};

// Query3 connects Database1 on demand. A column that is not in the result raises EDatabaseError,
// and column names match regardless of case.
TEST_F(Central, Query3ReadsThePasswordOpeningTheConnectionOnDemand) {
  Query3.SQL().clear();
  Query3.SQL().push_back("select senha_ftp from principal");
  Query3.Open();
  EXPECT_TRUE(Database1.Connected());
  EXPECT_EQ(Query3.FieldByName("senha_ftp").AsString(), "3wdyuho");
  EXPECT_THROW(Query3.FieldByName("senha_ftp2"), EDatabaseError);
  Query3.Close();
  Query3.SQL() = {"select senha_ftp2 from principal"};
  Query3.Open();
  EXPECT_EQ(Query3.FieldByName("SENHA_FTP2").AsString(), "1pqr");
  // A text replaced while the query stands open (a caller stopped by an error
  // before its Close) is the one that runs at the next Open.
  Query3.SQL() = {"select senha_ftp from principal"};
  // Open on a query left open runs the newly set text.
  Query3.Open();
  EXPECT_EQ(Query3.FieldByName("senha_ftp").AsString(), "3wdyuho");
  // Closing the connection closes its datasets.
  Database1.Close();
  EXPECT_FALSE(Query3.Active());
}

TEST_F(Central, Table2FollowsTheCurrentRowOfQuery2) {
  std::vector<std::string> texts;
  Table2.AddObserver([&] {
    texts.push_back(Table2.Active() && !Table2.Eof() ? Table2.FieldByName("texto").AsString() : "<none>");
  });
  // Of the BELVORO versions above '1', only 2 and 4 are released, so the master has exactly those
  // two rows.
  Query2.SQL() = {
      "select programa,versao from scripts where programa='BELVORO' and versao>'1' and liberado='S' order by "
      "versao"};
  Query2.Open();
  Table2.Open();
  EXPECT_EQ(Table2.FieldByName("programa").AsString(), "BELVORO");
  EXPECT_EQ(Table2.FieldByName("versao").AsString(), "2");
  EXPECT_EQ(Table2.FieldByName("texto").AsString(), "two-a\r\ntwo-b");
  Table2.Next();
  EXPECT_TRUE(Table2.Eof()) << "the OTHER row with the same version must not be part of the detail";

  Query2.Next();  // the open detail follows
  EXPECT_EQ(Table2.FieldByName("versao").AsString(), "4");
  EXPECT_EQ(Table2.FieldByName("texto").AsString(), "four");
  // The second master Next finds no new row and adds no observer entry. So the four entries come
  // from: Open on version 2, the detail's Next to Eof, the master's move to version 4, and Close.
  Query2.Next();  // past the last master row: that row stays current, and the detail with it
  EXPECT_TRUE(Query2.Eof());
  EXPECT_EQ(Query2.FieldByName("versao").AsString(), "4");
  EXPECT_TRUE(Table2.Active());
  EXPECT_FALSE(Table2.Eof());
  EXPECT_EQ(Table2.FieldByName("texto").AsString(), "four");
  Table2.Close();
  EXPECT_EQ(texts, (std::vector<std::string>{"two-a\r\ntwo-b", "<none>", "four", "<none>"}));

  // A master without rows, or a closed one, has no current row: no detail rows.
  Query2.Close();
  Query2.SQL() = {"select programa,versao from scripts where programa='NONE'"};
  Query2.Open();
  Table2.Open();
  EXPECT_TRUE(Table2.Eof());
  Query2.Close();
  EXPECT_TRUE(Table2.Active());
  EXPECT_TRUE(Table2.Eof());
  // The observer captures texts by reference, so the table must be closed while that vector still
  // exists.
  Table2.Close();  // before `texts` goes: closing tells the observer
}

// The count carries an ORDER BY on a column outside the aggregate and still returns 2 (versions 2
// and 4). Each refused text raises EIBDatabaseError and leaves the query inactive.
TEST_F(Central, CountOfPendingScriptsWithItsOrderBy) {
  Query3.SQL() = {
      "select count(*) ct from scripts where programa='BELVORO' and versao>'1' and liberado='S' order by "
      "versao"};
  Query3.Open();
  EXPECT_EQ(Query3.FieldByName("ct").AsInteger(), 2);
  Query3.Close();
  for (const char* refused : {"select programa, count(*) from scripts group by programa order by versao",
                              "select count(*) ct from scripts order by", "select count(*) from nosuch"}) {
    Query3.SQL() = {refused};
    EXPECT_THROW(Query3.Open(), EIBDatabaseError) << refused;
    EXPECT_FALSE(Query3.Active());
  }
}

// Without TYPE, opening raises EDatabaseError. An unregistered type names the driver in the
// message. INTRBASE reaches the Firebird binding, so an absent file raises its error. An unknown
// alias fails too, and a query opened on that connection inherits the failure.
TEST_F(Central, ConnectionFailures) {
  WriteAliases("SERVER NAME=" + database_ + "\n");
  EXPECT_THROW(Database1.Open(), EDatabaseError);  // no driver TYPE
  WriteAliases("TYPE=ORACLE\nSERVER NAME=x\n");
  try {
    Database1.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Driver 'ORACLE' is not installed");
  }
  WriteAliases("TYPE=INTRBASE\nSERVER NAME=" + (dir_ / "absent.fdb").string() + "\n");
  EXPECT_THROW(Database1.Open(), EIBDatabaseError);
  EXPECT_FALSE(Database1.Connected());
  Database1.SetAliasName("NoSuchAlias");
  EXPECT_THROW(Database1.Open(), Exception);
  EXPECT_THROW(Query3.Open(), Exception);
  EXPECT_FALSE(Query3.Active());
}

// A connection that breaks while a master query and its detail table are
// open still closes cleanly, without querying the broken connection again.
TEST_F(Central, CloseWithAnOpenDetailAfterTheConnectionBroke) {
  // The fake cursor is never at Eof and always offers the three columns the master and detail
  // read.
  struct Cursor : CentralCursor {
    std::vector<TField> fields{TField("programa"), TField("versao"), TField("texto")};
    bool Eof() const override { return false; }
    void Next() override {}
    const std::vector<TField>& Fields() const override { return fields; }
  };
  struct Connection : CentralConnection {
    bool* broken;
    explicit Connection(bool* b) : broken(b) {}
    std::unique_ptr<CentralCursor> OpenQuery(const std::string&,
                                             const std::vector<std::optional<std::string>>&) override {
      // Once the shared flag is set, every query made through this connection throws.
      if (*broken) throw EDatabaseError("connection lost");
      return std::make_unique<Cursor>();
    }
    void Execute(const std::string&) override {}
  };
  struct Driver : CentralDriver {
    bool* broken;
    explicit Driver(bool* b) : broken(b) {}
    std::unique_ptr<CentralConnection> Connect(const std::vector<std::string>&,
                                               const std::vector<std::string>&) const override {
      return std::make_unique<Connection>(broken);
    }
  };
  // The variable is static so the captureless factory lambda can reach it. It is reset because a
  // static keeps its value if the test runs again.
  static bool broken = false;
  broken = false;
  RegisterCentralDriver("FLAKY", [] { return std::make_unique<Driver>(&broken); });
  // The FLAKY section has no SERVER NAME because the fake driver does not read it.
  WriteAliases("TYPE=FLAKY\n");
  Query2.SQL() = {"select programa,versao from scripts"};
  Query2.Open();
  Table2.Open();
  // From here any further query would throw. Close must therefore shut down the master and its
  // detail without making the detail query again.
  broken = true;
  EXPECT_NO_THROW(Database1.Close());
  EXPECT_FALSE(Database1.Connected());
  EXPECT_FALSE(Query2.Active());
  EXPECT_FALSE(Table2.Active());
}

// A driver registered under another TYPE is reached without any change to
// the components.
TEST_F(Central, DriverChosenByType) {
  struct Cursor : CentralCursor {
    std::vector<TField> fields{TField("ECHO")};
    bool Eof() const override { return false; }
    void Next() override {}
    const std::vector<TField>& Fields() const override { return fields; }
  };
  struct Connection : CentralConnection {
    std::vector<std::string> alias, params;
    std::unique_ptr<CentralCursor> OpenQuery(const std::string& sql,
                                             const std::vector<std::optional<std::string>>&) override {
      auto c = std::make_unique<Cursor>();
      // The echoed text proves what the connection received: the SQL, the last alias line (here
      // SERVER NAME) and Database1's first two Params, in order.
      c->fields[0].SetText(sql + "|" + alias.back() + "|" + params[0] + "|" + params[1]);
      return c;
    }
    void Execute(const std::string&) override {}
  };
  struct Driver : CentralDriver {
    std::unique_ptr<CentralConnection> Connect(const std::vector<std::string>& alias,
                                               const std::vector<std::string>& params) const override {
      auto c = std::make_unique<Connection>();
      c->alias = alias;
      c->params = params;
      return c;
    }
  };
  RegisterCentralDriver("ECHODRV", [] { return std::make_unique<Driver>(); });
  // The lowercase type still reaches the driver registered as ECHODRV, and "echo" below finds the
  // field named ECHO.
  WriteAliases("TYPE=echodrv\nSERVER NAME=remote\n");
  Query3.SQL() = {"select 1"};
  Query3.Open();
  EXPECT_EQ(Query3.FieldByName("echo").AsString(),
            "select 1|SERVER NAME=remote|USER NAME=ROOT|PASSWORD=507184");
}

}  // namespace
