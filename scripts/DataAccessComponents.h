#pragma once
// The database components of the data-access window, wired as the window
// uses them: the central connection (alias "Check") with its two queries and
// the table that follows Query2's current row, and the site connection with
// its transactions, its query and the script runner. The window holds them;
// the synchronization's tests and benchmark build the same set without one.

#include <string>

#include "scripts/CentralDatabase.h"
#include "scripts/IBDatabase.h"
#include "scripts/IBQuery.h"
#include "scripts/IBScript.h"
#include "scripts/ScriptSync.h"

struct DataAccessComponents {
  // Wires the components together. The central login is not set here: the
  // window fills it when it is created.
  DataAccessComponents();
  DataAccessComponents(const DataAccessComponents&) = delete;
  DataAccessComponents& operator=(const DataAccessComponents&) = delete;

  // Central database (declared before the datasets, which close first).
  TDatabase Database1;
  TQuery Query2;
  TQuery Query3;
  TTable Table2;  // the `scripts` row of Query2's programa and versao

  // Site database (the connection before its transactions and query).
  TIBDatabase IBDatabase1;
  TIBTransaction IBTransaction1;
  TIBTransaction IBTransaction2;
  TIBTransaction IBTransaction3;
  TIBQuery IBQuery1;
  // The script runner of the synchronization: IBDatabase1, IBTransaction1, ";".
  TIBScript IBScript1;

  // The program whose scripts a synchronization selects; empty between runs.
  std::string ProgramaScript;

  // Closes whichever of the two connections is open.
  void CloseDatabases();

  // The components the synchronization run works on.
  ScriptSyncParts SyncParts() {
    return {Query2, Query3, Table2, IBDatabase1, IBTransaction1, IBQuery1, IBScript1, ProgramaScript};
  }
};
