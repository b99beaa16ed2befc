/*
 * Reads registry values from a .reg export file instead of a live registry. The fixture points
 * CORVOUPDATE_SYSTEM_ROOT at a temporary folder, and each test writes system.reg there before
 * calling ReadRegistryValue or GetProgramFilesDir. A successful read is compared as a
 * RegistryValue holding either text or an int32_t. A failed read is checked through the code and
 * message of the EOSError it throws. Together the tests pin down the file format, how key and
 * value names are matched, and which error code each kind of failure gives.
 */
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

using platform::ReadRegistryValue;
using platform::RegistryRoot;
using platform::RegistryValue;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Starts with a backslash and differs in case from the key lines in the exports, so every lookup
// through it also checks that matching ignores a leading separator and letter case.
constexpr const char* kCurrentVersion = "\\Software\\Microsoft\\Windows\\CurrentVersion";

// UTF-16LE with the byte order mark, as the registry editor saves its exports.
std::string Utf16Le(const std::string& ascii) {
  // A byte order mark, then each character followed by a zero byte. This is valid UTF-16LE only
  // for ASCII input, which is all the tests pass.
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Returns 0 when the read succeeds and the EOSError code when it throws; exceptions of any other
// type pass through to the test. When text is given, it receives the error message.
int ErrorCodeOf(RegistryRoot root, const std::string& key, const std::string& name,
                std::string* text = nullptr) {
  try {
    ReadRegistryValue(root, key, name);
  } catch (const EOSError& e) {
    if (text != nullptr) *text = e.Message();
    return e.ErrorCode();
  }
  return 0;
}

// dir_ must be declared before env_ because members are built in declaration order and env_ reads
// dir_.path(). They are destroyed in reverse order, so env_ goes first.
class Registry : public ::testing::Test {
 protected:
  TempDir dir_;
  testsupport::ScopedEnv env_{"CORVOUPDATE_SYSTEM_ROOT", dir_.path().string()};
};

}  // namespace

// Besides the value types, this checks that a value with the same name under the Run subkey or
// under the current-user root is never picked.
TEST_F(Registry, ReadsEveryBasicTypeOfTheExportFormat) {
  WriteFile(dir_ / "system.reg",
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "; exported for the tests\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
            "\"ProgramFilesDir\"=\"C:\\\\Program Files (x86)\"\r\n"
            "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
            "\"Accented\"=\"Atualização\"\r\n"
            "\"Build\"=dword:ffffffff\r\n"
            "\"Small\"=hex(4):2a,00,00,00\r\n"
            "\"Expand\"=hex(2):25,00,50,00,46,00,25,00,\\\r\n"
            "  5c,00,78,00,00,00\r\n"
            "\"Blob\"=hex:41,00,\\\r\n    42\r\n"
            "\"Empty\"=hex:\r\n"
            "@=\"default\"\r\n"
            "\"Multi\"=hex(7):41,00,00,00,00,00\r\n"
            "\"Wide\"=hex(b):01,00,00,00,00,00,00,00\r\n"
            "\"BadDword\"=dword:12x\r\n"
            "\"Unclosed\"=\"abc\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
            "\"ProgramFilesDir\"=\"not this key\"\r\n"
            "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
            "\"ProgramFilesDir\"=\"not this root\"\r\n");
  struct Case {
    const char* name;
    RegistryValue value;
  } cases[] = {
      {"ProgramFilesDir", std::string("C:\\Program Files (x86)")},
      {"programfilesdir", std::string("C:\\Program Files (x86)")},
      {"Quoted", std::string("say \"hi\"")},
      {"Accented", std::string("Atualiza\xe7\xe3o")},  // Windows-1252 out
      {"Build", int32_t{-1}},
      {"Small", int32_t{42}},
      {"Expand", std::string("%PF%\\x")},  // not expanded, NUL terminator dropped
      {"Blob", std::string("A\0B", 3)},    // exactly its bytes
      {"Empty", std::string()},
      {"", std::string("default")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::LocalMachine, kCurrentVersion, c.name), c.value) << c.name;
  }
  // A key path with no leading backslash, a trailing backslash and lower case still finds the same
  // key.
  EXPECT_EQ(ReadRegistryValue(RegistryRoot::LocalMachine, "software\\microsoft\\windows\\currentversion\\",
                              "ProgramFilesDir"),
            RegistryValue(std::string("C:\\Program Files (x86)")));
  EXPECT_EQ(platform::GetProgramFilesDir(), "C:\\Program Files (x86)");

  // Other types, missing values and malformed data: 1012.
  for (const char* name : {"Multi", "Wide", "BadDword", "Unclosed", "Missing"}) {
    std::string message;
    // All five causes give the same code and message, so a caller cannot tell a missing value from
    // a malformed or unsupported one.
    EXPECT_EQ(ErrorCodeOf(RegistryRoot::LocalMachine, kCurrentVersion, name, &message), 1012) << name;
    EXPECT_EQ(message, "The configuration registry key could not be read.");
  }
}

