// Many update runs in one process, as a window left open for days would do
// them: one FTP client for every run, a fresh UpdateRun for each click. The
// first run fetches the whole release; after that there is nothing to fetch,
// except that before every tenth run one file changes on the server. After
// each run the open file descriptors (/proc/self/fd) and the resident memory
// (VmRSS of /proc/self/status) are read; their first, median and last values
// are printed.
//
// Fails (exit 1) when a run does not end as expected, when the descriptors
// after any run outnumber those after the first, or when the resident memory
// of the last run exceeds the median's by more than RSS_BOUND_KIB (0: memory
// not judged, as under AddressSanitizer, whose quarantine grows by design).
//
// usage: soak SERVED_FOLDER SITE_FOLDER PORT PASSWORD RUNS RSS_BOUND_KIB
//   An FTP server on 127.0.0.1:PORT serves SERVED_FOLDER to the updater's
//   user with PASSWORD, listing local times. The program writes the release
//   into SERVED_FOLDER/Tarmelo, the site into SITE_FOLDER (best a new one)
//   and an empty system folder (no release key) beside it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "scripts/Unscramble.h"
#include "tests/support/ProcessFigures.h"
#include "update/UpdatePlan.h"
#include "update/UpdateRun.h"

namespace fs = std::filesystem;
using testsupport::OpenDescriptors;
using testsupport::ResidentKiB;

namespace {

constexpr int kReleaseFiles = 20;

// Counts what a window would show that matters here.
class CountingObserver : public UpdateRunObserver {
 public:
  int fetched = 0;
  std::vector<std::string> failures;
  std::string verdict;

  void ListingReceived(const std::vector<std::string>&) override {}
  void TreeItemAdded(const std::string&) override {}
  void TreeItemStateChanged(int, int state) override { fetched += state == kStateDownloading; }
  void CurrentNameChanged(const std::string&) override {}
  void ExpectedSizeChanged(uint32_t) override {}
  void FileFailed(const std::string& message) override { failures.push_back(message); }
  void ConnectFailed(const std::string& message) override { failures.push_back(message); }
  void OperatorMessage(const std::string& message) override { failures.push_back(message); }
  void RunEnded() override {}
  void Verdict(const std::string& text, bool) override { verdict = text; }
};

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Contents(int file, int version) {
  std::string bytes(file == 0 ? 256 * 1024 : 4096, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + file * 13 + version);
  return bytes;
}

fs::path ReleaseFile(const fs::path& release, int file) {
  char name[32];
  std::snprintf(name, sizeof name, "arquivo%02d.dat", file);
  return release / name;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s SERVED_FOLDER SITE_FOLDER PORT PASSWORD RUNS RSS_BOUND_KIB\n", argv[0]);
    return 2;
  }
  const fs::path release = fs::absolute(argv[1]) / "Tarmelo";
  const fs::path site = fs::absolute(argv[2]);
  const fs::path system = fs::path(site).concat("-system");
  const std::string port = argv[3];
  const std::string scrambled = Scramble(argv[4], 3);
  const int runs = std::atoi(argv[5]);
  const long rssBound = std::atol(argv[6]);
  if (runs < 2) {
    std::fprintf(stderr, "soak: RUNS must be 2 or more\n");
    return 2;
  }

  // The release, listed a day ago; each change moves its file a minute on.
  fs::create_directories(release);
  fs::create_directories(site);
  fs::create_directories(system);
  // No release key: the system folder of this soak is empty.
  setenv("CORVOUPDATE_SYSTEM_ROOT", system.c_str(), 1);
  const DateTime listed =
      DateTime::FromMilliseconds(DateTime::Now().DateOnly().Milliseconds() - 86400000LL + 9 * 3600000LL);
  for (int f = 0; f < kReleaseFiles; ++f) {
    WriteBytes(ReleaseFile(release, f), Contents(f, 0));
    platform::SetFileModifiedAt(ReleaseFile(release, f).string(), listed);
  }
  WriteBytes(site / "atualiza.cfg", "127.0.0.1\r\n" + port + "\r\n\r\n");
  fs::current_path(site);

  TIdFTP ftp;
  std::vector<int> fds;
  std::vector<long> rss;
  for (int run = 1; run <= runs; ++run) {
    int expected = 0;
    if (run == 1) {
      expected = kReleaseFiles;
    } else if (run % 10 == 0) {
      // One of the small files: the big one's buffers would show in the
      // memory of that run alone and hide the trend.
      const int f = 1 + (run / 10 - 1) % (kReleaseFiles - 1);
      WriteBytes(ReleaseFile(release, f), Contents(f, run));
      platform::SetFileModifiedAt(ReleaseFile(release, f).string(),
                                  DateTime::FromMilliseconds(listed.Milliseconds() + run / 10 * 60000LL));
      expected = 1;
    }
    CountingObserver observer;
    try {
      UpdateRun updateRun(ftp, observer, [&scrambled](const std::string&) { return scrambled; });
      updateRun.Run({"Doviru_Mirtel.exe", true, ""});
    } catch (const std::exception& e) {
      observer.failures.push_back(e.what());
    }
    if (!observer.failures.empty() || observer.verdict != kVerdictSuccess || observer.fetched != expected) {
      std::fprintf(stderr, "soak: run %d fetched %d of %d files, verdict '%s'%s%s\n", run, observer.fetched,
                   expected, observer.verdict.c_str(), observer.failures.empty() ? "" : ": ",
                   observer.failures.empty() ? "" : observer.failures.front().c_str());
      return 1;
    }
    fds.push_back(OpenDescriptors());
    rss.push_back(ResidentKiB());
  }

  const int fdsMedian = Median(fds);
  const long rssMedian = Median(rss);
  std::printf("runs=%d\n", runs);
  std::printf("open descriptors: first %d, median %d, last %d, most %d\n", fds.front(), fdsMedian, fds.back(),
              *std::max_element(fds.begin(), fds.end()));
  std::printf("resident memory (KiB): first %ld, median %ld, last %ld\n", rss.front(), rssMedian, rss.back());

  int status = 0;
  if (*std::max_element(fds.begin(), fds.end()) > fds.front()) {
    std::fprintf(stderr, "soak: open descriptors grew from %d\n", fds.front());
    status = 1;
  }
  if (rssBound > 0 && rss.back() - rssMedian > rssBound) {
    std::fprintf(stderr,
                 "soak: resident memory grew by %ld KiB from the median run to the last (bound %ld)\n",
                 rss.back() - rssMedian, rssBound);
    status = 1;
  }
  return status;
}
