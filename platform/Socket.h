#pragma once
// IPv4 TCP stream sockets over the BSD socket interface.
//
// Every failing call reports a Windows socket error number (10061 for a
// refused connection, 11001 for an unknown host name...), because those are
// the numbers and texts the operator's messages are built from on every
// platform. The calls return 0 on success and the error number otherwise;
// they never throw, so the connection layer above decides which exception
// a failure becomes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// Windows socket error numbers this layer reports by name.
constexpr int kErrConnAborted = 10053;   // software caused connection abort
constexpr int kErrConnReset = 10054;     // connection reset by peer
constexpr int kErrShutdown = 10058;      // send or receive after the socket was closed
constexpr int kErrTimedOut = 10060;      // connection timed out
constexpr int kErrRefused = 10061;       // connection refused
constexpr int kErrAddrNotAvail = 10049;  // cannot assign requested address
constexpr int kErrHostNotFound = 11001;  // host not found

// The Windows number for a POSIX errno value; an errno without a Windows
// counterpart is returned unchanged.
int SocketErrorFromErrno(int err);

// The text of a Windows socket error number ("Connection refused."), or the
// empty text for a number outside the table.
std::string SocketErrorText(int code);

// "Socket Error # <code>" + CR LF + SocketErrorText(code).
std::string SocketErrorMessage(int code);

// True for four decimal fields from 0 to 255 separated by "." ("10.0.0.5").
bool IsDottedIPv4(const std::string& host);

// The IPv4 address of `host` in dotted form: a dotted address unchanged,
// "localhost" in any letter case as 127.0.0.1, any other name by a name
// lookup (its first address). Returns 0 or the error number.
int ResolveIPv4(const std::string& host, std::string& address);

// One socket descriptor, closed by the destructor. Move-only.
class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }

  // Creates a TCP stream socket (closing any socket held before).
  int Create();
  // Binds to a dotted IPv4 address ("" or "0.0.0.0" for any) and a port (0: any).
  int Bind(const std::string& address, int port);
  // Connects to a dotted IPv4 address and a port from 1 to 65535; blocks.
  int Connect(const std::string& address, int port);
  int Listen(int backlog);
  // Accepts one incoming connection into `accepted`; blocks.
  int Accept(Socket& accepted);

  // Sends up to `length` bytes; `sent` receives the count actually sent.
  int Send(const char* data, size_t length, size_t& sent);
  // Sends every byte, repeating partial sends.
  int SendAll(const char* data, size_t length);
  // Receives up to `capacity` bytes; `received` 0 means the peer closed.
  int Receive(char* buffer, size_t capacity, size_t& received);
  // As Receive, but returns at once; `wouldBlock` tells that nothing was waiting.
  int ReceiveNow(char* buffer, size_t capacity, size_t& received, bool& wouldBlock);

  // Waits until the socket can be read from (data, a close or an incoming
  // connection). timeoutMs < 0 waits without limit. `ready` is false on a time-out.
  int WaitReadable(int timeoutMs, bool& ready) const;

  // The local and the remote end as dotted address and port.
  int LocalAddress(std::string& address, int& port) const;
  int PeerAddress(std::string& address, int& port) const;

  void Close();

 private:
  int fd_ = -1;
};

// Waits until one of two sockets can be read from; `which` is 0 or 1 for the
// first ready one (the first socket wins a tie), -1 when none is ready.
int WaitEitherReadable(const Socket& first, const Socket& second, int timeoutMs, int& which);

}  // namespace net