TEST_F(Registry, UnicodeAndAnsiExportsDecodeExpandableTextByTheirFormat) {
  WriteFile(dir_ / "system.reg",
            Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
                    "\"ProgramFilesDir\"=hex(2):43,00,3a,00,5c,00,50,00,00,00\r\n"));
  // In the UTF-16 export, hex(2) data is decoded as UTF-16 and its terminator is dropped.
  EXPECT_EQ(platform::GetProgramFilesDir(), "C:\\P");

  WriteFile(dir_ / "system.reg",
            "REGEDIT4\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
            "\"ProgramFilesDir\"=hex(2):43,3a,5c,e7,00\n"
            "\"Count\"=dword:00000010\n");
  // In the ANSI export, the same type is taken byte by byte, so a byte above 0x7F comes back
  // unchanged.
  EXPECT_EQ(platform::GetProgramFilesDir(), "C:\\\xe7");
  // A dword is read as hex and shown in decimal: 00000010 gives 16.
  EXPECT_EQ(
      platform::RegistryValueToText(ReadRegistryValue(RegistryRoot::LocalMachine, kCurrentVersion, "Count")),
      "16");
}

TEST_F(Registry, KeyThatCannotBeOpenedGivesTheSystemTextOfItsCause) {
  std::string message;
  // No system.reg in the folder at all gives code 2.
  EXPECT_EQ(ErrorCodeOf(RegistryRoot::LocalMachine, kCurrentVersion, "ProgramFilesDir", &message), 2);
  EXPECT_EQ(message, "The system cannot find the file specified.");

  WriteFile(dir_ / "system.reg", "not an export\n[HKEY_LOCAL_MACHINE\\Software]\n");
  // A first line that is not a known export header makes the whole file unreadable as code 1009,
  // even though a key line follows it.
  EXPECT_EQ(ErrorCodeOf(RegistryRoot::LocalMachine, "Software", ""), 1009);

  WriteFile(dir_ / "system.reg",
            "REGEDIT4\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Gone]\n\"A\"=\"1\"\n"
            "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\n");
  // A key that only has keys below it exists (its value is what is missing).
  EXPECT_EQ(ErrorCodeOf(RegistryRoot::LocalMachine, kCurrentVersion, "ProgramFilesDir"), 1012);
  // A prefix of an existing key name does not match that key.
  EXPECT_EQ(ErrorCodeOf(RegistryRoot::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVer", "X"), 2);
  EXPECT_EQ(ErrorCodeOf(RegistryRoot::CurrentUser, kCurrentVersion, "ProgramFilesDir"), 2);
  // The [-...] line removes a key declared earlier in the file, together with its values.
  EXPECT_EQ(ErrorCodeOf(RegistryRoot::LocalMachine, "Software\\Gone", "A"), 2);  // deleted key
}

TEST_F(Registry, MalformedLinesSpoilOnlyThemselves) {
  WriteFile(dir_ / "system.reg",
            "REGEDIT4\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
            "\"ProgramFilesDir\"=\"C:\\\\Arquivos de Programas\"\n"
            "garbage without equals\n"
            "\"NoValue\"\n"
            "\"BadHex\"=hex:4g,00\n"
            "\"Trailing\"=\"text\" junk\n"
            "\"Dangling\"=hex:41,\\\n"  // a key line never continues a hex list
            "[HKEY_NOWHERE\\Software]\n"
            "\"ProgramFilesDir\"=\"unknown root\"\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\n"  // no closing bracket
            "\"ProgramFilesDir\"=\"under a broken key line\"\n");
  // The valid value is still found despite the broken lines after it. The sections with an unknown
  // root or an unclosed bracket are not taken as this key, so they cannot override it.
  EXPECT_EQ(platform::GetProgramFilesDir(), "C:\\Arquivos de Programas");
  for (const char* name : {"NoValue", "BadHex", "Trailing", "Dangling"}) {
    EXPECT_EQ(ErrorCodeOf(RegistryRoot::LocalMachine, kCurrentVersion, name), 1012) << name;
  }
}
