#include "update/ExecutableSwap.h"

#include "platform/Files.h"
#include "platform/Process.h"

ExecutableSwap::ExecutableSwap()
    : StartProcess(platform::StartProcess),
      DeleteFile(platform::DeleteFile),
      CopyFile(platform::CopyFile),
      Sleep(platform::Sleep),
      Flush(platform::SyncFileSystemOf) {}

std::string ExecutableSwap::FolderPart(const std::string& windowsPath) {
  const size_t last = windowsPath.find_last_of("\\:");
  return last == std::string::npos ? std::string() : windowsPath.substr(0, last + 1);
}

std::string ExecutableSwap::WinRarCommandLine(const std::string& winRarBase,
                                              const std::string& executableName) {
  std::string folder = FolderPart(executableName);
  if (folder.empty()) folder = ".\\";
  return "\"" + winRarBase + "\\winrar\\WinRAR.exe\" x -o+ " + kUpdateArchive + " *.exe \"" + folder + "\"";
}

bool ExecutableSwap::Replace(const std::string& executableName, const std::string& winRarBase,
                             const std::function<void(const std::string&)>& tellOperator) const {
  const std::string oldName = FolderPart(executableName) + kOldExecutable;
  const bool present = platform::FileExists(executableName);
  if (present) {
    DeleteFile(oldName);
    // Without a fresh copy there is nothing to restore from if WinRAR fails:
    // the executable stays, and the archive goes so the next run fetches it
    // and tries again.
    if (!CopyFile(executableName, oldName, true)) {
      tellOperator("Não foi possível copiar arquivo " + executableName + " para " + oldName + ".");
      DeleteFile(kUpdateArchive);
      return false;
    }
    // Once the executable is deleted the copy is the site's only program:
    // it must not be one that a power cut could still leave empty. A flush
    // that fails leaves the copy as safe as the system keeps any file.
    Flush(oldName);
    DeleteFile(executableName);
  }
  // A running application keeps its executable for a moment after it was
  // told to close; the deletion itself is not repeated.
  for (int wait = 0; wait < 5 && platform::FileExists(executableName); ++wait) Sleep(1000);
  if (platform::FileExists(executableName)) {
    tellOperator("Não foi possível apagar arquivo " + executableName + ".");
    DeleteFile(kUpdateArchive);
    return false;
  }
  if (StartProcess(WinRarCommandLine(winRarBase, executableName), 1)) return true;

  // WinRAR never ran: the site must not be left without its program. The
  // archive goes too: it was stamped with its listed time, so the next run
  // would find nothing new and never replace the executable; without it the
  // next run fetches it again and retries once WinRAR is back.
  DeleteFile(kUpdateArchive);
  if (!present) {
    tellOperator("Não foi possível iniciar o WinRAR.");
  } else if (CopyFile(oldName, executableName, false)) {
    Flush(executableName);
    tellOperator("Não foi possível iniciar o WinRAR. O arquivo " + executableName + " foi restaurado.");
  } else {
    tellOperator("Não foi possível iniciar o WinRAR. O arquivo " + executableName +
                 " não pôde ser restaurado de " + oldName + ".");
  }
  return false;
}
