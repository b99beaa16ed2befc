#include "platform/Process.h"

#include "platform/Files.h"
#include "platform/Spawn.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program token: a quoted run up to the next quote, or up to a blank.
std::string ProgramToken(const std::string& line, size_t& pos) {
  std::string token;
  if (line[pos] == '"') {
    const size_t close = line.find('"', pos + 1);
    token = line.substr(pos + 1, close == std::string::npos ? std::string::npos : close - pos - 1);
    pos = close == std::string::npos ? line.size() : close + 1;
  }
  // Text right after a closing quote still belongs to the program token.
  while (pos < line.size() && !IsBlank(line[pos])) token += line[pos++];
  return token;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> items;
  const std::string& line = commandLine;
  size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos == line.size()) return items;
  items.push_back(ProgramToken(line, pos));

  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size()) break;
    std::string arg;
    bool quoted = false;
    while (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
      const char c = line[pos];
      if (c == '\\') {
        size_t run = 0;
        while (pos < line.size() && line[pos] == '\\') {
          ++run;
          ++pos;
        }
        if (pos < line.size() && line[pos] == '"') {
          if (run % 2 == 1 && quoted && pos + 1 == line.size()) {
            arg.append(run, '\\');  // "C:\dir\" at the end of the line
            quoted = false;
            ++pos;
            continue;
          }
          arg.append(run / 2, '\\');
          if (run % 2 == 1) {
            arg += '"';
            ++pos;
          }
          // With an even run the quote is handled by the next round.
        } else {
          arg.append(run, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
          arg += '"';
          pos += 2;
          continue;
        }
        quoted = !quoted;
        ++pos;
        continue;
      }
      arg += c;
      ++pos;
    }
    items.push_back(arg);
  }
  return items;
}

bool StartProcess(const std::string& commandLine, int /*showMode*/) {
  const std::vector<std::string> items = SplitCommandLine(commandLine);
  if (items.empty() || items[0].empty()) return false;
  const std::string& program = items[0];
  std::string native;
  if (program.find_first_of("\\/:") != std::string::npos) {
    native = NativePath(program).string();
  } else if (FileExists(program)) {
    native = "./" + NativePath(program).string();
  } else {
    native = program;  // looked up on PATH
  }
  std::vector<std::string> args = items;
  args[0] = native;
  return detail::SpawnDetached(native, args);
}

}  // namespace platform
