/*
 * Maps the three loader calls onto LoadLibraryA/GetProcAddress on Windows and dlopen/dlsym
 * elsewhere.
 */
#include "platform/DynamicLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace platform {

#ifdef _WIN32
void* OpenLibrary(const std::string& file) { return reinterpret_cast<void*>(LoadLibraryA(file.c_str())); }
void* LookUpSymbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}
std::string LibraryLoadError() { return "system error " + std::to_string(GetLastError()); }
#else
// RTLD_NOW binds every symbol at load, so an unresolved one makes OpenLibrary fail instead of a
// later call.
void* OpenLibrary(const std::string& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* LookUpSymbol(void* library, const char* symbol) { return dlsym(library, symbol); }
std::string LibraryLoadError() {
  const char* why = dlerror();
  return why ? why : "unknown error";
}
#endif

}  // namespace platform
