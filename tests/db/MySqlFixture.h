#pragma once
// The MariaDB server of the central-database tests, which tools/services
// starts on a loopback port: its login, and a schema of each test's own on
// it, created with the given statements and dropped at the end.

#include <memory>
#include <string>
#include <vector>

#include "scripts/CentralDriver.h"

namespace mysqltest {

struct Login {
  std::string server;  // "127.0.0.1:port"
  std::string user;
  std::string password;
  std::string certificate;  // the server's self-signed TLS certificate
};

// Read from the file tools/services writes; fails the test when it is missing.
const Login& TestLogin();

class Schema {
 public:
  // Creates a fresh latin1 schema and runs `statements` in it.
  explicit Schema(const std::vector<std::string>& statements = {});
  ~Schema();
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  const std::string& Name() const { return name_; }
  // The alias lines of the central database on this schema (TYPE=MYSQL,
  // SERVER NAME, DATABASE NAME), each ended by "\n".
  std::string AliasLines() const;
  // "USER NAME=..." and "PASSWORD=..." of the test login.
  static std::vector<std::string> LoginParams();
  // A connection of its own to the schema (through the product's driver).
  CentralConnection& Admin() { return *admin_; }
  // The first column of each row of `sql`, as text.
  std::vector<std::string> Column(const std::string& sql);

 private:
  std::string name_;
  std::unique_ptr<CentralConnection> admin_;
};

}  // namespace mysqltest
