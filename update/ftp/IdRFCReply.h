#pragma once
// One numbered reply of a line-oriented protocol such as FTP:
//   220-Welcome
//   220 Ready.
// is NumericCode 220, TextCode "220" and Text {"Welcome", "Ready."}.

#include <string>
#include <vector>

struct TIdRFCReply {
  int NumericCode = 0;            // 0 when the code is not a number
  std::string TextCode;           // first four characters of the first line, trimmed, "-" dropped
  std::vector<std::string> Text;  // every line with its first four characters removed

  void Clear();
  // Fills the record from the lines of one reply, the first line first.
  void ParseLines(const std::vector<std::string>& lines);
  // The Text lines, each followed by CR LF: the message of a rejected reply.
  std::string FormattedText() const;
};
