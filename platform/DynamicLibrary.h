#pragma once
// Client libraries loaded at run time (the database clients): the system's
// loader behind one interface, so each binding only looks up its entry points
// with their types and says which library failed.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

// Opens the shared library `file` (a name the system's loader searches for,
// or a path); nullptr when it cannot be loaded, LibraryLoadError says why.
// Libraries are never closed: the clients keep state for the whole process.
void* OpenLibrary(const std::string& file);
// The address of `symbol` in `library`, or nullptr when it has none.
void* LookUpSymbol(void* library, const char* symbol);
// Why the last OpenLibrary failed, in the system's words.
std::string LibraryLoadError();

// The client library of one binding: the file to load (a default that tests
// and sites may change) and the entry points `Api` of every file loaded so
// far, looked up once by `load` at the first use of that file. Nothing is
// unloaded, so a reference from Get stays valid for the whole process.
template <typename Api>
class ClientLibrary {
 public:
  using Loader = std::unique_ptr<Api> (*)(const std::string& file);
  // `loaded`, when given, runs right after each new file was loaded.
  ClientLibrary(std::string defaultFile, Loader load, void (*loaded)() = nullptr)
      : file_(std::move(defaultFile)), load_(load), loaded_hook_(loaded) {}
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  void SetFileName(const std::string& file) {
    std::lock_guard lock(mutex_);
    file_ = file;
  }
  std::string FileName() const {
    std::lock_guard lock(mutex_);
    return file_;
  }
  // The entry points of the current file; throws what `load` throws.
  const Api& Get() {
    std::lock_guard lock(mutex_);
    auto it = loaded_.find(file_);
    if (it == loaded_.end()) {
      it = loaded_.emplace(file_, load_(file_)).first;
      if (loaded_hook_) loaded_hook_();
    }
    return *it->second;
  }
  // Calls `visit` with each loaded file's entry points (used at exit).
  void ForEachLoaded(const std::function<void(const Api&)>& visit) const {
    for (const auto& [file, api] : loaded_) visit(*api);
  }

 private:
  mutable std::mutex mutex_;
  std::string file_;
  Loader load_;
  void (*loaded_hook_)();
  std::map<std::string, std::unique_ptr<Api>> loaded_;
};

}  // namespace platform
