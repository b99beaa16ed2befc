/*
 * Opens a target through a replaceable hook, which both functions share, or else through a
 * detached xdg-open.
 */
#include "platform/Shell.h"

#include "platform/Spawn.h"

namespace platform {

namespace {

ShellOpenHook& Hook() {
  static ShellOpenHook hook;
  return hook;
}

}  // namespace

void SetShellOpenHook(ShellOpenHook hook) { Hook() = std::move(hook); }

bool ShellOpen(const std::string& target) {
  if (Hook()) return Hook()(target);
  return detail::SpawnDetached("xdg-open", {"xdg-open", target});
}

}  // namespace platform
