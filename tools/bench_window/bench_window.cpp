// One file downloaded by the update window's own FTP client, with the
// window shown (offscreen) and its progress handlers updating the labels and
// gauge and processing pending events, as during an update run.
//
// usage: bench_window HOST PORT USER PASSWORD REMOTE_FILE LOCAL_FILE PUMP_MS
//   PUMP_MS is the window's PumpIntervalMs (0: process events at every work event).
// Prints the seconds, the CPU seconds and the number of work events.

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/ui/Application.h"
#include "tools/bench_common/CpuTime.h"
#include "update/UpdateWindow.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD REMOTE_FILE LOCAL_FILE PUMP_MS\n", argv[0]);
    return 2;
  }
  ui::Application app(argc, argv);
  Tfrmcorvoupdate window;
  window.show();
  // Without a confirmed start the show handler arms the closing timer; the
  // window is only wanted for its handlers and painting here.
  window.Timer2->SetEnabled(false);
  window.PumpIntervalMs = std::stoi(argv[7]);

  int64_t events = 0;
  const TWorkEvent shown = window.ftpupdate.OnWork;
  window.ftpupdate.OnWork = [&](TIdComponent* sender, TWorkMode mode, int64_t count) {
    ++events;
    shown(sender, mode, count);
  };
  try {
    const double cpuBefore = CpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    TIdFTP& ftp = window.ftpupdate;
    ftp.Host = argv[1];
    ftp.Port = std::stoi(argv[2]);
    ftp.Username = argv[3];
    ftp.Password = argv[4];
    ftp.Connect(true, -1);
    window.ExpectedSize = static_cast<uint32_t>(ftp.RemoteFileSize64(argv[5]));
    ftp.DownloadToFile(argv[5], argv[6], true, false);
    ftp.Disconnect();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("seconds=%.3f cpu_seconds=%.3f work_events=%lld\n", seconds, CpuSeconds() - cpuBefore,
                static_cast<long long>(events));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_window: %s\n", e.what());
    return 1;
  }
  return 0;
}
