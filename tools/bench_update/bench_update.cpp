// One update run through the engine, as the window drives it: atualiza.cfg
// in the site folder, the password from a (here constant) central value, the
// listing, a size query per file, every differing file fetched into a
// replacement and stamped, and the progress texts formatted for every work
// event. Prints the files fetched, the time and the CPU time.
//
// usage: bench_update SITE_FOLDER PASSWORD
//   SITE_FOLDER holds atualiza.cfg (host, port); the user is the updater's.

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "scripts/Unscramble.h"
#include "tools/bench_common/CpuTime.h"
#include "update/TransferProgress.h"
#include "update/UpdateRun.h"

namespace {

// What the window shows, minus the painting: the texts are built and kept.
class ProgressObserver : public UpdateRunObserver {
 public:
  uint32_t expectedSize = 0;
  int fetched = 0;
  int failures = 0;
  std::string verdict;
  std::string connectFailure;

  void ListingReceived(const std::vector<std::string>&) override {}
  void TreeItemAdded(const std::string&) override {}
  void TreeItemStateChanged(int, int state) override { fetched += state == 3; }
  void CurrentNameChanged(const std::string&) override {}
  void ExpectedSizeChanged(uint32_t size) override { expectedSize = size; }
  void FileFailed(const std::string& message) override {
    ++failures;
    std::fprintf(stderr, "bench_update: %s\n", message.c_str());
  }
  void ConnectFailed(const std::string& message) override { connectFailure = message; }
  void OperatorMessage(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
  void RunEnded() override {}
  void Verdict(const std::string& text, bool) override { verdict = text; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SITE_FOLDER PASSWORD\n", argv[0]);
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  const std::string scrambled = Scramble(argv[2], 3);

  TIdFTP ftp;
  ProgressObserver observer;
  const platform::FormatSettings& fs = platform::UserFormatSettings();
  TransferProgress progress;
  WorkTexts shown;
  int64_t events = 0;
  ftp.OnStatus = [&](TIdComponent*, TIdStatus status, const std::string& text) {
    shown.Status = StatusPanelText(status, text);
  };
  ftp.OnWorkBegin = [&](TIdComponent*, TWorkMode, int64_t) { progress.Begin(DateTime::Now()); };
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t count) {
    shown = progress.Work(count, observer.expectedSize, DateTime::Now(), fs);
    ++events;
  };
  ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode mode) {
    shown.Status = WorkEndStatus(mode);
    shown.Counter = WorkEndCounter(observer.expectedSize, fs);
  };

  try {
    const auto begin = std::chrono::steady_clock::now();
    UpdateRun run(ftp, observer, [&scrambled](const std::string&) { return scrambled; });
    run.Run({"Doviru_Mirtel.exe", true, ""});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!observer.connectFailure.empty() || observer.failures != 0 ||
        observer.verdict != "Atualização finalizada com sucesso.") {
      std::fprintf(stderr, "bench_update: the run failed: %s%s\n", observer.connectFailure.c_str(),
                   observer.verdict.c_str());
      return 1;
    }
    std::printf("fetched=%d seconds=%.3f cpu_seconds=%.3f work_events=%lld last='%s'\n", observer.fetched,
                seconds, CpuSeconds(), static_cast<long long>(events), shown.Counter.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_update: %s\n", e.what());
    return 1;
  }
  return 0;
}
