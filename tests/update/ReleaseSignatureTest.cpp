// The checking of a signed release on its own: real keys and signatures made
// by the minisign command, then altered the ways a release can be altered.

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>

#include "platform/Text.h"
#include "tests/support/TestSupport.h"
#include "tests/update/MakerKey.h"
#include "update/ReleaseSignature.h"

using testsupport::MakerKey;

namespace {

// Two lines in sha256sum form, a hash, two blanks and a name, the second name holding spaces; the
// entries are only signed, never checked against files.
const std::string kSums =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  Doviru_Mirtel.rar\n"
    "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824  nome com espaco.txt\n";

// Two makers, made once for the whole program (minisign takes a moment).
const MakerKey& Maker() {
  // Function-local statics make each key pair once, on first use; Maker and Stranger hold distinct
  // pairs.
  static const MakerKey key;
  return key;
}
const MakerKey& Stranger() {
  static const MakerKey key;
  return key;
}

std::string Base64(const std::string& bytes) {
  // The encoded length counts the terminating NUL, which the resize below drops.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);
  return text;
}
std::string Unbase64(const std::string& text) {
  // Decoded data is never longer than its base64 text, so text.size() bytes are always enough.
  std::string bytes(text.size(), '\0');
  size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                    nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  bytes.resize(length);
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) { return text::SplitFileLines(text); }
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The signature file with its signature line's decoded bytes rewritten.
std::string WithSignatureBytes(const std::string& signature, const std::function<void(std::string&)>& edit) {
  // Index 1 is the signature line; the edit works on its decoded bytes, and all lines are rejoined
  // with LF ends.
  std::vector<std::string> lines = Lines(signature);
  std::string bytes = Unbase64(lines[1]);
  edit(bytes);
  lines[1] = Base64(bytes);
  return Join(lines);
}

// Each case derives the arriving signature and message from the maker's signature and states
// whether Verify must accept them.
struct SignatureCase {
  const char* name;
  // The signature and the message that arrive, from the maker's signature of kSums.
  std::function<std::pair<std::string, std::string>(const std::string& signature)> arriving;
  bool accepted;
};

}  // namespace

TEST(ReleaseSignature, TheMakersSignatureHoldsAndEveryAlterationOfWhatItCoversIsRefused) {
  const release::PublicKey key = release::ParsePublicKey(Maker().PublicKeyText());
  const std::string signature = Maker().Sign(kSums, "Tarmelo 7.1");
  // Only the first four cases are accepted: the signature as made, a legacy one, a rewritten first
  // line and CR LF ends. Every other case alters what the signature covers or the file's shape.
  const std::vector<SignatureCase> cases = {
      {"as signed",
       [](const std::string& s) {
         return std::pair{s, kSums};
       },
       true},
      {"legacy signature of the file itself",
       [](const std::string&) {
         return std::pair{Maker().Sign(kSums, "Tarmelo 7.1", true), kSums};
       },
       true},
      {"untrusted comment rewritten (not covered)",
       [](const std::string& s) {
         std::vector<std::string> l = Lines(s);
         // Index 0 is the untrusted comment line, which the signature does not cover.
         l[0] = "untrusted comment: anything at all";
         return std::pair{Join(l), kSums};
       },
       true},
      {"CR LF line ends",
       [](const std::string& s) {
         std::string crlf;
         for (const std::string& l : Lines(s)) crlf += l + "\r\n";
         return std::pair{crlf, kSums};
       },
       true},
      {"trusted comment changed",
       [](const std::string& s) {
         std::vector<std::string> l = Lines(s);
         // Index 2 is the trusted comment, which must fail once changed.
         l[2] = "trusted comment: Tarmelo 7.2";
         return std::pair{Join(l), kSums};
       },
       false},
      {"list with an extra line",
       [](const std::string& s) {
         return std::pair{
             s, kSums + "0000000000000000000000000000000000000000000000000000000000000000  extra.dll\n"};
       },
       false},
      {"list missing a line",
       [](const std::string& s) {
         return std::pair{s, Lines(kSums)[0] + "\n"};
       },
       false},
      {"signed by another key",
       [](const std::string&) {
         return std::pair{Stranger().Sign(kSums, "Tarmelo 7.1"), kSums};
       },
       false},
      {"another key's signature under the maker's key id",
       [](const std::string& s) {
         // Decoded bytes 2 to 9 are the key id (the first two hold the algorithm), so the
         // stranger's signature is relabelled with the maker's id and must still fail.
         const std::string makerId = Unbase64(Lines(s)[1]).substr(2, 8);
         return std::pair{WithSignatureBytes(Stranger().Sign(kSums, "Tarmelo 7.1"),
                                             [&](std::string& b) { b.replace(2, 8, makerId); }),
                          kSums};
       },
       false},
      {"hashed signature presented as legacy",
       [](const std::string& s) {
         // Changing the second byte turns "ED" into "Ed", presenting a hash signature as a
         // signature of the message itself.
         return std::pair{WithSignatureBytes(s, [](std::string& b) { b[1] = 'd'; }), kSums};
       },
       false},
      {"truncated",
       [](const std::string& s) {
         return std::pair{s.substr(0, s.size() / 2), kSums};
       },
       false},
      {"trusted comment signature cut",
       [](const std::string& s) {
         std::vector<std::string> l = Lines(s);
         // Keeps only the first 40 characters of the line at index 3.
         l[3] = l[3].substr(0, 40);
         return std::pair{Join(l), kSums};
       },
       false},
      {"empty",
       [](const std::string&) {
         return std::pair{std::string(), kSums};
       },
       false},
      {"text after the end",
       [](const std::string& s) {
         return std::pair{s + "trusted comment: more\n", kSums};
       },
       false},
  };
  for (const SignatureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [arrivingSignature, message] = c.arriving(signature);
    if (c.accepted) {
      EXPECT_NO_THROW(release::Verify(key, release::ParseSignature(arrivingSignature), message));
    } else {
      EXPECT_THROW(release::Verify(key, release::ParseSignature(arrivingSignature), message),
                   ESignatureError);
    }
  }
}

