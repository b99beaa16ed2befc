#include "platform/Aliases.h"

#include <fstream>

#include "platform/Exception.h"
#include "platform/SystemConfig.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The name of a section header line, or false when the line is not one.
bool SectionName(const std::string& line, std::string& name) {
  const std::string trimmed = text::Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  name = text::Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
  return true;
}

}  // namespace

std::vector<std::string> ReadAliasParams(const std::string& aliasName) {
  const std::filesystem::path file = SystemConfigDir() / "aliases.ini";
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file)) {
    throw Exception("Cannot read the alias configuration file " + file.string() + ".");
  }
  std::vector<std::string> params;
  bool found = false;
  bool inAlias = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string name;
    if (SectionName(line, name)) {
      if (found) break;  // the first section of that name has ended
      inAlias = text::SameText(name, aliasName);
      found = inAlias;
      continue;
    }
    if (!inAlias) continue;
    const std::string content = text::TrimLeft(line);
    if (content.empty() || content.front() == ';') continue;
    params.push_back(line);
  }
  if (in.bad()) throw Exception("Cannot read the alias configuration file " + file.string() + ".");
  if (!found) throw Exception("Alias '" + aliasName + "' is not defined in " + file.string() + ".");
  return params;
}

}  // namespace platform
