// Where the bridge runs work: the main thread (the event loop) and a worker pool. The GTK layer
// provides the real one; tests drive a manual one.
#pragma once

#include <functional>

namespace tessaline::host {

/// Thread safe: both calls may be made from any thread.
class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  /// Runs `task` later on the main thread, in the order posted.
  virtual void post_to_main(std::function<void()> task) = 0;
  /// Runs `task` on a worker thread of the pool.
  virtual void run_on_worker(std::function<void()> task) = 0;
};

}  // namespace tessaline::host
