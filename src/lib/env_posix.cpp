/*
 * Implements the system-call interface directly on POSIX and Linux calls. Each call that can fail
 * turns its outcome into 0 or the errno value and hands data back through reference or buffer
 * parameters. The class has no fields, so one shared instance serves all callers.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "env.h"

namespace tessaline {

std::string os_error_text(int err) {
  char buf[256];
  // The GNU strerror_r answers a pointer that may or may not be `buf`.
  const char* text = ::strerror_r(err, buf, sizeof buf);
  // With err 2 in the C locale the result is "No such file or directory (os error 2)".
  std::string message(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message + " (os error " + std::to_string(err) + ")";
}

namespace {

// Fits calls that answer 0 on success; those returning a count or a descriptor do their own test.
int result(int rc) { return rc == 0 ? 0 : errno; }

class PosixEnv final : public Env {
 public:
  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    // O_CLOEXEC is added to the caller's flags so that the descriptor does not leak into programs
    // this process executes.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    return fd < 0 ? errno : 0;
  }
  int read(int fd, void* buf, std::size_t n, std::size_t& got) override {
    ssize_t r = ::read(fd, buf, n);
    // A failed read also sets the count to 0, so only the returned code tells an error from end of
    // file.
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
  int readlink(const std::string& path, std::string& target) override {
    std::string buf(256, '\0');
    for (;;) {
      ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
      if (n < 0) return errno;
      // readlink cuts a long target silently and adds no terminator, so a completely filled buffer
      // may be incomplete. A 256-byte target fills the first buffer and is accepted on the second
      // pass, with 512.
      if (static_cast<std::size_t>(n) < buf.size()) {
        buf.resize(static_cast<std::size_t>(n));
        target = std::move(buf);
        return 0;
      }
      buf.resize(buf.size() * 2);
    }
  }
  int list_folder(const std::string& path, std::vector<std::string>& names) override {
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return errno;
    names.clear();
    // readdir answers null both at the end and on failure; only errno tells them apart, so it is
    // cleared first.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
      std::string_view name(entry->d_name);
      if (name != "." && name != "..") names.emplace_back(name);
    }
    // Saved before closedir can change it. After a failure partway, the names read so far stay in
    // the list.
    int err = errno;
    ::closedir(dir);
    return err;
  }
  mode_t umask() override {
    // umask(2) can only be read by setting it, which races with other threads creating files;
    // the kernel reports it in the process status instead.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      // For "Umask:\t0022" the text after the sixth character is "\t0022"; stoul skips the tab and
      // reads octal 022.
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    // The common default, used when the status file cannot be read or has no such line.
    return 022;
  }
  int random_bytes(void* buf, std::size_t n) override {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
      // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
      // goes on until the buffer is full or another error occurs.
      ssize_t got = ::getrandom(p, n, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      p += got;
      n -= static_cast<std::size_t>(got);
    }
    return 0;
  }
  std::optional<std::string> getenv(const std::string& name) override {
    const char* value = ::getenv(name.c_str());
    if (!value) return std::nullopt;
    // Copied because a later change to the environment may invalidate the pointer. A variable set
    // to nothing gives an empty string, not an empty optional.
    return std::string(value);
  }
};

}  // namespace

Env& Env::posix() {
  // Built on the first call; the language makes that initialisation happen once even when threads
  // race to it.
  static PosixEnv env;
  return env;
}

}  // namespace tessaline
