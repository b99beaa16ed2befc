#pragma once
// The optional FTP settings file "atualiza.cfg" of the site folder: one value
// per line, read as ordinary text lines (a missing line reads as the empty
// text, lines after the fourth are ignored).
//
//   1  host, taken as it stands (not trimmed)
//   2  port, an integer: leading blanks allowed, nothing after the digits
//   3  "FALSE" in any letter case selects active mode; anything else passive
//   4  any non-empty text selects the alternate password column senha_ftp2

#include <string>
#include <vector>

// The maker's FTP server, used when the site has no settings file.
inline constexpr const char* kMakerFtpHost = "ftp.quorvan.com.br";

struct UpdateSettings {
  std::string Host = kMakerFtpHost;
  int Port = 21;
  bool Passive = true;
  bool AlternatePassword = false;

  // The column of the central table `principal` that holds the scrambled
  // FTP password: "senha_ftp", or "senha_ftp2" with the alternate password.
  std::string PasswordColumn() const;
};

// The settings held by the file's lines (the lines as read, without line
// ends). Throws EConvertError "'<line 2>' is not a valid integer value" when
// the second line is not an integer.
UpdateSettings ParseUpdateSettings(const std::vector<std::string>& lines);

// The settings of the file `windowsPath`; the defaults above when it does not
// exist. Throws EConvertError as above, EOSError when the file cannot be read.
UpdateSettings ReadUpdateSettings(const std::string& windowsPath = "atualiza.cfg");
