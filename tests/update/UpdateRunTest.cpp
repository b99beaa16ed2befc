// The update run end to end, as an operator meets it: a real FTP server
// (pyftpdlib) serving the product folder, the site folder on disk, the WinRAR
// stand-in installed under a Program Files folder and a real RAR archive. A
// scripted server covers what no well-behaved server sends: unsafe names, a
// transfer cut short, a login that must not reach the wire.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <tuple>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "scripts/Unscramble.h"
#include "tests/support/PyFtpServer.h"
#include "tests/support/RarArchive.h"
#include "tests/support/RecordingUpdateObserver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ftp_scripted_server.h"
#include "tests/update/MakerKey.h"
#include "tests/update/UpdateSite.h"
#include "update/UpdateRun.h"

namespace fs = std::filesystem;
using testsupport::FtpStep;
using testsupport::ReadFile;
using testsupport::RecordingUpdateObserver;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;
using testsupport::WriteFile;
using updatetest::DaysAgo;
using updatetest::HiddenFiles;
using updatetest::kPassword;
using updatetest::PasswordSource;
using updatetest::Stamp;
using updatetest::UpdateSite;
using updatetest::WaitFor;

namespace {

// One settings variant: the third and fourth lines written to atualiza.cfg, plus the passive flag
// and password column the run is expected to end up using.
struct Mode {
  const char* name;
  const char* thirdLine;
  const char* fourthLine;
  bool passive;
  const char* column;
};

// Lets gtest print the parameter by its name in failure messages.
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class UpdateRunOnARealServer : public ::testing::TestWithParam<Mode> {};

}  // namespace

