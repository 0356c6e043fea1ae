#include "pending_opens.h"

#include <sys/stat.h>

namespace tessaline {

PendingOpens::PendingOpens(std::vector<std::string> initial) : paths_(std::move(initial)) {}

std::vector<std::string> PendingOpens::take() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.swap(paths_);
  return out;
}

void PendingOpens::append(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  paths_.insert(paths_.end(), paths.begin(), paths.end());
}

std::vector<std::string> collect_launch_paths(const std::vector<std::string>& argv) {
  std::vector<std::string> out;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    struct stat st {};
    if (arg.empty() || arg[0] == '-') continue;
    if (::stat(arg.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(arg);
  }
  return out;
}

}  // namespace tessaline
