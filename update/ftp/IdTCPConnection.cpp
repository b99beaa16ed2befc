#include "update/ftp/IdTCPConnection.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/Text.h"
#include "update/ftp/IdException.h"

namespace {

// A reply is a handful of lines; a peer that keeps sending continuation lines
// for more than this is not an FTP server, and its reply is refused rather
// than collected without end.
constexpr size_t kMaxReplyBytes = 1 << 20;

bool ClosesSocket(int err) {
  return err == net::kErrConnAborted || err == net::kErrConnReset || err == net::kErrShutdown;
}

}  // namespace

TIdTCPConnection::~TIdTCPConnection() = default;

char* TIdTCPConnection::ReserveTail(size_t bytes) {
  if (buffer_.size() - tail_ < bytes) {
    if (head_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + head_, tail_ - head_);
      tail_ -= head_;
      head_ = 0;
    }
    if (buffer_.size() - tail_ < bytes) buffer_.resize(tail_ + bytes);
  }
  return buffer_.data() + tail_;
}

void TIdTCPConnection::CheckForDisconnect(bool raise) {
  if (closedGracefully_ && SocketOpen()) {
    ioHandler_->Close();
    DoStatus(hsDisconnected);
    if (OnDisconnected) OnDisconnected(this);
  }
  if (raise) {
    if (closedGracefully_) throw EIdConnClosedGracefully();
    if (!SocketOpen()) throw EIdNotConnected();
  }
}

size_t TIdTCPConnection::ReadFromStack(size_t limit) {
  if (!SocketOpen()) throw EIdNotConnected();
  const size_t block = limit > 0 ? std::min(limit, BlockSize()) : BlockSize();
  char* into = ReserveTail(block);
  size_t received = 0;
  int err = 0;
  if (ReadTimeout > 0) {
    bool ready = false;
    CheckSocketError(ioHandler_->Binding().WaitReadable(ReadTimeout, ready));
    if (!ready) throw EIdReadTimeout();
    err = ioHandler_->Binding().Receive(into, block, received);
  } else {
    // During a transfer the bytes are mostly there already; only an empty
    // socket is waited for, in slices that keep the window alive.
    bool wouldBlock = false;
    err = ioHandler_->Binding().ReceiveNow(into, block, received, wouldBlock);
    if (err == 0 && wouldBlock) {
      WaitWhileIdle([this](int sliceMs) {
        if (!SocketOpen()) throw EIdNotConnected();
        bool ready = false;
        CheckSocketError(ioHandler_->Binding().WaitReadable(sliceMs, ready));
        return ready;
      });
      into = ReserveTail(block);
      err = ioHandler_->Binding().Receive(into, block, received);
    }
  }
  if (err != 0) {
    if (err == net::kErrConnAborted || err == net::kErrShutdown) {
      ioHandler_->Close();
      if (InputBufferSize() > 0) {
        closedGracefully_ = true;
        return 0;
      }
    }
    throw EIdSocketError(err);
  }
  if (received == 0) {
    closedGracefully_ = true;
    CheckForDisconnect(false);
    return 0;
  }
  tail_ += received;
  return received;
}

void TIdTCPConnection::WaitWhileIdle(const std::function<bool(int sliceMs)>& ready) {
  constexpr int kSliceMs = 100;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (ready(kSliceMs)) return;
    if (OnWaiting) OnWaiting(this);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (IdleTimeout > 0 && waited >= std::chrono::milliseconds(IdleTimeout))
      throw EIdSocketError(net::kErrTimedOut);
  }
}

void TIdTCPConnection::ReadPendingWithoutWaiting() {
  const size_t limit = static_cast<size_t>(std::max(MaxLineLength, 0)) + BlockSize();
  net::Socket& socket = ioHandler_->Binding();
  while (InputBufferSize() < limit) {
    const size_t block = BlockSize();
    char* into = ReserveTail(block);
    size_t received = 0;
    bool wouldBlock = false;
    int err = socket.ReceiveNow(into, block, received, wouldBlock);
    if (err != 0) {
      // A reset while idle ends the connection just as a close does.
      if (ClosesSocket(err)) closedGracefully_ = true;
      return;
    }
    if (wouldBlock) return;
    if (received == 0) {
      closedGracefully_ = true;
      return;
    }
    tail_ += received;
  }
}

std::string TIdTCPConnection::ReadLine() {
  for (;;) {
    const char* begin = buffer_.data() + head_;
    const size_t buffered = InputBufferSize();
    const size_t maxLength = static_cast<size_t>(std::max(MaxLineLength, 1));
    const void* lf = buffered ? std::memchr(begin, '\n', buffered) : nullptr;
    // Without a line end yet, everything buffered belongs to the line.
    const size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : buffered;
    if (length > maxLength) {
      if (MaxLineAction == maException) throw EIdReadLnMaxLineLengthExceeded();
      std::string part(begin, maxLength);
      head_ += maxLength;
      return part;
    }
    if (lf) {
      std::string line(begin, length);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      head_ += length + 1;
      return line;
    }
    CheckForDisconnect(true);
    ReadFromStack();
  }
}

