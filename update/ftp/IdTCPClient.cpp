/*
 * Opens the outgoing connection on a fresh or reused socket handler, clearing old buffered input
 * first; any failure closes the socket and re-raises.
 */
#include "update/ftp/IdTCPClient.h"

#include "update/ftp/IdException.h"

void TIdTCPClient::Connect(int /*timeoutMs*/) {
  if (SocketOpen()) throw EIdAlreadyConnected();
  if (!ioHandler_) {
    ioHandler_ = std::make_unique<TIdIOHandlerSocket>();
    ioHandler_->OnStatus = OnStatus;
  }
  ClearInputBuffer();
  closedGracefully_ = false;
  try {
    ioHandler_->Open(Host, Port);
    DoStatus(hsConnected);
    if (OnConnected) OnConnected(this);
  } catch (...) {
    ioHandler_->Close();
    throw;
  }
}
