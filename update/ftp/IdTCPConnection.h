#pragma once
// A line-oriented TCP connection: it buffers what it receives, reads LF
// terminated lines and numbered replies, sends command lines, and copies a
// data stream into a destination while reporting work events.
//
// Every operation blocks the calling thread and raises an EIdException
// descendant on failure (IdException.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/ftp/IdComponent.h"
#include "update/ftp/IdIOHandlerSocket.h"
#include "update/ftp/IdRFCReply.h"
#include "update/ftp/IdStream.h"

enum TIdMaxLineAction { maException, maSplit };

class TIdTCPConnection : public TIdComponent {
 public:
  TIdTCPConnection() = default;
  ~TIdTCPConnection() override;

  TIdRFCReply LastReply;

  int ReadTimeout = 0;  // milliseconds; 0 waits without limit
  // With ReadTimeout 0: how long, in milliseconds, a wait for bytes may see
  // nothing at all before it fails with socket error 10060 (0: no limit). A
  // server that goes silent must not hold the program for ever.
  int IdleTimeout = 120000;
  // Called about every 100 ms while a wait for bytes (or, in active mode, for
  // the server's data connection) sees nothing, so the window can process
  // its pending events. It may disconnect; the wait then raises EIdNotConnected.
  TIdNotifyEvent OnWaiting;
  TIdMaxLineAction MaxLineAction = maException;
  int MaxLineLength = 16384;
  int RecvBufferSize = 32768;
  int SendBufferSize = 32768;
  TIdNotifyEvent OnDisconnected;

  // WriteLine, then ReadReply. `allowed` empty (or the single code -1)
  // accepts every code. Returns the reply code.
  int SendCommand(const std::string& command, const std::vector<int16_t>& allowed);
  int SendCommand(const std::string& command, int16_t allowed = -1);

  // Reads one reply (several lines for "123-" ... "123 ") into LastReply.
  // Raises EIdProtocolReplyError when its code is not in `allowed`.
  int ReadReply(const std::vector<int16_t>& allowed = {});

  // Sends `line` followed by CR LF. Raises EIdUnsafeCommand, sending
  // nothing, when `line` holds CR, LF or NUL.
  void WriteLine(const std::string& line);
  // The next line, without its LF and one CR before it.
  std::string ReadLine();
  // Copies everything the peer sends into `destination` until the peer
  // closes, reporting OnWork for every complete block of RecvBufferSize bytes.
  void ReadToStream(TIdStream& destination);

  // Raises hsDisconnecting, closes the socket (if any), calls OnDisconnected
  // and raises hsDisconnected. Sends nothing.
  virtual void Disconnect();
  // True while the socket is open. A close by the peer that arrived while
  // the connection was idle is noticed here (status hsDisconnected).
  bool IsConnected();

  TIdIOHandlerSocket* IOHandler() { return ioHandler_.get(); }
  // Bytes received and not yet consumed.
  size_t InputBufferSize() const { return tail_ - head_; }

 protected:
  std::unique_ptr<TIdIOHandlerSocket> ioHandler_;
  bool closedGracefully_ = false;

  void ClearInputBuffer() { head_ = tail_ = 0; }
  bool SocketOpen() const { return ioHandler_ && ioHandler_->Connected(); }
  // A close seen by an earlier read closes the socket and raises hsDisconnected;
  // with `raise` a closed or unopened connection then raises.
  void CheckForDisconnect(bool raise);
  // Waits until `ready(sliceMs)` (a wait of at most sliceMs) reports true,
  // calling OnWaiting between the slices; raises EIdSocketError(10060) once
  // IdleTimeout has passed.
  void WaitWhileIdle(const std::function<bool(int sliceMs)>& ready);

 private:
  std::vector<char> buffer_;
  size_t head_ = 0;
  size_t tail_ = 0;

  std::string ReadReplyLine();
  // Waits for and appends one receive of at most `limit` bytes (0: the block
  // size) to the buffer; 0 means the peer closed.
  size_t ReadFromStack(size_t limit = 0);
  // Takes in, without waiting, what has already arrived.
  void ReadPendingWithoutWaiting();
  char* ReserveTail(size_t bytes);
  size_t BlockSize() const { return RecvBufferSize > 0 ? static_cast<size_t>(RecvBufferSize) : 32768; }
};
