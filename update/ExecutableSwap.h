#pragma once
// Replacing the application's executable after an update run: the running
// copy is kept as "Doviru_Mirtel.old", deleted, and WinRAR is started (not
// waited for) to extract every ".exe" member of "Doviru_Mirtel.rar" into the
// executable's folder. The operating-system calls are members so that tests
// can make the deletion or the start fail without touching permissions.

#include <functional>
#include <string>

// The archive that carries the new executables, in the working folder.
inline constexpr const char* kUpdateArchive = "Doviru_Mirtel.rar";
// The copy of the replaced executable, in the executable's folder.
inline constexpr const char* kOldExecutable = "Doviru_Mirtel.old";

class ExecutableSwap {
 public:
  // Defaults: platform::StartProcess, platform::DeleteFile,
  // platform::CopyFile, platform::Sleep, platform::SyncFileSystemOf.
  ExecutableSwap();

  std::function<bool(const std::string& commandLine, int showMode)> StartProcess;
  std::function<bool(const std::string& windowsPath)> DeleteFile;
  std::function<bool(const std::string& from, const std::string& to, bool failIfExists)> CopyFile;
  std::function<void(int milliseconds)> Sleep;
  // Puts what was written on the file system of a path on the disk.
  std::function<bool(const std::string& windowsPath)> Flush;

  // Replaces `executableName` (e.g. "Doviru_Mirtel.exe") with WinRAR found
  // under `winRarBase`. The old copy is on the disk before the executable is
  // deleted, and a restored executable before Replace returns, so a power
  // cut cannot leave the site with an empty program only. Returns true when
  // WinRAR was started. Otherwise it has told the operator through
  // `tellOperator` (Portuguese text) and returns false, which the run counts
  // as an error:
  //  - the executable cannot be copied to the old name: "Não foi possível
  //    copiar arquivo <exe> para <old>.", the executable is left in place and
  //    the archive deleted (so the next run fetches it again);
  //  - it still exists after the deletion and five one-second waits: "Não foi
  //    possível apagar arquivo <exe>.", the archive deleted;
  //  - WinRAR cannot be started: the executable is restored from the old
  //    copy and "Não foi possível iniciar o WinRAR. O arquivo <exe> foi
  //    restaurado." is shown ("... não pôde ser restaurado de <old>." when
  //    the copy back fails; "Não foi possível iniciar o WinRAR." alone when
  //    there was no executable to replace); the archive is deleted, so the
  //    next run fetches it and replaces the executable then.
  bool Replace(const std::string& executableName, const std::string& winRarBase,
               const std::function<void(const std::string&)>& tellOperator) const;

  // The command line that starts WinRAR:
  //   "<winRarBase>\winrar\WinRAR.exe" x -o+ Doviru_Mirtel.rar *.exe "<folder>"
  // where <folder> is the executable's folder part, or .\ for a bare name.
  static std::string WinRarCommandLine(const std::string& winRarBase, const std::string& executableName);

  // The folder part of a Windows path, up to and including its last "\" or
  // ":"; empty for a bare name.
  static std::string FolderPart(const std::string& windowsPath);
};
