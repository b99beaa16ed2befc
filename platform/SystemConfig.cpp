/*
 * Picks the system configuration folder from an environment variable, falling back to a fixed
 * path.
 */
#include "platform/SystemConfig.h"

#include <cstdlib>

namespace platform {

std::filesystem::path SystemConfigDir() {
  const char* root = std::getenv("CORVOUPDATE_SYSTEM_ROOT");
  if (root != nullptr && *root != '\0') return root;
  return "/etc/corvoupdate";
}

}  // namespace platform
