// libFuzzer target for the reader of aliases.ini, the database engine's
// alias configuration: any file must give an alias's lines or the error that
// it has none, never a crash or a hang, and the lines given must be lines of
// the file: no LF inside (a CR stays in the line unless an LF follows it),
// no comment, no blank line.
//
// Input layout: byte 0 picks the alias asked for; the rest is the file,
// written to the system root, a temporary folder made once per process.

#include "platform/Aliases.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::Check;

constexpr const char* kAliases[] = {"DEMOLOJA", "Check", "check", "", "LOJA 2", "[x]"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::UseTempFolderAsSystemRoot();
  fuzzsupport::Input input(data, size);
  const char* alias = kAliases[input.Byte() % std::size(kAliases)];
  const std::string file = input.Rest();
  fuzzsupport::WriteInputFile("aliases.ini", file);

  std::vector<std::string> params;
  try {
    params = platform::ReadAliasParams(alias);
  } catch (const Exception&) {
    return 0;
  }
  for (const std::string& line : params) {
    Check(line.find('\n') == std::string::npos);
    const std::string content = text::TrimLeft(line);
    Check(!content.empty() && content.front() != ';');
    Check(file.find(line) != std::string::npos);
  }
  return 0;
}
