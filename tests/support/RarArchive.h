#pragma once
// Real RAR archives for the WinRAR stand-in and the update run, written by
// tools/make-rar (the RAR 1.5-4.x layout: marker, archive header, one stored
// file header plus data per member, end-of-archive block).

#include <string>
#include <vector>

namespace testsupport {

struct RarMember {
  std::string name;  // Windows separators, as RAR stores them
  std::string data;
};

// The bytes of an archive holding `members` with the "store" method. Every
// member carries the same fixed date, so equal members give equal bytes.
std::string RarArchive(const std::vector<RarMember>& members);

}  // namespace testsupport
