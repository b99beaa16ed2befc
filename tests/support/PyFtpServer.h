#pragma once
// A real FTP server for tests: pyftpdlib (tests/support/ftp_server.py) serving
// a folder read-only on 127.0.0.1, stopped by its process id.

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/TestSupport.h"

namespace testsupport {

class PyFtpServer {
 public:
  // Serves `root` to `user`/`password`; listings give local times when
  // `localTimes`, GMT otherwise; with `bytesPerSecond` every download is sent
  // at about that rate. Ready() tells whether it came up.
  explicit PyFtpServer(const std::filesystem::path& root, const std::string& user = "tavrel",
                       const std::string& password = "s3cret", bool localTimes = false,
                       int bytesPerSecond = 0);
  int Port() const { return port_; }
  bool Ready() const { return ready_; }

 private:
  TempDir portDir_;
  int port_ = 0;
  bool ready_ = false;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
