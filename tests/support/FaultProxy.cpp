#include "tests/support/FaultProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <list>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// What one direction may hold before the proxy stops reading its source, so
// that a fast sender behind a slow link is held back as by a real one.
constexpr size_t kMaxQueued = 256 * 1024;
// The longest poll: faults that fall due are looked at at least this often.
constexpr int kMaxPollMs = 50;

int ListenLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("fault proxy: cannot listen on 127.0.0.1");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// A blocking connect (the server is on loopback and already listening),
// then non-blocking for the forwarding; -1 on failure.
int ConnectLoopback(const std::string& address, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (fd < 0 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
      connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// Closes with a reset: the peer's next read fails with ECONNRESET instead
// of seeing the end of the stream.
void CloseWithReset(int fd) {
  linger abortive{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  close(fd);
}

struct Chunk {
  Clock::time_point due;
  std::string bytes;
  size_t offset = 0;
};

// One way of one connection: what was read from `from` and waits to be
// written to `to`.
struct Direction {
  std::deque<Chunk> queue;
  size_t queued = 0;
  size_t sent = 0;
  bool sourceEnded = false;  // `from` sent its end (or failed)
  bool finished = false;     // the end was passed on: shutdown(to, SHUT_WR)
  bool blocked = false;      // `to` did not take the last write
};

// A client's connection to the proxy and the proxy's to the server.
struct Pipe {
  int client = -1;
  int server = -1;
  bool data = false;
  Direction up;             // client to server
  Direction down;           // server to client
  std::string partialLine;  // control replies are passed on whole lines at a time
  bool dead = false;

  ~Pipe() {
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }
  void Reset() {
    if (client >= 0) CloseWithReset(client);
    if (server >= 0) CloseWithReset(server);
    client = server = -1;
    dead = true;
  }
};

// A data port of the proxy announced in a rewritten 227 reply: it takes one
// connection and forwards it to the server's data port.
struct DataListener {
  int fd = -1;
  std::string serverAddress;
  int serverPort = 0;
  ~DataListener() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

struct FaultProxy::Link {
  explicit Link(FaultProxy& proxy) : owner(proxy) {}
  FaultProxy& owner;
  LinkFaults faults;
  std::list<std::unique_ptr<Pipe>> pipes;
  std::list<std::unique_ptr<DataListener>> dataListeners;
  Clock::time_point pausedUntil{};
  // The link's rate limit: when each direction may send again.
  Clock::time_point upFree{};
  Clock::time_point downFree{};

  // "227 Entering Passive Mode (127,0,0,1,195,80)." names the server's data
  // port; the client is sent to a listener of ours instead.
  std::string RewritePassiveReply(const std::string& line) {
    static const std::regex kAddress(R"((\d+),(\d+),(\d+),(\d+),(\d+),(\d+))");
    std::smatch m;
    if (line.compare(0, 4, "227 ") != 0 || !std::regex_search(line, m, kAddress)) return line;
    auto listener = std::make_unique<DataListener>();
    int port = 0;
    listener->fd = ListenLoopback(port);
    listener->serverAddress = m[1].str() + "." + m[2].str() + "." + m[3].str() + "." + m[4].str();
    listener->serverPort = std::stoi(m[5].str()) * 256 + std::stoi(m[6].str());
    dataListeners.push_back(std::move(listener));
    return m.prefix().str() + "127,0,0,1," + std::to_string(port / 256) + "," + std::to_string(port % 256) +
           m.suffix().str();
  }

  void Queue(Direction& d, std::string bytes) {
    d.queued += bytes.size();
    d.queue.push_back({Clock::now() + faults.latency, std::move(bytes)});
  }

  // Takes in what `from` has for `d`.
  void Receive(Pipe& p, Direction& d, int from) {
    if (d.sourceEnded) return;
    char buffer[16384];
    const ssize_t n = recv(from, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n < 0) {
      // A reset on one side is passed on as a reset to the other.
      p.Reset();
      return;
    }
    if (n == 0) {
      d.sourceEnded = true;
      if (&d == &p.down && !p.partialLine.empty()) Queue(d, std::move(p.partialLine));
      p.partialLine.clear();
      return;
    }
    if (p.data || &d == &p.up) {
      Queue(d, std::string(buffer, static_cast<size_t>(n)));
      return;
    }
    p.partialLine.append(buffer, static_cast<size_t>(n));
    size_t lf;
    while ((lf = p.partialLine.find('\n')) != std::string::npos) {
      std::string line = p.partialLine.substr(0, lf + 1);
      p.partialLine.erase(0, lf + 1);
      Queue(d, RewritePassiveReply(line));
    }
  }

  // Writes what is due of `d` to `to`, as the faults allow.
  void Send(Pipe& p, Direction& d, int to, Clock::time_point& free) {
    const bool faulty = p.data && &d == &p.down;
    while (!p.dead && !d.queue.empty()) {
      const Clock::time_point now = Clock::now();
      Chunk& c = d.queue.front();
      if (c.due > now || pausedUntil > now || free > now) return;
      if (faulty && faults.resetAfter && d.sent >= *faults.resetAfter) {
        faults.resetAfter.reset();
        ++owner.resets_;
        p.Reset();
        return;
      }
      if (faulty && faults.stallAfter && d.sent >= *faults.stallAfter) {
        faults.stallAfter.reset();
        ++owner.stalls_;
        pausedUntil = now + faults.stallFor;
        return;
      }
      size_t slice = c.bytes.size() - c.offset;
      // Under a rate limit the bytes go in slices of about 20 ms each.
      if (faults.bytesPerSecond > 0) slice = std::min(slice, std::max<size_t>(faults.bytesPerSecond / 50, 1));
      // A stall or reset falls exactly after its byte.
      for (const std::optional<size_t>& at : {faults.resetAfter, faults.stallAfter})
        if (faulty && at) slice = std::min(slice, *at - d.sent);
      const ssize_t n = send(to, c.bytes.data() + c.offset, slice, MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        d.blocked = true;
        return;
      }
      if (n < 0) {
        p.Reset();
        return;
      }
      d.blocked = false;
      c.offset += static_cast<size_t>(n);
      d.sent += static_cast<size_t>(n);
      d.queued -= static_cast<size_t>(n);
      if (faults.bytesPerSecond > 0)
        free = std::max(free, now) + std::chrono::microseconds(static_cast<int64_t>(n) * 1000000 /
                                                               static_cast<int64_t>(faults.bytesPerSecond));
      if (c.offset == c.bytes.size()) d.queue.pop_front();
    }
    if (!p.dead && d.queue.empty() && d.sourceEnded && !d.finished) {
      shutdown(to, SHUT_WR);
      d.finished = true;
    }
  }

  // How long poll may wait before something falls due.
  int PollTimeout() const {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::milliseconds(kMaxPollMs);
    for (const auto& p : pipes) {
      for (const auto* d : {&p->up, &p->down}) {
        if (d->queue.empty() || d->blocked) continue;
        Clock::time_point at = std::max({d->queue.front().due, pausedUntil, d == &p->up ? upFree : downFree});
        next = std::min(next, at);
      }
    }
    // Rounded up: a wake-up before the time would only poll again at once.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::clamp<int64_t>(wait, 0, kMaxPollMs));
  }
};

FaultProxy::FaultProxy(int serverPort, const LinkFaults& faults) : serverPort_(serverPort), faults_(faults) {
  listener_ = ListenLoopback(port_);
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(listener_);
    throw std::runtime_error("fault proxy: no pipe");
  }
  thread_ = std::thread([this] { Run(); });
}

FaultProxy::~FaultProxy() { Stop(); }

void FaultProxy::SetFaults(const LinkFaults& faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
  faultsChanged_ = true;
}

void FaultProxy::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wake_[1], &byte, 1);
    thread_.join();
  }
  for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void FaultProxy::Run() {
  Link link(*this);
  while (!stop_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (faultsChanged_) link.faults = faults_;
      faultsChanged_ = false;
    }

    // What to wait for: new connections, bytes from a side whose queue has
    // room, and room on a side that did not take the last write.
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& l : link.dataListeners) fds.push_back({l->fd, POLLIN, 0});
    for (const auto& p : link.pipes) {
      short client = 0, server = 0;
      if (!p->up.sourceEnded && p->up.queued < kMaxQueued) client |= POLLIN;
      if (!p->down.sourceEnded && p->down.queued < kMaxQueued) server |= POLLIN;
      if (p->down.blocked) client |= POLLOUT;
      if (p->up.blocked) server |= POLLOUT;
      fds.push_back({p->client, client, 0});
      fds.push_back({p->server, server, 0});
    }
    const size_t polledPipes = link.pipes.size();
    if (poll(fds.data(), fds.size(), link.PollTimeout()) < 0 && errno != EINTR) break;
    if (stop_) break;

    // The data connections accepted here join the end of the list; the
    // pipes polled above come first, in the order of their entries.
    size_t i = 2;
    for (auto it = link.dataListeners.begin(); it != link.dataListeners.end(); ++i) {
      if (!(fds[i].revents & POLLIN)) {
        ++it;
        continue;
      }
      // One connection per announced port, as a server's passive port takes.
      const int client = accept4((*it)->fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) {
        ++it;
        continue;
      }
      auto p = std::make_unique<Pipe>();
      p->client = client;
      p->data = true;
      p->server = ConnectLoopback((*it)->serverAddress, (*it)->serverPort);
      if (p->server < 0) p->Reset();
      ++dataConnections_;
      link.pipes.push_back(std::move(p));
      it = link.dataListeners.erase(it);
    }
    auto polled = link.pipes.begin();
    for (size_t n = 0; n < polledPipes; ++n, ++polled) {
      Pipe* p = polled->get();
      const short client = fds[i++].revents;
      const short server = fds[i++].revents;
      if (client & (POLLIN | POLLHUP | POLLERR)) link.Receive(*p, p->up, p->client);
      if (!p->dead && (server & (POLLIN | POLLHUP | POLLERR))) link.Receive(*p, p->down, p->server);
      if (client & POLLOUT) p->down.blocked = false;
      if (server & POLLOUT) p->up.blocked = false;
    }
    if (fds[1].revents & POLLIN) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client >= 0) {
        auto p = std::make_unique<Pipe>();
        p->client = client;
        p->server = ConnectLoopback("127.0.0.1", serverPort_);
        if (p->server < 0) p->Reset();
        link.pipes.push_back(std::move(p));
      }
    }

    for (auto& p : link.pipes) {
      if (!p->dead && !p->up.blocked) link.Send(*p, p->up, p->server, link.upFree);
      if (!p->dead && !p->down.blocked) link.Send(*p, p->down, p->client, link.downFree);
    }
    link.pipes.remove_if(
        [](const std::unique_ptr<Pipe>& p) { return p->dead || (p->up.finished && p->down.finished); });
  }
}

}  // namespace testsupport
