// The FTP client against a scripted server: exact commands sent, replies
// parsed, statuses raised, and hostile or broken replies refused cleanly.

#include <gtest/gtest.h>

#include <random>

#include "platform/Exception.h"
#include "tests/ftp/FtpTestHelpers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ftp_scripted_server.h"
#include "update/ftp/IdException.h"
#include "update/ftp/IdFTP.h"

using testsupport::FtpStep;
using testsupport::ScriptedFtpServer;

namespace {

// Points the client at the scripted server with the credentials kLoginCommands expects. The
// passive flag decides between PASV and PORT for data transfers.
void Aim(TIdFTP& ftp, const ScriptedFtpServer& server, bool passive = true) {
  ftp.Host = "127.0.0.1";
  ftp.Port = server.Port();
  ftp.Username = "tavrel";
  ftp.Password = "s3cret";
  ftp.Passive = passive;
}

// a is taken by value, so the caller's list is left as it was and the joined copy is returned.
std::vector<FtpStep> Concat(std::vector<FtpStep> a, const std::vector<FtpStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The commands a successful Connect(true) sends, in this order. The scripted LoginSteps answer
// them one reply each.
const std::vector<std::string> kLoginCommands = {"USER tavrel", "PASS s3cret", "TYPE I", "SYST"};

std::vector<std::string> WithLogin(const std::vector<std::string>& more) {
  std::vector<std::string> all = kLoginCommands;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

}  // namespace

// The greeting is the only thing the server sends. Connect(false) reads it without logging in,
// which is why no commands arrive.
TEST(FtpReplies, GreetingsOfEveryShapeAreReadAsOneReply) {
  struct Case {
    const char* name;
    std::string greeting;
    std::string textCode;
    std::vector<std::string> text;
  } cases[] = {
      {"single line", "220 Ready.\r\n", "220", {"Ready."}},
      {"multi-line",
       "220-Welcome\r\n220-to the server\r\n220 Ready.\r\n",
       "220",
       {"Welcome", "to the server", "Ready."}},
      {"bare code ends it", "220-Welcome\r\n  indented\r\n220\r\n", "220", {"Welcome", "nted", ""}},
      {"lone LF line ends", "220-Welcome\n220 Ready.\n", "220", {"Welcome", "Ready."}},
      {"blank lines before", "\r\n   \r\n220 Ready.\r\n", "220", {"Ready."}},
      {"CR inside a line stays", "220 a\rb\r\n", "220", {"a\rb"}},
      {"other-case terminator", "22a-x\r\n22A end\r\n", "22a", {"x", "end"}},
  };
  // In the bare-code case, every line after the first loses its first four characters, code or
  // not. "  indented" thus becomes "nted", and a bare 220 ends the reply with an empty text line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFtpServer server(c.greeting, {});
    TIdFTP ftp;
    Aim(ftp, server);
    // Only the other-case terminator has a code that is not a number; it takes the else branch.
    if (c.textCode == "220") {
      ftp.Connect(false);
      EXPECT_EQ(ftp.GreetingReply.NumericCode, 220);
      EXPECT_EQ(ftp.GreetingReply.TextCode, c.textCode);
      EXPECT_EQ(ftp.GreetingReply.Text, c.text);
    } else {
      // Not a number: code 0, refused by the 220 check with the reply's text.
      try {
        ftp.Connect(false);
        FAIL() << "expected a reply error";
      } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.ReplyErrorCode(), 0);
        // The message is the reply's text lines, each ended by CR LF, without their codes.
        EXPECT_EQ(e.Message(), "x\r\nend\r\n");
        EXPECT_EQ(ftp.LastReply.TextCode, c.textCode);
      }
    }
    ftp.Disconnect();
    EXPECT_TRUE(server.Commands().empty());
  }
}

