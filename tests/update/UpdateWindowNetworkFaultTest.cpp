// Faults of the network and of the disk during an update run, met through the
// real window as an operator meets them: the site checked against real
// databases, "&Atualizar agora" pressed, the FTP server (pyftpdlib, or the
// scripted server for what no well-behaved server does) failing part-way.
// Whatever goes wrong, every file of the site must afterwards be the old one
// byte for byte or the complete new one, and the operator must be told.
//
// The disk that fills and the process that is killed run the window in a
// child process: this test program started again for the same test, which
// finds its part in the environment (kChildRole) and plays it in the site
// folder of the parent.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QString>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "tests/support/PyFtpServer.h"
#include "tests/support/ftp_scripted_server.h"
#include "tests/update/WindowSite.h"
#include "update/UpdateRun.h"
#include "update/UpdateWindow.h"

namespace fs = std::filesystem;
using testsupport::FtpStep;
using Snapshot = std::map<std::string, std::string>;

namespace windowtest {
namespace {

// Set in a child process: the part it plays, the parent's site folder and
// the file that receives what the operator saw.
constexpr const char* kChildRole = "CORVO_FAULT_CHILD_ROLE";
constexpr const char* kChildSite = "CORVO_FAULT_CHILD_SITE";
constexpr const char* kChildResult = "CORVO_FAULT_CHILD_RESULT";

// The idle limit of the connection in these tests, instead of 120 s.
constexpr int kIdleLimitMs = 1000;

const std::string kOldNotes = "notas antigas\r\n";
const std::string kNewNotes = "novidades\r\n";
const std::string kOldData = std::string("old contents\0\xff of the file", 27);

// What the operator saw of one run.
struct Seen {
  std::vector<QString> messages;  // the message boxes, in order
  QString verdict;                // lblstatus once the run returned
};

// Messages and verdict as one text, for a child to hand to its parent.
constexpr char kSeparator = '\x1e';
std::string Encode(const Seen& seen) {
  std::string text = seen.verdict.toStdString();
  for (const QString& m : seen.messages) text += kSeparator + m.toStdString();
  return text;
}
Seen Decode(const std::string& text) {
  Seen seen;
  size_t start = 0;
  bool first = true;
  for (;;) {
    const size_t end = text.find(kSeparator, start);
    const QString part = QString::fromStdString(text.substr(start, end - start));
    if (first) {
      seen.verdict = part;
    } else {
      seen.messages.push_back(part);
    }
    first = false;
    if (end == std::string::npos) return seen;
    start = end + 1;
  }
}

class UpdateWindowNetworkFault : public WindowSite {
 protected:
  // The site before a run: the executable, the site file, the settings for
  // `port`, and an older version of the two files the release holds.
  Snapshot LayOutSite(int port) {
    for (const auto& entry : fs::directory_iterator(site_.path())) fs::remove_all(entry.path());
    testsupport::WriteFile(site_ / "Doviru_Mirtel.exe", "old executable");
    WriteSysInfo(site_ / "Sys_Info.INI", kAlias);
    testsupport::WriteFile(site_ / "leiame.txt", kOldNotes);
    testsupport::WriteFile(site_ / "dados.bin", kOldData);
    // Older than any listing of the release, which then differs.
    for (const char* name : {"leiame.txt", "dados.bin"})
      fs::last_write_time(site_ / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    WriteSettings(port);
    return testsupport::FolderSnapshot(site_.path());
  }

  // One run through the window: the site check, "&Atualizar agora", then
  // the window is closed. `beforeRun` is called just before the click.
  Seen RunUpdate(const std::function<void()>& beforeRun = {}) {
    recorder_.messages.clear();
    Tfrmcorvoupdate window;
    Seen seen;
    recorder_.on_message_loop = [&](ui::Form& main) {
      window.ftpupdate.IdleTimeout = kIdleLimitMs;
      if (beforeRun) beforeRun();
      window.Button1->click();
      seen.verdict = window.lblstatus->text();
      main.Close();
    };
    RunMainWindow(window);
    seen.messages = MessageTexts();
    EXPECT_EQ(recorder_.loop_timeouts, 0);
    return seen;
  }

  // In a child process: the part named by kChildRole, in the parent's site
  // folder; what the operator saw goes to the parent through kChildResult.
  // Returns false in the parent.
  bool PlayChildPart() {
    const char* role = std::getenv(kChildRole);
    if (!role) return false;
    testsupport::ScopedCurrentDir parentSite(std::getenv(kChildSite));
    const std::string part = role;
    const Seen seen = RunUpdate([&part] {
      if (part == "disk-full") {
        // The disk "fills" once a file would grow past 4 MiB: the write
        // fails with EFBIG, as on a full disk, instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4 << 20, 4 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
    });
    testsupport::WriteFile(std::getenv(kChildResult), Encode(seen));
    return true;
  }

  // Starts this test again in a child process, playing `role`. Its own
  // temporary folders (databases, system root) lie under childTemp_, which
  // this process removes even when the child was killed.
  std::unique_ptr<testsupport::ChildProcess> StartChild(const std::string& role) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    return std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter},
        fs::path(),
        std::vector<std::string>{std::string(kChildRole) + "=" + role,
                                 std::string(kChildSite) + "=" + site_.path().string(),
                                 std::string(kChildResult) + "=" + ChildResultFile().string(),
                                 "TMPDIR=" + childTemp_.path().string()});
  }

