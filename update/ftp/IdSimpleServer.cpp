/*
 * Listens for and accepts one incoming data connection; Listen may give way instead to a reply on
 * the control connection. Listen raises EIdNotConnected unless BeginListen ran first, and it
 * closes the listener after an accept, so each BeginListen serves one call.
 */
#include "update/ftp/IdSimpleServer.h"

#include "update/ftp/IdException.h"

void TIdSimpleServer::BeginListen() {
  try {
    CheckSocketError(listener_.Create());
    CheckSocketError(listener_.Bind(BoundIP, BoundPort));
    CheckSocketError(listener_.Listen(15));
    std::string address;
    // LocalAddress stores the port the system chose into BoundPort.
    CheckSocketError(listener_.LocalAddress(address, BoundPort));
  } catch (...) {
    listener_.Close();
    throw;
  }
}

bool TIdSimpleServer::Listen(TIdTCPConnection* control) {
  if (!listener_.IsOpen()) throw EIdNotConnected();
  net::Socket accepted;
  for (;;) {
    if (!WaitForCall(control)) return false;
    CheckSocketError(listener_.Accept(accepted));
    if (AcceptFrom.empty()) break;
    std::string peer;
    int peerPort = 0;
    // A call from another address, or one whose peer address cannot be read, is hung up and the
    // loop waits again.
    if (accepted.PeerAddress(peer, peerPort) == 0 && peer == AcceptFrom) break;
    accepted.Close();
  }
  if (!ioHandler_) ioHandler_ = std::make_unique<TIdIOHandlerSocket>();
  ioHandler_->Binding() = std::move(accepted);
  listener_.Close();
  ClearInputBuffer();
  closedGracefully_ = false;
  return true;
}

bool TIdSimpleServer::WaitForCall(TIdTCPConnection* control) {
  TIdIOHandlerSocket* controlHandler = control ? control->IOHandler() : nullptr;
  if (!controlHandler || !controlHandler->Connected()) return true;  // Accept itself waits
  // A call already queued wins over a reply already waiting: a fast server
  // may connect, send, close and answer "226" before we look.
  bool callWaiting = false;
  CheckSocketError(listener_.WaitReadable(0, callWaiting));
  if (callWaiting) return true;
  if (control->InputBufferSize() > 0) return false;
  int which = -1;
  WaitWhileIdle([&](int sliceMs) {
    // OnWaiting may have closed the control connection ("&Sair").
    TIdIOHandlerSocket* handler = control->IOHandler();
    if (!handler || !handler->Connected()) throw EIdNotConnected();
    CheckSocketError(net::WaitEitherReadable(listener_, handler->Binding(), sliceMs, which));
    return which >= 0;
  });
  // which 0 means the listener became readable; otherwise the control connection did, and a call
  // arriving at that same moment still wins.
  if (which == 0) return true;
  CheckSocketError(listener_.WaitReadable(0, callWaiting));
  return callWaiting;
}
