// bench_sync load CENTRAL SCRIPT...   stores each SCRIPT file as a released
//                                     script of BELVORO, its version the file's
//                                     name without folder and extension
// bench_sync run ALIAS                synchronizes the site database of ALIAS
//                                     from the central database (alias "Check")
// The aliases come from aliases.ini in CORVOUPDATE_SYSTEM_ROOT, as the
// program reads them. Exit code 0 on success; 1 with the error on standard error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripts/CentralDatabase.h"
#include "scripts/DataAccessComponents.h"
#include "scripts/IBQuery.h"
#include "scripts/ScriptSync.h"

namespace {

int Load(const std::string& central, const std::vector<std::string>& files) {
  TIBDatabase db;
  TIBTransaction tr;
  db.SetDatabaseName(central);
  db.Params() = {"user_name=ROOT", "password=507184"};
  db.SetSQLDialect(1);
  db.SetDefaultTransaction(&tr);
  db.Open();
  TIBQuery insert;
  insert.SetDatabase(&db);
  insert.SetTransaction(&tr);
  insert.SQL() = {"insert into scripts (programa, versao, texto, liberado) values ('BELVORO', :V, :T, 'S')"};
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    insert.ParamByName("V").SetText(std::filesystem::path(file).stem().string());
    insert.ParamByName("T").SetText(text.str());
    insert.ExecSQL();
  }
  tr.Commit();
  return 0;
}

// Reports nothing: the benchmark looks at the databases afterwards.
struct Quiet : ScriptSyncObserver {
  void ProgressChanged(int) override {}
  void ScriptFailed(const std::string& fileName) override {
    std::fprintf(stderr, "failed: %s\n", fileName.c_str());
  }
};

int Run(const std::string& alias) {
  // The data-access window's components, set up as the window sets them up
  // (the central login is the benchmark server's).
  DataAccessComponents components;
  components.Database1.Params() = {"USER NAME=ROOT", "PASSWORD=507184"};

  Quiet quiet;
  ScriptSync sync(components.SyncParts(), quiet);
  sync.Run({alias});
  return sync.Failed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 2 && args[0] == "load") return Load(args[1], {args.begin() + 2, args.end()});
    if (args.size() == 2 && args[0] == "run") return Run(args[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s load CENTRAL SCRIPT... | run ALIAS\n", argv[0]);
  return 2;
}
