#pragma once
// A maker's minisign key pair made by the real minisign command (no
// password), and signatures made with it, for the tests of signed releases.

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace testsupport {

class MakerKey {
 public:
  MakerKey();
  const std::filesystem::path& SecretKeyFile() const { return secret_; }
  // The public key file as minisign writes it (comment line and base64 line).
  std::string PublicKeyText() const;
  // The minisign signature of `message` with `trustedComment`; `legacy`
  // signs the message itself ("Ed") instead of its BLAKE2b hash ("ED").
  std::string Sign(const std::string& message, const std::string& trustedComment = "release",
                   bool legacy = false) const;
  // Signs the release folder with tools/sign-release.
  void SignRelease(const std::filesystem::path& folder) const;

 private:
  TempDir dir_;
  std::filesystem::path public_;
  std::filesystem::path secret_;
};

}  // namespace testsupport
