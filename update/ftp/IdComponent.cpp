/*
 * Turns status codes into the texts OnStatus carries, and keeps one work counter per mode, so
 * nested StartWork, ReportWork and FinishWork calls raise a single begin event, running totals and
 * a single end event.
 */
#include "update/ftp/IdComponent.h"

std::string IdStatusText(TIdStatus status, const std::string& argument) {
  switch (status) {
    case hsResolving:
      return "Resolving hostname " + argument + ".";
    case hsConnecting:
      return "Connecting to " + argument + ".";
    case hsConnected:
      return "Connected.";
    case hsDisconnecting:
      return "Disconnecting.";
    case hsDisconnected:
      return "Disconnected.";
    case hsStatusText:
    case ftpTransfer:
    case ftpReady:
    case ftpAborted:
      return argument;
  }
  // Reached only for a value outside the listed statuses, which passes its argument through.
  return argument;
}

void TIdComponent::DoStatus(TIdStatus status, const std::string& argument) {
  if (OnStatus) OnStatus(this, status, IdStatusText(status, argument));
}

void TIdComponent::StartWork(TWorkMode mode, int64_t countMax) {
  WorkInfo& w = work_[mode];
  if (++w.nesting > 1) return;
  w.countMax = countMax;
  w.count = 0;
  if (OnWorkBegin) OnWorkBegin(this, mode, countMax);
}

void TIdComponent::ReportWork(TWorkMode mode, int64_t count) {
  WorkInfo& w = work_[mode];
  if (w.nesting == 0) return;
  // Counts add up, so two reports of 32768 bytes give OnWork 32768, then 65536.
  w.count += count;
  if (OnWork) OnWork(this, mode, w.count);
}

void TIdComponent::FinishWork(TWorkMode mode) {
  WorkInfo& w = work_[mode];
  // A FinishWork without a matching StartWork is ignored, so nesting never drops below zero.
  if (w.nesting == 0) return;
  if (--w.nesting == 0 && OnWorkEnd) OnWorkEnd(this, mode);
}
