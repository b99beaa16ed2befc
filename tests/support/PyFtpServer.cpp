#include "tests/support/PyFtpServer.h"

#include <thread>
#include <vector>

namespace testsupport {

PyFtpServer::PyFtpServer(const std::filesystem::path& root, const std::string& user,
                         const std::string& password, bool localTimes, int bytesPerSecond) {
  // The server binds port 0 and writes the port it got into a file, which
  // appears complete once it listens: no guessed free port that another
  // program could take in between.
  const std::filesystem::path portFile = portDir_ / "port";
  const std::filesystem::path script = SourceDir() / "tests" / "support" / "ftp_server.py";
  std::vector<std::string> argv{"/usr/bin/python3", script.string(), "0", root.string(), user, password, "0"};
  if (localTimes) argv.push_back("localtime");
  if (bytesPerSecond > 0) argv.push_back("throttle=" + std::to_string(bytesPerSecond));
  argv.push_back("port-file=" + portFile.string());
  process_ = std::make_unique<ChildProcess>(argv);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(portFile) && process_->Running() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!std::filesystem::exists(portFile)) return;
  port_ = std::stoi(ReadFile(portFile));
  ready_ = WaitForLoopbackPort(port_, std::chrono::seconds(5));
}

}  // namespace testsupport
