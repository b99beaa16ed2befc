/*
 * Builds the data-access components and connects them: the central connection with its two queries
 * and its detail table, and the site connection with its transactions, query and script runner.
 * CloseDatabases closes whichever connection is open.
 */
#include "scripts/DataAccessComponents.h"

#include <vector>

DataAccessComponents::DataAccessComponents() {
  // Query2, Query3 and Table2 share Database1, so one login serves all three.
  Query2.SetDatabase(&Database1);
  Query3.SetDatabase(&Database1);
  Table2.SetDatabase(&Database1);
  const std::vector<std::string> designSql = {"SELECT PROGRAMA, VERSAO, DATA FROM scripts",
                                              "ORDER BY PROGRAMA,VERSAO"};
  // Both queries start with the same two-line SELECT over scripts, ordered by programa and versao.
  Query2.SQL() = designSql;
  Query3.SQL() = designSql;
  Database1.SetAliasName("Check");
  Database1.SetDatabaseName("Revidod_id");
  Database1.SetLoginPrompt(false);
  Table2.SetTableName("scripts");
  Table2.SetIndexFieldNames("programa;versao");
  // Table2 is a detail of Query2: it is keyed on programa;versao and follows the row Query2 is on.
  Table2.SetMasterFields("programa;versao");
  Table2.SetMasterSource(&Query2);

  IBDatabase1.SetDatabaseName("g:\\fiscal\\NORVETA.GDB");  // replaced before every open
  IBDatabase1.Params() = {"user_name=ROOT", "password=507184"};
  IBDatabase1.SetLoginPrompt(false);
  IBDatabase1.SetSQLDialect(1);
  // IBTransaction1 is both the database's default and the script runner's transaction, while
  // IBQuery1 runs under IBTransaction2; IBTransaction3 is only given the database here.
  IBDatabase1.SetDefaultTransaction(&IBTransaction1);
  IBTransaction1.SetDefaultDatabase(&IBDatabase1);
  IBTransaction2.SetDefaultDatabase(&IBDatabase1);
  IBTransaction3.SetDefaultDatabase(&IBDatabase1);
  IBQuery1.SetDatabase(&IBDatabase1);
  IBQuery1.SetTransaction(&IBTransaction2);
  IBScript1.SetDatabase(&IBDatabase1);
  IBScript1.SetTransaction(&IBTransaction1);
  IBScript1.SetTerminator(";");
}

void DataAccessComponents::CloseDatabases() {
  // Each close is guarded by Connected(), so calling this with either connection closed, or both,
  // is harmless.
  if (Database1.Connected()) Database1.Close();
  if (IBDatabase1.Connected()) IBDatabase1.Close();
}
