/*
 * Implements the memory, bounded memory and file destinations of a transfer. Memory writes
 * overwrite in place and grow the string; the bounded stream checks its limit first. The file
 * stream writes with pwrite at a position it tracks itself, starting at the file's end in Append
 * mode.
 */
#include "update/ftp/IdStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Exception.h"
#include "update/ftp/IdException.h"

namespace {

[[noreturn]] void RaiseOSError(int err) { throw EOSError(err, std::strerror(err)); }

}  // namespace

void TIdMemoryStream::Write(const char* data, size_t length) {
  if (length == 0) return;
  if (position_ > data_.size()) data_.resize(position_);
  // Overwrites only the bytes after the position and appends the rest: with 10 bytes, position 8
  // and 5 new bytes, 2 are overwritten and the string grows to 13.
  data_.replace(position_, std::min(length, data_.size() - position_), data, length);
  position_ += length;
}

void TIdBoundedMemoryStream::Write(const char* data, size_t length) {
  // Written as a subtraction so position plus length cannot overflow: limit 100, position 98,
  // length 5 fails because 98 > 95.
  if (length > limit_ || static_cast<size_t>(Position()) > limit_ - length)
    throw EIdException(what_ + " is larger than " + std::to_string(limit_) + " bytes.");
  TIdMemoryStream::Write(data, length);
}

void TIdMemoryStream::SetSize(int64_t size) {
  data_.resize(static_cast<size_t>(size));
  if (position_ > data_.size()) position_ = data_.size();
}

TIdFileStream::TIdFileStream(const std::string& path, Mode mode) {
  // O_NOFOLLOW: a download writes the named file itself, never whatever a
  // symbolic link planted at that name points to.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (mode == Mode::Create ? O_CREAT | O_TRUNC : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) {
    const int err = errno;
    std::error_code ec;
    // The message names the file by its full path, "." and ".." resolved.
    auto full = std::filesystem::absolute(path, ec).lexically_normal();
    // When the path cannot be made absolute, the message falls back to the path as given.
    throw EFCreateError("Cannot create file \"" + (ec ? path : full.string()) + "\". " + std::strerror(err));
  }
  if (mode == Mode::Append) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
      const int err = errno;
      ::close(fd_);
      RaiseOSError(err);
    }
    position_ = end;
  }
}

TIdFileStream::~TIdFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

void TIdFileStream::Write(const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::pwrite(fd_, data, length, position_);
    if (n < 0) {
      // An interrupted write is retried; a short write loops on with the remaining bytes.
      if (errno == EINTR) continue;
      RaiseOSError(errno);
    }
    data += n;
    length -= static_cast<size_t>(n);
    position_ += n;
  }
}

int64_t TIdFileStream::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RaiseOSError(errno);
  return st.st_size;
}

void TIdFileStream::SetSize(int64_t size) {
  if (::ftruncate(fd_, size) != 0) RaiseOSError(errno);
  if (position_ > size) position_ = size;
}
