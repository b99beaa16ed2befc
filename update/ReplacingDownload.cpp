#include "update/ReplacingDownload.h"

#include <cerrno>

#include "platform/Exception.h"

ReplacingDownload::ReplacingDownload(const std::string& windowsTarget, int64_t expectedSize)
    : file_(windowsTarget),
      target_(windowsTarget),
      expected_(expectedSize == 4294967295LL ? kUnknownSize : expectedSize) {}

ReplacingDownload::ReplacingDownload(const std::string& windowsTarget, int64_t expectedSize,
                                     const release::Sha256Digest& expectedSha256)
    : ReplacingDownload(windowsTarget, expectedSize) {
  expectedSha256_ = expectedSha256;
}

void ReplacingDownload::Write(const char* data, size_t length) {
  file_.Write(std::string_view(data, length));
  if (expectedSha256_) hash_.Update(std::string_view(data, length));
  count_ += static_cast<int64_t>(length);
}

void ReplacingDownload::SetSize(int64_t size) {
  if (size != count_) throw EOSError(EINVAL, "Cannot resize the replacement of " + target_);
}

void ReplacingDownload::Finish() {
  if (finished_) return;
  // A connection that drops mid-file can look like an ordinary end of the
  // data to the client; only the announced size tells the two apart.
  if (expected_ >= 0 && count_ != expected_)
    throw Exception("Incomplete transfer of " + target_ + ": " + std::to_string(count_) + " of " +
                    std::to_string(expected_) + " bytes received.");
  // Checked before the file is closed: a refused file never waits for Commit,
  // and the destructor discards it.
  if (refused_ || (expectedSha256_ && hash_.Final() != *expectedSha256_)) {
    refused_ = true;
    throw ESignatureError("The file " + target_ + " differs from the signed release; it was not replaced.");
  }
  file_.Close();
  finished_ = true;
}

void ReplacingDownload::Commit(DateTime modifiedAt, platform::ReplacementFile::Durability durability) {
  Finish();
  file_.Commit(durability);
  try {
    platform::SetFileModifiedAt(target_, modifiedAt);
  } catch (const EOSError&) {
    // The file is whole; without its date it is only fetched again next time.
  }
}
