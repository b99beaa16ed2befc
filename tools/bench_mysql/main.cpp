// bench_mysql SERVER SCHEMA USER PASSWORD
// Reads programa, versao and texto of every row of `scripts` through the
// central-database components on the MYSQL driver, as the synchronization
// reads them, and prints the number of rows and of text bytes read. Exit code
// 0 on success; 1 with the error on standard error.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scripts/CentralDatabase.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s SERVER SCHEMA USER PASSWORD\n", argv[0]);
    return 2;
  }
  try {
    // The alias "Check" in a system root of its own.
    const auto root = std::filesystem::temp_directory_path() / ("bench-mysql-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    std::ofstream(root / "aliases.ini")
        << "[Check]\nTYPE=MYSQL\nSERVER NAME=" << argv[1] << "\nDATABASE NAME=" << argv[2] << "\n";
    setenv("CORVOUPDATE_SYSTEM_ROOT", root.c_str(), 1);
    TDatabase Database1;
    Database1.SetAliasName("Check");
    Database1.Params() = {std::string("USER NAME=") + argv[3], std::string("PASSWORD=") + argv[4]};
    TQuery Query3;
    Query3.SetDatabase(&Database1);
    Query3.SQL() = {"select programa, versao, texto from scripts order by versao"};
    Query3.Open();
    std::filesystem::remove_all(root);
    size_t rows = 0, bytes = 0;
    for (; !Query3.Eof(); Query3.Next(), ++rows)
      bytes += Query3.FieldByName("programa").AsString().size() +
               Query3.FieldByName("versao").AsString().size() + Query3.FieldByName("texto").AsString().size();
    std::printf("%zu rows, %zu bytes\n", rows, bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
