#pragma once
// The file system as the program sees it: Windows-style paths, file
// existence, directory search, modification dates, copy, delete and sleep.
//
// Paths in the program are written the Windows way (".\\name",
// "..\\Sys_Info.INI", "C:\\Program Files\\winrar\\winrar.exe"). NativePath turns
// them into paths of this system:
//   - '\\' separates components ('/' is accepted too);
//   - a leading drive letter ("C:") stands for the root "/", so "C:\\X\\y" is
//     "/X/y" and a path starting with "\\" is rooted at "/" as well; a drive
//     letter without a separator after it ("C:x") is rooted the same way;
//   - every component that does not exist with the exact case written is
//     looked up without regard to case (ASCII letters) in its parent folder, as
//     the Windows file system would; when several entries differ only in
//     case, the first in byte order is taken; a component that is not found at
//     all is kept as written (and so are the components after it);
//   - "." and ".." are kept as they are; names are bytes, not re-encoded.
// Every other function of this header takes its path through NativePath.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace platform {

// The native path for `windowsPath`; a relative path stays relative to the
// current folder. An empty text gives an empty path. Never throws.
std::filesystem::path NativePath(const std::string& windowsPath);

// True when `windowsPath` names an existing file: a folder does not count, a
// symbolic link counts when it leads to something that is not a folder.
bool FileExists(const std::string& windowsPath);
// The same for a path of this system, taken as it is.
bool NativeFileExists(const std::filesystem::path& path);

// Reads the whole file `path` (a path of this system) into `bytes`. 0 when it
// was read, otherwise why not as an errno value: EISDIR for a folder, the
// error of opening it, or EIO when reading failed after it opened.
int ReadFileBytes(const std::filesystem::path& path, std::string& bytes);
// The same, split into lines by text::SplitFileLines.
int ReadFileLines(const std::filesystem::path& path, std::vector<std::string>& lines);

// ---- Windows wildcards --------------------------------------------------

// True when `name` matches the Windows wildcard `mask`: '*' stands for any run
// of characters, '?' for exactly one, letters compare without regard to case
// (ASCII), and a mask ending in ".*" also matches the name without that dot
// part, as Windows does: "SCRIPT_ERRO*.*" matches "SCRIPT_ERRO_x" and "*.*"
// matches every name. An empty mask matches nothing.
bool MatchesWildcard(const std::string& name, const std::string& mask);

// ---- Directory search ---------------------------------------------------

// Attribute bits of a search entry and of the search mask.
inline constexpr int faReadOnly = 0x01;   // the owner may not write it
inline constexpr int faHidden = 0x02;     // a name starting with '.' (not "." or "..")
inline constexpr int faSysFile = 0x04;    // never set here
inline constexpr int faVolumeID = 0x08;   // never set here
inline constexpr int faDirectory = 0x10;  // a folder (a link to a folder too)
inline constexpr int faArchive = 0x20;    // every entry that is not a folder
inline constexpr int faAnyFile = 0x3F;    // 63: every entry, folders listed like files

// Result codes of a search (the Windows error numbers).
inline constexpr int kSearchOk = 0;
inline constexpr int kErrorFileNotFound = 2;  // FindFirst: nothing matches
inline constexpr int kErrorPathNotFound = 3;  // FindFirst: the folder cannot be read
inline constexpr int kErrorNoMoreFiles = 18;  // FindNext: no further entry

// One entry found by a search.
struct SearchRec {
  std::string Name;  // bare name, no folder part
  int Attr = 0;      // fa* bits
  int64_t Size = 0;  // bytes (0 for a folder)
  DateTime Time;     // last modification, local time
};

// A directory search with the FindFirst/FindNext rules: entries come in the
// order the file system returns them, "." and ".." included. A plain entry
// (neither hidden nor a folder) always matches; a hidden entry only when the
// mask holds faHidden, a folder only when it holds faDirectory; so the mask 63
// lists everything. Symbolic links are described by what they lead to (a
// dangling link as a plain file). The search is closed by FindClose or by the
// destructor.
class FileSearch {
 public:
  FileSearch() = default;
  ~FileSearch();
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;

  // Starts a search for `pattern`, a Windows-style path whose last component
  // is a wildcard mask ("SCRIPT_ERRO*.*", "..\data\*.txt"); the folder part
  // goes through NativePath, relative to the current folder. Fills `rec` with
  // the first matching entry and returns kSearchOk, or returns
  // kErrorFileNotFound / kErrorPathNotFound. Closes any earlier search first.
  int FindFirst(const std::string& pattern, int attr, SearchRec& rec);
  // The next matching entry: kSearchOk, or kErrorNoMoreFiles at the end (also
  // when no search is open).
  int FindNext(SearchRec& rec);
  void FindClose();

 private:
  int Advance(SearchRec& rec);

  void* dir_ = nullptr;  // DIR*
  std::filesystem::path folder_;
  std::string mask_;
  int attr_ = 0;
};