TEST(FtpReplies, BrokenRepliesEndInTheirErrorAndLeaveTheClientDisconnected) {
  const std::string longLine(17000, 'x');
  std::string endless = "220-start\r\n";
  // Each continuation line is 4 + 1000 + 2 = 1006 bytes, so 1200 of them make 1,207,200 bytes.
  // That is past the 1 MiB a reply may take, while no single line is over the line limit.
  for (int i = 0; i < 1200; ++i) endless += "220-" + std::string(1000, 'y') + "\r\n";
  std::string blanks;
  // 1200 blank lines of 1002 bytes come to 1,202,400 bytes, so leading blank lines count toward
  // the same 1 MiB limit.
  for (int i = 0; i < 1200; ++i) blanks += std::string(1000, ' ') + "\r\n";
  struct Case {
    const char* name;
    std::string greeting;
    bool closeAfterGreeting;
    std::string message;
  } cases[] = {
      {"line over 16384 characters", "220 " + longLine + "\r\n", false, "Max line length exceeded."},
      {"16385 bytes without a line end", "220 " + longLine, false, "Max line length exceeded."},
      {"reply without end over 1 MiB", endless, false, "Max line length exceeded."},
      {"blank lines over 1 MiB before the reply", blanks + "220 Ready.\r\n", false,
       "Max line length exceeded."},
      {"close after the first line of a multi-line reply", "220-Welcome\r\n", true,
       "Connection Closed Gracefully."},
      {"close in the middle of a line", "220 Rea", true, "Connection Closed Gracefully."},
      {"close before any reply", "", true, "Connection Closed Gracefully."},
      {"reply code that is not a number", "ABC hello\r\n", false, "hello\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFtpServer server(c.greeting, {}, c.closeAfterGreeting);
    TIdFTP ftp;
    EventLog log;
    log.Attach(ftp);
    Aim(ftp, server);
    try {
      ftp.Connect(true);
      FAIL() << "Connect should fail";
    } catch (const EIdException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Every failure, including a reply code that is not a number, leaves the client disconnected,
    // and the last two statuses are the disconnect pair.
    EXPECT_FALSE(ftp.IsConnected());
    ASSERT_GE(log.statuses.size(), 2u);
    EXPECT_EQ(std::vector<int>(log.statuses.end() - 2, log.statuses.end()),
              (std::vector<int>{hsDisconnecting, hsDisconnected}));
  }
}

TEST(FtpReplies, RandomBytesFromTheServerEndInAConnectionErrorOrAReply) {
  // Whatever arrives, the client either reads a reply or raises one of its
  // own errors; the sanitizers watch for anything worse.
  std::mt19937 generator(20240315);
  // The explicit length keeps the embedded NUL and the two characters after it; a plain literal
  // would stop at the NUL.
  const std::string alphabet("220- \r\n\0x9", 10);
  for (int round = 0; round < 40; ++round) {
    std::string greeting(generator() % 40000, '\0');
    for (auto& c : greeting) {
      // Odd rounds use raw bytes. Even rounds draw from reply-like characters, so codes, dashes
      // and line ends turn up often enough to reach the deeper parsing paths.
      c = round % 2 ? static_cast<char>(generator()) : alphabet[generator() % alphabet.size()];
    }
    ScriptedFtpServer server(greeting, {}, /*closeAfterGreeting=*/true);
    TIdFTP ftp;
    Aim(ftp, server);
    try {
      ftp.Connect(false);
      // A greeting that is accepted must still carry code 220.
      EXPECT_EQ(ftp.GreetingReply.NumericCode, 220);
    } catch (const EIdException&) {
    }
    ftp.Disconnect();
  }
}

TEST(FtpReplies, PositiveReadTimeoutEndsAWaitForASilentServer) {
  ScriptedFtpServer server("", {});
  TIdFTP ftp;
  Aim(ftp, server);
  // A positive ReadTimeout bounds the wait for the greeting that this server never sends.
  ftp.ReadTimeout = 100;
  try {
    ftp.Connect(false);
    FAIL();
  } catch (const EIdReadTimeout& e) {
    EXPECT_EQ(e.Message(), "Read Timeout");
  }
}

TEST(FtpReplies, LineOfExactlyTheLimitIsAccepted) {
  // One character more would go past the limit that the 17000-character case above exceeds.
  const std::string text(16379, 'z');  // "220 " + text + CR: 16384 characters before the LF
  ScriptedFtpServer server("220 " + text + "\r\n", {});
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(false);
  EXPECT_EQ(ftp.GreetingReply.Text, std::vector<std::string>{text});
}

TEST(FtpLogin, LoginVariants) {
  struct Case {
    const char* name;
    std::vector<FtpStep> steps;
    std::vector<std::string> commands;
    std::string error;  // empty: Connect succeeds
    std::string system;
  } cases[] = {
      {"USER answered 230 needs no PASS",
       {FtpStep::Reply("230 Welcome.\r\n"), FtpStep::Reply("200 ok\r\n"),
        FtpStep::Reply("215 UNIX Type: L8\r\n")},
       {"USER tavrel", "TYPE I", "SYST"},
       "",
       "UNIX Type: L8"},
      {"USER answered 530",
       {FtpStep::Reply("530 Login incorrect.\r\n")},
       {"USER tavrel"},
       "Login incorrect.\r\n",
       ""},
      {"PASS answered 530",
       {FtpStep::Reply("331 Password?\r\n"), FtpStep::Reply("530 Login incorrect.\r\n")},
       {"USER tavrel", "PASS s3cret"},
       "Login incorrect.\r\n",
       ""},
      {"SYST 500 is an unknown system",
       {FtpStep::Reply("331 Password?\r\n"), FtpStep::Reply("230 ok\r\n"), FtpStep::Reply("200 ok\r\n"),
        FtpStep::Reply("500 SYST not understood\r\n")},
       kLoginCommands,
       "",
       "Unknown"},
      {"SYST 502 fails",
       {FtpStep::Reply("331 Password?\r\n"), FtpStep::Reply("230 ok\r\n"), FtpStep::Reply("200 ok\r\n"),
        FtpStep::Reply("502 Not implemented.\r\n")},
       kLoginCommands,
       "Not implemented.\r\n",
       ""},
      {"TYPE refused",
       {FtpStep::Reply("331 Password?\r\n"), FtpStep::Reply("230 ok\r\n"), FtpStep::Reply("504 No.\r\n")},
       {"USER tavrel", "PASS s3cret", "TYPE I"},
       "No.\r\n",
       ""},
  };
  // Every case sees the same 220 greeting; the steps answer the login commands in turn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFtpServer server("220 Ready.\r\n", c.steps);
    TIdFTP ftp;
    EventLog log;
    log.Attach(ftp);
    Aim(ftp, server);
    if (c.error.empty()) {
      ftp.Connect(true);
      // A 500 to SYST is taken as an unknown system and the login still succeeds, while 502 ends
      // it.
      EXPECT_EQ(ftp.SystemDescription, c.system);
      EXPECT_EQ(log.statuses.back(), ftpReady);
      EXPECT_EQ(log.statusTexts.back(), "Connection established");
      EXPECT_TRUE(ftp.IsConnected());
      ftp.Disconnect();
    } else {
      try {
        ftp.Connect(true);
        FAIL() << "Connect should fail";
      } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
      // A failed login still reports the connection as made, then drops it; ftpReady is not
      // raised.
      EXPECT_EQ(log.statuses, (std::vector<int>{hsConnecting, hsConnected, hsDisconnecting, hsDisconnected}));
      EXPECT_FALSE(ftp.IsConnected());
    }
    // The commands show where each login stopped. After a 230 to USER, no PASS is sent.
    EXPECT_EQ(server.Commands(), c.commands);
  }
}

TEST(FtpStatus, ConnectAndDisconnectRaiseTheirStatusesInOrder) {
  struct Case {
    std::string host;
    std::vector<int> statuses;
    std::vector<std::string> texts;
  } cases[] = {
      {"localhost",
       {hsResolving, hsConnecting, hsConnected, ftpReady, hsDisconnecting, hsDisconnected},
       {"Resolving hostname localhost.", "Connecting to 127.0.0.1.", "Connected.", "Connection established",
        "Disconnecting.", "Disconnected."}},
      {"127.0.0.1",
       {hsConnecting, hsConnected, ftpReady, hsDisconnecting, hsDisconnected},
       {"Connecting to 127.0.0.1.", "Connected.", "Connection established", "Disconnecting.",
        "Disconnected."}},
  };
  // A host name is resolved first and reports hsResolving; an address literal goes straight to
  // connecting.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    ScriptedFtpServer server("220 Ready.\r\n", testsupport::LoginSteps());
    TIdFTP ftp;
    EventLog log;
    log.Attach(ftp);
    Aim(ftp, server);
    ftp.Host = c.host;
    ftp.Connect(true);
    ftp.Disconnect();
    EXPECT_EQ(log.statuses, c.statuses);
    EXPECT_EQ(log.statusTexts, c.texts);
    EXPECT_EQ(server.Commands(), kLoginCommands);  // no QUIT
  }
}

