#pragma once
// Read-only access to the Windows registry. On this system the values come
// from SystemConfigDir()/system.reg, a file in the registry editor's export
// format:
//
//   Windows Registry Editor Version 5.00        (or: REGEDIT4)
//
//   [HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion]
//   "ProgramFilesDir"="C:\\Program Files"
//   "Build"=dword:0000001f
//   "Path"=hex(2):25,00,50,00,00,00              (expandable text)
//   "Blob"=hex:41,42,\   (a hex list goes on after a trailing backslash)
//     43
//
// Value data: "text" with the escapes \\ and \"; dword: (8 hex digits);
// hex: (binary); hex(1): text and hex(2): expandable text as bytes (UTF-16LE
// under "Windows Registry Editor Version 5.00", single bytes under REGEDIT4);
// hex(4): a little-endian 32-bit number; "=-" deletes a value and "[-KEY]" a
// key. A hex list may continue on the next line after a trailing backslash.
// Lines starting with ';' are comments. A file that starts with the UTF-16LE
// byte order mark (as the registry editor writes it) is read as UTF-16LE;
// otherwise as UTF-8 when it is valid UTF-8, else as Windows-1252 bytes.
// Texts are returned in Windows-1252; characters outside it become '?'.
// Key paths and value names compare without regard to case; a key exists when
// the file names it or any key below it; a key named more than once holds the
// values of all its sections, the last assignment of a value winning.

#include <cstdint>
#include <string>
#include <variant>

namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// A value of one of the basic types: text (string, expandable string — not
// expanded — or binary data as a text of exactly its bytes) or a 32-bit number
// (a dword, read as a signed number: dword:ffffffff is -1).
using RegistryValue = std::variant<std::string, int32_t>;

// The value `valueName` ("" for the key's default value) of the key `keyPath`
// under `root`; `keyPath` may start with "\\" ("\\Software\\Microsoft\\..."),
// and a trailing "\\" is ignored.
// Throws EOSError when the key cannot be opened, with the code and system text
// of the cause: 2 "The system cannot find the file specified." for a missing
// file or key, 5 "Access is denied." for a file that cannot be read, 1009 "The
// configuration registry database is corrupt." for a file without the export
// header. Throws EOSError 1012 "The configuration registry key could not be
// read." for a missing value, a value of another type (multi-string, 64-bit
// number, ...) or malformed data.
RegistryValue ReadRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName);

// The value as text: a text as it is, a number as its decimal digits.
std::string RegistryValueToText(const RegistryValue& value);

// "ProgramFilesDir" of HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion,
// as text ("C:\\Program Files"). Throws as ReadRegistryValue.
std::string GetProgramFilesDir();

}  // namespace platform