  fs::path ChildResultFile() const { return childTemp_ / "seen"; }

  testsupport::TempDir server_;
  testsupport::TempDir childTemp_;
};

// The listing, then the notes fetched whole: what every scripted case
// starts with before dados.bin goes wrong.
std::vector<FtpStep> NotesThen(std::vector<FtpStep> dataSteps) {
  std::vector<FtpStep> steps = testsupport::LoginSteps();
  steps.push_back(FtpStep::Reply("250 CWD ok.\r\n"));
  steps.push_back(FtpStep::Pasv());
  steps.push_back(FtpStep::Transfer("150 Here it comes.\r\n",
                                    "-rw-r--r--   1 ftp ftp    11 Mar 15  2025 leiame.txt\r\n"
                                    "-rw-r--r--   1 ftp ftp  1000 Mar 15  2025 dados.bin\r\n",
                                    "226 Done.\r\n"));
  steps.push_back(FtpStep::Reply("213 11\r\n"));
  steps.push_back(FtpStep::Pasv());
  steps.push_back(FtpStep::Transfer("150 ok\r\n", kNewNotes, "226 ok\r\n"));
  steps.insert(steps.end(), dataSteps.begin(), dataSteps.end());
  return steps;
}

// Each case: the notes arrive whole, then dados.bin fails. Afterwards the
// notes are the new version, dados.bin is the old one byte for byte, no
// temporary file is left, one information box says what happened and the
// verdict is the one with errors.
TEST_F(UpdateWindowNetworkFault, AFaultDuringTheRunLeavesEveryFileWholeAndTellsTheOperator) {
  if (PlayChildPart()) return;
  const std::string aborted = "426 Connection closed; transfer aborted.\r\n226 Abort confirmed.\r\n";
  const struct {
    const char* name;
    std::vector<FtpStep> scripted;  // empty: pyftpdlib serves the release
    const char* childRole;          // set: the run happens in a child process
    std::string message;
  } cases[] = {
      {"data connection closed mid-file",
       NotesThen({FtpStep::Reply("213 1000\r\n"), FtpStep::Pasv(),
                  FtpStep::Transfer("150 ok\r\n", "0123456789", aborted)}),
       nullptr, "Incomplete transfer of .\\dados.bin: aborted by the server after 10 bytes."},
      // Without a size only the 426 tells the cut file from a whole one.
      {"data connection closed mid-file, SIZE refused",
       NotesThen({FtpStep::Reply("550 SIZE not allowed in ASCII mode.\r\n"), FtpStep::Pasv(),
                  FtpStep::Transfer("150 ok\r\n", "0123456789", aborted)}),
       nullptr, "Incomplete transfer of .\\dados.bin: aborted by the server after 10 bytes."},
      {"fewer bytes than SIZE said",
       NotesThen({FtpStep::Reply("213 1000\r\n"), FtpStep::Pasv(),
                  FtpStep::Transfer("150 ok\r\n", "0123456789", "226 Transfer complete.\r\n")}),
       nullptr, "Incomplete transfer of .\\dados.bin: 10 of 1000 bytes received."},
      // After the notes, the size query of dados.bin finds the control
      // connection closed.
      {"control connection dropped between files", NotesThen({FtpStep::Close()}), nullptr,
       "Connection Closed Gracefully."},
      // Ten bytes, then nothing more on either connection: the idle limit
      // ends the wait.
      {"server stops sending for good",
       NotesThen(
           {FtpStep::Reply("213 1000\r\n"), FtpStep::Pasv(), FtpStep::Stall("150 ok\r\n", "0123456789")}),
       nullptr, "Socket Error # 10060\r\nConnection timed out."},
      {"disk full", {}, "disk-full", "Cannot write ./dados.bin: File too large"},
  };
  testsupport::WriteFile(server_ / "Tarmelo" / "leiame.txt", kNewNotes);
  testsupport::WriteFile(server_ / "Tarmelo" / "dados.bin", testsupport::SeededBytes(6 << 20, 3));
  testsupport::PyFtpServer pyftpd(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true);
  ASSERT_TRUE(pyftpd.Ready());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<testsupport::ScriptedFtpServer> scripted;
    if (!c.scripted.empty())
      scripted = std::make_unique<testsupport::ScriptedFtpServer>("220 Ready.\r\n", c.scripted);
    Snapshot expected = LayOutSite(scripted ? scripted->Port() : pyftpd.Port());
    expected["leiame.txt"] = kNewNotes;

    Seen seen;
    if (c.childRole) {
      std::unique_ptr<testsupport::ChildProcess> child = StartChild(c.childRole);
      ASSERT_TRUE(testsupport::WaitUntil([&] { return !child->Running(); }, std::chrono::seconds(120)));
      ASSERT_EQ(child->ExitCode(), 0);
      seen = Decode(testsupport::ReadFile(ChildResultFile()));
    } else {
      seen = RunUpdate();
    }
    if (scripted) scripted->Commands();

    EXPECT_EQ(seen.messages, std::vector<QString>{QString::fromStdString(c.message)});
    EXPECT_EQ(seen.verdict, QString::fromUtf8(kVerdictErrors));
    EXPECT_EQ(testsupport::FolderSnapshot(site_.path()), expected);
  }
}