// igual.dat differs in content but is stamped 10:42:59, the same minute as its listing. It
// therefore stays the local copy. The archive, the notes and the file with blanks are fetched; the
// archive is fetched because a missing local file counts as today 00:00, not three days ago. The
// remote folders are never created here.
TEST_P(UpdateRunOnARealServer, FetchesWhatDiffersReplacesTheExecutableThenFindsEverythingCurrent) {
  const Mode mode = GetParam();
  UpdateSite site;
  const DateTime listed = DaysAgo(3, 10, 42, 30);
  const std::vector<std::pair<std::string, std::string>> served = {
      {"Doviru_Mirtel.rar", testsupport::RarArchive({{"Doviru_Mirtel.exe", "new program"}})},
      {"LEIAME.txt", "notes v2"},
      {"nome com espaco.txt", "blank in the name"},
      {"igual.dat", "remote copy"},
  };
  // All served files get one listed time, so stamps after download can be checked against it by
  // minute.
  for (const auto& [name, bytes] : served) {
    WriteFile(site.Remote(name), bytes);
    Stamp(site.Remote(name), listed);
  }
  WriteFile(site.Remote("extras") / "inside.txt", "x");
  fs::create_directories(site.Remote("Arquivos_dlls"));

  WriteFile(site.Local("Doviru_Mirtel.exe"), "old program");
  WriteFile(site.Local("LEIAME.txt"), "notes v1");
  Stamp(site.Local("LEIAME.txt"), DaysAgo(5, 9, 0, 0));
  WriteFile(site.Local("igual.dat"), "local copy");
  Stamp(site.Local("igual.dat"), DaysAgo(3, 10, 42, 59));  // same minute as the listing

  // The server is started with its localTimes flag set.
  testsupport::PyFtpServer server(site.RemoteRoot(), "tavrel", kPassword, /*localTimes=*/true);
  ASSERT_TRUE(server.Ready());
  // Writes atualiza.cfg with the server's port and this mode's third and fourth lines.
  site.Settings(server.Port(), mode.thirdLine, mode.fourthLine);
  // The password source records every column it is asked for. Exactly one request, for this mode's
  // column, is expected.
  PasswordSource password;
  password.column = mode.column;

  // One FTP client serves both runs. That only works because each run ends disconnected, as
  // checked below.
  TIdFTP ftp;
  {
    RecordingUpdateObserver observer;
    UpdateRun run(ftp, observer, password.Reader());
    run.Run(site.Site());
    EXPECT_EQ(ftp.Passive, mode.passive);
    EXPECT_EQ(password.asked, std::vector<std::string>{mode.column});
    EXPECT_EQ(observer.connectFailure, "");
    EXPECT_EQ(observer.fileErrors, std::vector<std::string>{});
    EXPECT_EQ(observer.operatorMessages, std::vector<std::string>{});
    EXPECT_EQ(observer.verdict, "Atualização finalizada com sucesso.");
    EXPECT_FALSE(observer.withErrors);
    EXPECT_EQ(observer.runEnded, 1);
    EXPECT_FALSE(ftp.IsConnected());

    std::vector<std::string> downloaded = observer.Downloaded();
    std::sort(downloaded.begin(), downloaded.end());
    EXPECT_EQ(downloaded,
              (std::vector<std::string>{"Doviru_Mirtel.rar", "LEIAME.txt", "nome com espaco.txt"}));
    // The listing and the tree reported to the observer hold the same entries.
    EXPECT_EQ(observer.listing, observer.tree);
    // After the run every entry has state 1, including the kept file and both folders.
    for (const char* name :
         {"Doviru_Mirtel.rar", "LEIAME.txt", "nome com espaco.txt", "igual.dat", "extras", "Arquivos_dlls"})
      EXPECT_EQ(observer.StateOf(name), 1) << name;
  }

  EXPECT_EQ(ReadFile(site.Local("LEIAME.txt")), "notes v2");
  EXPECT_EQ(ReadFile(site.Local("nome com espaco.txt")), "blank in the name");
  EXPECT_EQ(ReadFile(site.Local("igual.dat")), "local copy");
  EXPECT_FALSE(fs::exists(site.Local("extras")));
  // Fetched files take the listed modified time. That is why the second run finds them current.
  for (const char* name : {"LEIAME.txt", "nome com espaco.txt", "Doviru_Mirtel.rar"}) {
    const auto stamped = platform::FileModifiedAt(site.Local(name).string());
    ASSERT_TRUE(stamped.has_value());
    EXPECT_EQ(stamped->Minutes(), listed.Minutes()) << name;
  }
  // The old executable is kept under the .old name before extraction.
  EXPECT_EQ(ReadFile(site.Local("Doviru_Mirtel.old")), "old program");
  // WinRAR runs as its own process, so the test polls until the new executable appears.
  EXPECT_TRUE(WaitFor([&] {
    return fs::exists(site.Local("Doviru_Mirtel.exe")) &&
           ReadFile(site.Local("Doviru_Mirtel.exe")) == "new program";
  })) << "WinRAR did not extract the new executable";
  // No hidden files are left in the site folder after downloading.
  EXPECT_EQ(HiddenFiles(site.SiteFolder()), std::vector<std::string>{});

  // The second run finds every file current.
  RecordingUpdateObserver again;
  UpdateRun second(ftp, again, password.Reader());
  // The second run reuses the same client. It fetches nothing, because every stamp now matches its
  // listing by minute.
  second.Run(site.Site());
  EXPECT_EQ(again.Downloaded(), std::vector<std::string>{});
  EXPECT_EQ(again.operatorMessages, std::vector<std::string>{});
  EXPECT_EQ(again.verdict, "Atualização finalizada com sucesso.");
  EXPECT_EQ(again.StateOf("Doviru_Mirtel.rar"), 1);
  EXPECT_EQ(ReadFile(site.Local("Doviru_Mirtel.exe")), "new program");
}

// The second mode keeps passive on, because " FALSE" has a leading blank. Its non-empty fourth
// line "2" selects the second password column. Test names come from each mode's name.
INSTANTIATE_TEST_SUITE_P(Settings, UpdateRunOnARealServer,
                         ::testing::Values(Mode{"ActiveMode", "false", "", false, "senha_ftp"},
                                           Mode{"PassiveWithABlankBeforeFalseAndTheAlternatePassword",
                                                " FALSE", "2", true, "senha_ftp2"}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return info.param.name; });

namespace {

// A site whose archive is newer on the server than here, so a run replaces
// the executable.
struct ReplacementSite {
  // The remote archive is stamped a day ago at 08:00 and none exists locally, so every run fetches
  // it and then swaps the executable.
  UpdateSite site;
  std::unique_ptr<testsupport::PyFtpServer> server;
  ReplacementSite() {
    WriteFile(site.Remote("Doviru_Mirtel.rar"),
              testsupport::RarArchive({{"Doviru_Mirtel.exe", "new program"}}));
    Stamp(site.Remote("Doviru_Mirtel.rar"), DaysAgo(1, 8, 0, 0));
    WriteFile(site.Local("Doviru_Mirtel.exe"), "old program");
    // The server starts in the constructor, and the settings are written with its port.
    server = std::make_unique<testsupport::PyFtpServer>(site.RemoteRoot(), "tavrel", kPassword, true);
    site.Settings(server->Port());
  }
};

}  // namespace

