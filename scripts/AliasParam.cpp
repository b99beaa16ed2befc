#include "scripts/AliasParam.h"

#include <exception>

#include "platform/Aliases.h"
#include "platform/Text.h"

std::string GetAliasParam(const std::string& aliasName, const std::string& paramName) {
  std::string result;
  if (aliasName.empty() || paramName.empty()) return result;
  try {
    // The name as written, with case and blanks (text::SplitNameValue says why).
    for (const auto& line : platform::ReadAliasParams(aliasName)) {
      const text::NameValue param = text::SplitNameValue(line);
      if (!param.has_value) continue;
      const bool matches =
          param.name == paramName || (paramName == "SERVER NAME" && param.name == "DATABASE NAME");
      if (matches) result = std::string(param.value.substr(0, 100));
    }
  } catch (const std::exception&) {
    // A missing file or alias means "no such parameter": the callers report it
    // as an alias that was not found.
  }
  return result;
}
