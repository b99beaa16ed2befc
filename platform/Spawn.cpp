/*
 * Starts an outside program without waiting for it. The program path is resolved on PATH before
 * forking. A child then forks a grandchild and exits at once, and the grandchild execs the
 * program. A close-on-exec pipe carries an errno back when the second fork or the exec fails. The
 * parent reaps only the short-lived child, then reads the pipe until EOF, which a successful exec
 * produces.
 */
#include "platform/Spawn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace platform::detail {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// PATH lookup done before forking, so the child only calls async-signal-safe
// functions.
std::string ResolveProgram(const std::string& program) {
  // A name containing '/' is used as given, unchecked; a bad path shows up as the exec error sent
  // through the pipe.
  if (program.find('/') != std::string::npos) return program;
  const char* pathEnv = std::getenv("PATH");
  std::string path = pathEnv != nullptr ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing ':' yield one last empty entry, which like any empty entry means the
  // current folder: "/bin:" tries /bin, then ".".
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir;
    candidate += '/';
    candidate += program;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

// Writes all of `len` bytes, retrying on EINTR; async-signal-safe.
void WriteAll(int fd, const void* data, size_t len) {
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    const ssize_t n = write(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

bool SpawnDetached(const std::string& program, const std::vector<std::string>& args, std::string* error) {
  const std::string resolved = ResolveProgram(program);
  if (resolved.empty()) {
    SetError(error, program + ": not found");
    return false;
  }
  // argv points into argStore's strings; both are built before fork so the child need not
  // allocate.
  std::vector<std::string> argStore = args.empty() ? std::vector<std::string>{program} : args;
  std::vector<char*> argv;
  argv.reserve(argStore.size() + 1);
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful exec
  // closes it (close-on-exec) without writing anything.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    SetError(error, std::string("pipe: ") + std::strerror(errno));
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    const int err = errno;
    close(fds[0]);
    close(fds[1]);
    SetError(error, std::string("fork: ") + std::strerror(err));
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      const int err = errno;
      WriteAll(fds[1], &err, sizeof err);
      _exit(1);
    }
    if (grandchild == 0) {
      // Descriptors the caller left inheritable (an FTP connection, say)
      // must not stay open in a program that may outlive the session.
      bool marked = false;
#ifdef CLOSE_RANGE_CLOEXEC
      marked = close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0;
#endif
      // The fallback loop spares fds[1], which the grandchild still needs to report an exec
      // failure.
      if (!marked) {
        for (int fd = 3; fd < 4096; ++fd) {
          if (fd != fds[1]) close(fd);
        }
      }
      sigset_t none;
      sigemptyset(&none);
      // A blocked signal mask and an ignored SIGPIPE survive exec, so both are reset for the new
      // program.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      execv(resolved.c_str(), argv.data());
      const int err = errno;
      WriteAll(fds[1], &err, sizeof err);
      _exit(127);
    }
    _exit(0);
  }
  // The parent's write end must be closed, or the read below would never see EOF.
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  do {
    n = read(fds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  // n is 0 at EOF, which means exec succeeded; bytes read are the errno from the failed fork or
  // exec.
  if (n > 0) {
    SetError(error, resolved + ": " + std::strerror(err));
    return false;
  }
  return true;
}

}  // namespace platform::detail
