/*
 * Decides from the process's own command line whether this is an automation run, and lets
 * environment overrides through only then.
 */
#include "launch_mode.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace tessaline {

bool started_for_automation() {
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string cmdline;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) cmdline.append(buf, static_cast<size_t>(n));
  ::close(fd);
  // Arguments are separated by NULs and start sits on the NUL before the next one: in
  // "app\0--automation\0" start is 3, end is 16 and the 12 characters between are compared.
  size_t start = cmdline.find('\0');  // past the program's own name
  while (start != std::string::npos && start + 1 < cmdline.size()) {
    const size_t end = cmdline.find('\0', start + 1);
    if (std::string_view(cmdline).substr(start + 1, end - start - 1) == "--automation") return true;
    start = end;
  }
  return false;
}

std::optional<std::string> automation_setting(const char* variable) {
  if (!started_for_automation()) return std::nullopt;
  const char* value = ::getenv(variable);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace tessaline