TEST(UpdateRunReplacement, ALockedExecutableIsReportedAndTheArchiveDropped) {
  ReplacementSite r;
  ASSERT_TRUE(r.server->Ready());
  ExecutableSwap swap;
  std::vector<int> sleeps;
  int started = 0;
  // The running application holds its executable: the deletion fails.
  swap.DeleteFile = [](const std::string& path) {
    return path == "Doviru_Mirtel.exe" ? false : platform::DeleteFile(path);
  };
  // Records each sleep instead of waiting. The swap retries five times, one second apart, before
  // giving up.
  swap.Sleep = [&sleeps](int ms) { sleeps.push_back(ms); };
  // Counts starts and reports success; none is expected, because deletion already failed.
  swap.StartProcess = [&started](const std::string&, int) { return ++started > 0; };

  TIdFTP ftp;
  RecordingUpdateObserver observer;
  PasswordSource password;
  // The swap with replaced hooks is passed as the run's fourth argument.
  UpdateRun run(ftp, observer, password.Reader(), swap);
  run.Run(r.site.Site());

  EXPECT_EQ(observer.operatorMessages,
            std::vector<std::string>{"Não foi possível apagar arquivo Doviru_Mirtel.exe."});
  EXPECT_EQ(sleeps, std::vector<int>(5, 1000));
  EXPECT_EQ(started, 0);
  // The archive is dropped and the old executable left in place. The operator is told, and the
  // verdict asks to close applications.
  EXPECT_FALSE(fs::exists(r.site.Local("Doviru_Mirtel.rar")));
  EXPECT_EQ(ReadFile(r.site.Local("Doviru_Mirtel.exe")), "old program");
  EXPECT_EQ(observer.verdict, "Atualização finalizada com erros, feche os aplicativos e tente denovo.");
  EXPECT_TRUE(observer.withErrors);
}

// WinRAR missing when the executable is replaced: the site keeps its
// program, and the next run, with WinRAR back, still replaces it (the archive
// fetched by the first run must not count as current then).
TEST(UpdateRunReplacement, WinRarThatCannotStartLeavesTheExecutableRestoredAndTheNextRunRetries) {
  ReplacementSite r;
  ASSERT_TRUE(r.server->Ready());
  TIdFTP ftp;
  RecordingUpdateObserver observer;
  PasswordSource password;
  UpdateRun run(ftp, observer, password.Reader());
  // The site argument makes WinRAR unavailable for this run.
  run.Run(r.site.Site("No WinRAR here"));

  EXPECT_EQ(observer.operatorMessages,
            std::vector<std::string>{
                "Não foi possível iniciar o WinRAR. O arquivo Doviru_Mirtel.exe foi restaurado."});
  // The executable is restored from the .old copy, which also stays. The archive is removed, so
  // the next run finds it missing and fetches it again.
  EXPECT_EQ(ReadFile(r.site.Local("Doviru_Mirtel.exe")), "old program");
  EXPECT_EQ(ReadFile(r.site.Local("Doviru_Mirtel.old")), "old program");
  EXPECT_FALSE(fs::exists(r.site.Local("Doviru_Mirtel.rar")));
  EXPECT_TRUE(observer.withErrors);
  EXPECT_EQ(observer.verdict, "Atualização finalizada com erros, feche os aplicativos e tente denovo.");

  RecordingUpdateObserver retry;
  UpdateRun again(ftp, retry, password.Reader());
  // With WinRAR found again, only the archive is fetched, and the new executable is extracted.
  again.Run(r.site.Site());
  EXPECT_EQ(retry.Downloaded(), std::vector<std::string>{"Doviru_Mirtel.rar"});
  EXPECT_EQ(retry.operatorMessages, std::vector<std::string>{});
  EXPECT_EQ(retry.verdict, "Atualização finalizada com sucesso.");
  EXPECT_TRUE(WaitFor([&] {
    return fs::exists(r.site.Local("Doviru_Mirtel.exe")) &&
           ReadFile(r.site.Local("Doviru_Mirtel.exe")) == "new program";
  }));
}

// The port refuses connections. The failure message ends with the text for socket error 10061.
// runEnded 0 and an empty verdict show the run stops before any listing.
TEST(UpdateRunFailures, ConnectionRefused) {
  UpdateSite site;
  testsupport::RefusingLoopbackPort refusing;
  site.Settings(refusing.port());
  TIdFTP ftp;
  RecordingUpdateObserver observer;
  PasswordSource password;
  UpdateRun run(ftp, observer, password.Reader());
  run.Run(site.Site());
  EXPECT_EQ(observer.connectFailure, "Não foi possível estabelecer conexão ftp.\r\rTENTE MAIS TARDE.\r" +
                                         net::SocketErrorMessage(10061));
  EXPECT_EQ(observer.runEnded, 0);
  EXPECT_EQ(observer.verdict, "");
  EXPECT_FALSE(ftp.IsConnected());
}

