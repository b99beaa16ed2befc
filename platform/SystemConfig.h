#pragma once
// Where the stand-ins for the Windows system settings live: the registry
// export (system.reg) and the database-engine aliases (aliases.ini).

#include <filesystem>

namespace platform {

// The folder named by the environment variable CORVOUPDATE_SYSTEM_ROOT when it
// is set and not empty, otherwise /etc/corvoupdate. Read on every call, so a
// test may point it at a fixture folder. The folder need not exist.
std::filesystem::path SystemConfigDir();

}  // namespace platform
