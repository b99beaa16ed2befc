/*
 * Turns FTP status events and work events into the texts the window shows. Begin stamps the start
 * and clears the rate. Each Work then passes the time since that start and the last rate to
 * WorkProgressTexts and keeps the rate it returns, so an event with no elapsed time repeats the
 * last one.
 */
#include "update/TransferProgress.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

std::string StatusPanelText(TIdStatus status, const std::string& statusText) {
  switch (status) {
    case hsResolving:
      return "Resolvendo..";
    case hsConnecting:
      return "Conectando..";
    case hsConnected:
      return "Conectado ao Servidor FTP! Aguarde..";
    case hsDisconnecting:
      return "Desconectando..";
    case hsDisconnected:
      return "Desconectado!";
    case hsStatusText:
      return statusText;
    case ftpTransfer:
      return "Transferindo..";
    case ftpReady:
      return "Lendo...";
    case ftpAborted:
      return "Abortado!";
  }
  // Reached for a status that none of the cases name: the event's own text is shown.
  return statusText;
}

WorkTexts WorkProgressTexts(int64_t workCount, uint32_t expectedSize, int64_t elapsedMs, double previousRate,
                            const platform::FormatSettings& fs) {
  constexpr int64_t kDayMs = 86400000;
  // Only the time of day of the elapsed value counts, as a clock would show it.
  const int64_t timeOfDay = std::llabs(elapsedMs % kDayMs);
  const int64_t ms = timeOfDay % 1000;
  // Whole seconds held in 16 bits: a transfer past 18 h 12 min 15 s starts over.
  const uint16_t seconds = static_cast<uint16_t>(timeOfDay / 1000);
  const double exactSeconds = seconds + ms / 1000.0;

  WorkTexts texts;
  // Both counts are cut to whole kilobytes before formatting, so 1,535 bytes shows as 1 Kb.
  texts.Counter = "Transferidos: " + platform::FormatGrouped(static_cast<double>(workCount / 1024), fs) +
                  " Kb de " + platform::FormatGrouped(static_cast<double>(expectedSize >> 10), fs) + " Kb";

  // An empty file or the first listing of the window announces no size: the
  // gauge stays at 0 rather than dividing by zero.
  if (expectedSize != 0) {
    // Example: 1,000 of 2,000 bytes gives trunc(0.05 × 1000) = 50; more bytes than announced give
    // more than 100.
    const double percent = std::trunc((100.0 / expectedSize) * static_cast<double>(workCount));
    // A percentage past the int range is held at the largest int.
    texts.Gauge = percent >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                             : static_cast<int>(percent);
  }

  texts.Rate = previousRate;
  std::string time;
  if (exactSeconds > 0) {
    // Example: 1,536,000 bytes after 12,500 ms gives 1,500 KB over 12.5 s, which is 120 KB/s, and
    // the time " 0: 0:12", since %2d pads with blanks.
    texts.Rate = (static_cast<double>(workCount) / 1024.0) / exactSeconds;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2d:%2d:%2d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    time = std::string("Tempo de download ") + buffer;
  }
  texts.Status = "Taxa de Transferencia: " + platform::FormatTwoDecimals(texts.Rate, fs) + " KB/s; " + time;
  return texts;
}

std::string WorkEndStatus(TWorkMode mode) { return mode == wmWrite ? "Upload!!" : "Download!!"; }

std::string WorkEndCounter(uint32_t expectedSize, const platform::FormatSettings& fs) {
  return "Transferidos: " + platform::FormatGrouped(static_cast<double>(expectedSize >> 10), fs) + " Kb";
}

void TransferProgress::Begin(DateTime now) {
  start_ = now;
  rate_ = 0;
}

WorkTexts TransferProgress::Work(int64_t workCount, uint32_t expectedSize, DateTime now,
                                 const platform::FormatSettings& fs) {
  WorkTexts texts =
      WorkProgressTexts(workCount, expectedSize, now.Milliseconds() - start_.Milliseconds(), rate_, fs);
  rate_ = texts.Rate;
  return texts;
}