TEST(UpdateRunFailures, ABadPortEndsTheRunBeforeAnythingIsAskedOrConnected) {
  UpdateSite site;
  // The port line has a trailing blank. The settings are read before the password or the
  // connection, so the EConvertError leaves Run uncaught.
  WriteFile(site.Local("atualiza.cfg"), "127.0.0.1\r\n21 \r\n\r\n");
  TIdFTP ftp;
  RecordingUpdateObserver observer;
  PasswordSource password;
  UpdateRun run(ftp, observer, password.Reader());
  try {
    run.Run(site.Site());
    ADD_FAILURE() << "the run went on";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'21 ' is not a valid integer value");
  }
  EXPECT_EQ(password.asked, std::vector<std::string>{});
  EXPECT_FALSE(ftp.IsConnected());
  EXPECT_EQ(observer.connectFailure, "");
  EXPECT_EQ(observer.verdict, "");
}

// The scripted server would accept the login. The password, however, holds CR LF followed by a
// command.
TEST(UpdateRunFailures, APasswordHoldingALineBreakNeverReachesTheWire) {
  testsupport::ScriptedFtpServer server(
      "220 Ready.\r\n", {FtpStep::Reply("331 Password required.\r\n"), FtpStep::Reply("230 Login ok.\r\n")});
  UpdateSite site;
  site.Settings(server.Port());
  PasswordSource password;
  password.plain = "s3cret\r\nDELE Doviru_Mirtel.exe";
  TIdFTP ftp;
  RecordingUpdateObserver observer;
  UpdateRun run(ftp, observer, password.Reader());
  run.Run(site.Site());
  // Only USER reaches the server. PASS is refused locally, and its reason is added to the
  // connection failure.
  EXPECT_EQ(server.Commands(), std::vector<std::string>{"USER tavrel"});
  EXPECT_EQ(observer.connectFailure,
            "Não foi possível estabelecer conexão ftp.\r\rTENTE MAIS TARDE.\r"
            "The PASS command holds a line break or NUL character and was not sent.");
}

namespace {

// Scripted replies for login, CWD, PASV and a LIST transfer. The steps are consumed in order, so
// each test appends the replies for the commands it expects next.
std::vector<FtpStep> ListingSteps(const std::string& listing) {
  std::vector<FtpStep> steps = testsupport::LoginSteps();
  steps.push_back(FtpStep::Reply("250 CWD ok.\r\n"));
  steps.push_back(FtpStep::Pasv());
  steps.push_back(FtpStep::Transfer("150 Here it comes.\r\n", listing, "226 Done.\r\n"));
  return steps;
}

}  // namespace

// The listing offers two unsafe names and ok.txt. Only ok.txt gets SIZE and RETR. The others get
// state 4 and one file error each, and nothing named x appears beside the site folder.
TEST(UpdateRunFailures, UnsafeNamesAreNeverWrittenNorRequestedAndLinksAreNotWrittenThrough) {
  std::vector<FtpStep> steps = ListingSteps(
      "-rw-r--r--   1 ftp ftp  5 Mar 15  2025 ../x\r\n"
      "-rw-r--r--   1 ftp ftp  5 Mar 15  2025 a\\b\r\n"
      "-rw-r--r--   1 ftp ftp  5 Mar 15  2025 ok.txt\r\n");
  // The SIZE reply of 5 matches the five bytes of "hello", so the transfer passes the size check.
  steps.push_back(FtpStep::Reply("213 5\r\n"));
  steps.push_back(FtpStep::Pasv());
  steps.push_back(FtpStep::Transfer("150 ok\r\n", "hello", "226 ok\r\n"));
  testsupport::ScriptedFtpServer server("220 Ready.\r\n", steps);
  UpdateSite site;
  site.Settings(server.Port());
  // The local copy is a link out of the site folder: it is replaced, and
  // what it led to stays as it was.
  WriteFile(site.Root() / "outside.txt", "not ours");
  fs::create_symlink(site.Root() / "outside.txt", site.Local("ok.txt"));
  const RecordingUpdateObserver observer = RunUpdate(site);

  EXPECT_EQ(ReadFile(site.Root() / "outside.txt"), "not ours");
  EXPECT_FALSE(fs::is_symlink(site.Local("ok.txt")));
  const std::vector<std::string> commands = server.Commands();
  // The last five commands show SIZE always coming before RETR, and nothing sent for the refused
  // names.
  EXPECT_EQ(std::vector<std::string>(commands.end() - 5, commands.end()),
            (std::vector<std::string>{"PASV", "LIST", "SIZE ok.txt", "PASV", "RETR ok.txt"}));
  EXPECT_EQ(observer.fileErrors.size(), 2u);
  EXPECT_EQ(observer.StateOf("../x"), 4);
  EXPECT_EQ(observer.StateOf("a\\b"), 4);
  EXPECT_EQ(observer.StateOf("ok.txt"), 1);
  EXPECT_EQ(ReadFile(site.Local("ok.txt")), "hello");
  EXPECT_FALSE(fs::exists(site.Root() / "x"));
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(site.SiteFolder()))
    written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  // Afterwards the site folder holds only the settings file and ok.txt.
  EXPECT_EQ(written, (std::vector<std::string>{"atualiza.cfg", "ok.txt"}));
  EXPECT_TRUE(observer.withErrors);
}

