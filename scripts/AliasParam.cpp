#include "scripts/AliasParam.h"

#include <exception>

#include "platform/Aliases.h"

std::string GetAliasParam(const std::string& aliasName, const std::string& paramName) {
  std::string result;
  if (aliasName.empty() || paramName.empty()) return result;
  static const std::string kDatabaseName = "DATABASE NAME=";
  const std::string prefix = paramName + "=";
  try {
    for (const auto& line : platform::ReadAliasParams(aliasName)) {
      const bool isDatabaseName = line.compare(0, kDatabaseName.size(), kDatabaseName) == 0;
      const bool matches =
          line.compare(0, prefix.size(), prefix) == 0 || (paramName == "SERVER NAME" && isDatabaseName);
      if (!matches) continue;
      result = line.substr(isDatabaseName ? kDatabaseName.size() : prefix.size(), 100);
    }
  } catch (const std::exception&) {
    // A missing file or alias means "no such parameter": the callers report it
    // as an alias that was not found.
  }
  return result;
}
