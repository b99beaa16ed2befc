#pragma once
// A bad link between an FTP client and a real server, for tests: a TCP proxy
// on 127.0.0.1 that adds latency, limits the rate, stalls or resets the line
// on demand. It carries the control connection and, in passive mode, the
// data connections too: every "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)."
// coming back from the server is rewritten to name a data listener of the
// proxy's own, which forwards to the port the server gave. (Active mode is
// not carried: after PORT the server would connect to the client directly.)
//
// One thread of its own moves the bytes with poll(); Stop() (or the
// destructor) ends it and closes every socket.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

namespace testsupport {

struct LinkFaults {
  // Added to every byte, in each direction.
  std::chrono::milliseconds latency{0};
  // The most bytes per second in each direction, over all the link's
  // connections together; 0 for no limit.
  size_t bytesPerSecond = 0;
  // Once a data connection has carried this many bytes to the client,
  // nothing moves on the link, either way, for `stallFor`. Happens once.
  std::optional<size_t> stallAfter;
  std::chrono::milliseconds stallFor{3000};
  // Once a data connection has carried this many bytes to the client, both
  // of its sides are reset (RST, not a close). Happens once.
  std::optional<size_t> resetAfter;
};

class FaultProxy {
 public:
  // Forwards to 127.0.0.1:serverPort; listens on a port the system chose.
  explicit FaultProxy(int serverPort, const LinkFaults& faults = {});
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int Port() const { return port_; }
  // Replaces the faults for the bytes that follow; a stall or reset given
  // here is armed afresh.
  void SetFaults(const LinkFaults& faults);
  // Ends the thread (joined) and closes every socket; the client then sees
  // its connections closed. Safe to call twice.
  void Stop();

  // What the link did, for a test to see that its fault really happened.
  int Stalls() const { return stalls_; }
  int Resets() const { return resets_; }
  int DataConnections() const { return dataConnections_; }

 private:
  struct Link;
  void Run();

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  LinkFaults faults_;
  bool faultsChanged_ = true;
  std::atomic<bool> stop_{false};
  std::atomic<int> stalls_{0};
  std::atomic<int> resets_{0};
  std::atomic<int> dataConnections_{0};
  std::thread thread_;
};

}  // namespace testsupport
