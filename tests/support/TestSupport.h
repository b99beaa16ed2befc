#pragma once
// Fixtures shared by the test programs: temporary folders, waits on observed
// state, loopback ports and child processes (servers) that are stopped by
// their process id.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temp folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes `dir` the current folder for the lifetime of the guard.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();

 private:
  std::filesystem::path previous_;
};

// Sets an environment variable for the lifetime of the guard, then restores
// (or removes) it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Writes `bytes` to `path`, creating parent folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// `size` bytes of every value, the same for the same `seed`: file contents
// that no line-end or text conversion would leave as they are.
std::string SeededBytes(size_t size, unsigned seed);

// Checks `condition` every few milliseconds until it holds (true) or
// `timeout` has passed (false). For state that another process or thread
// brings about; Qt tests wait with QTest::qWaitFor, which also runs events.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A TCP port on 127.0.0.1 that refuses connections for the guard's lifetime:
// a socket is bound to it but never listens, so no other program can take the
// port in the meantime.
class RefusingLoopbackPort {
 public:
  RefusingLoopbackPort();
  ~RefusingLoopbackPort();
  RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
  RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForLoopbackPort(int port, std::chrono::milliseconds timeout);

// A child process started with an argument vector (no shell). The destructor
// stops it by its process id (SIGTERM, then SIGKILL) and reaps it.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workdir = {},
               const std::vector<std::string>& extra_env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }
  // False once the child has ended (it is then reaped).
  bool Running();
  void Stop();
  // How the child ended, once Running() said false: its exit code, or -1
  // when a signal ended it.
  int ExitCode() const { return exitCode_; }

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// Every file under `folder` (subfolders included, hidden files too) by its
// path relative to `folder`, with its bytes; a folder appears as its path
// ending in "/" with no bytes. Comparing two snapshots shows a file that was
// truncated, lost, changed or left behind.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);

// Runs a command to completion; returns its exit code (-1 when it did not exit).
int RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr,
               const std::filesystem::path& workdir = {});

// Folders of this checkout and its build, from the test environment.
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

}  // namespace testsupport
