// The data-access window: its layout, the components it owns and how they
// are set up, with real databases behind them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "scripts/AliasParam.h"
#include "scripts/DataAccessWindow.h"
#include "scripts/IBError.h"
#include "tests/db/DbFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the state a freshly built window holds before any of its events run. It covers the
// central components (Database1 with Query2 and Query3) and the site components (IBDatabase1 with
// its three transactions, IBQuery1 and IBScript1), and how each is linked to the others.
TEST(Aguarde, LayoutAndSetUp) {
  Taguarde w;
  EXPECT_EQ(w.windowTitle(), "Aviso");
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w.size(), QSize(183, 90));
  EXPECT_EQ(w.AGUARDE->text(), "Aguarde...");
  EXPECT_TRUE(w.AGUARDE->font().bold());
  EXPECT_EQ(w.AGUARDE->palette().color(QPalette::WindowText), QColor(255, 255, 242));
  EXPECT_EQ(w.Label1->text(), "Verificando Scripts");
  EXPECT_EQ(w.pb1->geometry(), QRect(28, 68, 122, 17));
  EXPECT_EQ(w.pb1->minimum(), 1);
  EXPECT_EQ(w.pb1->value(), 1);
  EXPECT_EQ(w.Bevel1->geometry(), QRect(0, 0, 183, 37));
  EXPECT_TRUE(w.DBMemo1->isHidden());
  EXPECT_EQ(w.DBMemo1->lineWrapMode(), QPlainTextEdit::NoWrap);

  // Create event: the central login, unscrambled; no program selected.
  ASSERT_EQ(w.Database1.Params().size(), 2u);
  // The size assertion above keeps these indexed reads in range, and the order is fixed: the user
  // line comes first, then the password line.
  EXPECT_EQ(w.Database1.Params()[0], "USER NAME=CORVOCENTRAL");
  EXPECT_EQ(w.Database1.Params()[1], "PAILVTJB=v8xcv4v-C7i2r8r");
  EXPECT_EQ(w.Database1.AliasName(), "Check");
  EXPECT_EQ(w.Database1.DatabaseName(), "Revidod_id");
  const std::vector<std::string> designSql = {"SELECT PROGRAMA, VERSAO, DATA FROM scripts",
                                              "ORDER BY PROGRAMA,VERSAO"};
  // Both queries carry the same design-time text, kept as two separate lines rather than joined
  // into one.
  EXPECT_EQ(w.Query2.SQL(), designSql);
  EXPECT_EQ(w.Query3.SQL(), designSql);
  EXPECT_TRUE(w.ProgramaScript.empty());

  // The site login uses lowercase parameter names, unlike the central one, and dialect 1 matches
  // the databases the other tests create.
  EXPECT_EQ(w.IBDatabase1.Params(), (std::vector<std::string>{"user_name=ROOT", "password=507184"}));
  EXPECT_EQ(w.IBDatabase1.SQLDialect(), 1);
  // The database's default transaction is IBTransaction1, which IBScript1 also uses. IBQuery1 runs
  // in IBTransaction2, and IBTransaction3 only points back at the database.
  EXPECT_EQ(w.IBDatabase1.DefaultTransaction(), &w.IBTransaction1);
  EXPECT_EQ(w.IBQuery1.Transaction(), &w.IBTransaction2);
  EXPECT_EQ(w.IBTransaction3.DefaultDatabase(), &w.IBDatabase1);
  EXPECT_EQ(w.IBScript1.Database(), &w.IBDatabase1);
  EXPECT_EQ(w.IBScript1.Transaction(), &w.IBTransaction1);
  EXPECT_EQ(w.IBScript1.Terminator(), ";");
}

// Timer1 starts disabled and show() enables it. Its handler must then disable the timer again and
// hide the window, without ever connecting to the central database.
TEST(Aguarde, ShowArmsTimer1AndItsRunClosesTheWindow) {
  Taguarde w;
  EXPECT_FALSE(w.Timer1->Enabled());
  EXPECT_EQ(w.Timer1->Interval(), 100);
  w.show();
  EXPECT_TRUE(w.Timer1->Enabled());
  QElapsedTimer clock;
  clock.start();
  while (w.isVisible() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  // No alias list was given: nothing to synchronize, nothing opened.
  EXPECT_FALSE(w.Timer1->Enabled());
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Database1.Connected());
}

