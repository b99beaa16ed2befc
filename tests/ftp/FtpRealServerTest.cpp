// The FTP client against a real server (pyftpdlib on loopback), in passive
// and in active mode: listing, sizes and downloads compared byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ftp/FtpTestHelpers.h"
#include "tests/support/PyFtpServer.h"
#include "tests/support/TestSupport.h"
#include "update/ftp/IdException.h"
#include "update/ftp/IdFTP.h"

namespace fs = std::filesystem;

namespace {

// The parameter becomes the client's Passive setting: true runs each transfer over a passive data
// connection, false over an active one.
class FtpRealServer : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(FtpRealServer, ListsSizesAndDownloadsFilesByteForByte) {
  // The sizes straddle 32768, the step at which work is reported. They also include an empty file,
  // a single byte and a multi-megabyte size that is no multiple of that step.
  const std::vector<size_t> sizes = {0, 1, 32767, 32768, 32769, 100000, 3 * 1024 * 1024 + 17};
  testsupport::TempDir remote;
  testsupport::TempDir local;
  std::vector<std::string> contents;
  for (size_t i = 0; i < sizes.size(); ++i) {
    contents.push_back(testsupport::SeededBytes(sizes[i], static_cast<unsigned>(i + 1)));
    testsupport::WriteFile(remote / "Tarmelo" / ("file" + std::to_string(sizes[i]) + ".bin"),
                           contents.back());
  }
  testsupport::PyFtpServer server(remote.path());
  ASSERT_TRUE(server.Ready());

  TIdFTP ftp;
  EventLog log;
  log.Attach(ftp);
  ftp.Host = "127.0.0.1";
  ftp.Port = server.Port();
  ftp.Username = "tavrel";
  ftp.Password = "s3cret";
  ftp.Passive = GetParam();
  // Connect(true, -1) logs in; the system text shows that SYST was answered.
  ftp.Connect(true, -1);
  EXPECT_EQ(ftp.SystemDescription, "UNIX Type: L8");
  ftp.ChangeDirectory("Tarmelo");

  std::vector<std::string> memo;
  // With details requested, the listing is also parsed into DirectoryEntries, whose sizes must
  // agree with the server's SIZE answers.
  ftp.ListDirectory(&memo, "", true);
  ASSERT_EQ(memo.size(), sizes.size());
  TIdFTPListItems& entries = ftp.DirectoryEntries();
  ASSERT_EQ(entries.Count(), static_cast<int>(sizes.size()));
  for (const auto& entry : entries) {
    EXPECT_EQ(ftp.RemoteFileSize(entry.EntryName), entry.EntrySize) << entry.EntryName;
  }

  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const std::string name = "file" + std::to_string(sizes[i]) + ".bin";
    // The log is cleared for each file, so the work and status records cover that one download.
    log.Clear();
    ftp.DownloadToFile(name, (local / name).string(), true, false);
    EXPECT_TRUE(testsupport::ReadFile(local / name) == contents[i]) << "contents differ";
    EXPECT_EQ(log.work, ExpectedWork(sizes[i]));
    EXPECT_EQ(log.statusTexts, (std::vector<std::string>{"Starting FTP transfer", "Transfer complete"}));
  }
  // 100000 bytes give reports at 32768, 65536 and 98304, each a running total; the last 1696 bytes
  // reach only the end record.
  EXPECT_EQ(ExpectedWork(100000),
            (std::vector<std::string>{"begin 0", "work 32768", "work 65536", "work 98304", "end"}));

  // A refused RETR leaves the connection usable for the next file.
  EXPECT_THROW(ftp.DownloadToFile("missing.bin", (local / "missing.bin").string(), true, false),
               EIdProtocolReplyError);
  // A missing file's size is -1, not an exception.
  EXPECT_EQ(ftp.RemoteFileSize("missing.bin"), -1);
  TIdMemoryStream again;
  ftp.DownloadToStream("file1.bin", again, false);
  EXPECT_EQ(again.Data(), contents[1]);
  EXPECT_TRUE(ftp.IsConnected());
  ftp.Disconnect();
  EXPECT_FALSE(ftp.IsConnected());
}

// Names the instances Passive and Active instead of by index.
INSTANTIATE_TEST_SUITE_P(Modes, FtpRealServer, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Passive" : "Active";
                         });
