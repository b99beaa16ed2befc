#pragma once
// The central database on MySQL/MariaDB (alias TYPE MYSQL), reached through
// the MariaDB client library loaded at run time (MySqlClient.h).
//
// Alias lines:
//   SERVER NAME=host or host:port (port 3306 when not given)
//   DATABASE NAME=the schema
//   SSL=REQUIRED   refuse a server that does not offer TLS (without it, TLS is
//                  used whenever the server offers it)
//   SSL=VERIFY     as REQUIRED, and the server's certificate must be valid for
//                  its host name (against the system's CAs, or SSL CA=file)
//   CONNECT TIMEOUT / READ TIMEOUT / WRITE TIMEOUT=seconds (10, 30, 30)
// The login is the connection's "USER NAME" and "PASSWORD" lines.
//
// The connection's character set is latin1 (MySQL's name for Windows-1252),
// the encoding of the maker's tables and of the scripts the runner executes,
// so their bytes arrive unchanged.

#include <memory>

#include "scripts/CentralDriver.h"

std::unique_ptr<CentralDriver> CreateMySqlCentralDriver();

// The time-outs used when the alias does not give them, in seconds.
inline constexpr unsigned kMySqlConnectTimeout = 10;
inline constexpr unsigned kMySqlReadTimeout = 30;
inline constexpr unsigned kMySqlWriteTimeout = 30;

// The cipher of a MySQL connection's TLS session, or the empty text when the
// connection is not encrypted (nullptr when `connection` is not a MySQL one).
const char* MySqlCipher(CentralConnection& connection);
