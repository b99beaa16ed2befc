#include "update/UpdatePlan.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "update/ReleaseSignature.h"

std::string LastWord(const std::string& line) {
  const std::string trimmed = text::Trim(line);
  const size_t space = trimmed.rfind(' ');
  const size_t start = space == std::string::npos ? 0 : space;
  return text::Trim(std::string_view(trimmed).substr(start, 1000));
}

std::string UnsafeNameReason(const std::string& name) {
  if (name.empty() || name == "." || name == "..")
    return "The listed name \"" + name + "\" is not a file name; it was not downloaded.";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c == ':')
      return "The listed name \"" + name + "\" holds a folder or drive separator; it was not downloaded.";
    if (c < 32 || c == 127)
      return "The listed name \"" + name + "\" holds a control character; it was not downloaded.";
  }
  return {};
}

bool NeedsDownload(const std::string& name, DateTime listedAt, const platform::FormatSettings& fs,
                   const LocalClock& clock) {
  if (name == kDllFolderName) return false;
  const std::string local = ".\\" + name;
  // A folder of that name never counts as the local copy.
  const DateTime localAt =
      platform::FileExists(local) ? platform::FileModifiedAt(local).value_or(DateTime()) : clock().DateOnly();
  return platform::MinuteText(localAt, fs) != platform::MinuteText(listedAt, fs);
}

namespace {

// Lines that carry no file: blank lines, and the "total <blocks>" line a Unix
// listing starts with. They are shown but get no state.
bool IsFillerLine(const std::string& line, size_t index) {
  if (line.find_first_not_of(" \t") == std::string::npos) return true;
  return index == 0 && text::StartsWith(line, "total");
}

}  // namespace

std::vector<PlannedLine> PlanUpdate(const std::vector<std::string>& lines, const TIdFTPListItems& entries,
                                    const platform::FormatSettings& fs, const LocalClock& clock) {
  std::vector<PlannedLine> plan;
  plan.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    PlannedLine p;
    p.RawLine = lines[i];
    p.Entry = entries.EntryForLine(static_cast<int>(i));
    if (!p.Entry) {
      p.Name = LastWord(lines[i]);
      if (!IsFillerLine(lines[i], i)) {
        // A line we cannot read may stand for a file we would miss: the run
        // must not end as a success.
        p.State = kStateDiffers;
        p.Error = "The listing line \"" + lines[i] + "\" could not be read.";
      }
    } else {
      p.Name = p.Entry->EntryName;
      if (p.Entry->EntryKind == ekDirectory || p.Name == kDllFolderName ||
          p.Name == release::kChecksumsFile || p.Name == release::kSignatureFile) {
        p.State = kStateCurrent;
      } else if (std::string reason = UnsafeNameReason(p.Name); !reason.empty()) {
        p.State = kStateDiffers;
        p.Error = std::move(reason);
      } else {
        p.Download = NeedsDownload(p.Name, p.Entry->ModifiedAt, fs, clock);
        p.State = p.Download ? kStateDiffers : kStateCurrent;
      }
    }
    plan.push_back(std::move(p));
  }
  return plan;
}
