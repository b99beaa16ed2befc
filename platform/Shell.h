#pragma once
// The desktop's "open" of a web address or a "mailto:" address.

#include <functional>
#include <string>

namespace platform {

// Hands `target` (for example "https://example.com/winrar.exe" or
// "mailto:someone@example.com") to the desktop's handler, xdg-open, and returns
// without waiting for it; the handler process is reaped by the system. Returns
// false when the handler could not be started (xdg-open missing or not
// executable). When a hook is installed, calls the hook instead and returns
// its result.
bool ShellOpen(const std::string& target);

// Replaces the real handler, for tests that record what would be opened. An
// empty hook restores the real behaviour. Not thread-safe: install it on the
// thread that calls ShellOpen.
using ShellOpenHook = std::function<bool(const std::string&)>;
void SetShellOpenHook(ShellOpenHook hook);

}  // namespace platform
