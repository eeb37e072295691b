#pragma once
// A program folder of its own for each test, in a fresh temporary directory,
// made current as AppState.ProgramDir and removed afterwards; and a way to
// make file writes fail part way, even for the superuser.

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/app_state.h"

namespace kyv::testing {

class TempProgramFolder {
 public:
  TempProgramFolder() : saved_(AppState) {
    std::error_code ec;
    savedCwd_ = std::filesystem::current_path(ec);
    std::string tmpl = (std::filesystem::temp_directory_path() / "kyv-test-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    AppState.ProgramDir = dir_.string();
    AppState.FolderSettings = {"", "", ""};
    AppState.FolderWritable = true;
  }
  ~TempProgramFolder() {
    // Opening a model makes its folder current: the next test must not find
    // itself in a folder that no longer exists.
    std::error_code ec;
    if (!savedCwd_.empty()) std::filesystem::current_path(savedCwd_, ec);
    std::filesystem::remove_all(dir_, ec);
    AppState = saved_;
  }
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void Write(const std::string& name, const std::string& bytes) const {
    auto p = dir_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The names in the folder, to see that no temporary file was left behind.
  std::size_t EntryCount() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++n;
    return n;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path savedCwd_;
  TAppState saved_;
};

// While it lives, no file may grow beyond `bytes`: a longer write fails with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int);
};

}  // namespace kyv::testing
