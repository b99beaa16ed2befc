#include "tests/support/RarArchive.h"

#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace testsupport {

// The project has one RAR writer, tools/make-rar, which the demo publishes its
// release with; the tests write their archives through it too, hostile member
// names included (--any-name), to show that extraction refuses them.
std::string RarArchive(const std::vector<RarMember>& members) {
  TempDir work;
  std::vector<std::string> argv = {"/usr/bin/python3", (SourceDir() / "tools" / "make-rar").string(),
                                   "--any-name", (work / "archive.rar").string()};
  for (size_t i = 0; i < members.size(); ++i) {
    const std::filesystem::path file = work / ("member" + std::to_string(i));
    WriteFile(file, members[i].data);
    argv.push_back(members[i].name + "=" + file.string());
  }
  std::string output;
  if (RunCommand(argv, &output) != 0) throw std::runtime_error("tools/make-rar failed: " + output);
  return ReadFile(work / "archive.rar");
}

}  // namespace testsupport
