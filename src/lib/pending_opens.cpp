#include "pending_opens.h"

#include "file_commands.h"

namespace tessaline {

PendingOpens::PendingOpens(std::vector<std::string> initial) : paths_(std::move(initial)) {}

bool PendingOpens::with_paths(const std::function<void(std::vector<std::string>&)>& work) {
  std::lock_guard lock(mutex_);
  if (poisoned_) return false;
  try {
    work(paths_);
  } catch (...) {
    poisoned_ = true;
    throw;
  }
  return true;
}

std::vector<std::string> PendingOpens::take() {
  std::vector<std::string> out;
  with_paths([&out](std::vector<std::string>& paths) { out.swap(paths); });
  return out;
}

void PendingOpens::append(const std::vector<std::string>& more) {
  with_paths([&more](std::vector<std::string>& paths) { paths.insert(paths.end(), more.begin(), more.end()); });
}

bool PendingOpens::any() const {
  std::lock_guard lock(mutex_);
  return !poisoned_ && !paths_.empty();
}

bool PendingOpens::poisoned() const {
  std::lock_guard lock(mutex_);
  return poisoned_;
}

std::vector<std::string> collect_launch_paths(const std::vector<std::string>& argv, Env& env) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (!arg.empty() && arg[0] == '-') continue;
    // The page names files by Unicode text; a name that is not valid UTF-8 could not be opened
    // from there, so it is not queued.
    if (is_valid_utf8(arg) && is_regular_file(env, arg)) out.push_back(arg);
  }
  return out;
}

}  // namespace tessaline
