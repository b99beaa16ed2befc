/*
 * Implements the shared test fixtures: guards that undo what they set (a temporary folder, the
 * current folder, an environment variable), file helpers, a polling wait, loopback port helpers
 * and child processes. Spawn is the one fork-and-exec path. ChildProcess uses it for long-lived
 * servers that are later stopped by signal, and RunCommand uses it for a command run to
 * completion, optionally collecting its output through a pipe. WaitUntil is the polling loop that
 * WaitForLoopbackPort and ChildProcess::Stop build on.
 */
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "corvo-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern's buffer then
  // holds the unique path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  fs::remove_all(path_, ec);
}

ScopedCurrentDir::ScopedCurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}
ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // An unset variable leaves previous_ empty, so the destructor removes the variable rather than
  // setting it to an empty string.
  if (const char* old = std::getenv(name)) previous_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_, previous_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string SeededBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Keeps the low 8 bits of each 32-bit draw; mt19937's sequence is fixed by the standard, so a
  // seed gives the same bytes everywhere.
  for (auto& b : bytes) b = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the deadline, so it gets one last check after the timeout has
    // passed, and an already-true condition succeeds even with a zero timeout.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

RefusingLoopbackPort::RefusingLoopbackPort() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // Port 0 lets the kernel choose; getsockname reads the chosen port back. Without listen(),
  // connects to it are refused.
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("cannot bind a loopback port");
  }
  port_ = ntohs(addr.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort() { close(fd_); }

bool WaitForLoopbackPort(int port, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [port] {
        // A new socket for each attempt, since a socket whose connect failed is not reused.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
      },
      timeout);
}

namespace {

// out_fd, when given, receives the child's standard output and error.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& workdir,
            const std::vector<std::string>& env, int out_fd) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child leads a process group of its own.
    setpgid(0, 0);
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(127);
    // putenv keeps the pointer it is given, so each entry is copied; the copies live only until
    // exec.
    for (const auto& kv : env) putenv(strdup(kv.c_str()));
    if (out_fd >= 0) {
      dup2(out_fd, STDOUT_FILENO);
      dup2(out_fd, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the atexit handlers and stdio buffers copied from the parent; 127 reports that
    // exec (or chdir) failed.
    _exit(127);
  }
  return pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const fs::path& workdir,
                           const std::vector<std::string>& extra_env)
    : pid_(Spawn(argv, workdir, extra_env, -1)) {}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status;
  // WNOHANG returns 0 while the child runs; once it is reaped, pid_ becomes -1, so a later Stop
  // does nothing.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

void ChildProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // SIGTERM is given two seconds before SIGKILL and a blocking wait; exitCode_ is left as it was.
  const bool ended = WaitUntil(
      [this] {
        int status;
        return waitpid(pid_, &status, WNOHANG) == pid_;
      },
      std::chrono::seconds(2));
  if (ended) {
    pid_ = -1;
    return;
  }
  kill(pid_, SIGKILL);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::map<std::string, std::string> FolderSnapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    if (entry.is_directory() && !entry.is_symlink()) {
      // A trailing "/" keeps folders, empty ones included, apart from files of the same name.
      files[name + "/"] = "";
    } else {
      files[name] =
          entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : ReadFile(entry.path());
    }
  }
  return files;
}

int RunCommand(const std::vector<std::string>& argv, std::string* output, const fs::path& workdir) {
  int pipefd[2] = {-1, -1};
  if (output && pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = Spawn(argv, workdir, {}, output ? pipefd[1] : -1);
  if (output) {
    // The parent closes its write end so that read sees end of file once the child's copies close.
    // Reading before waitpid keeps a full pipe from blocking the child.
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 when a signal ended the command.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path SourceDir() {
  const char* dir = std::getenv("CORVO_SOURCE_DIR");
  // The environment variable overrides the default built in at compile time.
  return dir ? fs::path(dir) : fs::path(CORVO_SOURCE_DIR_DEFAULT);
}

fs::path BinaryDir() {
  const char* dir = std::getenv("CORVO_BINARY_DIR");
  return dir ? fs::path(dir) : fs::path(CORVO_BINARY_DIR_DEFAULT);
}

}  // namespace testsupport
