#pragma once
// Parser for the reply of LIST: turns the raw lines of a detailed directory
// listing into entries with a name, a kind, a size and a modification time.
//
// Two layouts are recognised from the first line only: the Unix long listing
//   -rw-r--r--   1 ftp  ftp   1048576 Mar 15 10:42 Doviru_Mirtel.rar
// and the MS-DOS / IIS listing
//   03-15-06  10:42AM              1048576 Doviru_Mirtel.rar
// A first line holding "DSK:" (VAX servers) is read with the Unix rules.
//
// Lines are kept byte for byte as received; names are never re-encoded.
// Nothing in here touches the network: the FTP client hands the lines over.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exception.h"

enum TIdFTPListFormat {
  flfNone = 0,       // entries are not parsed; each holds only its raw line
  flfDos = 1,        // MS-DOS / IIS layout
  flfUnix = 2,       // Unix long listing (the default)
  flfVax = 3,        // first line held "DSK:"; read with the Unix rules
  flfNoDetails = 4,  // each line is a bare name
  flfUnknown = 5,    // nothing recognised: every line fails
  flfCustom = 6,     // would need a parsing hook; none exists, so it fails like flfUnknown
};

enum TIdDirEntryKind {
  ekDirectory = 0,
  ekFile = 1,
  ekLink = 2,
};

// Raised by ParseEntry for a format that has no parser. LoadListing catches it.
class EIdInvalidFTPListingFormat : public Exception {
 public:
  EIdInvalidFTPListingFormat() : Exception("Unknown FTP listing format") {}
};

// Raised by ParseEntry for a line that does not fit the Unix layout (too few
// columns, unknown month name, impossible date or time). LoadListing catches it.
class EIdFTPListParseError : public Exception {
 public:
  using Exception::Exception;
};

// One entry of a listing. The initial values are those of an entry that was
// not (or not fully) parsed.
struct TIdFTPListItem {
  std::string RawLine;
  std::string EntryName;
  TIdDirEntryKind EntryKind = ekFile;
  int64_t EntrySize = 0;
  // Local time. Unix entries carry 999 ms (hh:mm:00.999); a DOS date that
  // could not be read leaves DateTime() (the value 0).
  DateTime ModifiedAt;
  // The permission triplets of a Unix line, e.g. "rwx", "r-x", "r-x".
  std::string OwnerRights = "???";
  std::string GroupRights = "???";
  std::string OtherRights = "???";
  int32_t LinkCount = 0;
  std::string OwnerColumn = "????????";
  std::string GroupColumn = "????????";
  std::string LinkTarget;  // for a link, the text after " -> "
  // Index of RawLine in the lines given to LoadListing (-1 when the entry was
  // not made by LoadListing). Entries and lines diverge after a total line, a
  // blank line or a line that failed; this pairs them exactly.
  int ListingLine = -1;
};

class TIdFTPListItems {
 public:
  // `clock` gives today's date and the time of day that Unix entries without
  // a year and two-digit DOS years are placed against.
  explicit TIdFTPListItems(LocalClock clock = DateTime::Now);

  // How LoadListing reads the lines; set it from DetectListingFormat first.
  TIdFTPListFormat ListingFormat = flfUnix;

  // The layout that `line` (normally the first line of a listing) shows.
  // With details false the answer is flfNoDetails. Never throws.
  TIdFTPListFormat DetectListingFormat(const std::string& line, bool details) const;

  // Rebuilds the collection from `lines` with ListingFormat. Blank lines (only
  // spaces and tabs) make no entry; with flfUnix a first line starting with
  // "total" makes none either. A line that fails to parse empties the whole
  // collection and loading goes on with the next line. Never throws.
  void LoadListing(const std::vector<std::string>& lines);

  // Fills the fields of `item` from its RawLine with ListingFormat. Throws
  // EIdInvalidFTPListingFormat (flfUnknown, flfCustom) or EIdFTPListParseError.
  void ParseEntry(TIdFTPListItem& item) const;

  int Count() const { return static_cast<int>(items_.size()); }
  // Throws EListError "List index out of bounds (%d)" outside 0..Count()-1.
  const TIdFTPListItem& Items(int index) const;
  const TIdFTPListItem& operator[](int index) const { return Items(index); }
  void Clear() { items_.clear(); }

  // The entry made from line `line` of the last LoadListing, or nullptr when
  // that line made none (total line, blank line, failed or emptied).
  const TIdFTPListItem* EntryForLine(int line) const;

  std::vector<TIdFTPListItem>::const_iterator begin() const { return items_.begin(); }
  std::vector<TIdFTPListItem>::const_iterator end() const { return items_.end(); }

 private:
  void ParseEntryAt(TIdFTPListItem& item, const DateTime::Parts& today) const;

  LocalClock clock_;
  std::vector<TIdFTPListItem> items_;
};
