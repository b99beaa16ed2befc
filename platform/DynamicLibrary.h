#pragma once
// Client libraries loaded at run time (the database clients): the system's
// loader behind one interface, so each binding only looks up its entry points
// with their types and says which library failed.

#include <string>

namespace platform {

// Opens the shared library `file` (a name the system's loader searches for,
// or a path); nullptr when it cannot be loaded, LibraryLoadError says why.
// Libraries are never closed: the clients keep state for the whole process.
void* OpenLibrary(const std::string& file);
// The address of `symbol` in `library`, or nullptr when it has none.
void* LookUpSymbol(void* library, const char* symbol);
// Why the last OpenLibrary failed, in the system's words.
std::string LibraryLoadError();

}  // namespace platform