// Each case announces a size with SIZE but sends 10 bytes. 4294967306 is 2^32 + 10, whose low 32
// bits are 10. The window therefore shows 10, matching the received bytes, yet the 64-bit check
// still fails. 3000000000, above 2^31, is shown as is.
TEST(UpdateRunFailures, ATransferCutShortLeavesTheOldFileByteForByte) {
  // The announced size is checked in 64 bits. The window's 32-bit expected
  // size takes the low 32 bits of one that does not fit.
  const struct {
    const char* announced;
    uint32_t shown;
  } cases[] = {
      {"1000", 1000},
      {"3000000000", 3000000000u},  // 2 GiB and more was taken for no size at all
      {"4294967306", 10},           // 4 GiB + 10: the window shows 10, the check still fails
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.announced);
    std::vector<FtpStep> steps = ListingSteps("-rw-r--r--   1 ftp ftp  1000 Mar 15  2025 dados.bin\r\n");
    steps.push_back(FtpStep::Reply(std::string("213 ") + c.announced + "\r\n"));
    steps.push_back(FtpStep::Pasv());
    steps.push_back(FtpStep::Transfer("150 ok\r\n", "0123456789", "226 ok\r\n"));
    testsupport::ScriptedFtpServer server("220 Ready.\r\n", steps);
    UpdateSite site;
    site.Settings(server.Port());
    // The length of 27 keeps the embedded NUL, so the byte-for-byte check covers it and the 0xff
    // byte.
    const std::string old = std::string("old contents\0\xff of the file", 27);
    WriteFile(site.Local("dados.bin"), old);
    const RecordingUpdateObserver observer = RunUpdate(site);
    server.Commands();

    EXPECT_EQ(ReadFile(site.Local("dados.bin")), old);
    EXPECT_EQ(HiddenFiles(site.SiteFolder()), std::vector<std::string>{});
    ASSERT_EQ(observer.fileErrors.size(), 1u);
    // The error names the received and announced counts, as in "10 of 1000 bytes".
    EXPECT_NE(observer.fileErrors[0].find(std::string("10 of ") + c.announced + " bytes"), std::string::npos)
        << observer.fileErrors[0];
    // sizes records the expected size handed to the progress window, as 32 bits.
    EXPECT_EQ(observer.sizes, std::vector<uint32_t>{c.shown});
    EXPECT_EQ(observer.StateOf("dados.bin"), 4);
    EXPECT_EQ(observer.verdict, "Atualização finalizada com erros, feche os aplicativos e tente denovo.");
  }
}

