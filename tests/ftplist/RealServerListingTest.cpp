// A listing produced by a real FTP server (pyftpdlib) over a real connection,
// for a folder whose files, times and modes this test sets itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "tests/support/TestSupport.h"
#include "update/ftp/IdFTPList.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// The entry's time as the server lists it: local time, whole minutes, with
// the 999 ms every Unix entry carries.
DateTime ListedTime(time_t t, bool with_time_of_day) {
  std::tm local{};
  localtime_r(&t, &local);
  return *DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              with_time_of_day ? local.tm_hour : 0, with_time_of_day ? local.tm_min : 0, 0,
                              999);
}

void SetModified(const fs::path& path, time_t t) {
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

time_t LocalTime(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

std::vector<std::string> SplitCrLf(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find("\r\n", start);
    if (end == std::string::npos) end = data.size();
    lines.push_back(data.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(ListingFromRealServer, PyftpdlibListingParsesToTheFolderContents) {
  TempDir dir;
  const fs::path root = dir / "Tarmelo";
  const time_t now = time(nullptr);
  const time_t recent = now - 2 * 24 * 3600;

  // Sorted first by the server, with the sticky bit: the listing starts with
  // "drwxrwxrwt" and must still be read as Unix.
  fs::create_directories(root / "Arquivos_dlls");
  fs::permissions(root / "Arquivos_dlls", fs::perms::all | fs::perms::sticky_bit);
  SetModified(root / "Arquivos_dlls", LocalTime(2005, 11, 30, 0, 0));
  testsupport::WriteFile(root / "Doviru_Mirtel.rar", std::string(1234, 'r'));
  SetModified(root / "Doviru_Mirtel.rar", recent);
  testsupport::WriteFile(root / "Nota fiscal 2026.txt", "nf");
  SetModified(root / "Nota fiscal 2026.txt", LocalTime(2024, 2, 29, 15, 30));
  testsupport::WriteFile(root / "a\xc3\xa7\xc3\xa3o.txt", "utf8");  // "ação.txt" as the server sends it
  SetModified(root / "a\xc3\xa7\xc3\xa3o.txt", recent);
  fs::create_symlink("Doviru_Mirtel.rar", root / "atual");
  SetModified(root / "atual", recent);

  const fs::path out = dir / "list.txt";
  // Beside this source file, wherever the test runs from.
  const std::string script = (testsupport::SourceDir() / "tests/ftplist/list_with_pyftpdlib.py").string();
  ASSERT_EQ(testsupport::RunCommand({"/usr/bin/python3", script, root.string(), out.string()}), 0);
  const std::vector<std::string> lines = SplitCrLf(testsupport::ReadFile(out));
  ASSERT_EQ(lines.size(), 5u);

  TIdFTPListItems items;  // the real clock, as the updater runs
  items.ListingFormat = items.DetectListingFormat(lines[0], true);
  ASSERT_EQ(items.ListingFormat, flfUnix) << lines[0];
  items.LoadListing(lines);
  ASSERT_EQ(items.Count(), 5);

  struct Expected {
    TIdDirEntryKind kind;
    int64_t size;  // -1: not checked
    DateTime modified;
    std::string target;
  };
  const std::map<std::string, Expected> expected = {
      {"Arquivos_dlls", {ekDirectory, -1, ListedTime(LocalTime(2005, 11, 30, 0, 0), false), ""}},
      {"Doviru_Mirtel.rar", {ekFile, 1234, ListedTime(recent, true), ""}},
      {"Nota fiscal 2026.txt", {ekFile, 2, ListedTime(LocalTime(2024, 2, 29, 15, 30), false), ""}},
      {"a\xc3\xa7\xc3\xa3o.txt", {ekFile, 4, ListedTime(recent, true), ""}},
      {"atual", {ekLink, 17, ListedTime(recent, true), "Doviru_Mirtel.rar"}},
  };
  for (int i = 0; i < items.Count(); ++i) {
    const TIdFTPListItem& item = items[i];
    SCOPED_TRACE(item.RawLine);
    EXPECT_EQ(item.RawLine, lines[static_cast<size_t>(i)]);
    auto it = expected.find(item.EntryName);
    ASSERT_NE(it, expected.end()) << item.EntryName;
    EXPECT_EQ(item.EntryKind, it->second.kind);
    if (it->second.size >= 0) {
      EXPECT_EQ(item.EntrySize, it->second.size);
    }
    EXPECT_EQ(item.ModifiedAt, it->second.modified);
    EXPECT_EQ(item.LinkTarget, it->second.target);
  }
  EXPECT_EQ(items[0].EntryName, "Arquivos_dlls");
  EXPECT_EQ(items[0].OtherRights, "rwt");
}

}  // namespace
