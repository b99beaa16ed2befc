// bench_script DATABASE SCRIPT
// Opens DATABASE the way the site connection is opened (dialect 1), runs the
// lines of SCRIPT through the script runner and commits the script
// transaction. Exit code 0 on success; 1 with the error on standard error.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "scripts/IBDatabase.h"
#include "scripts/IBScript.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATABASE SCRIPT\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  try {
    TIBDatabase IBDatabase1;
    TIBTransaction IBTransaction1;
    IBDatabase1.SetDatabaseName(argv[1]);
    IBDatabase1.Params() = {"user_name=ROOT", "password=507184"};
    IBDatabase1.SetSQLDialect(1);
    IBDatabase1.SetDefaultTransaction(&IBTransaction1);
    IBDatabase1.Open();
    TIBScript IBScript1;
    IBScript1.SetDatabase(&IBDatabase1);
    IBScript1.SetTransaction(&IBTransaction1);
    IBScript1.SetScript(lines);
    IBScript1.Execute();
    if (IBTransaction1.InTransaction()) IBTransaction1.Commit();
    if (!IBScript1.Validated()) {
      std::fprintf(stderr, "%s: %s\n", IBScript1.ParseErrorText().c_str(),
                   IBScript1.ParseErrorStatement().c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
