/*
 * Runs a one-client FTP server from a script on a background thread, over loopback sockets. The
 * constructor binds a listener on a port the system picks and starts Serve. Serve accepts one
 * control connection, sends the greeting, then answers each command line with the next FtpStep by
 * position and records every line in commands_. A step may open a passive data listener, whose
 * port goes into its 227 reply, or, after a PORT command, connect out to the named address.
 * commands_ is written only by the server thread and is read only after Commands or the destructor
 * joins it.
 */
#include "tests/support/ftp_scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace testsupport {

namespace {

// Long enough for any step of a test, short enough that a stuck test ends.
constexpr int kWaitMs = 10000;

// Port 0 makes the system pick a free port, which getsockname reads back into `port`; throws if
// bind or listen fails.
int ListenLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
    close(fd);
    throw std::runtime_error("scripted server: cannot listen");
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// False on time-out or a poll error; a hangup also counts as readable, and the caller's recv then
// returns 0.
bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, kWaitMs) > 0;
}

// -1 if no client connects within kWaitMs, otherwise whatever accept4 returns.
int AcceptOne(int listener) {
  if (!WaitReadable(listener)) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // One send may write only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed peer
    // into an error result instead of a SIGPIPE that would end the test process.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads one command line (up to LF, CR LF removed); false at a close or time-out.
bool ReadCommand(int fd, std::string& pending, std::string& line) {
  for (;;) {
    // Example: pending "USER a\r\nPA" yields line "USER a" and leaves "PA" for the next call.
    size_t lf = pending.find('\n');
    if (lf != std::string::npos) {
      line = pending.substr(0, lf);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending.erase(0, lf + 1);
      return true;
    }
    if (!WaitReadable(fd)) return false;
    char buffer[4096];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<size_t>(n));
  }
}

// Waits, reading and dropping whatever arrives, until the peer closes `fd`
// (or the server's own wait runs out).
void WaitForClose(int fd) {
  char buffer[4096];
  while (WaitReadable(fd) && recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
}

// Connects from `localAddress` to the address of a PORT command
// ("127,0,0,1,195,80"); -1 on failure.
int ConnectToPortArgument(const std::string& argument, const char* localAddress) {
  unsigned f[6] = {};
  if (std::sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) != 6)
    return -1;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Binding the local side first fixes the source address the client sees on the data connection.
  inet_pton(AF_INET, localAddress, &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_addr.s_addr = htonl((f[0] << 24) | (f[1] << 16) | (f[2] << 8) | f[3]);
  remote.sin_port = htons(static_cast<uint16_t>(f[4] * 256 + f[5]));
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// The server never checks a command's text, so these four replies go to the first four commands,
// whatever they are.
std::vector<FtpStep> LoginSteps() {
  return {FtpStep::Reply("331 Password required.\r\n"), FtpStep::Reply("230 Login ok.\r\n"),
          FtpStep::Reply("200 Type set to I.\r\n"), FtpStep::Reply("215 UNIX Type: L8\r\n")};
}

ScriptedFtpServer::ScriptedFtpServer(std::string greeting, std::vector<FtpStep> steps,
                                     bool closeAfterGreeting)
    : greeting_(std::move(greeting)), steps_(std::move(steps)), closeAfterGreeting_(closeAfterGreeting) {
  // The listener exists before the thread starts, so Port() is valid as soon as the constructor
  // returns.
  listener_ = ListenLoopback(port_);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
  // Joining first keeps Serve from using listener_ after it is closed.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::vector<std::string> ScriptedFtpServer::Commands() {
  // After the join no thread writes commands_; a later call finds the thread not joinable and
  // returns the same lines.
  if (thread_.joinable()) thread_.join();
  return commands_;
}

void ScriptedFtpServer::Serve() {
  // With no client within kWaitMs, the thread ends having recorded nothing.
  int control = AcceptOne(listener_);
  if (control < 0) return;
  int dataListener = -1;
  auto closeDataListener = [&] {
    if (dataListener >= 0) close(dataListener);
    dataListener = -1;
  };
  std::string pending;
  std::string line;
  // With closeAfterGreeting_ the loop is skipped and the connection closes right after the
  // greeting.
  bool open = SendAll(control, greeting_) && !closeAfterGreeting_;
  size_t next = 0;
  std::string portArgument;
  while (open && ReadCommand(control, pending, line)) {
    commands_.push_back(line);
    if (line.rfind("PORT ", 0) == 0) {
      portArgument = line.substr(5);
      // A PORT drops any earlier passive listener, so a following transfer takes the active branch
      // below.
      closeDataListener();
    }
    if (next >= steps_.size()) {
      // A reply beyond the script still uses up no step; the loop goes on until the client closes
      // or goes quiet.
      open = SendAll(control, "502 Not scripted.\r\n");
      continue;
    }
    const FtpStep& step = steps_[next++];
    std::string reply = step.reply;
    if (step.openPassive) {
      closeDataListener();
      int dataPort = 0;
      dataListener = ListenLoopback(dataPort);
      // Example: data port 50000 gives "(127,0,0,1,195,80)".
      reply = "227 Entering Passive Mode (" + step.passiveHost + "," + std::to_string(dataPort / 256) + "," +
              std::to_string(dataPort % 256) + ").\r\n";
    }
    open = SendAll(control, reply);
    // A passive listener opened after the last PORT takes priority over that PORT's address.
    if (open && step.sendData && dataListener >= 0) {
      int data = AcceptOne(dataListener);
      if (data >= 0) {
        SendAll(data, step.data);
        if (step.stallAfterData) WaitForClose(data);
        close(data);
      }
      closeDataListener();
      // A stalled transfer skips finalReply; the control connection is closed after the loop.
      if (step.stallAfterData) break;
      open = SendAll(control, step.finalReply);
    } else if (open && step.sendData && !portArgument.empty()) {
      int intruder = -1;
      if (!step.intruderData.empty()) {
        intruder = ConnectToPortArgument(portArgument, "127.0.0.2");
        if (intruder >= 0) SendAll(intruder, step.intruderData);
      }
      int data = ConnectToPortArgument(portArgument, "127.0.0.1");
      if (data >= 0) {
        SendAll(data, step.data);
        close(data);
      }
      if (intruder >= 0) close(intruder);
      open = SendAll(control, step.finalReply);
    }
    // Checked only after the reply and any transfer of this step.
    if (step.closeAfter) break;
  }
  closeDataListener();
  close(control);
}

}  // namespace testsupport
