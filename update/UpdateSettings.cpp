/*
 * Reads the first four lines of the update settings file into the host, port, passive flag and
 * password column.
 */
#include "update/UpdateSettings.h"

#include "platform/Files.h"
#include "platform/Text.h"

std::string UpdateSettings::PasswordColumn() const { return AlternatePassword ? "senha_ftp2" : "senha_ftp"; }

UpdateSettings ParseUpdateSettings(const std::vector<std::string>& lines) {
  // Lines missing from a short file read as empty.
  auto line = [&lines](size_t i) { return i < lines.size() ? lines[i] : std::string(); };
  UpdateSettings settings;
  settings.Host = line(0);
  settings.Port = text::StrToInt(line(1));
  // The whole line is compared after upper-casing, blanks included: " FALSE"
  // and "FALSE " keep passive mode.
  settings.Passive = text::UpperCase(line(2)) != "FALSE";
  // Any non-empty fourth line, whatever it says, selects senha_ftp2.
  settings.AlternatePassword = !line(3).empty();
  return settings;
}

UpdateSettings ReadUpdateSettings(const std::string& windowsPath) {
  // A missing file gives the default settings.
  if (!platform::FileExists(windowsPath)) return UpdateSettings{};
  return ParseUpdateSettings(platform::ReadTextLines(windowsPath, 4));
}