std::string TIdTCPConnection::ReadReplyLine() {
  // Blank lines before a reply line are skipped, but not without end: a peer
  // sending nothing else would hold the client here for ever.
  size_t skipped = 0;
  for (;;) {
    std::string raw = ReadLine();
    std::string line = text::Trim(raw);
    if (!line.empty()) return line;
    skipped += raw.size() + 1;
    if (skipped > kMaxReplyBytes) throw EIdReadLnMaxLineLengthExceeded();
  }
}

int TIdTCPConnection::ReadReply(const std::vector<int16_t>& allowed) {
  std::vector<std::string> lines{ReadReplyLine()};
  const std::string& first = lines.front();
  if (first.size() > 3 && first[3] == '-') {
    // "220-Welcome" ... "220 Ready.": the reply ends at the line that starts
    // with the code and a blank, or at a line shorter than four characters
    // (some servers end with a bare "220").
    const std::string terminator = first.substr(0, 3) + " ";
    size_t total = first.size();
    for (;;) {
      std::string line = ReadReplyLine();
      total += line.size();
      if (total > kMaxReplyBytes) throw EIdReadLnMaxLineLengthExceeded();
      const bool last = line.size() < 4 || text::SameText(std::string_view(line).substr(0, 4), terminator);
      lines.push_back(std::move(line));
      if (last) break;
    }
  }
  LastReply.ParseLines(lines);
  if (!allowed.empty()) {
    const auto code = static_cast<int16_t>(LastReply.NumericCode);
    if (std::find(allowed.begin(), allowed.end(), code) == allowed.end()) {
      throw EIdProtocolReplyError(LastReply.NumericCode, LastReply.FormattedText());
    }
  }
  return LastReply.NumericCode;
}

void TIdTCPConnection::WriteLine(const std::string& line) {
  // A value taken from a database or a listing ("pw\r\nDELE x") must not end
  // the line early and pass its rest on as a command of its own.
  if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    const size_t verbEnd = line.find_first_of(std::string_view(" \r\n\0", 4));
    throw EIdUnsafeCommand(line.substr(0, verbEnd));
  }
  CheckForDisconnect(false);
  if (!SocketOpen()) throw EIdNotConnected();
  const std::string out = line + "\r\n";
  if (int err = ioHandler_->Binding().SendAll(out.data(), out.size())) {
    if (ClosesSocket(err)) ioHandler_->Close();
    throw EIdSocketError(err);
  }
}

int TIdTCPConnection::SendCommand(const std::string& command, const std::vector<int16_t>& allowed) {
  WriteLine(command);
  return ReadReply(allowed);
}

int TIdTCPConnection::SendCommand(const std::string& command, int16_t allowed) {
  return SendCommand(command, allowed == -1 ? std::vector<int16_t>{} : std::vector<int16_t>{allowed});
}

void TIdTCPConnection::ReadToStream(TIdStream& destination) {
  const size_t block = BlockSize();
  StartWork(wmRead, 0);
  try {
    for (;;) {
      // Receive only what completes the block: the buffer then never holds
      // more than one block and nothing has to be moved down after a write.
      while (InputBufferSize() < block && !closedGracefully_) ReadFromStack(block - InputBufferSize());
      if (InputBufferSize() >= block) {
        destination.Write(buffer_.data() + head_, block);
        head_ += block;
        if (head_ == tail_) head_ = tail_ = 0;
        ReportWork(wmRead, static_cast<int64_t>(block));
        continue;
      }
      // The peer closed: the last, incomplete block goes out without OnWork.
      if (InputBufferSize() > 0) destination.Write(buffer_.data() + head_, InputBufferSize());
      ClearInputBuffer();
      break;
    }
  } catch (...) {
    FinishWork(wmRead);
    throw;
  }
  FinishWork(wmRead);
  if (destination.Size() > destination.Position()) destination.SetSize(destination.Position());
}

void TIdTCPConnection::Disconnect() {
  DoStatus(hsDisconnecting);
  if (ioHandler_) {
    closedGracefully_ = true;
    ioHandler_->Close();
  }
  ioHandler_.reset();
  if (OnDisconnected) OnDisconnected(this);
  DoStatus(hsDisconnected);
}

bool TIdTCPConnection::IsConnected() {
  CheckForDisconnect(false);
  if (SocketOpen() && !closedGracefully_) {
    ReadPendingWithoutWaiting();
    CheckForDisconnect(false);
  }
  return SocketOpen();
}
