// The pure parts of the update run: atualiza.cfg, Sys_Info.INI, the WinRAR
// folder, the listing plan (freshness at minute resolution, folders, unsafe
// names, lines that carry no file) and the WinRAR command line.

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "update/ExecutableSwap.h"
#include "update/SiteFiles.h"
#include "update/UpdatePlan.h"
#include "update/UpdateSettings.h"

namespace fs = std::filesystem;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Builds a DateTime from its parts and dereferences the optional result, so every call here must
// name a real date. Seconds default to zero, so listing times can be written to the minute.
DateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
  return *DateTime::FromParts(y, mo, d, h, mi, s);
}

// Sets the file's modified time so a freshness case compares against a known local stamp instead
// of the moment the file was written.
void Stamp(const fs::path& path, DateTime when) { platform::SetFileModifiedAt(path.string(), when); }

// Parses a listing the way the run does: the layout is detected from the first line alone, which
// must exist, then every line is loaded. The clock is fixed at 2026-12-12 12:00, so parsing does
// not depend on the day the test runs.
TIdFTPListItems Parse(const std::vector<std::string>& lines) {
  TIdFTPListItems items([] { return At(2026, 12, 12, 12, 0); });
  items.ListingFormat = items.DetectListingFormat(lines.front(), true);
  items.LoadListing(lines);
  return items;
}

}  // namespace

// Host is kept exactly as written, blanks included. Only a third line equal to FALSE in any letter
// case, with no blanks, turns passive mode off. A fourth line selects the alternate password
// column when it is non-empty, even if it holds a single blank. A missing or empty fourth line
// keeps the first column. Leading blanks before the port are accepted, as "  990" shows.
TEST(UpdateSettings, LinesOfTheSettingsFile) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string host;
    int port;
    bool passive;
    std::string column;
  };
  const Case cases[] = {
      {"four lines",
       {" ftp.example.com ", "2121", "FALSE", "x"},
       " ftp.example.com ",
       2121,
       false,
       "senha_ftp2"},
      {"lower-case false", {"h", "21", "false"}, "h", 21, false, "senha_ftp"},
      {"mixed case", {"h", "21", "FaLsE", ""}, "h", 21, false, "senha_ftp"},
      {"blank before FALSE", {"h", "21", " FALSE"}, "h", 21, true, "senha_ftp"},
      {"blank after FALSE", {"h", "21", "FALSE "}, "h", 21, true, "senha_ftp"},
      {"empty third line", {"h", "21", ""}, "h", 21, true, "senha_ftp"},
      {"only two lines", {"h", "  990"}, "h", 990, true, "senha_ftp"},
      {"a blank fourth line", {"h", "21", "TRUE", " "}, "h", 21, true, "senha_ftp2"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's name, since all cases share one test.
    SCOPED_TRACE(c.name);
    const UpdateSettings s = ParseUpdateSettings(c.lines);
    EXPECT_EQ(s.Host, c.host);
    EXPECT_EQ(s.Port, c.port);
    EXPECT_EQ(s.Passive, c.passive);
    EXPECT_EQ(s.PasswordColumn(), c.column);
  }
}

// Unlike leading blanks, a trailing blank, empty text, letters or an inner blank all make parsing
// throw EConvertError. The message quotes the port text exactly as it was written.
TEST(UpdateSettings, PortMustBeAWholeInteger) {
  for (const char* port : {"21 ", "", "x21", "21x", "2 1"}) {
    SCOPED_TRACE(port);
    try {
      ParseUpdateSettings({"h", port, ""});
      // Reached only when no exception was thrown.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + port + "' is not a valid integer value");
    }
  }
}

TEST(UpdateSettings, FileAbsentOrWithAnyLineEnds) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  // No settings file exists in the fresh current folder, so every value comes from the defaults:
  // the maker's host, port 21, passive mode and the first password column.
  const UpdateSettings defaults = ReadUpdateSettings();
  EXPECT_EQ(defaults.Host, kMakerFtpHost);
  EXPECT_EQ(defaults.Port, 21);
  EXPECT_TRUE(defaults.Passive);
  EXPECT_EQ(defaults.PasswordColumn(), "senha_ftp");

  // Written on Windows (CR LF), found without regard to case, lines after the
  // fourth ignored.
  WriteFile(dir / "ATUALIZA.CFG", "127.0.0.1\r\n2121\r\nfalse\r\n\r\nignored\r\n");
  // The upper-case file name is still found. The empty fourth line keeps the first column, and the
  // fifth line is never read.
  const UpdateSettings s = ReadUpdateSettings();
  EXPECT_EQ(s.Host, "127.0.0.1");
  EXPECT_EQ(s.Port, 2121);
  EXPECT_FALSE(s.Passive);
  EXPECT_EQ(s.PasswordColumn(), "senha_ftp");
}

