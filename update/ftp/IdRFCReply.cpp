/*
 * Splits one reply into its code and text lines, and joins the text back for error messages.
 */
#include "update/ftp/IdRFCReply.h"

#include "platform/Text.h"

void TIdRFCReply::Clear() {
  NumericCode = 0;
  TextCode.clear();
  Text.clear();
}

void TIdRFCReply::ParseLines(const std::vector<std::string>& lines) {
  Clear();
  if (lines.empty()) return;
  TextCode = text::Trim(std::string_view(lines.front()).substr(0, 4));
  // "220-Welcome" gives "220-" and then "220"; "220 Ready." is already "220" after the trim.
  if (TextCode.size() == 4 && TextCode[3] == '-') TextCode.pop_back();
  // Reply codes are plain digits; anything else ("ABC", "$1F") is code 0.
  for (char c : TextCode) {
    if (c < '0' || c > '9') {
      NumericCode = 0;
      break;
    }
    NumericCode = NumericCode * 10 + (c - '0');
  }
  // A line of four or fewer characters keeps an empty entry.
  for (const auto& line : lines) Text.push_back(line.size() > 4 ? line.substr(4) : std::string());
}

std::string TIdRFCReply::FormattedText() const {
  std::string out;
  for (const auto& line : Text) out += line + "\r\n";
  return out;
}