// ---- Dates, copy, delete, sleep -----------------------------------------

// The last-modification date-time of the file `windowsPath` in local time
// (following symbolic links), or nullopt when it does not exist. A folder
// gives its own date.
std::optional<DateTime> FileModifiedAt(const std::string& windowsPath);

// Sets the last-modification date-time (and the access time) of `windowsPath`
// to `when`, taken as local time; the file system keeps what its resolution
// allows. A symbolic link is not followed: its own date is set and its target
// is left alone. Throws EOSError (with the system's text and the path) when it
// cannot be set.
void SetFileModifiedAt(const std::string& windowsPath, DateTime when);

// Copies the file `from` to `to` with its contents, permission bits and
// modification date. With `failIfExists` the copy fails when anything named
// `to` exists (a dangling link included). Without it an existing `to` is
// replaced as a whole (by renaming a completed copy over it; a link named `to`
// is replaced, never written through). A failed copy leaves no partial file.
// Returns false on failure; errno tells why.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

// Deletes the file `windowsPath` (a symbolic link itself, not what it leads
// to). Returns false when it does not exist or is a folder, or cannot be
// deleted; errno tells why.
bool DeleteFile(const std::string& windowsPath);

// ---- Replacing a file whole ----------------------------------------------

// Writes a new version of a file so that readers see either the old file or
// the complete new one: the bytes go to a hidden temporary file beside the
// target (".<name>.corvo-XXXXXX", created exclusively, so no link is followed), and
// Commit renames it over the target, replacing a file or a symbolic link of
// that name (never writing through the link). Without Commit, the destructor
// removes the temporary file and the old file stays as it was. The new file
// gets the permission bits a newly created file gets (0666 less the umask).
class ReplacementFile {
 public:
  // `windowsTarget` goes through NativePath. Throws EFCreateError
  // "Cannot create file "<target>". <reason>" when the temporary file cannot
  // be created (missing folder, no permission).
  explicit ReplacementFile(const std::string& windowsTarget);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // How Commit makes the new file durable.
  enum class Durability {
    // Flush the file to disk, rename it over the target, flush the folder.
    Flush,
    // Only rename: the caller flushed the whole file system after Close
    // (SyncFileSystemOf) and flushes the folder after the renames
    // (SyncFolderOf). Two flushes for a batch instead of two per file.
    Deferred,
  };

  // Appends bytes. Throws EOSError on a write error (a full disk).
  void Write(std::string_view bytes);
  // Ends the writing and releases the open file, keeping the temporary file
  // for Commit (so many replacements can wait for Commit without holding a
  // descriptor each). Throws EOSError on a late write error; the temporary
  // file is then removed. Nothing happens when already closed.
  void Close();
  // Completes the file, flushes it to disk and only then moves it over the
  // target, so a power cut leaves the old file or the complete new one, and
  // flushes the folder (all of this but the rename left to the caller with
  // Durability::Deferred). Throws EOSError when that fails (the target is a
  // folder, a late write error); the temporary file is then removed and the
  // old file is left alone.
  void Commit(Durability durability = Durability::Flush);

  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& TemporaryPath() const { return temp_; }

 private:
  void Discard();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool closed_ = false;
  bool committed_ = false;
};

// Flushes everything written to the file system that holds `windowsPath`
// (a file or folder) to disk and waits for it. False when that failed; the
// caller then flushes each file on its own.
bool SyncFileSystemOf(const std::string& windowsPath);

// Flushes the folder of `windowsPath`'s entries (the names, not the files'
// contents) to disk, making renames in it durable. Errors are ignored: the
// files are in place either way.
void SyncFolderOf(const std::string& windowsPath);

// Removes from the folder `windowsFolder` the temporary files of
// replacements that never completed: a process killed (or a machine that lost
// power) between the creation of a ReplacementFile and its Commit leaves one
// behind, which nothing else would ever remove. Only plain files named as a
// ReplacementFile names them are removed; call it before any replacement of
// this process is under way in that folder. Returns how many were removed;
// a folder that cannot be read gives 0.
int RemoveStaleReplacements(const std::string& windowsFolder);

// Replaces (or creates) the file `windowsPath` with `bytes` through a
// ReplacementFile. Throws EFCreateError when the file cannot be created,
// EOSError when it cannot be written or moved into place.
void SaveToFile(const std::string& windowsPath, std::string_view bytes);

// ---- Text files ----------------------------------------------------------

// The first `maxLines` lines of the text file `windowsPath`, without their
// line ends (CR LF, LF or a lone CR); a final line end adds no empty line.
// Bytes are kept as they are. Throws EOSError when the file cannot be opened
// or read.
std::vector<std::string> ReadTextLines(const std::string& windowsPath, size_t maxLines);

// Suspends the calling thread for `milliseconds` (nothing when <= 0).
void Sleep(int milliseconds);

}  // namespace platform
