#pragma once
// Starting an outside program without waiting for it (used by ShellOpen and
// StartProcess). Internal to the platform layer.

#include <filesystem>
#include <string>
#include <vector>

namespace platform::detail {

// Starts `program` with `args` (args[0] is the name the program sees) in the
// current folder and returns at once. `program` containing no '/' is looked up
// on PATH. The program runs as a grandchild whose parent exits at once, so it
// is adopted by the system and never remains a zombie of ours; no SIGCHLD
// handler is installed. Returns false, with a reason in `error` when given,
// when the program could not be executed (not found, not executable, fork
// failure).
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string* error = nullptr);

}  // namespace platform::detail