// Builds a real site database and a real central database in a temporary folder. It then writes an
// aliases.ini naming both and points the system root at that folder, so alias lookups made by the
// window's components read this file.
TEST(Aguarde, ConnectionsReachRealDatabases) {
  testsupport::TempDir dir;
  const std::string site = (dir / "loja.fdb").string();
  const std::string central = (dir / "central.fdb").string();
  dbtest::CreateDatabase(site, 1,
                         {"create table versao (versao varchar(10))", "insert into versao values ('7')"});
  dbtest::CreateDatabase(central, 1,
                         {"create table scripts (programa varchar(20) not null, versao varchar(10) not null,"
                          " texto blob sub_type 1 not null, liberado char(1))",
                          "insert into scripts values ('BELVORO', '8', 'create table a (x integer);' || "
                          "ascii_char(13) || ascii_char(10)"
                          " || 'insert into a values (1);' || ascii_char(10), 'S')",
                          "grant select on scripts to CORVOCENTRAL"});
  // LOJA names the site file, and Check names the central file, matching Database1's AliasName.
  testsupport::WriteFile(dir / "aliases.ini", "[LOJA]\nTYPE=FIREBIRD\nSERVER NAME=" + site +
                                                  "\n[Check]\nTYPE=FIREBIRD\nSERVER NAME=" + central + "\n");
  testsupport::ScopedEnv root("CORVOUPDATE_SYSTEM_ROOT", dir.path().string());

  Taguarde w;
  // The embedded engine takes the window's login as given and checks its rights.
  w.Database1.Open();
  // Table2 follows the current row of Query2 on programa and versao. With versions limited to
  // above '7', only version 8 matches, and DBMemo1 shows its blob text.
  w.Query2.SQL() = {
      "select programa,versao from scripts where programa='BELVORO' and versao>'7' order by versao"};
  w.Query2.Open();
  w.Table2.Open();
  // The stored text ends its first statement with CR LF and its second with a lone LF. Lines()
  // splits on both kinds, and the plain text joins the lines with "\n", with no trailing break
  // because the final LF only ends the last line.
  EXPECT_EQ(w.DBMemo1->Lines(),
            (std::vector<std::string>{"create table a (x integer);", "insert into a values (1);"}));
  EXPECT_EQ(w.DBMemo1->toPlainText(), "create table a (x integer);\ninsert into a values (1);");
  w.Table2.Close();
  // Closing the detail table leaves the memo with no lines.
  EXPECT_TRUE(w.DBMemo1->Lines().empty());

  // The site database name is taken from the SERVER NAME of the LOJA alias, which is the site file
  // created above.
  w.IBDatabase1.SetDatabaseName(GetAliasParam("LOJA", "SERVER NAME"));
  w.IBQuery1.SQL() = {"select versao from versao"};
  w.IBQuery1.Open();
  EXPECT_EQ(w.IBQuery1.FieldByName("versao").AsString(), "7");
  w.IBQuery1.Close();
  // IBQuery1's transaction is rolled back before the database closes.
  w.IBTransaction2.Rollback();
  w.IBDatabase1.Close();

  // An unknown alias yields empty text, and opening with an empty name fails on the client side.
  w.IBDatabase1.SetDatabaseName(GetAliasParam("NOSUCH", "SERVER NAME"));
  EXPECT_THROW(w.IBDatabase1.Open(), EIBClientError);
}

TEST(DBMemo, SplitLines) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\n", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
  };
  // CR LF, a lone LF and a lone CR each count as one break, and a final break adds no empty line.
  // So "" gives no lines, while "\r\n" gives one empty line.
  for (const auto& c : cases) EXPECT_EQ(TDBMemo::SplitLines(c.text), c.lines) << c.text;
}

}  // namespace