// The alias is the text from character 15 on, at most 30 characters, trimmed of blanks and tabs.
// "Nome da Loja: " is exactly 14 characters, so the alias starts right after it. A line of 14
// characters or fewer gives an empty alias. With 14 digits, 30 A and BEYOND, the result is only
// the 30 A.
TEST(SiteFiles, AliasIsCharacters15To44Trimmed) {
  const struct {
    std::string line, alias;
  } cases[] = {
      {"Nome da Loja: DEMOLOJA                      Loja de demonstracao", "DEMOLOJA"},
      {"12345678901234MYSITE" + std::string(24, ' '), "MYSITE"},
      {"short line", ""},
      {"12345678901234", ""},
      {"12345678901234X", "X"},
      {"12345678901234" + std::string(30, 'A') + "BEYOND", std::string(30, 'A')},
      {"12345678901234  two words  \t", "two words"},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteAliasFromLine(c.line), c.alias) << c.line;
}

// A Sys_Info.INI in the current folder wins over the parent's, matched without regard to case.
// Otherwise the parent path is answered even when no file exists there yet. The alias comes from
// the first line: an empty file gives an empty alias, and a missing file throws EOSError.
TEST(SiteFiles, SiteFileHereOrInTheParentFolder) {
  TempDir dir;
  fs::create_directories(dir / "site");
  ScopedCurrentDir cwd(dir / "site");
  EXPECT_EQ(SiteFileName(), "..\\Sys_Info.INI");
  WriteFile(dir / "Sys_Info.INI", "Nome da Loja: PARENT\r\nsecond line\r\n");
  EXPECT_EQ(SiteFileName(), "..\\Sys_Info.INI");
  EXPECT_EQ(ReadSiteAlias(SiteFileName()), "PARENT");
  WriteFile(dir / "site" / "sys_info.ini", "Nome da Loja: HERE");
  EXPECT_EQ(SiteFileName(), "Sys_Info.INI");
  EXPECT_EQ(ReadSiteAlias(SiteFileName()), "HERE");
  WriteFile(dir / "site" / "sys_info.ini", "");
  EXPECT_EQ(ReadSiteAlias(SiteFileName()), "");
  EXPECT_THROW(ReadSiteAlias("missing.ini"), EOSError);
}

// The fallback base is the folder with its " (x86)" suffix removed. It is empty when there is no
// suffix, or when nothing comes before it.
TEST(SiteFiles, WinRarFolderWithTheBracketFallback) {
  EXPECT_EQ(WinRarFallbackBase("C:\\Program Files (x86)"), "C:\\Program Files");
  EXPECT_EQ(WinRarFallbackBase("C:\\Program Files"), "");
  EXPECT_EQ(WinRarFallbackBase("(x86)"), "");

  TempDir dir;
  // The base carries a drive prefix, as a Windows Program Files path would. The expectations show
  // the lookup still reaches the folder created under the temporary directory.
  const std::string base = "C:" + (dir / "Program Files").string();
  WriteFile(dir / "Program Files" / "WinRAR" / "WinRAR.exe", "#!");
  // The base is answered when WinRAR\WinRAR.exe lies below it. The x86 form falls back to the
  // plain base. A folder holding neither gives empty.
  EXPECT_EQ(FindWinRarBase(base), base);
  EXPECT_EQ(FindWinRarBase(base + " (x86)"), base);
  EXPECT_EQ(FindWinRarBase("C:" + dir.path().string()), "");
}

