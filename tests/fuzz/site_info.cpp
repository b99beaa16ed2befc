// libFuzzer target for the reader of Sys_Info.INI, the site information
// file: any file must give an alias, never a crash or a hang, and the alias
// must be a part of the first line's characters 15 to 44, without blanks at
// either end.
//
// Input: the whole file, written to a temporary folder made once per process.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "update/SiteFiles.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzzsupport::WriteInputFile("Sys_Info.INI", file).string();
  const std::string alias = ReadSiteAlias(path);
  Check(alias.size() <= 30);
  Check(alias.find_first_of("\r\n") == std::string::npos);
  if (!alias.empty()) {
    Check(static_cast<unsigned char>(alias.front()) > ' ' && static_cast<unsigned char>(alias.back()) > ' ');
    const size_t at = file.find(alias, 14);
    Check(at != std::string::npos && at + alias.size() <= 44);
  }
  // The fallback of a Program Files folder read from the same bytes.
  const std::string base = WinRarFallbackBase(file);
  Check(base.size() <= file.size() && base.find('(') == std::string::npos);
  return 0;
}
