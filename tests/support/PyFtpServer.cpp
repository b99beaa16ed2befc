#include "tests/support/PyFtpServer.h"

#include <vector>

namespace testsupport {

PyFtpServer::PyFtpServer(const std::filesystem::path& root, const std::string& user,
                         const std::string& password, bool localTimes) {
  port_ = FreeLoopbackPort();
  int passive = FreeLoopbackPort();
  while (passive == port_) passive = FreeLoopbackPort();
  const std::filesystem::path script = SourceDir() / "tests" / "support" / "ftp_server.py";
  std::vector<std::string> argv{"/usr/bin/python3",
                                script.string(),
                                std::to_string(port_),
                                root.string(),
                                user,
                                password,
                                std::to_string(passive) + "-" + std::to_string(passive)};
  if (localTimes) argv.push_back("localtime");
  process_ = std::make_unique<ChildProcess>(argv);
  ready_ = WaitForLoopbackPort(port_, std::chrono::seconds(20));
}

}  // namespace testsupport