TEST(FtpStatus, DisconnectWithoutConnectionRaisesOnlyItsTwoStatuses) {
  TIdFTP ftp;
  EventLog log;
  log.Attach(ftp);
  // Without a connection, Disconnect still raises its two statuses.
  ftp.Disconnect();
  EXPECT_EQ(log.statuses, (std::vector<int>{hsDisconnecting, hsDisconnected}));
  EXPECT_FALSE(ftp.IsConnected());
  try {
    // Writing on the never-connected client fails with Not Connected, not with a socket error.
    ftp.WriteLine("NOOP");
    FAIL();
  } catch (const EIdException& e) {
    EXPECT_EQ(e.Message(), "Not Connected");
  }
}

TEST(FtpStatus, CloseByTheServerIsNoticedByIsConnectedOnce) {
  auto steps = testsupport::LoginSteps();
  steps.back().closeAfter = true;  // answers SYST, then hangs up
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  EventLog log;
  log.Attach(ftp);
  Aim(ftp, server);
  ftp.Connect(true);
  server.Commands();  // the server has closed
  // Cleared so that only what IsConnected raises is recorded.
  log.Clear();
  EXPECT_FALSE(ftp.IsConnected());
  EXPECT_FALSE(ftp.IsConnected());
  // Two calls raised one hsDisconnected: the first call noticed the close and the second found the
  // client already disconnected.
  EXPECT_EQ(log.statuses, std::vector<int>{hsDisconnected});
  EXPECT_THROW(ftp.ChangeDirectory("Tarmelo"), EIdNotConnected);
}

TEST(FtpStatus, ConnectingTwiceFailsAndDropsTheConnection) {
  ScriptedFtpServer server("220 Ready.\r\n", testsupport::LoginSteps());
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  try {
    ftp.Connect(true);
    FAIL();
  } catch (const EIdAlreadyConnected& e) {
    EXPECT_EQ(e.Message(), "Already connected.");
  }
  // The failed second Connect also dropped the first connection.
  EXPECT_FALSE(ftp.IsConnected());
}

// Each failure carries a Windows-style socket error number and text. The statuses show how far the
// attempt got before the disconnect pair.
TEST(FtpSocket, FailedConnectsCarryTheWindowsErrorNumberAndText) {
  const testsupport::RefusingLoopbackPort refusing;
  struct Case {
    std::string host;
    int port;
    std::string message;
    std::vector<int> statuses;
  } cases[] = {
      {"127.0.0.1",
       refusing.port(),
       "Socket Error # 10061\r\nConnection refused.",
       {hsConnecting, hsDisconnecting, hsDisconnected}},
      {"no-such-host.invalid",
       21,
       "Socket Error # 11001\r\nHost not found.",
       {hsResolving, hsDisconnecting, hsDisconnected}},
      // Must not wrap around to port 21.
      {"127.0.0.1",
       65536 + 21,
       "Socket Error # 10049\r\nCannot assign requested address.",
       {hsConnecting, hsDisconnecting, hsDisconnected}},
  };
  // The out-of-range port must fail on its own, not be reduced modulo 65536, which would reach
  // port 21.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
    TIdFTP ftp;
    EventLog log;
    log.Attach(ftp);
    ftp.Host = c.host;
    ftp.Port = c.port;
    try {
      ftp.Connect(true);
      ADD_FAILURE() << "Connect should fail";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // A failed connect ends with the disconnect pair and raises neither hsConnected nor ftpReady.
    EXPECT_EQ(log.statuses, c.statuses);
    EXPECT_FALSE(ftp.IsConnected());
  }
}

TEST(FtpSize, SizeRepliesTable) {
  // Each reply is asked for twice: by the 32-bit query, then by the 64-bit one.
  struct Case {
    std::string reply;
    int32_t size;
    int64_t size64;
  } cases[] = {
      {"213 1048576\r\n", 1048576, 1048576},
      {"550 No such file.\r\n", -1, -1},
      {"213 0\r\n", 0, 0},
      {"213 junk\r\n", -1, -1},
      {"213 2147483647\r\n", 2147483647, 2147483647},
      // 2 GiB and more is a size all the same, which only 64 bits can hold.
      {"213 2147483648\r\n", -1, 2147483648},
      {"213 4294967296\r\n", -1, 4294967296},
      // A peer's number is decimal digits.
      {"213 0x10\r\n", -1, -1},
      {"213 $10\r\n", -1, -1},
      {"213 -5\r\n", -1, -1},
      {"213 99999999999999999999\r\n", -1, -1},
      {"500 Unknown command.\r\n", -1, -1},
  };
  // Steps are used in order, so each reply is queued twice, once for each query.
  std::vector<FtpStep> steps = testsupport::LoginSteps();
  for (const auto& c : cases) {
    steps.push_back(FtpStep::Reply(c.reply));
    steps.push_back(FtpStep::Reply(c.reply));
  }
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  std::vector<std::string> expected = kLoginCommands;
  for (const auto& c : cases) {
    EXPECT_EQ(ftp.RemoteFileSize("Doviru_Mirtel.rar"), c.size) << c.reply;
    EXPECT_EQ(ftp.RemoteFileSize64("Doviru_Mirtel.rar"), c.size64) << c.reply;
    // Each case sends SIZE twice, so the expected commands grow by two per reply.
    expected.insert(expected.end(), 2, "SIZE Doviru_Mirtel.rar");
  }
  ftp.Disconnect();
  EXPECT_EQ(server.Commands(), expected);
}

