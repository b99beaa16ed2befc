#include "platform/Files.h"

#include <cctype>
#include <system_error>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Exists without following a final symbolic link: a dangling link is still an
// entry with that exact name.
bool EntryExists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// The entry of `dir` whose name equals `name` without regard to case, or an
// empty text when there is none. The first in byte order wins, so the choice
// does not depend on the order the folder lists its entries in.
std::string FindCaseInsensitive(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  std::string best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (text::SameText(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  return best;
}

}  // namespace

fs::path NativePath(const std::string& windowsPath) {
  std::string_view rest = windowsPath;
  fs::path result;
  bool rooted = false;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    rest.remove_prefix(2);
    rooted = true;
  }
  if (!rest.empty() && IsSeparator(rest.front())) rooted = true;
  if (rooted) result = "/";

  bool resolving = true;  // false once a component was not found
  bool trailingSeparator = false;
  size_t pos = 0;
  while (pos < rest.size()) {
    if (IsSeparator(rest[pos])) {
      ++pos;
      trailingSeparator = true;
      continue;
    }
    size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string component(rest.substr(pos, end - pos));
    pos = end;
    trailingSeparator = false;
    if (component == "." || component == "..") {
      result /= component;
      continue;
    }
    if (resolving && !EntryExists(result / component)) {
      const std::string match = FindCaseInsensitive(result, component);
      if (match.empty()) {
        resolving = false;
      } else {
        component = match;
      }
    }
    result /= component;
  }
  // ".\\" names the current folder; keep its trailing separator so callers can
  // tell a folder target apart.
  if (trailingSeparator && !result.empty() && result != "/") result /= "";
  return result;
}

bool FileExists(const std::string& windowsPath) {
  if (windowsPath.empty()) return false;
  std::error_code ec;
  const fs::file_status st = fs::status(NativePath(windowsPath), ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

}  // namespace platform
