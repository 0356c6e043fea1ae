// Files waiting for the front end to open them: those named on this start's command line and
// those handed over by later launches.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tessaline {

/// The mutex-guarded list of paths waiting to be opened. Thread safe.
class PendingOpens {
 public:
  explicit PendingOpens(std::vector<std::string> initial = {});

  /// Answers the waiting paths in order and empties the list.
  std::vector<std::string> take();
  /// Adds paths at the end, in order.
  void append(const std::vector<std::string>& paths);

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

/// The files named on a command line: every argument after the program path that does not
/// begin with "-" and names an existing regular file, in order.
std::vector<std::string> collect_launch_paths(const std::vector<std::string>& argv);

}  // namespace tessaline
