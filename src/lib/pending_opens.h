// Files waiting for the front end to open them: those named on this start's command line and
// those handed over by later launches.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "env.h"

namespace tessaline {

/// The mutex-guarded list of paths waiting to be opened. Thread safe. When work done under
/// the mutex fails (throws), the list is marked poisoned for the rest of the process: taking
/// then answers [] and leaves the list as it is, and appending is skipped.
class PendingOpens {
 public:
  explicit PendingOpens(std::vector<std::string> initial = {});

  /// Answers the waiting paths in order and empties the list; [] once poisoned.
  std::vector<std::string> take();
  /// Adds paths at the end, in order; does nothing once poisoned.
  void append(const std::vector<std::string>& paths);
  /// Runs `work` on the list under the mutex unless poisoned; a `work` that throws poisons the
  /// list and the exception goes on to the caller. Answers false when it did not run.
  bool with_paths(const std::function<void(std::vector<std::string>&)>& work);
  bool poisoned() const;
  /// Whether any path is waiting (false once poisoned).
  bool any() const;

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  std::vector<std::string> paths_;
};

/// The files named on a command line: every argument after the program path that does not
/// begin with "-", is valid UTF-8 and names an existing regular file (`is_regular_file`),
/// unchanged and in order.
std::vector<std::string> collect_launch_paths(const std::vector<std::string>& argv, Env& env = Env::posix());

}  // namespace tessaline