TEST(UpdatePlan, LastWordOfAListingLine) {
  // The name is whatever follows the last blank, with a trailing CR, blanks and tabs removed. A
  // name with spaces therefore yields only its last part.
  EXPECT_EQ(LastWord("-rw-r--r-- 1 ftp ftp 5 Mar 15 10:42 Doviru_Mirtel.rar\r"), "Doviru_Mirtel.rar");
  EXPECT_EQ(LastWord("-rw-r--r-- 1 ftp ftp 5 Mar 15 10:42 nome com espaco.txt"), "espaco.txt");
  EXPECT_EQ(LastWord("  single\t"), "single");
  EXPECT_EQ(LastWord(""), "");
  EXPECT_EQ(LastWord("a " + std::string(1200, 'x')).size(), 999u);  // 1000 from the blank, then trimmed
}

TEST(UpdatePlan, UnsafeNamesAreRefused) {
  // Accepted names may hold inner blanks, runs of dots other than . and .., and non-ASCII bytes.
  for (const char* name : {"Doviru_Mirtel.exe", "nome com espaco.txt", "...", "a.b.c", "\xe7\xe3o.txt"})
    EXPECT_EQ(UnsafeNameReason(name), "") << name;
  // Refused: empty, . and .., slashes, backslashes, a drive colon, CR, LF, NUL, tab and DEL. The
  // three-argument string constructor keeps the embedded NUL that a C string would cut off.
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "../x", "a\\b", "C:x", "/etc/passwd", "a\rb", "a\nb",
                                std::string("a\0b", 3), "a\tb", "a\x7f"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(UnsafeNameReason(name), "");
  }
}

// The local file is stamped 10:15:59 and compared by minute only. Listings of 10:15 and 10:15:01
// count as current; 10:16 and 10:14:59 do not, so any different minute, earlier or later, triggers
// a download.
TEST(UpdatePlan, FreshnessAtMinuteResolution) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  WriteFile(dir / "file.txt", "x");
  Stamp(dir / "file.txt", At(2026, 11, 20, 10, 15, 59));
  fs::create_directories(dir / "pasta");
  const platform::FormatSettings fs;
  // Fixes today at 2026-12-12, so a missing file or a folder compares as 2026-12-12 00:00. A
  // listing at exactly that minute is not fetched; 00:01 or the day before is. "arquivos_dlls"
  // does not match the Arquivos_dlls case, so it is fetched like any other name.
  const LocalClock today = [] { return At(2026, 12, 12, 15, 30, 10); };
  const struct {
    const char* name;
    DateTime listed;
    bool download;
  } cases[] = {
      {"file.txt", At(2026, 11, 20, 10, 15), false},
      {"file.txt", At(2026, 11, 20, 10, 15, 1), false},
      {"file.txt", At(2026, 11, 20, 10, 16), true},
      {"file.txt", At(2026, 11, 20, 10, 14, 59), true},
      {"FILE.TXT", At(2026, 11, 20, 10, 15), false},   // found as Windows would
      {"missing.txt", At(2026, 12, 12, 0, 0), false},  // missing counts as today 00:00
      {"missing.txt", At(2026, 12, 12, 0, 1), true},
      {"pasta", At(2026, 12, 12, 0, 0), false},  // a folder is not a local file
      {"pasta", At(2026, 12, 11, 0, 0), true},
      {"Arquivos_dlls", At(2020, 1, 1, 0, 0), false},
      {"arquivos_dlls", At(2020, 1, 1, 0, 0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeedsDownload(c.name, c.listed, fs, today), c.download);
  }
}

