#pragma once
// Starting another program from a Windows command line, without waiting.

#include <string>
#include <vector>

namespace platform {

// Splits a Windows command line into the program and its arguments.
//
// The program (first item) is taken as CreateProcess does: when the line
// starts with '"', everything up to the next '"' (backslashes are plain
// characters there); otherwise everything up to the first blank or tab.
//
// The arguments follow the rules of the Microsoft C runtime: blanks and tabs
// separate arguments outside quotes; '"' opens and closes a quoted part;
// inside a quoted part "" is a literal '"'; 2n backslashes followed by '"'
// give n backslashes and the quote keeps its meaning, 2n+1 backslashes
// followed by '"' give n backslashes and a literal '"'; backslashes elsewhere
// are plain characters. One exception keeps folder arguments such as ".\\" and
// "C:\\dir\\" whole, as the programs we start read them: an odd run of
// backslashes before a '"' that is the last character of the line, inside a
// quoted part, is kept as written and the quote closes the argument (the
// strict rule would leave an unterminated argument ending in '"').
// Leading and trailing blanks are ignored; "" as an argument gives an empty
// argument. An empty or blank line gives an empty list.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program of `commandLine` (split as above) with its arguments in
// the current folder and returns at once; the program is never waited for and
// never left as a zombie. The program path goes through NativePath (see
// Files.h), so a leading drive letter stands for the root: "C:\\X\\winrar.exe"
// is /X/winrar.exe, and components are found without regard to case. A
// program name without any folder part is looked for in the current folder
// first, then on PATH. `showMode` (1 = shown normally) has no meaning here
// and is ignored. Returns false when the line is empty or the program cannot
// be executed (missing, a folder, not executable).
bool StartProcess(const std::string& commandLine, int showMode);

}  // namespace platform
