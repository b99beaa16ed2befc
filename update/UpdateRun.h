#pragma once
// The update run behind "&Atualizar agora": reads atualiza.cfg, fetches the
// FTP password from the central database, connects, lists the product folder
// "Tarmelo", downloads every file whose listed minute differs from the local
// file's, stamps it with the listed time and, when something was fetched and
// nothing failed, replaces the executable through WinRAR. It runs on the
// caller's thread and reports every step to an observer (the window).

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "update/ExecutableSwap.h"
#include "update/ReleaseSignature.h"
#include "update/ftp/IdFTP.h"

// What the run shows. Every call comes from inside Run, on its thread.
class UpdateRunObserver {
 public:
  virtual ~UpdateRunObserver() = default;
  // The raw listing of the product folder (Memo3).
  virtual void ListingReceived(const std::vector<std::string>& lines) = 0;
  // A listing line appended to the tree (TreeView3), in listing order.
  virtual void TreeItemAdded(const std::string& rawLine) = 0;
  // Tree item `index` gets state image `stateIndex` (1 green, 3 orange, 4 red).
  // A fetched file stays orange until the download pass ends; then the
  // fetched files are put in place together and turn green (or red).
  virtual void TreeItemStateChanged(int index, int stateIndex) = 0;
  // The name of the line being examined (Label3).
  virtual void CurrentNameChanged(const std::string& name) = 0;
  // The size the server gave for that name; 4294967295 when it gave none
  // (the window's ExpectedSize, read by the progress display). A size of
  // 4 GiB or more arrives as its low 32 bits; the download itself is checked
  // against the full size.
  virtual void ExpectedSizeChanged(uint32_t size) = 0;
  // One file failed: its error's text, shown in an information box
  // (caption "Information"); the run goes on with the next file.
  virtual void FileFailed(const std::string& message) = 0;
  // The connection or login failed: the whole Portuguese message
  // ("Não foi possível estabelecer conexão ftp.\r\rTENTE MAIS TARDE.\r" +
  // the error's text). The window shows it and ends the program with exit
  // code 2; Run returns at once after this call.
  virtual void ConnectFailed(const std::string& message) = 0;
  // A plain message for the operator (the executable could not be replaced).
  virtual void OperatorMessage(const std::string& message) = 0;
  // The FTP client was disconnected at the end of the run: reset the gauge.
  virtual void RunEnded() = 0;
  // The last line of the run: "Atualização finalizada com sucesso." or, with
  // `withErrors`, "Atualização finalizada com erros, feche os aplicativos e
  // tente denovo.".
  virtual void Verdict(const std::string& text, bool withErrors) = 0;
};

// What the site check found.
struct UpdateRunSite {
  // The application's executable ("Doviru_Mirtel.exe").
  std::string ExecutableName;
  // True when the site passed the check (Label9 green); otherwise the run
  // connects and changes folder but neither lists nor downloads.
  bool SiteChecked = false;
  // The folder under which "\winrar\WinRAR.exe" lies.
  std::string WinRarBase;
};

class UpdateRun {
 public:
  // `ftp` is the window's client (its handlers stay the window's);
  // `readScrambledPassword` runs "select <column> from principal" on the
  // central database and returns the first row's field as text.
  UpdateRun(TIdFTP& ftp, UpdateRunObserver& observer,
            std::function<std::string(const std::string& column)> readScrambledPassword,
            ExecutableSwap swap = {});

  // The settings file, the locale settings of the date comparison and the
  // clock that gives today's date (a missing local file counts as today
  // 00:00). Defaults: "atualiza.cfg", the user's settings, DateTime::Now.
  std::string SettingsFile = "atualiza.cfg";
  platform::FormatSettings Settings;
  LocalClock Clock = DateTime::Now;
  // The maker's release key (release::ConfiguredReleaseKey by default), asked
  // once per run. With a key the run first fetches the release's checksum
  // list and its signature into memory and goes on only when they verify;
  // every file is then put in place only when its SHA-256 is the listed one,
  // and the archive is checked before WinRAR opens it. A file the list does
  // not name is not fetched. Without a key nothing is checked.
  std::function<std::optional<std::string>()> ReleaseKey = release::ConfiguredReleaseKey;

  // One run in the working folder. The window clears its tree and status
  // line before, and keeps "&Atualizar agora" disabled during it; it gives
  // the client an OnWaiting handler that processes pending events, so the
  // window stays alive while a server is slow to answer. Per-file failures
  // are reported and counted; a connection failure ends in ConnectFailed.
  // A connection lost during the download pass (closed, reset, or silent
  // past the client's idle limit) is reported once like a file's failure;
  // the files that arrived whole are still put in place and the run ends
  // with errors. At its start a run removes the partial downloads that a
  // killed run left in the site folder. Errors of the settings file
  // (EConvertError, EOSError), of the password read, of the change of
  // folder, the listing and any other failure of a size query pass out of
  // Run unchanged, with the connection left as it was.
  void Run(const UpdateRunSite& site);

 private:
  TIdFTP& ftp_;
  UpdateRunObserver& observer_;
  std::function<std::string(const std::string&)> readScrambledPassword_;
  ExecutableSwap swap_;

  using Checksums = std::map<std::string, release::Sha256Digest>;

  // Marks tree item `index` failed and shows the error's text.
  void FileFailed(int index, const std::exception_ptr& error);
  // The verified checksum list of the release, or nothing when no key is
  // configured. Returns false, having told the operator, when the release
  // must not be applied.
  bool FetchChecksums(std::optional<Checksums>& checksums);
  // True when the archive in the working folder is the signed one (or no
  // list is in force); otherwise reports it, deletes it (the next run fetches
  // it again) and returns false.
  bool ArchiveIsSigned(const std::optional<Checksums>& checksums, bool verifiedInThisRun);
};

inline constexpr const char* kVerdictSuccess = "Atualização finalizada com sucesso.";
inline constexpr const char* kVerdictErrors =
    "Atualização finalizada com erros, feche os aplicativos e tente denovo.";
// Why a signed release was refused before anything was written.
inline constexpr const char* kSignatureMismatch =
    "A assinatura da atualização não confere. Nenhum arquivo foi alterado.";
inline constexpr const char* kSignatureUnavailable =
    "A assinatura da atualização não pôde ser obtida do servidor. Nenhum arquivo foi alterado.";
inline constexpr const char* kReleaseKeyUnusable =
    "A chave de assinatura das atualizações não pôde ser lida. Nenhum arquivo foi alterado.";
