#pragma once
// CPU time for the benchmark programs, which print their own cost beside the
// peer's.

#include <sys/resource.h>

// User plus system CPU seconds this process has used so far.
inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
