#include "update/UpdateRun.h"

#include <exception>
#include <memory>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "scripts/Unscramble.h"
#include "update/ReplacingDownload.h"
#include "update/UpdatePlan.h"
#include "update/UpdateSettings.h"
#include "update/ftp/IdException.h"

namespace {

// The FTP login of every site; only the password varies.
constexpr const char* kFtpUser = "tavrel";
// The product folder on the maker's server.
constexpr const char* kProductFolder = "Tarmelo";

std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

// The most the release's checksum list or its signature may take in memory:
// both are small (a line per file).
constexpr size_t kSignatureFileLimit = size_t{1} << 20;

}  // namespace

UpdateRun::UpdateRun(TIdFTP& ftp, UpdateRunObserver& observer,
                     std::function<std::string(const std::string& column)> readScrambledPassword,
                     ExecutableSwap swap)
    : Settings(platform::UserFormatSettings()),
      ftp_(ftp),
      observer_(observer),
      readScrambledPassword_(std::move(readScrambledPassword)),
      swap_(std::move(swap)) {}

void UpdateRun::FileFailed(int index, const std::exception_ptr& error) {
  const std::string message = ErrorText(error);
  observer_.TreeItemStateChanged(index, kStateDiffers);
  observer_.FileFailed(message);
}

bool UpdateRun::FetchChecksums(std::optional<Checksums>& checksums) {
  release::PublicKey key;
  try {
    const std::optional<std::string> text = ReleaseKey();
    if (!text) return true;
    key = release::ParsePublicKey(*text);
  } catch (const std::exception&) {
    observer_.OperatorMessage(kReleaseKeyUnusable);
    return false;
  }
  TIdBoundedMemoryStream sums(kSignatureFileLimit, release::kChecksumsFile);
  TIdBoundedMemoryStream signature(kSignatureFileLimit, release::kSignatureFile);
  try {
    ftp_.DownloadToStream(release::kChecksumsFile, sums, false);
    ftp_.DownloadToStream(release::kSignatureFile, signature, false);
  } catch (const std::exception&) {
    observer_.OperatorMessage(kSignatureUnavailable);
    return false;
  }
  try {
    release::Verify(key, release::ParseSignature(signature.Data()), sums.Data());
    checksums = release::ParseChecksums(sums.Data());
  } catch (const ESignatureError&) {
    observer_.OperatorMessage(kSignatureMismatch);
    return false;
  }
  return true;
}

bool UpdateRun::ArchiveIsSigned(const std::optional<Checksums>& checksums, bool verifiedInThisRun) {
  if (!checksums || verifiedInThisRun) return true;
  // Left by an earlier run: read back from disk before WinRAR sees it.
  const auto listed = checksums->find(kUpdateArchive);
  try {
    if (listed != checksums->end() && release::FileSha256(kUpdateArchive) == listed->second) return true;
  } catch (const EOSError&) {
  }
  observer_.FileFailed(std::string("The file ") + kUpdateArchive +
                       " differs from the signed release; the executable was not replaced.");
  platform::DeleteFile(kUpdateArchive);
  return false;
}

