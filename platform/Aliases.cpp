/*
 * Reads the alias file as lines and walks them once, noting whether the current section is the
 * alias asked for. SectionName spots the headers so the walk can change section, and the lines
 * kept in between become the result.
 */
#include "platform/Aliases.h"

#include "platform/Exception.h"
#include "platform/Files.h"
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
  std::vector<std::string> lines;
  if (ReadFileLines(file, lines) != 0) {
    throw Exception("Cannot read the alias configuration file " + file.string() + ".");
  }
  std::vector<std::string> params;
  bool found = false;
  bool inAlias = false;
  for (const std::string& line : lines) {
    std::string name;
    if (SectionName(line, name)) {
      // Once the wanted section was entered, the next header of any name ends the walk, so a later
      // section with the same name is never read.
      if (found) break;  // the first section of that name has ended
      inAlias = text::SameText(name, aliasName);
      found = inAlias;
      continue;
    }
    if (!inAlias) continue;
    const std::string content = text::TrimLeft(line);
    if (content.empty() || content.front() == ';') continue;
    // The untrimmed line is kept, so its leading blanks stay part of the parameter text.
    params.push_back(line);
  }
  // An alias whose section holds only blanks or comments was still found, so it returns an empty
  // list instead of throwing.
  if (!found) throw Exception("Alias '" + aliasName + "' is not defined in " + file.string() + ".");
  return params;
}

}  // namespace platform