TEST(ReleaseSignature, PublicKeysAreTakenWholeOrAsTheirBase64LineAndAnythingElseIsRefused) {
  const std::string file = Maker().PublicKeyText();
  // Index 1 of the key file is its base64 line.
  const std::string line = Lines(file)[1];
  const release::PublicKey expected = release::ParsePublicKey(file);
  for (const std::string& good :
       {line, line + "\r\n", "\n" + line + "\n\n", Join({Lines(file)[0] + "\r", line})}) {
    SCOPED_TRACE(good);
    EXPECT_EQ(release::ParsePublicKey(good).Key, expected.Key);
    EXPECT_EQ(release::ParsePublicKey(good).Id, expected.Id);
  }
  const std::string raw = Unbase64(line);
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"empty", ""},
      {"comment only", Lines(file)[0]},
      {"not base64", "RWQ!!!notbase64"},
      {"one byte short", Base64(raw.substr(0, raw.size() - 1))},
      {"other algorithm", Base64("XX" + raw.substr(2))},
      {"a signature line", Lines(Maker().Sign("x"))[1]},
      {"two keys", line + "\n" + line},
  };
  for (const auto& [name, text] : bad) {
    SCOPED_TRACE(name);
    EXPECT_THROW(release::ParsePublicKey(text), ESignatureError);
  }
}

TEST(ReleaseSignature, ChecksumListsAreReadAsSha256sumWritesThem) {
  const std::string a(64, 'a');
  const std::string upper(64, 'F');
  // Accepts CR LF, a blank line, a "*" after a single blank, uppercase hex and names with spaces
  // or tabs; Hex gives lowercase back.
  const auto sums =
      release::ParseChecksums(a + "  um.txt\r\n\n" + upper + " *dois com espaco.dll\n" + a + "  tres\t.txt");
  ASSERT_EQ(sums.size(), 3u);
  EXPECT_EQ(release::Hex(sums.at("um.txt")), a);
  EXPECT_EQ(release::Hex(sums.at("dois com espaco.dll")), std::string(64, 'f'));
  EXPECT_EQ(sums.count("tres\t.txt"), 1u);

  // A single blank without "*", a leading backslash and a repeated name are each refused, as are a
  // short or non-hex hash and an empty name.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"hash one digit short", a.substr(1) + "  um.txt\n"},
      {"not hex", std::string(63, 'a') + "g  um.txt\n"},
      {"one blank", a + " um.txt\n"},
      {"no name", a + "  \n"},
      {"escaped name", "\\" + a + "  um\\\\x.txt\n"},
      {"name listed twice", a + "  um.txt\n" + upper + "  um.txt\n"},
  };
  for (const auto& [name, text] : bad) {
    SCOPED_TRACE(name);
    EXPECT_THROW(release::ParseChecksums(text), ESignatureError);
  }
}

TEST(ReleaseSignature, Sha256InPiecesIsTheDigestOfTheWhole) {
  release::Sha256 hash;
  // The pieces "a", "" and "bc" must give the digest of "abc" read whole.
  hash.Update("a");
  hash.Update("");
  hash.Update("bc");
  EXPECT_EQ(release::Hex(hash.Final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ReleaseSignature, TheKeyComesFromReleasePubInTheSystemFolderWhenTheBuildHasNone) {
  testsupport::TempDir system;
  testsupport::ScopedEnv root("CORVOUPDATE_SYSTEM_ROOT", system.path().string());
  // With no release.pub in the system root there is no configured key; an empty file yields an
  // empty string, not nullopt.
  EXPECT_EQ(release::ConfiguredReleaseKey(), std::nullopt);
  // An empty key file is still a key file: the run must refuse, not stop checking.
  testsupport::WriteFile(system / "release.pub", "");
  EXPECT_EQ(release::ConfiguredReleaseKey(), std::string());
  testsupport::WriteFile(system / "release.pub", Maker().PublicKeyText());
  EXPECT_EQ(release::ConfiguredReleaseKey(), Maker().PublicKeyText());
}
