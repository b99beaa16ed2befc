#include "platform/Files.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(NativePath, ResolvesWindowsPathsWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir / "Sys_Info.ini", "x");
  WriteFile(dir / "work" / "Doviru_Mirtel.exe", "x");
  WriteFile(dir / "Program Files" / "WinRAR" / "WinRAR.exe", "x");
  fs::create_directories(dir / "work" / "Sub");
  ScopedCurrentDir cwd(dir / "work");
  const std::string root = dir.path().string();  // absolute, written with '/'

  struct Case {
    std::string windows;
    fs::path native;
  } cases[] = {
      {"Doviru_Mirtel.exe", "Doviru_Mirtel.exe"},
      {".\\doviru_mirtel.EXE", "./Doviru_Mirtel.exe"},
      {"..\\SYS_INFO.INI", "../Sys_Info.ini"},
      {"sub\\new.txt", "Sub/new.txt"},             // missing last component kept as written
      {"missing\\SUB\\x", "missing/SUB/x"},        // nothing below a missing folder is looked up
      {".\\", "./"},
      {"", ""},
      {"C:" + root + "\\program files\\winrar\\winrar.exe", root + "/Program Files/WinRAR/WinRAR.exe"},
      {"\\" + root.substr(1) + "\\PROGRAM FILES", root + "/Program Files"},
      {"c:\\", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::NativePath(c.windows), c.native) << c.windows;
}

TEST(NativePath, PrefersTheExactNameAndThenTheFirstInByteOrder) {
  TempDir dir;
  WriteFile(dir / "b.TXT", "1");
  WriteFile(dir / "B.txt", "2");
  WriteFile(dir / "b.txt", "3");
  ScopedCurrentDir cwd(dir.path());
  EXPECT_EQ(platform::NativePath("b.txt"), "b.txt");
  EXPECT_EQ(platform::NativePath("B.TXT"), "B.txt");  // "B.txt" < "b.TXT" < "b.txt"
}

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
  } cases[] = {{"file.TXT", true}, {".\\File.txt", true}, {"folder", false}, {"LINK", true},
               {"dangling", false}, {"nothing", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(platform::FileExists(c.path), c.exists) << c.path;
}
