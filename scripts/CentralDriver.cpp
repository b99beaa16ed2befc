/*
 * Maps a TYPE value to the factory that builds its central driver; FIREBIRD, INTRBASE and MYSQL
 * are present from the registry's first use. Registration and lookup both trim and upper-case the
 * type and hold the same mutex. Lookup copies the factory out under the lock and calls it after
 * the lock is released, so a factory may itself call RegisterCentralDriver.
 */
#include "scripts/CentralDriver.h"

#include <map>
#include <mutex>

#include "platform/Text.h"
#include "scripts/FirebirdCentralDriver.h"
#include "scripts/MySqlCentralDriver.h"

namespace {

// A function-local static is built on first use, so registrations made during other files' static
// initialisation still find a ready mutex.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

// Keyed by the upper-cased TYPE value.
std::map<std::string, CentralDriverFactory>& Registry() {
  // Built-ins are set on the first call; registering FIREBIRD, INTRBASE or MYSQL later replaces
  // them, since operator[] overwrites the entry.
  static std::map<std::string, CentralDriverFactory> drivers = {
      {"FIREBIRD", CreateFirebirdCentralDriver},
      {"INTRBASE", CreateFirebirdCentralDriver},
      {"MYSQL", CreateMySqlCentralDriver},
  };
  return drivers;
}

}  // namespace

void RegisterCentralDriver(const std::string& type, CentralDriverFactory factory) {
  std::lock_guard lock(RegistryMutex());
  Registry()[text::UpperCase(text::Trim(type))] = std::move(factory);
}

std::unique_ptr<CentralDriver> CreateCentralDriver(const std::string& type) {
  CentralDriverFactory factory;
  {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(text::UpperCase(text::Trim(type)));
    if (it != Registry().end()) factory = it->second;
  }
  // An unknown or empty type ends here; the message quotes the type as passed, untrimmed.
  if (!factory) throw EDatabaseError("Driver '" + type + "' is not installed");
  return factory();
}

std::optional<std::string> ParamValue(const std::vector<std::string>& lines, const std::string& name) {
  std::optional<std::string> value;
  // Blanks around the name and its case do not count (text::SplitNameValue).
  for (const auto& line : lines) {
    const text::NameValue param = text::SplitNameValue(line);
    // Each match overwrites the previous one, so the last line wins; a line without '=' has no
    // value and is skipped.
    if (param.has_value && text::SameText(text::Trim(param.name), name)) value = std::string(param.value);
  }
  return value;
}
