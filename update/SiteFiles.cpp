/*
 * Helpers that find the site's information file and read its alias from the first line. Others
 * locate a WinRAR installation under a base folder, falling back to a shortened folder name.
 */
#include "update/SiteFiles.h"

#include "platform/Files.h"
#include "platform/Text.h"

std::string SiteFileName() {
  // The working folder is tried first, then its parent; the parent's name is returned without
  // checking that it exists.
  return platform::FileExists("Sys_Info.INI") ? "Sys_Info.INI" : "..\\Sys_Info.INI";
}

std::string SiteAliasFromLine(const std::string& firstLine) {
  if (firstLine.size() < 15) return {};
  // The alias starts at column 15 and takes at most 30 characters, trimmed; a first line of 14
  // characters or fewer gives none.
  return text::Trim(std::string_view(firstLine).substr(14, 30));
}

std::string ReadSiteAlias(const std::string& windowsPath) {
  const std::vector<std::string> lines = platform::ReadTextLines(windowsPath, 1);
  return lines.empty() ? std::string() : SiteAliasFromLine(lines.front());
}

std::string WinRarPath(const std::string& winRarBase) { return winRarBase + "\\winrar\\winrar.exe"; }

std::string WinRarFallbackBase(const std::string& winRarBase) {
  const size_t bracket = winRarBase.find('(');
  if (bracket == std::string::npos) return {};
  // Keeps the text before the first "(", trimmed: "C:\Program Files (x86)" gives "C:\Program
  // Files".
  return text::Trim(std::string_view(winRarBase).substr(0, bracket));
}

std::string FindWinRarBase(const std::string& programFilesDir) {
  // The fallback base is returned without checking that WinRAR exists there.
  if (platform::FileExists(WinRarPath(programFilesDir))) return programFilesDir;
  return WinRarFallbackBase(programFilesDir);
}
