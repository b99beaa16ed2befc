#pragma once
// Base of the connection classes: the status event and the work events that
// report progress while data flows.

#include <cstdint>
#include <functional>
#include <string>

// What a connection is doing, reported through OnStatus with a text.
enum TIdStatus {
  hsResolving = 0,      // "Resolving hostname %s."
  hsConnecting = 1,     // "Connecting to %s."
  hsConnected = 2,      // "Connected."
  hsDisconnecting = 3,  // "Disconnecting."
  hsDisconnected = 4,   // "Disconnected."
  hsStatusText = 5,     // free text
  ftpTransfer = 6,      // "Starting FTP transfer"
  ftpReady = 7,         // "Connection established" / "Transfer complete"
  ftpAborted = 8,       // "Transfer aborted"
};

enum TWorkMode { wmRead = 0, wmWrite = 1 };

class TIdComponent;

using TIdStatusEvent =
    std::function<void(TIdComponent* ASender, TIdStatus AStatus, const std::string& AStatusText)>;
using TWorkBeginEvent = std::function<void(TIdComponent* Sender, TWorkMode AWorkMode, int64_t AWorkCountMax)>;
// AWorkCount is the number of bytes moved since the matching OnWorkBegin.
using TWorkEvent = std::function<void(TIdComponent* Sender, TWorkMode AWorkMode, int64_t AWorkCount)>;
using TWorkEndEvent = std::function<void(TIdComponent* Sender, TWorkMode AWorkMode)>;
using TIdNotifyEvent = std::function<void(TIdComponent* Sender)>;

// The text handed to OnStatus: the status's template filled with `argument`.
std::string IdStatusText(TIdStatus status, const std::string& argument = {});

class TIdComponent {
 public:
  TIdComponent() = default;
  virtual ~TIdComponent() = default;
  TIdComponent(const TIdComponent&) = delete;
  TIdComponent& operator=(const TIdComponent&) = delete;

  TIdStatusEvent OnStatus;
  TWorkBeginEvent OnWorkBegin;
  TWorkEvent OnWork;
  TWorkEndEvent OnWorkEnd;

  // Work scopes nest per mode: only the outermost StartWork resets the
  // counters and calls OnWorkBegin, only the outermost FinishWork calls
  // OnWorkEnd, and ReportWork outside any scope does nothing.
  void StartWork(TWorkMode mode, int64_t countMax = 0);
  void ReportWork(TWorkMode mode, int64_t count);
  void FinishWork(TWorkMode mode);

 protected:
  // Raises OnStatus with the status's text built from `argument`.
  void DoStatus(TIdStatus status, const std::string& argument = {});

 private:
  struct WorkInfo {
    int nesting = 0;
    int64_t countMax = 0;
    int64_t count = 0;
  };
  WorkInfo work_[2];
};
