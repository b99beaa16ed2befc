// libFuzzer target for the reader of system.reg, the stand-in of the Windows
// registry: any file must give a value or one of the documented errors,
// never a crash, a hang or another exception.
//
// Input layout: byte 0 picks the question (the Program Files folder, or one
// of a few keys, roots and value names); the rest is the file. The file is
// written to the system root, a temporary folder made once per process.

#include "platform/Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "platform/Exception.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::Check;
using platform::RegistryRoot;

struct Question {
  RegistryRoot root;
  const char* key;
  const char* value;
};

constexpr Question kQuestions[] = {
    {RegistryRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"},
    {RegistryRoot::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVersion\\", "programfilesdir"},
    {RegistryRoot::LocalMachine, "Software", ""},
    {RegistryRoot::CurrentUser, "Software\\Corvo", "Build"},
    {RegistryRoot::LocalMachine, "Software\\Corvo\\Blob", "Path"},
    {RegistryRoot::ClassesRoot, "", ""},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::UseTempFolderAsSystemRoot();
  fuzzsupport::Input input(data, size);
  const uint8_t choice = input.Byte();
  fuzzsupport::WriteInputFile("system.reg", input.Rest());

  try {
    if (choice % 8 >= std::size(kQuestions)) {
      platform::GetProgramFilesDir();
    } else {
      const Question& q = kQuestions[choice % 8];
      const platform::RegistryValue value = platform::ReadRegistryValue(q.root, q.key, q.value);
      const std::string asText = platform::RegistryValueToText(value);
      if (const int32_t* number = std::get_if<int32_t>(&value)) Check(asText == std::to_string(*number));
    }
  } catch (const EOSError& error) {
    // Not there, not readable, not a registry file, or not a value we read.
    const int code = error.ErrorCode();
    Check(code == 2 || code == 5 || code == 1009 || code == 1012);
  }
  return 0;
}
