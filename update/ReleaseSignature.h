#pragma once
// Signed releases. Beside the files of a release the maker publishes
// "SHA256SUMS" (one "<64 hex>  <name>" line per file, as sha256sum writes
// them) and "SHA256SUMS.minisig", a minisign signature of that list by the
// maker's Ed25519 key. When the updater knows the maker's public key, the
// list is believed only when its signature holds, and each file only when
// its SHA-256 is the one the list gives. Everything here but
// ConfiguredReleaseKey is pure; every failure raises ESignatureError.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exception.h"

// A release whose list or signature cannot be believed (English text).
struct crypto_hash_sha256_state;

class ESignatureError : public Exception {
 public:
  using Exception::Exception;
};

namespace release {

// The two files that carry the signature; they belong to the release, not to
// the site, and are never written into the site folder.
inline constexpr const char* kChecksumsFile = "SHA256SUMS";
inline constexpr const char* kSignatureFile = "SHA256SUMS.minisig";

using KeyId = std::array<uint8_t, 8>;
using Sha256Digest = std::array<uint8_t, 32>;

struct PublicKey {
  KeyId Id{};
  std::array<uint8_t, 32> Key{};
};

// A minisign public key: either the whole key file (an "untrusted comment:"
// line, then the base64 line) or the base64 line alone, which decodes to
// "Ed" | key id (8) | Ed25519 public key (32).
PublicKey ParsePublicKey(std::string_view text);

struct Signature {
  // "ED": the signed message is BLAKE2b-512 of the file; "Ed" (legacy): the
  // file itself.
  bool Prehashed = false;
  KeyId Id{};
  std::array<uint8_t, 64> Sig{};
  // The text after "trusted comment: ", covered by GlobalSig together with Sig.
  std::string TrustedComment;
  std::array<uint8_t, 64> GlobalSig{};
};

// A minisign signature file: "untrusted comment: ..." line, base64 of
// algorithm (2) | key id (8) | signature (64), "trusted comment: ..." line,
// base64 of the global signature (64). Lines may end in LF or CR LF.
Signature ParseSignature(std::string_view text);

// Checks `signature` of `message` by `key`: the key ids agree, the signature
// of the file holds, and the global signature over signature || trusted
// comment holds.
void Verify(const PublicKey& key, const Signature& signature, std::string_view message);

// The lines of a SHA256SUMS file by file name. A line is "<64 hex> <name>"
// after one more blank or "*" (binary mode). Blank lines are skipped; a line
// of any other form, and a name listed twice, make the whole list invalid.
std::map<std::string, Sha256Digest> ParseChecksums(std::string_view text);

// SHA-256 over bytes that arrive in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  void Update(std::string_view bytes);
  Sha256Digest Final();

 private:
  std::unique_ptr<crypto_hash_sha256_state> state_;
};

// The digest of a whole file of this system; throws EOSError when it cannot be read.
Sha256Digest FileSha256(const std::string& windowsPath);

// The lower-case hex form of a digest, for messages.
std::string Hex(const Sha256Digest& digest);

// The maker's public key: the one compiled into the program (the CMake
// setting CORVO_RELEASE_PUBLIC_KEY), or, when the build has none, the text of
// "release.pub" in the system configuration folder; nothing when there is
// neither (releases are then not checked). A release.pub that is present is
// returned as it is, even empty: a key file that cannot be used must refuse
// the release, not turn the checking off. Throws EOSError when it cannot be
// read.
std::optional<std::string> ConfiguredReleaseKey();

}  // namespace release
