// libFuzzer target for the listing parser: any bytes, split into lines, must
// load without a crash, a sanitizer report or a hang, and the collection must
// keep its basic promises. `tools/fuzz listing` runs it; the normal build
// replays its seeds (tests/fuzz/FuzzSeedsTest.cpp).
//
// Input layout: byte 0 picks the format (0-6 as TIdFTPListFormat, 7 and above
// detect it from the first line as the client does); bytes 1-2 move the
// clock up to 65535 days from 1 January 1990; the rest is the listing,
// lines separated by "\n" (a "\r" before it stays in the line, as some
// servers send it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "tests/fuzz/FuzzSupport.h"
#include "update/ftp/IdFTPList.h"

namespace {

using fuzzsupport::Check;

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int format = data[0];
  const DateTime now = DateTime::FromMilliseconds((*DateTime::FromParts(1990, 1, 1, 12)).Milliseconds() +
                                                  int64_t(data[1] | data[2] << 8) * 86400000);
  const std::string body(reinterpret_cast<const char*>(data + 3), size - 3);

  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    lines.push_back(body.substr(start, end - start));
    start = end + 1;
  }

  TIdFTPListItems items([now] { return now; });
  items.ListingFormat =
      format < 7 ? static_cast<TIdFTPListFormat>(format) : items.DetectListingFormat(lines[0], format != 7);
  items.LoadListing(lines);

  Check(items.Count() <= static_cast<int>(lines.size()));
  for (int i = 0; i < items.Count(); ++i) {
    const TIdFTPListItem& item = items[i];
    Check(!IsBlank(item.RawLine));
    if (items.ListingFormat == flfUnix || items.ListingFormat == flfVax)
      Check(item.ModifiedAt.Decode().millisecond == 999);
    if (item.EntryKind != ekLink) Check(item.LinkTarget.empty());
    Check(item.EntryName.size() <= item.RawLine.size());
    Check(item.ListingLine >= 0 && lines[static_cast<size_t>(item.ListingLine)] == item.RawLine);
    Check(items.EntryForLine(item.ListingLine) == &item);
  }
  try {
    items.Items(items.Count());
    Check(false);
  } catch (const EListError&) {
  }
  return 0;
}
