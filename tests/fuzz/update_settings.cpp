// libFuzzer target for the reader of atualiza.cfg, the site's FTP settings:
// any file must give settings or the conversion error of a bad port, never a
// crash or a hang, and the settings must be what the lines say.
//
// Input: the whole file, written to a temporary folder made once per process.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exception.h"
#include "tests/fuzz/FuzzSupport.h"
#include "update/UpdateSettings.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzzsupport::WriteInputFile("atualiza.cfg", file).string();
  UpdateSettings settings;
  try {
    settings = ReadUpdateSettings(path);
  } catch (const EConvertError&) {
    return 0;
  }
  // The host is the first line as it stands: bytes of the file, no line end.
  Check(settings.Host.find_first_of("\r\n") == std::string::npos);
  Check(file.compare(0, settings.Host.size(), settings.Host) == 0);
  Check(settings.PasswordColumn() == (settings.AlternatePassword ? "senha_ftp2" : "senha_ftp"));
  return 0;
}
