#pragma once
// The socket of one connection. It resolves and connects, raising the
// statuses hsResolving and hsConnecting itself (it is their sender).

#include <string>

#include "platform/Socket.h"
#include "update/ftp/IdComponent.h"

class TIdIOHandlerSocket : public TIdComponent {
 public:
  // Creates a stream socket bound to any local address, resolves `host`
  // (hsResolving unless it is a dotted address), raises hsConnecting with the
  // address and connects. Raises EIdSocketError; the socket is then closed.
  void Open(const std::string& host, int port);

  bool Connected() const { return socket_.IsOpen(); }
  void Close() { socket_.Close(); }
  net::Socket& Binding() { return socket_; }
  const net::Socket& Binding() const { return socket_; }

 private:
  net::Socket socket_;
};

// Raises EIdSocketError for a non-zero socket error number.
void CheckSocketError(int err);