// Both listed files are fetched in listing order. "pasta" is a local folder holding a file, so the
// fetched file cannot replace it. That entry fails with state 4 while dados.bin still arrives.
TEST(UpdateRunFailures, AFileThatCannotBePutInPlaceFailsAloneAfterTheOthersArrived) {
  std::vector<FtpStep> steps = ListingSteps(
      "-rw-r--r--   1 ftp ftp  3 Mar 15  2025 pasta\r\n"
      "-rw-r--r--   1 ftp ftp  5 Mar 15  2025 dados.bin\r\n");
  for (const auto& [size, data] : {std::pair<const char*, const char*>{"3", "abc"}, {"5", "hello"}}) {
    steps.push_back(FtpStep::Reply(std::string("213 ") + size + "\r\n"));
    steps.push_back(FtpStep::Pasv());
    steps.push_back(FtpStep::Transfer("150 ok\r\n", data, "226 ok\r\n"));
  }
  testsupport::ScriptedFtpServer server("220 Ready.\r\n", steps);
  UpdateSite site;
  site.Settings(server.Port());
  // A folder where the release has a file: the new file cannot replace it.
  WriteFile(site.Local("pasta") / "kept.txt", "kept");
  const RecordingUpdateObserver observer = RunUpdate(site);
  server.Commands();

  EXPECT_EQ(ReadFile(site.Local("pasta") / "kept.txt"), "kept");
  EXPECT_EQ(ReadFile(site.Local("dados.bin")), "hello");
  // The listing line gives a year and no time. The fetched file is stamped with that date,
  // compared by minute.
  EXPECT_EQ(platform::FileModifiedAt(site.Local("dados.bin").string())->Minutes(),
            DateTime::FromParts(2025, 3, 15)->Minutes());
  EXPECT_EQ(observer.StateOf("pasta"), 4);
  EXPECT_EQ(observer.StateOf("dados.bin"), 1);
  EXPECT_EQ(observer.fileErrors.size(), 1u);
  EXPECT_EQ(HiddenFiles(site.SiteFolder()), std::vector<std::string>{});
  EXPECT_TRUE(observer.withErrors);
}

namespace {

// A release signed by its maker, and a site whose executable, notes and
// archive are older; the maker's public key is release.pub of the system
// folder. Tests alter the release after signing, then start the server.
struct SignedRelease {
  UpdateSite site;
  testsupport::MakerKey maker;
  std::unique_ptr<testsupport::PyFtpServer> server;
  // Every served file is stamped two days ago at 14:05, so all of them differ from the older or
  // missing local copies.
  const DateTime listed = DaysAgo(2, 14, 5, 0);

  SignedRelease() {
    Serve("Doviru_Mirtel.rar", testsupport::RarArchive({{"Doviru_Mirtel.exe", "new program"}}));
    Serve("LEIAME.txt", "notes v2");
    Serve("nome com espaco.txt", "blank in the name");
    fs::create_directories(site.Remote("Arquivos_dlls"));
    WriteFile(site.Local("Doviru_Mirtel.exe"), "old program");
    WriteFile(site.Local("LEIAME.txt"), "notes v1");
    Stamp(site.Local("LEIAME.txt"), DaysAgo(6, 9, 0, 0));
    WriteFile(site.SystemFolder() / "release.pub", maker.PublicKeyText());
    // Signing comes last, so it covers the files served above. Any later edit or extra file is
    // what the tests expect to be refused.
    maker.SignRelease(site.RemoteRoot() / "Tarmelo");
  }
  // Stamps each served file with the listed time, so Edit keeps freshness unchanged.
  void Serve(const std::string& name, const std::string& bytes) {
    WriteFile(site.Remote(name), bytes);
    Stamp(site.Remote(name), listed);
  }
  // Rewrites a served file in place, keeping its listed time.
  void Edit(const std::string& name, const std::function<std::string(std::string)>& change) {
    Serve(name, change(ReadFile(site.Remote(name))));
  }
  // Starts the server only now, so every change made before the call is served. It then writes the
  // settings with the new port and runs once with a fresh client and password source.
  RecordingUpdateObserver Run(ExecutableSwap swap = {}) {
    server = std::make_unique<testsupport::PyFtpServer>(site.RemoteRoot(), "tavrel", kPassword, true);
    EXPECT_TRUE(server->Ready());
    site.Settings(server->Port());
    PasswordSource password;
    TIdFTP ftp;
    RecordingUpdateObserver observer;
    UpdateRun run(ftp, observer, password.Reader(), std::move(swap));
    run.Run(site.Site());
    return observer;
  }
  // Every file of the site folder with its contents.
  std::map<std::string, std::string> SiteContents() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(site.SiteFolder()))
      files[e.path().filename().string()] = ReadFile(e.path());
    return files;
  }
};

// Splits with SplitFileLines and replaces one line; at throws if the index is past the end. It
// rejoins each line with LF, so the result always ends in LF.
std::string ReplaceLine(const std::string& text, size_t index, const std::string& line) {
  std::vector<std::string> lines = text::SplitFileLines(text);
  lines.at(index) = line;
  std::string joined;
  for (const std::string& l : lines) joined += l + "\n";
  return joined;
}

}  // namespace

