/*
 * Reads minisign keys and signatures, checks signatures with libsodium, and parses and computes
 * SHA-256 checksums. The parsers split text into right-trimmed lines and decode the base64 lines.
 * They check the prefixes and byte lengths, then copy the fields into fixed-size arrays. Verify
 * uses these: it checks the key id, then the signature over the message, then the global signature
 * over the signature and the trusted comment. Each entry point that calls libsodium first runs
 * InitSodium. A malformed or failing input raises ESignatureError, and an unreadable file raises
 * EOSError.
 */
#include "update/ReleaseSignature.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "platform/SysError.h"
#include "platform/SystemConfig.h"
#include "platform/Text.h"

#ifndef CORVO_RELEASE_PUBLIC_KEY
#define CORVO_RELEASE_PUBLIC_KEY ""
#endif

namespace release {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

void InitSodium() {
  // sodium_init returns 1 when it has already run and a negative value only on failure, so calling
  // it before every operation is harmless.
  if (sodium_init() < 0) throw ESignatureError("The cryptographic library could not be initialised.");
}

std::vector<uint8_t> DecodeBase64(std::string_view text, const char* what) {
  // Decoded base64 is always shorter than its text, so the text's length is enough room; the
  // vector is cut to the decoded length afterwards.
  std::vector<uint8_t> bytes(text.size());
  size_t length = 0;
  // With no characters to ignore and no end pointer, libsodium rejects any blank or stray
  // character inside the line instead of stopping early.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    throw ESignatureError(std::string("The ") + what + " is not valid base64.");
  bytes.resize(length);
  return bytes;
}

// Lines as a text file holds them, LF or CR LF, without trailing blanks.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (const std::string& line : text::SplitFileLines(text)) lines.push_back(text::TrimRight(line));
  return lines;
}

template <size_t N>
void CopyInto(std::array<uint8_t, N>& to, const std::vector<uint8_t>& from, size_t offset) {
  // No bounds check: callers first check that `from` holds at least offset + N bytes.
  std::memcpy(to.data(), from.data() + offset, N);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

PublicKey ParsePublicKey(std::string_view text) {
  InitSodium();
  std::vector<std::string> lines = Lines(text);
  // Blank lines are dropped before the count, so a key file with empty lines around its content
  // still yields exactly one key line.
  std::erase_if(lines, [](const std::string& l) { return l.empty(); });
  if (!lines.empty() && text::StartsWith(lines.front(), kUntrustedPrefix)) lines.erase(lines.begin());
  if (lines.size() != 1) throw ESignatureError("The release public key is not a minisign public key.");
  const std::vector<uint8_t> bytes = DecodeBase64(lines.front(), "release public key");
  // 42 bytes = 2 algorithm bytes + 8 key id + 32 key.
  if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd')
    throw ESignatureError("The release public key is not an Ed25519 minisign public key.");
  PublicKey key;
  CopyInto(key.Id, bytes, 2);
  CopyInto(key.Key, bytes, 10);
  return key;
}

Signature ParseSignature(std::string_view text) {
  InitSodium();
  const std::vector<std::string> lines = Lines(text);
  if (lines.size() < 4 || !text::StartsWith(lines[0], kUntrustedPrefix) ||
      !text::StartsWith(lines[2], kTrustedPrefix))
    throw ESignatureError("The release signature is not a minisign signature.");
  for (size_t i = 4; i < lines.size(); ++i)
    if (!lines[i].empty()) throw ESignatureError("The release signature has text after its end.");
  const std::vector<uint8_t> sig = DecodeBase64(lines[1], "release signature");
  // 74 bytes = 2 algorithm bytes + 8 key id + 64 signature.
  if (sig.size() != 74) throw ESignatureError("The release signature has the wrong length.");
  Signature s;
  if (sig[0] == 'E' && sig[1] == 'D')
    s.Prehashed = true;
  else if (!(sig[0] == 'E' && sig[1] == 'd'))
    throw ESignatureError("The release signature uses an unknown algorithm.");
  CopyInto(s.Id, sig, 2);
  CopyInto(s.Sig, sig, 10);
  s.TrustedComment = lines[2].substr(kTrustedPrefix.size());
  const std::vector<uint8_t> global = DecodeBase64(lines[3], "release signature's trusted comment signature");
  if (global.size() != 64)
    throw ESignatureError("The release signature's trusted comment signature has the wrong length.");
  CopyInto(s.GlobalSig, global, 0);
  return s;
}

void Verify(const PublicKey& key, const Signature& signature, std::string_view message) {
  InitSodium();
  // Comparing ids first gives a release signed by another key its own message rather than a
  // generic mismatch.
  if (key.Id != signature.Id) throw ESignatureError("The release was signed by another key.");
  int result;
  if (signature.Prehashed) {
    // crypto_generichash_BYTES_MAX is 64, so this is the unkeyed BLAKE2b-512 that "ED" signatures
    // sign.
    std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), nullptr, 0);
    result = crypto_sign_verify_detached(signature.Sig.data(), hash.data(), hash.size(), key.Key.data());
  } else {
    result = crypto_sign_verify_detached(signature.Sig.data(),
                                         reinterpret_cast<const unsigned char*>(message.data()),
                                         message.size(), key.Key.data());
  }
  if (result != 0) throw ESignatureError("The release's checksum list does not match its signature.");
  // The trusted comment is signed together with the signature itself, so it
  // cannot be changed or moved to another signature.
  std::string global(reinterpret_cast<const char*>(signature.Sig.data()), signature.Sig.size());
  global += signature.TrustedComment;
  if (crypto_sign_verify_detached(signature.GlobalSig.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                  key.Key.data()) != 0)
    throw ESignatureError("The release signature's trusted comment does not match its signature.");
}

