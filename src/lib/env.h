// The operating-system calls that the native commands make, behind one small interface so that
// tests can wrap it and inject faults. Every call answers 0 or the errno value of its failure;
// nothing throws.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {

/// The errno value as the user sees it: the system's message followed by " (os error N)".
std::string os_error_text(int err);

/// Thin wrapper over the POSIX calls used for reading and saving files, the print copy and the
/// process environment. Implementations must be thread safe (the print command runs on the
/// worker pool). `posix()` is the real one; tests derive from `EnvWrapper` and override calls.
class Env {
 public:
  virtual ~Env() = default;

  /// The process's real environment and file system. Lives for the whole process.
  static Env& posix();

  virtual int open(const std::string& path, int flags, mode_t mode, int& fd) = 0;
  /// One read; `got` 0 means end of file.
  virtual int read(int fd, void* buf, std::size_t n, std::size_t& got) = 0;
  /// One write; EINTR is answered as is, so callers decide whether to retry.
  virtual int write(int fd, const void* buf, std::size_t n, std::size_t& wrote) = 0;
  virtual int fsync(int fd) = 0;
  virtual int fstat(int fd, struct stat& st) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  virtual int close(int fd) = 0;
  /// Status following links.
  virtual int stat(const std::string& path, struct stat& st) = 0;
  /// Status of the name itself, not following a final link.
  virtual int lstat(const std::string& path, struct stat& st) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int mkdir(const std::string& path, mode_t mode) = 0;
  virtual int chmod(const std::string& path, mode_t mode) = 0;
  /// The text a symbolic link holds (its target, unresolved).
  virtual int readlink(const std::string& path, std::string& target) = 0;
  /// The names in a folder, without "." and "..", in no particular order.
  virtual int list_folder(const std::string& path, std::vector<std::string>& names) = 0;
  /// The process's file-creation mask, read without changing it.
  virtual mode_t umask() = 0;
  /// `n` bytes from the system's random source (filled with whatever it gave on failure).
  virtual int random_bytes(void* buf, std::size_t n) = 0;
  /// The variable's value, or nothing when it is not set. Read afresh on every call.
  virtual std::optional<std::string> getenv(const std::string& name) = 0;
};

/// Forwards every call to another Env; override the calls a test wants to fail.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}

  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    return target_.open(path, flags, mode, fd);
  }
  int read(int fd, void* buf, std::size_t n, std::size_t& got) override { return target_.read(fd, buf, n, got); }
  int write(int fd, const void* buf, std::size_t n, std::size_t& wrote) override {
    return target_.write(fd, buf, n, wrote);
  }
  int fsync(int fd) override { return target_.fsync(fd); }
  int fstat(int fd, struct stat& st) override { return target_.fstat(fd, st); }
  int fchmod(int fd, mode_t mode) override { return target_.fchmod(fd, mode); }
  int close(int fd) override { return target_.close(fd); }
  int stat(const std::string& path, struct stat& st) override { return target_.stat(path, st); }
  int lstat(const std::string& path, struct stat& st) override { return target_.lstat(path, st); }
  int rename(const std::string& from, const std::string& to) override { return target_.rename(from, to); }
  int unlink(const std::string& path) override { return target_.unlink(path); }
  int mkdir(const std::string& path, mode_t mode) override { return target_.mkdir(path, mode); }
  int chmod(const std::string& path, mode_t mode) override { return target_.chmod(path, mode); }
  int readlink(const std::string& path, std::string& target) override { return target_.readlink(path, target); }
  int list_folder(const std::string& path, std::vector<std::string>& names) override {
    return target_.list_folder(path, names);
  }
  mode_t umask() override { return target_.umask(); }
  int random_bytes(void* buf, std::size_t n) override { return target_.random_bytes(buf, n); }
  std::optional<std::string> getenv(const std::string& name) override { return target_.getenv(name); }

 protected:
  Env& target_;
};

}  // namespace tessaline