TEST(SignedRelease, ASignedReleaseUpdatesTheSiteAndItsSignatureFilesStayOnTheServer) {
  SignedRelease r;
  // The untrusted comment is not covered by the signature: rewriting it changes nothing.
  r.Edit("SHA256SUMS.minisig",
         [](std::string s) { return ReplaceLine(s, 0, "untrusted comment: mirrored"); });
  const RecordingUpdateObserver observer = r.Run();

  EXPECT_EQ(observer.operatorMessages, std::vector<std::string>{});
  EXPECT_EQ(observer.fileErrors, std::vector<std::string>{});
  EXPECT_EQ(observer.verdict, "Atualização finalizada com sucesso.");
  std::vector<std::string> downloaded = observer.Downloaded();
  std::sort(downloaded.begin(), downloaded.end());
  EXPECT_EQ(downloaded, (std::vector<std::string>{"Doviru_Mirtel.rar", "LEIAME.txt", "nome com espaco.txt"}));
  // The signature files are listed with state 1 but never written to the site folder.
  EXPECT_EQ(observer.StateOf("SHA256SUMS"), 1);
  EXPECT_EQ(observer.StateOf("SHA256SUMS.minisig"), 1);
  EXPECT_FALSE(fs::exists(r.site.Local("SHA256SUMS")));
  EXPECT_FALSE(fs::exists(r.site.Local("SHA256SUMS.minisig")));
  EXPECT_EQ(ReadFile(r.site.Local("LEIAME.txt")), "notes v2");
  EXPECT_EQ(ReadFile(r.site.Local("nome com espaco.txt")), "blank in the name");
  EXPECT_TRUE(WaitFor([&] {
    return fs::exists(r.site.Local("Doviru_Mirtel.exe")) &&
           ReadFile(r.site.Local("Doviru_Mirtel.exe")) == "new program";
  })) << "WinRAR did not extract the new executable";
}

// Each case alters the release or the key. The whole release must be refused: one operator
// message, the with-errors verdict, nothing fetched and no tree shown.
TEST(SignedRelease, AReleaseWhoseSignatureDoesNotHoldChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(SignedRelease&)> alter;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"signed by another key",
       [](SignedRelease& r) {
         testsupport::MakerKey other;
         other.SignRelease(r.site.RemoteRoot() / "Tarmelo");
       },
       kSignatureMismatch},
      {"signature truncated",
       [](SignedRelease& r) {
         r.Edit("SHA256SUMS.minisig", [](std::string s) { return s.substr(0, s.size() - 30); });
       },
       kSignatureMismatch},
      {"list with an extra line",
       [](SignedRelease& r) {
         r.Edit("SHA256SUMS", [](std::string s) { return s + std::string(64, '0') + "  novo.dll\n"; });
       },
       kSignatureMismatch},
      {"list missing a line",
       [](SignedRelease& r) {
         r.Edit("SHA256SUMS", [](std::string s) { return s.substr(s.find('\n') + 1); });
       },
       kSignatureMismatch},
      {"trusted comment changed",
       [](SignedRelease& r) {
         r.Edit("SHA256SUMS.minisig",
                [](std::string s) { return ReplaceLine(s, 2, "trusted comment: 9.9"); });
       },
       kSignatureMismatch},
      {"list larger than any release's",
       [](SignedRelease& r) {
         // Appends 2 << 20 = 2,097,152 newlines. The run reports this as unavailable rather than
         // as a mismatch.
         r.Edit("SHA256SUMS", [](std::string s) { return s + std::string(2 << 20, '\n'); });
       },
       kSignatureUnavailable},
      {"no signature on the server",
       [](SignedRelease& r) { fs::remove(r.site.Remote("SHA256SUMS.minisig")); }, kSignatureUnavailable},
      {"unusable release.pub",
       [](SignedRelease& r) { WriteFile(r.site.SystemFolder() / "release.pub", "not a key\n"); },
       kReleaseKeyUnusable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignedRelease r;
    c.alter(r);
    r.site.Settings(0);  // the settings file is part of the site before the run
    const auto before = r.SiteContents();
    const RecordingUpdateObserver observer = r.Run();
    EXPECT_EQ(observer.operatorMessages, std::vector<std::string>{c.message});
    EXPECT_EQ(observer.verdict, "Atualização finalizada com erros, feche os aplicativos e tente denovo.");
    EXPECT_EQ(observer.Downloaded(), std::vector<std::string>{});
    EXPECT_EQ(observer.tree, std::vector<std::string>{});
    auto after = r.SiteContents();
    // The run rewrites atualiza.cfg with the server's port, so only that file may change. It is
    // set back before the folders are compared.
    after["atualiza.cfg"] = before.at("atualiza.cfg");
    EXPECT_EQ(after, before);
  }
}

