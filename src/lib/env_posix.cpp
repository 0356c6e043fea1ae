#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "env.h"

namespace tessaline {

std::string os_error_text(int err) {
  char buf[256];
  // The GNU strerror_r answers a pointer that may or may not be `buf`.
  const char* text = ::strerror_r(err, buf, sizeof buf);
  std::string message(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message + " (os error " + std::to_string(err) + ")";
}

namespace {

int result(int rc) { return rc == 0 ? 0 : errno; }

class PosixEnv final : public Env {
 public:
  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    return fd < 0 ? errno : 0;
  }
  int read(int fd, void* buf, std::size_t n, std::size_t& got) override {
    ssize_t r = ::read(fd, buf, n);
    got = r > 0 ? static_cast<std::size_t>(r) : 0;
    return r < 0 ? errno : 0;
  }
  int write(int fd, const void* buf, std::size_t n, std::size_t& wrote) override {
    ssize_t w = ::write(fd, buf, n);
    wrote = w > 0 ? static_cast<std::size_t>(w) : 0;
    return w < 0 ? errno : 0;
  }
  int fsync(int fd) override { return result(::fsync(fd)); }
  int fstat(int fd, struct stat& st) override { return result(::fstat(fd, &st)); }
  int fchmod(int fd, mode_t mode) override { return result(::fchmod(fd, mode)); }
  int close(int fd) override { return result(::close(fd)); }
  int stat(const std::string& path, struct stat& st) override { return result(::stat(path.c_str(), &st)); }
  int lstat(const std::string& path, struct stat& st) override { return result(::lstat(path.c_str(), &st)); }
  int rename(const std::string& from, const std::string& to) override {
    return result(::rename(from.c_str(), to.c_str()));
  }
  int unlink(const std::string& path) override { return result(::unlink(path.c_str())); }
  int mkdir(const std::string& path, mode_t mode) override { return result(::mkdir(path.c_str(), mode)); }
  int chmod(const std::string& path, mode_t mode) override { return result(::chmod(path.c_str(), mode)); }
  std::optional<std::string> getenv(const std::string& name) override {
    const char* value = ::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

Env& Env::posix() {
  static PosixEnv env;
  return env;
}

}  // namespace tessaline
