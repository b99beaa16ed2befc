/*
 * Supplies the tests' MariaDB login and one throwaway schema per Schema object. TestLogin reads
 * the server, user, password and certificate from a fixed file on first use and keeps them for the
 * process. Schema connects through the central driver with that login, creates a latin1 schema,
 * runs its statements there and drops the schema on destruction. AliasLines and LoginParams give
 * the text a component needs to reach the same schema.
 */
#include "tests/db/MySqlFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

#include "scripts/MySqlCentralDriver.h"

namespace mysqltest {

const Login& TestLogin() {
  // Built on the first call; if the read throws, the static stays uninitialized and the next call
  // tries again.
  static const Login login = [] {
    const char* file = "/tmp/corvo-mariadb/login";
    std::ifstream in(file);
    Login l;
    if (!std::getline(in, l.server) || !std::getline(in, l.user) || !std::getline(in, l.password) ||
        !std::getline(in, l.certificate))
      throw std::runtime_error(std::string("no MariaDB test server: ") + file +
                               " is missing (tools/services starts the server)");
    return l;
  }();
  return login;
}

std::vector<std::string> Schema::LoginParams() {
  return {"USER NAME=" + TestLogin().user, "PASSWORD=" + TestLogin().password};
}

Schema::Schema(const std::vector<std::string>& statements) {
  static std::atomic<int> counter{0};
  // The test user may create schemas whose names start with corvo_test_.
  name_ = "corvo_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  // The admin connection names no database, since the schema does not exist yet; the following use
  // selects it.
  admin_ = CreateMySqlCentralDriver()->Connect({"SERVER NAME=" + TestLogin().server}, LoginParams());
  admin_->Execute("create database " + name_ + " character set latin1");
  admin_->Execute("use " + name_);
  for (const auto& sql : statements) admin_->Execute(sql);
}

Schema::~Schema() {
  // A destructor must not throw, so a failed drop is reported as a test failure instead.
  try {
    admin_->Execute("drop database " + name_);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "dropping " << name_ << ": " << e.what();
  }
}

std::string Schema::AliasLines() const {
  return "TYPE=MYSQL\nSERVER NAME=" + TestLogin().server + "\nDATABASE NAME=" + name_ + "\n";
}

std::vector<std::string> Schema::Column(const std::string& sql) {
  std::vector<std::string> values;
  for (auto rows = admin_->OpenQuery(sql, {}); !rows->Eof(); rows->Next())
    values.push_back(rows->Fields().at(0).AsString());
  return values;
}

}  // namespace mysqltest
