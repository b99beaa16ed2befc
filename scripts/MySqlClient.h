#pragma once
// The MariaDB/MySQL client library (MariaDB Connector/C), loaded at run time.
//
// As with the Firebird client, the program never links against the library:
// it is opened the first time a MySQL connection needs it, and every entry
// point is looked up with the type its declaration in <mysql.h> gives. A
// missing library is an EMySqlClientError that names the file.

#include <mysql.h>

#include <string>

#include "scripts/CentralDriver.h"

// An error the server or the client library reported: the library's own text
// and error number (for example 1064 for a syntax error, 1045 for a refused
// login, 2002/2003 for a server that cannot be reached) and the SQL state.
class EMySqlError : public EDatabaseError {
 public:
  EMySqlError(const std::string& message, unsigned code, std::string sqlState)
      : EDatabaseError(message), code_(code), sqlState_(std::move(sqlState)) {}
  unsigned ErrorCode() const { return code_; }
  const std::string& SqlState() const { return sqlState_; }

 private:
  unsigned code_;
  std::string sqlState_;
};

// The client library could not be loaded or lacks an entry point.
class EMySqlClientError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

namespace mysqlclient {

// The file the loader opens: "libmariadb.so.3" on POSIX, "libmariadb.dll" on
// Windows. Changing it affects the next load.
void SetClientLibraryName(const std::string& name);
std::string ClientLibraryName();

// The entry points this layer uses, typed from their declarations.
struct Api {
  decltype(&mysql_init) init;
  decltype(&mysql_options) options;
  decltype(&mysql_real_connect) real_connect;
  decltype(&mysql_close) close;
  decltype(&mysql_real_query) real_query;
  decltype(&mysql_store_result) store_result;
  decltype(&mysql_free_result) free_result;
  decltype(&mysql_field_count) field_count;
  decltype(&mysql_num_fields) num_fields;
  decltype(&mysql_fetch_fields) fetch_fields;
  decltype(&mysql_fetch_row) fetch_row;
  decltype(&mysql_fetch_lengths) fetch_lengths;
  decltype(&mysql_errno) error_number;
  decltype(&mysql_error) error;
  decltype(&mysql_sqlstate) sqlstate;
  decltype(&mysql_real_escape_string) real_escape_string;
  decltype(&mysql_ssl_set) ssl_set;
  decltype(&mysql_get_ssl_cipher) get_ssl_cipher;
};

// The entry points of the library named by ClientLibraryName(), loading it on
// first use. Throws EMySqlClientError when the file cannot be loaded or lacks
// an entry point.
const Api& Client();

// Throws the connection's last error as EMySqlError.
[[noreturn]] void ThrowError(const Api& api, MYSQL* connection);

}  // namespace mysqlclient
