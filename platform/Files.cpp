#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>

#include "platform/Exception.h"
#include "platform/SysError.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "C:..." : a drive letter, which stands for the root.
bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Exists without following a final symbolic link: a dangling link is still an
// entry with that exact name.
bool EntryExists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// The entry of `dir` whose name equals `name` without regard to case, or an
// empty text when there is none. The first in byte order wins, so the choice
// does not depend on the order the folder lists its entries in.
std::string FindCaseInsensitive(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  std::string best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (text::SameText(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  return best;
}

// '*' and '?' matching without regard to ASCII case; a '*' that fails to
// extend is backtracked to the last star only, which keeps this linear in
// practice.
bool GlobMatch(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() &&
        (mask[m] == '?' || (mask[m] != '*' && text::LowerChar(mask[m]) == text::LowerChar(name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

DateTime FromTimespec(const timespec& ts) {
  std::tm local{};
  const time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  const auto dt =
      DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
  return dt ? *dt : DateTime();
}

[[noreturn]] void ThrowOSError(int err, const std::string& what, const fs::path& path) {
  throw EOSError(err, what + " " + path.string() + ": " + std::strerror(err));
}

// Writes all of `bytes` to `fd`, retrying after a signal; false on a write
// error, with errno set (EIO when the system wrote nothing without saying why).
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Copies every byte of `in` to `out`; false on a read or write error.
bool CopyContents(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, std::string_view(buffer, static_cast<size_t>(n)))) return false;
  }
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports a failed close (a late write error).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

fs::path NativePath(const std::string& windowsPath) {
  std::string_view rest = windowsPath;
  fs::path result;
  bool rooted = false;
  if (StartsWithDrive(rest)) {
    rest.remove_prefix(2);
    rooted = true;
  }
  if (!rest.empty() && IsSeparator(rest.front())) rooted = true;
  if (rooted) result = "/";

  bool resolving = true;  // false once a component was not found
  bool trailingSeparator = false;
  size_t pos = 0;
  while (pos < rest.size()) {
    if (IsSeparator(rest[pos])) {
      ++pos;
      trailingSeparator = true;
      continue;
    }
    size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string component(rest.substr(pos, end - pos));
    pos = end;
    trailingSeparator = false;
    if (component == "." || component == "..") {
      result /= component;
      continue;
    }
    if (resolving && !EntryExists(result / component)) {
      const std::string match = FindCaseInsensitive(result, component);
      if (match.empty()) {
        resolving = false;
      } else {
        component = match;
      }
    }
    result /= component;
  }
  // ".\\" names the current folder; keep its trailing separator so callers can
  // tell a folder target apart.
  if (trailingSeparator && !result.empty() && result != "/") result /= "";
  return result;
}

bool FileExists(const std::string& windowsPath) {
  if (windowsPath.empty()) return false;
  return NativeFileExists(NativePath(windowsPath));
}

bool NativeFileExists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

int ReadFileBytes(const fs::path& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return EIO;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return 0;
}

int ReadFileLines(const fs::path& path, std::vector<std::string>& lines) {
  std::string bytes;
  const int error = ReadFileBytes(path, bytes);
  lines = error ? std::vector<std::string>{} : text::SplitFileLines(bytes);
  return error;
}

bool MatchesWildcard(const std::string& name, const std::string& mask) {
  if (mask.empty()) return false;
  if (GlobMatch(name, mask)) return true;
  // Windows lets a final ".*" match "no extension" as well.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0) {
    return GlobMatch(name, std::string_view(mask).substr(0, mask.size() - 2));
  }
  return false;
}

FileSearch::~FileSearch() { FindClose(); }

void FileSearch::FindClose() {
  if (dir_ != nullptr) closedir(static_cast<DIR*>(dir_));
  dir_ = nullptr;
}

int FileSearch::FindFirst(const std::string& pattern, int attr, SearchRec& rec) {
  FindClose();
  size_t cut = pattern.find_last_of("\\/");
  std::string folderPart;
  if (cut != std::string::npos) {
    folderPart = pattern.substr(0, cut + 1);
  } else if (StartsWithDrive(pattern)) {
    cut = 1;  // "C:*.txt"
    folderPart = pattern.substr(0, 2);
  }
  mask_ = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  folder_ = folderPart.empty() ? fs::path(".") : NativePath(folderPart);
  attr_ = attr;
  dir_ = opendir(folder_.c_str());
  if (dir_ == nullptr) return kErrorPathNotFound;
  const int result = Advance(rec);
  if (result != kSearchOk) {
    FindClose();
    return kErrorFileNotFound;
  }
  return kSearchOk;
}

int FileSearch::FindNext(SearchRec& rec) {
  if (dir_ == nullptr) return kErrorNoMoreFiles;
  return Advance(rec);
}

int FileSearch::Advance(SearchRec& rec) {
  DIR* dir = static_cast<DIR*>(dir_);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!MatchesWildcard(name, mask_)) continue;
    struct stat st {};
    const fs::path full = folder_ / name;
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;  // vanished meanwhile
    int attr = 0;
    if (S_ISDIR(st.st_mode)) {
      attr |= faDirectory;
    } else {
      attr |= faArchive;
    }
    if (name[0] == '.' && name != "." && name != "..") attr |= faHidden;
    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
    // Plain entries always match; hidden ones and folders need their bit.
    if ((attr & ~attr_ & (faHidden | faSysFile | faDirectory)) != 0) continue;
    rec.Name = name;
    rec.Attr = attr;
    rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    rec.Time = FromTimespec(st.st_mtim);
    return kSearchOk;
  }
  return kErrorNoMoreFiles;
}

std::optional<DateTime> FileModifiedAt(const std::string& windowsPath) {
  if (windowsPath.empty()) return std::nullopt;
  struct stat st {};
  if (stat(NativePath(windowsPath).c_str(), &st) != 0) return std::nullopt;
  return FromTimespec(st.st_mtim);
}

void SetFileModifiedAt(const std::string& windowsPath, DateTime when) {
  const fs::path path = NativePath(windowsPath);
  const DateTime::Parts p = when.Decode();
  std::tm local{};
  local.tm_year = p.year - 1900;
  local.tm_mon = p.month - 1;
  local.tm_mday = p.day;
  local.tm_hour = p.hour;
  local.tm_min = p.minute;
  local.tm_sec = p.second;
  local.tm_isdst = -1;  // let the zone rules decide whether summer time applies
  errno = 0;
  const time_t secs = mktime(&local);
  if (secs == static_cast<time_t>(-1) && errno != 0) {
    ThrowOSError(EINVAL, "Cannot set the date of", path);
  }
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = secs;
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(p.millisecond) * 1000000L;
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    ThrowOSError(errno, "Cannot set the date of", path);
  }
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  const fs::path source = NativePath(from);
  const fs::path target = NativePath(to);
  if (from.empty() || to.empty()) {
    errno = ENOENT;
    return false;
  }
  Fd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  struct stat st {};
  if (fstat(in.get(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const mode_t mode = st.st_mode & 07777;

  // With failIfExists the new file itself is created exclusively (O_EXCL does
  // not follow a link at `to`); otherwise a temporary file beside the target
  // is filled and renamed over it, so a failure leaves the old file whole.
  fs::path written = target;
  int outFd;
  if (failIfExists) {
    outFd = open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } else {
    std::string tmp = target.string() + ".XXXXXX";
    outFd = mkostemp(tmp.data(), O_CLOEXEC);
    written = tmp;
  }
  if (outFd < 0) return false;
  Fd out(outFd);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  const bool ok = CopyContents(in.get(), out.get()) && fchmod(out.get(), mode) == 0 &&
                  futimens(out.get(), times) == 0 && out.Close() &&
                  (failIfExists || rename(written.c_str(), target.c_str()) == 0);
  if (!ok) {
    const int err = errno;
    unlink(written.c_str());
    errno = err;
  }
  return ok;
}

bool DeleteFile(const std::string& windowsPath) {
  if (windowsPath.empty()) {
    errno = ENOENT;
    return false;
  }
  return unlink(NativePath(windowsPath).c_str()) == 0;
}

namespace {

// The Windows text of the usual reasons a file cannot be created.
std::string CreateFailureText(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return SysErrorMessage(3);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return SysErrorMessage(kErrorAccessDenied);
    default:
      return std::strerror(err);
  }
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

namespace {

// A replacement's temporary file is ".<name>" + kReplacementMark + six
// characters of mkostemp's alphabet: hidden, beside its target, and marked as
// ours, so that one left behind by a process that died before Commit can be
// told from anything else in the folder.
constexpr std::string_view kReplacementMark = ".corvo-";
constexpr size_t kReplacementSuffix = 6;

bool IsReplacementName(std::string_view name) {
  if (name.size() < 2 + kReplacementMark.size() + kReplacementSuffix || name.front() != '.') return false;
  const size_t mark = name.size() - kReplacementSuffix - kReplacementMark.size();
  if (name.substr(mark, kReplacementMark.size()) != kReplacementMark || mark < 2) return false;
  for (const char c : name.substr(name.size() - kReplacementSuffix)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& windowsTarget) : target_(NativePath(windowsTarget)) {
  const fs::path folder = target_.parent_path();
  std::string pattern =
      (folder / ("." + target_.filename().string() + std::string(kReplacementMark) + "XXXXXX")).string();
  fd_ = target_.filename().empty() ? -1 : mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int err = target_.filename().empty() ? EISDIR : errno;
    throw EFCreateError("Cannot create file \"" + windowsTarget + "\". " + CreateFailureText(err));
  }
  temp_ = pattern;
  fchmod(fd_, NewFileMode());
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

void ReplacementFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw EOSError(EBADF, "Cannot write " + target_.string() + ": the file is closed");
  if (!WriteAll(fd_, bytes)) ThrowOSError(errno, "Cannot write", target_);
}

void ReplacementFile::Close() {
  if (closed_) return;
  if (fd_ < 0) throw EOSError(EBADF, "Cannot write " + target_.string() + ": the file is closed");
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    const int err = errno;
    Discard();
    ThrowOSError(err, "Cannot write", target_);
  }
  closed_ = true;
}

namespace {

// Flushes a file or folder to disk; true when it worked.
bool SyncPath(const fs::path& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

void SyncFolder(const fs::path& file) {
  SyncPath(file.parent_path().empty() ? fs::path(".") : file.parent_path(), O_RDONLY | O_DIRECTORY);
}

}  // namespace

void ReplacementFile::Commit(Durability durability) {
  if (committed_ || (fd_ < 0 && !closed_))
    throw EOSError(EBADF, "Cannot write " + target_.string() + ": the file is closed");
  // The bytes reach the disk before the name does: after a power cut the
  // target is the old file or the complete new one, never an empty one.
  bool synced = true;
  int err = 0;
  if (durability == Durability::Flush) {
    synced = closed_ ? SyncPath(temp_, O_RDONLY) : fsync(fd_) == 0;
    err = errno;
  }
  Close();
  if (!synced) {
    Discard();
    ThrowOSError(err, "Cannot write", target_);
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    const int renameErr = errno;
    Discard();
    ThrowOSError(renameErr, "Cannot replace", target_);
  }
  committed_ = true;
  if (durability == Durability::Flush) SyncFolder(target_);
}

bool SyncFileSystemOf(const std::string& windowsPath) {
  const int fd = open(NativePath(windowsPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = syncfs(fd) == 0;
  close(fd);
  return synced;
}

void SyncFolderOf(const std::string& windowsPath) { SyncFolder(NativePath(windowsPath)); }

int RemoveStaleReplacements(const std::string& windowsFolder) {
  const fs::path folder = NativePath(windowsFolder);
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!IsReplacementName(entry->d_name)) continue;
    const fs::path path = folder / entry->d_name;
    struct stat st {};
    // Only plain files: a folder or a link of that name is not one of ours.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

void SaveToFile(const std::string& windowsPath, std::string_view bytes) {
  ReplacementFile file(windowsPath);
  file.Write(bytes);
  file.Commit();
}

void Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::vector<std::string> ReadTextLines(const std::string& windowsPath, size_t maxLines) {
  const fs::path path = NativePath(windowsPath);
  std::string bytes;
  // ReadFileBytes gives EISDIR or EIO once the file opened, anything else
  // when it did not open.
  if (const int err = ReadFileBytes(path, bytes))
    ThrowOSError(err, err == EISDIR || err == EIO ? "Cannot read" : "Cannot open", path);
  std::vector<std::string> lines = text::SplitLines(bytes);
  if (lines.size() > maxLines) lines.resize(maxLines);
  return lines;
}

}  // namespace platform
