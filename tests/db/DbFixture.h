#pragma once
// Helpers for the database tests: real Firebird databases in temporary
// folders (embedded engine, or the server on localhost) and the system
// configuration folder pointed at a fixture.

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

// Sets an environment variable for the lifetime of the guard.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::string old_;
  bool had_;
};

// Switches the client library file name for the lifetime of the guard.
class ScopedClientLibrary {
 public:
  explicit ScopedClientLibrary(const std::string& file);
  ~ScopedClientLibrary();

 private:
  std::string old_;
};

}  // namespace dbtest
