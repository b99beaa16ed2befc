#pragma once
// What an update run does with each line of the product folder's listing:
// which lines stand for files, which of those differ from the local copy at
// minute resolution, and which names may never be written here.

#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "update/ftp/IdFTPList.h"

// States of a listing line in the run's tree (indices of the state images).
inline constexpr int kStateNone = -1;        // a "total" or blank line: no image
inline constexpr int kStateCurrent = 1;      // green: current, or downloaded and stamped
inline constexpr int kStateDownloading = 3;  // orange: being downloaded
inline constexpr int kStateDiffers = 4;      // red: to be downloaded, or failed

// The folder entry of the product folder that is never downloaded (exact,
// case-sensitive name).
inline constexpr const char* kDllFolderName = "Arquivos_dlls";

// The last blank-separated word of a listing line: the line trimmed, the text
// from its last blank (at most 1000 characters), trimmed again. A line
// without a blank gives the whole trimmed line.
std::string LastWord(const std::string& line);

// Why `name` may not be written into the working folder, or the empty text
// when it may: a name that is empty, "." or "..", or holds "/", "\", ":", a
// NUL or another control character (codes below 32 and 127) is refused, so a
// listing can neither leave the folder nor make a name the local file system
// reads differently.
std::string UnsafeNameReason(const std::string& name);

// True when the file `name` of the working folder must be fetched: its local
// modification time (today at 00:00, by `clock`, when no such file exists; a
// folder of that name does not count) and `listedAt` give different
// platform::MinuteText texts with the settings `fs`. Always false for
// kDllFolderName.
bool NeedsDownload(const std::string& name, DateTime listedAt, const platform::FormatSettings& fs,
                   const LocalClock& clock = DateTime::Now);

// One listing line and what the run does with it.
struct PlannedLine {
  std::string RawLine;
  // The entry parsed from this very line, or nullptr (a "total" or blank
  // line, a line that could not be read). Points into the entries given to
  // PlanUpdate.
  const TIdFTPListItem* Entry = nullptr;
  // The name requested from the server and written here: the entry's
  // EntryName (names with blanks stay whole), or LastWord of the line when
  // the line has no entry.
  std::string Name;
  // The state the comparison gives the line (kStateNone, kStateCurrent or
  // kStateDiffers).
  int State = kStateNone;
  // True when the line is to be fetched (a file or link that differs).
  bool Download = false;
  // Non-empty when the line is an error of its own: the listing line could
  // not be read, or the name is unsafe. Such a line has kStateDiffers, is
  // never fetched and sets the run's error flag.
  std::string Error;
};

// The comparison pass over `lines` (the raw listing) and `entries` (parsed
// from exactly those lines): one PlannedLine per line, in order. Folders are
// current (never fetched); kDllFolderName is current; a file or link is
// fetched when NeedsDownload says so. The release's signature files
// (release::kChecksumsFile, release::kSignatureFile) are current too: they
// are read by the run, never written into the site folder. Pure but for the local file dates.
std::vector<PlannedLine> PlanUpdate(const std::vector<std::string>& lines, const TIdFTPListItems& entries,
                                    const platform::FormatSettings& fs,
                                    const LocalClock& clock = DateTime::Now);
