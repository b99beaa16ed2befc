#pragma once
// The errors of the connection layer and the FTP client. Their messages are
// English and fit to be shown to the operator as they stand.

#include <string>

#include "platform/Exception.h"
#include "platform/Socket.h"

// Common base of every connection and FTP error.
class EIdException : public Exception {
 public:
  using Exception::Exception;
};

// Errors that report an ordinary end of the conversation rather than a fault.
class EIdSilentException : public EIdException {
 public:
  using EIdException::EIdException;
};

// The peer closed the connection and nothing buffered is left to read.
class EIdConnClosedGracefully : public EIdSilentException {
 public:
  EIdConnClosedGracefully() : EIdSilentException("Connection Closed Gracefully.") {}
};

// A write, or a read, on a connection whose socket is not open.
class EIdNotConnected : public EIdException {
 public:
  EIdNotConnected() : EIdException("Not Connected") {}
};

// Connect on a connection that is already open.
class EIdAlreadyConnected : public EIdException {
 public:
  EIdAlreadyConnected() : EIdException("Already connected.") {}
};

// A received line (or a run of bytes without a line end) longer than MaxLineLength.
class EIdReadLnMaxLineLengthExceeded : public EIdException {
 public:
  EIdReadLnMaxLineLengthExceeded() : EIdException("Max line length exceeded.") {}
};

// Nothing arrived within a positive ReadTimeout.
class EIdReadTimeout : public EIdException {
 public:
  EIdReadTimeout() : EIdException("Read Timeout") {}
};

// A failed socket call; the number is a Windows socket error number.
class EIdSocketError : public EIdException {
 public:
  explicit EIdSocketError(int code) : EIdException(net::SocketErrorMessage(code)), code_(code) {}
  int LastError() const { return code_; }

 private:
  int code_;
};

// A reply whose code is not among those the command allows. The message is
// the reply's text lines, each followed by CR LF.
class EIdProtocolReplyError : public EIdException {
 public:
  EIdProtocolReplyError(int code, const std::string& message) : EIdException(message), code_(code) {}
  int ReplyErrorCode() const { return code_; }

 private:
  int code_;
};

// A command line that holds CR, LF or NUL (in a user name, password, folder
// or file name); it is refused before anything is sent. The message names the
// command only, never the value, which may be a password.
class EIdUnsafeCommand : public EIdException {
 public:
  explicit EIdUnsafeCommand(const std::string& verb)
      : EIdException("The " + verb + " command holds a line break or NUL character and was not sent.") {}
};

// DownloadToFile onto an existing file without a usable overwrite/resume choice.
class EIdFTPFileAlreadyExists : public EIdException {
 public:
  EIdFTPFileAlreadyExists() : EIdException("Destination file already exists.") {}
};
