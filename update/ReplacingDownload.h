#pragma once
// Downloading a file so that the old one stays until the new one is whole:
// the bytes go to a temporary file beside the target, which is flushed to
// disk and renamed over the target only when the transfer completed with the
// size the server announced. A failed or short transfer, or a power cut at
// any moment, leaves either the old file byte for byte or the complete new
// one. The target is never written through a symbolic link: a link of that
// name is replaced by the new file.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "update/ReleaseSignature.h"
#include "update/ftp/IdStream.h"

// The server gave no size (a refused SIZE: -1, held unsigned as 4294967295).
inline constexpr int64_t kUnknownSize = -1;

// A TIdStream that writes a platform::ReplacementFile and counts the bytes.
class ReplacingDownload : public TIdStream {
 public:
  // `windowsTarget` is the file to replace (or create); `expectedSize` the
  // size the server announced, or kUnknownSize (also 4294967295). Throws
  // EFCreateError when the temporary file cannot be created.
  ReplacingDownload(const std::string& windowsTarget, int64_t expectedSize);
  // The same, for a file of a signed release: the bytes are hashed as they
  // arrive, and Finish refuses the file unless its SHA-256 is `expectedSha256`.
  ReplacingDownload(const std::string& windowsTarget, int64_t expectedSize,
                    const release::Sha256Digest& expectedSha256);

  void Write(const char* data, size_t length) override;
  int64_t Position() const override { return count_; }
  int64_t Size() const override { return count_; }
  // Only the current length is accepted: a replacement is written from its
  // start and never resumed. Throws EOSError for any other length.
  void SetSize(int64_t size) override;

  // Checks the byte count against the announced size and ends the writing,
  // releasing the open file (the data waits in the temporary file for
  // Commit). Throws Exception "Incomplete transfer of <target>: <n> of <m>
  // bytes received." on a short (or long) count, ESignatureError when the
  // bytes are not those of the signed release, EOSError on a late write
  // error; the temporary file is then removed. Nothing happens the second time.
  void Finish();

  // Finish, then puts the file in place (ReplacementFile::Commit with
  // `durability`: flushed to disk before it is renamed over the target) and
  // stamps it with `modifiedAt` as local time; a failure to stamp is ignored
  // (the file is whole; it is only fetched again next time). Throws as
  // Finish, or EOSError when the file cannot be completed or moved; the old
  // file is then left alone. Without Commit the destructor discards
  // everything written.
  void Commit(DateTime modifiedAt, platform::ReplacementFile::Durability durability =
                                       platform::ReplacementFile::Durability::Flush);

 private:
  platform::ReplacementFile file_;
  std::string target_;
  int64_t expected_;
  int64_t count_ = 0;
  bool finished_ = false;
  std::optional<release::Sha256Digest> expectedSha256_;
  release::Sha256 hash_;
  bool refused_ = false;
};
