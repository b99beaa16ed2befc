/*
 * Loads the MariaDB client library at run time and hands out a table of its entry points. Load
 * opens the file and fills each field of Api from the symbol of the same C name, throwing
 * EMySqlClientError when the file or any symbol is missing. One function-local ClientLibrary holds
 * the file name and the loaded table, so SetClientLibraryName, ClientLibraryName and Client all go
 * through it. ThrowError turns a connection's last error into EMySqlError.
 */
#include "scripts/MySqlClient.h"

#include <memory>

#include "platform/DynamicLibrary.h"

namespace mysqlclient {
namespace {

#ifdef _WIN32
constexpr const char* kDefaultLibrary = "libmariadb.dll";
#else
constexpr const char* kDefaultLibrary = "libmariadb.so.3";
#endif

template <typename F>
void Resolve(void* lib, const std::string& file, const char* symbol, F& target) {
  // The found address is cast to the exact pointer type of the Api field it fills, so calls
  // through it use the signature that mysql.h declares.
  void* p = platform::LookUpSymbol(lib, symbol);
  if (!p) throw EMySqlClientError("The MySQL client library \"" + file + "\" has no entry point " + symbol);
  target = reinterpret_cast<F>(p);
}

std::unique_ptr<Api> Load(const std::string& file) {
  void* lib = platform::OpenLibrary(file);
  if (!lib)
    throw EMySqlClientError("Unable to load the MySQL client library \"" + file +
                            "\": " + platform::LibraryLoadError());
  // If a later lookup throws, the unique_ptr frees the partly filled table, and no Api escapes
  // half resolved.
  auto api = std::make_unique<Api>();
  Resolve(lib, file, "mysql_init", api->init);
  Resolve(lib, file, "mysql_options", api->options);
  Resolve(lib, file, "mysql_real_connect", api->real_connect);
  Resolve(lib, file, "mysql_close", api->close);
  Resolve(lib, file, "mysql_real_query", api->real_query);
  Resolve(lib, file, "mysql_store_result", api->store_result);
  Resolve(lib, file, "mysql_free_result", api->free_result);
  Resolve(lib, file, "mysql_field_count", api->field_count);
  Resolve(lib, file, "mysql_num_fields", api->num_fields);
  Resolve(lib, file, "mysql_fetch_fields", api->fetch_fields);
  Resolve(lib, file, "mysql_fetch_row", api->fetch_row);
  Resolve(lib, file, "mysql_fetch_lengths", api->fetch_lengths);
  Resolve(lib, file, "mysql_errno", api->error_number);
  Resolve(lib, file, "mysql_error", api->error);
  Resolve(lib, file, "mysql_sqlstate", api->sqlstate);
  Resolve(lib, file, "mysql_real_escape_string", api->real_escape_string);
  Resolve(lib, file, "mysql_ssl_set", api->ssl_set);
  Resolve(lib, file, "mysql_get_ssl_cipher", api->get_ssl_cipher);
  return api;
}

// Loaded files are never unloaded: the library keeps state of its own, such
// as its TLS set-up, for the life of the process.
platform::ClientLibrary<Api>& Library() {
  static platform::ClientLibrary<Api> library(kDefaultLibrary, Load);
  return library;
}

}  // namespace

void SetClientLibraryName(const std::string& name) { Library().SetFileName(name); }

std::string ClientLibraryName() { return Library().FileName(); }

const Api& Client() { return Library().Get(); }

void ThrowError(const Api& api, MYSQL* connection) {
  // A null SQL state becomes empty text, so the exception can still be built.
  const char* state = api.sqlstate(connection);
  throw EMySqlError(api.error(connection), api.error_number(connection), state ? state : "");
}

}  // namespace mysqlclient
