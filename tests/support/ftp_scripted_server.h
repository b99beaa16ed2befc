#pragma once
// A fake FTP server for tests: it sends a canned greeting, then answers each
// command line it receives with the next step of a script, and records the
// exact lines it received. It serves one client, on a thread of the test,
// on 127.0.0.1 and a port the system picks. Data goes over the listener of
// the last PASV step or, after a PORT command, to the address it named.

#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct FtpStep {
  std::string reply;         // bytes sent after the command was read, line ends included
  bool openPassive = false;  // answer "227 ... (host,p1,p2)." for a fresh data listener
  std::string passiveHost = "127,0,0,1";
  bool sendData = false;  // after `reply`: accept the data connection, send `data`, close it
  std::string data;
  std::string finalReply;   // sent once the data connection is closed
  bool closeAfter = false;  // close the control connection after `reply`
  // With sendData: after `data` the server goes silent on both connections,
  // as a hung server does; once the client has closed the data connection it
  // closes the control connection too, without `finalReply`.
  bool stallAfterData = false;
  // Active mode (after a PORT command): before the server's own data
  // connection, a stranger connects from 127.0.0.2 and sends `intruderData`.
  std::string intruderData;

  static FtpStep Reply(std::string reply) {
    FtpStep s;
    s.reply = std::move(reply);
    return s;
  }
  static FtpStep Pasv(std::string hostFields = "127,0,0,1") {
    FtpStep s;
    s.openPassive = true;
    s.passiveHost = std::move(hostFields);
    return s;
  }
  static FtpStep Transfer(std::string start, std::string data, std::string final) {
    FtpStep s;
    s.reply = std::move(start);
    s.sendData = true;
    s.data = std::move(data);
    s.finalReply = std::move(final);
    return s;
  }
  static FtpStep TransferWithIntruder(std::string start, std::string data, std::string final,
                                      std::string intruderData) {
    FtpStep s = Transfer(std::move(start), std::move(data), std::move(final));
    s.intruderData = std::move(intruderData);
    return s;
  }
  static FtpStep Stall(std::string start, std::string data) {
    FtpStep s = Transfer(std::move(start), std::move(data), {});
    s.stallAfterData = true;
    return s;
  }
  static FtpStep Close(std::string reply = {}) {
    FtpStep s;
    s.reply = std::move(reply);
    s.closeAfter = true;
    return s;
  }
};

// The steps of a usual login: USER 331, PASS 230, TYPE I 200, SYST 215.
std::vector<FtpStep> LoginSteps();

class ScriptedFtpServer {
 public:
  // `greeting` is sent as it stands (it may close the connection early by
  // being followed by a Close step, or be left incomplete).
  ScriptedFtpServer(std::string greeting, std::vector<FtpStep> steps, bool closeAfterGreeting = false);
  ~ScriptedFtpServer();
  ScriptedFtpServer(const ScriptedFtpServer&) = delete;
  ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

  int Port() const { return port_; }
  // Waits until the client has closed (or the server gave up waiting) and
  // returns the command lines received, without their line ends. Commands
  // beyond the script are recorded and answered "502 Not scripted.".
  std::vector<std::string> Commands();

 private:
  void Serve();

  std::string greeting_;
  std::vector<FtpStep> steps_;
  bool closeAfterGreeting_;
  int listener_ = -1;
  int port_ = 0;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace testsupport
