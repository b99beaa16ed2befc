#pragma once
// The site of the update-run engine's tests: a site folder (the current
// folder), the product folder a real server serves and a Program Files
// folder with the WinRAR stand-in, under one temporary folder; and the
// central password the run asks for.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "scripts/Unscramble.h"
#include "tests/support/RecordingUpdateObserver.h"
#include "tests/support/TestSupport.h"
#include "update/UpdateRun.h"

namespace updatetest {

namespace fs = std::filesystem;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;
using testsupport::WriteFile;

inline constexpr const char* kPassword = "s3cret";

// Today minus `days`, at hh:mm:ss local time.
inline DateTime DaysAgo(int days, int h, int m, int s) {
  const int64_t midnight = DateTime::Now().DateOnly().Milliseconds();
  return DateTime::FromMilliseconds(midnight - days * 86400000LL + ((h * 60 + m) * 60 + s) * 1000LL);
}

inline void Stamp(const fs::path& path, DateTime when) { platform::SetFileModifiedAt(path.string(), when); }

// Waits until `done` holds, up to 20 s; the WinRAR stand-in runs detached.
template <typename Predicate>
bool WaitFor(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The temporary files a replacement leaves behind when it goes wrong.
inline std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
  return names;
}

// A site folder, a product folder to serve and a Program Files folder with
// WinRAR, under one temporary folder; the site folder is the current folder.
// The system configuration folder is an empty one of its own (no release
// key) unless a test puts release.pub there.
class UpdateSite {
 public:
  UpdateSite()
      : remote_(root_ / "remote"),
        site_(root_ / "site"),
        system_(root_ / "system"),
        systemRoot_("CORVOUPDATE_SYSTEM_ROOT", system_.string()) {
    fs::create_directories(remote_ / "Tarmelo");
    fs::create_directories(site_);
    fs::create_directories(system_);
    const fs::path winrar = root_ / "Program Files" / "winrar" / "winrar.exe";
    fs::create_directories(winrar.parent_path());
    fs::copy_file(testsupport::SourceDir() / "tools" / "winrar", winrar);
    chmod(winrar.c_str(), 0755);
    cwd_ = std::make_unique<ScopedCurrentDir>(site_);
  }

  fs::path Remote(const std::string& name) const { return remote_ / "Tarmelo" / name; }
  fs::path Local(const std::string& name) const { return site_ / name; }
  const fs::path& Root() const { return root_.path(); }
  const fs::path& RemoteRoot() const { return remote_; }
  const fs::path& SiteFolder() const { return site_; }
  const fs::path& SystemFolder() const { return system_; }

  void Settings(int port, const std::string& third = "", const std::string& fourth = "") {
    WriteFile(Local("atualiza.cfg"),
              "127.0.0.1\r\n" + std::to_string(port) + "\r\n" + third + "\r\n" + fourth + "\r\n");
  }

  UpdateRunSite Site(const std::string& programFiles = "Program Files") const {
    return {"Doviru_Mirtel.exe", true, "C:" + (root_ / programFiles).string()};
  }

 private:
  TempDir root_;
  fs::path remote_;
  fs::path site_;
  fs::path system_;
  testsupport::ScopedEnv systemRoot_;
  std::unique_ptr<ScopedCurrentDir> cwd_;
};

// The password reader: answers only for `column`, as the central table would.
struct PasswordSource {
  std::string column = "senha_ftp";
  std::string plain = kPassword;
  std::vector<std::string> asked;
  std::function<std::string(const std::string&)> Reader() {
    return [this](const std::string& c) {
      asked.push_back(c);
      return c == column ? Scramble(plain, 4) : std::string("4wrong");
    };
  }
};

// One run on `site` with a client of its own and the usual password; what it
// reported.
inline testsupport::RecordingUpdateObserver RunUpdate(const UpdateSite& site) {
  PasswordSource password;
  TIdFTP ftp;
  testsupport::RecordingUpdateObserver observer;
  UpdateRun run(ftp, observer, password.Reader());
  run.Run(site.Site());
  return observer;
}
}  // namespace updatetest
