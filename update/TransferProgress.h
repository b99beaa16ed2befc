#pragma once
// What the operator sees of a transfer: the status-bar text of each FTP
// status, the transferred-kilobytes line, the rate-and-time line and the
// gauge's percentage. Pure functions of the counts, the elapsed time and the
// locale settings, so the window and the benchmark show the same texts.

#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "update/ftp/IdComponent.h"

// The status-bar text for `status`: "Resolvendo..", "Conectando..",
// "Conectado ao Servidor FTP! Aguarde..", "Desconectando..", "Desconectado!",
// the event's own text for hsStatusText, "Transferindo..", "Lendo...",
// "Abortado!".
std::string StatusPanelText(TIdStatus status, const std::string& statusText);

// The texts of one work event.
struct WorkTexts {
  std::string Counter;  // lblcontador: "Transferidos: 1,500 Kb de 3,000 Kb"
  std::string Status;   // lblstatus: "Taxa de Transferencia: 120.00 KB/s; Tempo de download  0: 0:12"
  int Gauge = 0;        // Gauge1's progress: trunc(100 / expectedSize * count), 0 when expectedSize is 0
  double Rate = 0;      // the rate in KB/s to keep for the next event
};

// The texts for `workCount` bytes moved `elapsedMs` milliseconds after the
// transfer began, of `expectedSize` announced bytes. Only the time of day of
// the elapsed time counts (whole days are dropped) and its whole seconds wrap
// at 65536. When the elapsed time is 0 ms the rate stays `previousRate` and
// the line ends with "; " and no time. The gauge value is not limited to 100.
WorkTexts WorkProgressTexts(int64_t workCount, uint32_t expectedSize, int64_t elapsedMs, double previousRate,
                            const platform::FormatSettings& fs);

// lblstatus at the end of a transfer: "Download!!" (read) or "Upload!!" (write).
std::string WorkEndStatus(TWorkMode mode);
// lblcontador at the end of a transfer: "Transferidos: <expectedSize / 1024> Kb".
std::string WorkEndCounter(uint32_t expectedSize, const platform::FormatSettings& fs);

// The state kept between the events of a transfer: when it began and the
// last rate (TransferStart and TransferRate of the window).
class TransferProgress {
 public:
  // A transfer begins at `now`: the rate goes back to 0.
  void Begin(DateTime now);
  // The texts of a work event at `now`; remembers the rate.
  WorkTexts Work(int64_t workCount, uint32_t expectedSize, DateTime now, const platform::FormatSettings& fs);

  DateTime Start() const { return start_; }
  double Rate() const { return rate_; }

 private:
  DateTime start_;
  double rate_ = 0;
};
