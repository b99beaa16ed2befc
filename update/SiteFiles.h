#pragma once
// The files the site check looks for: the site information file
// "Sys_Info.INI" (here or in the parent folder) and WinRAR under the Program
// Files folder.

#include <string>

// "Sys_Info.INI" when that file exists in the working folder, otherwise
// "..\Sys_Info.INI" (whether or not that one exists; the caller checks it and
// names it in its message).
std::string SiteFileName();

// The database alias held by the first line of the site file: its characters
// 15 to 44 (30 characters from the 15th, fewer when the line is shorter),
// with blanks and control characters trimmed from both ends. A line shorter
// than 15 characters gives the empty alias.
std::string SiteAliasFromLine(const std::string& firstLine);

// SiteAliasFromLine of the first line of `windowsPath` (an empty file gives
// the empty alias). Throws EOSError when the file cannot be read.
std::string ReadSiteAlias(const std::string& windowsPath);

// Where WinRAR is expected under `winRarBase`: winRarBase + "\winrar\winrar.exe".
std::string WinRarPath(const std::string& winRarBase);

// The part of `winRarBase` before its first "(", trimmed: "C:\Program Files
// (x86)" gives "C:\Program Files"; a folder without "(" gives the empty text.
std::string WinRarFallbackBase(const std::string& winRarBase);

// The WinRAR folder to use for the Program Files folder `programFilesDir`:
// itself when WinRarPath of it exists, otherwise WinRarFallbackBase of it
// (the caller checks that WinRarPath of the result exists).
std::string FindWinRarBase(const std::string& programFilesDir);
