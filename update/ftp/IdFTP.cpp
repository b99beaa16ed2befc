#include "update/ftp/IdFTP.h"

#include <algorithm>
#include <limits>

#include "platform/Files.h"
#include "platform/Text.h"
#include "update/ftp/IdException.h"
#include "update/ftp/IdSimpleServer.h"

namespace {

// Reply codes each command accepts (RFC 959, section 4.2).
const std::vector<int16_t> kTransferStarted = {125, 150, 154};
const std::vector<int16_t> kTransferFinished = {225, 226, 250, 426, 450};
const std::vector<int16_t> kAbortConfirmed = {226, 225};

// Destroys the data channel at the end of a transfer, whatever happened.
class DataChannelGuard {
 public:
  explicit DataChannelGuard(std::unique_ptr<TIdTCPConnection>& slot) : slot_(slot) {}
  ~DataChannelGuard() { slot_.reset(); }
  DataChannelGuard(const DataChannelGuard&) = delete;
  DataChannelGuard& operator=(const DataChannelGuard&) = delete;

 private:
  std::unique_ptr<TIdTCPConnection>& slot_;
};

}  // namespace

TIdFTP::TIdFTP() { Port = 21; }

TIdFTP::~TIdFTP() = default;

void TIdFTP::Connect(bool autoLogin, int timeoutMs) {
  try {
    const std::string savedHost = Host;
    const int savedPort = Port;
    if (ProxySettings.ProxyType != fpcmNone && !ProxySettings.Host.empty()) {
      Host = ProxySettings.Host;
      Port = ProxySettings.Port;
    }
    try {
      TIdTCPClient::Connect(timeoutMs);
    } catch (...) {
      Host = savedHost;
      Port = savedPort;
      throw;
    }
    Host = savedHost;
    Port = savedPort;

    ReadReply({220});
    GreetingReply = LastReply;
    if (autoLogin) {
      Login();
      if (OnAfterClientLogin) OnAfterClientLogin(this);
      SendTransferType();
      // Servers that do not know SYST answer 500; anything else but 200/215 is a fault.
      if (SendCommand("SYST", {200, 215, 500}) == 500) {
        SystemDescription = "Unknown";
      } else {
        SystemDescription = LastReply.Text.empty() ? std::string() : LastReply.Text.front();
      }
      DoStatus(ftpReady, "Connection established");
    }
  } catch (...) {
    Disconnect();
    throw;
  }
}

void TIdFTP::Login() {
  // "230" straight after USER means no password is needed.
  if (SendCommand("USER " + Username, {230, 331}) == 331) SendCommand("PASS " + Password, 230);
  LoginReply = LastReply;
}

void TIdFTP::SendTransferType() { SendCommand(transferType_ == ftASCII ? "TYPE A" : "TYPE I", 200); }

void TIdFTP::SetTransferType(TIdFTPTransferType type) {
  if (type == transferType_ || dataChannel_) return;
  transferType_ = type;
  if (IsConnected()) SendTransferType();
}

void TIdFTP::ChangeDirectory(const std::string& folder) { SendCommand("CWD " + folder, {200, 250}); }

void TIdFTP::ParsePassiveReply(const std::string& line, std::string& address, int& port) {
  // Servers answer "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)." and some
  // leave out the parentheses: "227 Entering Passive Mode h1,h2,h3,h4,p1,p2".
  std::string text = text::Trim(line);
  const size_t open = text.find('(');
  const size_t close = text.find(')');
  if (open != std::string::npos && close != std::string::npos) {
    text = close > open ? text.substr(open + 1, close - open - 1) : std::string();
  } else {
    const size_t space = text.rfind(' ');
    if (space != std::string::npos) text = text.substr(space + 1);
  }
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Missing fields read as empty texts, which the number conversion refuses.
  fields.resize(std::max<size_t>(fields.size(), 6));
  // The port fields first, so that a reply without them names the missing one.
  const int32_t high = text::StrToInt(fields[4]);
  const int32_t low = text::StrToInt(fields[5]);
  const int32_t values[] = {text::StrToInt(fields[0]),
                            text::StrToInt(fields[1]),
                            text::StrToInt(fields[2]),
                            text::StrToInt(fields[3]),
                            high,
                            low};
  // Every field is one byte. Folding a larger or negative one into the port
  // (1,300 -> 556) would connect where the server never offered a transfer.
  for (const int32_t value : values) {
    if (value < 0 || value > 255) {
      throw EIdException("Invalid passive mode reply: " + std::to_string(value) +
                         " is not a value from 0 to 255");
    }
  }
  address = fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
  // Port 0 names no port: the connect fails cleanly.
  port = high * 256 + low;
}

