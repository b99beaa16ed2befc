#pragma once
// FTP client (RFC 959) over one control connection, with a separate data
// connection for every listing and every download: passive (PASV, we
// connect) or active (PORT, the server connects to us).
//
// Every operation blocks until the server has answered and raises an
// exception on failure (IdException.h): replies outside the codes a command
// allows raise EIdProtocolReplyError with the server's text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "update/ftp/IdFTPList.h"
#include "update/ftp/IdTCPClient.h"

enum TIdFTPTransferType { ftASCII = 0, ftBinary = 1 };

enum TIdFtpProxyType { fpcmNone = 0, fpcmUserSite = 1, fpcmSite = 2, fpcmOpen = 3 };

struct TIdFtpProxySettings {
  TIdFtpProxyType ProxyType = fpcmNone;
  std::string Host;
  std::string UserName;
  std::string Password;
  int Port = 0;
};

class TIdFTP : public TIdTCPClient {
 public:
  TIdFTP();
  ~TIdFTP() override;

  std::string Username;
  std::string Password;
  bool Passive = false;
  TIdFtpProxySettings ProxySettings;
  TIdNotifyEvent OnAfterClientLogin;
  TIdNotifyEvent OnAfterGet;
  // Today's date and time for the parsed listing (Unix entries without a year).
  LocalClock ListingClock = DateTime::Now;
  // How long, in milliseconds, to wait for the 226/225 that may follow a 426
  // or 450 final reply. Many servers send the 426 alone; with no read time-out
  // an unbounded wait would freeze the window until the server hangs up.
  int AbortConfirmationTimeout = 10000;
  // The most bytes a directory listing may take; a longer one ends the
  // listing with EIdException instead of filling memory without bound.
  size_t MaxListingSize = size_t{64} << 20;

  TIdRFCReply GreetingReply;
  TIdRFCReply LoginReply;
  std::string SystemDescription;
  // The last listing received, one entry per line, bytes as received.
  std::vector<std::string> ListingLines;

  // Opens the control connection and reads the 220 greeting; with `autoLogin`
  // also USER/PASS, TYPE and SYST, then status ftpReady "Connection
  // established". On any failure: Disconnect (hsDisconnecting,
  // hsDisconnected) and the error passes on unchanged.
  void Connect(bool autoLogin, int timeoutMs = -1);
  void Connect(int timeoutMs = -1) override { Connect(true, timeoutMs); }

  TIdFTPTransferType TransferType() const { return transferType_; }
  // Stores the type and, when connected, sends it at once (TYPE A / TYPE I).
  // Nothing happens for the current type or while a transfer runs.
  void SetTransferType(TIdFTPTransferType type);

  // CWD; 200 and 250 are accepted.
  void ChangeDirectory(const std::string& folder);

  // LIST (details) or NLST of `specifier` over a data connection. The lines
  // replace ListingLines and, when given, `destination`; a failed listing
  // keeps the previous ones.
  void ListDirectory(std::vector<std::string>* destination, const std::string& specifier = {},
                     bool details = true);

  // The entries parsed from ListingLines, built at the first call after a
  // listing and kept until the next successful listing.
  TIdFTPListItems& DirectoryEntries();

  // SIZE: the server's size of `name`, or -1 when it gives none (any refusal,
  // or a reply that is not decimal digits). The 32-bit form also gives -1 for
  // a size of 2 GiB or more; the 64-bit form gives every size.
  int32_t RemoteFileSize(const std::string& name);
  int64_t RemoteFileSize64(const std::string& name);

  // RETR `remote` into the file `localPath`. An existing file is emptied
  // with overwrite and no resume; appended to with resume (when the server
  // supports REST) and no overwrite; otherwise EIdFTPFileAlreadyExists. A file
  // that cannot be created raises EFCreateError before anything is sent. The
  // file keeps what arrived when the transfer fails.
  void DownloadToFile(const std::string& remote, const std::string& localPath, bool overwrite, bool resume);
  // RETR `remote` into `destination` (REST at its position when resuming).
  void DownloadToStream(const std::string& remote, TIdStream& destination, bool resume);

  // Whether the server accepts REST; asked once ("REST 1", "REST 0") and remembered.
  bool ResumeSupported();

  // True when the last listing or download ended in a 426 or 450 final
  // reply: the transfer returned normally, but the server aborted it and the
  // destination holds only what arrived before. A caller that keeps what it
  // received must not take it for the whole file.
  bool LastTransferAborted() const { return lastTransferAborted_; }

  // The data connection while a transfer runs, else null.
  TIdTCPConnection* DataChannel() { return dataChannel_.get(); }

  // The address and port of a 227 reply's first text line, e.g.
  // "Entering Passive Mode (10,0,0,5,195,80)." or "Entering Passive Mode
  // 10,0,0,5,195,80". A field that is not a number raises EConvertError, one
  // outside 0..255 EIdException.
  static void ParsePassiveReply(const std::string& line, std::string& address, int& port);

  // Splits listing text into lines at CR LF, CR or LF; a NUL ends the text
  // and a final line break adds no empty line.
  static std::vector<std::string> SplitListing(const std::string& text);

 private:
  TIdFTPTransferType transferType_ = ftBinary;
  std::unique_ptr<TIdTCPConnection> dataChannel_;
  std::unique_ptr<TIdFTPListItems> directoryEntries_;
  bool resumeTested_ = false;
  bool canResume_ = false;
  bool lastTransferAborted_ = false;

  void Login();
  void SendTransferType();
  void TransferData(const std::string& command, TIdStream& destination, bool resume);
  void TransferPassive(const std::string& command, TIdStream& destination, bool resume);
  void TransferActive(const std::string& command, TIdStream& destination, bool resume);
  void CopyDataChannelSettings(TIdTCPConnection& channel) const;
  void DiscardFinalReply();
};