std::map<std::string, Sha256Digest> ParseChecksums(std::string_view text) {
  std::map<std::string, Sha256Digest> sums;
  for (const std::string& raw : text::SplitFileLines(text)) {
    // Lines holding only spaces or tabs are skipped.
    if (raw.find_first_not_of(" \t") == std::string::npos) continue;
    // sha256sum marks a line whose name it had to escape with a leading "\";
    // such names (a backslash, a line break) are never site files.
    const bool valid = raw.size() > 66 && raw[64] == ' ' && (raw[65] == ' ' || raw[65] == '*');
    if (!valid) throw ESignatureError("The release's checksum list has an invalid line: \"" + raw + "\".");
    Sha256Digest digest{};
    for (size_t i = 0; i < digest.size(); ++i) {
      const int high = HexValue(raw[2 * i]);
      const int low = HexValue(raw[2 * i + 1]);
      if (high < 0 || low < 0)
        throw ESignatureError("The release's checksum list has an invalid line: \"" + raw + "\".");
      // Two digits make one byte, high first: "3f" gives 3 * 16 + 15 = 63.
      digest[i] = static_cast<uint8_t>(high * 16 + low);
    }
    const std::string name = raw.substr(66);
    // A repeated name is refused even when both lines give the same digest.
    if (!sums.emplace(name, digest).second)
      throw ESignatureError("The release's checksum list names \"" + name + "\" twice.");
  }
  return sums;
}

// The libsodium state lives on the heap so the header needs only a forward declaration. A
// moved-from Sha256 holds no state and must not be updated or finished.
Sha256::Sha256() : state_(std::make_unique<crypto_hash_sha256_state>()) {
  InitSodium();
  crypto_hash_sha256_init(state_.get());
}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(std::string_view bytes) {
  crypto_hash_sha256_update(state_.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Sha256Digest Sha256::Final() {
  Sha256Digest digest{};
  crypto_hash_sha256_final(state_.get(), digest.data());
  return digest;
}

Sha256Digest FileSha256(const std::string& windowsPath) {
  std::string bytes;
  // The whole file is read into memory and hashed in one Update.
  if (const int error = platform::ReadFileBytes(platform::NativePath(windowsPath), bytes); error != 0)
    throw EOSError(error, platform::SysErrorMessage(error));
  Sha256 hash;
  hash.Update(bytes);
  return hash.Final();
}

std::string Hex(const Sha256Digest& digest) {
  // Each byte becomes two digits, high nibble first: 0xa5 gives "a5".
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : digest) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

std::optional<std::string> ConfiguredReleaseKey() {
  // A key built into the program takes precedence; release.pub is then never looked at.
  if (*CORVO_RELEASE_PUBLIC_KEY != '\0') return std::string(CORVO_RELEASE_PUBLIC_KEY);
  std::string text;
  const std::filesystem::path file = platform::SystemConfigDir() / "release.pub";
  if (!platform::NativeFileExists(file)) return std::nullopt;
  if (const int error = platform::ReadFileBytes(file, text); error != 0)
    throw EOSError(error, platform::SysErrorMessage(error));
  return text;
}

}  // namespace release
