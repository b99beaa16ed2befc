#pragma once
// The boundary between the central-database components (CentralDatabase.h)
// and the engine that reaches the central database. The alias's TYPE
// parameter names the driver: FIREBIRD (also INTRBASE) and MYSQL are built
// in; another engine is added by registering a driver under its type name,
// without touching the components or their callers.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "scripts/Field.h"

// An error of the central-database components or of a driver's set-up (an
// alias without a driver, an unknown driver, a closed dataset). Errors of the
// engine itself pass through as the engine's own errors.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// The rows of one SELECT, read forward. Closing it (or destroying it) ends
// whatever the driver opened for it.
class CentralCursor {
 public:
  virtual ~CentralCursor() = default;
  virtual bool Eof() const = 0;
  // Moves to the next row; Eof() once past the last.
  virtual void Next() = 0;
  // The columns of the current row (NULL values on an empty result).
  virtual const std::vector<TField>& Fields() const = 0;
};

// One open connection to the central database.
class CentralConnection {
 public:
  virtual ~CentralConnection() = default;
  // Runs a SELECT; each "?" in `sql` takes the next of `params` (nullopt: NULL).
  virtual std::unique_ptr<CentralCursor> OpenQuery(const std::string& sql,
                                                   const std::vector<std::optional<std::string>>& params) = 0;
  // Runs a statement that returns no rows, committed at once.
  virtual void Execute(const std::string& sql) = 0;
};

class CentralDriver {
 public:
  virtual ~CentralDriver() = default;
  // Connects with the alias's parameter lines ("SERVER NAME=...", ...) and the
  // connection's own lines ("USER NAME=...", "PASSWORD=..."). Throws the
  // engine's error when the database cannot be reached.
  virtual std::unique_ptr<CentralConnection> Connect(
      const std::vector<std::string>& aliasParams,
      const std::vector<std::string>& connectionParams) const = 0;
};

using CentralDriverFactory = std::function<std::unique_ptr<CentralDriver>()>;

// Adds (or replaces) the driver for a TYPE value, compared without regard to case.
void RegisterCentralDriver(const std::string& type, CentralDriverFactory factory);
// The driver for a TYPE value. Throws EDatabaseError "Driver 'X' is not
// installed" for a type without one.
std::unique_ptr<CentralDriver> CreateCentralDriver(const std::string& type);

// The value of the line "name=value" in `lines` (name compared without regard
// to case; the last such line wins), or nullopt.
std::optional<std::string> ParamValue(const std::vector<std::string>& lines, const std::string& name);
