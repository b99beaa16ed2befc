#pragma once
// What the fuzz targets share: the check that turns a broken promise into a
// finding, a reader of the input's leading control bytes, and the one
// temporary folder per process for the targets whose module reads a file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzzsupport {

// A failed check aborts: libFuzzer keeps the input as a crash, the replay
// test fails.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Takes control bytes from the front of the input; a used-up input gives 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(reinterpret_cast<const char*>(data)), size_(size) {}
  uint8_t Byte() {
    if (used_ >= size_) return 0;
    return static_cast<uint8_t>(data_[used_++]);
  }
  // Everything not taken yet.
  std::string Rest() const { return std::string(data_ + used_, size_ - used_); }

 private:
  const char* data_;
  size_t size_;
  size_t used_ = 0;
};

// A folder of its own for this process, made at the first call and removed
// when the process ends.
inline const std::filesystem::path& TempFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "corvo-fuzz-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

// Makes TempFolder() the system root, where the registry and alias readers
// look for their files; once per process.
inline void UseTempFolderAsSystemRoot() {
  static const bool rooted = [] { return setenv("CORVOUPDATE_SYSTEM_ROOT", TempFolder().c_str(), 1) == 0; }();
  Check(rooted);
}

// Writes `bytes` as the file `name` of TempFolder() and returns its path.
inline std::filesystem::path WriteInputFile(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = TempFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  Check(out.good());
  return path;
}

}  // namespace fuzzsupport
