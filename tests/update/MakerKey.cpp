/*
 * Wraps the minisign command for the signature tests. The constructor generates a password-less
 * key pair into a temporary folder. Sign writes the message to a file there and signs it with a
 * trusted comment, and SignRelease runs tools/sign-release with the secret key.
 */
#include "tests/update/MakerKey.h"

#include <stdexcept>

namespace testsupport {

namespace {

void Run(const std::vector<std::string>& argv) {
  std::string output;
  // A nonzero exit throws, carrying the command's captured output.
  if (RunCommand(argv, &output) != 0) throw std::runtime_error(argv.front() + " failed: " + output);
}

}  // namespace

MakerKey::MakerKey() : public_(dir_ / "maker.pub"), secret_(dir_ / "maker.key") {
  Run({"minisign", "-G", "-W", "-p", public_.string(), "-s", secret_.string()});
}

std::string MakerKey::PublicKeyText() const { return ReadFile(public_); }

std::string MakerKey::Sign(const std::string& message, const std::string& trustedComment, bool legacy) const {
  const std::filesystem::path file = dir_ / "message";
  const std::filesystem::path signature = dir_ / "message.minisig";
  WriteFile(file, message);
  // Removed first, so the signature read back can only be this call's output.
  std::filesystem::remove(signature);
  std::vector<std::string> argv = {"minisign", "-S",          "-s", secret_.string(),
                                   "-m",       file.string(), "-x", signature.string(),
                                   "-t",       trustedComment};
  if (legacy) argv.push_back("-l");
  Run(argv);
  return ReadFile(signature);
}

void MakerKey::SignRelease(const std::filesystem::path& folder) const {
  Run({(SourceDir() / "tools" / "sign-release").string(), folder.string(), secret_.string()});
}

}  // namespace testsupport