TEST(SignedRelease, AFileAlteredAfterSigningIsRefusedAndTheOldOneStaysByteForByte) {
  SignedRelease r;
  // The new text has the same length as the old, so only the checksum reveals the change.
  r.Edit("LEIAME.txt", [](std::string) { return "notes v3"; });  // same size: only its hash tells
  const RecordingUpdateObserver observer = r.Run();

  EXPECT_EQ(ReadFile(r.site.Local("LEIAME.txt")), "notes v1");
  EXPECT_EQ(HiddenFiles(r.site.SiteFolder()), std::vector<std::string>{});
  ASSERT_EQ(observer.fileErrors.size(), 1u);
  EXPECT_NE(observer.fileErrors[0].find("LEIAME.txt differs from the signed release"), std::string::npos)
      << observer.fileErrors[0];
  EXPECT_EQ(observer.StateOf("LEIAME.txt"), 4);
  // The other files still arrive.
  EXPECT_EQ(ReadFile(r.site.Local("nome com espaco.txt")), "blank in the name");
  EXPECT_TRUE(observer.withErrors);
  // A release with errors does not replace the executable.
  EXPECT_EQ(ReadFile(r.site.Local("Doviru_Mirtel.exe")), "old program");
  // No .old file shows the swap never began.
  EXPECT_FALSE(fs::exists(r.site.Local("Doviru_Mirtel.old")));
}

TEST(SignedRelease, AFileTheSignedListDoesNotNameIsNotFetched) {
  SignedRelease r;
  // Served with the listed time after signing, so the signed list does not name it.
  r.Serve("intruso.dll", "added after signing");
  const RecordingUpdateObserver observer = r.Run();

  EXPECT_FALSE(fs::exists(r.site.Local("intruso.dll")));
  ASSERT_EQ(observer.fileErrors.size(), 1u);
  EXPECT_NE(observer.fileErrors[0].find("intruso.dll is not in the release's checksum list"),
            std::string::npos)
      << observer.fileErrors[0];
  EXPECT_EQ(observer.StateOf("intruso.dll"), 4);
  // The refused file does not stop the rest of the release.
  EXPECT_EQ(ReadFile(r.site.Local("LEIAME.txt")), "notes v2");
  EXPECT_TRUE(observer.withErrors);
}

TEST(SignedRelease, AnArchiveLeftFromAnEarlierRunIsCheckedBeforeWinRarOpensIt) {
  const std::string signedArchive = testsupport::RarArchive({{"Doviru_Mirtel.exe", "new program"}});
  // The first case relies on RarArchive giving the same bytes for the same contents, so its
  // archive matches the signed one.
  for (const auto& [name, leftArchive, replaced] :
       {std::tuple{"the signed archive", signedArchive, true},
        std::tuple{"another archive", testsupport::RarArchive({{"Doviru_Mirtel.exe", "other program"}}),
                   false}}) {
    SCOPED_TRACE(name);
    SignedRelease r;
    // Current by its date, so only the notes are fetched in this run.
    WriteFile(r.site.Local("Doviru_Mirtel.rar"), leftArchive);
    // The left archive is stamped with the listed time, so it counts as current and is not
    // fetched. It must still be checked against the signed list before WinRAR opens it.
    Stamp(r.site.Local("Doviru_Mirtel.rar"), r.listed);
    int started = 0;
    ExecutableSwap swap;
    // Counts starts instead of launching WinRAR. One start is expected only for the archive that
    // matches.
    swap.StartProcess = [&started](const std::string&, int) { return ++started > 0; };
    const RecordingUpdateObserver observer = r.Run(swap);

    EXPECT_EQ(observer.StateOf("Doviru_Mirtel.rar"), 1);
    EXPECT_EQ(ReadFile(r.site.Local("LEIAME.txt")), "notes v2");
    EXPECT_EQ(started, replaced ? 1 : 0);
    EXPECT_EQ(observer.withErrors, !replaced);
    if (!replaced) {
      EXPECT_EQ(observer.fileErrors,
                std::vector<std::string>{"The file Doviru_Mirtel.rar differs from the signed release; "
                                         "the executable was not replaced."});
      // Gone, so the next run fetches the signed one.
      EXPECT_FALSE(fs::exists(r.site.Local("Doviru_Mirtel.rar")));
      EXPECT_EQ(ReadFile(r.site.Local("Doviru_Mirtel.exe")), "old program");
    }
  }
}