void TIdFTP::CopyDataChannelSettings(TIdTCPConnection& channel) const {
  channel.RecvBufferSize = RecvBufferSize;
  channel.SendBufferSize = SendBufferSize;
  channel.OnWorkBegin = OnWorkBegin;
  channel.OnWork = OnWork;
  channel.OnWorkEnd = OnWorkEnd;
  channel.IdleTimeout = IdleTimeout;
  channel.OnWaiting = OnWaiting;
}

void TIdFTP::TransferPassive(const std::string& command, TIdStream& destination, bool resume) {
  SendCommand("PASV", 227);
  std::string advertised;
  int port = 0;
  ParsePassiveReply(LastReply.Text.empty() ? std::string() : LastReply.Text.front(), advertised, port);

  // The data connection goes to the host we are already talking to; only the
  // port is taken from the reply. A server behind NAT advertises an address
  // we cannot reach, and a hostile one could send us to a third host.
  std::string peer;
  int controlPort = 0;
  CheckSocketError(ioHandler_->Binding().PeerAddress(peer, controlPort));

  auto channel = std::make_unique<TIdTCPClient>();
  TIdTCPClient& client = *channel;
  CopyDataChannelSettings(client);
  client.Host = peer;
  client.Port = port;
  dataChannel_ = std::move(channel);
  DataChannelGuard guard(dataChannel_);

  client.Connect(-1);
  bool started = false;
  try {
    if (resume) SendCommand("REST " + std::to_string(destination.Position()), 350);
    WriteLine(command);
    ReadReply(kTransferStarted);
    started = true;
    client.ReadToStream(destination);
  } catch (...) {
    client.Disconnect();
    if (started) DiscardFinalReply();
    throw;
  }
  client.Disconnect();
}

void TIdFTP::DiscardFinalReply() {
  // The server accepted the command but the transfer failed on our side (a
  // write error, an error raised by a work handler, a data connection reset).
  // Its final reply ("426 Connection closed; transfer aborted.") is still on
  // its way; left unread, the next command would take it for its own answer.
  if (!SocketOpen()) return;
  try {
    ReadReply();
  } catch (...) {
    // The transfer's own error is the one to report.
  }
}

void TIdFTP::TransferActive(const std::string& command, TIdStream& destination, bool resume) {
  // The data port is announced on the control connection's own local address,
  // so without that connection there is nothing to listen on.
  CheckForDisconnect(false);
  if (!SocketOpen()) throw EIdNotConnected();
  std::string localAddress;
  int localPort = 0;
  CheckSocketError(ioHandler_->Binding().LocalAddress(localAddress, localPort));

  auto channel = std::make_unique<TIdSimpleServer>();
  TIdSimpleServer& server = *channel;
  CopyDataChannelSettings(server);
  server.BoundIP = localAddress;
  server.BoundPort = 0;
  // Only the server we talk to may deliver the data, not whoever reaches the port first.
  int controlPort = 0;
  CheckSocketError(ioHandler_->Binding().PeerAddress(server.AcceptFrom, controlPort));
  dataChannel_ = std::move(channel);
  DataChannelGuard guard(dataChannel_);

  server.BeginListen();
  std::string portArgument = localAddress;
  for (char& c : portArgument) {
    if (c == '.') c = ',';
  }
  portArgument += "," + std::to_string(server.BoundPort / 256) + "," + std::to_string(server.BoundPort % 256);
  SendCommand("PORT " + portArgument, 200);
  if (resume) SendCommand("REST " + std::to_string(destination.Position()), 350);
  SendCommand(command, kTransferStarted);
  try {
    // A server that cannot reach us says so on the control connection
    // ("425 Can't open data connection."); the final reply then reports it.
    if (server.Listen(this)) server.ReadToStream(destination);
  } catch (...) {
    server.Disconnect();
    DiscardFinalReply();
    throw;
  }
}

