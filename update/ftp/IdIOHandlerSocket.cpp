/*
 * Opens the connection's socket step by step, turning each non-zero error number into
 * EIdSocketError; any failure closes the socket before the error is raised again.
 */
#include "update/ftp/IdIOHandlerSocket.h"

#include "update/ftp/IdException.h"

void CheckSocketError(int err) {
  if (err != 0) throw EIdSocketError(err);
}

void TIdIOHandlerSocket::Open(const std::string& host, int port) {
  try {
    CheckSocketError(socket_.Create());
    CheckSocketError(socket_.Bind("", 0));
    if (!net::IsDottedIPv4(host)) DoStatus(hsResolving, host);
    std::string address;
    CheckSocketError(net::ResolveIPv4(host, address));
    DoStatus(hsConnecting, address);
    CheckSocketError(socket_.Connect(address, port));
  } catch (...) {
    socket_.Close();
    throw;
  }
}
