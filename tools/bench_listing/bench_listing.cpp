// Lines per second that the listing parser loads, for Unix and DOS listings
// of 10,000 and 100,000 lines. The two sizes show whether loading stays
// linear: lines per second should not fall with the larger listing.
//
//   bench_listing [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "update/ftp/IdFTPList.h"

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A mix like a real product folder: files and folders, recent entries with a
// time of day and older ones with a year, a few names with blanks and links.
std::vector<std::string> UnixListing(int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count) + 1);
  lines.push_back("total " + std::to_string(count * 4));
  char buf[200];
  for (int i = 0; i < count; ++i) {
    const char* month = kMonths[i % 12];
    const int day = i % 28 + 1;
    if (i % 10 == 0) {
      std::snprintf(buf, sizeof buf, "drwxr-xr-x   2 ftp      ftp          4096 %s %2d  2005 Pasta_%06d",
                    month, day, i);
    } else if (i % 25 == 0) {
      std::snprintf(buf, sizeof buf,
                    "lrwxrwxrwx   1 ftp      ftp            17 %s %2d %02d:%02d atual_%06d -> "
                    "Doviru_Mirtel.rar",
                    month, day, i % 24, i % 60, i);
    } else if (i % 2 == 0) {
      std::snprintf(buf, sizeof buf, "-rw-r--r--   1 ftp      ftp      %8d %s %2d %02d:%02d Arquivo %06d.dat",
                    i * 37 % 10000000, month, day, i % 24, i % 60, i);
    } else {
      std::snprintf(buf, sizeof buf, "-rw-r--r--   1 ftp      ftp      %8d %s %2d  2019 Doviru_%06d.dll",
                    i * 53 % 10000000, month, day, i);
    }
    lines.emplace_back(buf);
  }
  return lines;
}

std::vector<std::string> DosListing(int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  char buf[200];
  for (int i = 0; i < count; ++i) {
    const int month = i % 12 + 1, day = i % 28 + 1, year = i % 30, hour = i % 12 + 1, minute = i % 60;
    const char* ampm = i % 3 ? "PM" : "AM";
    if (i % 10 == 0) {
      std::snprintf(buf, sizeof buf, "%02d-%02d-%02d  %02d:%02d%s       <DIR>          Pasta %06d", month,
                    day, year, hour, minute, ampm, i);
    } else {
      std::snprintf(buf, sizeof buf, "%02d-%02d-%02d  %02d:%02d%s %20d Arquivo %06d.dat", month, day, year,
                    hour, minute, ampm, i * 37 % 10000000, i);
    }
    lines.emplace_back(buf);
  }
  return lines;
}

void Load(benchmark::State& state, const std::vector<std::string>& lines) {
  const DateTime now = *DateTime::FromParts(2026, 6, 15, 12);
  TIdFTPListItems items([now] { return now; });
  items.ListingFormat = items.DetectListingFormat(lines[0], true);
  for (auto _ : state) {
    items.LoadListing(lines);
    benchmark::DoNotOptimize(items.Count());
  }
  if (items.Count() + 1 < static_cast<int>(lines.size())) state.SkipWithError("lines were dropped");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_LoadUnixListing(benchmark::State& state) {
  const std::vector<std::string> lines = UnixListing(static_cast<int>(state.range(0)));
  Load(state, lines);
}

void BM_LoadDosListing(benchmark::State& state) {
  const std::vector<std::string> lines = DosListing(static_cast<int>(state.range(0)));
  Load(state, lines);
}

}  // namespace

BENCHMARK(BM_LoadUnixListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDosListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
