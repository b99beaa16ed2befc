#pragma once
// The database engine's alias configuration: SystemConfigDir()/aliases.ini.
//
//   ; comment
//   [LOJA]
//   TYPE=FIREBIRD
//   SERVER NAME=/var/lib/corvo/loja.fdb
//
// One [name] section per alias; alias names are compared without regard to
// case. A section's lines are the alias's parameter list.

#include <string>
#include <vector>

namespace platform {

// The parameter lines of the alias `aliasName`, in file order, each exactly as
// written (only the line end, LF or CR LF, removed). Blank lines and lines whose
// first non-blank character is ';' are skipped. A section header is a line that,
// without surrounding blanks, starts with '[' and ends with ']'; the name
// between the brackets is trimmed. When a name has several sections, the first
// one counts. An alias without lines yields an empty list.
// Throws Exception when the file cannot be read or holds no such alias.
std::vector<std::string> ReadAliasParams(const std::string& aliasName);

}  // namespace platform
