// libFuzzer target for what the FTP client reads from its control
// connection: the line reader and the reply reader of the connection layer,
// and the client's readings of replies (SIZE, the 227 address, CWD, REST).
// The bytes reach a real socket: one end of a local socket pair is the
// client's, the other end receives the input and is shut for writing, so
// every read meets the end of the stream instead of waiting for more.
//
// Input layout: byte 0 the settings (bit 0: split over-long lines instead of
// raising; bits 1-2: MaxLineLength 16384, 1, 4 or 64; bit 3: receive in
// blocks of 7 bytes; bit 4: wait with a read time-out instead of the idle
// slices); byte 1 the number of operations (0-8), then one byte per
// operation; the rest is what the server sends.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "tests/fuzz/FuzzSupport.h"
#include "update/ftp/IdFTP.h"
#include "update/ftp/IdStream.h"

namespace {

using fuzzsupport::Check;

// More than a handful of replies is not needed to reach every path, and a
// bounded input fits the socket's buffer, so it is written in one go.
constexpr size_t kMaxStream = 64 * 1024;

// The client with its control connection on an open descriptor instead of
// a connect to a server.
class SocketPairFtp : public TIdFTP {
 public:
  explicit SocketPairFtp(int fd) {
    ioHandler_ = std::make_unique<TIdIOHandlerSocket>();
    net::Socket& socket = ioHandler_->Binding();
    Check(socket.Create() == 0);
    // The socket object now owns the descriptor number; the pair's end takes
    // its place under that number.
    Check(dup2(fd, socket.Handle()) == socket.Handle());
    close(fd);
  }
};

// Sends every byte of `bytes` on `fd`; false when the socket would block.
bool SendWithoutWaiting(int fd, const std::string& bytes, size_t& sent) {
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return false;
    Check(n > 0);
    sent += static_cast<size_t>(n);
  }
  return true;
}

void CheckReply(const TIdRFCReply& reply) {
  Check(!reply.Text.empty());
  Check(reply.TextCode.size() <= 4);
  Check(reply.NumericCode >= 0 && reply.NumericCode <= 9999);
  if (reply.NumericCode > 0)
    for (char c : reply.TextCode) Check(c >= '0' && c <= '9');
  // What the client reads from the first text line of a reply, as it would
  // for a 227: either refused or a port that fits.
  try {
    std::string address;
    int port = -1;
    TIdFTP::ParsePassiveReply(reply.Text.front(), address, port);
    Check(port >= 0 && port <= 65535);
  } catch (const Exception&) {
  }
  for (const std::string& line : TIdFTP::SplitListing(reply.FormattedText()))
    Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
}

void RunOperation(SocketPairFtp& ftp, uint8_t op) {
  switch (op % 9) {
    case 0: {
      const std::string line = ftp.ReadLine();
      Check(line.find('\n') == std::string::npos);
      Check(line.size() <= static_cast<size_t>(std::max(ftp.MaxLineLength, 1)));
      break;
    }
    case 1:
      ftp.ReadReply();
      CheckReply(ftp.LastReply);
      break;
    case 2:
      Check(ftp.ReadReply({220}) == 220);
      CheckReply(ftp.LastReply);
      break;
    case 3: {
      const int64_t size = ftp.RemoteFileSize64("Doviru_Mirtel.rar");
      Check(size >= -1);
      if (size >= 0) {
        // A size is read from digits the server sent, never made up.
        CheckReply(ftp.LastReply);
        Check(ftp.LastReply.FormattedText().find(std::to_string(size)) != std::string::npos);
      }
      break;
    }
    case 4:
      ftp.ChangeDirectory("Tarmelo");
      CheckReply(ftp.LastReply);
      break;
    case 5:
      ftp.ResumeSupported();
      break;
    case 6:
      ftp.IsConnected();
      break;
    case 7: {
      TIdMemoryStream received;
      ftp.ReadToStream(received);
      Check(received.Size() == received.Position());
      Check(ftp.InputBufferSize() == 0);
      break;
    }
    case 8: {
      // PASV and its 227; the data connection itself cannot be made to the
      // peer of a local socket pair, so this ends in a socket error at best.
      ftp.Passive = true;
      std::vector<std::string> lines;
      ftp.ListDirectory(&lines);
      Check(false);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Input input(data, size);
  const uint8_t settings = input.Byte();
  std::vector<uint8_t> ops(input.Byte() % 9);
  for (uint8_t& op : ops) op = input.Byte();
  std::string stream = input.Rest();
  if (stream.size() > kMaxStream) stream.resize(kMaxStream);

  int pair[2];
  Check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0);
  const int server = pair[1];
  {
    SocketPairFtp ftp(pair[0]);
    ftp.MaxLineAction = (settings & 1) ? maSplit : maException;
    static constexpr int kLineLengths[] = {16384, 1, 4, 64};
    ftp.MaxLineLength = kLineLengths[(settings >> 1) & 3];
    if (settings & 8) ftp.RecvBufferSize = 7;
    if (settings & 16) ftp.ReadTimeout = 1000;
    // Every byte is there and the stream has ended: a read that has to wait
    // is a fault of the reader, not a slow server.
    ftp.OnWaiting = [](TIdComponent*) { Check(false); };

    size_t sent = 0;
    std::thread writer;
    if (!SendWithoutWaiting(server, stream, sent)) {
      writer = std::thread([server, &stream, sent] {
        size_t at = sent;
        while (at < stream.size()) {
          const ssize_t n = send(server, stream.data() + at, stream.size() - at, MSG_NOSIGNAL);
          if (n <= 0) break;  // the client closed its end
          at += static_cast<size_t>(n);
        }
        shutdown(server, SHUT_WR);
      });
    } else {
      shutdown(server, SHUT_WR);
    }

    for (uint8_t op : ops) {
      try {
        RunOperation(ftp, op);
      } catch (const Exception&) {
        // Every refusal of the reader is an exception of ours; anything
        // else (std::out_of_range, std::length_error...) ends the run.
      }
    }
    // Closing the client's end releases a writer still waiting to send.
    if (ftp.IOHandler()) ftp.IOHandler()->Close();
    if (writer.joinable()) writer.join();
  }
  close(server);
  return 0;
}
