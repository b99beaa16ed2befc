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
  // hsConnected, then OnConnected. `timeoutMs` -1 or 0 leaves the connect
  // bounded only by the operating system's own time-out; no other value is
  // used by this program. Raises EIdAlreadyConnected or EIdSocketError.
  virtual void Connect(int timeoutMs = -1);
};