// A blank line and the "total" line carry no entry, yet each plan line must still point to the
// entry parsed from that same line. The file is stamped 10:42:30, so its 10:42 listing is current.
TEST(UpdatePlan, EachLineIsJudgedByTheEntryOfThatVeryLine) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  WriteFile(dir / "atual.txt", "x");
  Stamp(dir / "atual.txt", At(2026, 11, 20, 10, 42, 30));
  const std::vector<std::string> lines = {
      "total 24",
      "-rw-r--r--   1 ftp ftp     5 Nov 20 10:42 atual.txt",
      "",
      "drwxr-xr-x   2 ftp ftp  4096 Nov 20 10:42 extras",
      "drwxr-xr-x   2 ftp ftp  4096 Nov 20 10:42 Arquivos_dlls",
      "-rw-r--r--   1 ftp ftp     5 Nov 20 10:43 nome com espaco.txt",
      "-rw-r--r--   1 ftp ftp     5 Nov 20 10:43 ..",
      "-rw-r--r--   1 ftp ftp     5 Nov 20 10:43 a\\b",
      "lrwxrwxrwx   1 ftp ftp     9 Nov 20 10:43 atalho -> atual.txt",
  };
  // Listed folders count as current and are never fetched. The name with blanks comes whole from
  // its entry rather than from its last word. ".." and "a\b" are refused with an error. The link
  // is named by its own name and fetched.
  const TIdFTPListItems entries = Parse(lines);
  const std::vector<PlannedLine> plan = PlanUpdate(lines, entries, platform::FormatSettings{});
  // There is one plan line per listing line, blank ones included, so indices line up with the
  // expected table.
  ASSERT_EQ(plan.size(), lines.size());

  const struct {
    const char* name;
    int state;
    bool download;
    bool error;
  } expected[] = {
      {"24", kStateNone, false, false},
      {"atual.txt", kStateCurrent, false, false},
      {"", kStateNone, false, false},
      {"extras", kStateCurrent, false, false},
      {"Arquivos_dlls", kStateCurrent, false, false},
      {"nome com espaco.txt", kStateDiffers, true, false},
      {"..", kStateDiffers, false, true},
      {"a\\b", kStateDiffers, false, true},
      {"atalho", kStateDiffers, true, false},
  };
  for (size_t i = 0; i < plan.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(plan[i].RawLine, lines[i]);
    EXPECT_EQ(plan[i].Name, expected[i].name);
    EXPECT_EQ(plan[i].State, expected[i].state);
    EXPECT_EQ(plan[i].Download, expected[i].download);
    EXPECT_EQ(!plan[i].Error.empty(), expected[i].error) << plan[i].Error;
    // Lines with no file have no entry, so the entry check applies only where one exists.
    if (plan[i].Entry) {
      EXPECT_EQ(plan[i].Entry->RawLine, lines[i]);
    }
  }
}

TEST(UpdatePlan, ALineThatCannotBeReadIsAnError) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  // An unknown layout yields no entries at all: every line is an error.
  const std::vector<std::string> unknown = {"Doviru_Mirtel.rar 1048576 bytes", "LEIAME.txt 10 bytes"};
  // Every line's error text must quote the raw line, so the operator can see which line could not
  // be read.
  for (const PlannedLine& p : PlanUpdate(unknown, Parse(unknown), platform::FormatSettings{})) {
    EXPECT_EQ(p.State, kStateDiffers) << p.RawLine;
    EXPECT_FALSE(p.Download);
    EXPECT_NE(p.Error.find(p.RawLine), std::string::npos);
  }
  // A Unix line with an impossible date in the middle of a listing.
  const std::vector<std::string> broken = {"-rw-r--r-- 1 ftp ftp 5 Nov 20 10:42 a.txt",
                                           "-rw-r--r-- 1 ftp ftp 5 Foo 99 10:42 b.txt"};
  const std::vector<PlannedLine> plan = PlanUpdate(broken, Parse(broken), platform::FormatSettings{});
  EXPECT_FALSE(plan[1].Error.empty());
  EXPECT_FALSE(plan[1].Download);
}

TEST(ExecutableSwap, WinRarCommandLine) {
  // Extraction with overwrite (x -o+) takes only *.exe files from the archive named after the
  // executable with .rar. It unpacks into the executable's folder, written with a trailing
  // backslash; a bare name unpacks into ".\". An empty base leaves the WinRAR path starting at the
  // backslash.
  EXPECT_EQ(ExecutableSwap::WinRarCommandLine("C:\\Program Files", "Doviru_Mirtel.exe"),
            "\"C:\\Program Files\\winrar\\WinRAR.exe\" x -o+ Doviru_Mirtel.rar *.exe \".\\\"");
  EXPECT_EQ(ExecutableSwap::WinRarCommandLine("", "bin\\Doviru_Mirtel.exe"),
            "\"\\winrar\\WinRAR.exe\" x -o+ Doviru_Mirtel.rar *.exe \"bin\\\"");
  // A drive prefix with no backslash still counts as the folder part.
  EXPECT_EQ(ExecutableSwap::FolderPart("C:Doviru_Mirtel.exe"), "C:");
}