// The updater is killed in the middle of a download. The site keeps its old
// files whole; the next run removes the partial download left behind, fetches
// the release and ends in success.
TEST_F(UpdateWindowNetworkFault, AfterTheUpdaterWasKilledMidDownloadTheNextRunCompletes) {
  if (PlayChildPart()) return;
  const std::string release = testsupport::SeededBytes(4 << 20, 4);
  testsupport::WriteFile(server_ / "Tarmelo" / "leiame.txt", kNewNotes);
  testsupport::WriteFile(server_ / "Tarmelo" / "dados.bin", release);
  Snapshot before;
  {
    // A slow line: the 4 MiB take half a minute, the child is killed long before.
    testsupport::PyFtpServer slow(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true, 128 * 1024);
    ASSERT_TRUE(slow.Ready());
    before = LayOutSite(slow.Port());
    std::unique_ptr<testsupport::ChildProcess> child = StartChild("killed");
    // Under way: the replacement of dados.bin has received bytes.
    fs::path partial;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          for (const auto& entry : fs::directory_iterator(site_.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".dados.bin.", 0) == 0 && entry.is_regular_file() && entry.file_size() > 0) {
              partial = entry.path();
              return true;
            }
          }
          return !child->Running();
        },
        std::chrono::seconds(90)));
    ASSERT_FALSE(partial.empty()) << "the child ended before its download was under way";
    kill(child->pid(), SIGKILL);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !child->Running(); }, std::chrono::seconds(10)));

    // Every file of the site is as it was; only the partial download is new.
    Snapshot after = testsupport::FolderSnapshot(site_.path());
    EXPECT_EQ(after.erase(partial.filename().string()), 1u);
    EXPECT_EQ(after, before);
  }

  testsupport::PyFtpServer ftp(server_.path(), "tavrel", kFtpPassword, /*localTimes=*/true);
  ASSERT_TRUE(ftp.Ready());
  WriteSettings(ftp.Port());
  const Seen seen = RunUpdate();

  EXPECT_EQ(seen.messages, std::vector<QString>{});
  EXPECT_EQ(seen.verdict, QString::fromUtf8(kVerdictSuccess));
  Snapshot expected = testsupport::FolderSnapshot(site_.path());
  before["atualiza.cfg"] = expected["atualiza.cfg"];
  before["leiame.txt"] = kNewNotes;
  before["dados.bin"] = release;
  EXPECT_EQ(expected, before);  // the partial download is gone
}

}  // namespace
}  // namespace windowtest