void TIdFTP::TransferData(const std::string& command, TIdStream& destination, bool resume) {
  lastTransferAborted_ = false;
  DoStatus(ftpTransfer, "Starting FTP transfer");
  try {
    if (Passive) {
      TransferPassive(command, destination, resume);
    } else {
      TransferActive(command, destination, resume);
    }
  } catch (...) {
    DoStatus(ftpReady, "Transfer complete");
    throw;
  }
  DoStatus(ftpReady, "Transfer complete");
  const int code = ReadReply(kTransferFinished);
  if (code == 426 || code == 450) {
    lastTransferAborted_ = true;
    // "426 Connection closed; transfer aborted." may be followed by a 226 or
    // 225 that confirms the abort; what arrived so far stays in the
    // destination. The confirmation is awaited for a bounded time only, since
    // many servers send the 426 alone.
    const int readTimeout = ReadTimeout;
    ReadTimeout = AbortConfirmationTimeout;
    try {
      ReadReply(kAbortConfirmed);
    } catch (const EIdReadTimeout&) {
      // No confirmation came: the abort stands on the 426 alone.
    } catch (...) {
      ReadTimeout = readTimeout;
      throw;
    }
    ReadTimeout = readTimeout;
    DoStatus(ftpAborted, "Transfer aborted");
  }
}

std::vector<std::string> TIdFTP::SplitListing(const std::string& text) {
  // A NUL ends the listing, as it ends the text of a string list.
  return text::SplitLines(std::string_view(text).substr(0, text.find('\0')));
}

void TIdFTP::ListDirectory(std::vector<std::string>* destination, const std::string& specifier,
                           bool details) {
  const std::string command = text::Trim((details ? "LIST " : "NLST ") + specifier);
  TIdBoundedMemoryStream received(MaxListingSize, "The directory listing");
  TransferData(command, received, false);
  directoryEntries_.reset();
  ListingLines = SplitListing(received.Data());
  if (destination) *destination = ListingLines;
}

TIdFTPListItems& TIdFTP::DirectoryEntries() {
  if (!directoryEntries_) {
    directoryEntries_ = std::make_unique<TIdFTPListItems>(ListingClock);
    directoryEntries_->ListingFormat = flfUnix;
    if (!ListingLines.empty()) {
      directoryEntries_->ListingFormat = directoryEntries_->DetectListingFormat(ListingLines.front(), true);
      directoryEntries_->LoadListing(ListingLines);
    }
  }
  return *directoryEntries_;
}

int32_t TIdFTP::RemoteFileSize(const std::string& name) {
  const int64_t size = RemoteFileSize64(name);
  return size <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(size) : -1;
}

int64_t TIdFTP::RemoteFileSize64(const std::string& name) {
  if (SendCommand("SIZE " + name) != 213) return -1;
  // "213 1048576"
  std::string value = text::Trim(LastReply.FormattedText());
  const size_t space = value.find(' ');
  if (space != std::string::npos) value = value.substr(space + 1);
  return text::TryDigitsToInt64(value).value_or(-1);
}

bool TIdFTP::ResumeSupported() {
  if (!resumeTested_) {
    canResume_ = SendCommand("REST 1") == 350;
    SendCommand("REST 0");
    resumeTested_ = true;
  }
  return canResume_;
}

void TIdFTP::DownloadToFile(const std::string& remote, const std::string& localPath, bool overwrite,
                            bool resume) {
  TIdFileStream::Mode mode = TIdFileStream::Mode::Create;
  // A folder in the way counts as no file: the file creation then reports why
  // it cannot be written.
  if (platform::NativeFileExists(localPath)) {
    resume = resume && ResumeSupported();
    if (overwrite && !resume) {
      mode = TIdFileStream::Mode::Create;
    } else if (!overwrite && resume) {
      mode = TIdFileStream::Mode::Append;
    } else {
      throw EIdFTPFileAlreadyExists();
    }
  }
  TIdFileStream file(localPath, mode);
  DownloadToStream(remote, file, resume);
}

void TIdFTP::DownloadToStream(const std::string& remote, TIdStream& destination, bool resume) {
  resume = resume && ResumeSupported();
  TransferData("RETR " + remote, destination, resume);
  if (OnAfterGet) OnAfterGet(this);
}
