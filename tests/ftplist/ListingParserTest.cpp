/*
 * Tests of TIdFTPListItems, the FTP directory-listing reader. Each test builds a list around a
 * fixed clock, sets ListingFormat and feeds raw lines through LoadListing, ParseEntry or
 * DetectListingFormat, then compares the entry fields. The clock is passed in so that year guesses
 * for Unix time-of-day entries, and the two-digit DOS year window, give the same answers whatever
 * day the suite runs. The format has to be set before loading, because parsing follows it, and
 * detection only returns a format for the caller to assign. Unix entries are expected with 999
 * milliseconds and DOS entries with 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "update/ftp/IdFTPList.h"

namespace {

// Every test runs on 15 June 2026 at noon unless it says otherwise.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  // FromParts' result is dereferenced unchecked, so every call here must pass a real date;
  // impossible dates appear only inside the input lines, never among the expected values.
  return *DateTime::FromParts(y, mo, d, h, mi, s, ms);
}
LocalClock FixedClock(DateTime now) {
  // The instant is captured by value, so every call gives the same time and "this year" and "this
  // month" stay fixed through a whole load.
  return [now] { return now; };
}
// The current month is June and the current year 2026: Unix entries dated in a later month fall
// back to 2025, and the DOS two-digit window runs from 1976 to 2075.
const LocalClock kJune2026 = FixedClock(At(2026, 6, 15, 12, 0));

// The format is set before LoadListing because each line is parsed according to it; the clock is
// moved into the list so each test can choose its own "now".
TIdFTPListItems Load(TIdFTPListFormat format, const std::vector<std::string>& lines,
                     LocalClock clock = kJune2026) {
  TIdFTPListItems items(std::move(clock));
  items.ListingFormat = format;
  items.LoadListing(lines);
  return items;
}

// The names come out in the list's order, which is the order of the lines that produced entries.
std::vector<std::string> Names(const TIdFTPListItems& items) {
  std::vector<std::string> names;
  for (const TIdFTPListItem& item : items) names.push_back(item.EntryName);
  return names;
}

// ---------------------------------------------------------------------------
// One line at a time: raw line -> fields.

struct LineCase {
  const char* what;
  TIdFTPListFormat format;
  std::string line;
  TIdDirEntryKind kind;
  int64_t size;
  DateTime modified;
  std::string name;
  // Empty by default, so every case that is not a link also checks that no target was made up.
  std::string target = "";
};

TEST(ListingParser, LinesGiveTheirFields) {
  const LineCase cases[] = {
      {"file, time of day", flfUnix, "-rw-r--r--   1 ftp  ftp   1048576 Mar 15 10:42 Doviru_Mirtel.rar",
       ekFile, 1048576, At(2026, 3, 15, 10, 42, 0, 999), "Doviru_Mirtel.rar"},
      {"folder, year", flfUnix, "drwxr-xr-x   2 ftp  ftp      4096 Nov 30  2005 Arquivos_dlls", ekDirectory,
       4096, At(2005, 11, 30, 0, 0, 0, 999), "Arquivos_dlls"},
      {"link", flfUnix, "lrwxrwxrwx   1 ftp  ftp        11 Jan 02 09:05 atual -> Doviru_Mirtel.rar", ekLink,
       11, At(2026, 1, 2, 9, 5, 0, 999), "atual", "Doviru_Mirtel.rar"},
      {"link without arrow", flfUnix, "lrwxrwxrwx 1 ftp ftp 11 Jan 02 09:05 atual", ekLink, 11,
       At(2026, 1, 2, 9, 5, 0, 999), "atual"},
      {"link target with blanks, split at the first arrow", flfUnix,
       "lrwxrwxrwx 1 a b 3 Jan 02 09:05 x -> a  b -> c", ekLink, 3, At(2026, 1, 2, 9, 5, 0, 999), "x",
       "a b -> c"},
      {"later month goes to last year", flfUnix, "-rw-r--r-- 1 ftp ftp 1 Dec 24 18:00 natal.txt", ekFile, 1,
       At(2025, 12, 24, 18, 0, 0, 999), "natal.txt"},
      {"current month stays, even a later day", flfUnix, "-rw-r--r-- 1 ftp ftp 1 jun 30 08:00 x", ekFile, 1,
       At(2026, 6, 30, 8, 0, 0, 999), "x"},
      {"runs of blanks in a name become one", flfUnix, "-rw-r--r-- 1 ftp ftp 7 Mar 15 2024 Nota   fiscal.txt",
       ekFile, 7, At(2024, 3, 15, 0, 0, 0, 999), "Nota fiscal.txt"},
      {"no name", flfUnix, "-rw-r--r-- 1 ftp ftp 0 Feb 29 2024", ekFile, 0, At(2024, 2, 29, 0, 0, 0, 999),
       ""},
      {"unreadable day, year, size and time read as today, this year, 0", flfUnix,
       "-rw-r--r-- 1 ftp ftp big Mar ?? ?:? x", ekFile, 0, At(2026, 3, 15, 0, 0, 0, 999), "x"},
      {"a hex size is no number", flfUnix, "-rw-r--r-- 1 ftp ftp 0x10 Mar 15 2024 a", ekFile, 0,
       At(2024, 3, 15, 0, 0, 0, 999), "a"},
      {"a size with a hex sign is no number", flfUnix, "-rw-r--r-- 1 ftp ftp $10 Mar 15 2024 a", ekFile, 0,
       At(2024, 3, 15, 0, 0, 0, 999), "a"},
      {"a signed size is no number", flfUnix, "-rw-r--r-- 1 ftp ftp +10 Mar 15 2024 a", ekFile, 0,
       At(2024, 3, 15, 0, 0, 0, 999), "a"},
      {"bytes above 127 kept as they came", flfUnix, "-rw-r--r-- 1 ftp ftp 5 Mar 15 2024 a\xc3\xa7\xe3o\x01",
       ekFile, 5, At(2024, 3, 15, 0, 0, 0, 999), "a\xc3\xa7\xe3o"},
      {"VAX listing read as Unix", flfVax, "-rw-r--r-- 1 ftp ftp 5 Mar 15 2024 a", ekFile, 5,
       At(2024, 3, 15, 0, 0, 0, 999), "a"},

      {"DOS file", flfDos, "03-15-06  10:42AM              1048576 Doviru_Mirtel.rar", ekFile, 1048576,
       At(2006, 3, 15, 10, 42), "Doviru_Mirtel.rar"},
      {"DOS folder", flfDos, "11-30-05  03:05PM       <DIR>          Arquivos_dlls", ekDirectory, 0,
       At(2005, 11, 30, 15, 5), "Arquivos_dlls"},
      {"DOS name keeps inner blanks", flfDos, "11-30-05  03:05PM       <dir>          Meus  Documentos ",
       ekDirectory, 0, At(2005, 11, 30, 15, 5), "Meus  Documentos"},
      {"DOS size with commas", flfDos, "03-15-06  10:42AM            1,048,576 a.rar", ekFile, 1048576,
       At(2006, 3, 15, 10, 42), "a.rar"},
      {"DOS hex size is no number", flfDos, "03-15-06  10:42AM                 0x10 a", ekFile, 0,
       At(2006, 3, 15, 10, 42), "a"},
      {"DOS size with a hex sign is no number", flfDos, "03-15-06  10:42AM                  $1F a", ekFile, 0,
       At(2006, 3, 15, 10, 42), "a"},
      {"DOS 12:00AM is midnight", flfDos, "03-15-06  12:00AM 1 a", ekFile, 1, At(2006, 3, 15, 0, 0), "a"},
      {"DOS 12:00PM is noon", flfDos, "03-15-06  12:00pm 1 a", ekFile, 1, At(2006, 3, 15, 12, 0), "a"},
      {"DOS 00:30PM is no time", flfDos, "03-15-06  00:30PM 1 a", ekFile, 1, DateTime(), "a"},
      {"DOS 13:00AM is no time", flfDos, "03-15-06  13:00AM 1 a", ekFile, 1, DateTime(), "a"},
      {"DOS 24-hour clock with seconds", flfDos, "03-15-06  23:59:58 1 a", ekFile, 1,
       At(2006, 3, 15, 23, 59, 58), "a"},
      {"DOS year 75 lies after the window start", flfDos, "01-02-75  10:00AM 1 a", ekFile, 1,
       At(2075, 1, 2, 10, 0), "a"},
      {"DOS year 76 starts the window", flfDos, "01-02-76  10:00AM 1 a", ekFile, 1, At(1976, 1, 2, 10, 0),
       "a"},
      {"DOS impossible date gives 0", flfDos, "02-30-06  10:00AM 1 a", ekFile, 1, DateTime(), "a"},
      {"DOS garbage date gives 0", flfDos, "ab-cd-ef  10:00AM 1 a", ekFile, 1, DateTime(), "a"},
      {"DOS short line", flfDos, "03-15", ekFile, 0, DateTime(), ""},

      {"bare name", flfNoDetails, "  Doviru Mirtel.rar \t", ekFile, 0, DateTime(), "Doviru Mirtel.rar"},
  };
  // Each case gets a fresh list, so no case sees entries left by another. The ASSERT below returns
  // from the whole test, so a case that yields no entry hides every case after it.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    TIdFTPListItems items = Load(c.format, {c.line});
    ASSERT_EQ(items.Count(), 1);
    const TIdFTPListItem& item = items[0];
    // The raw line is kept byte for byte even where the name drops a control byte or folds blanks,
    // as in the \x01 case.
    EXPECT_EQ(item.RawLine, c.line);
    EXPECT_EQ(item.EntryKind, c.kind);
    EXPECT_EQ(item.EntrySize, c.size);
    // For DOS lines, DateTime() is what an unreadable or impossible date or time gives, whereas a
    // Unix line with an invalid month or date fails the parse, as the next tests show.
    EXPECT_EQ(item.ModifiedAt, c.modified);
    EXPECT_EQ(item.EntryName, c.name);
    EXPECT_EQ(item.LinkTarget, c.target);
  }
}

// After the type letter the mode splits three by three, setuid, setgid and sticky letters
// included: "drwsr-S--T" gives "rws", "r-S" and "--T".
TEST(ListingParser, UnixColumnsFillOwnerGroupRightsAndLinks) {
  TIdFTPListItems items =
      Load(flfUnix, {"drwsr-S--T  12 maria  vendas 4096 Nov 30 2005 a",
                     "-rw-r--r-- 1 ftp 1048576 Mar 15 10:42 no group.rar",
                     "-r 1 o g 2 Mar 15 10:42 short-mode", "-rw-r--r-- 1 ftp 10 Mar 15 10:42 nogroup"});
  ASSERT_EQ(items.Count(), 4);
  EXPECT_EQ(items[0].OwnerRights, "rws");
  EXPECT_EQ(items[0].GroupRights, "r-S");
  EXPECT_EQ(items[0].OtherRights, "--T");
  EXPECT_EQ(items[0].LinkCount, 12);
  EXPECT_EQ(items[0].OwnerColumn, "maria");
  EXPECT_EQ(items[0].GroupColumn, "vendas");

  // Without a group column the owner moves to the group column.
  EXPECT_EQ(items[1].OwnerColumn, "");
  EXPECT_EQ(items[1].GroupColumn, "ftp");
  EXPECT_EQ(items[1].EntrySize, 1048576);
  EXPECT_EQ(items[1].EntryName, "no group.rar");

  // A mode shorter than ten characters fills only what it has: "-r" gives the owner "r" and leaves
  // the group and other rights empty.
  EXPECT_EQ(items[2].OwnerRights, "r");
  EXPECT_EQ(items[2].GroupRights, "");
  EXPECT_EQ(items[2].OtherRights, "");
  EXPECT_EQ(items[3].OwnerColumn, "");
  EXPECT_EQ(items[3].GroupColumn, "ftp");
  EXPECT_EQ(items[3].EntrySize, 10);
  EXPECT_EQ(items[3].EntryName, "nogroup");

  // Nothing parsed: the initial values.
  TIdFTPListItems raw = Load(flfNone, {"whatever"});
  ASSERT_EQ(raw.Count(), 1);
  EXPECT_EQ(raw[0].RawLine, "whatever");
  EXPECT_EQ(raw[0].EntryName, "");
  // With flfNone nothing but RawLine is touched, so the placeholders the item starts with show
  // through: three and eight question marks, no name, kind ekFile.
  EXPECT_EQ(raw[0].OwnerRights, "???");
  EXPECT_EQ(raw[0].OwnerColumn, "????????");
  EXPECT_EQ(raw[0].EntryKind, ekFile);
}

TEST(ListingParser, UnixLinesThatCannotBeReadFail) {
  const char* bad[] = {
      "-rw-r--r-- 1 ftp ftp 7 Sept 15 2024 x",  // only the three-letter English names
      "-rw-r--r-- 1 ftp ftp 7 Mär 15 2024 x",   // localised month
      "-rw-r--r-- 1 ftp ftp 7 Feb 29 2025 x",   // not a leap year
      "-rw-r--r-- 1 ftp ftp 7 Apr 31 2025 x",   // 30-day month
      "-rw-r--r-- 1 ftp ftp 7 Apr 1 24:00 x",   // hour
      "-rw-r--r-- 1 ftp ftp 7 Apr 1 10:60 x",   // minute
      "-rw-r--r-- 1 ftp ftp 7 Apr 0 2025 x",    // day 0
      "-rw-r--r-- 1 ftp ftp 7 Apr 1 0 x",       // year 0
      "-rw-r--r-- 1 ftp Apr 1 10:00",           // too few columns
      "-rw-r--r--",                             //
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    // The list keeps its default format here, and each bad line must raise EIdFTPListParseError
    // straight out of ParseEntry; LoadListing, by contrast, absorbs such failures, as
    // AFailingLineEmptiesWhatCameBefore shows.
    TIdFTPListItems items(kJune2026);
    TIdFTPListItem item;
    item.RawLine = line;
    EXPECT_THROW(items.ParseEntry(item), EIdFTPListParseError);
  }
  TIdFTPListItems unknown(kJune2026);
  unknown.ListingFormat = flfUnknown;
  TIdFTPListItem item;
  item.RawLine = "x";
  try {
    unknown.ParseEntry(item);
    // FAIL() is a fatal gtest failure that returns from the test rather than an exception, so the
    // catch below cannot swallow it; it fires only when ParseEntry returns normally.
    FAIL();
  } catch (const EIdInvalidFTPListingFormat& e) {
    EXPECT_STREQ(e.what(), "Unknown FTP listing format");
  }
  unknown.ListingFormat = flfCustom;
  // flfCustom is refused with the same exception type as flfUnknown.
  EXPECT_THROW(unknown.ParseEntry(item), EIdInvalidFTPListingFormat);
}

// ---------------------------------------------------------------------------
// Detection from the first line.

TEST(ListingParser, DetectsTheLayoutFromTheFirstLine) {
  const struct {
    std::string line;
    TIdFTPListFormat format;
  } cases[] = {
      {"-rw-r--r--   1 ftp  ftp   1048576 Mar 15 10:42 Doviru_Mirtel.rar", flfUnix},
      {"drwxr-xr-x 2 ftp ftp 4096 Nov 30 2005 a", flfUnix},
      {"lrwxrwxrwx", flfUnix},
      // setuid, setgid and sticky bits still make a Unix line
      {"drwxrwxrwt   2 root root 4096 Jun 10 09:00 tmp", flfUnix},
      {"-rwsr-sr-x 1 root root 1 Jun 10 09:00 su", flfUnix},
      {"drwxr-xr-T 1 root root 1 Jun 10 09:00 x", flfUnix},
      {"total 24", flfUnix},
      {"Total of 3 files", flfUnix},
      {"brw-rw----   1 root disk 8, 0 Jun 10 09:00 sda", flfUnknown},  // other type letters
      {"-rw-r--r-", flfUnknown},                                       // too short
      {"-rw-r--r-+ 1 a b 1 Jun 10 09:00 acl", flfUnknown},
      {"ANONYMOUS$DSK:[FTP]", flfVax},
      {"sys$dsk:[000000]", flfVax},
      {"03-15-06  10:42AM              1048576 Doviru_Mirtel.rar", flfDos},
      {"11-30-05  03:05PM       <DIR>          Arquivos_dlls", flfDos},
      {"11-30-05 03:05PM <DIR> Arquivos_dlls", flfUnknown},  // <DIR> outside 25-30
      {"03/15/06  10:42AM                    0 empty.txt", flfDos},
      // A size with thousands separators that reaches into 25-30 is not seen.
      {"03-15-06  10:42AM            1,048,576 Doviru_Mirtel.rar", flfUnknown},
      {"03-15-06  10:42AM              1048576 Doviru_Mirtel.rar", flfDos},
      {"03-15-06  10:42AM                   -1 x", flfUnknown},
      {"03-15-06  10:42AM                 abc x", flfUnknown},
      {"03-15-06  10:42AM                 0x10 x", flfUnknown},
      {"03-15-06  10:42AM                  $10 x", flfUnknown},
      {"03-15", flfUnknown},
      {"Doviru_Mirtel.rar", flfUnknown},
      {"", flfUnknown},
  };
  // Detection returns the format for the caller to assign, so one list serves every case.
  TIdFTPListItems items(kJune2026);
  for (const auto& c : cases) EXPECT_EQ(items.DetectListingFormat(c.line, true), c.format) << c.line;
  EXPECT_EQ(items.DetectListingFormat("-rw-r--r-- 1 a b 1 Jun 10 09:00 x", false), flfNoDetails);
}

// ---------------------------------------------------------------------------
// Whole listings.

TEST(ListingParser, LoadingSkipsTheTotalLineAndBlankLines) {
  // The total line and both blank lines give no entries but still count as lines, which is why
  // "b", from index 4, has ListingLine 4.
  TIdFTPListItems items = Load(flfUnix, {"total 24", "-rw-r--r-- 1 ftp ftp 1 Mar 15 10:42 a", " \t ", "",
                                         "drwxr-xr-x 2 ftp ftp 4096 Nov 30 2005 b"});
  EXPECT_EQ(Names(items), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(items[1].ListingLine, 4);
  // EntryForLine maps a line index back to the entry made from it, or gives nullptr for a line
  // that was skipped.
  EXPECT_EQ(items.EntryForLine(0), nullptr);
  EXPECT_EQ(items.EntryForLine(2), nullptr);
  EXPECT_EQ(items.EntryForLine(4), &items[1]);

  // Only the Unix layout has a total line; elsewhere it is a line like any other.
  TIdFTPListItems bare = Load(flfNoDetails, {"total 24", "a"});
  // Under flfNoDetails "total 24" is kept as a name, inner blank included.
  EXPECT_EQ(Names(bare), (std::vector<std::string>{"total 24", "a"}));

  // Loading again replaces what was there.
  items.LoadListing({"-rw-r--r-- 1 ftp ftp 1 Mar 15 10:42 c"});
  // LoadListing drops the old entries first; an empty listing then leaves none, while the format
  // set earlier stays in place.
  EXPECT_EQ(Names(items), (std::vector<std::string>{"c"}));
  items.LoadListing({});
  EXPECT_EQ(items.Count(), 0);
  EXPECT_EQ(items.ListingFormat, flfUnix);
}

TEST(ListingParser, AFailingLineEmptiesWhatCameBefore) {
  TIdFTPListItems items =
      Load(flfUnix, {"-rw-r--r-- 1 ftp ftp 1 Mar 15 10:42 a", "-rw-r--r-- 1 ftp ftp 1 Sept 15 10:42 b",
                     "-rw-r--r-- 1 ftp ftp 1 Mar 15 10:42 c", "-rw-r--r-- 1 ftp ftp 1 Mar 15 10:42 d"});
  EXPECT_EQ(Names(items), (std::vector<std::string>{"c", "d"}));
  // Each remaining entry still knows its line.
  EXPECT_EQ(items.EntryForLine(0), nullptr);
  EXPECT_EQ(items.EntryForLine(1), nullptr);
  ASSERT_NE(items.EntryForLine(3), nullptr);
  EXPECT_EQ(items.EntryForLine(3)->EntryName, "d");
  EXPECT_EQ(items.EntryForLine(4), nullptr);

  // A failure on the last line leaves an empty list, and an unknown or custom format gives no
  // entries at all rather than throwing out of LoadListing.
  EXPECT_EQ(Load(flfUnix, {"-rw-r--r-- 1 ftp ftp 1 Mar 15 10:42 a", "garbage"}).Count(), 0);
  EXPECT_EQ(Load(flfUnknown, {"a", "b"}).Count(), 0);
  EXPECT_EQ(Load(flfCustom, {"a"}).Count(), 0);
}

TEST(ListingParser, StickyFirstLineKeepsTheListing) {
  const std::vector<std::string> lines = {"drwxrwxrwt   2 root root 4096 Jun 10 09:00 cache",
                                          "-rw-r--r--   1 root root   10 Jun 10 09:00 Doviru_Mirtel.rar"};
  TIdFTPListItems items(kJune2026);
  // The "t" in "drwxrwxrwt" must not stop detection, or this listing, which starts with a sticky
  // folder, would not be read as Unix.
  items.ListingFormat = items.DetectListingFormat(lines[0], true);
  items.LoadListing(lines);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"cache", "Doviru_Mirtel.rar"}));
  EXPECT_EQ(items[0].OtherRights, "rwt");
}

TEST(ListingParser, ReadingOutsideTheEntriesRaisesTheIndexError) {
  TIdFTPListItems items = Load(flfNoDetails, {"a", "b"});
  // Items(i) is the checked accessor: any index outside 0 to Count()-1 raises EListError, whose
  // message carries the index.
  EXPECT_EQ(items.Items(1).EntryName, "b");
  for (int index : {-1, 2, 1000}) {
    try {
      items.Items(index);
      FAIL() << index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(ListingParser, TheClockPlacesTimeOfDayEntriesAndTwoDigitYears) {
  // 1 January: a December entry is from last year, a January one from this year.
  const LocalClock new_year = FixedClock(At(2027, 1, 1, 0, 5));
  TIdFTPListItems unix =
      Load(flfUnix, {"-rw-r--r-- 1 a b 1 Dec 31 23:59 old", "-rw-r--r-- 1 a b 1 Jan 01 00:01 new"}, new_year);
  ASSERT_EQ(unix.Count(), 2);
  EXPECT_EQ(unix[0].ModifiedAt, At(2026, 12, 31, 23, 59, 0, 999));
  EXPECT_EQ(unix[1].ModifiedAt, At(2027, 1, 1, 0, 1, 0, 999));

  // The two-digit window moves with the current year: in 2027, 76 means 2076.
  TIdFTPListItems dos = Load(flfDos, {"01-02-76  10:00AM 1 a", "01-02-77  10:00AM 1 b"}, new_year);
  ASSERT_EQ(dos.Count(), 2);
  // With the clock's year at 2027 the window runs from 1977 to 2076, so 76 becomes 2076 and 77
  // becomes 1977, one year on from the 2026 cases above.
  EXPECT_EQ(dos[0].ModifiedAt, At(2076, 1, 2, 10, 0));
  EXPECT_EQ(dos[1].ModifiedAt, At(1977, 1, 2, 10, 0));
}

}  // namespace
