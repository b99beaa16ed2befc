#pragma once
// Helpers for the database tests: real Firebird databases in temporary
// folders (embedded engine, or the server on localhost) and a switch of the
// client library.

#include <filesystem>
#include <string>
#include <vector>

namespace dbtest {

// The login of the site connections; tools/services creates it on the server.
inline const char* kUser = "ROOT";
inline const char* kPassword = "507184";

// Creates a database at `name` (a path, or "localhost:path") in `dialect`,
// runs `statements` in it (each committed) and closes it.
void CreateDatabase(const std::string& name, int dialect, const std::vector<std::string>& statements = {});

// Switches the client library file name for the lifetime of the guard.
class ScopedClientLibrary {
 public:
  explicit ScopedClientLibrary(const std::string& file);
  ~ScopedClientLibrary();

 private:
  std::string old_;
};

}  // namespace dbtest
