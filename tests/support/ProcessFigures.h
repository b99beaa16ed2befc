#pragma once
// What this process holds, read from /proc: for soaks and tests that look for
// leaked descriptors or growing memory.

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

// The open file descriptors of this process (/proc/self/fd), not counting
// the one this count opens for itself; -1 when /proc cannot be read.
inline int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (const dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++count;
  closedir(dir);
  return count - 1;
}

// The resident memory of this process in KiB (VmRSS of /proc/self/status);
// -1 when it cannot be read.
inline long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace testsupport
