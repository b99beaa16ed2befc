#pragma once
// The Windows system's English message texts for the error codes the
// platform layer reports, so that messages read as they do on Windows.

#include <string>

namespace platform {

inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorRegistryCorrupt = 1009;
inline constexpr int kErrorCantRead = 1012;

// The system's text for `code` (for example 2 → "The system cannot find the
// file specified."); codes this layer never reports give
// "Unknown error <code>.".
std::string SysErrorMessage(int code);

}  // namespace platform
