/*
 * Wraps IPv4 TCP stream sockets over the POSIX calls and turns every failure into a Windows socket
 * error number through kErrnoMap, with kErrorTexts giving each number's text. Address strings are
 * checked by ParseDotted and packed by MakeAddress before Bind or Connect. ResolveIPv4 turns a
 * host name into such a dotted string first. Each blocking call retries on EINTR. Socket owns one
 * descriptor and leaves -1 behind when moved, so Close, the destructor and the move operations
 * never close a descriptor twice.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Text.h"

namespace net {

namespace {

// One row of kErrnoMap; several errno values share one Windows number (EACCES and EPERM both give
// 10013), so the mapping only goes from errno to Windows.
struct ErrnoMapping {
  int posix;
  int windows;
};

// POSIX errno values and the Windows socket error each one stands for.
constexpr ErrnoMapping kErrnoMap[] = {
    {EINTR, 10004},           {EBADF, 10009},           {EACCES, 10013},        {EPERM, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},          {EMFILE, 10024},        {ENFILE, 10024},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},     {EALREADY, 10037},      {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
    {ENETUNREACH, 10051},     {ENETRESET, 10052},       {ECONNABORTED, 10053},  {ECONNRESET, 10054},
    {ENOBUFS, 10055},         {ENOMEM, 10055},          {EISCONN, 10056},       {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {EPIPE, 10058},           {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {ELOOP, 10062},           {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},
};

// Pairs a Windows socket error number with its message; SocketErrorText returns the first row
// whose code matches.
struct ErrorText {
  int code;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block. "},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
    {11001, "Host not found."},
};

// Reads errno at once, so it must run right after the failing call, before anything else can
// change errno.
int LastError() { return SocketErrorFromErrno(errno); }

// Parses a dotted IPv4 address into network byte order.
bool ParseDotted(const std::string& text, in_addr& out) {
  uint32_t value = 0;
  int fields = 0;
  size_t i = 0;
  while (fields < 4) {
    size_t start = i;
    unsigned field = 0;
    // Leading zeros are read as decimal ("010" is 10), and the check after each digit stops a long
    // run of digits before field can overflow.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      field = field * 10 + static_cast<unsigned>(text[i] - '0');
      if (field > 255) return false;
      ++i;
    }
    // A field needs at least one digit, so "1..2.3" and a trailing "." both fail.
    if (i == start) return false;
    value = (value << 8) | field;
    ++fields;
    if (fields < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  // Anything after the fourth field, such as ":80" or a fifth field, rejects the whole text.
  if (i != text.size()) return false;
  out.s_addr = htonl(value);
  return true;
}

std::string FormatAddress(const sockaddr_in& addr) {
  char buffer[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr.sin_addr, buffer, sizeof buffer);
  return buffer;
}

// The empty address means any local address. Returns kErrAddrNotAvail for an unparsable address or
// a port outside 0..65535, otherwise 0. Port 0 passes here; Connect refuses it itself.
int MakeAddress(const std::string& address, int port, sockaddr_in& addr) {
  addr = {};
  addr.sin_family = AF_INET;
  if (address.empty()) {
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
  } else if (!ParseDotted(address, addr.sin_addr)) {
    return kErrAddrNotAvail;
  }
  if (port < 0 || port > 65535) return kErrAddrNotAvail;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return 0;
}

}  // namespace

// Linear scan where the first match wins; an errno missing from the table comes back unchanged, so
// callers may see plain errno values as well as Windows numbers.
int SocketErrorFromErrno(int err) {
  for (const auto& m : kErrnoMap) {
    if (m.posix == err) return m.windows;
  }
  return err;
}

std::string SocketErrorText(int code) {
  for (const auto& e : kErrorTexts) {
    if (e.code == code) return e.text;
  }
  // An unknown number gives the empty text, so SocketErrorMessage then ends right after its CR LF.
  return {};
}

std::string SocketErrorMessage(int code) {
  return "Socket Error # " + std::to_string(code) + "\r\n" + SocketErrorText(code);
}

bool IsDottedIPv4(const std::string& host) {
  in_addr unused{};
  return ParseDotted(host, unused);
}

int ResolveIPv4(const std::string& host, std::string& address) {
  // A dotted address and "localhost" are answered without getaddrinfo, so they never depend on a
  // name lookup.
  if (IsDottedIPv4(host)) {
    address = host;
    return 0;
  }
  if (text::SameText(host, "localhost")) {
    address = "127.0.0.1";
    return 0;
  }
  addrinfo hints{};
  // Only IPv4 results are requested, which is what makes the sockaddr_in cast of the first result
  // hold.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0) {
    // Every "no such name" flavour (unknown, no address, lookup unavailable
    // while offline) is the one error the operator can act on: host not found.
    if (rc == EAI_SYSTEM) return LastError();
    if (rc == EAI_MEMORY) return 10055;
    return kErrHostNotFound;
  }
  // Only the first address in the result list is used; the list is freed after it is formatted.
  address = FormatAddress(*reinterpret_cast<const sockaddr_in*>(found->ai_addr));
  freeaddrinfo(found);
  return 0;
}

Socket::~Socket() { Close(); }

// The source keeps -1, so its destructor does nothing with the moved descriptor.
Socket::Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this check, self-assignment would close the descriptor and then take -1 from itself.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Socket::Create() {
  // Closing first keeps a repeated Create from leaking the earlier descriptor.
  Close();
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd_ < 0 ? LastError() : 0;
}

int Socket::Bind(const std::string& address, int port) {
  sockaddr_in addr{};
  if (int err = MakeAddress(address, port, addr)) return err;
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return LastError();
  return 0;
}

int Socket::Connect(const std::string& address, int port) {
  sockaddr_in addr{};
  // Port 0 is valid for Bind but not as a destination, so it is refused before MakeAddress.
  if (port < 1) return kErrAddrNotAvail;
  if (int err = MakeAddress(address, port, addr)) return err;
  while (connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINTR) return LastError();
    // An interrupted connect goes on in the background; wait for its outcome.
    pollfd p{fd_, POLLOUT, 0};
    while (poll(&p, 1, -1) < 0) {
      if (errno != EINTR) return LastError();
    }
    int soerr = 0;
    socklen_t len = sizeof soerr;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soerr, &len);
    return soerr ? SocketErrorFromErrno(soerr) : 0;
  }
  return 0;
}

int Socket::Listen(int backlog) { return listen(fd_, backlog) != 0 ? LastError() : 0; }

int Socket::Accept(Socket& accepted) {
  for (;;) {
    int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      // The old socket in accepted is closed only once a new descriptor exists, so on failure
      // accepted keeps what it held.
      accepted.Close();
      accepted.fd_ = fd;
      return 0;
    }
    if (errno != EINTR) return LastError();
  }
}

int Socket::Send(const char* data, size_t length, size_t& sent) {
  sent = 0;
  for (;;) {
    // MSG_NOSIGNAL: a peer that went away is an error to report, not a signal
    // that ends the program.
    ssize_t n = send(fd_, data, length, MSG_NOSIGNAL);
    // One send may take fewer bytes than length; sent tells how many, and SendAll loops on that
    // count.
    if (n >= 0) {
      sent = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return LastError();
  }
}

int Socket::SendAll(const char* data, size_t length) {
  while (length > 0) {
    size_t sent = 0;
    if (int err = Send(data, length, sent)) return err;
    data += sent;
    length -= sent;
  }
  return 0;
}

int Socket::Receive(char* buffer, size_t capacity, size_t& received) {
  received = 0;
  for (;;) {
    ssize_t n = recv(fd_, buffer, capacity, 0);
    // Zero bytes is still success, with received 0, which callers read as the peer having closed
    // (or as a zero capacity).
    if (n >= 0) {
      received = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return LastError();
  }
}

int Socket::ReceiveNow(char* buffer, size_t capacity, size_t& received, bool& wouldBlock) {
  received = 0;
  wouldBlock = false;
  for (;;) {
    // MSG_DONTWAIT makes only this call non-blocking; the socket stays blocking for Receive.
    ssize_t n = recv(fd_, buffer, capacity, MSG_DONTWAIT);
    if (n >= 0) {
      received = static_cast<size_t>(n);
      return 0;
    }
    // An empty queue is not an error: the call returns 0 with wouldBlock set and received 0.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wouldBlock = true;
      return 0;
    }
    if (errno != EINTR) return LastError();
  }
}

int Socket::WaitReadable(int timeoutMs, bool& ready) const {
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    // Any negative timeout becomes -1, which poll treats as no limit; 0 only checks once.
    int n = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (n >= 0) {
      ready = n > 0;
      return 0;
    }
    if (errno != EINTR) return LastError();
  }
}

int WaitEitherReadable(const Socket& first, const Socket& second, int timeoutMs, int& which) {
  pollfd p[2] = {{first.Handle(), POLLIN, 0}, {second.Handle(), POLLIN, 0}};
  for (;;) {
    int n = poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (n >= 0) {
      // revents also reports hang-ups and errors, so a closed or failed socket counts as readable;
      // when both are set, the first socket wins.
      which = n == 0 ? -1 : (p[0].revents != 0 ? 0 : 1);
      return 0;
    }
    if (errno != EINTR) return SocketErrorFromErrno(errno);
  }
}

// After Bind with port 0, this reports the port the system chose.
int Socket::LocalAddress(std::string& address, int& port) const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return LastError();
  address = FormatAddress(addr);
  port = ntohs(addr.sin_port);
  return 0;
}

int Socket::PeerAddress(std::string& address, int& port) const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return LastError();
  address = FormatAddress(addr);
  port = ntohs(addr.sin_port);
  return 0;
}

void Socket::Close() {
  // Resetting to -1 makes later Close calls and the destructor do nothing.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace net
