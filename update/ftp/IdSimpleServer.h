#pragma once
// A connection that listens for, and accepts, exactly one incoming call: the
// data channel of an active-mode FTP transfer.

#include <string>

#include "platform/Socket.h"
#include "update/ftp/IdTCPConnection.h"

class TIdSimpleServer : public TIdTCPConnection {
 public:
  std::string BoundIP;  // dotted local address to listen on; empty for any
  int BoundPort = 0;    // 0 for any free port; holds the chosen port after BeginListen
  // When set, a call from any other address is hung up and the wait goes on:
  // only the FTP server may deliver the data, not whoever reaches the port first.
  std::string AcceptFrom;

  // Opens the listening socket (backlog 15). Raises EIdSocketError.
  void BeginListen();

  // Waits without a time limit for the one incoming call, accepts it and
  // closes the listening socket. With `control` given, the wait also ends
  // when `control` has something to read before any call arrived (the
  // server answered on the control connection instead of connecting, as with
  // "425 Can't open data connection."); the result is then false and
  // nothing is accepted.
  bool Listen(TIdTCPConnection* control = nullptr);

 private:
  net::Socket listener_;

  // True when a call is waiting; false when `control` has something to read first.
  bool WaitForCall(TIdTCPConnection* control);
};