TEST(FtpPassive, ReplyFormsAreParsed) {
  struct Case {
    std::string line;
    std::string address;
    int port;
  } cases[] = {
      {"Entering Passive Mode (10,0,0,5,195,80).", "10.0.0.5", 50000},
      {"Entering Passive Mode 10,0,0,5,195,80", "10.0.0.5", 50000},
      {"(1,2,3,4,0,0)", "1.2.3.4", 0},  // no such port: the connect fails
      {"(0,0,0,0,255,255)", "0.0.0.0", 65535},
  };
  // The port is the fifth field times 256 plus the sixth: 195 * 256 + 80 = 50000.
  for (const auto& c : cases) {
    std::string address;
    int port = -1;
    TIdFTP::ParsePassiveReply(c.line, address, port);
    EXPECT_EQ(address, c.address) << c.line;
    EXPECT_EQ(port, c.port) << c.line;
  }
  // A field that is not a number fails with the conversion error quoting it, and a missing field
  // quotes an empty one. A number outside one byte fails with the range message, for address
  // fields as well as port fields.
  struct Bad {
    std::string line;
    std::string message;
  } bad[] = {
      {"Entering Passive Mode (10,0,0,5,x,80).", "'x' is not a valid integer value"},
      {"Entering Passive Mode (10,0,0,5,195)", "'' is not a valid integer value"},
      {"garbage", "'' is not a valid integer value"},
      {"", "'' is not a valid integer value"},
      {"Mode )10,0,0,5,1,2(", "'' is not a valid integer value"},
      // Each field is one byte: nothing wraps into another port or address.
      {"(1,2,3,4,256,0)", "Invalid passive mode reply: 256 is not a value from 0 to 255"},
      {"(1,2,3,4,1,-1)", "Invalid passive mode reply: -1 is not a value from 0 to 255"},
      {"(1,2,3,4,0,65535)", "Invalid passive mode reply: 65535 is not a value from 0 to 255"},
      {"(300,2,3,4,1,1)", "Invalid passive mode reply: 300 is not a value from 0 to 255"},
      {"(a,2,3,4,1,1)", "'a' is not a valid integer value"},
  };
  for (const auto& b : bad) {
    std::string address;
    int port = 0;
    try {
      TIdFTP::ParsePassiveReply(b.line, address, port);
      FAIL() << b.line;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), b.message) << b.line;
    }
  }
}

TEST(FtpListing, SplitListingLineBreaksTable) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},
      {"caf\xe9\n", {"caf\xe9"}},
  };
  // CR LF, LF and a lone CR each end a line. A final line end adds no empty line, while a blank
  // line in the middle is kept. A NUL ends the text, so "c" and "d" are dropped, and other bytes
  // pass unchanged.
  for (const auto& c : cases) EXPECT_EQ(TIdFTP::SplitListing(c.text), c.lines) << c.text;
}

