#pragma once
// The file system as the program sees it: Windows-style paths, file
// existence, directory search, modification dates, copy, delete and sleep.
//
// Paths in the program are written the Windows way (".\\name",
// "..\\Sys_Info.INI", "C:\\Program Files\\winrar\\winrar.exe"). NativePath turns
// them into paths of this system:
//   - '\\' separates components ('/' is accepted too);
//   - a leading drive letter ("C:") stands for the root "/", so "C:\\X\\y" is
//     "/X/y" and a path starting with "\\" is rooted at "/" as well; a drive
//     letter without a separator after it ("C:x") is rooted the same way;
//   - every component that does not exist with the exact case written is
//     looked up without regard to case (ASCII letters) in its parent folder, as
//     the Windows file system would; when several entries differ only in
//     case, the first in byte order is taken; a component that is not found at
//     all is kept as written (and so are the components after it);
//   - "." and ".." are kept as they are; names are bytes, not re-encoded.
// Every other function of this header takes its path through NativePath.

#include <filesystem>
#include <string>

namespace platform {

// The native path for `windowsPath`; a relative path stays relative to the
// current folder. An empty text gives an empty path. Never throws.
std::filesystem::path NativePath(const std::string& windowsPath);

// True when `windowsPath` names an existing file: a folder does not count, a
// symbolic link counts when it leads to something that is not a folder.
bool FileExists(const std::string& windowsPath);

}  // namespace platform
