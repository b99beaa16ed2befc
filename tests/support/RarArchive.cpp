#include "tests/support/RarArchive.h"

#include <utime.h>

#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace testsupport {

namespace {
constexpr time_t kMemberTime = 1767268800;  // 2026-01-01 12:00:00 UTC
}  // namespace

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
    // The member's time is part of the archive's bytes: a fixed one makes the
    // same members give the same archive, as a signed release needs.
    const utimbuf fixed{kMemberTime, kMemberTime};
    if (utime(file.c_str(), &fixed) != 0) throw std::runtime_error("cannot date " + file.string());
    argv.push_back(members[i].name + "=" + file.string());
  }
  std::string output;
  if (RunCommand(argv, &output) != 0) throw std::runtime_error("tools/make-rar failed: " + output);
  return ReadFile(work / "archive.rar");
}

}  // namespace testsupport
