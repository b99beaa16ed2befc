// The update run over a bad line: a real server (pyftpdlib) reached through
// a proxy that slows, stalls or cuts the connections, in passive mode (the
// proxy carries the data connections by rewriting the 227 replies).

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "platform/Socket.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/PyFtpServer.h"
#include "tests/support/RecordingUpdateObserver.h"
#include "tests/support/TestSupport.h"
#include "tests/update/UpdateSite.h"
#include "update/UpdateRun.h"

using namespace std::chrono_literals;
using testsupport::FaultProxy;
using testsupport::LinkFaults;
using testsupport::ReadFile;
using testsupport::RecordingUpdateObserver;
using testsupport::WriteFile;
using updatetest::DaysAgo;
using updatetest::HiddenFiles;
using updatetest::Stamp;
using updatetest::UpdateSite;

namespace {

// The big file: 384 KiB, of every byte value, so that a shifted or lost
// block shows. At 256 KiB/s it takes a second and a half.
constexpr size_t kBigSize = 384 * 1024;
constexpr size_t kRate = 256 * 1024;

std::string BigFile(char seed) {
  std::string bytes(kBigSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) ^ seed);
  return bytes;
}

// A release of three files, each newer on the server than on the site, a
// server for it and a proxy in front of the server.
struct BadLinkSite {
  UpdateSite site;
  std::map<std::string, std::string> served{
      {"LEIAME.txt", "notes v2\r\n"}, {"dados.bin", BigFile(0x5a)}, {"tabela.dat", "tabela v2"}};
  std::map<std::string, std::string> old{
      {"LEIAME.txt", "notes v1\r\n"}, {"dados.bin", BigFile(0x11)}, {"tabela.dat", "tabela v1"}};
  std::unique_ptr<testsupport::PyFtpServer> server;
  std::unique_ptr<FaultProxy> proxy;

  explicit BadLinkSite(const LinkFaults& faults) {
    for (const auto& [name, bytes] : served) {
      WriteFile(site.Remote(name), bytes);
      Stamp(site.Remote(name), DaysAgo(1, 9, 30, 0));
    }
    for (const auto& [name, bytes] : old) {
      WriteFile(site.Local(name), bytes);
      Stamp(site.Local(name), DaysAgo(4, 9, 30, 0));
    }
    server = std::make_unique<testsupport::PyFtpServer>(site.RemoteRoot(), "tavrel", updatetest::kPassword,
                                                        /*localTimes=*/true);
    EXPECT_TRUE(server->Ready());
    proxy = std::make_unique<FaultProxy>(server->Port(), faults);
    site.Settings(proxy->Port());  // passive mode
  }

  RecordingUpdateObserver Run() {
    updatetest::PasswordSource password;
    TIdFTP ftp;
    RecordingUpdateObserver observer;
    UpdateRun run(ftp, observer, password.Reader());
    run.Run(site.Site());
    EXPECT_FALSE(ftp.IsConnected());
    return observer;
  }

  void ExpectTheServersFiles() const {
    for (const auto& [name, bytes] : served) EXPECT_TRUE(ReadFile(site.Local(name)) == bytes) << name;
    EXPECT_EQ(HiddenFiles(site.SiteFolder()), std::vector<std::string>{});
  }
};

struct SlowLink {
  const char* name;
  LinkFaults faults;
  // The least time the run can take over such a link: proof that the fault
  // was in force, not a measure of our speed.
  std::chrono::milliseconds atLeast;
  int stalls;
};

void PrintTo(const SlowLink& link, std::ostream* os) { *os << link.name; }

LinkFaults LatencyAndRate() {
  LinkFaults f;
  f.latency = 150ms;
  f.bytesPerSecond = kRate;
  return f;
}

LinkFaults StallInTheBigFile() {
  LinkFaults f;
  f.stallAfter = 100 * 1024;
  f.stallFor = 3s;
  return f;
}

class UpdateRunOverASlowLink : public ::testing::TestWithParam<SlowLink> {};

}  // namespace

TEST_P(UpdateRunOverASlowLink, CompletesWithTheServersFiles) {
  const SlowLink& link = GetParam();
  BadLinkSite s(link.faults);
  const auto start = std::chrono::steady_clock::now();
  const RecordingUpdateObserver observer = s.Run();
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(observer.connectFailure, "");
  EXPECT_EQ(observer.fileErrors, std::vector<std::string>{});
  EXPECT_EQ(observer.verdict, "Atualização finalizada com sucesso.");
  EXPECT_EQ(observer.Downloaded().size(), 3u);
  s.ExpectTheServersFiles();
  EXPECT_GE(took, link.atLeast);
  EXPECT_EQ(s.proxy->Stalls(), link.stalls);
  // The listing and the three files each came through the proxy.
  EXPECT_EQ(s.proxy->DataConnections(), 4);
}

INSTANTIATE_TEST_SUITE_P(Faults, UpdateRunOverASlowLink,
                         ::testing::Values(
                             // Each of the run's 16 commands (login 4, CWD, PASV and LIST, then SIZE,
                             // PASV and RETR for each file) waits a round trip of 300 ms; the big file
                             // takes 1.5 s at 256 KiB/s. Counted with one round trip to spare.
                             SlowLink{"LatencyAndRateLimit", LatencyAndRate(),
                                      15 * 300ms + std::chrono::milliseconds(kBigSize * 1000 / kRate), 0},
                             // Nothing at all for 3 s in the middle of the big file; the client waits it out.
                             SlowLink{"StallOfThreeSeconds", StallInTheBigFile(), 3s, 1}),
                         [](const ::testing::TestParamInfo<SlowLink>& info) { return info.param.name; });

TEST(UpdateRunOverABadLink, AResetTransferLeavesTheOldFileAndTheNextRunCompletes) {
  // The failed transfer's sockets are closed too: once the proxy and the
  // server are gone, this process holds what it held before.
  const int descriptors = testsupport::OpenDescriptors();
  {
    LinkFaults reset;
    reset.resetAfter = 100 * 1024;
    BadLinkSite s(reset);
    const RecordingUpdateObserver cut = s.Run();

    EXPECT_EQ(s.proxy->Resets(), 1);
    EXPECT_EQ(cut.verdict, "Atualização finalizada com erros, feche os aplicativos e tente denovo.");
    EXPECT_TRUE(cut.withErrors);
    ASSERT_EQ(cut.fileErrors.size(), 1u);
    EXPECT_EQ(cut.fileErrors[0], net::SocketErrorMessage(10054));
    EXPECT_EQ(cut.StateOf("dados.bin"), 4);
    EXPECT_TRUE(ReadFile(s.site.Local("dados.bin")) == s.old.at("dados.bin"));
    EXPECT_EQ(HiddenFiles(s.site.SiteFolder()), std::vector<std::string>{});
    // The cut was the big file's alone: the small ones arrived whole.
    EXPECT_EQ(cut.StateOf("LEIAME.txt"), 1);
    EXPECT_EQ(cut.StateOf("tabela.dat"), 1);
    EXPECT_EQ(ReadFile(s.site.Local("tabela.dat")), "tabela v2");

    s.proxy->SetFaults({});
    const RecordingUpdateObserver next = s.Run();
    EXPECT_EQ(next.fileErrors, std::vector<std::string>{});
    EXPECT_EQ(next.verdict, "Atualização finalizada com sucesso.");
    EXPECT_EQ(next.Downloaded(), std::vector<std::string>{"dados.bin"});
    s.ExpectTheServersFiles();
  }
  EXPECT_EQ(testsupport::OpenDescriptors(), descriptors);
}
