#pragma once
// What the FTP tests watch: the statuses and work events a client raises.

#include <string>
#include <vector>

#include "update/ftp/IdFTP.h"

struct EventLog {
  std::vector<int> statuses;
  std::vector<std::string> statusTexts;
  std::vector<std::string> work;  // "begin 0", "work 32768", "end"

  void Attach(TIdFTP& ftp) {
    ftp.OnStatus = [this](TIdComponent*, TIdStatus status, const std::string& text) {
      statuses.push_back(status);
      statusTexts.push_back(text);
    };
    ftp.OnWorkBegin = [this](TIdComponent*, TWorkMode mode, int64_t max) {
      work.push_back((mode == wmRead ? "begin " : "begin-write ") + std::to_string(max));
    };
    ftp.OnWork = [this](TIdComponent*, TWorkMode, int64_t count) {
      work.push_back("work " + std::to_string(count));
    };
    ftp.OnWorkEnd = [this](TIdComponent*, TWorkMode) { work.push_back("end"); };
  }
  void Clear() {
    statuses.clear();
    statusTexts.clear();
    work.clear();
  }
};

// The work events a read of `size` bytes gives: begin, one event per
// complete 32768-byte block, end.
inline std::vector<std::string> ExpectedWork(size_t size) {
  std::vector<std::string> events{"begin 0"};
  for (size_t done = 32768; done <= size; done += 32768) events.push_back("work " + std::to_string(done));
  events.push_back("end");
  return events;
}
