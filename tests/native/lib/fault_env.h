// An Env over the real file system that fails chosen calls and records what it was asked,
// for the fault tests of saving and printing. Tests run as root, so refusals of access are
// injected here rather than made with chmod.
#pragma once

#include <fcntl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "env.h"

namespace tessaline::testing {

class FaultEnv : public EnvWrapper {
 public:
  FaultEnv() : EnvWrapper(Env::posix()) {}

  /// The process environment as this Env shows it; nothing else is visible.
  std::map<std::string, std::string> vars;
  /// open() of a path for which this answers an errno fails with it.
  std::function<int(const std::string& path, int flags)> open_fault;
  /// Replaces write() when set: answers errno and how many bytes it let through.
  std::function<int(std::size_t n, std::size_t& wrote)> write_fault;
  int fsync_file_error = 0;
  int rename_error = 0;
  /// Folders whose descriptor was flushed, in order.
  std::vector<std::string> synced_folders;
  /// Paths passed to open(), in order.
  std::vector<std::string> opened;

  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    opened.push_back(path);
    if (open_fault) {
      if (int err = open_fault(path, flags)) return err;
    }
    int err = EnvWrapper::open(path, flags, mode, fd);
    if (err == 0 && (flags & O_DIRECTORY)) folders_[fd] = path;
    return err;
  }
  int write(int fd, const void* buf, std::size_t n, std::size_t& wrote) override {
    if (write_fault) {
      int err = write_fault(n, wrote);
      if (err || wrote == 0) return err;
      return EnvWrapper::write(fd, buf, wrote, wrote);
    }
    return EnvWrapper::write(fd, buf, n, wrote);
  }
  int fsync(int fd) override {
    if (auto it = folders_.find(fd); it != folders_.end()) {
      synced_folders.push_back(it->second);
      return EnvWrapper::fsync(fd);
    }
    if (fsync_file_error) return fsync_file_error;
    return EnvWrapper::fsync(fd);
  }
  int close(int fd) override {
    folders_.erase(fd);
    return EnvWrapper::close(fd);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (rename_error) return rename_error;
    return EnvWrapper::rename(from, to);
  }
  std::optional<std::string> getenv(const std::string& name) override {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<int, std::string> folders_;
};

/// An open_fault refusing access to every temporary sibling.
inline std::function<int(const std::string&, int)> refuse_siblings(int err) {
  return [err](const std::string& path, int) { return path.ends_with(".tessaline-tmp") ? err : 0; };
}

}  // namespace tessaline::testing
