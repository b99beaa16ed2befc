// The texts and gauge value the operator sees during a transfer.

#include <gtest/gtest.h>

#include "update/TransferProgress.h"

namespace {

// Fixes the separators so the expected texts read as comma thousands and point decimals.
platform::FormatSettings CommaThousandsPointDecimals() {
  platform::FormatSettings fs;
  fs.ThousandSeparator = ',';
  fs.DecimalSeparator = '.';
  return fs;
}

}  // namespace

TEST(TransferProgress, WorkEventTexts) {
  const platform::FormatSettings fs = CommaThousandsPointDecimals();
  // Worked example: 1536000 of 3072000 bytes is 1,500 of 3,000 Kb, which over 12.5 s is 120.00
  // KB/s; the time shows 12 s and the gauge 50. Whole days are dropped before the rate is taken: 1
  // Kb over 61 s is 0.02. Elapsed seconds wrap at 65536, so 65536.5 s counts as 0.5 s, and 65536
  // Kb gives 131072.00 KB/s.
  const struct {
    const char* name;
    int64_t count;
    uint32_t expected;
    int64_t elapsedMs;
    double previousRate;
    const char* counter;
    const char* status;
    int gauge;
  } cases[] = {
      {"worked example", 1536000, 3072000, 12500, 0, "Transferidos: 1,500 Kb de 3,000 Kb",
       "Taxa de Transferencia: 120.00 KB/s; Tempo de download  0: 0:12", 50},
      {"1 h 2 min 3 s", 3723 * 1024, 3723 * 2048, 3723000, 0, "Transferidos: 3,723 Kb de 7,446 Kb",
       "Taxa de Transferencia: 1.00 KB/s; Tempo de download  1: 2: 3", 50},
      {"1023 bytes are 0 Kb", 1023, 2048, 1000, 0, "Transferidos: 0 Kb de 2 Kb",
       "Taxa de Transferencia: 1.00 KB/s; Tempo de download  0: 0: 1", 49},
      {"no elapsed time keeps the previous rate", 32768, 65536, 0, 7.5, "Transferidos: 32 Kb de 64 Kb",
       "Taxa de Transferencia: 7.50 KB/s; ", 50},
      {"refused size query", 42949672, 4294967295u, 1000, 0, "Transferidos: 41,943 Kb de 4,194,303 Kb",
       "Taxa de Transferencia: 41943.04 KB/s; Tempo de download  0: 0: 1", 0},
      {"refused size query, first whole percent", 42949673, 4294967295u, 1000, 0,
       "Transferidos: 41,943 Kb de 4,194,303 Kb",
       "Taxa de Transferencia: 41943.04 KB/s; Tempo de download  0: 0: 1", 1},
      {"nothing announced", 4096, 0, 1000, 0, "Transferidos: 4 Kb de 0 Kb",
       "Taxa de Transferencia: 4.00 KB/s; Tempo de download  0: 0: 1", 0},
      {"whole days are dropped", 1024, 1024, 86400000 + 61000, 0, "Transferidos: 1 Kb de 1 Kb",
       "Taxa de Transferencia: 0.02 KB/s; Tempo de download  0: 1: 1", 100},
      {"seconds wrap at 65536", 65536 * 1024LL, 0, 65536500, 0, "Transferidos: 65,536 Kb de 0 Kb",
       "Taxa de Transferencia: 131072.00 KB/s; Tempo de download  0: 0: 0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The gauge truncates: 1023 of 2048 bytes is 49.95 percent and shows 49, and an announced size
    // of 0 shows 0.
    const WorkTexts t = WorkProgressTexts(c.count, c.expected, c.elapsedMs, c.previousRate, fs);
    EXPECT_EQ(t.Counter, c.counter);
    EXPECT_EQ(t.Status, c.status);
    EXPECT_EQ(t.Gauge, c.gauge);
  }
}

TEST(TransferProgress, ATransferKeepsItsRateBetweenEvents) {
  const platform::FormatSettings fs = CommaThousandsPointDecimals();
  const DateTime start = *DateTime::FromParts(2026, 12, 12, 23, 59, 50);
  TransferProgress progress;
  progress.Begin(start);
  // Zero elapsed time leaves the rate at its initial 0 and shows no time.
  EXPECT_EQ(progress.Work(0, 100, start, fs).Status, "Taxa de Transferencia: 0.00 KB/s; ");
  const DateTime later = DateTime::FromMilliseconds(start.Milliseconds() + 20000);  // past midnight
  // 204800 bytes are 200 Kb over 20 s, giving 10.00 KB/s; the 20 s are counted across midnight.
  EXPECT_EQ(progress.Work(204800, 0, later, fs).Status,
            "Taxa de Transferencia: 10.00 KB/s; Tempo de download  0: 0:20");
  // A whole day later the time of day is 0 again: the rate is kept, no time shown.
  const DateTime nextDay = DateTime::FromMilliseconds(start.Milliseconds() + 86400000);
  EXPECT_EQ(progress.Work(409600, 0, nextDay, fs).Status, "Taxa de Transferencia: 10.00 KB/s; ");
  // Begin clears the kept rate.
  progress.Begin(later);
  EXPECT_EQ(progress.Rate(), 0);
}

TEST(TransferProgress, StatusAndWorkEndTexts) {
  const std::pair<TIdStatus, const char*> statuses[] = {
      {hsResolving, "Resolvendo.."},
      {hsConnecting, "Conectando.."},
      {hsConnected, "Conectado ao Servidor FTP! Aguarde.."},
      {hsDisconnecting, "Desconectando.."},
      {hsDisconnected, "Desconectado!"},
      {hsStatusText, "free text"},
      {ftpTransfer, "Transferindo.."},
      {ftpReady, "Lendo..."},
      {ftpAborted, "Abortado!"},
  };
  // hsStatusText passes the given free text through; each other listed status maps to its fixed
  // text.
  for (const auto& [status, text] : statuses) EXPECT_EQ(StatusPanelText(status, "free text"), text);

  const platform::FormatSettings fs = CommaThousandsPointDecimals();
  EXPECT_EQ(WorkEndStatus(wmRead), "Download!!");
  EXPECT_EQ(WorkEndStatus(wmWrite), "Upload!!");
  EXPECT_EQ(WorkEndCounter(3072000, fs), "Transferidos: 3,000 Kb");
  // 4294967295 bytes truncate to 4,194,303 Kb.
  EXPECT_EQ(WorkEndCounter(4294967295u, fs), "Transferidos: 4,194,303 Kb");
  platform::FormatSettings brazil;  // point thousands, comma decimals
  // The same count under default settings shows that the counter follows the separators it is
  // given.
  EXPECT_EQ(WorkEndCounter(3072000, brazil), "Transferidos: 3.000 Kb");
}
