/*
 * Exercises the file layer that maps Windows-style paths onto a case-sensitive POSIX file system:
 * path resolution, existence checks, line reading, wildcard search, modification dates, copying,
 * deleting and replacement through temporary files. Most tests make a temporary folder, change
 * into it with a scoped current directory, and pass relative Windows paths, so every call goes
 * through the same lookup the program uses. Replacement files write to a hidden sibling that
 * replaces the target on Commit and is removed if abandoned, which is why several tests count the
 * folder's entries.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;
using testsupport::WriteFile;

// Each backslash-separated part is looked up without regard to case inside a folder that exists. A
// drive letter is dropped, so the rest is taken from the file system root, and "c:\" becomes "/".
TEST(NativePath, ResolvesWindowsPathsWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir / "Sys_Info.ini", "x");
  WriteFile(dir / "work" / "Doviru_Mirtel.exe", "x");
  WriteFile(dir / "Program Files" / "WinRAR" / "WinRAR.exe", "x");
  fs::create_directories(dir / "work" / "Sub");
  ScopedCurrentDir cwd(dir / "work");
  const std::string root = dir.path().string();  // absolute, written with '/'

  // In "sub\new.txt" the folder resolves to the existing "Sub", while the file that does not exist
  // yet keeps the caller's spelling, so a new file gets the name as written.
  struct Case {
    std::string windows;
    fs::path native;
  } cases[] = {
      {"Doviru_Mirtel.exe", "Doviru_Mirtel.exe"},
      {".\\doviru_mirtel.EXE", "./Doviru_Mirtel.exe"},
      {"..\\SYS_INFO.INI", "../Sys_Info.ini"},
      {"sub\\new.txt", "Sub/new.txt"},       // missing last component kept as written
      {"missing\\SUB\\x", "missing/SUB/x"},  // nothing below a missing folder is looked up
      {".\\", "./"},
      {"", ""},
      {"C:" + root + "\\program files\\winrar\\winrar.exe", root + "/Program Files/WinRAR/WinRAR.exe"},
      {"\\" + root.substr(1) + "\\PROGRAM FILES", root + "/Program Files"},
      {"c:\\", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::NativePath(c.windows), c.native) << c.windows;
}

// When names differ only by case, an exact match wins. Otherwise the first in byte order is taken,
// and uppercase letters sort before lowercase, so "B.TXT" picks "B.txt".
TEST(NativePath, PrefersTheExactNameAndThenTheFirstInByteOrder) {
  TempDir dir;
  WriteFile(dir / "b.TXT", "1");
  WriteFile(dir / "B.txt", "2");
  WriteFile(dir / "b.txt", "3");
  ScopedCurrentDir cwd(dir.path());
  EXPECT_EQ(platform::NativePath("b.txt"), "b.txt");
  EXPECT_EQ(platform::NativePath("B.TXT"), "B.txt");  // "B.txt" < "b.TXT" < "b.txt"
}

// Symbolic links are followed, so a link to a file counts and a dangling link does not. Folders
// never count, and an empty path gives false.
TEST(FileExists, CountsFilesAndLinksToFilesButNotFolders) {
  TempDir dir;
  WriteFile(dir / "File.txt", "x");
  fs::create_directories(dir / "Folder");
  fs::create_symlink(dir / "File.txt", dir / "link");
  fs::create_symlink(dir / "gone", dir / "dangling");
  ScopedCurrentDir cwd(dir.path());
  struct Case {
    const char* path;
    bool exists;
  } cases[] = {{"file.TXT", true},  {".\\File.txt", true}, {"folder", false}, {"LINK", true},
               {"dangling", false}, {"nothing", false},    {"", false}};
  for (const auto& c : cases) EXPECT_EQ(platform::FileExists(c.path), c.exists) << c.path;
}

// ReadFileLines returns 0 or the errno of the failure and empties the output vector first, so
// stale contents never survive a failed read. Both "\r\n" and "\n" end a line, and a last line
// without a line end is kept.
TEST(ReadFileLines, GivesTheLinesOrWhyTheFileCouldNotBeRead) {
  TempDir dir;
  WriteFile(dir / "lines.txt", "one\r\ntwo\n\nthree");
  fs::create_directories(dir / "folder");
  std::vector<std::string> lines = {"stale"};
  EXPECT_EQ(platform::ReadFileLines(dir / "lines.txt", lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));

  const struct {
    const char* name;
    int error;
  } failures[] = {{"missing.txt", ENOENT}, {"folder", EISDIR}, {"lines.txt/below", ENOTDIR}};
  // "lines.txt/below" asks for a child of a regular file, which gives ENOTDIR rather than ENOENT.
  for (const auto& f : failures) {
    lines = {"stale"};
    EXPECT_EQ(platform::ReadFileLines(dir / f.name, lines), f.error) << f.name;
    EXPECT_TRUE(lines.empty()) << f.name;
  }
  // Native paths are taken as written: no case-insensitive lookup.
  EXPECT_TRUE(platform::NativeFileExists(dir / "lines.txt"));
  EXPECT_FALSE(platform::NativeFileExists(dir / "LINES.TXT"));
  EXPECT_FALSE(platform::NativeFileExists(dir / "folder"));
}

// Matching ignores case, and "*.exe" needs the name to end exactly in ".exe". An empty mask
// matches nothing, yet "*" matches the empty name.
TEST(MatchesWildcard, FollowsTheWindowsRules) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"SCRIPT_ERRO_DT_07-12-2026_HR_23-05-10 M-LOJA.TXT", "SCRIPT_ERRO*.*", true},
      {"script_erro_a.txt", "SCRIPT_ERRO*.*", true},
      {"SCRIPT_ERRO_x", "SCRIPT_ERRO*.*", true},  // no dot: ".*" may match nothing
      {"SCRIPT_ERR", "SCRIPT_ERRO*.*", false},
      {"xSCRIPT_ERRO", "SCRIPT_ERRO*.*", false},
      {"Doviru_Mirtel.EXE", "*.exe", true},
      {"Doviru_Mirtel.exe.bak", "*.exe", false},
      {"a.exe", "?.exe", true},
      {"ab.exe", "?.exe", false},
      {"noext", "*.*", true},
      {".", "*.*", true},
      {"abcabd", "*abd", true},  // a star that must back off
      {"x", "", false},
      {"", "*", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::MatchesWildcard(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

namespace {

// Gathers every entry of a search into a map from name to attributes. It can also hand back
// FindFirst's result, so a caller can tell "no match" from "no folder".
std::map<std::string, int> SearchAll(const std::string& pattern, int attr, int* firstResult = nullptr) {
  std::map<std::string, int> found;
  platform::FileSearch search;
  platform::SearchRec rec;
  int result = search.FindFirst(pattern, attr, rec);
  if (firstResult != nullptr) *firstResult = result;
  while (result == platform::kSearchOk) {
    found[rec.Name] = rec.Attr;
    result = search.FindNext(rec);
  }
  // A search that found something must end with kErrorNoMoreFiles. One that found nothing may end
  // with whatever FindFirst returned.
  EXPECT_TRUE(result == platform::kErrorNoMoreFiles || found.empty());
  return found;
}

}  // namespace

// A plain file matches any attribute mask, while folders and dot-prefixed hidden entries need
// their bits set in the mask.
TEST(FileSearch, AttributeMaskSelectsFoldersAndHiddenEntries) {
  TempDir dir;
  WriteFile(dir / "SCRIPT_ERRO_b.txt", "1");
  WriteFile(dir / "script_erro_A.txt", "22");
  WriteFile(dir / ".hidden.txt", "");
  WriteFile(dir / "other.txt", "");
  fs::create_directories(dir / "SCRIPT_ERRO_x");
  ScopedCurrentDir cwd(dir.path());

  using M = std::map<std::string, int>;
  const int file = platform::faArchive, folder = platform::faDirectory;
  EXPECT_EQ(SearchAll("SCRIPT_ERRO*.*", platform::faAnyFile),
            (M{{"SCRIPT_ERRO_b.txt", file}, {"script_erro_A.txt", file}, {"SCRIPT_ERRO_x", folder}}))
      << "mask 63 lists everything, folders like files";
  // Hidden and folder entries need their bits; plain files always match.
  EXPECT_EQ(SearchAll("SCRIPT_ERRO*.*", 0), (M{{"SCRIPT_ERRO_b.txt", file}, {"script_erro_A.txt", file}}));
  EXPECT_EQ(SearchAll("script_erro*.*", platform::faDirectory),
            (M{{"SCRIPT_ERRO_b.txt", file}, {"script_erro_A.txt", file}, {"SCRIPT_ERRO_x", folder}}));
  EXPECT_EQ(SearchAll("*.txt", 0),
            (M{{"SCRIPT_ERRO_b.txt", file}, {"script_erro_A.txt", file}, {"other.txt", file}}));
  EXPECT_EQ(SearchAll("*.txt", platform::faHidden).count(".hidden.txt"), 1u);
  // "." and ".." are entries of a search, as on Windows.
  const M all = SearchAll(".\\*", platform::faAnyFile);
  EXPECT_EQ(all.count("."), 1u);
  EXPECT_EQ(all.count(".."), 1u);
  // Seven entries: the two dot entries, four files including the hidden one, and the folder.
  EXPECT_EQ(all.size(), 7u);
  // The folder part goes through the Windows path rules.
  EXPECT_EQ(SearchAll("..\\" + dir.path().filename().string() + "\\OTHER.*", 0), (M{{"other.txt", file}}));
}

// A missing folder gives kErrorPathNotFound, and an existing folder with no match gives
// kErrorFileNotFound. A search that was never started answers FindNext with kErrorNoMoreFiles.
TEST(FileSearch, ReportsNothingFoundAndMissingFolders) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  int first = -1;
  EXPECT_TRUE(SearchAll("SCRIPT_ERRO*.*", platform::faAnyFile, &first).empty());
  EXPECT_EQ(first, platform::kErrorFileNotFound);
  EXPECT_TRUE(SearchAll("missing\\*.*", platform::faAnyFile, &first).empty());
  EXPECT_EQ(first, platform::kErrorPathNotFound);
  platform::FileSearch idle;
  platform::SearchRec rec;
  EXPECT_EQ(idle.FindNext(rec), platform::kErrorNoMoreFiles);
}

// Size is in bytes. Time comes back equal to the local time that was just set on the file.
TEST(FileSearch, EntryCarriesSizeAndLocalModificationTime) {
  TempDir dir;
  WriteFile(dir / "data.bin", "12345");
  ScopedCurrentDir cwd(dir.path());
  const DateTime when = *DateTime::FromParts(2026, 12, 7, 10, 15, 59);
  platform::SetFileModifiedAt("DATA.BIN", when);
  platform::FileSearch search;
  platform::SearchRec rec;
  ASSERT_EQ(search.FindFirst("*.bin", 0, rec), platform::kSearchOk);
  EXPECT_EQ(rec.Size, 5);
  EXPECT_EQ(rec.Time, when);
}

// Times are set and read as local time, so a conversion that used one UTC offset for every date
// would fail on one side of a summer-time change. A missing file gives nullopt when read, but an
// EOSError naming the path when its date is set.
TEST(FileDates, SetAndGetRoundTripInLocalTime) {
  TempDir dir;
  WriteFile(dir / "Doviru_Mirtel.exe", "x");
  ScopedCurrentDir cwd(dir.path());
  // Dates on both sides of a summer-time change in zones that have one, and
  // a millisecond part, which the file system keeps.
  for (const DateTime when :
       {*DateTime::FromParts(2026, 12, 7, 23, 5, 10, 250), *DateTime::FromParts(2026, 7, 1, 0, 0),
        *DateTime::FromParts(1999, 1, 31, 12, 0, 1)}) {
    platform::SetFileModifiedAt(".\\doviru_mirtel.exe", when);
    EXPECT_EQ(platform::FileModifiedAt("Doviru_Mirtel.exe"), when);
  }
  EXPECT_EQ(platform::FileModifiedAt("missing.exe"), std::nullopt);
  try {
    platform::SetFileModifiedAt("missing.exe", DateTime::Now());
    FAIL() << "no error for a missing file";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find("missing.exe"), std::string::npos) << e.Message();
  }
}

// The target's time is read before and after, so any change that reached through the link would
// show as a different time.
TEST(FileDates, SettingTheDateOfALinkLeavesItsTargetAlone) {
  TempDir dir;
  WriteFile(dir / "target.txt", "x");
  fs::create_symlink(dir / "target.txt", dir / "link.txt");
  ScopedCurrentDir cwd(dir.path());
  const auto before = platform::FileModifiedAt("target.txt");
  platform::SetFileModifiedAt("link.txt", *DateTime::FromParts(2001, 1, 1));
  EXPECT_EQ(platform::FileModifiedAt("target.txt"), before);
}

// When the third argument is true, CopyFile refuses a target that already exists. The target is
// found without regard to case, so a name that differs only in case counts as existing. The copy
// gets the source's modification time.
TEST(CopyFile, CopiesContentsAndDateAndRefusesAnExistingTarget) {
  TempDir dir;
  WriteFile(dir / "Doviru_Mirtel.exe", "new program");
  ScopedCurrentDir cwd(dir.path());
  const DateTime when = *DateTime::FromParts(2026, 1, 2, 3, 4, 5);
  platform::SetFileModifiedAt("Doviru_Mirtel.exe", when);

  ASSERT_TRUE(platform::CopyFile("doviru_mirtel.exe", "Doviru_Mirtel.old", true));
  EXPECT_EQ(testsupport::ReadFile(dir / "Doviru_Mirtel.old"), "new program");
  EXPECT_EQ(platform::FileModifiedAt("Doviru_Mirtel.old"), when);

  WriteFile(dir / "Doviru_Mirtel.exe", "newer program");
  EXPECT_FALSE(platform::CopyFile("Doviru_Mirtel.exe", "DOVIRU_MIRTEL.OLD", true));  // same file, other case
  EXPECT_EQ(testsupport::ReadFile(dir / "Doviru_Mirtel.old"), "new program");
  EXPECT_TRUE(platform::CopyFile("Doviru_Mirtel.exe", "Doviru_Mirtel.old", false));
  EXPECT_EQ(testsupport::ReadFile(dir / "Doviru_Mirtel.old"), "newer program");

  // A copy from a missing source leaves no empty target behind.
  EXPECT_FALSE(platform::CopyFile("missing.exe", "copy.exe", true));
  EXPECT_FALSE(fs::exists(dir / "copy.exe"));
}

// A link or a dangling link at the target counts as an existing file when copying is refused. When
// overwriting, the link itself is replaced by a regular file, and the file it pointed to is never
// written or created.
TEST(CopyFile, NeverWritesThroughASymbolicLink) {
  TempDir dir;
  WriteFile(dir / "src.txt", "payload");
  WriteFile(dir / "victim.txt", "keep me");
  fs::create_symlink(dir / "victim.txt", dir / "link.txt");
  fs::create_symlink(dir / "nowhere.txt", dir / "dangling.txt");
  ScopedCurrentDir cwd(dir.path());
  EXPECT_FALSE(platform::CopyFile("src.txt", "link.txt", true));
  EXPECT_FALSE(platform::CopyFile("src.txt", "dangling.txt", true));
  EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
  EXPECT_TRUE(platform::CopyFile("src.txt", "link.txt", false));  // replaces the link itself
  EXPECT_EQ(testsupport::ReadFile(dir / "victim.txt"), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(testsupport::ReadFile(dir / "link.txt"), "payload");
}

// The name is resolved without regard to case. A link is removed rather than its target, a second
// attempt returns false, and folders are refused.
TEST(DeleteFile, RemovesFilesAndLinksButNotFolders) {
  TempDir dir;
  WriteFile(dir / "Doviru_Mirtel.rar", "x");
  WriteFile(dir / "victim.txt", "keep me");
  fs::create_symlink(dir / "victim.txt", dir / "link.txt");
  fs::create_directories(dir / "Folder");
  ScopedCurrentDir cwd(dir.path());
  EXPECT_TRUE(platform::DeleteFile("doviru_mirtel.RAR"));
  EXPECT_FALSE(fs::exists(dir / "Doviru_Mirtel.rar"));
  EXPECT_FALSE(platform::DeleteFile("Doviru_Mirtel.rar"));
  EXPECT_TRUE(platform::DeleteFile("link.txt"));
  EXPECT_TRUE(fs::exists(dir / "victim.txt"));
  EXPECT_FALSE(platform::DeleteFile("Folder"));
  EXPECT_TRUE(fs::is_directory(dir / "Folder"));
}

// The target keeps its old contents until Commit. The temporary is a hidden sibling named from the
// resolved name, and the destructor removes it when Commit never ran.
TEST(ReplacementFile, OldFileStaysUntilCommitAndLinksAreReplacedNotFollowed) {
  TempDir dir;
  WriteFile(dir / "Doviru_Mirtel.rar", "old archive");
  WriteFile(dir / "victim.txt", "keep me");
  fs::create_symlink(dir / "victim.txt", dir / "LEIAME.txt");
  ScopedCurrentDir cwd(dir.path());
  {
    platform::ReplacementFile file(".\\doviru_mirtel.RAR");
    file.Write("new ");
    EXPECT_EQ(testsupport::ReadFile(dir / "Doviru_Mirtel.rar"), "old archive");
    EXPECT_EQ(file.TemporaryPath().filename().string().rfind(".Doviru_Mirtel.rar.", 0), 0u);
    // Abandoned without Commit, as after a broken transfer.
  }
  EXPECT_EQ(testsupport::ReadFile(dir / "Doviru_Mirtel.rar"), "old archive");
  // Three entries remain: the archive, victim.txt and the link, so the abandoned temporary is
  // gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);

  platform::SaveToFile("Doviru_Mirtel.rar", "new archive");
  EXPECT_EQ(testsupport::ReadFile(dir / "Doviru_Mirtel.rar"), "new archive");
  platform::SaveToFile("LEIAME.txt", "downloaded");
  EXPECT_EQ(testsupport::ReadFile(dir / "victim.txt"), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "LEIAME.txt"));
  EXPECT_EQ(testsupport::ReadFile(dir / "LEIAME.txt"), "downloaded");
}

// A missing folder raises EFCreateError, whose message quotes the path as the caller wrote it,
// backslash included. Replacing a folder raises EOSError. Afterwards the folder holds only
// "Folder".
TEST(ReplacementFile, FailuresNameTheFileAndLeaveNoTemporaryBehind) {
  TempDir dir;
  fs::create_directories(dir / "Folder");
  ScopedCurrentDir cwd(dir.path());
  try {
    platform::SaveToFile("missing\\SCRIPT_ERRO_DT_x.TXT", "x");
    FAIL() << "created a file in a missing folder";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(
        e.Message(),
        "Cannot create file \"missing\\SCRIPT_ERRO_DT_x.TXT\". The system cannot find the path specified.");
  }
  EXPECT_THROW(platform::SaveToFile("folder", "x"), EOSError);  // a folder is not replaced
  EXPECT_TRUE(fs::is_directory(dir / "Folder"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Each file is closed before the batch commits, and a Write after Close throws. Commit works only
// once, and a replacement dropped without Commit leaves no file, so only a.txt and b.txt remain.
TEST(ReplacementFile, ABatchIsClosedFlushedOnceAndCommittedTogether) {
  TempDir dir;
  WriteFile(dir / "a.txt", "old a");
  ScopedCurrentDir cwd(dir.path());
  std::vector<std::unique_ptr<platform::ReplacementFile>> batch;
  for (const char* name : {"a.txt", "b.txt", "dropped.txt"}) {
    batch.push_back(std::make_unique<platform::ReplacementFile>(name));
    batch.back()->Write(std::string("new ") + name);
    batch.back()->Close();  // no descriptor held while the batch waits
  }
  EXPECT_THROW(batch[0]->Write("late"), EOSError);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.txt"), "old a");
  ASSERT_TRUE(platform::SyncFileSystemOf(".\\."));
  batch[0]->Commit(platform::ReplacementFile::Durability::Deferred);
  batch[1]->Commit(platform::ReplacementFile::Durability::Flush);
  EXPECT_THROW(batch[1]->Commit(), EOSError);  // once only
  batch.pop_back();                            // never committed: nothing of it stays
  platform::SyncFolderOf(".\\a.txt");
  EXPECT_EQ(testsupport::ReadFile(dir / "a.txt"), "new a.txt");
  EXPECT_EQ(testsupport::ReadFile(dir / "b.txt"), "new b.txt");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The child makes a replacement and leaves through _exit, which skips destructors, so its
// temporary stays just as one left by a killed process would. RemoveStaleReplacements must remove
// only that one and keep the look-alike names and the folder.
TEST(ReplacementFile, OnlyTheTemporaryFilesOfReplacementsThatNeverCompletedAreRemoved) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  WriteFile(dir / "dados.bin", "old");
  // Names that only look like ours, and a folder named like one of ours.
  const std::vector<std::string> others = {".dados.bin.backup", ".dados.bin.corvo-12345",
                                           ".dados.bin.corvo-1234567", "dados.bin.corvo-abc123",
                                           ".corvo-abc123"};
  for (const auto& name : others) WriteFile(dir / name, "not ours");
  fs::create_directories(dir / ".pasta.corvo-abc123");
  // A process that dies between the start of a replacement and its Commit,
  // without running any destructor, as when it is killed.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::ReplacementFile file(".\\dados.bin");
    file.Write("partial");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Eight entries: the target, five look-alike files, the look-alike folder and the child's
  // temporary.
  ASSERT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 8);

  EXPECT_EQ(platform::RemoveStaleReplacements("."), 1);
  // A missing folder counts as zero removals, not as an error.
  EXPECT_EQ(platform::RemoveStaleReplacements(".\\missing"), 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "dados.bin"), "old");
  for (const auto& name : others) EXPECT_EQ(testsupport::ReadFile(dir / name), "not ours") << name;
  EXPECT_TRUE(fs::is_directory(dir / ".pasta.corvo-abc123"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 7);
}