void UpdateRun::Run(const UpdateRunSite& site) {
  bool failed = false;

  const UpdateSettings settings = ReadUpdateSettings(SettingsFile);
  ftp_.Host = settings.Host;
  ftp_.Port = settings.Port;
  ftp_.Username = kFtpUser;
  ftp_.Password = Unscramble(readScrambledPassword_(settings.PasswordColumn()));
  ftp_.Passive = settings.Passive;

  // A run that was killed during a download (or a machine that lost power)
  // left the temporary file of the replacement under way beside its target;
  // the old file is whole, but nothing else would ever remove the partial one.
  if (site.SiteChecked) platform::RemoveStaleReplacements(".");

  try {
    ftp_.Connect(true, -1);
  } catch (...) {
    observer_.ConnectFailed(std::string("Não foi possível estabelecer conexão ftp.") + "\r\r" +
                            "TENTE MAIS TARDE." + "\r" + ErrorText(std::current_exception()));
    return;
  }
  ftp_.SetTransferType(ftBinary);
  ftp_.ChangeDirectory(kProductFolder);

  std::optional<Checksums> checksums;
  if (site.SiteChecked && !FetchChecksums(checksums)) {
    // Nothing of a release that cannot be verified is fetched.
    ftp_.Disconnect();
    observer_.RunEnded();
    observer_.Verdict(kVerdictErrors, true);
    return;
  }

  if (site.SiteChecked) {
    std::vector<std::string> lines;
    ftp_.ListDirectory(&lines, "", true);
    observer_.ListingReceived(lines);

    // Comparison pass: every line is shown, with the state it starts in.
    const std::vector<PlannedLine> plan = PlanUpdate(lines, ftp_.DirectoryEntries(), Settings, Clock);
    for (size_t i = 0; i < plan.size(); ++i) {
      observer_.TreeItemAdded(plan[i].RawLine);
      if (plan[i].State != kStateNone) observer_.TreeItemStateChanged(static_cast<int>(i), plan[i].State);
    }

    // Download pass. Each file is fetched whole into a temporary file beside
    // its target; the replacements are committed together after the pass,
    // so the disk is flushed once for the whole release instead of once per
    // file (the flushes, not the transfers, dominate a release of many small
    // files). Until then every old file stays as it was.
    struct Fetched {
      int index;
      std::string name;
      DateTime modifiedAt;
      std::unique_ptr<ReplacingDownload> file;
    };
    std::vector<Fetched> fetched;
    bool downloaded = false;
    for (size_t i = 0; i < plan.size(); ++i) {
      const PlannedLine& line = plan[i];
      const int index = static_cast<int>(i);
      observer_.CurrentNameChanged(line.Name);
      if (!line.Error.empty()) {
        failed = true;
        observer_.FileFailed(line.Error);
        continue;
      }
      if (!line.Entry || line.Entry->EntryKind == ekDirectory) continue;
      // The download is checked against the full size; the window's
      // expected size is 32 bits wide and takes the low 32 bits (a refused
      // SIZE, -1, shows as 4294967295).
      int64_t size = 0;
      std::exception_ptr lost;
      try {
        size = ftp_.RemoteFileSize64(line.Name);
      } catch (const EIdConnClosedGracefully&) {
        lost = std::current_exception();
      } catch (const EIdNotConnected&) {
        lost = std::current_exception();
      } catch (const EIdSocketError&) {
        lost = std::current_exception();
      }
      if (lost) {
        // The control connection is gone (closed, reset, or silent past the
        // idle limit): no further file can be fetched. The operator is told
        // once, the files that arrived whole are still put in place below,
        // and the run ends with errors; the rest waits for the next run.
        failed = true;
        if (line.Download) observer_.TreeItemStateChanged(index, kStateDiffers);
        observer_.FileFailed(ErrorText(lost));
        break;
      }
      observer_.ExpectedSizeChanged(static_cast<uint32_t>(size));
      if (!line.Download) continue;

      downloaded = true;
      try {
        observer_.TreeItemStateChanged(index, kStateDownloading);
        std::unique_ptr<ReplacingDownload> file;
        if (checksums) {
          const auto listed = checksums->find(line.Name);
          if (listed == checksums->end())
            throw ESignatureError("The file " + line.Name +
                                  " is not in the release's checksum list; it was not downloaded.");
          file = std::make_unique<ReplacingDownload>(".\\" + line.Name, size, listed->second);
        } else {
          file = std::make_unique<ReplacingDownload>(".\\" + line.Name, size);
        }
        ftp_.DownloadToStream(line.Name, *file, false);
        // "426 Connection closed; transfer aborted." ends the transfer without
        // an error; without a size from the server, only this tells a cut
        // file from a whole one.
        if (ftp_.LastTransferAborted())
          throw Exception("Incomplete transfer of .\\" + line.Name + ": aborted by the server after " +
                          std::to_string(file->Size()) + " bytes.");
        file->Finish();
        fetched.push_back({index, line.Name, line.Entry->ModifiedAt, std::move(file)});
      } catch (...) {
        FileFailed(index, std::current_exception());
        failed = true;
        // A transfer that took the control connection with it ends the pass:
        // every further file would fail the same way.
        if (!ftp_.IsConnected()) break;
      }
    }
    // One flush of the file system for all the new files, then the renames,
    // then one flush of the folder. Should the first flush fail, each file
    // is flushed on its own.
    const std::string folder = ".\\.";
    const auto durability = !fetched.empty() && platform::SyncFileSystemOf(folder)
                                ? platform::ReplacementFile::Durability::Deferred
                                : platform::ReplacementFile::Durability::Flush;
    bool archiveFetched = false;
    for (Fetched& f : fetched) {
      try {
        f.file->Commit(f.modifiedAt, durability);
        archiveFetched = archiveFetched || f.name == kUpdateArchive;
        observer_.TreeItemStateChanged(f.index, kStateCurrent);
      } catch (...) {
        FileFailed(f.index, std::current_exception());
        failed = true;
      }
    }
    if (!fetched.empty()) platform::SyncFolderOf(folder);

    // The archive may be left from an earlier run; it is used whenever this
    // run brought something new and nothing failed.
    if (downloaded && !failed && platform::FileExists(kUpdateArchive)) {
      if (!ArchiveIsSigned(checksums, archiveFetched)) {
        failed = true;
      } else if (!swap_.Replace(site.ExecutableName, site.WinRarBase,
                                [this](const std::string& message) { observer_.OperatorMessage(message); }))
        failed = true;
    }
  }

  ftp_.Disconnect();
  observer_.RunEnded();
  observer_.Verdict(failed ? kVerdictErrors : kVerdictSuccess, failed);
}
