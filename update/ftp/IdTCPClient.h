#pragma once
// A connection that opens itself by an outgoing connect to Host:Port.

#include <string>

#include "update/ftp/IdTCPConnection.h"

class TIdTCPClient : public TIdTCPConnection {
 public:
  std::string Host;
  int Port = 0;
  TIdNotifyEvent OnConnected;

  // Opens the connection: statuses hsResolving (for a name), hsConnecting,
  // hsConnected, then OnConnected. `timeoutMs` is not used: every connect is
  // bounded only by the operating system's own time-out (the program never
  // asks for another one). Raises EIdAlreadyConnected or EIdSocketError.
  virtual void Connect(int timeoutMs = -1);
};