TEST(FtpListing, ListWithEmptySpecifierSendsBareListAndFillsLinesAndEntries) {
  const std::string listing =
      "-rw-r--r--   1 ftp  ftp   1048576 Mar 15  2024 Doviru_Mirtel.rar\r\n"
      "drwxr-xr-x   2 ftp  ftp      4096 Mar 15  2024 Arquivos_dlls\n";
  // The first listing mixes a CR LF line and a LF line; the second transfer is empty.
  auto steps = Concat(testsupport::LoginSteps(),
                      {FtpStep::Pasv(), FtpStep::Transfer("150 Here it comes.\r\n", listing, "226 Done.\r\n"),
                       FtpStep::Pasv(), FtpStep::Transfer("150 Here it comes.\r\n", "", "226 Done.\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  EventLog log;
  log.Attach(ftp);
  Aim(ftp, server);
  ftp.Connect(true);
  log.Clear();
  std::vector<std::string> memo;
  // An empty specifier with details sends a bare LIST and fills both memo and ListingLines, as
  // well as the parsed entries.
  ftp.ListDirectory(&memo, "", true);
  EXPECT_EQ(log.statuses, (std::vector<int>{ftpTransfer, ftpReady}));
  EXPECT_EQ(log.statusTexts, (std::vector<std::string>{"Starting FTP transfer", "Transfer complete"}));
  ASSERT_EQ(memo.size(), 2u);
  EXPECT_EQ(ftp.ListingLines, memo);
  TIdFTPListItems& entries = ftp.DirectoryEntries();
  ASSERT_EQ(entries.Count(), 2);
  EXPECT_EQ(entries[0].EntryName, "Doviru_Mirtel.rar");
  EXPECT_EQ(entries[1].EntryKind, ekDirectory);
  // DirectoryEntries returns the same collection object on each call.
  EXPECT_EQ(&ftp.DirectoryEntries(), &entries);  // the same collection until the next listing

  // A specifier of spaces alone is sent as a bare LIST as well, and an empty transfer clears the
  // lines and entries.
  ftp.ListDirectory(nullptr, "  ", true);  // an empty folder
  EXPECT_TRUE(ftp.ListingLines.empty());
  EXPECT_EQ(ftp.DirectoryEntries().Count(), 0);
  ftp.Disconnect();
  EXPECT_EQ(server.Commands(), WithLogin({"PASV", "LIST", "PASV", "LIST"}));
}

TEST(FtpListing, FailedListingKeepsThePreviousLines) {
  auto steps = Concat(testsupport::LoginSteps(),
                      {FtpStep::Pasv(), FtpStep::Transfer("150 ok\r\n", "x.txt\r\n", "226 ok\r\n"),
                       FtpStep::Pasv(), FtpStep::Reply("450 No files found.\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  // Without details NLST is sent, with the specifier appended after a space.
  ftp.ListDirectory(nullptr, "*.txt", false);
  EXPECT_THROW(ftp.ListDirectory(nullptr, "", false), EIdProtocolReplyError);
  // The 450 left ListingLines as the first listing filled them.
  EXPECT_EQ(ftp.ListingLines, std::vector<std::string>{"x.txt"});
  ftp.Disconnect();
  EXPECT_EQ(server.Commands(), WithLogin({"PASV", "NLST *.txt", "PASV", "NLST"}));
}

TEST(FtpListing, ListingOverItsLimitEndsInAnErrorAndKeepsThePreviousLines) {
  // The default limit is 64 MiB.
  EXPECT_EQ(TIdFTP().MaxListingSize, size_t{64} << 20);
  const std::string line = "-rw-r--r-- 1 ftp ftp 5 Mar 15 2025 x.txt\r\n";  // 42 bytes
  std::string big;
  while (big.size() < 100000) big += line;
  // The big listing stops growing at 2381 lines, 2381 * 42 = 100002 bytes, far past the 84-byte
  // limit set below.
  auto steps =
      Concat(testsupport::LoginSteps(),
             {FtpStep::Pasv(), FtpStep::Transfer("150 ok\r\n", line + line, "226 ok\r\n"), FtpStep::Pasv(),
              FtpStep::Transfer("150 ok\r\n", big, "226 ok\r\n"), FtpStep::Reply("250 ok\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  ftp.MaxListingSize = 84;  // exactly the first listing
  Aim(ftp, server);
  ftp.Connect(true);
  ftp.ListDirectory(nullptr);
  EXPECT_EQ(ftp.ListingLines.size(), 2u);
  try {
    ftp.ListDirectory(nullptr);
    FAIL();
  } catch (const EIdException& e) {
    // The message names the limit in bytes.
    EXPECT_EQ(e.Message(), "The directory listing is larger than 84 bytes.");
  }
  // The failed listing left the two lines of the first listing.
  EXPECT_EQ(ftp.ListingLines.size(), 2u);
  ftp.ChangeDirectory("Tarmelo");  // the control connection is unharmed
  ftp.Disconnect();
  EXPECT_EQ(server.Commands(), WithLogin({"PASV", "LIST", "PASV", "LIST", "CWD Tarmelo"}));
}

TEST(FtpDownload, RefusedRetrLeavesAnEmptyFileAndTheConnectionUsable) {
  testsupport::TempDir dir;
  const auto local = (dir / "Doviru_Mirtel.rar").string();
  testsupport::WriteFile(local, "old contents");
  auto steps = Concat(testsupport::LoginSteps(),
                      {FtpStep::Pasv(), FtpStep::Reply("550 Doviru_Mirtel.rar: No such file.\r\n"),
                       FtpStep::Reply("213 5\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  EventLog log;
  log.Attach(ftp);
  Aim(ftp, server);
  ftp.Connect(true);
  log.Clear();
  try {
    // The local file is opened with overwrite before RETR is answered, so the old contents are
    // gone even though the server refuses.
    ftp.DownloadToFile("Doviru_Mirtel.rar", local, true, false);
    FAIL();
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_EQ(e.ReplyErrorCode(), 550);
    EXPECT_EQ(e.Message(), "Doviru_Mirtel.rar: No such file.\r\n");
  }
  EXPECT_EQ(log.statuses, (std::vector<int>{ftpTransfer, ftpReady}));
  EXPECT_EQ(testsupport::ReadFile(local), "");
  // No data channel is left behind after the refusal.
  EXPECT_EQ(ftp.DataChannel(), nullptr);
  // The next command gets its own reply, 213, so no reply was left unread.
  EXPECT_EQ(ftp.RemoteFileSize("x"), 5);
  ftp.Disconnect();
  EXPECT_EQ(server.Commands(), WithLogin({"PASV", "RETR Doviru_Mirtel.rar", "SIZE x"}));
}

TEST(FtpDownload, AbortedTransferReadsTheConfirmationAndKeepsWhatArrived) {
  struct Case {
    std::string final;
  } cases[] = {{"426 Connection closed; transfer aborted.\r\n226 Abort ok.\r\n"},
               {"450 Aborted.\r\n225 Data connection open.\r\n"}};
  // Each case ends an aborted transfer with two replies, an abort code then a confirmation. Both
  // are read, so the next command's reply stays in step.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.final);
    testsupport::TempDir dir;
    auto steps = Concat(testsupport::LoginSteps(),
                        {FtpStep::Pasv(), FtpStep::Transfer("150 ok\r\n", "partial", c.final)});
    ScriptedFtpServer server("220 Ready.\r\n", steps);
    TIdFTP ftp;
    EventLog log;
    log.Attach(ftp);
    Aim(ftp, server);
    ftp.Connect(true);
    log.Clear();
    ftp.DownloadToFile("big.bin", (dir / "big.bin").string(), true, false);
    // The transfer is reported as started and done, then as aborted; the bytes that arrived stay
    // in the file.
    EXPECT_EQ(log.statuses, (std::vector<int>{ftpTransfer, ftpReady, ftpAborted}));
    EXPECT_EQ(log.statusTexts.back(), "Transfer aborted");
    EXPECT_EQ(testsupport::ReadFile(dir / "big.bin"), "partial");
  }
}

TEST(FtpDownload, LoneAbortReplyDoesNotWaitForeverForItsConfirmation) {
  // Some servers end an aborted transfer with the 426 alone and then wait for
  // the next command; the client must not sit waiting for a 226 that never
  // comes. Afterwards the connection is still usable.
  testsupport::TempDir dir;
  auto steps =
      Concat(testsupport::LoginSteps(),
             {FtpStep::Pasv(),
              FtpStep::Transfer("150 ok\r\n", "partial", "426 Connection closed; transfer aborted.\r\n"),
              FtpStep::Reply("250 ok\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  // This bounds the wait for a confirmation after the 426.
  ftp.AbortConfirmationTimeout = 300;
  EventLog log;
  log.Attach(ftp);
  Aim(ftp, server);
  ftp.Connect(true);
  log.Clear();
  ftp.DownloadToFile("big.bin", (dir / "big.bin").string(), true, false);
  EXPECT_EQ(log.statuses, (std::vector<int>{ftpTransfer, ftpReady, ftpAborted}));
  EXPECT_EQ(testsupport::ReadFile(dir / "big.bin"), "partial");
  // The shorter wait was temporary: ReadTimeout reads 0 again afterwards.
  EXPECT_EQ(ftp.ReadTimeout, 0);
  ftp.ChangeDirectory("Tarmelo");
  // The 250 reaches CWD, so the 426 was not taken for a pending confirmation.
  EXPECT_EQ(ftp.LastReply.NumericCode, 250);
}

TEST(FtpDownload, DataConnectionGoesToTheControlPeerNotTheAdvertisedHost) {
  // A server behind NAT (or a hostile one) advertises an address that is not
  // its own; only the port of the reply is used.
  testsupport::TempDir dir;
  auto steps = Concat(testsupport::LoginSteps(), {FtpStep::Pasv("10,255,255,1"),
                                                  FtpStep::Transfer("150 ok\r\n", "payload", "226 ok\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  TIdMemoryStream received;
  ftp.DownloadToStream("f", received, false);
  EXPECT_EQ(received.Data(), "payload");
}

TEST(FtpDownload, RefusedDataConnectionFailsWithoutReadingAFinalReply) {
  const testsupport::RefusingLoopbackPort refusing;
  const int closedPort = refusing.port();
  // The port is split into its high and low bytes; port 40000, for example, gives 156 and 64,
  // since 156 * 256 + 64 = 40000.
  const std::string pasv = "227 Entering Passive Mode (127,0,0,1," + std::to_string(closedPort / 256) + "," +
                           std::to_string(closedPort % 256) + ").\r\n";
  auto steps = Concat(testsupport::LoginSteps(),
                      {FtpStep::Reply(pasv), FtpStep::Reply("227 Entering Passive Mode (127,0,0,1,x,1).\r\n"),
                       FtpStep::Reply("250 ok\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  EventLog log;
  log.Attach(ftp);
  Aim(ftp, server);
  ftp.Connect(true);
  log.Clear();
  TIdMemoryStream received;
  try {
    ftp.DownloadToStream("f", received, false);
    FAIL();
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
  }
  // The second PASV reply has a field that is not a number, so the conversion error surfaces.
  EXPECT_THROW(ftp.DownloadToStream("f", received, false), EConvertError);
  // Each failed attempt still raises its transfer and ready statuses.
  EXPECT_EQ(log.statuses, (std::vector<int>{ftpTransfer, ftpReady, ftpTransfer, ftpReady}));
  ftp.ChangeDirectory("Tarmelo");  // the control connection is unharmed
  ftp.Disconnect();
  // No RETR was sent: both attempts failed before it, on the data connection and on the reply
  // parsing.
  EXPECT_EQ(server.Commands(), WithLogin({"PASV", "PASV", "CWD Tarmelo"}));
}

TEST(FtpDownload, PassiveReplyOutsideItsRangeFailsBeforeAnyDataConnection) {
  // 1 * 256 + 300 would have named port 556: a field out of range is refused
  // instead of being folded into a port the server never offered.
  auto steps = Concat(
      testsupport::LoginSteps(),
      {FtpStep::Reply("227 Entering Passive Mode (127,0,0,1,1,300).\r\n"), FtpStep::Reply("250 ok\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  TIdMemoryStream received;
  try {
    ftp.DownloadToStream("f", received, false);
    FAIL();
  } catch (const EIdException& e) {
    EXPECT_EQ(e.Message(), "Invalid passive mode reply: 300 is not a value from 0 to 255");
  }
  ftp.ChangeDirectory("Tarmelo");  // the control connection is unharmed
  ftp.Disconnect();
  EXPECT_EQ(server.Commands(), WithLogin({"PASV", "CWD Tarmelo"}));
}

TEST(FtpDownload, ServerHangingUpDuringATransferEndsInAnError) {
  // The data arrives but the control connection closes before the final reply.
  auto steps =
      Concat(testsupport::LoginSteps(), {FtpStep::Pasv(), FtpStep::Transfer("150 ok\r\n", "abc", "")});
  // The server closes after sending the data, without the final reply.
  steps.back().closeAfter = true;
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  EventLog log;
  log.Attach(ftp);
  Aim(ftp, server);
  ftp.Connect(true);
  log.Clear();
  TIdMemoryStream received;
  EXPECT_THROW(ftp.DownloadToStream("f", received, false), EIdConnClosedGracefully);
  EXPECT_EQ(received.Data(), "abc");
  // The close is noticed while waiting for the final reply and raises hsDisconnected after the
  // transfer statuses.
  EXPECT_EQ(log.statuses, (std::vector<int>{ftpTransfer, ftpReady, hsDisconnected}));
  EXPECT_FALSE(ftp.IsConnected());
}

TEST(FtpDownload, TransferFailingOnOurSideKeepsRepliesInStep) {
  // A work handler (or the disk) fails in the middle of a download; the
  // server's final reply must not be taken as the answer to the next command.
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    std::vector<FtpStep> transfer = {FtpStep::Transfer("150 ok\r\n", std::string(100000, 'd'),
                                                       "426 Connection closed; transfer aborted.\r\n"),
                                     FtpStep::Reply("213 5\r\n")};
    // The mode's set-up step goes first: a PASV answer, or a 200 to PORT in active mode.
    transfer.insert(transfer.begin(), passive ? FtpStep::Pasv() : FtpStep::Reply("200 PORT ok.\r\n"));
    ScriptedFtpServer server("220 Ready.\r\n", Concat(testsupport::LoginSteps(), transfer));
    TIdFTP ftp;
    Aim(ftp, server, passive);
    ftp.Connect(true);
    // Every work report throws, so the download fails on our side partway through the 100000
    // bytes.
    ftp.OnWork = [](TIdComponent*, TWorkMode, int64_t) { throw Exception("handler failed"); };
    TIdMemoryStream received;
    try {
      ftp.DownloadToStream("big.bin", received, false);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "handler failed");
    }
    // The SIZE gets its 213, so the 426 was read as part of the failed download.
    EXPECT_EQ(ftp.RemoteFileSize("small.txt"), 5);
  }
}

TEST(FtpDownload, ActiveModeServerThatCannotConnectDoesNotHangTheClient) {
  auto steps =
      Concat(testsupport::LoginSteps(),
             {FtpStep::Reply("200 PORT ok.\r\n"),
              FtpStep::Reply("150 Opening data connection.\r\n425 Can't open data connection.\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server, /*passive=*/false);
  ftp.Connect(true);
  TIdMemoryStream received;
  try {
    ftp.DownloadToStream("f", received, false);
    FAIL();
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_EQ(e.ReplyErrorCode(), 425);
    EXPECT_EQ(e.Message(), "Can't open data connection.\r\n");
  }
  ftp.Disconnect();
  const auto commands = server.Commands();
  // Four login commands come first, then PORT and RETR.
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_TRUE(commands[4].starts_with("PORT 127,0,0,1,")) << commands[4];
  EXPECT_EQ(commands[5], "RETR f");
}

TEST(FtpDownload, ActiveModeTakesTheDataOnlyFromTheServer) {
  // Someone else on the network reaches the announced port first; the
  // download must still hold what the server sent.
  auto steps = Concat(testsupport::LoginSteps(),
                      {FtpStep::Reply("200 PORT ok.\r\n"),
                       FtpStep::TransferWithIntruder("150 ok\r\n", "genuine", "226 ok\r\n", "forged")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server, /*passive=*/false);
  ftp.Connect(true);
  TIdMemoryStream received;
  ftp.DownloadToStream("Doviru_Mirtel.rar", received, false);
  // The intruder connected to the announced port with forged data, yet only the server's data was
  // stored.
  EXPECT_EQ(received.Data(), "genuine");
}

TEST(FtpDownload, TransferWithoutAControlConnectionFailsInEitherMode) {
  // Never connected, and disconnected after a session: a transfer reports the
  // missing connection in active mode just as in passive mode.
  ScriptedFtpServer server("220 Ready.\r\n", testsupport::LoginSteps());
  TIdFTP used;
  Aim(used, server);
  used.Connect(true);
  used.Disconnect();
  TIdFTP fresh;
  // The loop covers both a never-connected client and one disconnected after a session.
  for (TIdFTP* ftp : {&fresh, &used}) {
    for (bool passive : {true, false}) {
      SCOPED_TRACE(passive ? "passive" : "active");
      ftp->Passive = passive;
      EventLog log;
      log.Attach(*ftp);
      TIdMemoryStream received;
      EXPECT_THROW(ftp->DownloadToStream("f", received, false), EIdNotConnected);
      // Even without a connection, the transfer statuses are raised before the error.
      EXPECT_EQ(log.statuses, (std::vector<int>{ftpTransfer, ftpReady}));
      EXPECT_EQ(ftp->DataChannel(), nullptr);
    }
  }
  // Only the used client's login reached the server.
  EXPECT_EQ(server.Commands(), kLoginCommands);
}

TEST(FtpDownload, ExistingFileRulesAndTheResumeProbe) {
  testsupport::TempDir dir;
  const auto local = (dir / "a.bin").string();
  testsupport::WriteFile(local, "head-");
  auto steps = Concat(testsupport::LoginSteps(),
                      {FtpStep::Reply("350 Restarting at 1.\r\n"), FtpStep::Reply("350 Restarting at 0.\r\n"),
                       FtpStep::Pasv(), FtpStep::Reply("350 Restarting at 5.\r\n"),
                       FtpStep::Transfer("150 ok\r\n", "tail", "226 ok\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  // Neither overwrite alone nor resume alone: refused before anything is sent.
  EXPECT_THROW(ftp.DownloadToFile("a.bin", local, false, false), EIdFTPFileAlreadyExists);
  // Overwrite and resume together: refused after the probe says resume works.
  try {
    // The probe sends REST 1 and, on 350, REST 0. The refusal comes after both replies.
    ftp.DownloadToFile("a.bin", local, true, true);
    FAIL();
  } catch (const EIdFTPFileAlreadyExists& e) {
    EXPECT_EQ(e.Message(), "Destination file already exists.");
  }
  // Resume alone appends from the local length; the probe is not repeated.
  ftp.DownloadToFile("a.bin", local, false, true);
  // The local file held 5 bytes, "head-", so resuming sent REST 5 and appended "tail".
  EXPECT_EQ(testsupport::ReadFile(local), "head-tail");
  ftp.Disconnect();
  EXPECT_EQ(server.Commands(), WithLogin({"REST 1", "REST 0", "PASV", "REST 5", "RETR a.bin"}));
}

TEST(FtpDownload, UncreatableLocalFileFailsBeforeAnyCommand) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "folder");
  testsupport::WriteFile(dir / "elsewhere.txt", "keep");
  std::filesystem::create_symlink(dir / "elsewhere.txt", dir / "link");
  // Relative paths below resolve against the temporary folder.
  testsupport::ScopedCurrentDir cwd(dir.path());
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::string path;
    bool overwrite;
    std::string message;  // the full path, then the system's text
  } cases[] = {
      {here + "/missing-folder/a.bin", true, here + "/missing-folder/a.bin\". No such file or directory"},
      {"./sub/../missing-folder/a.bin", true, here + "/missing-folder/a.bin\". No such file or directory"},
      // A folder is not an existing file: it is created like any new file, which fails.
      {"folder", false, here + "/folder\". Is a directory"},
      // A link planted at the name is not written through.
      {"link", true, here + "/link\". Too many levels of symbolic links"},
  };
  ScriptedFtpServer server("220 Ready.\r\n", testsupport::LoginSteps());
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  for (const auto& c : cases) {
    try {
      ftp.DownloadToFile("a.bin", c.path, c.overwrite, false);
      ADD_FAILURE() << c.path;
    } catch (const EFCreateError& e) {
      // The message holds the normalized full path: "./sub/../" collapses even though sub does not
      // exist.
      EXPECT_EQ(e.Message(), "Cannot create file \"" + c.message) << c.path;
    }
  }
  // The link was not followed, so the file it points to is unchanged.
  EXPECT_EQ(testsupport::ReadFile(dir / "elsewhere.txt"), "keep");
  ftp.Disconnect();
  // Every failure happened before any command was sent.
  EXPECT_EQ(server.Commands(), kLoginCommands);
}

TEST(FtpTransferType, AssigningSendsTypeOnlyWhenItChanges) {
  auto steps = Concat(testsupport::LoginSteps(),
                      {FtpStep::Pasv(), FtpStep::Transfer("150 ok\r\n", "x.txt\r\n", "226 ok\r\n"),
                       FtpStep::Reply("200 Type set to A.\r\n")});
  ScriptedFtpServer server("220 Ready.\r\n", steps);
  TIdFTP ftp;
  Aim(ftp, server);
  ftp.Connect(true);
  // The login already set binary with TYPE I, so this sends nothing.
  ftp.SetTransferType(ftBinary);
  // While a transfer runs (here from a work handler) the type stays as it is.
  ftp.OnWorkBegin = [&ftp](TIdComponent* sender, TWorkMode, int64_t) {
    // Work events of a transfer come from the data channel.
    EXPECT_EQ(sender, ftp.DataChannel());
    ftp.SetTransferType(ftASCII);
  };
  ftp.ListDirectory(nullptr, "", false);
  // The change requested during the transfer had no effect, and no TYPE was sent for it.
  EXPECT_EQ(ftp.TransferType(), ftBinary);
  ftp.SetTransferType(ftASCII);
  EXPECT_EQ(ftp.TransferType(), ftASCII);
  ftp.Disconnect();
  // Only the change made after the transfer sent TYPE A.
  EXPECT_EQ(server.Commands(), WithLogin({"PASV", "NLST", "TYPE A"}));
}

TEST(WorkEvents, ScopesNestAndReportsOutsideAScopeAreIgnored) {
  TIdFTP component;
  EventLog log;
  log.Attach(component);
  // A report before any scope is ignored.
  component.ReportWork(wmRead, 10);
  component.StartWork(wmRead, 0);
  component.StartWork(wmRead, 99);
  component.ReportWork(wmRead, 5);
  component.ReportWork(wmRead, 7);
  component.FinishWork(wmRead);
  component.FinishWork(wmRead);
  component.FinishWork(wmRead);
  // Only the outer scope reports its begin, with its own count 0, and its end. Work reports are
  // running totals, 5 then 5 + 7 = 12, and the third FinishWork, with no scope open, does nothing.
  EXPECT_EQ(log.work, (std::vector<std::string>{"begin 0", "work 5", "work 12", "end"}));
}

TEST(SocketErrors, ErrnoMapsToWindowsNumbersWithTheirTexts) {
  struct Case {
    int err;
    int code;
    const char* text;
  } cases[] = {
      {ECONNREFUSED, 10061, "Connection refused."},     {ETIMEDOUT, 10060, "Connection timed out."},
      {ECONNRESET, 10054, "Connection reset by peer."}, {EHOSTUNREACH, 10065, "No route to host."},
      {ENETUNREACH, 10051, "Network is unreachable."},  {EADDRINUSE, 10048, "Address already in use."},
      {EWOULDBLOCK, 10035, "Operation would block. "},  {ENOTEMPTY, 10066, "Directory not empty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::SocketErrorFromErrno(c.err), c.code);
    // The texts are compared exactly, including a trailing space in one and no final period in
    // another.
    EXPECT_EQ(net::SocketErrorText(c.code), c.text);
  }
  EXPECT_EQ(net::SocketErrorMessage(11001), "Socket Error # 11001\r\nHost not found.");
  // A number without a known text gives the header alone.
  EXPECT_EQ(net::SocketErrorMessage(12345), "Socket Error # 12345\r\n");
}

TEST(FtpSilentServer, WaitsKeepCallingBackAndGiveUpWithTimedOut) {
  // Active mode: the server never answers, then never opens the data connection.
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "silent greeting" : "no data connection");
    // In passive mode no greeting arrives. In active mode the login succeeds, then the server
    // answers PORT and RETR but never opens the data connection.
    ScriptedFtpServer server(
        passive ? "" : "220 Ready.\r\n",
        passive ? std::vector<FtpStep>{}
                : Concat(testsupport::LoginSteps(),
                         {FtpStep::Reply("200 PORT ok.\r\n"), FtpStep::Reply("150 Opening.\r\n")}));
    TIdFTP ftp;
    Aim(ftp, server, passive);
    // The idle time-out ends each wait, while OnWaiting is called repeatedly during it.
    ftp.IdleTimeout = 350;
    int waits = 0;
    ftp.OnWaiting = [&waits](TIdComponent*) { ++waits; };
    try {
      ftp.Connect(true, -1);
      std::vector<std::string> lines;
      ftp.ListDirectory(&lines);
      ADD_FAILURE() << "no time-out";
    } catch (const EIdSocketError& e) {
      // 10060 is the time-out number that SocketErrors maps ETIMEDOUT to.
      EXPECT_EQ(e.LastError(), 10060);
    }
    EXPECT_GE(waits, 3);
    ftp.Disconnect();
    server.Commands();
  }
}

TEST(FtpSilentServer, DisconnectingWhileWaitingEndsTheWait) {
  ScriptedFtpServer server("", {});
  TIdFTP ftp;
  Aim(ftp, server);
  // Disconnecting from inside the wait makes the pending read fail with EIdNotConnected.
  ftp.OnWaiting = [&ftp](TIdComponent*) { ftp.Disconnect(); };  // "&Sair" pressed during the wait
  EXPECT_THROW(ftp.Connect(true, -1), EIdNotConnected);
  EXPECT_FALSE(ftp.IsConnected());
  server.Commands();
}

TEST(FtpCommands, ALineBreakOrNulInAnArgumentIsNeverSent) {
  // The cases are a CR LF followed by another command, a bare LF, and a NUL kept in by the
  // explicit length.
  for (const std::string& folder :
       {std::string("Tarmelo\r\nDELE x"), std::string("a\nb"), std::string("a\0b", 3)}) {
    ScriptedFtpServer server("220 Ready.\r\n", testsupport::LoginSteps());
    TIdFTP ftp;
    Aim(ftp, server);
    ftp.Connect(true, -1);
    try {
      ftp.ChangeDirectory(folder);
      ADD_FAILURE() << "sent";
    } catch (const EIdUnsafeCommand& e) {
      EXPECT_EQ(e.Message(), "The CWD command holds a line break or NUL character and was not sent.");
    }
    ftp.Disconnect();
    // The refused CWD sent nothing: only the login commands arrived.
    EXPECT_EQ(server.Commands(), kLoginCommands);
  }
}
