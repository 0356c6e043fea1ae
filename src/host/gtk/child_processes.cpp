#include "child_processes.h"

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace tessaline::host::gtk {

namespace {

// The parent's id from /proc/PID/stat. The program name in parentheses may itself hold spaces
// and parentheses, so the fields are read after its last closing one.
std::optional<pid_t> parent_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 4 >= stat.size()) return std::nullopt;
  // ") S PPID ...": the state, then the parent.
  const char* ppid = stat.c_str() + close + 4;
  char* end = nullptr;
  long parent = std::strtol(ppid, &end, 10);
  if (end == ppid) return std::nullopt;
  return static_cast<pid_t>(parent);
}

bool runs_program(pid_t pid, std::string_view program) {
  char target[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  std::string_view path(target, static_cast<size_t>(n));
  // A program file replaced while it runs (a package upgrade) is still that program.
  constexpr std::string_view kReplaced = " (deleted)";
  if (path.ends_with(kReplaced)) path.remove_suffix(kReplaced.size());
  auto slash = path.rfind('/');
  return path.substr(slash == std::string_view::npos ? 0 : slash + 1) == program;
}

std::optional<pid_t> pid_named(const char* name) {
  if (!name || *name < '1' || *name > '9') return std::nullopt;
  char* end = nullptr;
  long pid = std::strtol(name, &end, 10);
  if (*end != '\0' || pid <= 0 || pid > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Through the system call itself: the C library's own wrapper lacks C linkage in some releases.
int open_process_handle(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

ChildProcesses ChildProcesses::named(std::string_view program) {
  ChildProcesses children;
  const pid_t self = ::getpid();
  DIR* proc = ::opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = ::readdir(proc)) {
    auto pid = pid_named(entry->d_name);
    if (!pid || parent_of(*pid) != self || !runs_program(*pid, program)) continue;
    int handle = open_process_handle(*pid);
    if (handle < 0) continue;
    // The id was read before the handle was opened: make sure it still names our child.
    if (parent_of(*pid) != self) {
      ::close(handle);
      continue;
    }
    children.handles_.push_back(handle);
  }
  ::closedir(proc);
  return children;
}

ChildProcesses::ChildProcesses(ChildProcesses&& other) noexcept : handles_(std::move(other.handles_)) {
  other.handles_.clear();
}

ChildProcesses& ChildProcesses::operator=(ChildProcesses&& other) noexcept {
  if (this != &other) {
    for (int handle : handles_) ::close(handle);
    handles_ = std::move(other.handles_);
    other.handles_.clear();
  }
  return *this;
}

ChildProcesses::~ChildProcesses() {
  for (int handle : handles_) ::close(handle);
}

bool ChildProcesses::wait_ended(std::chrono::milliseconds limit, const std::function<void()>& between,
                                std::chrono::milliseconds step) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  std::vector<pollfd> waiting;
  for (int handle : handles_) waiting.push_back({handle, POLLIN, 0});
  // A process handle turns readable once its process has ended.
  while (!waiting.empty()) {
    between();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    int timeout = static_cast<int>(std::min(left, step).count());
    int ready = ::poll(waiting.data(), waiting.size(), timeout);
    if (ready < 0 && errno != EINTR) return false;
    std::erase_if(waiting, [](const pollfd& p) { return p.revents != 0; });
  }
  return true;
}

}  // namespace tessaline::host::gtk
