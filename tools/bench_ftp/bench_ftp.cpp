// Downloads one file with TIdFTP the way the updater does (automatic login,
// binary type, DownloadToFile with overwrite, a work handler that formats a
// progress line for every block) and prints the bytes, the time and the peak
// resident memory.
//
// usage: bench_ftp HOST PORT USER PASSWORD REMOTE LOCAL [passive|active]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "update/ftp/IdFTP.h"

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD REMOTE LOCAL [passive|active]\n", argv[0]);
    return 2;
  }
  TIdFTP ftp;
  ftp.Host = argv[1];
  ftp.Port = std::stoi(argv[2]);
  ftp.Username = argv[3];
  ftp.Password = argv[4];
  ftp.Passive = argc < 8 || std::string(argv[7]) != "active";

  // What the progress display does per block, minus the painting.
  char progress[128] = {};
  int64_t events = 0;
  auto started = std::chrono::steady_clock::now();
  ftp.OnWorkBegin = [&](TIdComponent*, TWorkMode, int64_t) { started = std::chrono::steady_clock::now(); };
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t count) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::snprintf(progress, sizeof progress, "Transferidos: %lld Kb; %.2f KB/s",
                  static_cast<long long>(count / 1024), seconds > 0 ? count / 1024.0 / seconds : 0.0);
    ++events;
  };

  try {
    const auto begin = std::chrono::steady_clock::now();
    ftp.Connect(true, -1);
    ftp.SetTransferType(ftBinary);
    ftp.DownloadToFile(argv[5], argv[6], true, false);
    ftp.Disconnect();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bytes=%llu seconds=%.3f work_events=%lld peak_rss_kb=%ld\n",
                static_cast<unsigned long long>(std::filesystem::file_size(argv[6])), seconds,
                static_cast<long long>(events), usage.ru_maxrss);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ftp: %s\n", e.what());
    return 1;
  }
  return 0;
}
