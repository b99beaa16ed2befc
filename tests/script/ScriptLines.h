#pragma once
// Script text to the list of lines the runner takes ("\n" separates lines).

#include <string>
#include <vector>

inline std::vector<std::string> ScriptLines(const std::string& script) {
  std::vector<std::string> lines;
  if (script.empty()) return lines;
  size_t start = 0;
  for (;;) {
    size_t end = script.find('\n', start);
    lines.push_back(script.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}
